#pragma once

#include "rules/board.h"
#include "rules/chase_tracker.h"

namespace pelvaro {

// Check, mate, stalemate and draw tests over its position's own board and
// king squares (shared, not owned), plus the position's chase tracker.
class GameStatus {
public:
    ChaseTracker chaseTracker;
    const Board* board = nullptr;
    const KingSquares* kingSquares = nullptr;
    bool isHidden = false;
    int halfmoveClock = 0;

    void attach(const Board& b, const KingSquares& kings, bool hidden) {
        board = &b;
        kingSquares = &kings;
        isHidden = hidden;
    }
    void reset() {
        chaseTracker.reset();
        halfmoveClock = 0;
    }

    bool isInCheck(Side side) const;
    bool isCheckmate(Side side) const;
    bool isStalemate(Side side) const;
    bool isGameOver(Side side) const;
    bool isDrawByRule() const;
    bool isInsufficientMaterial() const;
    bool isGeneralMissing(Side side) const;

    bool updateChase(Side mover, bool isCapture);
    void restoreChase(const ChaseMap& black, const ChaseMap& red, const AttackList& onRed, const AttackList& onBlack) {
        chaseTracker.restore(black, red, onRed, onBlack);
    }

private:
    bool hasLegalMove(Side side) const;
};

}  // namespace pelvaro
