/*
 * Builds a disposable world for start-up cases: the constructor prepares the store and, if asked,
 * a server, a case then adjusts the public fields, and launch() turns them into provider overrides
 * and starts the app. The fields are read at launch, so a change made later waits for the next
 * launch(). The directory, key store and server outlive each app, so a second launch() acts as a
 * restart over the same stored data.
 */
#pragma once

// The program's start-up over a development server (or none), with its
// key-value store in a temporary directory, an in-memory key store and
// start-up waits shortened where a case does not measure them.

#include "app/startup/bootstrap.h"
#include "app/startup/initializer.h"
#include "core/app_analytics.h"
#include "core/local_store.h"
#include "core/structured_logger.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/ws_module.h"
#include "await_answer.h"
#include "fake_key_stores.h"
#include "services/network_providers.h"
#include "shell/popups/modal_layer.h"
#include "shell/router.h"
#include "telemetry/startup_telemetry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

namespace startuptest {

using namespace pelvaro;
using devserver::DevServer;
using devserver::Fault;

inline StartupTiming quickTiming() {
    StartupTiming t;
    t.splashMinimumMs = 150;
    return t;
}

// Console lines while alive.
struct ConsoleCapture {
    QStringList lines;
    LogSink previous;
    // The sink holds this object's address, so the capture must stay where it was built. Nested
    // captures have to end in reverse order, because each one restores the sink it found.
    ConsoleCapture() {
        previous = setLogSink([this](const QString& line) { lines << line; });
    }
    ~ConsoleCapture() { setLogSink(previous); }
    // Gives the first matching line's position, so two results can be compared for order. Check
    // for -1 first, or a line that never came looks like the earliest.
    int indexOf(const QString& part) const {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(part)) return i;
        return -1;
    }
};

struct StartWorld {
    std::unique_ptr<DevServer> server;
    QTemporaryDir dir;
    std::shared_ptr<SecureStoreBackend> keys = std::make_shared<testfakes::WorkingKeyStore>();
    std::shared_ptr<RecordingAnalyticsBackend> analytics;  // none: analytics without a backend
    QString apiUrl, wsUrl;
    StartupTiming timing = quickTiming();
    std::unique_ptr<RunningApp> app;

    // Without a server both URLs stay empty, and launch() passes them on like that.
    explicit StartWorld(bool withServer = true) {
        LocalStore::setDefaultDirectory(dir.path());
        // These worlds have met the companion and seen the tours; freshInstall() undoes it.
        LocalStore store(dir.path());
        for (const char* key : {"onboarding_completed", "shown_home_tutorial", "shown_profile_tutorial",
                                "shown_learn_tutorial"})
            store.setBool(QLatin1String(key), true);
        if (withServer) {
            server = std::make_unique<DevServer>();
            // qFatal ends the process, so the URLs below are read only after listen() has
            // succeeded.
            if (!server->listen(0)) qFatal("no port for the development server");
            apiUrl = server->httpUrl();
            wsUrl = server->wsUrl();
        }
    }
    // Ends the app while the server, directory and key store it works with still exist.
    ~StartWorld() { app.reset(); }

    // Removes the flags rather than storing false, so a reader finds no value at all. Other stored
    // data and the key store stay, and the key list must match the constructor's.
    void freshInstall() {
        LocalStore store(dir.path());
        for (const char* key : {"onboarding_completed", "shown_home_tutorial", "shown_profile_tutorial",
                                "shown_learn_tutorial"})
            store.remove(QLatin1String(key));
    }

    void launch(std::vector<Override> extra = {}, QStringList arguments = {QStringLiteral("pelvaro")}) {
        // The old app is gone before the new one starts, so two never run over one store.
        app.reset();
        // The default directory is static, so another world built meanwhile may have changed it.
        LocalStore::setDefaultDirectory(dir.path());
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = apiUrl;
        settings->wsUrl = wsUrl;
        StartAppOptions options;
        options.timing = timing;
        options.handleLinks = false;
        options.overrides = {deploymentSettingsProvider.overrideWithValue(settings),
                             secureStoreBackendProvider.overrideWithValue(keys),
                             popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1})};
        if (analytics) {
            // The lambda owns a copy of the pointer and does not depend on this object. If the
            // watched readiness changes, a new AppAnalytics is built over the same backend, and
            // the events stay in one list.
            auto backend = analytics;
            options.overrides.push_back(analyticsProvider.overrideWith([backend](Ref& ref) {
                (void)ref.watch(firebaseReadyProvider);
                return std::make_shared<AppAnalytics>(backend);
            }));
        }
        for (auto& o : extra) options.overrides.push_back(std::move(o));
        // A test program under a plain QApplication fails this cast and stops here.
        auto* application = qobject_cast<PelvaroApplication*>(QCoreApplication::instance());
        if (!application) qFatal("the tests run under PelvaroApplication");
        app = startApp(*application, arguments, std::move(options));
    }

    // Needs launch() first, since app is not checked. Don't keep the reference across another
    // launch(), which destroys that app.
    ProviderContainer& c() { return *app->container(); }
    QString location() const {
        return app && app->root() ? app->root()->router()->currentLocation() : QString();
    }
    // The stored milestones' steps (with their status) in order.
    QStringList pendingSteps(bool withStatus = false) const {
        QStringList steps;
        LocalStore store(dir.path());
        const auto text = store.getString(StartupTelemetry::kPendingKey);
        if (!text) return steps;
        // With exceptions off, broken text parses to a discarded value, which is no array, so it
        // yields an empty list just as a missing key does.
        const auto json = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
        if (!json.is_array()) return steps;
        for (const auto& r : json) {
            QString step = QString::fromStdString(r.value("step", std::string()));
            // A record with step "a" and status "b" becomes "a(b)"; without a status it becomes
            // "a()".
            if (withStatus) step += "(" + QString::fromStdString(r.value("status", std::string())) + ")";
            steps << step;
        }
        return steps;
    }
    int signInRequests() const { return server ? int(server->requestsTo("/api/auth/login").size()) : 0; }
    // Needs a world with a server. An isGuest field decides when present; otherwise a body without
    // a password counts as a guest, so {} gives true and {"isGuest": false} gives false.
    bool lastBodyIsGuest() const {
        const auto requests = server->requestsTo("/api/auth/login");
        if (requests.isEmpty()) return false;
        const auto body = requests.last().json();
        return body.contains("isGuest") ? body.value("isGuest", false) : !body.contains("password");
    }
    // Also false when no analytics backend is set, so set one before launch() when checking that
    // an event was not sent.
    bool eventSent(const QString& name) const {
        if (!analytics) return false;
        for (const auto& e : analytics->events)
            if (e.name == name) return true;
        return false;
    }
};

}  // namespace startuptest
