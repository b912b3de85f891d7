/*
 * Sorts failed calls into a few kinds and chooses the words a player sees. An ApiError is judged
 * by its answered status and then its error kind, a plain text by a status number and then by
 * keywords; both routes share one status table. The "HTTP <status>: " prefix written by
 * failureDetail is what the text functions look for, so the two sides must change together. A
 * server's own reason is shown only after passing the filters of humanReason, otherwise the
 * message of the kind is used.
 */
#include "services/failure_text.h"

#include "core/json_reader.h"
#include "services/http_client.h"

#include <QRegularExpression>

namespace pelvaro {

namespace {

// 408 and 504 are time-outs and so count as network failures. Everything not listed is Server,
// including client errors such as 400 and 422.
FailureKind kindOfStatus(int status) {
    if (status == 401 || status == 403) return FailureKind::Auth;
    if (status == 404 || status == 410) return FailureKind::NotFound;
    if (status == 408 || status == 504) return FailureKind::Network;
    return FailureKind::Server;
}

}  // namespace

FailureKind failureKindOf(const ApiError& error) {
    // An answered error status outranks the error kind. Lower statuses go on to the switch: an
    // Unknown error with a 200 response is Unexpected, one without a response is Network.
    if (error.response && error.response->status >= 400) return kindOfStatus(error.response->status);
    switch (error.kind) {
    case ApiErrorKind::ConnectionTimeout:
    case ApiErrorKind::SendTimeout:
    case ApiErrorKind::ReceiveTimeout:
    case ApiErrorKind::ConnectionError:
    case ApiErrorKind::BadCertificate:
    case ApiErrorKind::Cancelled: return FailureKind::Network;
    case ApiErrorKind::BadResponse: return error.response ? FailureKind::Server : FailureKind::Unexpected;
    case ApiErrorKind::Unknown: return error.response ? FailureKind::Unexpected : FailureKind::Network;
    }
    return FailureKind::Unexpected;
}

QString failureMessage(const ApiError& error) { return failureMessage(failureKindOf(error)); }

QString failureDetail(const ApiError& error) {
    if (error.response && error.response->status >= 400)
        return QStringLiteral("HTTP %1: ").arg(error.response->status) + error.message;
    return apiErrorKindName(error.kind) + QStringLiteral(": ") + error.message;
}

FailureKind failureKindOfText(const QString& detail) {
    // Takes the number after any of the three words, so "status code: 404" matches from "code".
    // The word boundary keeps "code 4041" out.
    static const QRegularExpression status(QStringLiteral("(?:HTTP|status|code)\\s*:?\\s*([45]\\d\\d)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const auto m = status.match(detail); m.hasMatch()) return kindOfStatus(m.captured(1).toInt());
    const auto has = [&detail](const char* word) {
        return detail.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    // The first group that matches wins, so the order is part of the result: "connection to server
    // lost" is Network because "connection" is tested before "server".
    if (has("UNAUTHORIZED") || has("FORBIDDEN") || has("INVALID_TOKEN") || has("TOKEN_EXPIRED") ||
        has("authentication") || has("auth_"))
        return FailureKind::Auth;
    if (has("NOT_FOUND") || has("not found")) return FailureKind::NotFound;
    if (has("timeout") || has("timed out") || has("time-out") || has("network") || has("SocketException") ||
        has("connection") || has("host"))
        return FailureKind::Network;
    if (has("server") || has("INTERNAL") || has("unavailable")) return FailureKind::Server;
    return FailureKind::Unexpected;
}

QString failureMessageFor(const QString& detail) { return failureMessage(failureKindOfText(detail)); }

namespace {

// The standard reason phrases: the status again, not the server's own reason.
bool isStatusPhrase(QString text) {
    static const QStringList phrases{
        "bad request", "unauthorized", "payment required", "forbidden", "not found", "method not allowed",
        "not acceptable", "request timeout", "conflict", "gone", "payload too large", "unprocessable entity",
        "too many requests", "internal server error", "not implemented", "bad gateway", "service unavailable",
        "gateway timeout"};
    // One closing full stop is dropped, so "Not Found." is recognised as well.
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return phrases.contains(text.toLower());
}

}  // namespace

std::optional<QString> humanReason(const QString& given) {
    const QString text = given.trimmed();
    if (isStatusPhrase(text)) return std::nullopt;
    // A single lower-case letter or space takes a text out of this pattern, so "E_42" is a code
    // and "Room full" is not.
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9_.:\\-]+$"));
    static const QRegularExpression letters(QStringLiteral("\\p{L}"));
    // At least one letter of any script is required, which rejects "12 34".
    if (text.isEmpty() || text.size() > 200 || code.match(text).hasMatch() || !letters.match(text).hasMatch() ||
        text.contains(QLatin1String("Exception")) || text.startsWith(QLatin1String("HTTP"), Qt::CaseInsensitive))
        return std::nullopt;
    return text;
}

std::optional<QString> humanServerReason(const QByteArray& body, std::initializer_list<const char*> keys) {
    const std::optional<Json> parsed = parseJson(body);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    // The first key whose text passes wins, not the first one present: {"message":
    // "INVALID_IMAGE", "error": "Image is too large"} gives the second text.
    for (const char* key : keys) {
        const auto it = parsed->find(key);
        if (it == parsed->end() || !it->is_string()) continue;
        if (auto text = humanReason(QString::fromStdString(it->get<std::string>()))) return text;
    }
    return std::nullopt;
}

std::optional<QString> humanServerReason(const QByteArray& body) {
    return humanServerReason(body, {"message", "error", "detail", "reason"});
}

std::optional<QString> humanReasonOfDetail(const QString& detail) {
    // A refusal (4xx) speaks to the player; a server failure's body describes the server.
    static const QRegularExpression status(QStringLiteral("^HTTP\\s+4\\d\\d:\\s*"));
    const auto m = status.match(detail);
    // The rest after the prefix must be a JSON object: 'HTTP 403: {"error": "Room is full"}' gives
    // "Room is full", while "HTTP 403: Forbidden" gives none.
    if (!m.hasMatch()) return std::nullopt;
    return humanServerReason(detail.mid(m.capturedLength()).toUtf8());
}

QString failureTextFor(const QString& detail) { return humanReasonOfDetail(detail).value_or(failureMessageFor(detail)); }

// Only the presence of a reason is tested, so the status appears just when there is none.
QString refusalText(const QString& prefix, const std::optional<QString>& reason, int status) {
    return prefix + QStringLiteral(": ") + (reason ? *reason : QString::number(status));
}

}  // namespace pelvaro
