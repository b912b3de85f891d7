#pragma once

#include "services/access_token_source.h"
#include "services/http_client.h"

#include <functional>
#include <memory>

namespace pelvaro {

class ApiTelemetry;
class SessionEventService;
class SessionRenewal;

// 1: remembers the sending client so a retry goes out through it.
class AttachClientInterceptor : public ApiInterceptor {
public:
    explicit AttachClientInterceptor(ApiClient* client) : client_(client) {}
    void onRequest(const ApiRequestPtr& request, RequestContinuation k) override;

private:
    QPointer<ApiClient> client_;
};

// 2: "Authorization: Bearer <token>" when a token is stored; without one the request still goes.
class BearerTokenInterceptor : public ApiInterceptor {
public:
    explicit BearerTokenInterceptor(std::function<AccessTokenSource*()> tokens) : tokens_(std::move(tokens)) {}
    void onRequest(const ApiRequestPtr& request, RequestContinuation k) override;

private:
    std::function<AccessTokenSource*()> tokens_;
};

// 3: the shared server key and the client trace id.
class FixedHeadersInterceptor : public ApiInterceptor {
public:
    FixedHeadersInterceptor(std::function<QString()> serverKey, std::function<QString()> traceId)
        : serverKey_(std::move(serverKey)), traceId_(std::move(traceId)) {}
    void onRequest(const ApiRequestPtr& request, RequestContinuation k) override;

private:
    std::function<QString()> serverKey_;
    std::function<QString()> traceId_;
};

// 4: one structured record per request, response and error.
class LoggingInterceptor : public ApiInterceptor {
public:
    explicit LoggingInterceptor(std::shared_ptr<ApiTelemetry> telemetry) : telemetry_(std::move(telemetry)) {}
    void onRequest(const ApiRequestPtr& request, RequestContinuation k) override;
    void onResponse(const ApiResponse& response, ResponseContinuation k) override;
    void onError(const ApiError& error, ErrorContinuation k) override;

private:
    std::shared_ptr<ApiTelemetry> telemetry_;
};

// 5: a 401 on a call that carried a token renews the session once (one
// silent sign-in, see SessionRenewal) and repeats the call once with the new
// token; 401 reporting; the retry of reads that failed for network reasons.
class ErrorHandlingInterceptor : public ApiInterceptor {
public:
    // Runs `fire` on `context` after `delayMs`; none: a single-shot QTimer.
    using RetryTimer = std::function<void(int delayMs, QObject* context, std::function<void()> fire)>;

    // `sessionEvents` hears of reads that failed for good; none: nobody is told.
    // `renewal` is asked when a 401 comes; none (or none installed): the 401 stands.
    ErrorHandlingInterceptor(ApiClient* client, std::shared_ptr<ApiTelemetry> telemetry,
                             std::shared_ptr<SessionEventService> sessionEvents, int retryBaseDelayMs = 300,
                             std::function<SessionRenewal*()> renewal = {}, RetryTimer retryTimer = {})
        : client_(client), telemetry_(std::move(telemetry)), sessionEvents_(std::move(sessionEvents)),
          retryBaseDelayMs_(retryBaseDelayMs), renewal_(std::move(renewal)), retryTimer_(std::move(retryTimer)) {}
    void onResponse(const ApiResponse& response, ResponseContinuation k) override;
    void onError(const ApiError& error, ErrorContinuation k) override;

private:
    // True when the 401 was handed to the renewal (which then settles `k`).
    bool renewAfter401(const ApiError& error, ErrorContinuation& k);

    QPointer<ApiClient> client_;
    std::shared_ptr<ApiTelemetry> telemetry_;
    std::shared_ptr<SessionEventService> sessionEvents_;
    int retryBaseDelayMs_;
    std::function<SessionRenewal*()> renewal_;
    RetryTimer retryTimer_;
};

// The token a request carried ("Authorization: Bearer <token>"); empty without one.
QString bearerTokenOf(const ApiRequest& request);

struct ApiClientWiring {
    std::function<AccessTokenSource*()> tokens;
    std::function<QString()> serverKey;
    std::function<QString()> traceId;
    std::shared_ptr<ApiTelemetry> telemetry;
    int retryBaseDelayMs = 300;
    std::shared_ptr<SessionEventService> sessionEvents;
    std::function<SessionRenewal*()> renewal;
    ErrorHandlingInterceptor::RetryTimer retryTimer;
};

// Installs the five interceptors in their fixed order.
void installApiInterceptors(ApiClient& client, const ApiClientWiring& wiring);

}  // namespace pelvaro
