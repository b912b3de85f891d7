#pragma once

// What the benches of the whole program share: a clock, event-loop turns
// outside exec(), the development server as a process of its own, and the
// app started signed in as an e-mail user of it.
#include "app/startup/bootstrap.h"
#include "app/startup/pelvaro_application.h"
#include "core/local_store.h"
#include "devserver_program.h"
#include "fake_key_stores.h"
#include "services/network_providers.h"
#include "services/secure_storage.h"
#include "shell/router.h"
#include "app/app_root.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <vector>

namespace bench {

inline double nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1e6;
}

struct Frame {
    double start, end;
};

// Times every frame of a top-level window.
class FrameTimedApplication : public pelvaro::PelvaroApplication {
public:
    using PelvaroApplication::PelvaroApplication;
    std::vector<Frame> frames;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool frame = event->type() == QEvent::UpdateRequest && receiver->isWidgetType() &&
                           static_cast<QWidget*>(receiver)->isWindow();
        if (!frame) return PelvaroApplication::notify(receiver, event);
        const double start = nowMs();
        const bool result = PelvaroApplication::notify(receiver, event);
        frames.push_back({start, nowMs()});
        return result;
    }
};

// One turn of an event loop, deferred deletions included (the benches run
// outside exec(), where processEvents leaves them waiting).
inline void turn(int maxMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void spin(double ms) {
    const double until = nowMs() + ms;
    while (nowMs() < until) turn(5);
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The development server as a process of its own (its work and memory are
// not the client's), signed-in user `email` with `password`.
struct ServerProcess {
    QProcess process;
    quint16 port = 0;
    QString email = QStringLiteral("bench@example.com");
    QString password = QStringLiteral("bench1234");

    bool start(const QStringList& options) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        probe.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // It goes when the bench goes, however the bench ends, so no later
        // figure is taken on a machine its engines keep busy.
        process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process.start(QStringLiteral(PELVARO_DEVSERVER_PROGRAM),
                      QStringList{"--port", QString::number(port), "--user", email + ":" + password} + options);
        if (process.waitForReadyRead(10000)) return true;
        std::fprintf(stderr, "the development server did not start\n");
        return false;
    }
    QString api() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    ~ServerProcess() {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// The app started with saved e-mail credentials and the tutorials seen,
// waited for until it is home, signed in; null when it did not get there.
inline std::unique_ptr<pelvaro::RunningApp> startSignedIn(pelvaro::PelvaroApplication& app, const ServerProcess& server,
                                                          const QTemporaryDir& dir) {
    using namespace pelvaro;
    LocalStore::setDefaultDirectory(dir.path());
    {
        LocalStore store(dir.path());
        for (const char* key : {"onboarding_completed", "shown_home_tutorial", "shown_profile_tutorial",
                                "shown_learn_tutorial"})
            store.setBool(QLatin1String(key), true);
    }
    auto keys = std::make_shared<testfakes::WorkingKeyStore>();
    keys->write(QStringLiteral("saved_auth_credentials"),
                QString(R"({"loginIdentifier":"%1","password":"%2","isGuest":false})").arg(server.email, server.password),
                [](StorageError) {});
    auto settings = std::make_shared<DeploymentSettings>();
    settings->apiBaseUrl = server.api();
    settings->wsUrl = QStringLiteral("ws://127.0.0.1:%1/ws").arg(server.port);
    settings->imageHostUrl = server.api();
    StartAppOptions options;
    options.handleLinks = false;
    options.overrides = {deploymentSettingsProvider.overrideWithValue(settings),
                         secureStoreBackendProvider.overrideWithValue(keys)};
    auto running = startApp(app, app.arguments(), std::move(options));
    if (!running) return nullptr;
    auto home = [&] { return running->root() && running->root()->router()->currentLocation() == QLatin1String("/"); };
    const double launched = nowMs();
    while (nowMs() - launched < 15000 && !home()) turn(10);
    if (!home()) {
        std::fprintf(stderr, "the app did not reach home signed in\n");
        return nullptr;
    }
    return running;
}

}  // namespace bench
