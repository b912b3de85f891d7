// Searching for an opponent and cancelling the search.

#include "online/v2_controller_detail.h"

namespace pelvaro {

using namespace v2_controller_detail;

// ---- Matchmaking --------------------------------------------------------------------------

QFuture<void> V2Controller::findMatch(const RoomConfig& config) {
    // A refused call returns a future that is already finished. The caller gets no error and has
    // to look at the state to learn that no search began.
    if (state().phase != GamePhase::idle) {
        log(QStringLiteral("Cannot find match: not in idle phase"));
        return doneFuture();
    }
    if (!transport_) {
        log(QStringLiteral("Transport not initialized"));
        return doneFuture();
    }
    // Each search carries its own number, and cancelMatch raises the counter too. Callbacks hand
    // their number to searchIsCurrent, so late answers to an old search are recognised and
    // dropped.
    const int search = ++search_;
    // The phase changes before any connection is made, so a second findMatch is refused and
    // cancelMatch already works while the socket is still connecting.
    update({.phase = GamePhase::matching,
            .roomConfig = config,
            .isBlindChess = config.gameType == GameVariant::xiangqiHide},
           {.clearMessages = true, .reset = true});
    // Finished when the join has been answered or given up, not when an opponent is found.
    // Failures show in the state and not as an exception in this future.
    auto promise = startedPromise<void>();
    if (repo_->isConnected()) {
        sendJoin(search, config, promise);
    } else {
        log(QStringLiteral(
            "WS disconnected or connecting before findMatch. Trying to establish/wait for connection..."));
        attemptSearchConnection(0, search, config, promise);
    }
    return promise->future();
}

// Gets a token, connects, waits a moment and then sends the join. Attempt 0 may be followed by
// attempt 1 after a pause; when that fails too, the phase goes back to idle. The promise is handed
// from step to step, and the step that ends the search finishes it.
void V2Controller::attemptSearchConnection(int attempt, int search, const RoomConfig& config,
                                           std::shared_ptr<QPromise<void>> done) {
    QPointer<V2Controller> self(this);
    auto failed = [self, attempt, search, config, done](const std::optional<QString>& error) {
        // An outdated search still finishes its promise, or its caller would go on waiting. The
        // state is left alone because it may belong to a newer search.
        if (!self || !self->searchIsCurrent(search)) return done->finish();
        if (error) log(QStringLiteral("Connect attempt %1 failed: %2").arg(attempt).arg(*error));
        if (attempt == 0) {
            log(QStringLiteral("Re-attempting WS connection (retry 1)..."));
            self->after(kConnectRetryPauseMs, [self, search, config, done] {
                if (!self || !self->searchIsCurrent(search)) return done->finish();
                self->attemptSearchConnection(1, search, config, done);
            });
            return;
        }
        log(QStringLiteral("WS still unhealthy after retries. Aborting search."));
        // sendJoin has not run yet at this point, so there is no ping profile to release and no
        // start time to clear.
        self->update({.phase = GamePhase::idle, .statusMessage = socketDownText()});
        done->finish();
    };
    container_->read(authTokenStoreProvider)
        ->getAccessToken([self, search, config, done, failed](std::optional<QString> token) {
            if (!self || !self->searchIsCurrent(search)) return done->finish();
            // A missing token counts as a failed attempt like any other and is tried once more;
            // there is no error text to log.
            if (!token || token->isEmpty()) return failed(std::nullopt);
            self->repo_->connect(*token, [self, search, config, done, failed](std::optional<QString> error) {
                if (!self || !self->searchIsCurrent(search)) return done->finish();
                if (error) return failed(error);
                // A connect without an error is not yet taken as success: after a short wait the
                // repository is asked whether the socket really holds.
                self->after(kConnectSettleMs, [self, search, config, done, failed] {
                    if (!self || !self->searchIsCurrent(search)) return done->finish();
                    if (self->repo_->isConnected()) return self->sendJoin(search, config, done);
                    failed(std::nullopt);
                });
            });
        });
}

void V2Controller::sendJoin(int search, const RoomConfig& config, std::shared_ptr<QPromise<void>> done) {
    // Given back by the failure path below, by cancelMatch and by _onGameResult; a new way out of
    // a search or game needs its own release.
    repo_->acquirePingProfile(kPlayingOnline);
    matchmakingStartedAt_ = clock_->nowMs();
    tracker_.reset();
    analytics_->logFindMatch(config.gameType == GameVariant::xiangqiHide, config.baseTimeMs);
    log(QStringLiteral("Finding match via %1...").arg(enumName(state().transportType)));
    auto failed = [this](const QString& statusText, const QString& analyticsText) {
        update({.phase = GamePhase::idle, .statusMessage = statusText});
        // The duration is taken before the start time is reset in the next step.
        analytics_->logMatchingFailure(analyticsText, searchSeconds());
        matchmakingStartedAt_.reset();
        // A search that failed keeps no game heartbeat.
        repo_->releasePingProfile(kPlayingOnline);
    };
    // whenDone ties the continuation to this controller as its context, so the captured pointer is
    // valid whenever it runs.
    whenDone(transport_->findMatch(config), [this, search, done, failed](QFuture<JoinRoomResult> f) {
        if (!searchIsCurrent(search)) {
            // Cancelled (or moved on by the room's own events): the reply changes nothing.
            if (!isDisposed_) log(QStringLiteral("Join reply after the search ended; ignored"));
            return done->finish();
        }
        try {
            // result() rethrows what the transport threw, so it must stay inside the try to reach
            // the failure path.
            const JoinRoomResult result = f.result();
            if (!result.ok) {
                const bool said = result.message && !result.message->isEmpty();
                failed(said ? *result.message : QStringLiteral("Failed to find match"),
                       said ? *result.message : QStringLiteral("Unknown"));
                return done->finish();
            }
            // Stored ahead of the snapshot, so the room is known even when the reply brings none.
            // The phase then stays at matching until a room event moves it.
            update({.roomId = result.roomId});
            if (result.snapshot) _processSnapshot(*result.snapshot);
        } catch (...) {
            const QString why = describe(std::current_exception());
            log(QStringLiteral("Error finding match: ") + why);
            failed(QStringLiteral("Error finding match: ") + why, why);
        }
        done->finish();
    });
}

QFuture<bool> V2Controller::cancelMatch() {
    // With no search running there is nothing to leave, which counts as success.
    if (state().phase != GamePhase::matching) return readyFuture(true);
    if (!transport_) return readyFuture(false);
    // From here on the search's own replies change nothing.
    ++search_;
    auto promise = startedPromise<bool>();
    whenDone(transport_->cancelMatch(), [this, promise](QFuture<bool> f) {
        bool left = false;
        try {
            // An exception or a refusal gives false and leaves the phase at matching, so the
            // caller can try to cancel again.
            left = f.result();
        } catch (...) {
            logController(QStringLiteral("Error canceling match: ") + describe(std::current_exception()));
            return finishWith(promise, false);
        }
        if (!left || isDisposed_) return finishWith(promise, false);
        // Fields left out of a change keep their values, so the room and its configuration have to
        // be cleared explicitly.
        update({.phase = GamePhase::idle, .roomConfig = cleared<RoomConfig>(), .roomId = cleared<QString>()});
        analytics_->logCancelFindMatch(searchSeconds());
        matchmakingStartedAt_.reset();
        repo_->releasePingProfile(kPlayingOnline);
        finishWith(promise, true);
    });
    return promise->future();
}

}  // namespace pelvaro
