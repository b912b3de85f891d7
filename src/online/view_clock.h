#pragma once

// The time the online game views run on: the wall clock, delayed steps and the
// length of their animations. Tests put a hand-driven clock in the container
// so a 10 s bubble or a 100 ms clock loop passes in no time.

#include "core/provider_container.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace pelvaro {

class ViewClock {
public:
    virtual ~ViewClock() = default;
    // Epoch milliseconds.
    virtual qint64 nowMs() const;
    // Runs `step` once after `ms`, unless `context` is gone by then.
    virtual void after(int ms, QObject* context, std::function<void()> step);
    // Animation lengths are multiplied by this (0 finishes them at once).
    virtual int animationMs(int ms) const { return ms; }
};

// A clock that moves only when told: `advance` runs every step that falls due,
// in time order, at its own instant.
class ManualViewClock : public ViewClock {
public:
    explicit ManualViewClock(qint64 startMs = 1'700'000'000'000, qreal animationScale = 0)
        : now_(startMs), animationScale_(animationScale) {}
    qint64 nowMs() const override { return now_; }
    void after(int ms, QObject* context, std::function<void()> step) override;
    int animationMs(int ms) const override { return int(ms * animationScale_); }
    void advance(qint64 ms);
    int pendingSteps() const;

private:
    struct Step {
        qint64 due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    qint64 now_;
    qreal animationScale_;
    quint64 next_ = 0;
    std::vector<Step> steps_;
};

inline const Provider<ViewClock> viewClockProvider{"viewClockProvider",
                                                   [](Ref&) { return std::make_shared<ViewClock>(); }};

// The clock of the container that owns `view` (a wall clock without one).
std::shared_ptr<ViewClock> viewClockOf(const QObject* view);

}  // namespace pelvaro
