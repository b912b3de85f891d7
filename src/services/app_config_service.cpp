/*
 * Turns the server's configuration JSON into typed settings held in memory, on top of defaults
 * taken from the deployment settings. Both live replies and the cached text end in apply(), so the
 * two paths read values by the same rules. A sign-in reply is applied first and then written to
 * the local store, and loadFromCache() replays that stored text at a later start. Numbers pass
 * through textForm(), parseConfigInt() and clampedInt(), which makes a number and its quoted form
 * equal.
 */
#include "services/app_config_service.h"

#include "core/json_reader.h"
#include "core/structured_logger.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

using OJson = nlohmann::ordered_json;

// The value's text form as the server's own language prints it.
QString textForm(const OJson& value) {
    // A string is used as it stands, without JSON quotes, so the number 42 and the string "42"
    // parse alike.
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer()) return QString::number(value.get<qint64>());
    if (value.is_number_unsigned()) return QString::number(value.get<quint64>());
    if (value.is_number_float()) {
        const double d = value.get<double>();
        QString text = QString::number(d, 'g', 17);
        // 5.0 prints as "5" at first and becomes "5.0", which parseConfigInt() then rejects as not
        // whole.
        if (!text.contains('.') && !text.contains('e')) text += ".0";  // a real number never reads as whole
        return text;
    }
    return QString::fromStdString(value.dump());
}

// A whole number outside int keeps its meaning ("newer than any build") instead
// of wrapping round to a small one.
int clampedInt(qint64 value) {
    // 3000000000 becomes 2147483647, where a plain cast would typically give -1294967296 and let
    // every build through.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Treats an explicit null like a missing key, so callers have one "not given" case. The pointer
// refers into config and holds only while that object lives unchanged.
const OJson* present(const OJson& config, const char* key) {
    const auto it = config.find(key);
    if (it == config.end() || it->is_null()) return nullptr;
    return &*it;
}

}  // namespace

std::optional<qint64> AppConfigService::parseConfigInt(const OJson& value) {
    // Group 1 is the sign, group 2 the hexadecimal digits and group 3 the decimal ones; just one
    // of the last two is filled. "-0x1F" gives -31, and "010" gives 10 because leading zeros do
    // not mean octal.
    static const QRegularExpression re(QStringLiteral("^([+-]?)(?:0[xX]([0-9A-Fa-f]+)|([0-9]+))$"));
    const auto m = re.match(textForm(value).trimmed());
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 magnitude = m.captured(2).isEmpty() ? m.captured(3).toLongLong(&ok, 10)
                                                     : m.captured(2).toLongLong(&ok, 16);
    // Digits that overflow 64 bits match the pattern but fail here, so they count as unreadable
    // and the caller's fallback applies.
    if (!ok) return std::nullopt;
    return m.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
}

// The three group chat links start as the community group link and stay so until the server sends
// links of their own.
AppConfigService::AppConfigService(std::shared_ptr<LocalStore> store, const DeploymentSettings& deployment)
    : store_(std::move(store)),
      communityGroupUrl_(deployment.communityGroupUrl),
      fanPageUrl_(deployment.fanPageUrl),
      supportMail_(deployment.supportMail),
      telegramUrl_(deployment.telegramUrl),
      groupChatNoti_(deployment.communityGroupUrl),
      groupChatDiscuss_(deployment.communityGroupUrl),
      groupChatReport_(deployment.communityGroupUrl) {}

// What a missing key does depends on the setting: the minimum build, the health check interval and
// the links keep their current values, while the ping and network thresholds return to their
// defaults. Anything but an object changes nothing.
void AppConfigService::apply(const OJson& config) {
    if (!config.is_object()) return;
    const OJson* minVersion = present(config, "client_cfg_min_app_version");
    // The older-looking key is consulted just when the first is absent or null. If the first is
    // present but unreadable, the minimum becomes 0 and the second key is not tried.
    if (!minVersion) minVersion = present(config, "min_app_version");
    if (minVersion) minAppBuild_ = clampedInt(parseConfigInt(*minVersion).value_or(0));
    if (const OJson* v = present(config, "healthCheckIntervalSeconds"))
        healthCheckIntervalSeconds_ = clampedInt(parseConfigInt(*v).value_or(5));

    auto link = [&](const char* key, QString& field) {
        // An empty string from the server is a value too and replaces the link; null does not.
        if (const OJson* v = present(config, key)) field = textForm(*v);
    };
    link("FB_group", communityGroupUrl_);
    link("FB_fanpage", fanPageUrl_);
    link("supportMail", supportMail_);
    link("telegram_url", telegramUrl_);
    link("FB_groupchat_noti", groupChatNoti_);
    link("FB_groupchat_discuss", groupChatDiscuss_);
    link("FB_groupchat_report", groupChatReport_);

    auto millis = [&](const char* key, int fallback) {
        const OJson* v = present(config, key);
        // The fallback serves both a missing key and an unreadable value.
        return v ? clampedInt(parseConfigInt(*v).value_or(fallback)) : fallback;
    };
    wsPingIntervalGameMs_ = millis("ws_ping_interval_game_ms", 3000);
    wsPingIntervalDefaultMs_ = millis("ws_ping_interval_default_ms", 30000);
    netWeakMs_ = millis("ws_client_net_weak_ms", 2000);
    netVeryWeakMs_ = millis("ws_client_net_very_weak_ms", 3000);
}

void AppConfigService::applyAndCache(const OJson& config) {
    // The whole object is cached, including keys that apply() does not read.
    apply(config);
    if (store_) store_->setString(kCacheKey, QString::fromStdString(config.dump()));
}

void AppConfigService::applySignInReply(const OJson& reply) {
    const OJson* clientConfig = reply.is_object() ? present(reply, "clientConfig") : nullptr;
    const OJson* topMin = reply.is_object() ? present(reply, "client_cfg_min_app_version") : nullptr;
    if (clientConfig && clientConfig->is_object()) {
        // Works on a copy because the reply is const. The minimum given beside clientConfig
        // overrides the one inside it, in memory and in the cache alike.
        OJson config = *clientConfig;
        if (topMin) config["client_cfg_min_app_version"] = *topMin;
        applyAndCache(config);
        return;
    }
    OJson partial = OJson::object();
    if (topMin) partial["client_cfg_min_app_version"] = *topMin;
    // Runs even when partial is empty: that is what resets the thresholds.
    apply(partial);
    // Keep the cached configuration, so the next start still knows the minimum
    // build; a minimum given beside the reply is added to it.
    if (topMin && store_) {
        // Merges into the cached object instead of replacing it, so cached links survive. Cached
        // text that does not parse to an object is dropped, and the new cache then holds the
        // minimum alone.
        OJson cached = OJson::object();
        if (auto text = store_->getString(kCacheKey)) {
            if (auto parsed = parseJson(text->toStdString()); parsed && parsed->is_object()) cached = *parsed;
        }
        cached["client_cfg_min_app_version"] = *topMin;
        store_->setString(kCacheKey, QString::fromStdString(cached.dump()));
    }
}

void AppConfigService::loadFromCache() {
    try {
        if (!store_) return;
        const auto text = store_->getString(kCacheKey);
        if (!text || text->isEmpty()) return;
        const std::string cached = text->toStdString();
        const OJson config = readJson(cached);
        // Thrown before apply() runs, so a cache of the wrong shape leaves the settings untouched;
        // the handler below prints the reason and startup goes on.
        if (!config.is_object()) throw std::runtime_error("cached configuration is not an object");
        apply(config);
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("[AppConfigService] loadFromCache error: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace pelvaro
