// The player's actions in a game: moves, chat, draw, resign, rematch, extensions.

#include "online/v2_controller_detail.h"

namespace pelvaro {

using namespace v2_controller_detail;

// ---- In-game actions -------------------------------------------------------------------------

QFuture<bool> V2Controller::leaveRoom() {
    // Leaving counts as quitting only once a move has been made: with a moveCount of 0 nothing is
    // logged. It is counted before the server is asked, whatever the answer turns out to be.
    if (state().phase == GamePhase::playing && tracker_.moveCount() >= 1) {
        analytics_->logGameQuit(tracker_.moveCount(), tracker_.lastLatency());
        tracker_.logGameStats();
    }
    if (!transport_) return readyFuture(false);
    auto promise = startedPromise<bool>();
    whenDone(transport_->leaveRoom(), [this, promise](QFuture<bool> f) {
        bool left = false;
        try {
            left = f.result();
        } catch (...) {
            log(QStringLiteral("Error leaving room: ") + describe(std::current_exception()));
            return finishWith(promise, false);
        }
        // A refusal changes nothing, so the player stays in the room with the clocks as they were.
        if (!left || isDisposed_) return finishWith(promise, false);
        // Whatever could still act on the game stops before the state is reset, so that no tick or
        // fallback works on an idle state. Dropping moveInFlight_ also means a late move reply
        // finds no record to take.
        _stopClock();
        stopCountdown();
        cancelTimer(fallbackTimer_);
        moveInFlight_.reset();
        update({.phase = GamePhase::idle, .roomId = cleared<QString>(), .gameId = cleared<QString>()}, {.reset = true});
        repo_->releasePingProfile(kPlayingOnline);
        finishWith(promise, true);
    });
    return promise->future();
}

QFuture<bool> V2Controller::makeMove(const QString& uci) {
    const OnlineGameState& s = state();
    log(QStringLiteral("makeMove called with uci=") + uci);
    consolePrint(QStringLiteral("[MoveDebug] FEN before move: ") + orNull(s.currentFen));
    log(QStringLiteral("phase=%1, isMyTurn=%2").arg(enumName(s.phase), flag(s.isMyTurn)));
    if (s.phase != GamePhase::playing || !s.isMyTurn) {
        log(QStringLiteral("Cannot make move: not my turn or not playing"));
        return readyFuture(false);
    }
    if (!transport_) {
        log(QStringLiteral("Cannot make move: transport is null"));
        return readyFuture(false);
    }
    OnlineGameState::Changes changes;
    // Must come before moveFailureStatus_ is reset, since it compares the shown line with it. The
    // state is updated only if there was such a line to remove.
    clearMoveFailureMessage(changes);
    moveFailureStatus_.reset();
    if (changes.statusMessage) update(changes);

    const qint64 sentAt = clock_->nowMs();
    // Recorded before the send, because the broadcast of the move can arrive ahead of its reply
    // and needs a record to mark.
    moveInFlight_ = MoveInFlight{uci, sentAt, std::nullopt};
    log(QStringLiteral("Sending move via transport: ") + uci);
    consolePrint(QStringLiteral("[MoveDebug] Sending move to BE: ") + uci);
    log(QStringLiteral("roomId=%1, gameId=%2").arg(orNull(state().roomId), orNull(state().gameId)));
    auto promise = startedPromise<bool>();
    // Remembered so that a reply arriving after another page start is recognised as belonging to
    // the earlier one.
    const int generation = transportGeneration_;
    whenDone(transport_->sendMove(uci), [this, uci, sentAt, promise, generation](QFuture<MoveAck> f) {
        std::optional<MoveInFlight> flight;
        // The record is taken only if it is still this move's; time and move text must both match,
        // so a late reply cannot remove the record of a newer move.
        if (moveInFlight_ && moveInFlight_->sentAtMs == sentAt && moveInFlight_->uci == uci)
            flight = std::exchange(moveInFlight_, std::nullopt);
        // A later page start owns the state now.
        if (isDisposed_ || generation != transportGeneration_) return finishWith(promise, false);
        try {
            const MoveAck ack = f.result();
            log(QStringLiteral("Move result: ok=%1, error=%2").arg(flag(ack.ok), orNull(ack.reason)));
            const std::optional<qint64> broadcastAt = flight ? flight->broadcastAtMs : std::nullopt;
            if (ack.ok || broadcastAt) {
                // The broadcast is the server's word: a reply lost after it
                // does not undo a move that is on the board.
                if (!ack.ok)
                    log(QStringLiteral("Move %1 was broadcast before its reply (%2); counted as acknowledged")
                            .arg(uci, orNull(ack.reason)));
                // Measured to the reply, or to the broadcast when the reply failed. Sent at 1000
                // and acknowledged at 1180 gives 180; broadcast at 1120 with a failed reply at
                // 6000 gives 120, so the wait for the lost reply is not counted.
                tracker_.recordLatency((ack.ok ? clock_->nowMs() : *broadcastAt) - sentAt);
                return finishWith(promise, true);
            }
            const QString why = ack.reason && !ack.reason->isEmpty() ? *ack.reason : QStringLiteral("Invalid move");
            // The same words are remembered and shown, which lets clearMoveFailureMessage
            // recognise them at the next move. An absent or empty reason has become "Invalid move"
            // by now.
            moveFailureStatus_ = why;
            update({.statusMessage = why});
        } catch (...) {
            // Reached when the future holds an exception instead of an acknowledgement; the caller
            // still gets false, not the exception.
            const QString why = describe(std::current_exception());
            log(QStringLiteral("Error making move: ") + why);
            moveFailureStatus_ = QStringLiteral("Error making move: ") + why;
            update({.statusMessage = moveFailureStatus_});
        }
        finishWith(promise, false);
    });
    return promise->future();
}

void V2Controller::sendChatMessage(const QString& text) {
    const QString trimmed = text.trimmed();
    // A text of blanks only sends nothing; otherwise the trimmed text goes out, not the one typed.
    if (trimmed.isEmpty()) return;
    if (!transport_) {
        log(QStringLiteral("Cannot send chat: transport is null"));
        return;
    }
    whenDone(transport_->sendChatMessage(trimmed), [trimmed](QFuture<void> f) {
        try {
            // The future carries no value, so this call is what rethrows a stored failure and
            // brings it to the catch below. The other actions without a result do the same.
            f.waitForFinished();
            log(QStringLiteral("Chat message sent: ") + trimmed);
        } catch (...) {
            log(QStringLiteral("Error sending chat: ") + describe(std::current_exception()));
        }
    });
}

void V2Controller::requestMoveTimeExtension() {
    const OnlineGameState& s = state();
    // One request at a time, on my own turn only, and none once the allowance is used up.
    if (s.phase != GamePhase::playing || !s.isMyTurn || s.extensionsRemaining <= 0 || s.isExtensionPending) return;
    const int moveCount = int(s.moveHistory.size());
    // The extension is charged before the server answers: 3 left becomes 2 at once, and the
    // pending flag makes a second call return at the guard above.
    update(
        {.showMoveTimeWarning = false, .isExtensionPending = true, .extensionsRemaining = s.extensionsRemaining - 1});
    if (!transport_) return;
    whenDone(transport_->requestMoveTimeExtension(), [this, moveCount](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (...) {
            logController(QStringLiteral("Error requesting move time extension: ") +
                          describe(std::current_exception()));
            // The request never got through, so the charge is given back, 2 becoming 3 again. It
            // adds to the present count, not to the one read before the request.
            update({.isExtensionPending = false, .extensionsRemaining = state().extensionsRemaining + 1});
            return;
        }
        // The disposal check matters because a wait scheduled after dispose() would not be among
        // the timers it cancelled.
        if (!isDisposed_) after(kExtensionCheckMs, [this, moveCount] { _clearStaleExtensionPending(moveCount); });
    });
}

void V2Controller::_clearStaleExtensionPending(int moveCountAtRequest) {
    const OnlineGameState& s = state();
    // Asked at 24 moves and still at 24 when the check runs, the pending flag is dropped so that
    // the player can ask again. At 25 the check does nothing, since the flag may by then belong to
    // a later request. The extension stays charged either way.
    if (s.isExtensionPending && s.moveHistory.size() == moveCountAtRequest) update({.isExtensionPending = false});
}

void V2Controller::dismissMoveTimeWarning() {
    if (state().showMoveTimeWarning) update({.showMoveTimeWarning = false});
}

void V2Controller::markChatRead() {
    // Checked first so that repeated calls with nothing unread do not set a new state each time.
    if (state().unreadChatCount != 0) update({.unreadChatCount = 0});
}

void V2Controller::offerDraw() {
    if (state().phase != GamePhase::playing || !transport_) return;
    // Set before the offer is sent, so the flag is already in place for an event that comes in
    // before the send has finished.
    drawOffered_ = true;
    whenDone(transport_->offerDraw(), [](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (...) {
            logController(QStringLiteral("Error offering draw: ") + describe(std::current_exception()));
        }
    });
}

void V2Controller::respondToDraw(bool accepted) {
    // The offer leaves the state before the answer is sent, and a failed send is only logged: the
    // offer is not put back.
    update({.hasPendingDrawOffer = false});
    if (!transport_) return;
    whenDone(transport_->respondToDraw(accepted), [](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (...) {
            logController(QStringLiteral("Error responding to draw: ") + describe(std::current_exception()));
        }
    });
}

void V2Controller::resign() {
    // Nothing in the state changes here. The game stays in phase playing until an event from the
    // room says otherwise.
    if (state().phase != GamePhase::playing || !transport_) return;
    whenDone(transport_->resign(), [](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (...) {
            logController(QStringLiteral("Error resigning: ") + describe(std::current_exception()));
        }
    });
}

void V2Controller::requestRematch() {
    if (state().phase != GamePhase::ended) return;
    // Set before the request so that the wait shows at once; an earlier refusal is wiped with it.
    // If the send fails, the waiting flag is taken back below.
    update({.isWaitingForRematchResponse = true, .rematchDeclined = false});
    if (!transport_) return;
    whenDone(transport_->requestRematch(), [this](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (...) {
            logController(QStringLiteral("Error requesting rematch: ") + describe(std::current_exception()));
            update({.isWaitingForRematchResponse = false});
        }
    });
}

void V2Controller::respondToRematch(bool accepted) {
    // As with a draw offer, the request is gone from the state whether or not the answer reaches
    // the server.
    update({.hasRematchRequest = false});
    if (!transport_) return;
    whenDone(transport_->respondToRematch(accepted), [accepted](QFuture<void> f) {
        try {
            f.waitForFinished();
            logController(QStringLiteral("Rematch response sent: accepted=") + flag(accepted));
        } catch (...) {
            logController(QStringLiteral("Error responding to rematch: ") + describe(std::current_exception()));
        }
    });
}

void V2Controller::_reportLocalTimeout(const QString& code) {
    // Local clocks can run out around the moment the game ends, so a report outside phase playing
    // is dropped. The phase is not changed here either.
    if (state().phase != GamePhase::playing || !transport_) return;
    try {
        // Called directly and not through whenDone, so the catch sees only what the call itself
        // throws.
        transport_->reportGameEnd(code);
    } catch (...) {
        logController(QStringLiteral("Error reporting game end: ") + describe(std::current_exception()));
    }
}

}  // namespace pelvaro
