#pragma once

#include "services/http_client.h"

#include <QString>

#include <functional>
#include <memory>

namespace pelvaro {

class AppAnalytics;
class NetworkLogger;

// Path part of a request path given as a URI reference.
QString requestPathOf(const QString& path);
// Long id-like segments (8+ of [A-Za-z0-9_-]) become ":id".
QString normalizeRoute(const QString& path);
// Id-like segments become ":id<length>", joined without a leading slash.
QString routeSignature(const QString& path);
int routeDepth(const QString& path);
QString endpointGroup(const QString& normalizedRoute);
QString statusFamily(int status);
// The logged form of a request body: secrets and e-mail local parts hidden at
// every depth, lists included.
Json maskApiPayload(const Json& body);
QString maskFormData(const MultipartForm& form);
bool isHealthPath(const QString& path);
bool isRetryableNetworkError(const ApiError& error);
bool isExpectedClaimFailure(const ApiError& error);

// Writes "api_call" / "api_error" records and sends "api_request_failed".
class ApiTelemetry {
public:
    ApiTelemetry(std::shared_ptr<NetworkLogger> logger, std::function<AppAnalytics*()> analytics,
                 std::function<QString()> traceId);

    void logRequest(const ApiRequest& request);
    void logResponse(const ApiResponse& response);
    void logError(const ApiError& error);
    void reportFailure(const ApiError& error, const QString& errorType);

    NetworkLogger* logger() const { return logger_.get(); }

private:
    std::shared_ptr<NetworkLogger> logger_;
    std::function<AppAnalytics*()> analytics_;
    std::function<QString()> traceId_;
};

}  // namespace pelvaro
