// The stored ratings updated from a game's result.

#include "online/v2_controller_detail.h"

namespace pelvaro {

using namespace v2_controller_detail;

// ---- Rating -------------------------------------------------------------------------------------------

void V2Controller::_updateEloFromResults(const RoomGameResult& result) {
    log(QStringLiteral("Updating ELO from results..."));
    const OnlineGameState& s = state();
    // My id, player and colour are all needed to pick my side of the result; without one of them
    // no rating is touched, on screen or in storage.
    if (myUserId_.isEmpty()) {
        log(QStringLiteral("Cannot update ELO: _myUserId is null"));
        return;
    }
    if (!s.me) {
        log(QStringLiteral("Cannot update ELO: me is null"));
        return;
    }
    if (!s.myColor) {
        log(QStringLiteral("Cannot update ELO: myColor is null"));
        return;
    }
    const QString myColor = *s.myColor;
    const QString otherColor = myColor == QLatin1String("w") ? QStringLiteral("b") : QStringLiteral("w");
    const auto myChange = result.eloChangeFor(myColor);
    const auto myAfter = result.eloAfterFor(myColor);
    const auto oppChange = result.eloChangeFor(otherColor);
    const auto oppAfter = result.eloAfterFor(otherColor);
    // Either figure is enough to go on. With neither, the opponent's rating is left unchanged too,
    // even if the result carries it.
    if (!myChange && !myAfter) {
        log(QStringLiteral("No ELO info for me"));
        return;
    }
    // The server's final rating wins over the sum. From 1500 with a change of -12 the sum is 1488;
    // if the server says 1490, then 1490 is used.
    const int local = s.me->elo + myChange.value_or(0);
    const int mine = myAfter.value_or(local);
    // Worked out the same way. The 1000 only fills in for a missing opponent, and in that case the
    // value is not stored below.
    const int theirs = oppAfter ? *oppAfter : (s.opponent ? s.opponent->elo : 1000) + oppChange.value_or(0);
    log(QStringLiteral("My ELO change: %1, Server ELO After: %2, Local Calc: %3")
            .arg(numberOrNull(myChange), numberOrNull(myAfter))
            .arg(local));
    log(QStringLiteral("Using final ELO: %1").arg(mine));
    log(QStringLiteral("Opp ELO change: %1, Server Opp ELO After: %2")
            .arg(numberOrNull(oppChange), numberOrNull(oppAfter)));
    OnlineGameState::Changes c{.me = s.me->copyWith({.elo = mine})};
    if (s.opponent) c.opponent = s.opponent->copyWith({.elo = theirs});
    // Copied before update(), because s refers to the controller's state and the configuration is
    // still needed afterwards. A missing one is replaced by the defaults.
    const RoomConfig config = s.roomConfig.value_or(RoomConfig{});
    update(c);

    if (!container_ || container_->isDisposing()) return;
    const GameKind kind = gameKindOf(config.gameType);
    const TimeType timeType = timeTypeOf(config.timeMode);
    log(QStringLiteral("ELO update: %1/%2 -> %3").arg(enumName(kind), enumName(timeType)).arg(mine));
    std::shared_ptr<AccountAccess> account;
    try {
        account = container_->read(accountAccessProvider);
        // If this throws, account is already set and the profile is still written below. Only a
        // failed read of the provider leaves it null and ends the work.
        account->updateCurrentUserElo(kind, timeType, mine);
    } catch (...) {
        log(QStringLiteral("Failed to update current_user_provider: ") + describe(std::current_exception()));
    }
    if (!account) return;
    // Worked out now and captured by value, so the queued write does not depend on a state that
    // may have moved on to another game.
    const int gameTypeId = storedGameTypeId(config.gameType);
    const int timeTypeId = storedTimeTypeId(config.timeMode);
    // In the background: the cards show the new ratings before the profile is written.
    QMetaObject::invokeMethod(
        this,
        [account, gameTypeId, timeTypeId, mine] {
            // Runs later from the event loop of this controller's own thread, and is dropped if
            // the controller is destroyed first. The captured pointer keeps the account alive
            // until then, and the try is needed because the earlier one has long ended.
            try {
                if (account->storeProfileRating(gameTypeId, timeTypeId, mine))
                    log(QStringLiteral("Saved updated profile to UserStorage"));
            } catch (...) {
                log(QStringLiteral("Failed to persist ELO: ") + describe(std::current_exception()));
            }
        },
        Qt::QueuedConnection);
}

}  // namespace pelvaro
