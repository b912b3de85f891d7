#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <map>

class QTimer;

namespace devserver {

// The time of the rooms: every wait (match-ready, bot, forfeit, game clocks,
// analysis) is scheduled here, so tests can run minutes of play in
// milliseconds with ManualClock.
class RoomClock {
public:
    virtual ~RoomClock() = default;
    virtual qint64 nowMs() const = 0;
    // Runs `fn` once after `delayMs` (on the caller's thread); the id cancels it.
    virtual int schedule(qint64 delayMs, std::function<void()> fn) = 0;
    virtual void cancel(int id) = 0;
};

// Wall clock with QTimer.
class SystemClock : public RoomClock {
public:
    SystemClock();
    ~SystemClock() override;
    qint64 nowMs() const override;
    int schedule(qint64 delayMs, std::function<void()> fn) override;
    void cancel(int id) override;
    int pendingCount() const { return int(timers_.size()); }

protected:
    // Real milliseconds a wait of `delayMs` takes.
    virtual qint64 realDelayMs(qint64 delayMs) const { return delayMs; }

private:
    QObject context_;
    std::map<int, QTimer*> timers_;
    int nextId_ = 1;
};

// Wall time run `scale` times faster: from `startMs`, every real millisecond
// counts `scale`, and a wait of d runs after d / scale real milliseconds. A
// soak shares one scale and start with its clients' clocks, so both sides
// agree on every limit while the games run in a fraction of the time.
class ScaledClock : public SystemClock {
public:
    ScaledClock(double scale, qint64 startMs);
    qint64 nowMs() const override;
    double scale() const { return scale_; }

protected:
    qint64 realDelayMs(qint64 delayMs) const override;

private:
    double scale_;
    qint64 startMs_;
    QElapsedTimer elapsed_;
};

// Time that moves only when the test advances it; due callbacks run in order
// of their due time, each seeing nowMs() equal to that time.
class ManualClock : public RoomClock {
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000);
    qint64 nowMs() const override { return now_; }
    int schedule(qint64 delayMs, std::function<void()> fn) override;
    void cancel(int id) override;
    void advance(qint64 ms);
    // Due time of the earliest pending callback, or -1.
    qint64 nextDueMs() const;

private:
    struct Entry {
        qint64 due;
        std::function<void()> fn;
    };
    qint64 now_;
    std::map<int, Entry> entries_;
    int nextId_ = 1;
};

}  // namespace devserver
