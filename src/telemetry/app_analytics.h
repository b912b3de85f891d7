#pragma once

#include <QString>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelvaro {

// Where analytics events finally go. The real service backend may throw on names
// or parameters it rejects; AppAnalytics swallows that.
class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual void logEvent(const QString& name, const nlohmann::ordered_json& parameters) = 0;
};

// Keeps every event in memory: the backend until a real analytics service exists, and the tests' probe.
class RecordingAnalyticsBackend : public AnalyticsBackend {
public:
    struct Event {
        QString name;
        nlohmann::ordered_json parameters;
    };
    void logEvent(const QString& name, const nlohmann::ordered_json& parameters) override {
        events.push_back({name, parameters});
    }
    std::vector<Event> named(const QString& name) const;
    std::vector<Event> events;
};

class AppAnalytics {
public:
    explicit AppAnalytics(std::shared_ptr<AnalyticsBackend> backend = nullptr) : backend_(std::move(backend)) {}

    bool available() const { return backend_ != nullptr; }
    // Text parameters are cut to 100 characters; nothing happens without a backend.
    void logEvent(const QString& name, const nlohmann::ordered_json& parameters);
    static QString clipParameter(const QString& text);

private:
    std::shared_ptr<AnalyticsBackend> backend_;
};

}  // namespace pelvaro
