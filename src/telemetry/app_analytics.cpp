/*
 * Cuts long text parameters on a copy and passes the event to the backend, so the caller's JSON
 * stays unchanged and a throwing backend goes unnoticed.
 */
#include "telemetry/app_analytics.h"

namespace pelvaro {

std::vector<RecordingAnalyticsBackend::Event> RecordingAnalyticsBackend::named(const QString& name) const {
    std::vector<Event> out;
    for (const auto& e : events)
        if (e.name == name) out.push_back(e);
    return out;
}

QString AppAnalytics::clipParameter(const QString& text) { return text.size() > 100 ? text.left(100) : text; }

void AppAnalytics::logEvent(const QString& name, const nlohmann::ordered_json& parameters) {
    if (!backend_) return;
    nlohmann::ordered_json clipped = nlohmann::ordered_json::object();
    // Anything but an object is sent as {}, with the event kept.
    if (parameters.is_object()) {
        for (auto it = parameters.begin(); it != parameters.end(); ++it) {
            // Only top-level texts are cut: 130 characters become 100, while strings inside arrays
            // or nested objects pass whole.
            if (it.value().is_string())
                clipped[it.key()] = clipParameter(QString::fromStdString(it.value().get<std::string>())).toStdString();
            else
                clipped[it.key()] = it.value();
        }
    }
    try {
        backend_->logEvent(name, clipped);
    } catch (...) {
        // Analytics never breaks the caller.
    }
}

}  // namespace pelvaro
