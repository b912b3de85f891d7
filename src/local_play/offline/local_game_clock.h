#pragma once

// The count-down clock of a local game: a fixed 200 ms step on a periodic
// timer (a late firing still counts 200 ms, time without a timer counts
// nothing), the increment to the side that moved, and the loss on time when
// the side to move reaches exactly zero. Never synchronised with wall time.

#include "local_play/offline/local_game.h"
#include "shell/app_lifecycle.h"

#include <QObject>

#include <functional>
#include <memory>

namespace pelvaro {

// The periodic timer behind the clock; tests drive their own.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void start(int intervalMs, std::function<void()> onFire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};
using ClockTimerFactory = std::function<std::unique_ptr<ClockTimer>()>;
// A QTimer on the UI thread.
std::unique_ptr<ClockTimer> makeQtClockTimer();

class LocalGameClock : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kStepMs = 200;

    struct Settings {
        qint64 startTimeMs = 10 * 60 * 1000;
        qint64 incrementMs = 0;
        bool unlimited = false;
        // The two-player and AI pages stop while the app is in the background;
        // the hidden-piece page keeps counting.
        bool pausesInBackground = true;
    };

    explicit LocalGameClock(Settings settings, ClockTimerFactory timers = {}, QObject* parent = nullptr);
    ~LocalGameClock() override;

    qint64 startTimeMs() const { return settings_.startTimeMs; }
    qint64 incrementMs() const { return settings_.incrementMs; }
    bool isUnlimited() const { return settings_.unlimited; }
    qint64 redTimeMs() const { return redMs_; }
    qint64 blackTimeMs() const { return blackMs_; }
    bool isRedTurn() const { return redTurn_; }
    bool isGameOver() const { return gameOver_; }
    bool isRunning() const { return timer_ && timer_->isActive(); }

    // A new time control: both clocks full, the game not over.
    void applyTimeControl(bool unlimited, qint64 startTimeMs, qint64 incrementMs);
    void setRedTurn(bool red) { redTurn_ = red; }
    void setTimes(qint64 redMs, qint64 blackMs);

    // (Re)starts the tick; an untimed game starts nothing.
    void start();
    void stop();
    // One step, as the timer runs it.
    void tick();
    // The clock part of a move by the side given (the turn before the move).
    void switchTurnAfterMove(bool redMoved);
    // The game ended: no more ticks, no time-out.
    void markGameOver();
    // Not over, Red to move, both clocks full.
    void resetGameState();
    void onAppLifecycleChanged(AppLifecycleState state);
    // A question of the page stands the clock; release lets a clock that was
    // running (or paused in the background) go on. Nothing starts while held.
    void hold();
    void release();

signals:
    // The observable copies of the two times: a tick repaints only the clock bar.
    void redTimeChanged(qint64 ms);
    void blackTimeChanged(qint64 ms);
    void turnChanged(bool redTurn);
    void timedOut(pelvaro::GameOverResult result);

private:
    void publishTimes();
    void checkTimeout();

    Settings settings_;
    ClockTimerFactory timers_;
    std::unique_ptr<ClockTimer> timer_;
    qint64 redMs_ = 0;
    qint64 blackMs_ = 0;
    bool redTurn_ = true;
    bool gameOver_ = false;
    bool resumeOnReturn_ = false;  // the app's pause stopped a running clock
    bool held_ = false;
    bool resumeOnRelease_ = false;  // the hold stopped a running clock
};

}  // namespace pelvaro
