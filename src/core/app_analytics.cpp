#include "core/app_analytics.h"

#include "core/structured_logger.h"

namespace pelvaro {

Json AppAnalytics::clipParameters(const Json& parameters) {
    Json out = Json::object();
    if (!parameters.is_object()) return out;
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        if (it->is_string()) {
            const QString text = QString::fromStdString(it->get<std::string>());
            out[it.key()] = text.size() > 100 ? text.left(100).toStdString() : it->get<std::string>();
        } else {
            out[it.key()] = *it;
        }
    }
    return out;
}

void AppAnalytics::logEvent(const QString& name, const Json& parameters) const {
    if (!backend_) return;
    try {
        backend_->logEvent(name, clipParameters(parameters));
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("[AppAnalytics] event ") + name + QStringLiteral(" failed: ") +
                     QString::fromUtf8(e.what()));
    } catch (...) {
        consolePrint(QStringLiteral("[AppAnalytics] event ") + name + QStringLiteral(" failed"));
    }
}

void AppAnalytics::logMaxRamUsage(int megabytes, const QString& screenName) const {
    logEvent(QStringLiteral("max_ram_usage"), {{"max_rss_mb", megabytes}, {"screen_name", screenName.toStdString()}});
}

}  // namespace pelvaro
