#pragma once

// The analytics service: one operation per event, each doing nothing when no
// analytics backend is available and never failing into its caller.

#include "core/analytics_startup.h"
#include "core/json_reader.h"
#include "core/provider_container.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Recorded events keep their parameters by value, and logEvent defaults them.
#include <nlohmann/json.hpp>

namespace pelvaro {

// Where events go (the analytics SDK when there is one). May throw on names or
// parameters it rejects.
class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual void logEvent(const QString& name, const Json& parameters) = 0;
    virtual void setUserId(const std::optional<QString>& userId) { (void)userId; }
    virtual void setUserProperty(const QString& name, const std::optional<QString>& value) {
        (void)name;
        (void)value;
    }
};

// Keeps what it is given (tests and the developer pages).
class RecordingAnalyticsBackend : public AnalyticsBackend {
public:
    struct Event {
        QString name;
        Json parameters;
    };
    void logEvent(const QString& name, const Json& parameters) override { events.push_back({name, parameters}); }
    void setUserId(const std::optional<QString>& id) override { userId = id; }
    void setUserProperty(const QString& name, const std::optional<QString>& value) override {
        userProperties.emplace_back(name, value);
    }
    std::vector<Event> events;
    std::optional<QString> userId;
    std::vector<std::pair<QString, std::optional<QString>>> userProperties;
};

class AppAnalytics {
public:
    explicit AppAnalytics(std::shared_ptr<AnalyticsBackend> backend = {}) : backend_(std::move(backend)) {}

    bool isAvailable() const { return backend_ != nullptr; }
    AnalyticsBackend* backend() const { return backend_.get(); }

    // Sends an event; text parameters are cut to 100 characters; errors are swallowed.
    void logEvent(const QString& name, const Json& parameters = Json::object()) const;

    // "max_ram_usage" {"max_rss_mb", "screen_name"}.
    void logMaxRamUsage(int megabytes, const QString& screenName) const;

    // "first_open_duration" {"duration_ms"}.
    void logFirstOpenDuration(qint64 milliseconds) const;
    // "startup_milestone" {"startup_session_id", "step", "status", "elapsed_ms", "detail" when present}.
    void logStartupMilestone(const QString& sessionId, const QString& step, const QString& status, qint64 elapsedMs,
                             const std::optional<QString>& detail = std::nullopt) const;
    // The signed-in user's id and properties; errors are swallowed.
    void setUserId(const std::optional<QString>& userId) const;
    void setUserProperty(const QString& name, const std::optional<QString>& value) const;

    static Json clipParameters(const Json& parameters);

private:
    std::shared_ptr<AnalyticsBackend> backend_;
};

// The one AppAnalytics, rebuilt when the analytics start-up becomes ready. No
// SDK is linked here, so it has no backend unless start-up or a test gives one.
inline const Provider<AppAnalytics> analyticsProvider{"analyticsProvider", [](Ref& ref) {
                                                          (void)ref.watch(firebaseReadyProvider);
                                                          return std::make_shared<AppAnalytics>();
                                                      }};

}  // namespace pelvaro
