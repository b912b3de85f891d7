/*
 * Provides the current time and one-shot callbacks from the system clock, from a clock running at
 * a chosen speed, or from one that moves only when advanced. Scheduling returns an id for
 * cancelling, and a callback leaves its table before it runs, so it can schedule new ones.
 */
#include "devserver/room_clock.h"

#include <QDateTime>
#include <QTimer>

#include <cmath>
#include <limits>

namespace devserver {

// A scale of zero or less becomes 1, since realDelayMs divides by it.
ScaledClock::ScaledClock(double scale, qint64 startMs) : scale_(scale > 0 ? scale : 1), startMs_(startMs) {
    elapsed_.start();
}

qint64 ScaledClock::nowMs() const { return startMs_ + qint64(double(elapsed_.nsecsElapsed()) / 1e6 * scale_); }

// Rounded up so a callback does not come early: 25 ms at scale 10 waits 3 real ms, not 2.
qint64 ScaledClock::realDelayMs(qint64 delayMs) const {
    return qint64(std::ceil(double(qMax<qint64>(0, delayMs)) / scale_));
}

SystemClock::SystemClock() = default;

SystemClock::~SystemClock() {
    for (auto& [id, timer] : timers_) delete timer;
}

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

int SystemClock::schedule(qint64 delayMs, std::function<void()> fn) {
    const int id = nextId_++;
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &context_, [this, id, fn = std::move(fn)] {
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        // The timer is still emitting its signal here, so its deletion must wait.
        it->second->deleteLater();
        timers_.erase(it);
        fn();
    });
    timers_[id] = timer;
    timer->start(int(qBound<qint64>(0, realDelayMs(delayMs), qint64(std::numeric_limits<int>::max()))));
    return id;
}

void SystemClock::cancel(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

ManualClock::ManualClock(qint64 startMs) : now_(startMs) {}

int ManualClock::schedule(qint64 delayMs, std::function<void()> fn) {
    const int id = nextId_++;
    entries_[id] = Entry{now_ + qMax<qint64>(0, delayMs), std::move(fn)};
    return id;
}

void ManualClock::cancel(int id) { entries_.erase(id); }

// Returns -1 when nothing is scheduled.
qint64 ManualClock::nextDueMs() const {
    qint64 best = -1;
    for (const auto& [id, e] : entries_)
        if (best < 0 || e.due < best) best = e.due;
    return best;
}

// Rescans after each callback, as it may add entries. From 0, a callback due at 100 that schedules
// another 50 later lets advance(200) run both, at 100 and 150.
void ManualClock::advance(qint64 ms) {
    const qint64 target = now_ + qMax<qint64>(0, ms);
    for (;;) {
        auto next = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.due <= target && (next == entries_.end() || it->second.due < next->second.due)) next = it;
        if (next == entries_.end()) break;
        now_ = qMax(now_, next->second.due);
        auto fn = std::move(next->second.fn);
        entries_.erase(next);
        fn();
    }
    now_ = target;
}

}  // namespace devserver
