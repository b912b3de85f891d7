/*
 * Decides when the repository's socket is opened, retried or shut, from token, sign-in, server and
 * socket events. Triggers lead to attemptConnect, which waits briefly, reads the token, checks the
 * sign-in and the socket status again and only then connects. A loss sets lost_ and starts the
 * retry timer, whose ticks go through tryNow; a connected status, a missing token or an end by the
 * server clears both. BackendConnection stands beside it and turns token presence and socket
 * status into a none or ws state.
 */
#include "services/ws_auto_connector.h"

#include "core/structured_logger.h"
#include "services/auth_token_store.h"
#include "services/session_renewal.h"

#include <QTimer>

#include <algorithm>

namespace pelvaro {

namespace {

const LogChannel& connectorLog() {
    static const LogChannel channel(QStringLiteral("WsAutoConnector"));
    return channel;
}

const LogChannel& backendLog() {
    static const LogChannel channel(QStringLiteral("BackendConnection"));
    return channel;
}

// Guards against opening a second socket over one that is up or under way; disconnected and
// authError are among the states that let a connect through.
bool upOrComingUp(WsStatus s) {
    return s == WsStatus::connecting || s == WsStatus::connected || s == WsStatus::reconnecting;
}

}  // namespace

// The repository is held by a QPointer and may go first, but tokens_ is a plain pointer, so the
// store has to stay valid as long as this object is used.
WsAutoConnector::WsAutoConnector(WsRepo* repo, AuthTokenStore* tokens, std::function<bool()> loginConfirmed,
                                 QObject* parent)
    : QObject(parent), repo_(repo), tokens_(tokens), loginConfirmed_(std::move(loginConfirmed)) {
    retry_.setInterval(retryIntervalMs_);
    connect(&retry_, &QTimer::timeout, this, &WsAutoConnector::tryNow);
    if (tokens_) connect(tokens_, &AuthTokenStore::hasTokenChanged, this, &WsAutoConnector::onTokenPresence);
    if (repo_) {
        connect(repo_, &WsRepo::statusChanged, this, &WsAutoConnector::onRepoStatus);
        connect(repo_, &WsRepo::message, this, &WsAutoConnector::onRepoMessage);
        // A message the player sends is the player wanting the server now.
        connect(repo_, &WsRepo::sentWhileDown, this, &WsAutoConnector::tryNow, Qt::QueuedConnection);
        // A kick or "session_terminated": no automatic sign-in takes the session back.
        connect(repo_, &WsRepo::endedByServer, this, [this] {
            // Clearing lost_ also turns later tryNow calls into no-ops, so neither the timer nor a
            // sent message reopens the session.
            stopRetrying();
            if (SessionRenewal* renewal = renewal_ ? renewal_() : nullptr)
                renewal->endSession(QStringLiteral("ended by the server"));
        });
    }
}

void WsAutoConnector::setRetryIntervalMs(int ms) {
    // Zero or a negative value becomes 1, since a QTimer with interval 0 would fire on every pass
    // of the event loop.
    retryIntervalMs_ = std::max(1, ms);
    retry_.setInterval(retryIntervalMs_);
}

// lost_ and the running timer change together, here and in stopRetrying only. An active timer is
// not restarted, so repeated losses cannot push the next try away: with 30000 ms, losses at 0 and
// 20000 still give a try at 30000.
void WsAutoConnector::noteLost() {
    lost_ = true;
    if (!retry_.isActive()) retry_.start();
}

void WsAutoConnector::stopRetrying() {
    lost_ = false;
    retry_.stop();
}

// The welcome and the time limit race, and the first to arrive calls run. context must not be
// null: it receives both connections and owns the timer, so its destruction cancels the wait
// without a call.
void WsAutoConnector::whenSessionReady(QObject* context, int waitMs, std::function<void(bool ready)> run) {
    if (!repo_) return run(false);
    if (repo_->isWelcomed()) return run(true);
    // Shared by both callbacks, so whichever comes second can see that the wait is over.
    struct Wait {
        std::function<void(bool)> run;
        QMetaObject::Connection welcomed;
        QPointer<QTimer> limit;
    };
    auto wait = std::make_shared<Wait>();
    wait->run = std::move(run);
    auto finish = [wait](bool ready) {
        if (!wait->run) return;
        QObject::disconnect(wait->welcomed);
        if (wait->limit) wait->limit->deleteLater();
        // run is emptied before it is called, so a callback that leads back here cannot be run
        // twice.
        std::exchange(wait->run, nullptr)(ready);
    };
    wait->welcomed = connect(repo_, &WsRepo::welcomed, context, [finish] { finish(true); });
    auto* limit = new QTimer(context);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, context, [finish] { finish(false); });
    wait->limit = limit;
    // A negative wait counts as 0, which reports false on a coming pass of the event loop unless
    // the welcome gets in first.
    limit->start(std::max(0, waitMs));
    connectorLog().info(QStringLiteral("[WsAutoConnector] an action waits for the session (up to %1 ms)").arg(waitMs));
    // Saves waiting for the next timer tick; it does nothing unless the connection is marked lost.
    tryNow();
}

void WsAutoConnector::tryNow() {
    // trying_ stays set from the start of an attempt until its done callback, because the delay,
    // the token reads and the handshake all finish later and a timer tick could fall in between.
    if (!repo_ || !lost_ || trying_) return;
    // The series' own attempt and back-off, or a session the server ended, are left alone.
    if (repo_->isReconnecting() || repo_->wasKicked() || upOrComingUp(repo_->status()) ||
        repo_->status() == WsStatus::authError)
        return;
    if (!(loginConfirmed_ && loginConfirmed_())) {
        if (healthProbe_) healthProbe_();
        return;
    }
    connectorLog().info("[WsAutoConnector] the connection was lost: trying again");
    trying_ = true;
    QPointer<WsAutoConnector> self(this);
    // The handshake itself tells whether the server is back.
    attemptConnect([self] {
        if (self) self->trying_ = false;
    }, true);
}

void WsAutoConnector::onRepoStatus(WsStatus status) {
    if (status == WsStatus::connected) {
        // Read before stopRetrying clears the flag, so a first connect, with no loss before it,
        // does not emit restored.
        const bool wasLost = lost_;
        stopRetrying();
        if (wasLost) emit restored();
        return;
    }
    // The timer already runs during the repository's own series; tryNow stands aside until that
    // series ends, then the next tick takes over.
    if (status == WsStatus::reconnecting) noteLost();
    if (status != WsStatus::authError || !repo_) return;
    SessionRenewal* renewal = renewal_ ? renewal_() : nullptr;
    if (!renewal || !renewal->canRenew()) return;
    connectorLog().info("[WsAutoConnector] auth_error: the session is renewed, then the socket connects again");
    QPointer<WsAutoConnector> self(this);
    // The renewal answers later, so the object, the repository and the status are checked again in
    // the callback before anything is opened.
    renewal->renew(repo_->currentToken(), QStringLiteral("WebSocket auth_error"), [self](bool renewed) {
        if (!self || !self->repo_ || !renewed) return;
        // Unless something else opened it meanwhile.
        if (self->repo_->status() != WsStatus::authError && self->repo_->status() != WsStatus::disconnected) return;
        self->repo_->resetReconnectState();
        // Going through attemptConnect reads the token from the store afresh and applies the
        // server and sign-in checks as well.
        self->attemptConnect({});
    });
}

void WsAutoConnector::onRepoMessage(const nlohmann::ordered_json& message) {
    if (!repo_ || !message.is_object()) return;
    const std::string event = message.value("event", std::string());
    if (event == "network_error" && message.value("type", std::string()) == "reconnect_failed") noteLost();
    if (event != "welcome") return;
    // A welcome is taken as the server accepting the current token, and the renewal is told so.
    if (SessionRenewal* renewal = renewal_ ? renewal_() : nullptr) renewal->noteAccepted(repo_->currentToken());
}

// done means the attempt is over, not that it succeeded: it also runs when the connect is skipped
// or fails.
void WsAutoConnector::ensureConnected(std::function<void()> done) {
    connectorLog().info("[WsAutoConnector] ensureConnected called");
    attemptConnect(std::move(done));
}

void WsAutoConnector::attemptConnect(std::function<void()> done, bool evenIfOffline) {
    // Each path below ends in finish. tryNow relies on that to clear trying_; a new early return
    // without it would block later tries.
    auto finish = [done] {
        if (done) done();
    };
    if (!repo_) return finish();
    connectorLog().info(QStringLiteral("[WsAutoConnector] _attemptConnect called. _serverLive=%1, isConnected=%2, "
                                       "currentStatus=%3")
                            .arg(serverLive_ ? "true" : "false")
                            .arg(repo_->isConnected() ? "true" : "false")
                            .arg(enumText(repo_->status())));
    if (!serverLive_ && !evenIfOffline) {
        connectorLog().info("[WsAutoConnector] skip connect: server offline");
        return finish();
    }
    // The steps below run after a delay or in callbacks, when this object may be gone; finish is
    // held by value and still works then.
    QPointer<WsAutoConnector> self(this);
    QTimer::singleShot(connectDelayMs_, this, [self, finish] {
        if (!self || !self->tokens_) return finish();
        self->tokens_->getAccessToken([self, finish](std::optional<QString> token) {
            if (!self || !self->repo_) return finish();
            if (!token || token->isEmpty()) {
                connectorLog().info("[WsAutoConnector] skip connect: no token");
                return finish();
            }
            // Asked after the delay and the token read, since the sign-in may have changed
            // meanwhile.
            const bool confirmed = self->loginConfirmed_ && self->loginConfirmed_();
            if (!confirmed) {
                connectorLog().info("[WsAutoConnector] skip connect until the sign-in is confirmed (loginConfirmed=false)");
                return finish();
            }
            // Several triggers may each have scheduled an attempt within the delay; those that
            // find the socket already opening stop here.
            if (upOrComingUp(self->repo_->status())) {
                connectorLog().info("[WsAutoConnector] skip connect: already connected/connecting/reconnecting (status=" +
                                    enumText(self->repo_->status()) + ")");
                return finish();
            }
            connectorLog().info("[WsAutoConnector] connecting after token update and confirmed sign-in");
            const QString first = *token;
            // The token is read once more right before use, and the newer one wins: first "A" then
            // "B" connects with "B", while an empty second answer falls back to "A".
            self->tokens_->getAccessToken([self, first, finish](std::optional<QString> again) {
                if (!self || !self->repo_) return finish();
                const QString use = again && !again->isEmpty() ? *again : first;
                self->repo_->connect(use, [self, finish](std::optional<QString> error) {
                    if (error) {
                        connectorLog().severe("[WsAutoConnector] connect failed: " + *error);
                        // A failed connect counts as a loss, which starts the periodic tries.
                        if (self) self->noteLost();
                    }
                    finish();
                });
            });
        });
    });
}

void WsAutoConnector::onServerLiveChanged(bool live) {
    if (live != serverLive_) {
        serverLive_ = live;
        if (live) {
            attemptConnect({});
        } else {
            connectorLog().info("WsAutoConnector: server offline -> disconnecting WS and pausing auto-connect");
            if (repo_) repo_->disconnect();
            // Tries go on although the server counts as offline, because tryNow passes
            // evenIfOffline. Without a cached token there would be nothing to connect with.
            if (tokens_ && tokens_->hasCachedAccessToken()) noteLost();
        }
    } else if (live) {
        // A repeated live report is used as another chance to connect; attemptConnect skips it
        // when the socket is already up.
        attemptConnect({});
    }
}

void WsAutoConnector::onLoginConfirmedChanged(bool previous, bool next) {
    if (next && next != previous) ensureConnected();
}

void WsAutoConnector::onTokenPresence(bool present) {
    if (present) {
        if (loginConfirmed_ && loginConfirmed_())
            attemptConnect({});
        else
            connectorLog().info("WsAutoConnector: token present, connect waits for the sign-in to be confirmed");
        return;
    }
    connectorLog().info("WsAutoConnector: disconnect (no token)");
    // Without a token a further try could only be skipped, so the timer stops too.
    stopRetrying();
    if (repo_) repo_->disconnect();
}

BackendConnection::BackendConnection(AuthTokenStore* tokens, WsRepo* repo, std::function<void()> ensureConnected,
                                     std::function<void()> stopSessionTracking, QObject* parent)
    : QObject(parent),
      repo_(repo),
      ensureConnected_(std::move(ensureConnected)),
      stopSessionTracking_(std::move(stopSessionTracking)) {
    qRegisterMetaType<pelvaro::BackendConnectionType>();
    if (tokens) {
        connect(tokens, &AuthTokenStore::hasTokenChanged, this, [this](bool present) {
            hasToken_ = present;
            if (!present) setState(BackendConnectionType::none);
        });
        // Reads the store once at the start, so a token already there counts without waiting for
        // hasTokenChanged. The answer may come after this object is gone.
        QPointer<BackendConnection> self(this);
        tokens->getAccessToken([self](std::optional<QString> token) {
            if (!self) return;
            self->hasToken_ = token && !token->isEmpty();
            if (!self->hasToken_) self->setState(BackendConnectionType::none);
            else if (self->repo_) self->onWsStatus(self->repo_->status());
        });
    }
    if (repo_) {
        connect(repo_, &WsRepo::statusChanged, this, &BackendConnection::onWsStatus);
        // While the token is still unknown this gives none; the token callback above then applies
        // the status again.
        onWsStatus(repo_->status());
    }
}

void BackendConnection::setState(BackendConnectionType state) {
    if (state == state_) return;
    // Stored before the signal, so a slot that calls state() sees the new value.
    state_ = state;
    emit stateChanged(state);
}

void BackendConnection::onWsStatus(WsStatus status) {
    if (!hasToken_) {
        setState(BackendConnectionType::none);
        return;
    }
    if (status == WsStatus::disconnected || status == WsStatus::authError) {
        backendLog().info("RTDB not supported on Windows, skipping fallback");
        return;
    }
    // Tested against the stored state, so further status changes while on ws do not stop the
    // tracking again.
    if (state_ != BackendConnectionType::ws) {
        backendLog().info("Backend connection switched to WS");
        setState(BackendConnectionType::ws);
        // Runs from the event loop after the current signal has been handled. The try sits inside
        // the lambda because an exception there would otherwise escape into the event loop.
        QTimer::singleShot(0, this, [this] {
            try {
                if (stopSessionTracking_) stopSessionTracking_();
                backendLog().info("RTDB session tracking stopped after WS connection");
            } catch (const std::exception& e) {
                backendLog().warning(QStringLiteral("Failed to stop RTDB session tracking: ") + e.what());
            }
        });
    }
}

void BackendConnection::onServerLiveChanged(bool live) {
    if (!live || state_ == BackendConnectionType::ws || !hasToken_) return;
    try {
        if (ensureConnected_) ensureConnected_();
    } catch (const std::exception& e) {
        backendLog().warning(QStringLiteral("Failed to trigger WS reconnect: ") + e.what());
    }
}

}  // namespace pelvaro

#include "moc_ws_auto_connector.cpp"
