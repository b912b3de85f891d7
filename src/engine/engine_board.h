#pragma once

// The built-in engine's position: a compact 154-cell board (14 rows of 11,
// with a border of off-board cells so every piece step is one lookup), moves
// packed into one integer, an incremental 32-bit Zobrist hash and a running
// material score. Independent of the rules layer; used by one thread.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <QString>

namespace pelvaro {

inline constexpr int kEngineCells = 154;
inline constexpr int kEngineOffBoard = 15;
inline constexpr int kEngineMaxPly = 64;

// Piece codes: 1..7 Red soldier, advisor, elephant, horse, cannon, chariot,
// general; Black is the Red code + 7; 0 empty, 15 off board.
enum EnginePiece : int {
    kEmpty = 0,
    kRedSoldier = 1, kRedAdvisor, kRedElephant, kRedHorse, kRedCannon, kRedChariot, kRedGeneral,
    kBlackSoldier = 8, kBlackAdvisor, kBlackElephant, kBlackHorse, kBlackCannon, kBlackChariot,
    kBlackGeneral,
};

// 0 Red, 1 Black, 2 neither (empty, off board).
inline constexpr std::array<int, 16> kEngineColour{2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2};

// "a9".."i0" for playable cells, "xx" for the border.
extern const std::array<std::string_view, kEngineCells> engineSquareNames;

constexpr int engineCell(int file, int rank) { return (11 - rank) * 11 + file + 1; }

constexpr bool enginePlayable(int cell) {
    const int row = cell / 11;
    const int col = cell % 11;
    return row >= 2 && row <= 11 && col >= 1 && col <= 9;
}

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

struct EngineUndo {
    int move;
    std::int32_t hash;
    int halfmoveClock;
};

class EngineBoard {
public:
    EngineBoard();
    EngineBoard(const EngineBoard&) = delete;
    EngineBoard& operator=(const EngineBoard&) = delete;

    void reset();
    void loadFen(const QString& fen);

    int pieceAt(int cell) const { return board_[cell]; }
    // Cells 0..153, readable a little past both ends.
    const std::int8_t* cells() const { return board_; }
    int sideToMove() const { return sideToMove_; }
    int halfmoveClock() const { return halfmoveClock_; }
    std::int32_t hash() const { return hash_; }
    int kingCell(int side) const { return kingCells_[side]; }
    int ply() const { return ply_; }
    const ZobristKeys& zobrist() const { return zobrist_; }
    // Book key: the low 32 bits of the hash, unsigned, halved.
    std::int64_t bookKey() const { return static_cast<std::uint32_t>(hash_) >> 1; }
    // Value plus placement of every piece, from Red's point of view.
    int material() const { return material_; }
    // Cells of a colour as bits, 64 to a word.
    std::uint64_t occupancy(int colour, int word) const { return occupancy_[colour][word]; }

    // False (and the position unchanged) when the move leaves the mover's
    // general attacked.
    bool makeMove(int move);
    void unmakeMove();
    void makeNullMove();
    void unmakeNullMove();
    // The search counts plies from its root.
    void restartPly() { ply_ = 0; }

private:
    static constexpr int kPad = 32;

    void setCell(int cell, int code);
    void clearCell(int cell);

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
};

}  // namespace pelvaro
