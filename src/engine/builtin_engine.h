#pragma once

// The built-in search engine as callers use it: a position (engine_board.h)
// and a search over it. Move generation, evaluation and the search itself
// live in engine_movegen.*, engine_eval.* and engine_search.*, internal to
// engine/. Used by one thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "engine/engine_board.h"

namespace pelvaro {

class EngineSearch;

class BuiltinEngine {
public:
    BuiltinEngine();
    ~BuiltinEngine();
    BuiltinEngine(const BuiltinEngine&) = delete;
    BuiltinEngine& operator=(const BuiltinEngine&) = delete;

    void reset() { board_.reset(); }
    void loadFen(const QString& fen) { board_.loadFen(fen); }

    int pieceAt(int cell) const { return board_.pieceAt(cell); }
    int sideToMove() const { return board_.sideToMove(); }
    int halfmoveClock() const { return board_.halfmoveClock(); }
    std::int32_t hash() const { return board_.hash(); }
    int kingCell(int side) const { return board_.kingCell(side); }
    int ply() const { return board_.ply(); }
    const ZobristKeys& zobrist() const { return board_.zobrist(); }
    // Book key of the current position: the low 32 bits of the hash, unsigned, halved.
    std::int64_t bookKey() const { return board_.bookKey(); }

    // Pseudo-legal moves; a move is legal when makeMove accepts it.
    std::vector<int> generateMoves(bool capturesOnly) const;
    bool makeMove(int move) { return board_.makeMove(move); }
    void unmakeMove() { board_.unmakeMove(); }
    void makeNullMove() { board_.makeNullMove(); }
    void unmakeNullMove() { board_.unmakeNullMove(); }
    int isSquareAttacked(int cell, int side) const;
    int evaluate() const { return board_.sideToMove() == 0 ? board_.material() : -board_.material(); }
    // The same score recomputed from the board; the search uses the running sum.
    int evaluateFromScratch() const;

    void setExcludedRootMoves(const QStringList& moves);
    // Polled with the clock; a true answer ends the search as a time-out does.
    void setStopCheck(std::function<bool()> stopCheck);
    // Off only for tools that must search book positions.
    void setBookEnabled(bool enabled);

    // Returns the chosen move code or 0. maxDepth <= 0 is taken as given (no
    // iteration runs); pass 64 for "no depth limit". timeLimitMs <= 0: no limit.
    int search(int maxDepth = kEngineMaxPly, std::int64_t timeLimitMs = 0);

    std::int64_t nodes() const;
    // Every node entered, main search and quiescence alike.
    std::uint64_t nodesVisited() const;
    int completedDepth() const;
    bool stopped() const;

private:
    std::unique_ptr<EngineSearch> search_;
    EngineBoard& board_;  // the search's own
};

}  // namespace pelvaro
