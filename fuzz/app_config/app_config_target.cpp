// The server's client configuration: a configuration object, a sign-in reply
// carrying one (or not), and the cache it leaves for the next start. The
// first byte picks the path; the rest is the JSON text.

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "core/local_store.h"
#include "services/app_config_service.h"
#include "support/fuzz_support.h"
#include "support/scratch_store.h"

using namespace pelvaro;
using pelvaro::fuzz::show;
using OJson = nlohmann::ordered_json;

namespace {

struct Tuning {
    int minAppBuild, health, pingGame, pingDefault, weak, veryWeak;
    QString group, fanPage, mail, telegram, noti, discuss, report;
    friend bool operator==(const Tuning&, const Tuning&) = default;
};

Tuning tuningOf(const AppConfigService& s) {
    return {s.minAppBuild(),         s.healthCheckIntervalSeconds(), s.wsPingIntervalGameMs(),
            s.wsPingIntervalDefaultMs(), s.netWeakMs(),               s.netVeryWeakMs(),
            s.communityGroupUrl(),   s.fanPageUrl(),                 s.supportMail(),
            s.telegramUrl(),         s.groupChatNotiUrl(),           s.groupChatDiscussUrl(),
            s.groupChatReportUrl()};
}

void checkConfigInt(const OJson& value, const std::string& text) {
    const auto parsed = AppConfigService::parseConfigInt(value);
    if (!parsed) return;
    // Only whole-number forms: never a value from a real number, list or object.
    FUZZ_CHECK(!value.is_number_float() && !value.is_array() && !value.is_object() && !value.is_boolean(),
               "a whole number from " + show(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    if (size < 1) return 0;
    const int mode = data[0] % 3;
    const std::string text(fuzz::text(data + 1, size - 1));
    const OJson value = OJson::parse(text, nullptr, false);
    if (value.is_discarded()) return 0;

    DeploymentSettings deployment;
    deployment.communityGroupUrl = QStringLiteral("https://community.example/group");
    if (value.is_object())
        for (const auto& [key, item] : value.items()) checkConfigInt(item, text);

    if (mode == 0) {
        AppConfigService service(nullptr, deployment);
        service.apply(value);
        // A whole number is taken as given, or as the nearest int when past the range.
        if (value.is_object() && value.contains("ws_ping_interval_game_ms"))
            if (const auto v = AppConfigService::parseConfigInt(value["ws_ping_interval_game_ms"]))
                FUZZ_CHECK(service.wsPingIntervalGameMs() == std::clamp<qint64>(*v, INT_MIN, INT_MAX),
                           "interval wrapped: " + show(text));
        const Tuning first = tuningOf(service);
        service.apply(value);
        FUZZ_CHECK(tuningOf(service) == first, "applying the same configuration twice differs: " + show(text));
        return 0;
    }

    // What is applied is what the next start reads from the cache.
    auto store = fuzz::scratchStore();
    AppConfigService service(store, deployment);
    if (mode == 1)
        service.applyAndCache(value);
    else
        service.applySignInReply(value);
    const bool cached = store->getString(AppConfigService::kCacheKey).has_value();
    AppConfigService restarted(store, deployment);
    restarted.loadFromCache();
    if (cached && (mode == 1 ? value.is_object() : value.is_object() && value.contains("clientConfig") &&
                                                       value["clientConfig"].is_object()))
        FUZZ_CHECK(tuningOf(restarted) == tuningOf(service), "the cache reads back differently: " + show(text));
    if (mode == 2 && value.is_object() && value.contains("client_cfg_min_app_version") &&
        !value["client_cfg_min_app_version"].is_null())
        FUZZ_CHECK(restarted.minAppBuild() == service.minAppBuild(), "minimum build lost in the cache: " + show(text));
    return 0;
}
