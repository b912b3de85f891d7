// The local clocks between the server's reports and the move-time warning.

#include "online/v2_controller_detail.h"

namespace pelvaro {

using namespace v2_controller_detail;

// ---- Clocks -----------------------------------------------------------------------------------------

void V2Controller::_startClock() {
    // Cancelling first leaves a single timer however often the clock is restarted, and the fresh
    // mark makes the first tick charge only the time since this call.
    _stopClock();
    lastTickAt_ = clock_->nowMs();
    armPeriodic(&clockTimer_, kClockTickMs, &V2Controller::_onClockTick);
}

void V2Controller::_stopClock() { cancelTimer(clockTimer_); }

// Charges the side to move with the time since lastTickAt_, publishes the new clocks, then reports
// a side that has reached zero.
void V2Controller::_onClockTick() {
    const OnlineGameState& s = state();
    if (!s.timeRemaining || !lastTickAt_) return;
    const qint64 now = clock_->nowMs();
    // Nothing is charged while the connection is restored or my move awaits its reply.
    if (s.isReconnecting || isMoveInFlight()) {
        // The mark still moves on, so the pause is dropped. Left in place, it would have the first
        // tick afterwards charge the whole pause at once.
        lastTickAt_ = now;
        return;
    }
    // Measured time, not the nominal tick length: a tick that comes 1300 ms after the last one
    // takes 1300 ms.
    const qint64 elapsed = now - *lastTickAt_;
    TimeRemaining time = *s.timeRemaining;
    const bool myClockIsWhite = s.myColor == std::optional<QString>(QStringLiteral("w"));
    const bool whiteRuns = s.isMyTurn ? myClockIsWhite : !myClockIsWhite;
    if (whiteRuns)
        time.whiteMs = std::max<qint64>(0, time.whiteMs - elapsed);
    else
        time.blackMs = std::max<qint64>(0, time.blackMs - elapsed);
    std::optional<qint64> moveTime = s.moveTimeRemainingMs;
    if (s.phase == GamePhase::playing && s.roomConfig && s.roomConfig->moveTimeLimitMs > 0 && moveTime)
        moveTime = std::max<qint64>(0, *moveTime - elapsed);
    lastTickAt_ = now;
    OnlineGameState next = s.copyWith({.timeRemaining = time, .moveTimeRemainingMs = moveTime});
    // Done before setState, so the new times and the warning appear in one state change.
    warnIfDue(next);
    const bool playing = next.phase == GamePhase::playing && !next.result;
    setState(std::move(next));
    if (!playing) return;
    if (time.whiteMs <= 0) {
        logController(QStringLiteral("White timeout detected locally"));
        _reportLocalTimeout(QStringLiteral("tw"));
    } else if (time.blackMs <= 0) {
        logController(QStringLiteral("Black timeout detected locally"));
        _reportLocalTimeout(QStringLiteral("tb"));
    }
}

// Changes only the state it is given; publishing is the caller's job. The history length is the
// key, so a warning given at 12 moves is not repeated until the history holds another number of
// moves.
bool V2Controller::warnIfDue(OnlineGameState& s) {
    const bool due = s.phase == GamePhase::playing && s.isMyTurn && s.roomConfig && s.roomConfig->moveTimeLimitMs > 0 &&
                     s.moveTimeRemainingMs && *s.moveTimeRemainingMs <= kMoveWarningMs && !s.showMoveTimeWarning &&
                     !s.isExtensionPending && s.extensionsRemaining > 0 &&
                     lastWarnedMoveCount_ != std::optional<int>(int(s.moveHistory.size()));
    if (!due) return false;
    lastWarnedMoveCount_ = int(s.moveHistory.size());
    s.showMoveTimeWarning = true;
    return true;
}

void V2Controller::_checkMoveTimeWarning(std::optional<qint64> remainingMs) {
    OnlineGameState next = state();
    // The remaining time goes into a copy for the test; only the warning flag is published.
    next.moveTimeRemainingMs = remainingMs;
    if (!warnIfDue(next)) return;
    update({.showMoveTimeWarning = true});
}

}  // namespace pelvaro
