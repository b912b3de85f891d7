#include "social/friends/social_json.h"

#include "core/json_reader.h"
#include "core/log_masking.h"
#include "core/structured_logger.h"

#include <QUrl>

namespace pelvaro {

namespace strictjson {

namespace {
const Json* first(const Json& object, Keys keys) {
    if (!object.is_object()) throw JsonTypeError("record is not an object");
    for (const char* key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}
[[noreturn]] void mistyped(Keys keys, const char* expected) {
    throw JsonTypeError(std::string("\"") + *keys.begin() + "\" is not " + expected);
}
}  // namespace

std::optional<QString> text(const Json& object, Keys keys) {
    const Json* v = first(object, keys);
    if (!v) return std::nullopt;
    if (!v->is_string()) mistyped(keys, "a text");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<bool> flag(const Json& object, Keys keys) {
    const Json* v = first(object, keys);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) mistyped(keys, "a flag");
    return v->get<bool>();
}

std::optional<qint64> integer(const Json& object, Keys keys) {
    const Json* v = first(object, keys);
    if (!v) return std::nullopt;
    if (!v->is_number_integer()) mistyped(keys, "an integer");
    const auto n = jsonInteger(*v, *keys.begin());
    if (!n) mistyped(keys, "an integer in range");
    return n;
}

std::optional<QDateTime> instant(const Json& object, Keys keys) {
    const auto t = text(object, keys);
    if (!t) return std::nullopt;
    QDateTime d = QDateTime::fromString(*t, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(*t, Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    return d;
}

Json isoOrNull(const std::optional<QDateTime>& when) {
    if (!when) return nullptr;
    return when->toUTC().toString(Qt::ISODateWithMs).toStdString();
}

Json textOrNull(const std::optional<QString>& value) {
    if (!value) return nullptr;
    return value->toStdString();
}

}  // namespace strictjson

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
    QString marker = QStringLiteral("… (+%1)").arg(line.size() - keep);
    keep = kMax - int(marker.size());
    marker = QStringLiteral("… (+%1)").arg(line.size() - keep);
    return line.left(keep) + marker;
}

QString payloadForLog(const Json& payload) {
    return QString::fromStdString(shortenTexts(maskSensitive(payload)).dump(-1, ' ', false, Json::error_handler_t::replace));
}

void socialDebug(const QString& prefix, const Json& payload) {
    if (!socialDebugEnabled()) return;
    consolePrint(cutLine(prefix + payloadForLog(payload)));
}

QString pathSegment(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

}  // namespace pelvaro
