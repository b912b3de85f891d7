/*
 * Turns frame timings into an average and a lowest frame rate for the run and carries them through
 * the key-value store to analytics. Timings update running totals in memory, and a one-thread pool
 * or a direct write saves them with a pending flag. Reporting reads that flag back, so figures
 * left by an earlier run go out the same way as those of this run. Both threads touch the same
 * store entries, so direct writes and reports first wait for the pool to be idle.
 */
#include "telemetry/frame_rate_monitor.h"

#include <QThreadPool>

#include <algorithm>

namespace pelvaro {

namespace {

// Runs on the pool's thread as well as the caller's, and no exception may escape a pool task. The
// flag is set last, so a failed figure does not raise it.
void writeFigures(LocalStore& store, double average, double minimum) {
    try {
        store.setDouble(QString::fromLatin1(FrameRateMonitor::kAverageKey), average);
        store.setDouble(QString::fromLatin1(FrameRateMonitor::kMinimumKey), minimum);
        store.setBool(QString::fromLatin1(FrameRateMonitor::kPendingKey), true);
    } catch (...) {
        // The next write tries again.
    }
}

}  // namespace

FrameRateMonitor::FrameRateMonitor(std::shared_ptr<LocalStore> store, AppLifecycle* lifecycle, QObject* parent)
    : QObject(parent), store_(std::move(store)), lifecycle_(lifecycle), writer_(std::make_unique<QThreadPool>()) {
    writer_->setMaxThreadCount(1);
}

FrameRateMonitor::~FrameRateMonitor() { waitForWrites(); }

void FrameRateMonitor::waitForWrites() { writer_->waitForDone(); }

void FrameRateMonitor::attach(const AppAnalytics& analytics) {
    analytics_ = analytics;
    if (attached_) return;
    attached_ = true;
    // Connected only on the first call; a second connection would handle each pause twice.
    if (lifecycle_) connect(lifecycle_, &AppLifecycle::stateChanged, this, &FrameRateMonitor::onLifecycle);
    reportPending();
}

void FrameRateMonitor::onTimings(const std::vector<FrameTiming>& batch) {
    for (const FrameTiming& frame : batch) {
        // A span under 1 ms, zero or negative counts as 1 ms, which avoids dividing by zero. A 20
        // ms frame gives 50, while a 5 ms frame gives 200 and is capped at 60.
        const double ms = std::max(1.0, double(frame.finishUs - frame.startUs) / 1000.0);
        const double rate = std::min(60.0, 1000.0 / ms);
        ++count_;
        sum_ += rate;
        // The first frames (shaders, fonts, first layout) say nothing about the machine.
        if (count_ > 10 && rate < minimum_) minimum_ = rate;
    }
    // Called inside a frame: the store is written on the writer's thread.
    if (count_ > 0 && count_ % kPersistEvery == 0 && store_)
        writer_->start([store = store_, average = averageFps(), minimum = minimum_] { writeFigures(*store, average, minimum); });
}

void FrameRateMonitor::onLifecycle(AppLifecycleState state) {
    if (state != AppLifecycleState::paused && state != AppLifecycleState::detached) return;
    persist();
    reportPending();
}

void FrameRateMonitor::persist() {
    // With no frames counted, figures left by an earlier run stay untouched.
    if (count_ == 0 || !store_) return;
    // An older write landing after this one would bring back what a report cleared.
    waitForWrites();
    writeFigures(*store_, averageFps(), minimum_);
}

void FrameRateMonitor::reportPending() {
    if (!store_) return;
    waitForWrites();
    try {
        if (store_->getBool(QString::fromLatin1(kPendingKey)) != true) return;
        const auto average = store_->getDouble(QString::fromLatin1(kAverageKey));
        const auto minimum = store_->getDouble(QString::fromLatin1(kMinimumKey));
        // Kept pending for a service that can send it.
        if (!average || !minimum || !analytics_ || !analytics_->isAvailable()) return;
        analytics_->logFpsStats(*average, *minimum);
        // The flag falls before the figures go, so a failed removal cannot cause a second report.
        // The counters in memory keep running, and the next pause stores the whole run again.
        store_->setBool(QString::fromLatin1(kPendingKey), false);
        store_->remove(QString::fromLatin1(kAverageKey));
        store_->remove(QString::fromLatin1(kMinimumKey));
    } catch (...) {
    }
}

const Provider<FrameRateMonitor> frameRateMonitorProvider{
    "frameRateMonitorProvider", [](Ref& ref) {
        return std::make_shared<FrameRateMonitor>(ref.read(localStoreProvider), ref.read(appLifecycleProvider).get());
    }};

}  // namespace pelvaro

#include "moc_frame_rate_monitor.cpp"
