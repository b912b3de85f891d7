/*
 * Samples the process's resident memory on a timer, keeps the highest value with the screen shown
 * then, and logs it when the app is paused or detached. Each report clears the peak, so the next
 * one covers only the time since.
 */
#include "shell/memory_usage_monitor.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace pelvaro {

MemoryUsageMonitor::MemoryUsageMonitor(std::shared_ptr<AppAnalytics> analytics, AppLifecycle* lifecycle,
                                       ResidentBytesReader reader, int intervalMs, QObject* parent)
    : QObject(parent), analytics_(std::move(analytics)), reader_(std::move(reader)) {
    if (lifecycle) connect(lifecycle, &AppLifecycle::stateChanged, this, &MemoryUsageMonitor::onLifecycle);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &MemoryUsageMonitor::sample);
    timer_.start();
}

std::optional<qint64> MemoryUsageMonitor::readResidentBytes() {
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return static_cast<qint64>(counters.WorkingSetSize);
    return std::nullopt;
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return std::nullopt;
    bool ok = false;
    // The second field counts resident pages, not bytes: 25600 pages of 4096 bytes give 104857600
    // bytes, which sample() turns into 100 MB.
    const qint64 pages = fields[1].toLongLong(&ok);
    if (!ok) return std::nullopt;
    return pages * static_cast<qint64>(sysconf(_SC_PAGESIZE));
#endif
}

void MemoryUsageMonitor::sample() {
    const auto bytes = reader_ ? reader_() : std::nullopt;
    if (!bytes) return;
    const int megabytes = static_cast<int>(*bytes / 1048576);
    // An equal reading keeps the screen that reached the peak first.
    if (megabytes > peakMegabytes_) {
        peakMegabytes_ = megabytes;
        peakScreen_ = currentScreen_;
    }
}

void MemoryUsageMonitor::onLifecycle(AppLifecycleState state) {
    if (state != AppLifecycleState::paused && state != AppLifecycleState::detached) return;
    // Zero means no peak since the last report, so a detach right after a pause logs nothing more
    // unless a sample came between.
    if (peakMegabytes_ <= 0) return;
    if (analytics_) analytics_->logMaxRamUsage(peakMegabytes_, peakScreen_);
    peakMegabytes_ = 0;
}

void MemoryUsageMonitor::setCurrentScreen(const QString& screen) {
    currentScreen_ = screen.isEmpty() ? QStringLiteral("unknown") : screen;
}

}  // namespace pelvaro

#include "moc_memory_usage_monitor.cpp"
