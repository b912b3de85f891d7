#pragma once

// Milestones of one application start with the milliseconds since it began.
// Every milestone is also kept in the key-value store until an analytics
// service with a backend takes it, so records of starts without analytics are
// sent by a later one.

#include "core/local_store.h"
#include "core/provider_container.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace pelvaro {

class AppAnalytics;

struct StartupMilestone {
    QString sessionId;
    QString step;
    QString status;
    qint64 elapsedMs = 0;
    qint64 createdAtMs = 0;
    std::optional<QString> detail;

    nlohmann::ordered_json toJson() const;
    // None unless the texts are texts and the numbers whole numbers.
    static std::optional<StartupMilestone> fromJson(const nlohmann::ordered_json& json);
    bool operator==(const StartupMilestone&) const = default;
};

class StartupTelemetry {
public:
    static constexpr const char* kPendingKey = "startup.telemetry.pending.v1";
    static constexpr int kMaxRecords = 80;

    // `epochMs` is the wall clock of the records (tests fix it).
    explicit StartupTelemetry(std::shared_ptr<LocalStore> store, std::function<qint64()> epochMs = {});

    // Opens the session once and marks "bootstrap_begin".
    void start();
    // Records one milestone (opening the session first when needed); never fails.
    void mark(const QString& step, const QString& status = QStringLiteral("ok"),
              const std::optional<QString>& detail = std::nullopt, std::optional<qint64> elapsedMs = std::nullopt);
    // Sends what is pending, stored and of this run, then clears it; nothing
    // happens while the service has no backend.
    void flushToAnalytics(const AppAnalytics& analytics);

    QString sessionId() const { return sessionId_; }
    const std::vector<StartupMilestone>& records() const { return records_; }
    // Milliseconds since the session started (0 before).
    qint64 elapsedMs() const { return stopwatch_.isValid() ? stopwatch_.elapsed() : 0; }

    // Characters outside [A-Za-z0-9_./:-] become "_", runs of "_" one, then cut to `limit`.
    static QString sanitize(const QString& text, int limit);
    // Stored and run records deduplicated by session|step|status|elapsed (a later
    // one replaces the earlier's value, keeping its place), sorted by creation, last 80.
    static std::vector<StartupMilestone> merge(std::vector<StartupMilestone> stored,
                                               const std::vector<StartupMilestone>& run);
    std::vector<StartupMilestone> loadPending() const;
    void persistPending();
    // While held, records stay in memory only; releasing stores what is
    // pending. Start-up holds them until its first frame, which a synced
    // write of the store would otherwise keep waiting.
    void holdWrites(bool hold);

private:
    std::shared_ptr<LocalStore> store_;
    std::function<qint64()> epochMs_;
    QString sessionId_;
    QElapsedTimer stopwatch_;
    std::vector<StartupMilestone> records_;
    bool held_ = false;
    bool unwritten_ = false;
};

// The process's start-up telemetry, over the container's key-value store
// (start-up hands in the one it opened before the container existed).
extern const Provider<StartupTelemetry> startupTelemetryProvider;

// What other telemetry parts attach when the analytics service is (re)built;
// empty until they exist.
struct TelemetryHooks {
    std::function<void(const AppAnalytics&)> attachFrameRateMonitor;
};

inline const Provider<TelemetryHooks> telemetryHooksProvider{
    "telemetryHooksProvider", [](Ref&) { return std::make_shared<TelemetryHooks>(); }};

}  // namespace pelvaro
