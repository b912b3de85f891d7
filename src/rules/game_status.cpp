/*
 * Decides whether a game has ended, from the attached board, king squares and halfmove clock.
 * Check and legal-move tests go to a MoveGenerator built for each call, so the answers follow the
 * board as it stands. Mate and stalemate split the same no-legal-move case by whether the side is
 * in check. Chase verdicts come from the tracker.
 */
#include "rules/game_status.h"

#include "rules/move_generator.h"

namespace pelvaro {

namespace {
const Board& emptyBoard() {
    static const Board b;
    return b;
}
const KingSquares& noKings() {
    static const KingSquares k;
    return k;
}
}  // namespace

bool GameStatus::isInCheck(Side side) const {
    if (!board) return false;
    return MoveGenerator(*board, *kingSquares, isHidden).isInCheck(side);
}

// Mate and stalemate use the same movement options as the legal-move lists
// that players are offered, so a game never ends while a listed move exists.
bool GameStatus::hasLegalMove(Side side) const {
    MoveGenOptions options;
    options.freeAdvisorsElephants = isHidden;
    return MoveGenerator(board ? *board : emptyBoard(), kingSquares ? *kingSquares : noKings(), isHidden)
        .hasLegalMove(side, options);
}

bool GameStatus::isCheckmate(Side side) const { return isInCheck(side) && !hasLegalMove(side); }

bool GameStatus::isStalemate(Side side) const { return !isInCheck(side) && !hasLegalMove(side); }

bool GameStatus::isGameOver(Side side) const {
    // The clock and material tests come first, so the mate and stalemate tests, which generate
    // moves, run only when those two fail.
    if (halfmoveClock >= 50) return true;
    if (isInsufficientMaterial()) return true;
    if (isCheckmate(side)) return true;
    if (isStalemate(side)) return true;
    return isGeneralMissing(opposite(side));
}

bool GameStatus::isDrawByRule() const { return halfmoveClock >= 50 || isInsufficientMaterial(); }

bool GameStatus::isInsufficientMaterial() const {
    if (!board) return true;
    int occupied = 0;
    bool advisor = false;
    bool attacker = false;
    for (int sq = 0; sq < kBoardCells; ++sq) {
        const auto& cell = (*board)[sq];
        if (!cell) continue;
        ++occupied;
        // A face-down piece counts by its real type where hiddenType is set.
        switch (cell->identity()) {
        case PieceType::horse:
        case PieceType::chariot:
        case PieceType::cannon:
        case PieceType::soldier: attacker = true; break;
        case PieceType::advisor: advisor = true; break;
        default: break;
        }
    }
    if (occupied == 2) return true;
    if (attacker) return false;
    // In an ordinary game advisors and elephants alone cannot win, so it is drawn; in a hidden
    // game one advisor is enough to play on.
    if (!isHidden) return true;
    return !advisor;
}

bool GameStatus::isGeneralMissing(Side side) const { return !kingSquares || !(*kingSquares)[side]; }

bool GameStatus::updateChase(Side mover, bool isCapture) {
    if (!board) return true;
    return chaseTracker.update(*board, *kingSquares, mover, isHidden, isCapture);
}

}  // namespace pelvaro
