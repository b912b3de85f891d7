/*
 * Gives each API call its client, token and fixed headers, logs it, and decides what becomes of a
 * failure. A step hands control on through its continuation: next passes the request, response or
 * error along, while resolve turns a failure into a success. The error step may renew the session
 * or wait and then send the same shared request again, so whatever it must remember between
 * attempts is kept in request->extra. Those marks are what keep renewals and retries from going
 * round without end.
 */
#include "services/api_interceptors.h"

#include "services/api_telemetry.h"
#include "services/network_log.h"
#include "services/session_events.h"
#include "services/session_renewal.h"

#include <QTimer>

namespace pelvaro {

void AttachClientInterceptor::onRequest(const ApiRequestPtr& request, RequestContinuation k) {
    request->client = client_;
    k.next(request);
}

void BearerTokenInterceptor::onRequest(const ApiRequestPtr& request, RequestContinuation k) {
    AccessTokenSource* source = tokens_ ? tokens_() : nullptr;
    if (!source) {
        // A repeated call reuses the same request object, so a header set for an earlier attempt
        // has to be taken off.
        request->removeHeader("Authorization");
        k.next(request);
        return;
    }
    // A failing token read must not fail the call: it goes out without a token.
    auto next = std::make_shared<std::function<void(const ApiRequestPtr&)>>(k.next);
    try {
        source->getAccessToken([request, next](std::optional<QString> token) {
            if (token && !token->isEmpty())
                request->setHeader("Authorization", "Bearer " + token->toUtf8());
            else
                request->removeHeader("Authorization");
            (*next)(request);
        });
    } catch (...) {
        request->removeHeader("Authorization");
        (*next)(request);
    }
}

void FixedHeadersInterceptor::onRequest(const ApiRequestPtr& request, RequestContinuation k) {
    // Without a getter the header is still set, with an empty value.
    request->setHeader("X-Server-Secret-Key", (serverKey_ ? serverKey_() : QString()).toUtf8());
    request->setHeader("X-Client-Trace-Id", (traceId_ ? traceId_() : QString()).toUtf8());
    k.next(request);
}

void LoggingInterceptor::onRequest(const ApiRequestPtr& request, RequestContinuation k) {
    if (telemetry_) telemetry_->logRequest(*request);
    k.next(request);
}

void LoggingInterceptor::onResponse(const ApiResponse& response, ResponseContinuation k) {
    if (telemetry_) telemetry_->logResponse(response);
    k.next(response);
}

void LoggingInterceptor::onError(const ApiError& error, ErrorContinuation k) {
    if (telemetry_) telemetry_->logError(error);
    k.next(error);
}

QString bearerTokenOf(const ApiRequest& request) {
    const auto header = request.header("Authorization");
    if (!header || !header->startsWith("Bearer ")) return {};
    // Seven is the length of "Bearer ", so "Bearer abc" gives "abc". The prefix test is
    // case-sensitive.
    return QString::fromUtf8(header->mid(7));
}

void ErrorHandlingInterceptor::onResponse(const ApiResponse& response, ResponseContinuation k) {
    // A token the server answered with is one it accepts.
    if (response.request && renewal_)
        if (const QString token = bearerTokenOf(*response.request); !token.isEmpty())
            if (SessionRenewal* renewal = renewal_()) renewal->noteAccepted(token);
    k.next(response);
}

// On false, k has not been used and the caller must settle the error itself; on true the caller
// must return at once, or the call would be settled twice.
bool ErrorHandlingInterceptor::renewAfter401(const ApiError& error, ErrorContinuation& k) {
    const ApiRequestPtr& request = error.request;
    SessionRenewal* renewal = renewal_ ? renewal_() : nullptr;
    if (!renewal || !renewal->canRenew()) return false;
    // The sign-in endpoints answer 401 for wrong credentials: no session to renew there.
    if (request->path.startsWith(QLatin1String("/api/auth/"))) return false;
    // The mark stays on the request, so a second 401 after the repeat is reported instead of
    // starting another renewal.
    if (request->extra.value("sessionRenewed").toBool()) return false;
    // The refused token is read off the request itself, since the stored one may have changed
    // while the call was under way.
    const QString stale = bearerTokenOf(*request);
    if (stale.isEmpty()) return false;
    // Set before the renewal starts, because the repeated call can come back through this same
    // check.
    request->extra["sessionRenewed"] = true;
    ApiClient* via = request->client ? request->client.data() : client_.data();
    if (!via) return false;
    if (telemetry_ && telemetry_->logger()) {
        try {
            telemetry_->logger()->log({"warning", "api_auth_401_renewing", request->path, 401, Json::object()});
        } catch (...) {
        }
    }
    // The renewal finishes later; the guarded pointer turns null if the client is destroyed
    // meanwhile, and the call then fails with its original 401.
    QPointer<ApiClient> target(via);
    auto telemetry = telemetry_;
    renewal->renew(stale, QStringLiteral("REST 401 ") + request->method + u' ' + request->path,
                   [target, request, error, k, telemetry](bool renewed) {
                       if (!renewed || !target) {
                           if (telemetry) telemetry->reportFailure(error, "auth_401");
                           k.next(error);
                           return;
                       }
                       // Once more, with the new token (the bearer step reads it again).
                       target->send(request, [k](const ApiOutcome& outcome) {
                           if (outcome.ok())
                               k.resolve(outcome.response());
                           else
                               k.next(outcome.error());
                       });
                   });
    return true;
}

// The order of the branches matters. A 401 is first offered to the renewal and only reported when
// that declines; retryable network errors come next; whatever is left is terminal. Errors without
// a request and health checks pass straight through, with no retry and no report.
void ErrorHandlingInterceptor::onError(const ApiError& error, ErrorContinuation k) {
    const ApiRequestPtr& request = error.request;
    if (!request || isHealthPath(request->path)) {
        k.next(error);
        return;
    }
    if (error.response && error.response->status == 401 && renewAfter401(error, k)) return;
    // Both helpers hold the telemetry pointer by value instead of this, because report is copied
    // into the delayed retry.
    auto report = [telemetry = telemetry_](const ApiError& e, const QString& type) {
        if (telemetry) telemetry->reportFailure(e, type);
    };
    auto log = [telemetry = telemetry_](NetworkLogRecord record) {
        if (!telemetry || !telemetry->logger()) return;
        try {
            telemetry->logger()->log(record);
        } catch (...) {
        }
    };

    if (error.response && error.response->status == 401) {
        log({"warning", "api_auth_401_no_refresh", request->path, 401, Json::object()});
        report(error, "auth_401");
        k.next(error);
        return;
    }

    if (isRetryableNetworkError(error)) {
        // Once a request has used up its retries, sending the same object again brings no new
        // attempts, event or report from here.
        if (request->extra.value("networkRetryExhausted").toBool()) {
            k.next(error);
            return;
        }
        const int n = request->extra.value("networkRetryCount", 0).toInt();
        // n counts the retries already started, so a read is sent at most three times: the first
        // attempt and two repeats.
        if (n >= 2) {
            // Has to be set before the report below, since reportFailure drops a retryable error
            // that lacks this mark.
            request->extra["networkRetryExhausted"] = true;
            if (!request->extra.value("networkErrorEmitted").toBool()) {
                request->extra["networkErrorEmitted"] = true;
                log({"error", "network_retry_exhausted", request->path, std::nullopt, Json::object()});
                if (sessionEvents_) sessionEvents_->emitNetworkError();
            }
            report(error, "terminal");
            k.next(error);
            return;
        }
        // Stored before the repeat goes out, so that a failure of the repeat reads the raised
        // count.
        request->extra["networkRetryCount"] = n + 1;
        ApiClient* via = request->client ? request->client.data() : client_.data();
        if (!via) {
            report(error, "terminal");
            k.next(error);
            return;
        }
        QPointer<ApiClient> target(via);
        // The wait doubles with each retry: with a base of 300, n = 0 waits 300 ms and n = 1 waits
        // 600 ms.
        const int delayMs = retryBaseDelayMs_ * (1 << n);
        auto retry = [target, request, error, k, report] {
            if (!target) {
                k.next(error);
                return;
            }
            target->send(request, [error, k, report](const ApiOutcome& outcome) {
                if (outcome.ok()) {
                    k.resolve(outcome.response());
                } else {
                    report(error, "terminal");
                    // The caller gets the error of this attempt, not the one the repeat ended
                    // with.
                    k.next(error);
                }
            });
        };
        if (retryTimer_)
            retryTimer_(delayMs, via, std::move(retry));
        else
            QTimer::singleShot(delayMs, via, std::move(retry));
        return;
    }

    report(error, "terminal");
    k.next(error);
}

// Tokens, server key, trace id and renewal are passed as functions and asked when a request needs
// them, so a value that changes later is picked up without installing the chain again.
void installApiInterceptors(ApiClient& client, const ApiClientWiring& wiring) {
    client.addInterceptor(std::make_shared<AttachClientInterceptor>(&client));
    client.addInterceptor(std::make_shared<BearerTokenInterceptor>(wiring.tokens));
    client.addInterceptor(std::make_shared<FixedHeadersInterceptor>(wiring.serverKey, wiring.traceId));
    client.addInterceptor(std::make_shared<LoggingInterceptor>(wiring.telemetry));
    client.addInterceptor(
        std::make_shared<ErrorHandlingInterceptor>(&client, wiring.telemetry, wiring.sessionEvents,
                                                   wiring.retryBaseDelayMs, wiring.renewal, wiring.retryTimer));
}

}  // namespace pelvaro
