/*
 * Small helpers for the social code: a replaceable clock, wording for failed requests, masked
 * debug lines and safe path segments. A debug line passes through masking, then text shortening,
 * then the length cut before it is printed. The clock sits in one static slot that socialNow reads
 * on each call.
 */
#include "social/friends/social_json.h"

#include "core/json_reader.h"
#include "core/log_masking.h"
#include "core/structured_logger.h"

#include <QUrl>

namespace pelvaro {

namespace {
NowFn& clockSlot() {
    static NowFn now;  // a test seam only, never set in the app
    return now;
}
}  // namespace

QDateTime socialNow() { return clockSlot() ? clockSlot()() : QDateTime::currentDateTime(); }
void setSocialClock(NowFn now) { clockSlot() = std::move(now); }

QString clientFailureText(const ApiError& error) {
    switch (error.kind) {
    case ApiErrorKind::ConnectionTimeout:
    case ApiErrorKind::SendTimeout:
    case ApiErrorKind::ReceiveTimeout: return QStringLiteral("Timeout: ") + error.message;
    case ApiErrorKind::ConnectionError: return QStringLiteral("Network error: ") + error.message;
    default: break;
    }
    // Comes after the kinds above, so a timeout keeps its own wording even when a response is
    // attached. The parsed data stands in when the raw body is empty.
    if (error.response && error.response->status >= 400) {
        const auto& r = *error.response;
        const QString body = r.raw.isEmpty() ? QString::fromStdString(r.data.dump()) : QString::fromUtf8(r.raw);
        return QStringLiteral("HTTP %1: ").arg(r.status) + body;
    }
    if (error.response == std::nullopt && error.kind == ApiErrorKind::Unknown)
        return QStringLiteral("Network error: ") + error.message;
    return error.message;
}


bool socialDebugEnabled() { return qEnvironmentVariable("PELVARO_DEBUG_LOG") == QLatin1String("1"); }

namespace {
Json shortenTexts(const Json& value) {
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string& k = it.key();
            if ((k == "message_text" || k == "body" || k == "text") && it->is_string())
                out[k] = QStringLiteral("<%1 chars>").arg(QString::fromStdString(it->get<std::string>()).size()).toStdString();
            else
                out[k] = shortenTexts(*it);
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& v : value) out.push_back(shortenTexts(v));
        return out;
    }
    return value;
}
}  // namespace

QString cutLine(const QString& line) {
    constexpr int kMax = 500;
    if (line.size() <= kMax) return line;
    // The marker counts towards the limit too.
    int keep = kMax - 12;
    // The count depends on the marker's length, so it is worked out twice. For 600 characters the
    // first pass keeps 488 and gives "… (+112)", 8 long; that allows 492, the marker becomes "…
    // (+108)" and the result is exactly 500.
    QString marker = QStringLiteral("… (+%1)").arg(line.size() - keep);
    keep = kMax - int(marker.size());
    marker = QStringLiteral("… (+%1)").arg(line.size() - keep);
    return line.left(keep) + marker;
}

QString payloadForLog(const Json& payload) {
    // Masking sees the payload before the texts are replaced. The replace handler matters because
    // dump throws on invalid UTF-8 by default, and a debug line must not do that.
    return QString::fromStdString(shortenTexts(maskSensitive(payload)).dump(-1, ' ', false, Json::error_handler_t::replace));
}

void socialDebug(const QString& prefix, const Json& payload) {
    if (!socialDebugEnabled()) return;
    consolePrint(cutLine(prefix + payloadForLog(payload)));
}

QString pathSegment(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

}  // namespace pelvaro
