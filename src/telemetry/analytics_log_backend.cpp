/*
 * Writes analytics calls as info-level log records whose meta carries the values, and supplies the
 * provider override that decides whether this happens. Events use one record name; user id and
 * user properties share another and differ by their meta keys.
 */
#include "telemetry/analytics_log_backend.h"

#include "core/log_fields.h"
#include "services/network_providers.h"

namespace pelvaro {

namespace {

// An absent value becomes JSON null, so a cleared user id still leaves a record with its key.
Json optionalText(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(nullptr); }

}  // namespace

void LogAnalyticsBackend::logEvent(const QString& name, const Json& parameters) {
    LogFields fields;
    fields.meta = Json{{"name", name.toStdString()}, {"params", parameters}};
    logger_->info(QStringLiteral("analytics_event"), fields);
}

void LogAnalyticsBackend::setUserId(const std::optional<QString>& userId) {
    LogFields fields;
    fields.meta = Json{{"user_id", optionalText(userId)}};
    logger_->info(QStringLiteral("analytics_user"), fields);
}

void LogAnalyticsBackend::setUserProperty(const QString& name, const std::optional<QString>& value) {
    LogFields fields;
    fields.meta = Json{{"property", name.toStdString()}, {"value", optionalText(value)}};
    logger_->info(QStringLiteral("analytics_user"), fields);
}

Override analyticsWithEventLog() {
    return analyticsProvider.overrideWith([](Ref& ref) {
        const bool ready = ref.watch(firebaseReadyProvider);
        // The setting is read only once start-up is ready; if either says no, the service gets no
        // log back end.
        if (!ready || !ref.read(deploymentSettingsProvider)->logsAnalyticsEvents())
            return std::make_shared<AppAnalytics>();
        return std::make_shared<AppAnalytics>(
            std::make_shared<LogAnalyticsBackend>(ref.read(loggerProvider(QStringLiteral("Analytics")))));
    });
}

}  // namespace pelvaro
