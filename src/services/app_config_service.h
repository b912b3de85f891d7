#pragma once

#include "core/local_store.h"
#include "services/deployment_settings.h"

#include <QString>

#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace pelvaro {

// The server's tuning of the client, received with every sign-in reply, cached
// under "app_config_cache" and applied from the cache at the next start.
class AppConfigService {
public:
    static constexpr const char* kCacheKey = "app_config_cache";

    AppConfigService(std::shared_ptr<LocalStore> store, const DeploymentSettings& deployment);

    void apply(const nlohmann::ordered_json& config);
    void applyAndCache(const nlohmann::ordered_json& config);
    // What a sign-in or registration reply hands over. A reply without
    // clientConfig resets the heartbeat and network thresholds to their
    // defaults but leaves the cached configuration as it was.
    void applySignInReply(const nlohmann::ordered_json& reply);
    void loadFromCache();

    int minAppBuild() const { return minAppBuild_; }
    bool isBuildOutdated(int installedBuild) const { return installedBuild < minAppBuild_; }
    int healthCheckIntervalSeconds() const { return healthCheckIntervalSeconds_; }
    QString communityGroupUrl() const { return communityGroupUrl_; }
    QString fanPageUrl() const { return fanPageUrl_; }
    QString supportMail() const { return supportMail_; }
    QString telegramUrl() const { return telegramUrl_; }
    QString groupChatNotiUrl() const { return groupChatNoti_; }
    QString groupChatDiscussUrl() const { return groupChatDiscuss_; }
    QString groupChatReportUrl() const { return groupChatReport_; }
    int wsPingIntervalGameMs() const { return wsPingIntervalGameMs_; }
    int wsPingIntervalDefaultMs() const { return wsPingIntervalDefaultMs_; }
    int netWeakMs() const { return netWeakMs_; }
    int netVeryWeakMs() const { return netVeryWeakMs_; }

    // Whole-number reading of a config value's text form: blanks around, an
    // optional sign, decimal or "0x" hexadecimal digits; anything else is none.
    static std::optional<qint64> parseConfigInt(const nlohmann::ordered_json& value);

private:
    std::shared_ptr<LocalStore> store_;
    int minAppBuild_ = 0;
    int healthCheckIntervalSeconds_ = 5;
    QString communityGroupUrl_, fanPageUrl_, supportMail_, telegramUrl_;
    QString groupChatNoti_, groupChatDiscuss_, groupChatReport_;
    int wsPingIntervalGameMs_ = 3000;
    int wsPingIntervalDefaultMs_ = 30000;
    int netWeakMs_ = 2000;
    int netVeryWeakMs_ = 3000;
};

}  // namespace pelvaro
