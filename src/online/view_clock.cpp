/*
 * Supplies the online views with time and delayed steps, either from the system clock and Qt
 * timers or from a hand-driven queue that moves only in advance.
 */
#include "online/view_clock.h"

#include "core/container_scope.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace pelvaro {

qint64 ViewClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

void ViewClock::after(int ms, QObject* context, std::function<void()> step) {
    QTimer::singleShot(std::max(0, ms), context, std::move(step));
}

void ManualViewClock::after(int ms, QObject* context, std::function<void()> step) {
    steps_.push_back(Step{now_ + std::max(0, ms), next_++, context, std::move(step)});
}

void ManualViewClock::advance(qint64 ms) {
    const qint64 end = now_ + std::max<qint64>(0, ms);
    for (;;) {
        auto due = std::min_element(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (due == steps_.end() || due->due > end) break;
        // Taken out of the list before it runs, since a step may queue another and so invalidate
        // the iterator. A new step due by end still runs in this same call.
        Step step = std::move(*due);
        steps_.erase(due);
        now_ = std::max(now_, step.due);
        // A step whose context is gone is dropped, as a Qt timer would do.
        if (step.context) step.run();
    }
    now_ = end;
}

int ManualViewClock::pendingSteps() const {
    return int(std::count_if(steps_.begin(), steps_.end(), [](const Step& s) { return !s.context.isNull(); }));
}

std::shared_ptr<ViewClock> viewClockOf(const QObject* view) {
    if (ProviderContainer* c = containerOf(view)) return c->read(viewClockProvider);
    return std::make_shared<ViewClock>();
}

}  // namespace pelvaro
