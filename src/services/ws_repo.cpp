/*
 * Keeps one WebSocket session going over a WsConnection that carries text frames. connect() opens
 * the socket, markConnected() and the first welcome frame settle the state, and onFrame() handles
 * time sync and PONG itself while ordinary events go out through message(). A lost stream or
 * missing PONGs lead to handleDisconnection(), which alternates with attemptFailed() and the
 * back-off timer until a socket comes up or the attempts run out. status_, subscribed_, kicked_
 * and reconnecting_ together decide whether a dropped stream may start that series, so a change to
 * one has to keep the others in step.
 */
#include "services/ws_repo.h"

#include "core/app_localizations.h"
#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "services/api_interceptors.h"
#include "services/app_config_service.h"

#include <QPointer>
#include <QtNumeric>

namespace pelvaro {

namespace {

// Timestamps: whole numbers (a fraction cut); anything else reads as none.
constexpr strictjson::IntegerRule kTimestamp{.fractions = true, .forgiving = true};

using Json = nlohmann::ordered_json;

const LogChannel& repoLog() {
    static const LogChannel channel(QStringLiteral("WsRepo"));
    return channel;
}

QString statusText(WsStatus s) { return enumText(s); }

// now - then, none when a timestamp from the server puts it outside qint64.
std::optional<qint64> elapsedSince(qint64 now, qint64 then) {
    qint64 d = 0;
    // A plain subtraction would be undefined on overflow, as with a hugely negative timestamp
    // against a positive now. Such a sample is dropped and the last round trip stays.
    if (qSubOverflow(now, then, &d)) {
        repoLog().warning(QStringLiteral("WS: ignored clientTimestamp %1: too far from now").arg(then));
        return std::nullopt;
    }
    return d;
}

}  // namespace

WsRepo::WsRepo(WsConnection* connection, std::function<AccessTokenSource*()> tokens, AppConfigService* config,
               std::function<void()> setServerLive, QObject* parent)
    : QObject(parent),
      connection_(connection),
      tokens_(std::move(tokens)),
      config_(config),
      setServerLive_(std::move(setServerLive)) {
    qRegisterMetaType<nlohmann::ordered_json>();
    qRegisterMetaType<pelvaro::WsPingSample>();
    qRegisterMetaType<pelvaro::WsStatus>();
    // Each failed attempt arms one wait, and attemptFailed() connects the timeout itself; the
    // heartbeat timer repeats.
    backoff_.setSingleShot(true);
    QObject::connect(&heartbeat_, &QTimer::timeout, this, &WsRepo::sendPing);
    QObject::connect(connection_, &WsConnection::frameReceived, this, &WsRepo::onFrame);
    // An ordinary end is passed on as an empty reason, which is how onStreamGone() tells it from
    // an error.
    QObject::connect(connection_, &WsConnection::streamEnded, this,
                     [this](int, const QString&) { onStreamGone(QString()); });
    QObject::connect(connection_, &WsConnection::streamError, this, &WsRepo::onStreamGone);
}

WsRepo::~WsRepo() = default;

int WsRepo::activeTimerCount() const { return int(backoff_.isActive()) + int(heartbeat_.isActive()); }

// Signals real changes only. A status other than connected clears welcomed_ before the signal goes
// out, so listeners do not see the welcome of an earlier socket.
void WsRepo::setStatus(WsStatus status) {
    if (status == status_) return;
    if (status != WsStatus::connected) welcomed_ = false;
    status_ = status;
    emit statusChanged(status);
}

// While unsubscribed, frames and stream endings are ignored; this keeps a deliberate close from
// starting a reconnect series.
void WsRepo::subscribe() { subscribed_ = true; }
void WsRepo::unsubscribe() { subscribed_ = false; }

int WsRepo::heartbeatIntervalMs() const {
    const int fallback = profile_ == WsPingProfile::onlineGame ? 3000 : 30000;
    if (!config_) return fallback;
    const int configured =
        profile_ == WsPingProfile::onlineGame ? config_->wsPingIntervalGameMs() : config_->wsPingIntervalDefaultMs();
    // A zero or negative interval from the server would make the timer ping without pause.
    return configured > 0 ? configured : fallback;
}

// done gets no error on success and also when the call is skipped because a session is connecting,
// up or reconnecting, so a missing error does not prove that the socket is open.
void WsRepo::connect(const QString& token, std::function<void(std::optional<QString>)> done) {
    repoLog().info(QStringLiteral("[WsRepo] connect() called. status=%1, isReconnecting=%2, attempts=%3")
                       .arg(statusText(status_))
                       .arg(reconnecting_ ? "true" : "false")
                       .arg(attempts_));
    if (status_ == WsStatus::connecting || status_ == WsStatus::connected || status_ == WsStatus::reconnecting) {
        repoLog().info("WS already connecting/connected/reconnecting, skipping duplicate connect");
        if (done) done(std::nullopt);
        return;
    }
    // The status is not connected here, so this sets the protocol ping interval but leaves the
    // JSON heartbeat timer stopped; a welcome frame starts it later.
    restartHeartbeat();
    setStatus(WsStatus::connecting);
    welcomed_ = false;
    kicked_ = false;
    token_ = token;
    subscribe();
    // The callback may come after this object is gone; the guarded pointer then reads null.
    QPointer<WsRepo> self(this);
    connection_->connectWithToken(token, [self, done](bool ok) {
        if (!self) return;
        if (ok) {
            self->markConnected();
            repoLog().info("[WsRepo] connect() SUCCESS. status=" + statusText(self->status_));
            if (done) done(std::nullopt);
            return;
        }
        const QString error = QStringLiteral("WebSocket connection failed");
        repoLog().severe("[WsRepo] connect() FAILED: " + error + ". Setting status to disconnected.");
        self->setStatus(WsStatus::disconnected);
        if (done) done(error);
    });
}

// Shared end of a first connect and of a reconnect. The status is set first because
// requestTimeSync() does nothing unless connected.
void WsRepo::markConnected() {
    setStatus(WsStatus::connected);
    kicked_ = false;
    attempts_ = 0;
    reconnecting_ = false;
    // A back-off wait left from an earlier drop must not tear down this socket.
    backoff_.stop();
    pushServerLive();
    requestTimeSync();
}

// Ends the session on purpose. Raising session_ marks a back-off wait begun earlier as stale, and
// unsubscribing before close() keeps an end reported by the close from being taken for a drop.
void WsRepo::disconnect() {
    repoLog().info(QStringLiteral("[WsRepo] disconnect() called. Resetting all reconnect state. session=%1").arg(session_));
    ++session_;
    reconnecting_ = false;
    attempts_ = 0;
    backoff_.stop();
    kicked_ = false;
    unsubscribe();
    heartbeatPaused_ = false;
    heartbeat_.stop();
    connection_->close();
    setStatus(WsStatus::disconnected);
    repoLog().info(QStringLiteral("[WsRepo] disconnect() complete. New session=%1, status=%2")
                       .arg(session_)
                       .arg(statusText(status_)));
}

void WsRepo::resetReconnectState() {
    repoLog().info(QStringLiteral("[WsRepo] resetReconnectState() called. Resetting _reconnectAttempts=%1, "
                                  "_isReconnecting=%2")
                       .arg(attempts_)
                       .arg(reconnecting_ ? "true" : "false"));
    attempts_ = 0;
    reconnecting_ = false;
    backoff_.stop();
    kicked_ = false;
}

void WsRepo::send(const Json& message) {
    if (status_ != WsStatus::connected) {
        emit sentWhileDown();
        return;
    }
    // Invalid UTF-8 in a string is replaced here; the library's default handler would throw.
    connection_->send(QString::fromStdString(message.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void WsRepo::requestTimeSync() {
    if (status_ != WsStatus::connected) return;
    const qint64 t = now();
    repoLog().info(QStringLiteral("WS: [TIME_SYNC] Sending request at %1").arg(t));
    send(Json{{"event", "time_sync"}, {"clientTimestamp", t}});
}

// Sorts one frame. What is not a JSON object is logged and dropped, time sync and PONG end here, a
// session ended by the server raises endedByServer(), and other events, known or not, go on to
// message().
void WsRepo::onFrame(const QString& frame) {
    if (!subscribed_) return;
    // Nesting is capped: a frame of nothing but brackets must not overflow the stack.
    const std::optional<Json> parsed = parseJson(frame.toStdString());
    if (!parsed || !parsed->is_object()) {
        repoLog().warning("WS decode failed: " + (!parsed ? QStringLiteral("not JSON") : QStringLiteral("not a map")));
        return;
    }
    const Json& m = *parsed;
    const QString event = strictjson::looseText(m, {"event"}).value_or(QString());
    bool welcome = false;  // the first welcome of this socket
    if (event == QLatin1String("time_sync")) {
        const auto client = strictjson::integer(strictjson::fields(m), {"clientTimestamp"}, kTimestamp);
        const auto server = strictjson::integer(strictjson::fields(m), {"serverTimestamp"}, kTimestamp);
        if (client && server) {
            const qint64 t = now();
            if (const auto rtt = elapsedSince(t, *client)) {
                rttMs_ = *rtt;
                // Compares the server's clock with the midpoint between sending and receiving,
                // taking both ways as equally long. Sent at 1000, stamped 5050 by the server and
                // received at 1100 gives a round trip of 100 and an offset of 5050 - 1050 = 4000
                // ms. Adding as doubles avoids integer overflow in the sum.
                offsetMs_ = double(*server) - (double(t) + double(*client)) / 2.0;
                emit pingSample({offsetMs_, rttMs_});
            }
        }
        return;
    }
    if (event == QLatin1String("PONG")) {
        // A PONG shows that the socket is alive, so the count is cleared even when its timestamp
        // is absent or unusable.
        pingOutstanding_ = false;
        missedPongs_ = 0;
        if (const auto client = strictjson::integer(strictjson::fields(m), {"clientTimestamp"}, kTimestamp)) {
            if (const auto rtt = elapsedSince(now(), *client)) {
                rttMs_ = *rtt;
                emit pingSample({offsetMs_, rttMs_});
            }
        }
        return;
    }
    if (event == QLatin1String("welcome") || event == QLatin1String("connected") || event == QLatin1String("ready")) {
        setStatus(WsStatus::connected);
        // True for the first welcome since the status last became connected. A repeated welcome
        // still restarts the heartbeat but does not emit welcomed() again.
        welcome = !std::exchange(welcomed_, true);
        kicked_ = false;
        attempts_ = 0;
        backoff_.stop();
        pushServerLive();
        requestTimeSync();
        restartHeartbeat();
    } else if (event == QLatin1String("auth_error")) {
        // handleDisconnection() returns at once in this status, so a refused token starts no
        // reconnect series. The frame itself still goes out through message() below.
        setStatus(WsStatus::authError);
    } else if (event == QLatin1String("session:notification") && strictjson::looseText(m, {"type"}).value_or(QString()) == QLatin1String("session_terminated")) {
        const auto reasonIt = m.find("reason");
        Json reason = reasonIt != m.end() ? *reasonIt : Json(nullptr);
        // Without a reason, a message text containing "another device" is reported as
        // new_device_login; other texts leave the reason null.
        if (reason.is_null())
            reason = strictjson::looseText(m, {"message"}).value_or(QString()).contains(QLatin1String("another device")) ? Json("new_device_login")
                                                                                       : Json(nullptr);
        repoLog().warning("WS: Session terminated by server, reason: " +
                          (reason.is_string() ? QString::fromStdString(reason.get<std::string>()) : QString("null")));
        // Set before the status changes, so that statusChanged() listeners already see wasKicked()
        // and the end of the stream starts no reconnect.
        kicked_ = true;
        setStatus(WsStatus::disconnected);
        emit endedByServer();
        emit message(Json{{"event", "session_terminated"},
                          {"type", m.value("type", Json(nullptr))},
                          {"reason", reason},
                          {"message", m.value("message", Json(nullptr))}});
        return;
    } else if (event == QLatin1String("kicked") || event == QLatin1String("disconnect") ||
               event == QLatin1String("banned") || event == QLatin1String("force_disconnect")) {
        repoLog().warning("WS: Server kicked/disconnected client");
        kicked_ = true;
        setStatus(WsStatus::disconnected);
        emit endedByServer();
        // Unlike session_terminated, these frames are not passed on through message().
        return;
    }
    emit message(m);
    // After the message, so whatever waited for the session finds the rest of
    // the app already told of it.
    if (welcome && welcomed_) emit welcomed();
}

void WsRepo::onStreamGone(const QString& why) {
    if (!subscribed_) return;
    if (why.isEmpty()) {
        repoLog().info("WS connection closed (onDone)");
        if (kicked_) return;
    } else {
        repoLog().warning("WS stream error: " + why);
    }
    handleDisconnection();
}

void WsRepo::publishNetworkError(const QString& type, const QString& text) {
    emit message(Json{{"event", "network_error"}, {"type", type.toStdString()}, {"message", text.toStdString()}});
}

// Runs one round of the reconnect series: claims an attempt, tells the app, fetches a token and
// opens a new socket. Success goes to markConnected(), failure to attemptFailed(), whose timer
// calls this method again.
void WsRepo::handleDisconnection() {
    repoLog().info(QStringLiteral("[WsRepo] _handleDisconnection() called. session=%1, status=%2, isReconnecting=%3, "
                                  "attempts=%4, wasKicked=%5")
                       .arg(session_)
                       .arg(statusText(status_))
                       .arg(reconnecting_ ? "true" : "false")
                       .arg(attempts_)
                       .arg(kicked_ ? "true" : "false"));
    const int session = session_;
    if (status_ == WsStatus::authError || kicked_) return;
    // The flag stays set through the back-off wait too, so another drop reported during a series
    // cannot start a second one beside it.
    if (reconnecting_) {
        repoLog().info("[WsRepo] _handleDisconnection: already reconnecting, skipping");
        return;
    }
    // attempts_ counts rounds already begun: six rounds run and the next call gives up. The text
    // below names the six literally and has to change with kMaxReconnectAttempts.
    if (attempts_ >= kMaxReconnectAttempts) {
        repoLog().warning(QStringLiteral("WS: Max reconnect attempts reached (%1)").arg(kMaxReconnectAttempts));
        publishNetworkError("reconnect_failed", /*% "Lost the connection to the server after 6 attempts." */ qtTrId("services_lost_connection_server_after_6"));
        setStatus(WsStatus::disconnected);
        return;
    }
    reconnecting_ = true;
    const int attempt = ++attempts_;
    setStatus(WsStatus::reconnecting);
    repoLog().info(QStringLiteral("WS: Attempting reconnection #%1").arg(attempt));
    publishNetworkError("connection_lost",
                        /*% "Restoring the connection (attempt %1/%2)..." */ qtTrId("services_restoring_connection_attempt_1_2").arg(attempt).arg(kMaxReconnectAttempts));

    AccessTokenSource* source = tokens_ ? tokens_() : nullptr;
    if (!source) {
        attemptFailed(attempt, session, "No cached access token available for reconnect");
        return;
    }
    QPointer<WsRepo> self(this);
    source->getAccessToken([self, attempt, session](std::optional<QString> token) {
        if (!self) return;
        if (!token || token->isEmpty()) {
            self->attemptFailed(attempt, session, "No cached access token available for reconnect");
            return;
        }
        repoLog().info("Token retrieved from cache successfully");
        // Unsubscribed around close(), so that an end reported by the old socket during the close
        // is not handled as another drop.
        self->unsubscribe();
        self->connection_->close();
        self->subscribe();
        self->token_ = *token;
        repoLog().info(
            QStringLiteral("[WsRepo] _handleDisconnection: calling connectWithToken for attempt #%1...").arg(attempt));
        self->connection_->connectWithToken(*token, [self, attempt, session](bool ok) {
            if (!self) return;
            repoLog().info(QStringLiteral("[WsRepo] _handleDisconnection: connectWithToken returned success=%1")
                               .arg(ok ? "true" : "false"));
            if (!ok) {
                self->attemptFailed(attempt, session, "WebSocket connection failed during reconnect");
                return;
            }
            self->markConnected();
            repoLog().info("WS reconnect successful");
        });
    });
}

// Plans the next round after a failed one. The status reads disconnected during the wait while
// reconnecting_ is left set.
void WsRepo::attemptFailed(int attempt, int sessionAtStart, const QString& error) {
    repoLog().severe(QStringLiteral("Failed to reconnect WS attempt #%1: %2").arg(attempt).arg(error));
    setStatus(WsStatus::disconnected);
    // Doubles the wait per attempt up to the cap. With the default timing, attempts 1 to 6 wait 1,
    // 2, 4, 8, 16 and 30 s (32 capped), plus 0 to 749 ms of jitter. The exponent stops at 20 so
    // that the shift cannot overflow an int.
    const int units = std::min(1 << std::min(attempt - 1, 20), timing_.capUnits);
    const int jitter =
        timing_.jitterMaxMs > 0 ? std::uniform_int_distribution<int>(0, timing_.jitterMaxMs - 1)(rng_) : 0;
    repoLog().info(QStringLiteral("Waiting %1s + %2ms before next reconnect attempt").arg(units).arg(jitter));
    backoff_.stop();
    // Removes the handler of the previous round; otherwise one timeout would run the earlier
    // handlers as well.
    QObject::disconnect(&backoff_, &QTimer::timeout, this, nullptr);
    QObject::connect(&backoff_, &QTimer::timeout, this, [this, sessionAtStart] {
        // A different number means disconnect() was called after this round began, so its series
        // is over.
        if (sessionAtStart != session_) {
            reconnecting_ = false;
            repoLog().info(QStringLiteral("[WsRepo] Stale reconnect callback (session %1 vs current %2). Skipping.")
                               .arg(sessionAtStart)
                               .arg(session_));
            return;
        }
        // A socket that came up in the meantime stays up.
        if (status_ == WsStatus::connected) return;
        // Cleared first, or handleDisconnection() would take the series for running and return.
        reconnecting_ = false;
        handleDisconnection();
    });
    backoff_.start(units * timing_.unitMs + jitter);
}

// Clears the PONG bookkeeping so that a PING sent on an earlier socket or interval does not count
// against the new one. Call it after the status is set: the timer starts only while connected.
void WsRepo::restartHeartbeat() {
    heartbeat_.stop();
    pingOutstanding_ = false;
    missedPongs_ = 0;
    if (heartbeatPaused_) {
        connection_->setProtocolPingInterval(0);
        repoLog().info("[WsRepo] JSON heartbeat is paused; skip ping timer");
        return;
    }
    const int interval = heartbeatIntervalMs();
    connection_->setProtocolPingInterval(interval);
    if (status_ == WsStatus::connected) heartbeat_.start(interval);
}

void WsRepo::sendPing() {
    if (status_ != WsStatus::connected) {
        pingOutstanding_ = false;
        missedPongs_ = 0;
        return;
    }
    // With a 30000 ms interval the first PING goes out at 30 s, an unanswered one makes the count
    // 1 at 60 s and a second PING follows, and at 90 s the count reaches 2 and the socket is given
    // up.
    if (pingOutstanding_ && ++missedPongs_ >= kMissedPongsForTimeout) return onPongTimeout();
    pingOutstanding_ = true;
    ++pingIndex_;
    send(Json{{"event", "PING"}, {"clientTimestamp", now()}, {"pingIndex", pingIndex_}});
}

void WsRepo::onPongTimeout() {
    repoLog().warning(QStringLiteral("WS: no PONG for %1 heartbeats: the connection is stalled").arg(missedPongs_));
    pingOutstanding_ = false;
    missedPongs_ = 0;
    publishNetworkError("pong_timeout", QStringLiteral("Mất tín hiệu từ máy chủ."));
    // The socket says nothing of its own: it is closed here and the series starts.
    connection_->close();
    // If close() has itself reported the end and begun the series, reconnecting_ turns this second
    // call away.
    handleDisconnection();
}

// One holder named playing_online is enough for the fast profile. The heartbeat restarts only when
// the profile really changes, so further holders do not delay the next PING.
void WsRepo::applyPingProfile() {
    const WsPingProfile next =
        holders_.contains(QStringLiteral("playing_online")) ? WsPingProfile::onlineGame : WsPingProfile::general;
    if (next == profile_) return;
    profile_ = next;
    restartHeartbeat();
}

void WsRepo::acquirePingProfile(const QString& holder) {
    holders_.insert(holder);
    applyPingProfile();
}

void WsRepo::releasePingProfile(const QString& holder) {
    // Holders form a set, not a count: a name acquired twice is gone after one release.
    holders_.remove(holder);
    if (holders_.isEmpty()) holders_.insert(QStringLiteral("default"));
    applyPingProfile();
}

void WsRepo::setHeartbeatPaused(bool paused) {
    if (paused && !heartbeatPaused_) {
        heartbeatPaused_ = true;
        connection_->setProtocolPingInterval(0);
        heartbeat_.stop();
        repoLog().info("[WsRepo] JSON heartbeat paused");
    } else if (!paused && heartbeatPaused_) {
        heartbeatPaused_ = false;
        repoLog().info("[WsRepo] JSON heartbeat resumed");
        // Also forgets a PING left unanswered before the pause, which would otherwise count as
        // missed.
        restartHeartbeat();
    }
}

void WsRepo::pushServerLive() {
    // This runs inside Qt slots, which an exception must not leave; a failing callback is logged
    // and the connection carries on.
    try {
        if (setServerLive_) setServerLive_();
    } catch (const std::exception& e) {
        repoLog().warning(QStringLiteral("WS: Failed to push server live status: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace pelvaro

#include "moc_ws_repo.cpp"
