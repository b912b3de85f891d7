#pragma once

// Records the peak resident memory of the process (sampled every 2 s) with the
// screen shown at the time, and reports it as "max_ram_usage" when the app is
// paused or detached.

#include "core/app_analytics.h"
#include "core/provider_container.h"
#include "shell/app_lifecycle.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

class MemoryUsageMonitor : public QObject {
    Q_OBJECT
public:
    // Resident memory of the process in bytes, none when it cannot be read.
    using ResidentBytesReader = std::function<std::optional<qint64>()>;

    MemoryUsageMonitor(std::shared_ptr<AppAnalytics> analytics, AppLifecycle* lifecycle,
                       ResidentBytesReader reader = &MemoryUsageMonitor::readResidentBytes, int intervalMs = 2000,
                       QObject* parent = nullptr);

    static std::optional<qint64> readResidentBytes();

    // One sample: whole megabytes; a new peak takes the current screen.
    void sample();
    void onLifecycle(AppLifecycleState state);
    // The router's navigation observer reports the shown screen here.
    void setCurrentScreen(const QString& screen);
    // The analytics service rebuilt after the monitor was made.
    void setAnalytics(std::shared_ptr<AppAnalytics> analytics) { analytics_ = std::move(analytics); }

    int peakMegabytes() const { return peakMegabytes_; }
    QString peakScreen() const { return peakScreen_; }
    QString currentScreen() const { return currentScreen_; }
    int intervalMs() const { return timer_.interval(); }

private:
    std::shared_ptr<AppAnalytics> analytics_;
    ResidentBytesReader reader_;
    QTimer timer_;
    int peakMegabytes_ = 0;
    QString peakScreen_ = QStringLiteral("unknown");
    QString currentScreen_ = QStringLiteral("unknown");
};

// The one monitor. The router makes it early, usually before analytics is
// ready, so it follows each new analytics service instead of keeping the first.
inline const Provider<MemoryUsageMonitor> memoryUsageMonitorProvider{
    "memoryUsageMonitorProvider", [](Ref& ref) {
        auto monitor =
            std::make_shared<MemoryUsageMonitor>(ref.read(analyticsProvider), ref.read(appLifecycleProvider).get());
        MemoryUsageMonitor* raw = monitor.get();
        ref.listen(analyticsProvider, [raw](const std::shared_ptr<AppAnalytics>& next) { raw->setAnalytics(next); });
        return monitor;
    }};

}  // namespace pelvaro
