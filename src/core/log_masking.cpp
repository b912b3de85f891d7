/*
 * Hides secrets in log output in two ways. maskSensitive and maskQuery judge by key: they copy the
 * JSON or the query items and replace or shorten what stands under secret and e-mail keys.
 * redactSecretValues judges by content: it replaces registered values wherever they occur in a
 * line. Those values sit in one process-wide set behind a mutex, filled by registerSecretValue
 * directly or through registerStoredSecret, which also searches stored JSON. maskUrl applies both
 * ways.
 */
#include "core/log_masking.h"

#include "core/json_reader.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

std::string lower(std::string_view key) {
    std::string k(key);
    // std::tolower needs a value in the unsigned char range, which a plain char from a UTF-8 key
    // may not be. The length stays the same, so namesUid can use one index in both the lowered and
    // the original key.
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return k;
}

bool isEmailKey(std::string_view key) { return lower(key).find("email") != std::string::npos; }

const Json kMasked = "***";

Json maskEmailValue(const Json& value) {
    if (value.is_string()) return maskEmail(QString::fromStdString(value.get<std::string>())).toStdString();
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(item.is_string() ? maskEmailValue(item) : maskSensitive(item));
        return out;
    }
    return maskSensitive(value);
}

QMutex& secretsMutex() {
    static QMutex mutex;
    return mutex;
}

QSet<QString>& secretValues() {
    static QSet<QString> values;
    return values;
}

}  // namespace

bool isSecretKey(std::string_view key) {
    const std::string k = lower(key);
    // The fragments match anywhere in the key, the last three names only as a whole:
    // "refreshTokenId" is secret, "deviceIdCount" is not.
    return k.find("password") != std::string::npos || k.find("token") != std::string::npos ||
           k.find("secret") != std::string::npos || k.find("firebaseuid") != std::string::npos ||
           k == "storedguestuid" || k == "deviceid" || k == "device_id";
}

bool isSecretKey(const QString& key) { return isSecretKey(std::string_view(key.toStdString())); }

QString maskEmail(const QString& text) {
    const qsizetype at = text.indexOf(u'@');
    if (at < 1) return QStringLiteral("***");
    return QStringLiteral("***@") + text.mid(at + 1);
}

namespace {

bool describesGuest(const Json& object) {
    for (const char* key : {"isGuest", "is_guest"}) {
        const auto it = object.find(key);
        // Only a boolean true counts, not the text "true" or the number 1. False under one
        // spelling does not stop the search for the other.
        if (it != object.end() && it->is_boolean() && it->get<bool>()) return true;
    }
    return false;
}

bool isIdKey(const std::string& key) { return key == "id" || key == "uid" || key == "user_id"; }

// A flag or a count under a key that only shares a fragment with a secret's
// ("hasLegacyGuestFirebaseUid": true, "token_count": 2) tells nothing away.
bool harmlessUnderSecretKey(const std::string& key, const Json& value) {
    if (value.is_boolean()) return true;
    // Texts, lists, objects and null stay masked. So does a number such as "token": 1234, whose
    // key names no count.
    if (!value.is_number()) return false;
    const std::string k = lower(key);
    for (const char* count : {"count", "len", "size", "total"})
        if (k.find(count) != std::string::npos) return true;
    return false;
}

}  // namespace

Json maskSensitive(const Json& value) {
    if (value.is_object()) {
        // Decided before the loop, because "id" may stand ahead of "isGuest" in the object.
        const bool guest = describesGuest(value);
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string& key = it.key();
            // The secret test goes before the e-mail test, so "emailToken" is hidden completely.
            // An object under a secret key is replaced as a whole, not searched.
            if ((isSecretKey(key) && !harmlessUnderSecretKey(key, it.value())) || (guest && isIdKey(key)))
                out[key] = kMasked;
            else if (isEmailKey(key))
                out[key] = maskEmailValue(it.value());
            else
                out[key] = maskSensitive(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(maskSensitive(item));
        return out;
    }
    return value;
}

QUrlQuery maskQuery(const QUrlQuery& query) {
    QUrlQuery out;
    // Items are decoded before the test, so a key written as "to%6Ben" is still recognised as
    // "token".
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (isSecretKey(key))
            out.addQueryItem(key, QStringLiteral("***"));
        else if (key.contains(QLatin1String("email"), Qt::CaseInsensitive))
            out.addQueryItem(key, maskEmail(value));
        else
            out.addQueryItem(key, value);
    }
    return out;
}

QString maskUrl(const QUrl& url) {
    QUrl copy = url;
    copy.setUserInfo(QString());
    if (copy.hasQuery()) copy.setQuery(maskQuery(QUrlQuery(copy)));
    // Registered values may also stand in the path or the fragment, where no key marks them.
    return redactSecretValues(copy.toString(QUrl::FullyDecoded));
}

void registerSecretValue(const QString& value) {
    // The limit also keeps out empty text, which replace would match at every position.
    if (value.size() < 4) return;  // too short to replace without mangling ordinary text
    QMutexLocker lock(&secretsMutex());
    secretValues().insert(value);
}

void unregisterSecretValue(const QString& value) {
    // The set does not count registrations: a value registered twice is gone after one call.
    QMutexLocker lock(&secretsMutex());
    secretValues().remove(value);
}

QString redactSecretValues(QString line) {
    // Held through the whole loop, since an insert from another thread would upset the iteration.
    QMutexLocker lock(&secretsMutex());
    for (const QString& secret : std::as_const(secretValues())) line.replace(secret, QStringLiteral("***"));
    return line;
}

namespace {

// "uid" as a word of the key ("uid", "firebaseUid", "guest_uid", "UID"), not
// as letters inside another word ("build", "guide", "fluid").
bool namesUid(std::string_view key) {
    const std::string k = lower(key);
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    const auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    // The search goes on after a failed match: in "guideUid" the hit at 1 lies inside a word, the
    // one at 5 is a word.
    for (size_t at = k.find("uid"); at != std::string::npos; at = k.find("uid", at + 1)) {
        const size_t end = at + 3;
        // A word also starts where a character that is not upper case meets an upper-case one:
        // "firebaseUid" passes at 8, "guide" fails at 1.
        const bool starts = at == 0 || !alnum(key[at - 1]) || (!upper(key[at - 1]) && upper(key[at]));
        // The end works the same way: "uidValue" passes because "V" follows "d", "uids" does not.
        const bool ends = end == key.size() || !alnum(key[end]) || (upper(key[end]) && !upper(key[end - 1]));
        if (starts && ends) return true;
    }
    return false;
}

// The texts that sign someone in: under a secret key, an id or an e-mail /
// login identifier. A display name or a country stays readable.
bool signsIn(const std::string& key) {
    const std::string k = lower(key);
    return isSecretKey(key) || isIdKey(k) || k.find("email") != std::string::npos ||
           k.find("identifier") != std::string::npos || namesUid(key);
}

void registerTexts(const Json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.value().is_string() && signsIn(it.key()))
                registerSecretValue(QString::fromStdString(it.value().get<std::string>()));
            else if (it.value().is_structured())
                registerTexts(it.value());
        }
    } else if (value.is_array()) {
        // Lists and objects are entered whatever their key, so {"user": {"id": "ab12cd"}}
        // registers "ab12cd".
        for (const auto& item : value) registerTexts(item);
    }
}

}  // namespace

void registerStoredSecret(const QString& value) {
    registerSecretValue(value);
    const QString trimmed = value.trimmed();
    // Plain tokens skip the parse. If the parse fails, the whole value is registered already.
    if (!trimmed.startsWith(u'{') && !trimmed.startsWith(u'[')) return;
    if (const std::optional<Json> parsed = parseJson(value.toStdString())) registerTexts(*parsed);
}

}  // namespace pelvaro
