/*
 * Turns requests, responses and errors into structured log records, and final failures into an
 * analytics event. Paths are reduced on the way: the query is dropped, id-like segments are folded
 * so that calls differing only in their ids count as one route, and the endpoint group is derived
 * from that folded route. The predicates for health paths, retryable errors and expected claim
 * refusals decide what is left out of the failure report. An exception from the logger or from
 * analytics is swallowed, so it cannot change the call it describes.
 */
#include "services/api_telemetry.h"

#include "core/app_analytics.h"
#include "core/log_masking.h"
#include "services/network_log.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace pelvaro {

namespace {

std::string str(const QString& text) { return text.toStdString(); }

// A string comes back without its JSON quotes, anything else as compact JSON, so the number 42
// gives "42". The replace handler keeps dump from throwing on invalid UTF-8.
QString textOf(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<QString> apiCodeOf(const std::optional<ApiResponse>& response) {
    if (!response || !response->data.is_object()) return std::nullopt;
    const auto it = response->data.find("code");
    if (it == response->data.end() || it->is_null()) return std::nullopt;
    return textOf(*it);
}

std::optional<QString> apiErrorOf(const std::optional<ApiResponse>& response) {
    if (!response || !response->data.is_object()) return std::nullopt;
    // "error" wins over "message", and a null counts as missing: {"error": null, "message":
    // "Full"} gives "Full".
    for (const char* key : {"error", "message"}) {
        const auto it = response->data.find(key);
        if (it != response->data.end() && !it->is_null()) return textOf(*it);
    }
    return std::nullopt;
}

std::optional<Json> payloadOf(const ApiRequest& request) {
    // A form takes precedence over a body and is reduced to its field names; a body is masked but
    // keeps its structure.
    if (request.form) return str(maskFormData(*request.form));
    if (request.body && !request.body->is_null()) return maskApiPayload(*request.body);
    return std::nullopt;
}

}  // namespace

// Drops the query: "/a/b?x=1" gives "/a/b". Text that strict parsing rejects comes back unchanged,
// with any query still in it.
QString requestPathOf(const QString& path) {
    const QUrl url(path, QUrl::StrictMode);
    if (!url.isValid()) return path;
    return url.path();
}

QString normalizeRoute(const QString& path) {
    // The lookahead leaves the next slash unconsumed, so neighbouring ids both match:
    // "/api/abcdefgh/12345678" becomes "/api/:id/:id". Length is the only test besides the
    // character set, so a plain word of eight letters or more is folded too: "/api/auth/register"
    // becomes "/api/auth/:id".
    static const QRegularExpression idSegment(QStringLiteral("/[A-Za-z0-9_-]{8,}(?=/|$)"));
    QString out = requestPathOf(path);
    out.replace(idSegment, QStringLiteral("/:id"));
    return out;
}

// Like normalizeRoute, but keeps the length of each folded segment, which tells apart ids of
// different shapes: "/api/users/abcdefghij" gives "api/users/:id10". Empty segments and the
// leading slash are lost.
QString routeSignature(const QString& path) {
    static const QRegularExpression idLike(QStringLiteral("^[A-Za-z0-9_-]{8,}$"));
    QStringList segments = requestPathOf(path).split('/', Qt::SkipEmptyParts);
    for (auto& segment : segments)
        if (idLike.match(segment).hasMatch()) segment = QStringLiteral(":id%1").arg(segment.size());
    return segments.join('/');
}

int routeDepth(const QString& path) { return int(requestPathOf(path).split('/', Qt::SkipEmptyParts).size()); }

// Expects the folded route. Login is tested before the wider auth prefix, which would otherwise
// take it. Elsewhere the segment after "api" names the group, so "/api/quests/daily/claim" gives
// "quests", while a route outside "api" uses its first segment.
QString endpointGroup(const QString& normalizedRoute) {
    if (normalizedRoute == QLatin1String("/api/auth/login")) return "auth_login";
    if (normalizedRoute.startsWith(QLatin1String("/api/auth/"))) return "auth";
    if (normalizedRoute == QLatin1String("/api/:id/:id")) return "api_id_id";
    const QStringList segments = normalizedRoute.split('/', Qt::SkipEmptyParts);
    if (segments.size() >= 2 && segments[0] == QLatin1String("api")) return segments[1];
    return segments.isEmpty() ? QStringLiteral("unknown") : segments[0];
}

// Integer division keeps the first digit, so 404 gives "4xx"; 0, used when no response came, gives
// "network".
QString statusFamily(int status) {
    return status > 0 ? QStringLiteral("%1xx").arg(status / 100) : QStringLiteral("network");
}

Json maskApiPayload(const Json& body) { return maskSensitive(body); }

QString maskFormData(const MultipartForm& form) {
    QStringList fields, files;
    for (const auto& field : form.fields) fields.append(field.first);
    for (const auto& file : form.files) files.append(file.field);
    return QStringLiteral("FormData(fields: [%1], files: [%2])").arg(fields.join(", "), files.join(", "));
}

bool isHealthPath(const QString& path) {
    const QString p = requestPathOf(path);
    return p == QLatin1String("/health") || p.endsWith(QLatin1String("/health"));
}

bool isRetryableNetworkError(const ApiError& error) {
    // Only reads are repeated: a write that timed out may already have been applied by the server.
    if (!error.request || error.request->method.toUpper() != QLatin1String("GET")) return false;
    switch (error.kind) {
    case ApiErrorKind::ConnectionTimeout:
    case ApiErrorKind::SendTimeout:
    case ApiErrorKind::ReceiveTimeout:
    case ApiErrorKind::ConnectionError:
        return true;
    default:
        return false;
    }
}

// A 400 counts as an ordinary refusal only if the API itself answered, with "success": false or a
// non-null code; a 400 without either is still reported.
bool isExpectedClaimFailure(const ApiError& error) {
    if (!error.response || error.response->status != 400 || !error.request) return false;
    const Json& body = error.response->data;
    if (!body.is_object()) return false;
    const auto success = body.find("success");
    const auto code = body.find("code");
    const bool refused = (success != body.end() && success->is_boolean() && !success->get<bool>()) ||
                         (code != body.end() && !code->is_null());
    if (!refused) return false;
    const QString route = normalizeRoute(error.request->path);
    // These routes survive normalizeRoute unchanged because each of their segments is shorter than
    // eight characters. A longer segment would have to be compared as ":id".
    return route == QLatin1String("/api/quests/daily/claim") || route == QLatin1String("/api/quests/newbie/claim") ||
           route == QLatin1String("/api/checkin/claim");
}

ApiTelemetry::ApiTelemetry(std::shared_ptr<NetworkLogger> logger, std::function<AppAnalytics*()> analytics,
                           std::function<QString()> traceId)
    : logger_(std::move(logger)), analytics_(std::move(analytics)), traceId_(std::move(traceId)) {}

void ApiTelemetry::logRequest(const ApiRequest& request) {
    if (!logger_) return;
    NetworkLogRecord record{"info", "api_call", request.path, std::nullopt, Json::object()};
    record.meta["method"] = str(request.method.toUpper());
    if (auto payload = payloadOf(request)) record.meta["payload"] = *payload;
    if (!request.query.isEmpty()) {
        Json query = Json::object();
        for (const auto& [key, value] : request.query) query[str(key)] = str(value);
        record.meta["query"] = query;
    }
    try {
        logger_->log(record);
    } catch (...) {
    }
}

void ApiTelemetry::logResponse(const ApiResponse& response) {
    if (!logger_ || !response.request) return;
    NetworkLogRecord record{"info", "api_call", response.request->path, response.status, Json::object()};
    record.meta["method"] = str(response.request->method.toUpper());
    if (!response.data.is_null()) record.meta["response"] = response.data;
    try {
        logger_->log(record);
    } catch (...) {
    }
}

void ApiTelemetry::logError(const ApiError& error) {
    if (!logger_ || !error.request) return;
    const ApiRequest& request = *error.request;
    NetworkLogRecord record{"error", "api_error", request.path, std::nullopt, Json::object()};
    if (error.response) record.httpStatus = error.response->status;
    const QString normalized = normalizeRoute(request.path);
    Json& meta = record.meta;
    meta["method"] = str(request.method.toUpper());
    meta["normalized_route"] = str(normalized);
    meta["route_signature"] = str(routeSignature(request.path));
    meta["route_depth"] = routeDepth(request.path);
    meta["endpoint_group"] = str(endpointGroup(normalized));
    meta["dio_type"] = str(apiErrorKindName(error.kind));
    if (!request.query.isEmpty()) {
        Json keys = Json::array();
        // Only the parameter names go into the error record.
        for (const auto& item : request.query) keys.push_back(str(item.first));
        meta["query_keys"] = keys;
    }
    if (auto code = apiCodeOf(error.response)) meta["api_code"] = str(*code);
    if (auto apiError = apiErrorOf(error.response)) meta["api_error"] = str(*apiError);
    if (auto payload = payloadOf(request)) meta["payload"] = *payload;
    if (error.response && !error.response->data.is_null()) meta["response"] = error.response->data;
    try {
        logger_->log(record);
    } catch (...) {
    }
}

void ApiTelemetry::reportFailure(const ApiError& error, const QString& errorType) {
    try {
        if (!error.request) return;
        const ApiRequest& request = *error.request;
        if (isHealthPath(request.path)) return;
        if (isExpectedClaimFailure(error)) return;
        // A read still being retried is not a failure yet; the error interceptor sets this mark
        // when it gives up.
        if (isRetryableNetworkError(error) && !request.extra.value("networkRetryExhausted").toBool()) return;
        // Asked for at each report, so analytics may become available after this object was built.
        AppAnalytics* analytics = analytics_ ? analytics_() : nullptr;
        if (!analytics || !analytics->isAvailable()) return;

        const QString normalized = normalizeRoute(request.path);
        const int status = error.response ? error.response->status : 0;
        Json p = Json::object();
        p["route"] = str(normalized);
        p["method"] = str(request.method.toUpper());
        p["status_code"] = status;
        p["error_message"] = str(error.message.isEmpty() ? QStringLiteral("Unknown") : error.message);
        p["error_type"] = str(errorType);
        // Present only after a retry was scheduled; a read that gave up after both repeats reports
        // 2.
        if (request.extra.contains("networkRetryCount")) p["retry_count"] = request.extra.value("networkRetryCount").toInt();
        if (traceId_) {
            const QString trace = traceId_();
            if (!trace.isEmpty()) p["trace_id"] = str(trace);
        }
        p["dio_type"] = str(apiErrorKindName(error.kind));
        if (auto code = apiCodeOf(error.response)) p["api_code"] = str(*code);
        if (auto apiError = apiErrorOf(error.response)) p["api_error"] = str(*apiError);
        p["route_signature"] = str(routeSignature(request.path));
        p["route_depth"] = routeDepth(request.path);
        p["status_family"] = str(statusFamily(status));
        QStringList keys;
        for (const auto& item : request.query) keys.append(item.first);
        // Names only, as in "page,size"; a request without a query gets no such entry.
        const QString joined = keys.join(',');
        if (!joined.isEmpty()) p["query_keys"] = str(joined);
        p["endpoint_group"] = str(endpointGroup(normalized));
        analytics->logEvent("api_request_failed", p);
    } catch (...) {
        // A failing report never changes the call's outcome.
    }
}

}  // namespace pelvaro
