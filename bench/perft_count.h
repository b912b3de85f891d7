#pragma once
// The leaf count both perft benches time: the rules' own legal generation and
// make/undo, with leaves counted without building their moves.
#include <cstdint>
#include <vector>

#include "rules/position.h"

namespace pelvaro::bench {

inline std::uint64_t perftCount(Position& pos, int depth, std::vector<std::vector<Move>>& buffers) {
    const MoveGenerator gen = pos.generator();
    MoveGenOptions options;
    options.freeAdvisorsElephants = pos.isHidden();
    if (depth == 1) return static_cast<std::uint64_t>(gen.countLegal(pos.sideToMove(), options));
    std::vector<Move>& moves = buffers[static_cast<std::size_t>(depth)];
    moves.clear();
    gen.generateInto(pos.sideToMove(), options, moves);
    std::uint64_t nodes = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // Chase bookkeeping is skipped here only: perft counts move-generation nodes.
        pos.makeMove(moves[i], std::nullopt, ChaseBookkeeping::off);
        nodes += perftCount(pos, depth - 1, buffers);
        pos.undo();
    }
    return nodes;
}

inline std::uint64_t perftCount(Position& pos, int depth) {
    std::vector<std::vector<Move>> buffers(static_cast<std::size_t>(depth) + 1);
    for (auto& b : buffers) b.reserve(128);
    return perftCount(pos, depth, buffers);
}

}  // namespace pelvaro::bench
