// Starting a page's game and resuming a room.

#include "online/v2_controller_detail.h"

namespace pelvaro {

using namespace v2_controller_detail;

// ---- Start and resume ------------------------------------------------------------------

QFuture<void> V2Controller::initialize(const QString& userId, const QString& username, const QString& avatar, int elo,
                                       const std::optional<RoomSnapshot>& snapshot, bool isResume) {
    log(QStringLiteral("initialize called with odId=%1, username=%2, hasSnapshot=%3, isResume=%4")
            .arg(userId, username, flag(snapshot.has_value()), flag(isResume)));
    // The identity is stored before the transport is made, because _initializeTransport hands
    // myUserId_ to it and the transport needs it to find the player's colour in snapshots.
    myUserId_ = userId;
    myUsername_ = username;
    myAvatar_ = avatar;
    myElo_ = elo;
    // A snapshot or isResume alone is enough to skip this reset, so a resume that comes without a
    // snapshot keeps the state it has.
    if (!snapshot && !isResume) {
        // A new page without a game: nothing of an earlier game keeps running.
        _stopClock();
        stopCountdown();
        cancelTimer(fallbackTimer_);
        moveInFlight_.reset();
        update({}, {.reset = true});
    }
    auto promise = startedPromise<void>();
    // Shared by the two ways a start can fail: a throw before there is a future, and an exception
    // stored in the future. The state is updated before the promise finishes, so a caller that
    // wakes up already finds the failure message.
    auto fail = [this, promise](std::exception_ptr error) {
        const QString why = describe(error);
        log(QStringLiteral("initialize failed: ") + why);
        update({.connectionState = TransportConnectionState::disconnected,
                .statusMessage = QStringLiteral("Failed to initialize: ") + why});
        promise->setException(error);
        promise->finish();
    };
    QFuture<void> started;
    try {
        started = _initializeTransport(snapshot);
    } catch (...) {
        fail(std::current_exception());
        return promise->future();
    }
    whenDone(started, [promise, fail](QFuture<void> done) {
        try {
            // Here this does not wait; it rethrows an exception stored in the finished future, so
            // that fail can report it.
            done.waitForFinished();
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        promise->finish();
    });
    return promise->future();
}

QFuture<void> V2Controller::_initializeTransport(const std::optional<RoomSnapshot>& snapshot) {
    log(QStringLiteral("Initializing with WebSocket transport"));
    _cancelSubscriptions();
    // First: the old transport's waiting callers get their fallbacks as it
    // goes, and those answers belong to the page start before this one.
    const int generation = ++transportGeneration_;
    // With the generation already raised, a reconnectToRoom still waiting on the old transport
    // sees a different number when its fallback arrives and ends without touching the state.
    if (transport_) {
        transport_->dispose();
        transport_.reset();
    }
    transport_ = std::make_unique<WsTransport>(*repo_, clock_);
    transport_->setMyUserId(myUserId_);
    transport_->attach();
    // Subscribing after attach loses nothing: the transport queues its signals to the event loop,
    // so a "connected" found during attach is emitted after this call.
    _subscribeTransport();
    // The transport's own state: "connected" only when the socket is.
    update({.transportType = TransportType::webSocket, .connectionState = transport_->connectionState()},
           {.clearMessages = true});

    if (!snapshot) {
        log(QStringLiteral("No initial snapshot to process"));
        return doneFuture();
    }
    if (snapshot->roomId.isEmpty()) {
        log(QStringLiteral("Processing initial snapshot"));
        _processSnapshot(*snapshot);
        return doneFuture();
    }
    // Of a snapshot that names a room, just the id is used. The position may be old by now, so
    // reconnectToRoom asks the server for the current one.
    const QString roomId = snapshot->roomId;
    log(QStringLiteral("Resuming game connection for roomId: ") + roomId);
    auto promise = startedPromise<void>();
    if (repo_->isConnected()) {
        // The future finishes whatever the reconnect gives. Its failures are shown through the
        // state, not as an exception to the caller of initialize.
        whenDone(reconnectToRoom(roomId), [promise](auto) { promise->finish(); });
        return promise->future();
    }
    log(QStringLiteral("WS not ready, waiting before resuming..."));
    // The token and connect callbacks may come after the controller is gone, so they hold a
    // guarded pointer and test it before use.
    QPointer<V2Controller> self(this);
    // Finishes the promise when the controller is gone or a newer start has replaced this one;
    // otherwise the first check comes one interval later, as poll 1.
    auto startPolling = [self, roomId, promise, generation] {
        if (!self || self->isDisposed_ || self->transportGeneration_ != generation) return promise->finish();
        self->after(kResumePollMs, [self, roomId, promise, generation] {
            if (self) self->pollResume(roomId, 1, generation, promise);
        });
    };
    container_->read(authTokenStoreProvider)->getAccessToken([self, startPolling](std::optional<QString> token) {
        if (!self || self->isDisposed_) return startPolling();
        // Only from "disconnected": a socket on its way up is left to finish.
        if (token && !token->isEmpty() && self->repo_->status() == WsStatus::disconnected) {
            self->repo_->connect(*token, [startPolling](std::optional<QString> error) {
                // A failed connect does not end the wait. Polling goes on, and the poll limit
                // decides when the resume is given up.
                if (error) log(QStringLiteral("WS manual connect failed: ") + *error);
                startPolling();
            });
            return;
        }
        startPolling();
    });
    return promise->future();
}

// Checks the socket once per interval and reconnects as soon as it is up. Counting starts at 1, so
// with a kResumePolls of 3 the checks come after 1, 2 and 3 intervals and the third one gives up.
// Every path finishes the promise or hands it on.
void V2Controller::pollResume(const QString& roomId, int poll, int generation, std::shared_ptr<QPromise<void>> done) {
    // A newer page start has its own transport and its own wait.
    if (isDisposed_ || transportGeneration_ != generation) return done->finish();
    if (repo_->isConnected()) {
        whenDone(reconnectToRoom(roomId), [done](auto) { done->finish(); });
        return;
    }
    if (poll < kResumePolls) {
        after(kResumePollMs,
              [this, roomId, poll, generation, done] { pollResume(roomId, poll + 1, generation, done); });
        return;
    }
    log(QStringLiteral("WS failed to connect in time, clearing stale resume state"));
    clearGamePlaying();
    update({.statusMessage = resumeTimeoutText(), .errorCode = QStringLiteral("timeout")});
    done->finish();
}

// Standard exceptions are logged and swallowed, so the callers still get to their own state update
// and finish their promise.
void V2Controller::clearGamePlaying() {
    if (!container_ || container_->isDisposing()) return;
    try {
        container_->read(accountAccessProvider)->clearGamePlaying();
    } catch (const std::exception& e) {
        log(QStringLiteral("clearGamePlaying failed: ") + QString::fromUtf8(e.what()));
    }
}

// Asks the server for the room's snapshot and makes it the current game. An empty result covers
// several cases: no transport, a newer page start, no snapshot, or an error. The reason is in the
// state, not in the result.
QFuture<std::optional<RoomSnapshot>> V2Controller::reconnectToRoom(const QString& roomId) {
    if (!transport_) {
        log(QStringLiteral("Cannot reconnect: transport is null"));
        return readyFuture(std::optional<RoomSnapshot>());
    }
    log(QStringLiteral("Reconnecting to room: %1, _myUserId=%2").arg(roomId, myUserId_));
    auto promise = startedPromise<std::optional<RoomSnapshot>>();
    // Both values are taken before the request goes out. Comparing them in the answer shows
    // whether the page was started again and whether the room was heard from during the wait.
    const int generation = transportGeneration_;
    const quint64 heard = roomHeard_;
    whenDone(transport_->requestSnapshot(roomId),
             [this, roomId, promise, generation, heard](QFuture<std::optional<RoomSnapshot>> f) {
                 if (isDisposed_ || transportGeneration_ != generation)
                     return finishWith(promise, std::optional<RoomSnapshot>());
                 try {
                     const std::optional<RoomSnapshot> snapshot = f.result();
                     if (!snapshot && roomHeard_ != heard && state().roomId == roomId &&
                         state().phase == GamePhase::playing) {
                         // The answer went with a socket that was lost meanwhile; the room
                         // has been heard from since, so the game is there and goes on.
                         log(QStringLiteral("Reconnect snapshot not answered; the room was heard from since"));
                         return finishWith(promise, std::optional<RoomSnapshot>());
                     }
                     // The transport gives an empty snapshot both for a null answer and for a
                     // request that ran out of time, so the case above has to be tested first.
                     if (!snapshot) {
                         log(QStringLiteral("Reconnect failed: no snapshot returned (game may not exist)"));
                         clearGamePlaying();
                         update({.statusMessage = roomNotFoundText(),
                                 .isReconnecting = false,
                                 .errorCode = QStringLiteral("room_not_found")});
                         return finishWith(promise, std::optional<RoomSnapshot>());
                     }
                     log(QStringLiteral("Reconnect successful, got snapshot"));
                     log(QStringLiteral("Snapshot playerColors: ") + valueText(snapshot->playerColors));
                     QStringList names;
                     for (const auto& p : snapshot->players) names << p.username;
                     log(QStringLiteral("Snapshot players: ") + names.join(QStringLiteral(", ")));
                     transport_->setRoomId(snapshot->roomId);
                     const bool hasGameId = snapshot->game && !snapshot->game->gameId.isEmpty();
                     // The room id stands in when the snapshot has no game or an empty game id.
                     // WsTransport refuses moves and skips draw offers and resignations while it
                     // has no game id.
                     transport_->setGameId(hasGameId ? snapshot->game->gameId : roomId);
                     if (!myUserId_.isEmpty()) {
                         const auto color = snapshot->colorOf(myUserId_);
                         if (!color) {
                             log(QStringLiteral("WARNING: Could not determine myColor from snapshot"));
                         } else {
                             transport_->setMyColor(color);
                             log(QStringLiteral("Set transport myColor=") + *color);
                         }
                     }
                     _processSnapshot(*snapshot);
                     // Just a running game needs the faster pings and a ticking clock; a room in
                     // another state is shown without them.
                     if (snapshot->status == RoomStatus::playing) {
                         repo_->acquirePingProfile(kPlayingOnline);
                         _startClock();
                     }
                     // Finished last, so whoever waits for the snapshot finds it already
                     // processed.
                     finishWith(promise, snapshot);
                 } catch (...) {
                     const QString why = describe(std::current_exception());
                     log(QStringLiteral("Reconnect error: ") + why);
                     // The playing mark is removed only when the error text says the room does not
                     // exist. After other errors it stays as it was.
                     if (why.contains(QLatin1String("404")) || why.contains(QLatin1String("not found")))
                         clearGamePlaying();
                     update({.statusMessage = reconnectFailedText(why)});
                     finishWith(promise, std::optional<RoomSnapshot>());
                 }
             });
    return promise->future();
}

void V2Controller::_saveMatchOnClose() {
    log(QStringLiteral("Skip saving match locally; active room is restored from WS welcome."));
}

}  // namespace pelvaro
