/*
 * Builds the deployment settings in layers: the settings file first, then non-empty environment
 * variables over it, then the default server if no API address came out of either. One table ties
 * each struct member to its file key and its variable, and both layers walk it. The order matters,
 * because each later step relies on what the earlier ones left empty or filled.
 */
#include "services/deployment_settings.h"

#include "core/asset_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#ifndef PELVARO_DEFAULT_SERVER
// Empty means no default: its URL has no http or https scheme, so load() skips it.
#define PELVARO_DEFAULT_SERVER ""
#endif

namespace pelvaro {

namespace {

// member is a pointer to a struct member, which lets one loop assign to any of the settings by
// name.
struct Field {
    QString DeploymentSettings::*member;
    const char* iniKey;
    const char* envVar;
};

// A new setting needs a row here; without one, neither the file nor the environment can set it.
const Field kFields[] = {
    {&DeploymentSettings::apiBaseUrl, "server/api_base_url", "PELVARO_API_BASE_URL"},
    {&DeploymentSettings::wsUrl, "server/ws_url", "PELVARO_WS_URL"},
    {&DeploymentSettings::imageHostUrl, "server/image_host_url", "PELVARO_IMAGE_HOST_URL"},
    {&DeploymentSettings::webHostUrl, "server/web_host_url", "PELVARO_WEB_HOST_URL"},
    {&DeploymentSettings::serverKey, "server/server_key", "PELVARO_SERVER_KEY"},
    {&DeploymentSettings::communityGroupUrl, "links/community_group", "PELVARO_COMMUNITY_GROUP_URL"},
    {&DeploymentSettings::fanPageUrl, "links/fan_page", "PELVARO_FAN_PAGE_URL"},
    {&DeploymentSettings::supportMail, "links/support_mail", "PELVARO_SUPPORT_MAIL"},
    {&DeploymentSettings::telegramUrl, "links/telegram", "PELVARO_TELEGRAM_URL"},
    {&DeploymentSettings::updateUrl, "links/update_url", "PELVARO_UPDATE_URL"},
    {&DeploymentSettings::engineDir, "engine/engine_dir", "PELVARO_ENGINE_DIR"},
    {&DeploymentSettings::analyticsLogEvents, "analytics/log_events", "PELVARO_ANALYTICS_LOG"},
};

}  // namespace

QString DeploymentSettings::settingsFilePath(const QProcessEnvironment& env) {
    const QString explicitPath = env.value("PELVARO_SETTINGS_FILE");
    // The path is taken as given, without checking that the file exists; fromFile() does that.
    if (!explicitPath.isEmpty()) return explicitPath;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(dir).filePath("deployment.ini");
}

DeploymentSettings DeploymentSettings::fromFile(const QString& path) {
    DeploymentSettings settings;
    // No file is a normal case and gives empty settings for the next layers to fill.
    if (path.isEmpty() || !QFileInfo::exists(path)) return settings;
    QSettings ini(path, QSettings::IniFormat);
    // A key missing from the file yields an empty string, which the later layers treat as not set.
    for (const auto& field : kFields) settings.*field.member = ini.value(field.iniKey).toString().trimmed();
    return settings;
}

void DeploymentSettings::applyEnvironment(const QProcessEnvironment& env) {
    for (const auto& field : kFields) {
        const QString value = env.value(field.envVar).trimmed();
        // A blank variable does not erase the file's value, so the environment can replace a
        // setting but not clear it.
        if (!value.isEmpty()) this->*field.member = value;
    }
}

QString DeploymentSettings::engineAssetDir() const {
    return engineDir.isEmpty() ? assetPath(QStringLiteral("engines")) : engineDir;
}

bool DeploymentSettings::logsAnalyticsEvents() const {
    const QString v = analyticsLogEvents.trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("on");
}

QString DeploymentSettings::builtInServer() { return QStringLiteral(PELVARO_DEFAULT_SERVER); }

DeploymentSettings DeploymentSettings::load(const QProcessEnvironment& env, const QString& defaultServer) {
    DeploymentSettings settings = fromFile(settingsFilePath(env));
    settings.applyEnvironment(env);
    QUrl server(defaultServer.trimmed());
    // The default is tried only when no API address is set. The scheme test drops addresses
    // written without http or https, such as a bare host name.
    if (settings.apiBaseUrl.isEmpty() && server.isValid() &&
        (server.scheme() == QLatin1String("http") || server.scheme() == QLatin1String("https"))) {
        QString path = server.path();
        while (path.endsWith(QLatin1Char('/'))) path.chop(1);
        // Trailing slashes go first, so that "/ws" can be appended cleanly: path "/api/" gives
        // "/api" for the API and "/api/ws" for the WebSocket.
        server.setPath(path);
        settings.apiBaseUrl = server.toString();
        // A WebSocket address set on its own is kept. None is derived when the API address came
        // from the file or environment, as this block is then skipped.
        if (settings.wsUrl.isEmpty()) {
            // https pairs with wss and http with ws; the host and port carry over because the same
            // URL object is changed.
            server.setScheme(server.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
            server.setPath(path + QStringLiteral("/ws"));
            settings.wsUrl = server.toString();
        }
    }
    return settings;
}

}  // namespace pelvaro
