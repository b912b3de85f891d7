#pragma once

// The controller of a rated online game: one for the whole app, reused by
// every online game page. It owns the room client of the current game, turns
// the room's events into one OnlineGameState, runs the local clocks between
// the server's clock reports, and keeps a game alive through a lost
// connection (the two-minute reconnect window). Every timer and every "now"
// comes from the OnlineClock, so tests run two minutes in no time.

#include "core/provider_container.h"
#include "online/match_analytics_tracker.h"
#include "online/online_clock.h"
#include "online/online_game_state.h"
#include "online/ws_transport.h"
#include "services/ws_repo.h"
#include "shell/app_lifecycle.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace pelvaro {

class V2Controller : public QObject, public Notifier<OnlineGameState> {
    Q_OBJECT
public:
    static constexpr qint64 kClockTickMs = 100;
    static constexpr qint64 kCountdownTickMs = 1000;
    static constexpr int kHealthCheckEveryTicks = 5;
    static constexpr qint64 kReconnectWindowMs = 120000;
    static constexpr qint64 kFallbackMs = 15000;
    static constexpr qint64 kNetworkStatusHoldMs = 10000;
    static constexpr qint64 kExtensionCheckMs = 5000;
    static constexpr qint64 kMoveWarningMs = 10000;
    static constexpr qint64 kResumePollMs = 200;
    static constexpr int kResumePolls = 25;
    static constexpr qint64 kConnectSettleMs = 1500;
    static constexpr qint64 kConnectRetryPauseMs = 1000;
    static constexpr int kExtensionsPerGame = 3;

    // Status lines as what they mean; worded when shown.
    static StatusText reconnectingText();
    static StatusText resumeTimeoutText();
    static StatusText roomNotFoundText();
    static StatusText socketDownText();
    static StatusText reconnectFailedText(const QString& why);

    // The container gives, when they are first needed, the token store, the
    // health check, the auto-connector, the server tuning, the router, the
    // account and the key-value store; the lifecycle and the backgrounding
    // hooks are taken at once.
    V2Controller(ProviderContainer& container, std::shared_ptr<WsRepo> repo, std::shared_ptr<AppAnalytics> analytics,
                 std::shared_ptr<OnlineClock> clock);
    ~V2Controller() override;
    void dispose() override;

    // ---- The page's operations ----
    // Stores the player and builds a new room client; resumes the room a
    // snapshot names. Without snapshot and resumption the state is reset.
    // Fails (after recording "Failed to initialize: …") when the start fails.
    QFuture<void> initialize(const QString& userId, const QString& username, const QString& avatar, int elo,
                             const std::optional<RoomSnapshot>& snapshot = std::nullopt, bool isResume = false);
    // Only in phase idle; the outcome is in the state.
    QFuture<void> findMatch(const RoomConfig& config);
    // True when nothing is searched any more.
    QFuture<bool> cancelMatch();
    // True when the server confirmed; the state is then reset to idle.
    QFuture<bool> leaveRoom();
    // True when the server acknowledged the move (or broadcast it).
    QFuture<bool> makeMove(const QString& uci);
    void sendChatMessage(const QString& text);
    void requestMoveTimeExtension();
    void dismissMoveTimeWarning();
    void markChatRead();
    void offerDraw();
    void respondToDraw(bool accepted);
    void resign();
    void requestRematch();
    void respondToRematch(bool accepted);
    // Asks the server for the room and applies its snapshot; none when it has none.
    QFuture<std::optional<RoomSnapshot>> reconnectToRoom(const QString& roomId);
    void onAppLifecycleChanged(AppLifecycleState state);

    // ---- For the page and the tests ----
    WsTransport* transport() const { return transport_.get(); }
    const MatchAnalyticsTracker& matchTracker() const { return tracker_; }
    const QString& myUserId() const { return myUserId_; }
    // My move awaits its reply and has not been broadcast yet (the clocks stand still).
    bool isMoveInFlight() const { return moveInFlight_ && !moveInFlight_->broadcastAtMs; }
    bool isClockRunning() const { return clockTimer_ != 0; }
    bool isCountdownRunning() const { return countdownTimer_ != 0; }
    bool isFallbackArmed() const { return fallbackTimer_ != 0; }

    // ---- Room events and internal steps (public for the tests that drive them) ----
    void _processSnapshot(const RoomSnapshot& snapshot);
    void _onRoomStateUpdate(const RoomStateUpdate& roomState);
    void _onMoveBroadcast(const MoveBroadcast& move);
    void _onGameResult(const RoomGameResult& result);
    void _onDrawUpdate(const RoomRequestEvent& event);
    void _onTakebackRequest(const RoomRequestEvent& event);
    void _onNewGameEvent(const RoomRequestEvent& event);
    void _onMoveTimeExtensionUpdate(const MoveTimeExtensionUpdate& update);
    void _onPlayerConnection(const PlayerConnectionEvent& event);
    void _onChatMessage(const RoomChatMessage& message);
    void _onGameAnalysis(const Json& message);
    void _onSpectatorCount(int count);
    void _onConnectionStateChanged(TransportConnectionState state);
    void _onGameResumed(const GameResumedEvent& event);
    void _onReconnectNotification(const ReconnectNotification& notification);
    void _onRawMessage(const Json& message);
    void _onPingSample(const WsPingSample& sample);
    void _onServerNetworkQuality(const Json& message);
    void _logSocketDisconnect(const QString& type);
    void _handleConnectionLost();
    void _handleReconnectFailed();
    void _startBotReconnectCountdown();
    void _onBotCountdownTick();
    void _rejoinAfterReconnect();
    void _clearStaleExtensionPending(int moveCountAtRequest);
    void _reportLocalTimeout(const QString& code);
    void _updateEloFromResults(const RoomGameResult& result);
    void _saveMatchOnClose();
    void _startClock();
    void _stopClock();
    void _onClockTick();
    void _checkMoveTimeWarning(std::optional<qint64> remainingMs);


signals:
    // The opponent refused my draw offer.
    void drawDeclined();

private:
    struct MoveInFlight {
        QString uci;
        qint64 sentAtMs = 0;
        std::optional<qint64> broadcastAtMs;  // the server broadcast it before acknowledging
    };

    void update(const OnlineGameState::Changes& changes, const OnlineGameState::Switches& switches = {});
    void _subscribeTransport();
    void _cancelSubscriptions();
    QFuture<void> _initializeTransport(const std::optional<RoomSnapshot>& snapshot);
    void pollResume(const QString& roomId, int poll, int generation, std::shared_ptr<QPromise<void>> done);
    void clearGamePlaying();
    // Raises the move-time warning in `s` when it is due; true when raised.
    bool warnIfDue(OnlineGameState& s);
    void attemptSearchConnection(int attempt, int search, const RoomConfig& config,
                                 std::shared_ptr<QPromise<void>> done);
    void sendJoin(int search, const RoomConfig& config, std::shared_ptr<QPromise<void>> done);
    bool searchIsCurrent(int search) const;
    void stopCountdown();
    void clearMoveFailureMessage(OnlineGameState::Changes& changes) const;
    qint64 searchSeconds() const;
    bool sessionEndedByServer() const;
    // A one-shot wait on the clock that disposal cancels.
    int after(qint64 ms, std::function<void()> fn);
    void cancelTimer(int& id);
    // A periodic tick on the clock: re-arms itself before each run.
    void armPeriodic(int* slot, qint64 periodMs, void (V2Controller::*tick)());
    template <class T, class F>
    void whenDone(QFuture<T> future, F&& then);

    ProviderContainer* container_;
    std::shared_ptr<WsRepo> repo_;
    std::shared_ptr<AppAnalytics> analytics_;
    std::shared_ptr<OnlineClock> clock_;
    std::unique_ptr<WsTransport> transport_;
    int transportGeneration_ = 0;  // which page start the transport belongs to
    quint64 roomHeard_ = 0;        // snapshots and moves of the room taken so far
    std::vector<QMetaObject::Connection> subscriptions_;
    QMetaObject::Connection lifecycleSubscription_;
    std::shared_ptr<BackgroundingHooks> hooks_;

    QString myUserId_;
    bool drawOffered_ = false;
    QString myUsername_;
    QString myAvatar_;
    int myElo_ = 1000;
    MatchAnalyticsTracker tracker_;

    int clockTimer_ = 0;
    std::optional<qint64> lastTickAt_;
    std::optional<MoveInFlight> moveInFlight_;
    std::optional<StatusText> moveFailureStatus_;  // the statusMessage a failed move set
    std::optional<int> lastWarnedMoveCount_;
    std::optional<QString> startedGameId_;  // the game whose start was last counted
    std::optional<qint64> matchmakingStartedAt_;
    int search_ = 0;  // serial of the current search; a cancel moves it on
    AppLifecycleState lifecycleState_ = AppLifecycleState::resumed;
    bool disconnectLogged_ = false;
    bool isDisposed_ = false;
    int fallbackTimer_ = 0;
    int countdownTimer_ = 0;
    int countdownTicks_ = 0;
    // The reconnect window ran out: a late refusal from one of its attempts
    // must not open another. A connection clears it.
    bool reconnectWindowOver_ = false;
    std::map<QString, int> networkHolds_;  // user id -> the hold's timer
    std::set<int> timers_;
};

// The app's one controller; reading the entry gives its state, and
// `container.notifier(v2ControllerProvider)` the controller.
extern const NotifierProvider<V2Controller> v2ControllerProvider;

}  // namespace pelvaro
