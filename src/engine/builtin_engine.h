#pragma once

// The built-in search engine: a compact 154-cell board (14 rows of 11, with a
// border of off-board cells so every piece step is one lookup), moves packed
// into one integer, an incremental 32-bit Zobrist hash, and an alpha-beta
// search. It is independent of the rules layer and is used by one thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

namespace pelvaro {

inline constexpr int kEngineCells = 154;
inline constexpr int kEngineOffBoard = 15;
inline constexpr int kTranspositionEntries = 838860;
inline constexpr int kEngineMaxPly = 64;

// Piece codes: 1..7 Red soldier, advisor, elephant, horse, cannon, chariot,
// general; Black is the Red code + 7; 0 empty, 15 off board.
enum EnginePiece : int {
    kEmpty = 0,
    kRedSoldier = 1, kRedAdvisor, kRedElephant, kRedHorse, kRedCannon, kRedChariot, kRedGeneral,
    kBlackSoldier = 8, kBlackAdvisor, kBlackElephant, kBlackHorse, kBlackCannon, kBlackChariot,
    kBlackGeneral,
};

// "a9".."i0" for playable cells, "xx" for the border.
extern const std::array<std::string_view, kEngineCells> engineSquareNames;

constexpr int engineCell(int file, int rank) { return (11 - rank) * 11 + file + 1; }

// Move code: from cell bits 0-7, to cell 8-15, moving piece 16-19, captured
// piece 20-23, capture flag bit 24.
constexpr int engineMoveFrom(int move) { return move & 0xFF; }
constexpr int engineMoveTo(int move) { return (move >> 8) & 0xFF; }
constexpr int engineMovePiece(int move) { return (move >> 16) & 0xF; }
constexpr int engineMoveCaptured(int move) { return (move >> 20) & 0xF; }
constexpr bool engineMoveIsCapture(int move) { return (move >> 24) & 1; }
constexpr int makeEngineMove(int from, int to, int piece, int captured) {
    return from | (to << 8) | (piece << 16) | (captured << 20) | ((captured != 0 ? 1 : 0) << 24);
}

// The four-character text of a move code. Throws std::out_of_range when a
// square byte is not a cell of the board.
QString engineMoveText(int move);

// Raised when a position cannot be searched (a missing general, a piece the
// board's border cannot contain).
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EngineUndo {
    int move;
    std::int32_t hash;
    int halfmoveClock;
};

struct ScoredMove {
    int move;
    int score;
};

// 12 bytes: the hash move keeps only its two square bytes, which name the move
// uniquely within the position the key identifies.
struct TranspositionEntry {
    std::int32_t key;
    std::int32_t score;
    std::uint16_t move;
    std::uint8_t depth;
    std::uint8_t bound;
};
static_assert(sizeof(TranspositionEntry) == 12);

class ZobristKeys {
public:
    ZobristKeys();
    std::int32_t next();
    std::int32_t key(int piece, int cell) const { return keys[piece * kEngineCells + cell]; }
    std::int32_t hashPosition(const std::int8_t* board, int sideToMove) const;

    std::int32_t state = 0x6B8B4567;
    std::array<std::int32_t, 15 * kEngineCells> keys{};
    std::int32_t sideKey = 0;
};

class BuiltinEngine {
public:
    BuiltinEngine();
    ~BuiltinEngine();
    BuiltinEngine(const BuiltinEngine&) = delete;
    BuiltinEngine& operator=(const BuiltinEngine&) = delete;

    void reset();
    void loadFen(const QString& fen);

    int pieceAt(int cell) const { return board_[cell]; }
    int sideToMove() const { return sideToMove_; }
    int halfmoveClock() const { return halfmoveClock_; }
    std::int32_t hash() const { return hash_; }
    int kingCell(int side) const { return kingCells_[side]; }
    int ply() const { return ply_; }
    const ZobristKeys& zobrist() const { return zobrist_; }
    // Book key of the current position: the low 32 bits of the hash, unsigned, halved.
    std::int64_t bookKey() const { return static_cast<std::uint32_t>(hash_) >> 1; }

    std::vector<int> generateMoves(bool capturesOnly) const;
    bool makeMove(int move);
    void unmakeMove();
    void makeNullMove();
    void unmakeNullMove();
    int isSquareAttacked(int cell, int side) const;
    int evaluate() const { return sideToMove_ == 0 ? material_ : -material_; }
    // The same score recomputed from the board; the search uses the running sum.
    int evaluateFromScratch() const;

    void setExcludedRootMoves(const QStringList& moves);
    // Polled with the clock; a true answer ends the search as a time-out does.
    void setStopCheck(std::function<bool()> stopCheck) { stopCheck_ = std::move(stopCheck); }
    // Off only for tools that must search book positions.
    void setBookEnabled(bool enabled) { bookEnabled_ = enabled; }

    // Returns the chosen move code or 0. maxDepth <= 0 is taken as given (no
    // iteration runs); pass 64 for "no depth limit". timeLimitMs <= 0: no limit.
    int search(int maxDepth = kEngineMaxPly, std::int64_t timeLimitMs = 0);

    std::int64_t nodes() const { return nodes_; }
    // Every node entered, main search and quiescence alike.
    std::uint64_t nodesVisited() const { return nodesVisited_; }
    int completedDepth() const { return completedDepth_; }
    bool stopped() const { return stopped_; }
    const std::array<int, 4096>& pvTable() const { return pvTable_; }

    int pvSearch(int alpha, int beta, int depth, int nullAllowed);
    int quiescence(int alpha, int beta);
    void storeTransposition(int score, int move, int depth, int bound);
    const TranspositionEntry& transpositionSlot() const;
    void clearSearchTables();

private:
    static constexpr int kPad = 32;
    static constexpr int kMaxMoves = 256;

    int generateInto(int* out, bool capturesOnly) const;
    int scoreMoves(ScoredMove* out, bool capturesOnly) const;
    void markHashAndPvMoves(ScoredMove* moves, int count, int hashMove16);
    bool stopNow();
    void validateForSearch() const;
    void setCell(int cell, int code);
    void clearCell(int cell);
    std::int64_t elapsedMs() const;

    // Padding on both sides keeps stray lookups (a missing general's cell 0)
    // inside memory; the search refuses such positions before it starts.
    std::array<std::int8_t, kEngineCells + 2 * kPad> cells_{};
    std::int8_t* board_ = cells_.data() + kPad;
    int sideToMove_ = 0;
    int halfmoveClock_ = 0;
    std::int32_t hash_ = 0;
    std::array<int, 2> kingCells_{0, 0};
    std::vector<EngineUndo> undoStack_;
    int ply_ = 0;
    ZobristKeys zobrist_;
    int material_ = 0;  // Red's point of view
    // Per colour, cells as bits; the third row absorbs empty and border codes.
    std::array<std::uint64_t, 3> occupancy_[3]{};

    std::int64_t nodes_ = 0;
    std::uint64_t nodesVisited_ = 0;
    bool followPv_ = false;
    std::array<int, 4096> pvTable_{};
    std::array<int, kEngineMaxPly> pvLength_{};
    std::array<int, 128> killers_{};
    std::array<int, 15 * kEngineCells> history_{};
    struct FreeDeleter {
        void operator()(TranspositionEntry* p) const;
    };
    std::unique_ptr<TranspositionEntry[], FreeDeleter> transpositionTable_;
    std::unique_ptr<std::array<ScoredMove, kMaxMoves>[]> moveLists_;
    std::int64_t startMs_ = 0;
    std::int64_t timeLimitMs_ = 0;
    int maxDepth_ = kEngineMaxPly;
    bool stopped_ = false;
    int completedDepth_ = 0;
    std::vector<std::uint16_t> excludedRootSquares_;
    std::function<bool()> stopCheck_;
    bool bookEnabled_ = true;
};

}  // namespace pelvaro
