// Connection loss, reconnection, network quality and the app's lifecycle.

#include "online/v2_controller_detail.h"

namespace pelvaro {

using namespace v2_controller_detail;

// ---- Connection loss, reconnection, network quality ----------------------------------------------------

void V2Controller::_onConnectionStateChanged(TransportConnectionState connection) {
    log(QStringLiteral("_onConnectionStateChanged: ") + enumName(connection));
    const GamePhase phase = state().phase;
    if (connection == TransportConnectionState::connected) {
        // A connection closes the outage: the next loss is logged again and may open a new
        // reconnect window. A running countdown is not stopped here; its own next tick sees the
        // socket connected, stops it and rejoins the room.
        disconnectLogged_ = false;
        reconnectWindowOver_ = false;
        update({.connectionState = connection, .isReconnecting = false}, {.clearMessages = true});
        return;
    }
    update({.connectionState = connection});
    // Only when none runs: the countdown's own forced reconnects change the
    // state too, and must not move its deadline.
    if ((connection == TransportConnectionState::disconnected ||
         connection == TransportConnectionState::reconnecting) &&
        (phase == GamePhase::playing || phase == GamePhase::matching) && !isCountdownRunning())
        _startBotReconnectCountdown();
}

// Without a snapshot, the resumed event only clears the messages; the game state stays as it was.
void V2Controller::_onGameResumed(const GameResumedEvent& event) {
    log(QStringLiteral("🔄 Bắt được GameResumedEvent: ") + event.roomId);
    log(QStringLiteral("Đã ở WS mode, cập nhật UI recovery state."));
    update({}, {.clearMessages = true});
    if (event.snapshot) _processSnapshot(*event.snapshot);
}

// Brings the player back into a running game: the snapshot is applied first, so the state already
// holds the game when the screen is pushed. Where no router can be had, the state is updated all
// the same and only the navigation is left out.
void V2Controller::_onReconnectNotification(const ReconnectNotification& notification) {
    log(QStringLiteral("Reconnect notification: ") + notification.roomId);
    update({}, {.clearMessages = true});
    if (!notification.snapshot) return;
    _processSnapshot(*notification.snapshot);
    if (!container_ || container_->isDisposing() || !container_->exists(routerProvider)) return;
    const auto router = container_->read(routerProvider);
    if (!router || router->depth() == 0) return;
    // The query is cut off before the comparison, so /online-game-v2?reconnectGameId=r1 counts as
    // the game screen and no second one is pushed on top of it.
    const QString path = router->currentLocation().section(u'?', 0, 0);
    if (path == kOnlineGamePath) return;
    log(QStringLiteral("Auto-navigating to active game screen!"));
    router->push(buildLocation(kOnlineGamePath, {{QStringLiteral("reconnectGameId"), notification.roomId}}),
                 QVariant::fromValue(*notification.snapshot));
}

// Sorts the raw socket messages by their "event" field; an event not listed here is passed over
// without a trace.
void V2Controller::_onRawMessage(const Json& message) {
    const QString event = textField(message, "event").value_or(QString());
    const auto fromAnotherRoom = [&] {
        const auto room = roomNamedBy(message);
        // A message that names no room is let through. While the state holds no room, a message
        // that does name one counts as another room's and is ignored.
        if (!room || room == state().roomId) return false;
        log(QStringLiteral("Ignoring %1 of room %2").arg(event, *room));
        return true;
    };
    if (event == QLatin1String("room:game:resumed")) {
        if (fromAnotherRoom()) return;
        log(QStringLiteral("🎯 RAW WS event: room:game:resumed received!"));
        try {
            // Parsing can throw, and an unreadable message is dropped with the state untouched.
            // Only RoomReadError is caught; other exceptions go on to the caller.
            _onGameResumed(GameResumedEvent::fromJson(message));
        } catch (const RoomReadError& e) {
            log(QStringLiteral("Dropped unreadable room:game:resumed: ") + e.message());
        }
    } else if (event == QLatin1String("room:reconnect:notification")) {
        // Only logged: _onReconnectNotification does the work, and it takes the parsed
        // notification instead of this raw message.
        log(QStringLiteral("🎯 RAW WS event: room:reconnect:notification received!"));
    } else if (event == QLatin1String("network_error")) {
        const QString type = textField(message, "type").value_or(QString());
        log(QStringLiteral("🔴 network_error type=%1, wsStatus=%2, phase=%3")
                .arg(type, enumName(repo_->status()), enumName(state().phase)));
        // These two types mean that the socket is gone but may still come back by itself, so they
        // lead to a wait. The type reconnect_failed below goes straight to the countdown.
        if (type == QLatin1String("pong_timeout") || type == QLatin1String("connection_lost")) {
            _logSocketDisconnect(type);
            _handleConnectionLost();
        } else if (type == QLatin1String("reconnect_failed")) {
            log(QStringLiteral("🔴 reconnect_failed received! Calling _handleReconnectFailed..."));
            _handleReconnectFailed();
        }
    } else if (event == QLatin1String("network:quality")) {
        if (fromAnotherRoom()) return;
        _onServerNetworkQuality(message);
    }
}

// Reports one disconnect per outage, and only for an active game in the foreground. The flag is
// set after all the tests, so a loss that was passed over does not use up the report; a new
// connection clears it.
void V2Controller::_logSocketDisconnect(const QString& type) {
    if (disconnectLogged_ || isDisposed_) return;
    if (isBackground(lifecycleState_)) return;
    const GamePhase phase = state().phase;
    if (!isActive(phase)) return;
    disconnectLogged_ = true;
    analytics_->logSocketDisconnect(type, enumName(lifecycleState_), enumName(phase));
}

void V2Controller::_handleConnectionLost() {
    log(QStringLiteral("🔴 _handleConnectionLost() called. phase=%1, wsStatus=%2, isConnected=%3, botTimer=%4")
            .arg(enumName(state().phase), enumName(repo_->status()), flag(repo_->isConnected()),
                 flag(isCountdownRunning())));
    // Once the window has run out, a late loss report must not bring the reconnecting message
    // back. Only a connected state opens the way again.
    if (reconnectWindowOver_) return;
    update({.statusMessage = reconnectingText(), .isReconnecting = true});
    cancelTimer(fallbackTimer_);
    // Waits for reconnect_failed, which cancels this timer and starts the countdown itself. Each
    // further loss report replaces the timer, so the wait counts from the latest one.
    fallbackTimer_ = after(kFallbackMs, [this] {
        // The timer has fired, so its id is dropped before anything else can try to cancel it.
        fallbackTimer_ = 0;
        log(QStringLiteral("⏰ 15s fallback timer fired! isConnected=%1, wsStatus=%2, botTimer=%3")
                .arg(flag(repo_->isConnected()), enumName(repo_->status()), flag(isCountdownRunning())));
        if (repo_->isConnected()) {
            log(QStringLiteral("⏰ Fallback: WS already connected, skipping"));
        } else if (!isCountdownRunning()) {
            log(
                QStringLiteral("⚠️ Fallback: reconnect_failed was never emitted after 15s. Starting reconnect "
                               "countdown proactively..."));
            _startBotReconnectCountdown();
        } else {
            log(QStringLiteral("⏰ Fallback: Timer already running, skipping"));
        }
    });
}

void V2Controller::_handleReconnectFailed() {
    log(QStringLiteral("🔴 _handleReconnectFailed() called! "));
    // The countdown starts right below, so the fallback has nothing left to do.
    cancelTimer(fallbackTimer_);
    log(QStringLiteral("WS Reconnect failed. -> Wait 2min"));
    _startBotReconnectCountdown();
}

// Each call that gets past the window test replaces a running countdown and sets a new deadline.
// Callers that must keep the old deadline therefore ask isCountdownRunning() first.
void V2Controller::_startBotReconnectCountdown() {
    if (reconnectWindowOver_) return;
    stopCountdown();
    const OnlineGameState& s = state();
    log(QStringLiteral("🟡 _startBotReconnectCountdown() STARTED. roomId=%1, gameId=%2, wsStatus=%3")
            .arg(orNull(s.roomId), orNull(s.gameId), enumName(repo_->status())));
    // The end is kept as a time and not as a number of ticks, so ticks that come late do not
    // stretch the window.
    update({.isReconnecting = true, .reconnectDeadlineMs = clock_->nowMs() + kReconnectWindowMs});
    countdownTicks_ = 0;
    armPeriodic(&countdownTimer_, kCountdownTickMs, &V2Controller::_onBotCountdownTick);
}

// Each tick tries three things in turn: finish because the socket is back, give up because the
// deadline has passed, or, on some ticks only, ask the server's health and force a new connection.
void V2Controller::_onBotCountdownTick() {
    const qint64 now = clock_->nowMs();
    // A missing deadline reads as 0, which has already passed, so a tick without one ends the
    // window unless the socket is connected.
    const qint64 deadline = state().reconnectDeadlineMs.value_or(0);
    const int tick = ++countdownTicks_;
    // Follows kHealthCheckEveryTicks, whatever the variable is called. The counter was raised
    // first, so with a value of 5 the checks would fall on ticks 5, 10 and 15.
    const bool fifth = tick % kHealthCheckEveryTicks == 0;
    if (fifth)
        log(QStringLiteral("🟡 Bot countdown tick=%1, wsStatus=%2, isConnected=%3, remaining=%4s")
                .arg(tick)
                .arg(enumName(repo_->status()), flag(repo_->isConnected()))
                .arg(qRound64(double(deadline - now) / 1000.0)));
    // Tested before the deadline, so a socket that is back on the very last tick still leads to a
    // rejoin and not to a timeout.
    if (repo_->isConnected()) {
        log(QStringLiteral("✅ WS reconnected! Stopping countdown and rejoining room."));
        stopCountdown();
        update({.isReconnecting = false}, {.clearMessages = true});
        _rejoinAfterReconnect();
        return;
    }
    if (now >= deadline) {
        log(QStringLiteral("❌ Bot reconnect TIMEOUT after 2 minutes!"));
        stopCountdown();
        // Keeps later loss reports from opening another window until a connection has been made.
        // The game phase is left alone; the timeout shows only through the error code.
        reconnectWindowOver_ = true;
        update({.isReconnecting = false, .errorCode = QStringLiteral("reconnect_timeout")});
        return;
    }
    if (!fifth) return;
    if (sessionEndedByServer()) {
        // Another device holds the session (or the sign-in was refused):
        // reconnecting would only take it back; the window runs out instead.
        log(QStringLiteral("🟡 Session ended by the server (status=%1); no forced reconnect")
                .arg(enumName(repo_->status())));
        return;
    }
    // The health check answers through a callback, by which time the controller may be destroyed
    // or disposed of. The guarded pointer covers the first case and isDisposed_ the second.
    QPointer<V2Controller> self(this);
    try {
        container_->read(serverTimeSyncProvider)->checkHealth([self](bool live) {
            if (!self || self->isDisposed_) return;
            WsRepo& repo = *self->repo_;
            log(QStringLiteral("🟡 Health check: isLive=%1, wsConnected=%2, wsStatus=%3")
                    .arg(flag(live), flag(repo.isConnected()), enumName(repo.status())));
            // Asked again because things may have changed while the check was under way: a socket
            // that has connected must not be torn down, and a session ended by the server must not
            // be taken back.
            if (!live || repo.isConnected() || self->sessionEndedByServer()) return;
            // Has its own try because the outer one no longer covers a callback that runs after
            // checkHealth has returned.
            try {
                log(QStringLiteral("🔧 Server is live but WS not connected (status=%1). Force disconnect + reconnect...")
                        .arg(enumName(repo.status())));
                repo.resetReconnectState();
                repo.disconnect();
                log(QStringLiteral("🔧 After disconnect: status=") + enumName(repo.status()));
                // The callback only logs. The countdown keeps running, and its next tick is what
                // notices the connection and rejoins.
                self->container_->read(wsAutoConnectorProvider)->ensureConnected([self] {
                    if (!self) return;
                    log(QStringLiteral("🔧 After ensureConnected: status=%1, isConnected=%2")
                            .arg(enumName(self->repo_->status()), flag(self->repo_->isConnected())));
                });
            } catch (...) {
                log(QStringLiteral("❌ Bot reconnect attempt failed: ") + describe(std::current_exception()));
            }
        });
    } catch (...) {
        log(QStringLiteral("❌ Bot reconnect attempt failed: ") + describe(std::current_exception()));
    }
}

void V2Controller::_rejoinAfterReconnect() {
    const OnlineGameState& s = state();
    // The room id is preferred, with the game id standing in for it; with neither there is nothing
    // to rejoin.
    const std::optional<QString> room = s.roomId ? s.roomId : s.gameId;
    if (!room) return;
    update({.isReconnecting = false}, {.clearMessages = true});
    log(QStringLiteral("WS reconnected! Rejoining room: ") + *room);
    reconnectToRoom(*room);
}

// Reports a slow connection to the server, but only from a room that is playing. A good sample
// sends nothing at all: a mark goes away through a "green" from the server or when the hold in
// _onServerNetworkQuality runs out.
void V2Controller::_onPingSample(const WsPingSample& sample) {
    const OnlineGameState& s = state();
    if (!s.roomId || s.phase != GamePhase::playing) return;
    int weak = 2000;
    int veryWeak = 3000;
    if (container_ && !container_->isDisposing()) {
        const auto config = container_->read(appConfigServiceProvider);
        weak = config->netWeakMs();
        veryWeak = config->netVeryWeakMs();
    }
    QString status;
    // The higher limit comes first, because a round trip above it passes the lower one as well and
    // would otherwise end up yellow.
    if (sample.rttMs >= veryWeak)
        status = QStringLiteral("red");
    else if (sample.rttMs >= weak)
        status = QStringLiteral("yellow");
    else
        return;
    repo_->send(Json{{"event", "network:quality"},
                     {"roomId", s.roomId->toStdString()},
                     {"status", status.toStdString()},
                     {"rtt", sample.rttMs}});
}

// Keeps a map of the users whose connection is weak. Each mark lasts for kNetworkStatusHoldMs
// after its latest report unless "green" removes it sooner.
void V2Controller::_onServerNetworkQuality(const Json& message) {
    log(QStringLiteral("Received network:quality event: ") + QString::fromStdString(message.dump()));
    const auto userId = textField(message, "userId");
    const auto status = textField(message, "status");
    if (!userId || !status) {
        log(QStringLiteral("userId or status is null, skipping"));
        return;
    }
    log(QStringLiteral("Updating network status for %1 to %2").arg(*userId, *status));
    QMap<QString, QString> statuses = state().networkStatusByUser;
    // Green is stored as the absence of an entry, so readers of the map find only users with a
    // problem.
    if (*status == QLatin1String("green"))
        statuses.remove(*userId);
    else
        statuses.insert(*userId, *status);
    // One hold per user, from its latest report.
    if (const auto held = networkHolds_.find(*userId); held != networkHolds_.end()) {
        // The old hold has to go before a new one is set: left running, it would take the renewed
        // mark away too early and erase the new hold's entry as well.
        int id = held->second;
        cancelTimer(id);
        networkHolds_.erase(held);
    }
    update({.networkStatusByUser = statuses});
    if (*status == QLatin1String("green")) return;
    // Copied into plain strings because the timer outlives this call and its locals.
    const QString user = *userId;
    const QString shown = *status;
    networkHolds_[user] = after(kNetworkStatusHoldMs, [this, user, shown] {
        networkHolds_.erase(user);
        QMap<QString, QString> now = state().networkStatusByUser;
        // A mark that has already gone or now shows another status is not this hold's to remove.
        if (!now.contains(user) || now.value(user) != shown) return;
        now.remove(user);
        update({.networkStatusByUser = now});
    });
}

void V2Controller::onAppLifecycleChanged(AppLifecycleState lifecycle) {
    // Stored in every phase, since _logSocketDisconnect reads it later to tell background from
    // foreground.
    lifecycleState_ = lifecycle;
    const GamePhase phase = state().phase;
    if (isBackground(lifecycle) && isActive(phase)) {
        log(QStringLiteral("App hidden during online game; pausing WS heartbeat."));
        // Pausing needs an active game but resuming below does not, because the game may have
        // ended while the app was hidden and the heartbeat must still come back.
        repo_->setHeartbeatPaused(true);
    } else if (lifecycle == AppLifecycleState::resumed) {
        log(QStringLiteral("App resumed; resuming WS heartbeat."));
        repo_->setHeartbeatPaused(false);
        // Taken again only for a room that is ready or playing; a search still in matching is not
        // covered here.
        if (phase == GamePhase::ready || phase == GamePhase::playing) repo_->acquirePingProfile(kPlayingOnline);
    }
}

}  // namespace pelvaro
