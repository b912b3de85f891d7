#pragma once

// Average and lowest frame rate of the whole run, kept in the key-value store
// every 300 frames (so a crash loses little) and reported as "app_fps_stats"
// when the app is paused or closed, or at the next start. The store is
// written off the painting thread: a write waits for the disk, which on a
// busy machine takes longer than several frames.

#include "core/app_analytics.h"
#include "core/local_store.h"
#include "core/provider_container.h"
#include "shell/app_lifecycle.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace pelvaro {

// One frame: when its work began and when it was on screen, in microseconds.
struct FrameTiming {
    qint64 startUs = 0;
    qint64 finishUs = 0;
};

class FrameRateMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kAverageKey = "fps_avg";
    static constexpr const char* kMinimumKey = "fps_min";
    static constexpr const char* kPendingKey = "fps_pending";
    static constexpr int kPersistEvery = 300;

    FrameRateMonitor(std::shared_ptr<LocalStore> store, AppLifecycle* lifecycle, QObject* parent = nullptr);
    // Waits for a write still on its way.
    ~FrameRateMonitor() override;

    // Takes the service (a later call replaces it); the first call also starts
    // listening to the lifecycle and reports what an earlier run left pending.
    void attach(const AppAnalytics& analytics);
    void onTimings(const std::vector<FrameTiming>& batch);
    void onLifecycle(AppLifecycleState state);
    // Writes the figures now, after any write still on its way.
    void persist();
    void reportPending();
    // Returns once the figures handed to the writer are in the store.
    void waitForWrites();

    qint64 frameCount() const { return count_; }
    double averageFps() const { return count_ ? sum_ / double(count_) : 0; }
    double minimumFps() const { return minimum_; }

private:
    std::shared_ptr<LocalStore> store_;
    QPointer<AppLifecycle> lifecycle_;
    std::optional<AppAnalytics> analytics_;
    qint64 count_ = 0;
    double sum_ = 0;
    double minimum_ = 60;
    bool attached_ = false;
    // One thread, so writes land in the order they were made.
    std::unique_ptr<QThreadPool> writer_;
};

extern const Provider<FrameRateMonitor> frameRateMonitorProvider;

}  // namespace pelvaro
