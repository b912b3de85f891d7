// The controller's creation, disposal, timers, subscriptions and container entry.

#include "online/v2_controller_detail.h"

namespace pelvaro {

using namespace v2_controller_detail;

// ---- Status lines ------------------------------------------------------------------

StatusText V2Controller::reconnectingText() { return StatusText::of(StatusText::Kind::reconnecting); }
StatusText V2Controller::resumeTimeoutText() { return StatusText::of(StatusText::Kind::resumeTimeout); }
StatusText V2Controller::roomNotFoundText() { return StatusText::of(StatusText::Kind::roomNotFound); }
StatusText V2Controller::socketDownText() { return StatusText::of(StatusText::Kind::socketDown); }
// The reason travels as the status's detail and is appended untranslated when the line is worded:
// `why` = "timeout" reads "Reconnect error: timeout" in English, and only the words before it
// change with the language.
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
    // Kept apart from subscriptions_, because it lasts from construction to disposal, while
    // _cancelSubscriptions drops the room client's connections and must leave this one in place.
    lifecycleSubscription_ = connect(container.read(appLifecycleProvider).get(), &AppLifecycle::stateChanged, this,
                                     &V2Controller::onAppLifecycleChanged);
    hooks_ = container.read(backgroundingHooksProvider);
    // The hooks object is shared and can outlive this controller, so the callbacks hold a guarded
    // pointer, which turns null on destruction, instead of a bare `this`.
    QPointer<V2Controller> self(this);
    hooks_->activeGame = [self]() -> std::optional<ActiveGameRef> {
        if (!self || self->isDisposed_) return std::nullopt;
        const OnlineGameState& s = self->state();
        // A game counts as active only while it is being played and its id is known. A missing
        // room id does not disqualify it: the reference then carries an empty room text.
        if (s.phase != GamePhase::playing || !s.gameId) return std::nullopt;
        return ActiveGameRef{*s.gameId, s.roomId.value_or(QString())};
    };
    hooks_->saveActiveGame = [self] {
        if (self) self->_saveMatchOnClose();
    };
}

// Disposal may already have happened through the container; dispose() returns at once on a second
// call, so both paths can end here.
V2Controller::~V2Controller() { dispose(); }

void V2Controller::dispose() {
    if (isDisposed_) return;
    // Raised before anything is torn down. Disconnecting the room client below ends waiting calls,
    // and their continuations read this flag: leaveRoom's, for one, then answers false and leaves
    // the state alone.
    isDisposed_ = true;
    QObject::disconnect(lifecycleSubscription_);
    // The hooks stay: a controller built in this one's place has filled them
    // already, and this one's answer nothing once it is disposed.
    repo_->setHeartbeatPaused(false);
    _stopClock();
    // The set is moved out before the loop, so timers_ is already empty and nothing done while
    // cancelling can disturb the iteration.
    for (const int id : std::exchange(timers_, {})) clock_->cancel(id);
    // These ids were cancelled with the set above. A slot left non-zero would still be reported as
    // running by isFallbackArmed and isCountdownRunning.
    fallbackTimer_ = countdownTimer_ = 0;
    networkHolds_.clear();
    // Cut before the room client is disconnected, so that the events of its own closing do not
    // reach the handlers.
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
    // Makes late calls harmless: continuations such as requestRematch's failure branch call this
    // without checking for disposal themselves. Further down, errorCode is tested twice because a
    // change may also clear the field, and clearing it must not stop the clock.
    if (isDisposed_) return;
    setState(state().copyWith(changes, switches));
    // A game that cannot go on charges no one's time.
    if (changes.errorCode && *changes.errorCode) _stopClock();
}

int V2Controller::after(qint64 ms, std::function<void()> fn) {
    // The callback needs its own id, which is known only once schedule() has returned; the shared
    // box is filled afterwards and read when the wait fires.
    auto id = std::make_shared<int>(0);
    *id = clock_->schedule(ms, [this, id, fn = std::move(fn)] {
        // Forgotten before `fn` runs, as the wait is over by then. A slot in which the caller
        // stored the id is not zeroed here; that is left to the caller or to `fn`.
        timers_.erase(*id);
        if (!isDisposed_) fn();
    });
    timers_.insert(*id);
    return *id;
}

// Zero means "not running". The id is taken by reference and zeroed, so a repeated call returns at
// the first line and cannot cancel a timer that has since been given the same number.
void V2Controller::cancelTimer(int& id) {
    if (!id) return;
    clock_->cancel(id);
    timers_.erase(id);
    id = 0;
}

// Each period is a new one-shot wait, so the id in `*slot` changes with every run; stop the tick
// through the slot, never through a copied id. The pointer is kept from run to run, so it must
// name a member and not a local variable.
void V2Controller::armPeriodic(int* slot, qint64 periodMs, void (V2Controller::*tick)()) {
    *slot = after(periodMs, [this, slot, periodMs, tick] {
        // Re-armed first, so that the tick may stop it.
        armPeriodic(slot, periodMs, tick);
        (this->*tick)();
    });
}

qint64 V2Controller::searchSeconds() const {
    // Whole seconds, rounded down: a search begun at 10000 and read at 12999 gives 2. Without a
    // start time the answer is 0.
    return matchmakingStartedAt_ ? (clock_->nowMs() - *matchmakingStartedAt_) / 1000 : 0;
}

bool V2Controller::searchIsCurrent(int search) const {
    // A continuation keeps the serial it started with. If it holds 3 and a cancel has moved
    // search_ to 4, it is stale even when a new search has put the phase back to matching.
    return !isDisposed_ && search == search_ && state().phase == GamePhase::matching;
}

bool V2Controller::sessionEndedByServer() const { return repo_->wasKicked() || repo_->status() == WsStatus::authError; }

void V2Controller::clearMoveFailureMessage(OnlineGameState::Changes& changes) const {
    // Clears the line only while it is still the one a failed move set; a status put there since,
    // such as the reconnecting one, stays. moveFailureStatus_ itself is left for the caller to
    // reset.
    if (!moveFailureStatus_) return;
    if (state().statusMessage == moveFailureStatus_) changes.statusMessage = cleared<StatusText>();
}

void V2Controller::stopCountdown() { cancelTimer(countdownTimer_); }

// ---- Subscriptions -------------------------------------------------------------------

void V2Controller::_subscribeTransport() {
    // Adds to the list without emptying it, so an earlier set must be cancelled first; otherwise
    // the repo signals below would be connected twice and their handlers run twice per message.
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
    // These two come from the repo, which is not replaced along with the room client. They share
    // the list so that they are dropped together with the client's connections.
    s.push_back(connect(repo_.get(), &WsRepo::message, this, &V2Controller::_onRawMessage));
    s.push_back(connect(repo_.get(), &WsRepo::pingSample, this, &V2Controller::_onPingSample));
}

void V2Controller::_cancelSubscriptions() {
    for (const auto& c : subscriptions_) QObject::disconnect(c);
    subscriptions_.clear();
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
