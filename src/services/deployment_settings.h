#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace pelvaro {

// Where this installation's servers are. Read from a settings file and the
// environment (the environment wins); nothing here is built in.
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

    // engineDir, or the bundled "engines" asset folder when none is set.
    QString engineAssetDir() const;

    // The settings file: $PELVARO_SETTINGS_FILE, else "deployment.ini" in the app's config directory.
    static QString settingsFilePath(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    static DeploymentSettings fromFile(const QString& path);
    void applyEnvironment(const QProcessEnvironment& env);
    static DeploymentSettings load(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
};

}  // namespace pelvaro
