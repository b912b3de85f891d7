/*
 * Tells whether the position after a move ends a local game, and turns the result into an outcome
 * and a text. localGameEnd asks the engine for its end conditions one after another and returns
 * the first that holds, so the order of its tests decides which reason is reported. It never
 * reports a time-out, which comes from the clock. outcomeForRed and localEndReasonText are plain
 * mappings without state.
 */
#include "local_play/offline/local_game.h"

#include "core/text_translator.h"
#include "rules/position.h"

namespace pelvaro {

namespace {
GameResult lossOf(Side side) { return side == Side::red ? GameResult::blackWins : GameResult::whiteWins; }
}  // namespace

std::optional<GameOverResult> localGameEnd(const EngineBridge& bridge) {
    const Position& position = bridge.position();
    const GameStatus& status = position.status();
    // The side to move comes first in the loop below, so with both generals missing it is the one
    // that loses.
    const Side toMove = bridge.sideToMove();
    // A missing general only comes from a force-loaded position.
    for (Side side : {toMove, opposite(toMove)})
        if (status.isGeneralMissing(side)) return GameOverResult{lossOf(side), GameOverReason::checkmate};
    // Mate and stalemate are tested before the draws: a mate given by the move that brings the
    // count to 50 still wins.
    if (bridge.isCheckmate()) return GameOverResult{lossOf(toMove), GameOverReason::checkmate};
    if (bridge.isStalemate()) return GameOverResult{lossOf(toMove), GameOverReason::stalemate};
    // A count of 49 lets the game go on; 50 draws it.
    if (status.halfmoveClock >= 50) return GameOverResult{GameResult::draw, GameOverReason::fiftyMoveRule};
    if (status.isInsufficientMaterial()) return GameOverResult{GameResult::draw, GameOverReason::insufficientMaterial};
    // An end the engine reports that none of the tests above named becomes a plain draw.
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

// The caller chooses the language; the one in force in the app is not looked up here.
QString localEndReasonText(GameOverReason reason, bool vietnamese) {
    const auto text = [vietnamese](const char* id) { return translatedText(id, vietnamese); };
    switch (reason) {
    case GameOverReason::checkmate: return text(/*% "Checkmate" */ QT_TRID_NOOP("local_play_checkmate"));
    case GameOverReason::stalemate: return text(/*% "Stalemate" */ QT_TRID_NOOP("local_play_stalemate"));
    case GameOverReason::timeout: return text(/*% "Time out" */ QT_TRID_NOOP("local_play_time_out"));
    case GameOverReason::threefoldRepetition: return text(/*% "Threefold repetition" */ QT_TRID_NOOP("local_play_threefold_repetition"));
    case GameOverReason::fiftyMoveRule: return text(/*% "Fifty-move rule" */ QT_TRID_NOOP("local_play_fifty_move_rule"));
    case GameOverReason::insufficientMaterial: return text(/*% "Insufficient material" */ QT_TRID_NOOP("local_play_insufficient_material"));
    case GameOverReason::draw: break;
    }
    return text(/*% "Draw!" */ QT_TRID_NOOP("local_play_draw_exclaimed"));
}

}  // namespace pelvaro
