#pragma once

// The clock every wait and animation of the onboarding and the coach marks runs
// on, so tests can step through seconds of waiting in no time.

#include "core/provider_container.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

namespace pelvaro {

class CoachClock {
public:
    virtual ~CoachClock() = default;
    // Runs `task` once after `ms` unless cancelled or `context` is gone; a
    // positive id, unique for this clock.
    virtual int schedule(int ms, QObject* context, std::function<void()> task) = 0;
    virtual void cancel(int id) = 0;
    // Monotonic milliseconds.
    virtual qint64 now() const = 0;
};

// Qt timers and a steady stopwatch.
class RealCoachClock : public CoachClock {
public:
    RealCoachClock();
    ~RealCoachClock() override;
    int schedule(int ms, QObject* context, std::function<void()> task) override;
    void cancel(int id) override;
    qint64 now() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Time moves only when told; due tasks run in time order, then by schedule order.
class ManualCoachClock : public CoachClock {
public:
    int schedule(int ms, QObject* context, std::function<void()> task) override;
    void cancel(int id) override;
    qint64 now() const override { return now_; }
    void advance(qint64 ms);
    int pending() const { return int(tasks_.size()); }

private:
    struct Task {
        qint64 due;
        QPointer<QObject> context;
        bool hadContext;
        std::function<void()> run;
    };
    qint64 now_ = 0;
    int next_ = 1;
    std::map<int, Task> tasks_;
};

// A repeating wait on a clock (frames of an animation); stops with its owner.
class CoachTicker {
public:
    CoachTicker(CoachClock& clock, QObject* context, int intervalMs, std::function<void()> onTick);
    ~CoachTicker();
    void start();
    void stop();
    bool running() const { return id_ != 0; }

private:
    void arm();
    CoachClock& clock_;
    QObject* context_;
    int interval_;
    std::function<void()> onTick_;
    int id_ = 0;
};

// One pending wait: a new start cancels the previous one.
class CoachTimer {
public:
    CoachTimer(CoachClock& clock, QObject* context) : clock_(clock), context_(context) {}
    ~CoachTimer() { cancel(); }
    void start(int ms, std::function<void()> task);
    void cancel();
    bool active() const { return id_ != 0; }

private:
    CoachClock& clock_;
    QObject* context_;
    int id_ = 0;
};

inline const Provider<CoachClock> coachClockProvider{
    "coachClockProvider", [](Ref&) -> std::shared_ptr<CoachClock> { return std::make_shared<RealCoachClock>(); }};

}  // namespace pelvaro
