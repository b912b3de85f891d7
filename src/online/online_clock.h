#pragma once

// The time source of online play: the epoch clock that request ids and
// timestamps read, and the one-shot timers of the request limits. Tests hand
// a ManualOnlineClock, so a 45 s limit runs in no time.

#include "core/provider_container.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace pelvaro {

class OnlineClock {
public:
    virtual ~OnlineClock() = default;
    virtual qint64 nowMs() const = 0;
    // Runs `fn` once after `delayMs` on the caller's thread; the id cancels it.
    virtual int schedule(qint64 delayMs, std::function<void()> fn) = 0;
    virtual void cancel(int id) = 0;
};

// Wall clock with QTimers.
class SystemOnlineClock : public OnlineClock {
public:
    SystemOnlineClock();
    ~SystemOnlineClock() override;
    qint64 nowMs() const override;
    int schedule(qint64 delayMs, std::function<void()> fn) override;
    void cancel(int id) override;
    int pendingCount() const { return int(timers_.size()); }

protected:
    // Real milliseconds a wait of `delayMs` takes; a clock that runs time
    // faster (the soak's) shortens it.
    virtual qint64 realDelayMs(qint64 delayMs) const { return delayMs; }

private:
    QObject context_;
    std::map<int, QTimer*> timers_;
    int nextId_ = 1;
};

// Time that moves only when advanced; due callbacks run in order of their due
// time (then of scheduling), each seeing nowMs() equal to its due time.
class ManualOnlineClock : public OnlineClock {
public:
    explicit ManualOnlineClock(qint64 startMs = 1'700'000'000'000) : now_(startMs) {}
    qint64 nowMs() const override { return now_; }
    int schedule(qint64 delayMs, std::function<void()> fn) override;
    void cancel(int id) override { entries_.erase(id); }
    void advance(qint64 ms);
    int pendingCount() const { return int(entries_.size()); }

private:
    struct Entry {
        qint64 due;
        std::function<void()> fn;
    };
    qint64 now_;
    std::map<int, Entry> entries_;
    int nextId_ = 1;
};

inline const Provider<OnlineClock> onlineClockProvider{
    "onlineClockProvider", [](Ref&) -> std::shared_ptr<OnlineClock> { return std::make_shared<SystemOnlineClock>(); }};

}  // namespace pelvaro
