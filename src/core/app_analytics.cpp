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

void AppAnalytics::logFirstOpenDuration(qint64 milliseconds) const {
    logEvent(QStringLiteral("first_open_duration"), {{"duration_ms", milliseconds}});
}

void AppAnalytics::logStartupMilestone(const QString& sessionId, const QString& step, const QString& status,
                                       qint64 elapsedMs, const std::optional<QString>& detail) const {
    Json parameters{{"startup_session_id", sessionId.toStdString()},
                    {"step", step.toStdString()},
                    {"status", status.toStdString()},
                    {"elapsed_ms", elapsedMs}};
    if (detail) parameters["detail"] = detail->toStdString();
    logEvent(QStringLiteral("startup_milestone"), parameters);
}

void AppAnalytics::setUserId(const std::optional<QString>& userId) const {
    if (!backend_) return;
    try {
        backend_->setUserId(userId);
    } catch (...) {
        consolePrint(QStringLiteral("[AppAnalytics] setUserId failed"));
    }
}

void AppAnalytics::setUserProperty(const QString& name, const std::optional<QString>& value) const {
    if (!backend_) return;
    try {
        backend_->setUserProperty(name, value);
    } catch (...) {
        consolePrint(QStringLiteral("[AppAnalytics] setUserProperty ") + name + QStringLiteral(" failed"));
    }
}

}  // namespace pelvaro
