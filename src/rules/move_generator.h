#pragma once

#include <optional>
#include <vector>

#include "rules/board.h"
#include "rules/move.h"

namespace pelvaro {

struct MoveGenOptions {
    std::optional<int> fromSquare;
    // Face-up advisors leave the palace and face-up elephants cross the river.
    bool freeAdvisorsElephants = false;
    // Not read here; Position::legalMovesWith applies the chase filter when set.
    bool applyChaseRule = false;
};

// Legal moves of one side in the fixed order: squares a9..i0, and per piece
// the direction order of the move table. Callers rely on that order.
class MoveGenerator {
public:
    MoveGenerator(const Board& board, const KingSquares& kingSquares, bool hiddenGame)
        : board_(board), kings_(kingSquares), hiddenGame_(hiddenGame) {}

    std::vector<Move> generate(Side side, const MoveGenOptions& options = {}) const;
    void generateInto(Side side, const MoveGenOptions& options, std::vector<Move>& out) const;
    std::vector<Move> generateFrom(int square, Side side, const MoveGenOptions& options = {}) const;
    // Number of legal moves, without building them (perft leaves).
    int countLegal(Side side, const MoveGenOptions& options = {}) const;
    bool hasLegalMove(Side side, const MoveGenOptions& options = {}) const;

    bool isInCheck(Side side) const;

private:
    template <typename Sink>
    void run(Side side, const MoveGenOptions& options, Sink&& sink) const;

    const Board& board_;
    const KingSquares& kings_;
    bool hiddenGame_;
};

}  // namespace pelvaro
