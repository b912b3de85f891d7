/*
 * Runs one-shot callbacks under an id, on Qt timers against the wall clock or on a time moved by
 * hand. An entry leaves its map before its callback runs, so the callback may schedule more, and
 * cancelling a spent or unknown id does nothing.
 */
#include "online/online_clock.h"

#include <QDateTime>
#include <QTimer>

#include <limits>

namespace pelvaro {

SystemOnlineClock::SystemOnlineClock() = default;

SystemOnlineClock::~SystemOnlineClock() {
    for (auto& [id, timer] : timers_) delete timer;
}

qint64 SystemOnlineClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

int SystemOnlineClock::schedule(qint64 delayMs, std::function<void()> fn) {
    const int id = nextId_++;
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &context_, [this, id, fn = std::move(fn)] {
        const auto it = timers_.find(id);
        if (it == timers_.end()) return;
        // Deferred, because this timer's connection holds the running lambda and fn is still to be
        // called.
        it->second->deleteLater();
        timers_.erase(it);
        fn();
    });
    timers_.emplace(id, timer);
    // QTimer takes an int: a negative wait becomes 0, one above 2147483647 ms is cut to that.
    timer->start(int(qBound<qint64>(0, realDelayMs(delayMs), qint64(std::numeric_limits<int>::max()))));
    return id;
}

void SystemOnlineClock::cancel(int id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

int ManualOnlineClock::schedule(qint64 delayMs, std::function<void()> fn) {
    const int id = nextId_++;
    entries_.emplace(id, Entry{now_ + qMax<qint64>(0, delayMs), std::move(fn)});
    return id;
}

void ManualOnlineClock::advance(qint64 ms) {
    const qint64 target = now_ + ms;
    for (;;) {
        auto next = entries_.end();
        // The strict comparison leaves a tie to the lower id, the one scheduled first.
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

}  // namespace pelvaro
