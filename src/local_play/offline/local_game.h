#pragma once

// How a local game (two players at one screen, or against the AI) ends and is
// reported, and the one end rule all local pages apply after a move.

#include "core/enums.h"
#include "rules/engine_bridge.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace pelvaro {

// Red is called white in these names.
PELVARO_ENUM(GameResult, whiteWins, blackWins, draw)
PELVARO_ENUM(GameOverReason, checkmate, stalemate, timeout, threefoldRepetition, fiftyMoveRule,
             insufficientMaterial, draw)
PELVARO_ENUM(LocalGameOutcome, playerWin, aiWin, opponentWin, draw)

struct GameOverResult {
    GameResult winner = GameResult::draw;
    GameOverReason reason = GameOverReason::draw;
    bool operator==(const GameOverResult&) const = default;
};

struct LocalGameResult {
    LocalGameOutcome winner = LocalGameOutcome::draw;
    GameOverReason reason = GameOverReason::draw;
    std::optional<int> level;
    bool unlockedNextLevel = false;
    bool operator==(const LocalGameResult&) const = default;
};

// The end of the position after a move, for the side now to move, or none
// while the game goes on. A side left without a legal move loses (checked or
// not), as does a side without a general; the fifty-move count and bare
// material are draws with their own reasons.
std::optional<GameOverResult> localGameEnd(const EngineBridge& bridge);

// The two-player pages score from Red's side.
LocalGameOutcome outcomeForRed(GameResult winner);

// The reason's text ("Chiếu hết" / "Checkmate", ...).
QString localEndReasonText(GameOverReason reason, bool vietnamese);

}  // namespace pelvaro

Q_DECLARE_METATYPE(pelvaro::GameOverResult)
