/*
 * Implements a clock on Qt timers, a clock moved by hand, and the repeating and single waits that
 * run on either. The waits use id 0 for "nothing pending", which works because both clocks number
 * from 1. Their callbacks capture the wait object itself, so each wait cancels its pending id when
 * destroyed.
 */
#include "shared/coach_marks/coach_clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <vector>

namespace pelvaro {

struct RealCoachClock::Impl {
    QElapsedTimer watch;
    int next = 1;
    // A timer is a child of its context and may be deleted with it; the QPointer then reads null
    // while the entry stays.
    std::map<int, QPointer<QTimer>> timers;
};

RealCoachClock::RealCoachClock() : impl_(std::make_unique<Impl>()) { impl_->watch.start(); }

RealCoachClock::~RealCoachClock() {
    for (auto& [id, timer] : impl_->timers)
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
}

int RealCoachClock::schedule(int ms, QObject* context, std::function<void()> task) {
    const int id = impl_->next++;
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    Impl* impl = impl_.get();
    QObject::connect(timer, &QTimer::timeout, timer, [impl, id, timer, task = std::move(task)] {
        // Forgotten before the task runs, so a cancel of this id from inside the task finds
        // nothing.
        impl->timers.erase(id);
        timer->deleteLater();
        task();
    });
    impl_->timers[id] = timer;
    timer->start(std::max(0, ms));
    return id;
}

void RealCoachClock::cancel(int id) {
    const auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) return;
    if (it->second) {
        it->second->stop();
        it->second->deleteLater();
    }
    impl_->timers.erase(it);
}

qint64 RealCoachClock::now() const { return impl_->watch.elapsed(); }

int ManualCoachClock::schedule(int ms, QObject* context, std::function<void()> task) {
    const int id = next_++;
    tasks_[id] = Task{now_ + std::max(0, ms), context, context != nullptr, std::move(task)};
    return id;
}

void ManualCoachClock::cancel(int id) { tasks_.erase(id); }

void ManualCoachClock::advance(qint64 ms) {
    const qint64 end = now_ + std::max<qint64>(0, ms);
    for (;;) {
        auto best = tasks_.end();
        // The map is ordered by id and the comparison is strict, so of two tasks due together the
        // one scheduled first runs.
        for (auto it = tasks_.begin(); it != tasks_.end(); ++it)
            if (it->second.due <= end && (best == tasks_.end() || it->second.due < best->second.due)) best = it;
        if (best == tasks_.end()) break;
        Task task = std::move(best->second);
        // Removed before it runs, since the task may schedule or cancel others. A new task due by
        // `end` runs in this same call: a 30 ms ticker advanced by 100 ticks at 30, 60 and 90.
        tasks_.erase(best);
        now_ = std::max(now_, task.due);
        if (task.hadContext && !task.context) continue;
        task.run();
    }
    now_ = end;
}

CoachTicker::CoachTicker(CoachClock& clock, QObject* context, int intervalMs, std::function<void()> onTick)
    : clock_(clock), context_(context), interval_(intervalMs), onTick_(std::move(onTick)) {}

CoachTicker::~CoachTicker() { stop(); }

void CoachTicker::start() {
    if (id_ == 0) arm();
}

void CoachTicker::stop() {
    if (id_ != 0) clock_.cancel(id_);
    id_ = 0;
}

void CoachTicker::arm() {
    id_ = clock_.schedule(interval_, context_, [this] {
        id_ = 0;
        // Armed before the callback, so a stop() made inside onTick_ cancels the next tick.
        arm();
        onTick_();
    });
}

void CoachTimer::start(int ms, std::function<void()> task) {
    cancel();
    id_ = clock_.schedule(ms, context_, [this, task = std::move(task)] {
        // Cleared first, so the id of a wait started by the task is not overwritten.
        id_ = 0;
        task();
    });
}

void CoachTimer::cancel() {
    if (id_ != 0) clock_.cancel(id_);
    id_ = 0;
}

}  // namespace pelvaro
