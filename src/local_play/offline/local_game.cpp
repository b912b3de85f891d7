#include "local_play/offline/local_game.h"

#include "rules/position.h"

namespace pelvaro {

namespace {
GameResult lossOf(Side side) { return side == Side::red ? GameResult::blackWins : GameResult::whiteWins; }
}  // namespace

std::optional<GameOverResult> localGameEnd(const EngineBridge& bridge) {
    const Position& position = bridge.position();
    const GameStatus& status = position.status();
    const Side toMove = bridge.sideToMove();
    // A missing general only comes from a force-loaded position.
    for (Side side : {toMove, opposite(toMove)})
        if (status.isGeneralMissing(side)) return GameOverResult{lossOf(side), GameOverReason::checkmate};
    if (bridge.isCheckmate()) return GameOverResult{lossOf(toMove), GameOverReason::checkmate};
    if (bridge.isStalemate()) return GameOverResult{lossOf(toMove), GameOverReason::stalemate};
    if (status.halfmoveClock >= 50) return GameOverResult{GameResult::draw, GameOverReason::fiftyMoveRule};
    if (status.isInsufficientMaterial()) return GameOverResult{GameResult::draw, GameOverReason::insufficientMaterial};
    if (bridge.isGameOver()) return GameOverResult{GameResult::draw, GameOverReason::draw};
    return std::nullopt;
}

LocalGameOutcome outcomeForRed(GameResult winner) {
    switch (winner) {
    case GameResult::whiteWins: return LocalGameOutcome::playerWin;
    case GameResult::blackWins: return LocalGameOutcome::opponentWin;
    case GameResult::draw: break;
    }
    return LocalGameOutcome::draw;
}

QString localEndReasonText(GameOverReason reason, bool vietnamese) {
    const auto pick = [vietnamese](const char* vi, const char* en) {
        return vietnamese ? QString::fromUtf8(vi) : QString::fromUtf8(en);
    };
    switch (reason) {
    case GameOverReason::checkmate: return pick("Chiếu hết", "Checkmate");
    case GameOverReason::stalemate: return pick("Hết nước đi", "Stalemate");
    case GameOverReason::timeout: return pick("Hết thời gian", "Time out");
    case GameOverReason::threefoldRepetition: return pick("Lặp lại 3 lần", "Threefold repetition");
    case GameOverReason::fiftyMoveRule: return pick("Luật 50 nước", "Fifty-move rule");
    case GameOverReason::insufficientMaterial: return pick("Không đủ quân cờ", "Insufficient material");
    case GameOverReason::draw: break;
    }
    return pick("Hòa!", "Draw!");
}

}  // namespace pelvaro
