#include "telemetry/frame_rate_monitor.h"

#include <algorithm>

namespace pelvaro {

FrameRateMonitor::FrameRateMonitor(std::shared_ptr<LocalStore> store, AppLifecycle* lifecycle, QObject* parent)
    : QObject(parent), store_(std::move(store)), lifecycle_(lifecycle) {}

void FrameRateMonitor::attach(const AppAnalytics& analytics) {
    analytics_ = analytics;
    if (attached_) return;
    attached_ = true;
    if (lifecycle_) connect(lifecycle_, &AppLifecycle::stateChanged, this, &FrameRateMonitor::onLifecycle);
    reportPending();
}

void FrameRateMonitor::onTimings(const std::vector<FrameTiming>& batch) {
    for (const FrameTiming& frame : batch) {
        const double ms = std::max(1.0, double(frame.finishUs - frame.startUs) / 1000.0);
        const double rate = std::min(60.0, 1000.0 / ms);
        ++count_;
        sum_ += rate;
        // The first frames (shaders, fonts, first layout) say nothing about the machine.
        if (count_ > 10 && rate < minimum_) minimum_ = rate;
    }
    if (count_ > 0 && count_ % kPersistEvery == 0) persist();
}

void FrameRateMonitor::onLifecycle(AppLifecycleState state) {
    if (state != AppLifecycleState::paused && state != AppLifecycleState::detached) return;
    persist();
    reportPending();
}

void FrameRateMonitor::persist() {
    if (count_ == 0 || !store_) return;
    try {
        store_->setDouble(QString::fromLatin1(kAverageKey), sum_ / double(count_));
        store_->setDouble(QString::fromLatin1(kMinimumKey), minimum_);
        store_->setBool(QString::fromLatin1(kPendingKey), true);
    } catch (...) {
        // The next persist tries again.
    }
}

void FrameRateMonitor::reportPending() {
    if (!store_) return;
    try {
        if (store_->getBool(QString::fromLatin1(kPendingKey)) != true) return;
        const auto average = store_->getDouble(QString::fromLatin1(kAverageKey));
        const auto minimum = store_->getDouble(QString::fromLatin1(kMinimumKey));
        // Kept pending for a service that can send it.
        if (!average || !minimum || !analytics_ || !analytics_->isAvailable()) return;
        analytics_->logFpsStats(*average, *minimum);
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
