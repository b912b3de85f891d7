#pragma once

// The built-in engine's search: iterative deepening over a principal
// variation search with a transposition table, null move, futility pruning,
// late-move reductions, killer and history ordering, and quiescence over
// captures. Internal to engine/; callers use BuiltinEngine.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QStringList>

#include "engine/engine_board.h"
#include "engine/engine_movegen.h"

namespace pelvaro {

inline constexpr int kTranspositionEntries = 838860;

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

class EngineSearch {
public:
    EngineSearch();
    ~EngineSearch();
    EngineSearch(const EngineSearch&) = delete;
    EngineSearch& operator=(const EngineSearch&) = delete;

    // The position searched; the search leaves it as it found it.
    EngineBoard board;

    void setExcludedRootMoves(const QStringList& moves);
    void setStopCheck(std::function<bool()> stopCheck) { stopCheck_ = std::move(stopCheck); }
    void setBookEnabled(bool enabled) { bookEnabled_ = enabled; }

    int search(int maxDepth, std::int64_t timeLimitMs);

    std::int64_t nodes() const { return nodes_; }
    std::uint64_t nodesVisited() const { return nodesVisited_; }
    int completedDepth() const { return completedDepth_; }
    bool stopped() const { return stopped_; }

private:
    int pvSearch(int alpha, int beta, int depth, int nullAllowed);
    int quiescence(int alpha, int beta);
    // The same search for a node already counted in nodesVisited_.
    int quiescenceFrom(int alpha, int beta);
    void storeTransposition(int score, int move, int depth, int bound);
    const TranspositionEntry& transpositionSlot() const;
    void clearSearchTables();
    int scoreMoves(ScoredMove* out, bool capturesOnly) const;
    void markHashAndPvMoves(ScoredMove* moves, int count, int hashMove16);
    bool stopNow();
    void validateForSearch() const;
    std::int64_t elapsedMs() const;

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
    std::unique_ptr<std::array<ScoredMove, kEngineMaxMoves>[]> moveLists_;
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
