/*
 * Each timer shares a slot with the timeline: the timer writes its state there, and advance()
 * fires the active slots in order of due time. No real time passes, and callbacks run inside
 * advance(). Timers hold a reference to the timeline, so it must outlive them.
 */
#pragma once

// A virtual timeline for the local clock: periodic timers fire when the
// timeline passes their next due time, so a minute runs in microseconds.

#include "local_play/offline/local_game_clock.h"

#include <memory>
#include <vector>

namespace localtest {

class Timeline {
public:
    struct Slot {
        bool active = false;
        qint64 due = 0;
        int interval = 0;
        std::function<void()> fire;
    };

    pelvaro::ClockTimerFactory factory();
    qint64 now() const { return now_; }
    int fired() const { return fired_; }
    // Moves time on, firing every due timer on the way.
    void advance(qint64 ms) {
        const qint64 end = now_ + ms;
        while (true) {
            Slot* next = nullptr;
            // On equal due times the slot created first wins. An interval of 300 under
            // advance(1000) fires at 300, 600 and 900; intervals must be above zero for the loop
            // to end.
            for (const auto& s : slots_)
                if (s->active && s->due <= end && (!next || s->due < next->due)) next = s.get();
            if (!next) break;
            now_ = next->due;
            // Moved on before the callback, so a restart made inside it is not overwritten.
            next->due += next->interval;
            ++fired_;
            // A copy, because a callback that restarts its timer replaces the stored function
            // while it runs.
            auto fire = next->fire;
            fire();
        }
        now_ = end;
    }

private:
    friend class FakeTimer;
    std::vector<std::shared_ptr<Slot>> slots_;
    qint64 now_ = 0;
    int fired_ = 0;
};

class FakeTimer : public pelvaro::ClockTimer {
public:
    FakeTimer(Timeline& line, std::shared_ptr<Timeline::Slot> slot) : line_(line), slot_(std::move(slot)) {}
    // The slot stays in the timeline's list; being inactive makes advance() skip it.
    ~FakeTimer() override { slot_->active = false; }
    void start(int intervalMs, std::function<void()> onFire) override {
        slot_->active = true;
        slot_->interval = intervalMs;
        slot_->due = line_.now() + intervalMs;
        slot_->fire = std::move(onFire);
    }
    void stop() override { slot_->active = false; }
    bool isActive() const override { return slot_->active; }

private:
    Timeline& line_;
    std::shared_ptr<Timeline::Slot> slot_;
};

inline pelvaro::ClockTimerFactory Timeline::factory() {
    return [this] {
        auto slot = std::make_shared<Slot>();
        slots_.push_back(slot);
        return std::make_unique<FakeTimer>(*this, slot);
    };
}

}  // namespace localtest
