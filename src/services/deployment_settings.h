#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace pelvaro {

// Where this installation's servers are. Read from a settings file and the
// environment (the environment wins); a package built with a default server
// (`make package SERVER=…`) uses it when neither names one.
struct DeploymentSettings {
    QString apiBaseUrl;
    QString wsUrl;
    QString imageHostUrl;
    QString webHostUrl;
    QString serverKey;  // shared server key; never logged
    QString communityGroupUrl;
    QString fanPageUrl;
    QString supportMail;
    QString telegramUrl;
    QString updateUrl;  // where the forced-update screen sends the user (http or https only)
    QString engineDir;  // where a deployment puts the local engine program and its network file
    QString analyticsLogEvents;  // "1" (or true, yes, on): analytics events are written to the log

    bool logsAnalyticsEvents() const;
    // False when no game server address is set: the sign-in screen says so.
    bool serverConfigured() const { return !apiBaseUrl.isEmpty(); }

    // The settings file's section and key of the server address.
    static constexpr const char* kServerKey = "api_base_url";
    static constexpr const char* kServerSection = "server";

    // engineDir, or the bundled "engines" asset folder when none is set.
    QString engineAssetDir() const;

    // The settings file: $PELVARO_SETTINGS_FILE, else "deployment.ini" in the app's config directory.
    static QString settingsFilePath(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    static DeploymentSettings fromFile(const QString& path);
    void applyEnvironment(const QProcessEnvironment& env);
    // The server address this build was given; empty for none.
    static QString builtInServer();
    // The file, then the environment, then `defaultServer` for the API (its
    // WebSocket at "/ws" of the same host, ws or wss as http or https) when
    // neither names a server.
    static DeploymentSettings load(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                                   const QString& defaultServer = builtInServer());
};

}  // namespace pelvaro
