/*
 * Counts down two remaining times on a periodic timer. start creates the timer on first use; each
 * firing runs tick, which takes one step from the side to move, publishes both times and checks
 * for a loss on time. A move only switches the side and adds the increment, so the timer keeps
 * running through it. The background pause and the page's hold each stop the timer and remember in
 * their own flag whether it should go on, and start, release and the return of the app consult
 * these flags.
 */
#include "local_play/offline/local_game_clock.h"

#include <QTimer>

#include <utility>

namespace pelvaro {

namespace {
class QtClockTimer : public ClockTimer {
public:
    QtClockTimer() { timer_.setTimerType(Qt::PreciseTimer); }
    void start(int intervalMs, std::function<void()> onFire) override {
        // Without dropping the earlier connection, each restart would add another callback and one
        // firing would count several steps.
        QObject::disconnect(&timer_, nullptr, nullptr, nullptr);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onFire));
        timer_.start(intervalMs);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};
}  // namespace

std::unique_ptr<ClockTimer> makeQtClockTimer() { return std::make_unique<QtClockTimer>(); }

LocalGameClock::LocalGameClock(Settings settings, ClockTimerFactory timers, QObject* parent)
    : QObject(parent), settings_(settings), timers_(timers ? std::move(timers) : ClockTimerFactory(makeQtClockTimer)) {
    redMs_ = blackMs_ = settings_.startTimeMs;
}

LocalGameClock::~LocalGameClock() { stop(); }

// Neither the timer nor the turn is touched here, so the caller starts the clock itself.
void LocalGameClock::applyTimeControl(bool unlimited, qint64 startTimeMs, qint64 incrementMs) {
    settings_.unlimited = unlimited;
    settings_.startTimeMs = qMax<qint64>(0, startTimeMs);
    settings_.incrementMs = qMax<qint64>(0, incrementMs);
    redMs_ = blackMs_ = settings_.startTimeMs;
    gameOver_ = false;
    publishTimes();
}

// A time set to zero ends nothing at once: the time-out is checked only in tick.
void LocalGameClock::setTimes(qint64 redMs, qint64 blackMs) {
    redMs_ = qMax<qint64>(0, redMs);
    blackMs_ = qMax<qint64>(0, blackMs);
    publishTimes();
}

void LocalGameClock::start() {
    stop();
    if (settings_.unlimited) {
        publishTimes();
        return;
    }
    // While held, a start is only noted, and release carries it out.
    if (held_) {
        resumeOnRelease_ = !gameOver_;
        return;
    }
    if (!timer_) timer_ = timers_();
    timer_->start(int(kStepMs), [this] { tick(); });
}

void LocalGameClock::stop() {
    if (timer_) timer_->stop();
}

void LocalGameClock::tick() {
    if (gameOver_ || settings_.unlimited) return;
    qint64& mover = redTurn_ ? redMs_ : blackMs_;
    // The clamp lets the time land on exactly zero, which checkTimeout tests for: 150 ms left
    // becomes 0, not -50.
    mover = qMax<qint64>(0, mover - kStepMs);
    publishTimes();
    checkTimeout();
}

void LocalGameClock::checkTimeout() {
    if (gameOver_) return;
    std::optional<GameOverResult> result;
    // A side waiting at zero does not lose until the turn is its own.
    if (redMs_ == 0 && redTurn_) result = GameOverResult{GameResult::blackWins, GameOverReason::timeout};
    else if (blackMs_ == 0 && !redTurn_) result = GameOverResult{GameResult::whiteWins, GameOverReason::timeout};
    if (!result) return;
    // Marked before the signal, so that its receivers already find the game over and the timer
    // stopped.
    markGameOver();
    emit timedOut(*result);
}

void LocalGameClock::switchTurnAfterMove(bool redMoved) {
    redTurn_ = !redMoved;
    // With an increment of 5000, a side that moves at 60000 goes on to 65000.
    if (!settings_.unlimited) (redMoved ? redMs_ : blackMs_) += settings_.incrementMs;
    publishTimes();
    emit turnChanged(redTurn_);
}

void LocalGameClock::markGameOver() {
    gameOver_ = true;
    stop();
}

void LocalGameClock::resetGameState() {
    gameOver_ = false;
    redTurn_ = true;
    redMs_ = blackMs_ = settings_.startTimeMs;
    publishTimes();
    emit turnChanged(redTurn_);
}

void LocalGameClock::onAppLifecycleChanged(AppLifecycleState state) {
    if (!settings_.pausesInBackground) return;
    switch (state) {
    case AppLifecycleState::inactive:
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
        // Several background states can follow one another. The second finds the clock already
        // stopped, so the flag is kept rather than overwritten with false.
        resumeOnReturn_ = resumeOnReturn_ || isRunning();
        stop();
        break;
    case AppLifecycleState::resumed:
        // Only a clock the pause stopped runs again: none before the game starts.
        if (std::exchange(resumeOnReturn_, false) && !settings_.unlimited && !gameOver_) {
            // The page's question is still open, so the wish to run is handed to release.
            if (held_) resumeOnRelease_ = true;
            else start();
        }
        break;
    case AppLifecycleState::detached: break;
    }
}

void LocalGameClock::hold() {
    // A second hold would find the clock stopped and wipe out the note that it had been running.
    if (held_) return;
    resumeOnRelease_ = isRunning();
    stop();
    held_ = true;
}

void LocalGameClock::release() {
    if (!held_) return;
    // Cleared before start, which would otherwise just note the request again.
    held_ = false;
    if (std::exchange(resumeOnRelease_, false) && !settings_.unlimited && !gameOver_) start();
}

void LocalGameClock::publishTimes() {
    emit redTimeChanged(redMs_);
    emit blackTimeChanged(blackMs_);
}

}  // namespace pelvaro

#include "moc_local_game_clock.cpp"
