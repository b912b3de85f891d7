#include "online/v2_controller.h"

#include "core/app_localizations.h"
#include "core/local_store.h"
#include "core/structured_logger.h"
#include "services/account_access.h"
#include "services/player_figures.h"
#include "services/app_config_service.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"
#include "services/ws_providers.h"
#include "shell/route_table.h"
#include "shell/router.h"

#include <QPromise>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pelvaro {

namespace {

const QString kPlayingOnline = QStringLiteral("playing_online");
const QString kOnlineGamePath = QStringLiteral("/online-game-v2");

void log(const QString& line) { consolePrint(QStringLiteral("[V2Controller] ") + line); }
void logController(const QString& line) { consolePrint(QStringLiteral("[Controller] ") + line); }

QString flag(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString orNull(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }
template <class T>
QString numberOrNull(const std::optional<T>& v) {
    return v ? QString::number(*v) : QStringLiteral("null");
}

QString describe(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const RoomRequestError& e) {
        return e.message();
    } catch (const RoomReadError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

GamePhase phaseOf(RoomStatus status) {
    switch (status) {
    case RoomStatus::finding: return GamePhase::matching;
    case RoomStatus::matchReady: return GamePhase::ready;
    case RoomStatus::playing: return GamePhase::playing;
    case RoomStatus::ended: return GamePhase::ended;
    case RoomStatus::closed: return GamePhase::idle;
    }
    return GamePhase::idle;
}

// Phases that count as an active game (heartbeat pause, disconnect analytics).
bool isActive(GamePhase phase) {
    return phase == GamePhase::matching || phase == GamePhase::ready || phase == GamePhase::playing;
}

bool isBackground(AppLifecycleState state) {
    return state == AppLifecycleState::paused || state == AppLifecycleState::inactive ||
           state == AppLifecycleState::hidden || state == AppLifecycleState::detached;
}

std::optional<QString> textField(const Json& m, const char* key) {
    if (!m.is_object()) return std::nullopt;
    const auto it = m.find(key);
    if (it == m.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The room a raw message is about: its "roomId", else its snapshot's; none
// when it names none.
std::optional<QString> roomNamedBy(const Json& m) {
    if (auto id = textField(m, "roomId"); id && !id->isEmpty()) return id;
    if (m.is_object()) {
        const auto it = m.find("snapshot");
        if (it != m.end() && it->is_object())
            if (auto id = textField(*it, "roomId"); id && !id->isEmpty()) return id;
    }
    return std::nullopt;
}

// The ids a stored rating carries. Chess is game type 1 (2 is Xiangqi's, which
// it would overwrite), and a custom time control is stored as blitz, the class
// its rating counts in (its own id would read back as rapid).
int storedGameTypeId(GameVariant variant) {
    switch (variant) {
    case GameVariant::xiangqiHide: return 3;
    case GameVariant::chess: return 1;
    case GameVariant::xiangqi: break;
    }
    return 2;
}

int storedTimeTypeId(TimeMode mode) { return mode == TimeMode::custom ? 2 : timeModeId(mode); }

template <class T>
QFuture<T> readyFuture(T value) {
    return QtFuture::makeReadyFuture(std::move(value));
}

QFuture<void> doneFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

template <class T>
std::shared_ptr<QPromise<T>> startedPromise() {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <class T>
void finishWith(const std::shared_ptr<QPromise<T>>& promise, T value) {
    promise->addResult(std::move(value));
    promise->finish();
}

}  // namespace

// ---- Status lines ------------------------------------------------------------------

StatusText V2Controller::reconnectingText() { return StatusText::of(StatusText::Kind::reconnecting); }
StatusText V2Controller::resumeTimeoutText() { return StatusText::of(StatusText::Kind::resumeTimeout); }
StatusText V2Controller::roomNotFoundText() { return StatusText::of(StatusText::Kind::roomNotFound); }
StatusText V2Controller::socketDownText() { return StatusText::of(StatusText::Kind::socketDown); }
StatusText V2Controller::reconnectFailedText(const QString& why) {
    return StatusText::of(StatusText::Kind::reconnectFailed, why);
}

// ---- Creation and disposal -----------------------------------------------------

V2Controller::V2Controller(ProviderContainer& container, std::shared_ptr<WsRepo> repo,
                           std::shared_ptr<AppAnalytics> analytics, std::shared_ptr<OnlineClock> clock)
    : Notifier<OnlineGameState>(OnlineGameState{}),
      container_(&container),
      repo_(std::move(repo)),
      analytics_(analytics ? std::move(analytics) : std::make_shared<AppAnalytics>()),
      clock_(clock ? std::move(clock) : std::make_shared<SystemOnlineClock>()),
      tracker_(analytics_) {
    lifecycleSubscription_ = connect(container.read(appLifecycleProvider).get(), &AppLifecycle::stateChanged, this,
                                     &V2Controller::onAppLifecycleChanged);
    hooks_ = container.read(backgroundingHooksProvider);
    QPointer<V2Controller> self(this);
    hooks_->activeGame = [self]() -> std::optional<ActiveGameRef> {
        if (!self || self->isDisposed_) return std::nullopt;
        const OnlineGameState& s = self->state();
        if (s.phase != GamePhase::playing || !s.gameId) return std::nullopt;
        return ActiveGameRef{*s.gameId, s.roomId.value_or(QString())};
    };
    hooks_->saveActiveGame = [self] {
        if (self) self->_saveMatchOnClose();
    };
}

V2Controller::~V2Controller() { dispose(); }

void V2Controller::dispose() {
    if (isDisposed_) return;
    isDisposed_ = true;
    QObject::disconnect(lifecycleSubscription_);
    // The hooks stay: a controller built in this one's place has filled them
    // already, and this one's answer nothing once it is disposed.
    repo_->setHeartbeatPaused(false);
    _stopClock();
    for (const int id : std::exchange(timers_, {})) clock_->cancel(id);
    fallbackTimer_ = countdownTimer_ = 0;
    networkHolds_.clear();
    _cancelSubscriptions();
    if (transport_) {
        // Waiting callers end here; their continuations see the disposal.
        transport_->disconnectFromGame();
        transport_->dispose();
        transport_.reset();
    }
    Notifier<OnlineGameState>::dispose();
}

// ---- Helpers -----------------------------------------------------------------------

void V2Controller::update(const OnlineGameState::Changes& changes, const OnlineGameState::Switches& switches) {
    if (isDisposed_) return;
    setState(state().copyWith(changes, switches));
    // A game that cannot go on charges no one's time.
    if (changes.errorCode && *changes.errorCode) _stopClock();
}

int V2Controller::after(qint64 ms, std::function<void()> fn) {
    auto id = std::make_shared<int>(0);
    *id = clock_->schedule(ms, [this, id, fn = std::move(fn)] {
        timers_.erase(*id);
        if (!isDisposed_) fn();
    });
    timers_.insert(*id);
    return *id;
}

void V2Controller::cancelTimer(int& id) {
    if (!id) return;
    clock_->cancel(id);
    timers_.erase(id);
    id = 0;
}

void V2Controller::armPeriodic(int* slot, qint64 periodMs, void (V2Controller::*tick)()) {
    *slot = after(periodMs, [this, slot, periodMs, tick] {
        // Re-armed first, so that the tick may stop it.
        armPeriodic(slot, periodMs, tick);
        (this->*tick)();
    });
}

template <class T, class F>
void V2Controller::whenDone(QFuture<T> future, F&& then) {
    future.then(this, [fn = std::forward<F>(then)](QFuture<T> done) mutable { fn(done); });
}

qint64 V2Controller::searchSeconds() const {
    return matchmakingStartedAt_ ? (clock_->nowMs() - *matchmakingStartedAt_) / 1000 : 0;
}

bool V2Controller::searchIsCurrent(int search) const {
    return !isDisposed_ && search == search_ && state().phase == GamePhase::matching;
}

bool V2Controller::sessionEndedByServer() const { return repo_->wasKicked() || repo_->status() == WsStatus::authError; }

void V2Controller::clearMoveFailureMessage(OnlineGameState::Changes& changes) const {
    if (!moveFailureStatus_) return;
    if (state().statusMessage == moveFailureStatus_) changes.statusMessage = cleared<StatusText>();
}

void V2Controller::stopCountdown() { cancelTimer(countdownTimer_); }

// ---- Subscriptions -------------------------------------------------------------------

void V2Controller::_subscribeTransport() {
    if (!transport_) return;
    WsTransport* t = transport_.get();
    auto& s = subscriptions_;
    s.push_back(connect(t, &WsTransport::connectionStateStream, this, &V2Controller::_onConnectionStateChanged));
    s.push_back(connect(t, &WsTransport::roomStateStream, this, &V2Controller::_onRoomStateUpdate));
    s.push_back(connect(t, &WsTransport::moveStream, this, &V2Controller::_onMoveBroadcast));
    s.push_back(connect(t, &WsTransport::gameResultStream, this, &V2Controller::_onGameResult));
    s.push_back(connect(t, &WsTransport::snapshotStream, this, &V2Controller::_processSnapshot));
    s.push_back(connect(t, &WsTransport::drawOfferStream, this, &V2Controller::_onDrawUpdate));
    s.push_back(connect(t, &WsTransport::moveTimeExtensionStream, this, &V2Controller::_onMoveTimeExtensionUpdate));
    s.push_back(connect(t, &WsTransport::takebackRequestStream, this, &V2Controller::_onTakebackRequest));
    s.push_back(connect(t, &WsTransport::newGameStream, this, &V2Controller::_onNewGameEvent));
    s.push_back(connect(t, &WsTransport::playerConnectionStream, this, &V2Controller::_onPlayerConnection));
    s.push_back(connect(t, &WsTransport::reconnectNotificationStream, this, &V2Controller::_onReconnectNotification));
    s.push_back(connect(t, &WsTransport::spectatorCountStream, this, &V2Controller::_onSpectatorCount));
    s.push_back(connect(t, &WsTransport::gameResumedStream, this, &V2Controller::_onGameResumed));
    s.push_back(connect(t, &WsTransport::gameAnalyticsStream, this, &V2Controller::_onGameAnalysis));
    s.push_back(connect(t, &WsTransport::chatStream, this, &V2Controller::_onChatMessage));
    s.push_back(connect(repo_.get(), &WsRepo::message, this, &V2Controller::_onRawMessage));
    s.push_back(connect(repo_.get(), &WsRepo::pingSample, this, &V2Controller::_onPingSample));
}

void V2Controller::_cancelSubscriptions() {
    for (const auto& c : subscriptions_) QObject::disconnect(c);
    subscriptions_.clear();
}

// ---- Start and resume ------------------------------------------------------------------

QFuture<void> V2Controller::initialize(const QString& userId, const QString& username, const QString& avatar, int elo,
                                       const std::optional<RoomSnapshot>& snapshot, bool isResume) {
    log(QStringLiteral("initialize called with odId=%1, username=%2, hasSnapshot=%3, isResume=%4")
            .arg(userId, username, flag(snapshot.has_value()), flag(isResume)));
    myUserId_ = userId;
    myUsername_ = username;
    myAvatar_ = avatar;
    myElo_ = elo;
    if (!snapshot && !isResume) {
        // A new page without a game: nothing of an earlier game keeps running.
        _stopClock();
        stopCountdown();
        cancelTimer(fallbackTimer_);
        moveInFlight_.reset();
        update({}, {.reset = true});
    }
    auto promise = startedPromise<void>();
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
    if (transport_) {
        transport_->dispose();
        transport_.reset();
    }
    transport_ = std::make_unique<WsTransport>(*repo_, clock_);
    transport_->setMyUserId(myUserId_);
    transport_->attach();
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
    const QString roomId = snapshot->roomId;
    log(QStringLiteral("Resuming game connection for roomId: ") + roomId);
    auto promise = startedPromise<void>();
    if (repo_->isConnected()) {
        whenDone(reconnectToRoom(roomId), [promise](auto) { promise->finish(); });
        return promise->future();
    }
    log(QStringLiteral("WS not ready, waiting before resuming..."));
    QPointer<V2Controller> self(this);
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
                if (error) log(QStringLiteral("WS manual connect failed: ") + *error);
                startPolling();
            });
            return;
        }
        startPolling();
    });
    return promise->future();
}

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

void V2Controller::clearGamePlaying() {
    if (!container_ || container_->isDisposing()) return;
    try {
        container_->read(accountAccessProvider)->clearGamePlaying();
    } catch (const std::exception& e) {
        log(QStringLiteral("clearGamePlaying failed: ") + QString::fromUtf8(e.what()));
    }
}

QFuture<std::optional<RoomSnapshot>> V2Controller::reconnectToRoom(const QString& roomId) {
    if (!transport_) {
        log(QStringLiteral("Cannot reconnect: transport is null"));
        return readyFuture(std::optional<RoomSnapshot>());
    }
    log(QStringLiteral("Reconnecting to room: %1, _myUserId=%2").arg(roomId, myUserId_));
    auto promise = startedPromise<std::optional<RoomSnapshot>>();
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
                     if (snapshot->status == RoomStatus::playing) {
                         repo_->acquirePingProfile(kPlayingOnline);
                         _startClock();
                     }
                     finishWith(promise, snapshot);
                 } catch (...) {
                     const QString why = describe(std::current_exception());
                     log(QStringLiteral("Reconnect error: ") + why);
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

// ---- Matchmaking --------------------------------------------------------------------------

QFuture<void> V2Controller::findMatch(const RoomConfig& config) {
    if (state().phase != GamePhase::idle) {
        log(QStringLiteral("Cannot find match: not in idle phase"));
        return doneFuture();
    }
    if (!transport_) {
        log(QStringLiteral("Transport not initialized"));
        return doneFuture();
    }
    const int search = ++search_;
    update({.phase = GamePhase::matching,
            .roomConfig = config,
            .isBlindChess = config.gameType == GameVariant::xiangqiHide},
           {.clearMessages = true, .reset = true});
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

void V2Controller::attemptSearchConnection(int attempt, int search, const RoomConfig& config,
                                           std::shared_ptr<QPromise<void>> done) {
    QPointer<V2Controller> self(this);
    auto failed = [self, attempt, search, config, done](const std::optional<QString>& error) {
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
        self->update({.phase = GamePhase::idle, .statusMessage = socketDownText()});
        done->finish();
    };
    container_->read(authTokenStoreProvider)
        ->getAccessToken([self, search, config, done, failed](std::optional<QString> token) {
            if (!self || !self->searchIsCurrent(search)) return done->finish();
            if (!token || token->isEmpty()) return failed(std::nullopt);
            self->repo_->connect(*token, [self, search, config, done, failed](std::optional<QString> error) {
                if (!self || !self->searchIsCurrent(search)) return done->finish();
                if (error) return failed(error);
                self->after(kConnectSettleMs, [self, search, config, done, failed] {
                    if (!self || !self->searchIsCurrent(search)) return done->finish();
                    if (self->repo_->isConnected()) return self->sendJoin(search, config, done);
                    failed(std::nullopt);
                });
            });
        });
}

void V2Controller::sendJoin(int search, const RoomConfig& config, std::shared_ptr<QPromise<void>> done) {
    repo_->acquirePingProfile(kPlayingOnline);
    matchmakingStartedAt_ = clock_->nowMs();
    tracker_.reset();
    analytics_->logFindMatch(config.gameType == GameVariant::xiangqiHide, config.baseTimeMs);
    log(QStringLiteral("Finding match via %1...").arg(enumName(state().transportType)));
    auto failed = [this](const QString& statusText, const QString& analyticsText) {
        update({.phase = GamePhase::idle, .statusMessage = statusText});
        analytics_->logMatchingFailure(analyticsText, searchSeconds());
        matchmakingStartedAt_.reset();
        // A search that failed keeps no game heartbeat.
        repo_->releasePingProfile(kPlayingOnline);
    };
    whenDone(transport_->findMatch(config), [this, search, done, failed](QFuture<JoinRoomResult> f) {
        if (!searchIsCurrent(search)) {
            // Cancelled (or moved on by the room's own events): the reply changes nothing.
            if (!isDisposed_) log(QStringLiteral("Join reply after the search ended; ignored"));
            return done->finish();
        }
        try {
            const JoinRoomResult result = f.result();
            if (!result.ok) {
                const bool said = result.message && !result.message->isEmpty();
                failed(said ? *result.message : QStringLiteral("Failed to find match"),
                       said ? *result.message : QStringLiteral("Unknown"));
                return done->finish();
            }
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
    if (state().phase != GamePhase::matching) return readyFuture(true);
    if (!transport_) return readyFuture(false);
    // From here on the search's own replies change nothing.
    ++search_;
    auto promise = startedPromise<bool>();
    whenDone(transport_->cancelMatch(), [this, promise](QFuture<bool> f) {
        bool left = false;
        try {
            left = f.result();
        } catch (...) {
            logController(QStringLiteral("Error canceling match: ") + describe(std::current_exception()));
            return finishWith(promise, false);
        }
        if (!left || isDisposed_) return finishWith(promise, false);
        update({.phase = GamePhase::idle, .roomConfig = cleared<RoomConfig>(), .roomId = cleared<QString>()});
        analytics_->logCancelFindMatch(searchSeconds());
        matchmakingStartedAt_.reset();
        repo_->releasePingProfile(kPlayingOnline);
        finishWith(promise, true);
    });
    return promise->future();
}

// ---- In-game actions -------------------------------------------------------------------------

QFuture<bool> V2Controller::leaveRoom() {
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
        if (!left || isDisposed_) return finishWith(promise, false);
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
    clearMoveFailureMessage(changes);
    moveFailureStatus_.reset();
    if (changes.statusMessage) update(changes);

    const qint64 sentAt = clock_->nowMs();
    moveInFlight_ = MoveInFlight{uci, sentAt, std::nullopt};
    log(QStringLiteral("Sending move via transport: ") + uci);
    consolePrint(QStringLiteral("[MoveDebug] Sending move to BE: ") + uci);
    log(QStringLiteral("roomId=%1, gameId=%2").arg(orNull(state().roomId), orNull(state().gameId)));
    auto promise = startedPromise<bool>();
    const int generation = transportGeneration_;
    whenDone(transport_->sendMove(uci), [this, uci, sentAt, promise, generation](QFuture<MoveAck> f) {
        std::optional<MoveInFlight> flight;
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
                tracker_.recordLatency((ack.ok ? clock_->nowMs() : *broadcastAt) - sentAt);
                return finishWith(promise, true);
            }
            const QString why = ack.reason && !ack.reason->isEmpty() ? *ack.reason : QStringLiteral("Invalid move");
            moveFailureStatus_ = why;
            update({.statusMessage = why});
        } catch (...) {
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
    if (trimmed.isEmpty()) return;
    if (!transport_) {
        log(QStringLiteral("Cannot send chat: transport is null"));
        return;
    }
    whenDone(transport_->sendChatMessage(trimmed), [trimmed](QFuture<void> f) {
        try {
            f.waitForFinished();
            log(QStringLiteral("Chat message sent: ") + trimmed);
        } catch (...) {
            log(QStringLiteral("Error sending chat: ") + describe(std::current_exception()));
        }
    });
}

void V2Controller::requestMoveTimeExtension() {
    const OnlineGameState& s = state();
    if (s.phase != GamePhase::playing || !s.isMyTurn || s.extensionsRemaining <= 0 || s.isExtensionPending) return;
    const int moveCount = int(s.moveHistory.size());
    update(
        {.showMoveTimeWarning = false, .isExtensionPending = true, .extensionsRemaining = s.extensionsRemaining - 1});
    if (!transport_) return;
    whenDone(transport_->requestMoveTimeExtension(), [this, moveCount](QFuture<void> f) {
        try {
            f.waitForFinished();
        } catch (...) {
            logController(QStringLiteral("Error requesting move time extension: ") +
                          describe(std::current_exception()));
            update({.isExtensionPending = false, .extensionsRemaining = state().extensionsRemaining + 1});
            return;
        }
        if (!isDisposed_) after(kExtensionCheckMs, [this, moveCount] { _clearStaleExtensionPending(moveCount); });
    });
}

void V2Controller::_clearStaleExtensionPending(int moveCountAtRequest) {
    const OnlineGameState& s = state();
    if (s.isExtensionPending && s.moveHistory.size() == moveCountAtRequest) update({.isExtensionPending = false});
}

void V2Controller::dismissMoveTimeWarning() {
    if (state().showMoveTimeWarning) update({.showMoveTimeWarning = false});
}

void V2Controller::markChatRead() {
    if (state().unreadChatCount != 0) update({.unreadChatCount = 0});
}

void V2Controller::offerDraw() {
    if (state().phase != GamePhase::playing || !transport_) return;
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
    if (state().phase != GamePhase::playing || !transport_) return;
    try {
        transport_->reportGameEnd(code);
    } catch (...) {
        logController(QStringLiteral("Error reporting game end: ") + describe(std::current_exception()));
    }
}

// ---- Snapshots and room events ----------------------------------------------------------------

void V2Controller::_processSnapshot(const RoomSnapshot& snapshot) {
    ++roomHeard_;
    log(QStringLiteral("_processSnapshot called"));
    log(QStringLiteral("_myUserId=") + myUserId_);
    log(QStringLiteral("snapshot.roomId=") + snapshot.roomId);
    log(QStringLiteral("snapshot.status=") + enumName(snapshot.status));
    QStringList players;
    for (const auto& p : snapshot.players) players << p.odId + u'/' + p.username;
    log(QStringLiteral("snapshot.players=[") + players.join(QStringLiteral(", ")) + u']');
    log(QStringLiteral("snapshot.playerColors=") + valueText(snapshot.playerColors));
    if (myUserId_.isEmpty()) {
        log(QStringLiteral("ERROR: _myUserId is null or empty, returning early"));
        return;
    }
    const OnlineGameState& s = state();
    const std::optional<RoomPlayer> me = snapshot.playerOf(myUserId_);
    const std::optional<RoomPlayer> opponent = snapshot.opponentOf(myUserId_);
    const std::optional<QString> myColor = snapshot.colorOf(myUserId_);
    log(QStringLiteral("me=%1, opponent=%2, myColor=%3")
            .arg(me ? me->username : QStringLiteral("null"), opponent ? opponent->username : QStringLiteral("null"),
                 orNull(myColor)));
    const GamePhase phase = phaseOf(snapshot.status);
    log(QStringLiteral("phase=") + enumName(phase));

    bool isMyTurn = false;
    const auto& game = snapshot.game;
    if (!game || !myColor) {
        log(QStringLiteral("Could not determine turn: game=%1, myColor=%2")
                .arg(flag(game.has_value()), orNull(myColor)));
    } else if (!game->moveHistoryUCI.isEmpty()) {
        const auto count = game->moveHistoryUCI.size();
        const QString next = count % 2 == 1 ? QStringLiteral("b") : QStringLiteral("w");
        isMyTurn = next == *myColor;
        log(QStringLiteral("Turn from history: next=%1, myColor=%2, isMyTurn=%3 (moves=%4)")
                .arg(next, *myColor, flag(isMyTurn))
                .arg(count));
    } else {
        const QStringList parts = game->currentFen.split(u' ');
        isMyTurn = parts.size() >= 2 && parts[1] == *myColor;
        log(QStringLiteral("FEN turn=%1, myColor=%2, isMyTurn=%3")
                .arg(parts.size() >= 2 ? parts[1] : QStringLiteral("null"), *myColor, flag(isMyTurn)));
    }
    const bool newGame = game && (!s.gameId || *s.gameId != game->gameId);
    // My move in flight is in the server's history (its broadcast and reply
    // were lost with a socket): it is on the board and the clocks run again,
    // whatever its reply does.
    if (game && moveInFlight_ && !moveInFlight_->broadcastAtMs && !isMyTurn && !game->moveHistoryUCI.isEmpty() &&
        game->moveHistoryUCI.last().left(4) == moveInFlight_->uci.left(4)) {
        log(QStringLiteral("Move %1 in flight is in the snapshot; counted as acknowledged").arg(moveInFlight_->uci));
        moveInFlight_->broadcastAtMs = clock_->nowMs();
        // Its reply will not come: the room client stops waiting for it.
        if (transport_) {
            MoveAck taken;
            taken.ok = true;
            taken.roomId = snapshot.roomId;
            taken.gameId = game->gameId;
            transport_->completePending(taken, QStringLiteral("move_"));
        }
    }

    OnlineGameState::Changes c;
    c.phase = phase;
    c.roomConfig = snapshot.roomConfig;
    if (me) c.me = me->copyWith({.color = myColor});
    if (opponent)
        c.opponent =
            opponent->copyWith({.color = myColor == std::optional<QString>(QStringLiteral("w")) ? QStringLiteral("b")
                                                                                                : QStringLiteral("w")});
    if (game) {
        c.startFen = game->startFen;
        c.currentFen = game->currentFen;
        c.timeRemaining = game->timeRemaining;
    }
    c.moveHistory = game ? game->moveHistoryUCI : QStringList();
    if (myColor) c.myColor = myColor;
    c.isMyTurn = isMyTurn;
    c.roomId = snapshot.roomId.isEmpty() ? std::nullopt : std::optional<QString>(snapshot.roomId);
    if (game) c.gameId = game->gameId.isEmpty() ? std::nullopt : std::optional<QString>(game->gameId);
    c.spectatorCount = snapshot.spectatorCount;
    c.hasPendingDrawOffer = false;
    c.hasTakebackRequest = false;
    c.hasRematchRequest = false;
    c.isWaitingForRematchResponse = false;
    c.rematchDeclined = false;
    c.showMoveTimeWarning = false;
    c.isExtensionPending = false;
    if (snapshot.roomConfig.moveTimeLimitMs != 0) c.moveTimeRemainingMs = snapshot.roomConfig.moveTimeLimitMs;
    c.isBlindChess = snapshot.roomConfig.gameType == GameVariant::xiangqiHide;
    OnlineGameState::Switches sw;
    if (newGame) {
        c.extensionsRemaining = kExtensionsPerGame;
        c.revealedPieces = QMap<QString, QString>();
        sw.clearResult = true;
        sw.clearAnalysis = true;
    }
    if (transport_) {
        transport_->setRoomId(snapshot.roomId);
        transport_->setGameId(game ? std::optional<QString>(game->gameId) : std::nullopt);
        transport_->setMyColor(myColor);
        log(QStringLiteral("Transport updated: roomId=%1, gameId=%2, myColor=%3")
                .arg(orNull(transport_->roomId()), orNull(transport_->gameId()), orNull(transport_->myColor())));
    }
    update(c, sw);
    const OnlineGameState& next = state();
    log(QStringLiteral("State updated: phase=%1, isMyTurn=%2, myColor=%3")
            .arg(enumName(next.phase), flag(next.isMyTurn), orNull(next.myColor)));
    if (next.phase == GamePhase::playing)
        _startClock();
    else
        // A room that no longer plays (a game that ended while we were away) runs no clock.
        _stopClock();
}

void V2Controller::_onRoomStateUpdate(const RoomStateUpdate& roomState) {
    const OnlineGameState& s = state();
    switch (roomState.status) {
    case RoomStatus::finding: update({.phase = GamePhase::matching}); break;
    case RoomStatus::matchReady: {
        const qint64 now = clock_->nowMs();
        update({.phase = GamePhase::ready, .matchReadyAt = now});
        if (matchmakingStartedAt_) {
            analytics_->logMatchmakingSuccess((now - *matchmakingStartedAt_) / 1000);
            matchmakingStartedAt_.reset();
        }
        break;
    }
    case RoomStatus::playing: {
        // The room's snapshot travels with this update and is applied first, so
        // a game this controller has not started yet counts as a first start too.
        const QString game = s.gameId.value_or(QString());
        const bool firstStart = s.phase != GamePhase::playing || startedGameId_ != game;
        startedGameId_ = game;
        OnlineGameState::Changes c{
            .phase = GamePhase::playing, .showMoveTimeWarning = false, .isExtensionPending = false};
        if (firstStart) {
            c.extensionsRemaining = kExtensionsPerGame;
            lastWarnedMoveCount_.reset();
        }
        if (s.roomConfig && s.roomConfig->moveTimeLimitMs != 0) c.moveTimeRemainingMs = s.roomConfig->moveTimeLimitMs;
        update(c);
        _startClock();
        if (firstStart) {
            LocalStore* store = nullptr;
            std::shared_ptr<LocalStore> held;
            if (container_ && !container_->isDisposing()) {
                held = container_->read(localStoreProvider);
                store = held.get();
            }
            analytics_->logGameStart(store, clock_->nowMs());
        }
        break;
    }
    case RoomStatus::ended:
        _stopClock();
        update({.phase = GamePhase::ended});
        break;
    case RoomStatus::closed:
        _stopClock();
        update({.phase = GamePhase::idle, .roomId = cleared<QString>(), .gameId = cleared<QString>()});
        break;
    }
}

void V2Controller::_onMoveBroadcast(const MoveBroadcast& move) {
    ++roomHeard_;
    const OnlineGameState& s = state();
    if (!s.moveHistory.isEmpty() && s.moveHistory.last() == move.uci) {
        log(QStringLiteral("Ignoring duplicated move received: ") + move.uci);
        return;
    }
    if (moveInFlight_ && !moveInFlight_->broadcastAtMs && move.uci.left(4) == moveInFlight_->uci.left(4) && s.myColor &&
        move.nextToMove != *s.myColor)
        // My move is on the board: the clocks run again whatever its reply does.
        moveInFlight_->broadcastAtMs = clock_->nowMs();
    QStringList history = s.moveHistory;
    history.append(move.uci);
    QMap<QString, QString> revealed = s.revealedPieces;
    if (move.capturedPieceInfo && !move.capturedPieceInfo->isEmpty() && move.uci.size() > 5 && move.uci.at(5) == u'u')
        revealed.insert(move.uci, move.capturedPieceInfo->right(1));
    OnlineGameState::Changes c{.moveHistory = history,
                               .isMyTurn = s.myColor && move.nextToMove == *s.myColor,
                               .showMoveTimeWarning = false,
                               .isExtensionPending = false,
                               .revealedPieces = revealed};
    if (move.timeRemaining) c.timeRemaining = move.timeRemaining;
    if (s.roomConfig && s.roomConfig->moveTimeLimitMs != 0) c.moveTimeRemainingMs = s.roomConfig->moveTimeLimitMs;
    clearMoveFailureMessage(c);
    moveFailureStatus_.reset();
    lastTickAt_ = clock_->nowMs();
    update(c);
}

void V2Controller::_onGameResult(const RoomGameResult& result) {
    const OnlineGameState& s = state();
    if (s.phase == GamePhase::ended && s.result == result) {
        // The same result again (a repeated message): rated once only.
        log(QStringLiteral("Ignoring repeated game result: ") + result.result);
        return;
    }
    _stopClock();
    log(QStringLiteral("_onGameResult: %1 - %2").arg(result.result, enumName(result.reason)));
    update({.phase = GamePhase::ended, .result = result});
    repo_->releasePingProfile(kPlayingOnline);
    analytics_->logGameFinish(result.result, tracker_.moveCount());
    tracker_.logGameStats();
    _updateEloFromResults(result);
    // Every screen's figures of the player follow the server's after the game.
    if (container_ && !container_->isDisposing()) {
        try {
            container_->notifier(playerFiguresProvider).refresh();
        } catch (...) {
            log(QStringLiteral("Failed to refresh the player's figures: ") + describe(std::current_exception()));
        }
    }
}

void V2Controller::_onDrawUpdate(const RoomRequestEvent& event) {
    const QString tag = QStringLiteral("[Controller@%1] ").arg(quintptr(this), 0, 16);
    auto say = [&tag](const QString& line) { consolePrint(tag + line); };
    say(QStringLiteral("Draw update: type=%1, fromUserId=%2").arg(orNull(event.type), event.fromUserId));
    const QString type = event.type.value_or(QString());
    if (type == QLatin1String("reject") || type == QLatin1String("accept")) {
        say(QStringLiteral("Draw %1 - clearing pending offer").arg(type));
        update({.hasPendingDrawOffer = false});
        say(QStringLiteral("notifyListeners called, hasPendingDrawOffer=") + flag(state().hasPendingDrawOffer));
        // The one who offered is told of a refusal; an acceptance ends the game anyway.
        const bool answersMine = drawOffered_ && event.fromUserId != myUserId_;
        if (answersMine) drawOffered_ = false;
        if (answersMine && type == QLatin1String("reject")) emit drawDeclined();
    } else if (!event.type || type == QLatin1String("request")) {
        if (event.fromUserId == myUserId_) {
            say(QStringLiteral("Ignoring own draw offer"));
            return;
        }
        say(QStringLiteral("Draw offer received from ") + event.fromUserId);
        update({.hasPendingDrawOffer = true});
        say(QStringLiteral("notifyListeners called, hasPendingDrawOffer=") + flag(state().hasPendingDrawOffer));
    } else {
        say(QStringLiteral("Ignoring non-request draw update"));
    }
}

void V2Controller::_onTakebackRequest(const RoomRequestEvent& event) {
    if (event.fromUserId == myUserId_) {
        logController(QStringLiteral("Ignoring own takeback request"));
        return;
    }
    logController(QStringLiteral("Takeback request received from ") + event.fromUserId);
    update({.hasTakebackRequest = true});
}

void V2Controller::_onNewGameEvent(const RoomRequestEvent& event) {
    const QString type = event.type.value_or(QString());
    if (type == QLatin1String("rematch_accepted")) {
        logController(QStringLiteral("Rematch accepted - reconnecting to ") + orNull(event.gameId));
        update({.hasRematchRequest = false, .isWaitingForRematchResponse = false, .rematchDeclined = false});
        if (event.gameId && !event.gameId->isEmpty()) reconnectToRoom(*event.gameId);
        return;
    }
    if (type == QLatin1String("rematch_declined")) {
        if (!state().isWaitingForRematchResponse) {
            logController(QStringLiteral("Ignoring rematch declined (we are the decliner)"));
            return;
        }
        logController(QStringLiteral("Rematch declined by opponent - showing notification"));
        update({.isWaitingForRematchResponse = false, .rematchDeclined = true});
        return;
    }
    if (event.fromUserId == myUserId_) {
        logController(QStringLiteral("Ignoring own rematch request"));
        return;
    }
    logController(QStringLiteral("Rematch request received from ") + event.fromUserId);
    update({.hasRematchRequest = true});
}

void V2Controller::_onMoveTimeExtensionUpdate(const MoveTimeExtensionUpdate& u) {
    const OnlineGameState& s = state();
    const qint64 limit = s.roomConfig ? s.roomConfig->moveTimeLimitMs : 0;
    std::optional<qint64> moveTime = s.moveTimeRemainingMs;
    if (u.moveTimeRemainingMs >= 1)
        moveTime = u.moveTimeRemainingMs;
    else if (limit >= 1)
        moveTime = limit;
    const bool mine = u.userId ? *u.userId == myUserId_ : !u.color.isEmpty() && s.myColor == u.color;
    const int extensions = mine && u.extensionsRemaining ? *u.extensionsRemaining : s.extensionsRemaining;
    lastTickAt_ = clock_->nowMs();
    update({.moveTimeRemainingMs = moveTime,
            .showMoveTimeWarning = false,
            .isExtensionPending = false,
            .extensionsRemaining = extensions});
}

void V2Controller::_onPlayerConnection(const PlayerConnectionEvent& event) {
    const OnlineGameState& s = state();
    if (s.me && event.userId == s.me->odId) return;
    OnlineGameState::Changes c{.opponentDisconnected = !event.connected};
    if (s.opponent) {
        RoomPlayer opponent = *s.opponent;
        opponent.isDisconnected = !event.connected;
        opponent.forfeitAt = event.connected ? std::nullopt : event.forfeitAt;
        c.opponent = opponent;
    }
    c.opponentForfeitAt = event.connected ? std::nullopt : event.forfeitAt;
    update(c);
}

void V2Controller::_onChatMessage(const RoomChatMessage& message) {
    log(QStringLiteral("Chat message received Type: %1, Data: %2").arg(message.messageType, orNull(message.dataType)));
    if (message.isSystem()) {
        const QString data = message.dataType.value_or(QString());
        if (data == QLatin1String("reconnect_success")) {
            log(QStringLiteral("Reconnect success detected for ") + message.userId);
            _onPlayerConnection(PlayerConnectionEvent{message.userId, true, std::nullopt});
        } else if (data == QLatin1String("disconnect_countdown")) {
            const int remaining = message.remainingSeconds.value_or(60);
            log(QStringLiteral("Disconnect countdown detected for %1, remaining: %2")
                    .arg(message.userId)
                    .arg(remaining));
            _onPlayerConnection(
                PlayerConnectionEvent{message.userId, false, clock_->nowMs() + qint64(remaining) * 1000});
        }
        return;
    }
    const OnlineGameState& s = state();
    QList<RoomChatMessage> messages = s.chatMessages;
    messages.append(message);
    update({.chatMessages = messages, .unreadChatCount = s.unreadChatCount + (message.userId == myUserId_ ? 0 : 1)});
}

void V2Controller::_onGameAnalysis(const Json& message) {
    log(QStringLiteral("Game analysis received"));
    QStringList keys;
    if (message.is_object())
        for (auto it = message.begin(); it != message.end(); ++it) keys << QString::fromStdString(it.key());
    log(QStringLiteral("Message keys: ") + keys.join(QStringLiteral(", ")));
    const auto it = message.is_object() ? message.find("breakdown") : message.end();
    const bool present = message.is_object() && it != message.end();
    log(QStringLiteral("Raw breakdown type: ") +
        (present ? QString::fromLatin1(it->type_name()) : QStringLiteral("null")));
    if (!present || !it->is_object()) {
        log(QStringLiteral("WARNING: breakdown is null or not a Map"));
        return;
    }
    const AnalysisBreakdown breakdown(*it);
    log(QStringLiteral("Analysis breakdown: white=%1, black=%2")
            .arg(QString::fromStdString(breakdown.value(QStringLiteral("white")).dump()),
                 QString::fromStdString(breakdown.value(QStringLiteral("black")).dump())));
    update({.analysisBreakdown = breakdown});
}

void V2Controller::_onSpectatorCount(int count) { update({.spectatorCount = count}); }

// ---- Clocks -----------------------------------------------------------------------------------------

void V2Controller::_startClock() {
    _stopClock();
    lastTickAt_ = clock_->nowMs();
    armPeriodic(&clockTimer_, kClockTickMs, &V2Controller::_onClockTick);
}

void V2Controller::_stopClock() { cancelTimer(clockTimer_); }

void V2Controller::_onClockTick() {
    const OnlineGameState& s = state();
    if (!s.timeRemaining || !lastTickAt_) return;
    const qint64 now = clock_->nowMs();
    // Nothing is charged while the connection is restored or my move awaits its reply.
    if (s.isReconnecting || isMoveInFlight()) {
        lastTickAt_ = now;
        return;
    }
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
    next.moveTimeRemainingMs = remainingMs;
    if (!warnIfDue(next)) return;
    update({.showMoveTimeWarning = true});
}

// ---- Rating -------------------------------------------------------------------------------------------

void V2Controller::_updateEloFromResults(const RoomGameResult& result) {
    log(QStringLiteral("Updating ELO from results..."));
    const OnlineGameState& s = state();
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
    if (!myChange && !myAfter) {
        log(QStringLiteral("No ELO info for me"));
        return;
    }
    const int local = s.me->elo + myChange.value_or(0);
    const int mine = myAfter.value_or(local);
    const int theirs = oppAfter ? *oppAfter : (s.opponent ? s.opponent->elo : 1000) + oppChange.value_or(0);
    log(QStringLiteral("My ELO change: %1, Server ELO After: %2, Local Calc: %3")
            .arg(numberOrNull(myChange), numberOrNull(myAfter))
            .arg(local));
    log(QStringLiteral("Using final ELO: %1").arg(mine));
    log(QStringLiteral("Opp ELO change: %1, Server Opp ELO After: %2")
            .arg(numberOrNull(oppChange), numberOrNull(oppAfter)));
    OnlineGameState::Changes c{.me = s.me->copyWith({.elo = mine})};
    if (s.opponent) c.opponent = s.opponent->copyWith({.elo = theirs});
    const RoomConfig config = s.roomConfig.value_or(RoomConfig{});
    update(c);

    if (!container_ || container_->isDisposing()) return;
    const GameKind kind = gameKindOf(config.gameType);
    const TimeType timeType = timeTypeOf(config.timeMode);
    log(QStringLiteral("ELO update: %1/%2 -> %3").arg(enumName(kind), enumName(timeType)).arg(mine));
    std::shared_ptr<AccountAccess> account;
    try {
        account = container_->read(accountAccessProvider);
        account->updateCurrentUserElo(kind, timeType, mine);
    } catch (...) {
        log(QStringLiteral("Failed to update current_user_provider: ") + describe(std::current_exception()));
    }
    if (!account) return;
    const int gameTypeId = storedGameTypeId(config.gameType);
    const int timeTypeId = storedTimeTypeId(config.timeMode);
    // In the background: the cards show the new ratings before the profile is written.
    QMetaObject::invokeMethod(
        this,
        [account, gameTypeId, timeTypeId, mine] {
            try {
                if (account->storeProfileRating(gameTypeId, timeTypeId, mine))
                    log(QStringLiteral("Saved updated profile to UserStorage"));
            } catch (...) {
                log(QStringLiteral("Failed to persist ELO: ") + describe(std::current_exception()));
            }
        },
        Qt::QueuedConnection);
}

// ---- Connection loss, reconnection, network quality ----------------------------------------------------

void V2Controller::_onConnectionStateChanged(TransportConnectionState connection) {
    log(QStringLiteral("_onConnectionStateChanged: ") + enumName(connection));
    const GamePhase phase = state().phase;
    if (connection == TransportConnectionState::connected) {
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

void V2Controller::_onGameResumed(const GameResumedEvent& event) {
    log(QStringLiteral("🔄 Bắt được GameResumedEvent: ") + event.roomId);
    log(QStringLiteral("Đã ở WS mode, cập nhật UI recovery state."));
    update({}, {.clearMessages = true});
    if (event.snapshot) _processSnapshot(*event.snapshot);
}

void V2Controller::_onReconnectNotification(const ReconnectNotification& notification) {
    log(QStringLiteral("Reconnect notification: ") + notification.roomId);
    update({}, {.clearMessages = true});
    if (!notification.snapshot) return;
    _processSnapshot(*notification.snapshot);
    if (!container_ || container_->isDisposing() || !container_->exists(routerProvider)) return;
    const auto router = container_->read(routerProvider);
    if (!router || router->depth() == 0) return;
    const QString path = router->currentLocation().section(u'?', 0, 0);
    if (path == kOnlineGamePath) return;
    log(QStringLiteral("Auto-navigating to active game screen!"));
    router->push(buildLocation(kOnlineGamePath, {{QStringLiteral("reconnectGameId"), notification.roomId}}),
                 QVariant::fromValue(*notification.snapshot));
}

void V2Controller::_onRawMessage(const Json& message) {
    const QString event = textField(message, "event").value_or(QString());
    const auto fromAnotherRoom = [&] {
        const auto room = roomNamedBy(message);
        if (!room || room == state().roomId) return false;
        log(QStringLiteral("Ignoring %1 of room %2").arg(event, *room));
        return true;
    };
    if (event == QLatin1String("room:game:resumed")) {
        if (fromAnotherRoom()) return;
        log(QStringLiteral("🎯 RAW WS event: room:game:resumed received!"));
        try {
            _onGameResumed(GameResumedEvent::fromJson(message));
        } catch (const RoomReadError& e) {
            log(QStringLiteral("Dropped unreadable room:game:resumed: ") + e.message());
        }
    } else if (event == QLatin1String("room:reconnect:notification")) {
        log(QStringLiteral("🎯 RAW WS event: room:reconnect:notification received!"));
    } else if (event == QLatin1String("network_error")) {
        const QString type = textField(message, "type").value_or(QString());
        log(QStringLiteral("🔴 network_error type=%1, wsStatus=%2, phase=%3")
                .arg(type, enumName(repo_->status()), enumName(state().phase)));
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
    if (reconnectWindowOver_) return;
    update({.statusMessage = reconnectingText(), .isReconnecting = true});
    cancelTimer(fallbackTimer_);
    fallbackTimer_ = after(kFallbackMs, [this] {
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
    cancelTimer(fallbackTimer_);
    log(QStringLiteral("WS Reconnect failed. -> Wait 2min"));
    _startBotReconnectCountdown();
}

void V2Controller::_startBotReconnectCountdown() {
    if (reconnectWindowOver_) return;
    stopCountdown();
    const OnlineGameState& s = state();
    log(QStringLiteral("🟡 _startBotReconnectCountdown() STARTED. roomId=%1, gameId=%2, wsStatus=%3")
            .arg(orNull(s.roomId), orNull(s.gameId), enumName(repo_->status())));
    update({.isReconnecting = true, .reconnectDeadlineMs = clock_->nowMs() + kReconnectWindowMs});
    countdownTicks_ = 0;
    armPeriodic(&countdownTimer_, kCountdownTickMs, &V2Controller::_onBotCountdownTick);
}

void V2Controller::_onBotCountdownTick() {
    const qint64 now = clock_->nowMs();
    const qint64 deadline = state().reconnectDeadlineMs.value_or(0);
    const int tick = ++countdownTicks_;
    const bool fifth = tick % kHealthCheckEveryTicks == 0;
    if (fifth)
        log(QStringLiteral("🟡 Bot countdown tick=%1, wsStatus=%2, isConnected=%3, remaining=%4s")
                .arg(tick)
                .arg(enumName(repo_->status()), flag(repo_->isConnected()))
                .arg(qRound64(double(deadline - now) / 1000.0)));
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
    QPointer<V2Controller> self(this);
    try {
        container_->read(serverTimeSyncProvider)->checkHealth([self](bool live) {
            if (!self || self->isDisposed_) return;
            WsRepo& repo = *self->repo_;
            log(QStringLiteral("🟡 Health check: isLive=%1, wsConnected=%2, wsStatus=%3")
                    .arg(flag(live), flag(repo.isConnected()), enumName(repo.status())));
            if (!live || repo.isConnected() || self->sessionEndedByServer()) return;
            try {
                log(QStringLiteral("🔧 Server is live but WS not connected (status=%1). Force disconnect + reconnect...")
                        .arg(enumName(repo.status())));
                repo.resetReconnectState();
                repo.disconnect();
                log(QStringLiteral("🔧 After disconnect: status=") + enumName(repo.status()));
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
    const std::optional<QString> room = s.roomId ? s.roomId : s.gameId;
    if (!room) return;
    update({.isReconnecting = false}, {.clearMessages = true});
    log(QStringLiteral("WS reconnected! Rejoining room: ") + *room);
    reconnectToRoom(*room);
}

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
    if (*status == QLatin1String("green"))
        statuses.remove(*userId);
    else
        statuses.insert(*userId, *status);
    // One hold per user, from its latest report.
    if (const auto held = networkHolds_.find(*userId); held != networkHolds_.end()) {
        int id = held->second;
        cancelTimer(id);
        networkHolds_.erase(held);
    }
    update({.networkStatusByUser = statuses});
    if (*status == QLatin1String("green")) return;
    const QString user = *userId;
    const QString shown = *status;
    networkHolds_[user] = after(kNetworkStatusHoldMs, [this, user, shown] {
        networkHolds_.erase(user);
        QMap<QString, QString> now = state().networkStatusByUser;
        if (!now.contains(user) || now.value(user) != shown) return;
        now.remove(user);
        update({.networkStatusByUser = now});
    });
}

void V2Controller::onAppLifecycleChanged(AppLifecycleState lifecycle) {
    lifecycleState_ = lifecycle;
    const GamePhase phase = state().phase;
    if (isBackground(lifecycle) && isActive(phase)) {
        log(QStringLiteral("App hidden during online game; pausing WS heartbeat."));
        repo_->setHeartbeatPaused(true);
    } else if (lifecycle == AppLifecycleState::resumed) {
        log(QStringLiteral("App resumed; resuming WS heartbeat."));
        repo_->setHeartbeatPaused(false);
        if (phase == GamePhase::ready || phase == GamePhase::playing) repo_->acquirePingProfile(kPlayingOnline);
    }
}

// ---- The container entry -------------------------------------------------------------------------------

const NotifierProvider<V2Controller> v2ControllerProvider{
    "v2ControllerProvider", [](Ref& ref) {
        // Read, not watched: a new analytics service must not replace a running game.
        return std::make_unique<V2Controller>(ref.container(), ref.read(wsRepositoryProvider),
                                              ref.read(analyticsProvider), ref.read(onlineClockProvider));
    }};

}  // namespace pelvaro

#include "moc_v2_controller.cpp"
