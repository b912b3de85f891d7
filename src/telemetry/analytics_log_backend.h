#pragma once

// An analytics back end that writes every event as a structured log record
// (logger "Analytics", event "analytics_event", meta {"name", "params"}) and
// the identity as "analytics_user". Chosen by the deployment setting
// "analytics/log_events"; without it no event goes anywhere.

#include "core/app_analytics.h"
#include "core/provider_container.h"
#include "core/structured_logger.h"

#include <memory>

namespace pelvaro {

class LogAnalyticsBackend : public AnalyticsBackend {
public:
    explicit LogAnalyticsBackend(std::shared_ptr<StructuredLogger> logger) : logger_(std::move(logger)) {}

    void logEvent(const QString& name, const Json& parameters) override;
    void setUserId(const std::optional<QString>& userId) override;
    void setUserProperty(const QString& name, const std::optional<QString>& value) override;

private:
    std::shared_ptr<StructuredLogger> logger_;
};

// analyticsProvider with the log back end for each service built while the
// analytics start-up is ready and the deployment asks for it.
Override analyticsWithEventLog();

}  // namespace pelvaro
