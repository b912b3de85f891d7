// Process start to the splash's first painted frame, median of 10 runs, next
// to a plain Qt window painting one label measured in the same run.
// Run under Xvfb: xvfb-run -a build/bench/startup [runs]
#include "app/startup/bootstrap.h"
#include "app/startup/pelvaro_application.h"
#include "core/local_store.h"
#include "services/network_providers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Prints "painted" once the first paint of a widget of `className` is out, then quits.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const char* className) : className_(className) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint && watched->inherits(className_)) {
            done_ = true;
            QTimer::singleShot(0, [] {
                std::printf("painted\n");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    const char* className_;
    bool done_ = false;
};

int runApp(int argc, char** argv) {
    pelvaro::PelvaroApplication application(argc, argv);
    QTemporaryDir dir;
    pelvaro::LocalStore::setDefaultDirectory(dir.path());
    QTcpServer closed;  // a server address nobody answers on
    closed.listen(QHostAddress::LocalHost);
    auto settings = std::make_shared<pelvaro::DeploymentSettings>();
    settings->apiBaseUrl = QString("http://127.0.0.1:%1").arg(closed.serverPort());
    settings->wsUrl = QString("ws://127.0.0.1:%1/ws").arg(closed.serverPort());
    closed.close();
    FirstPaint watcher("pelvaro::SplashScreen");
    application.installEventFilter(&watcher);
    pelvaro::StartAppOptions options;
    options.handleLinks = false;
    options.overrides = {pelvaro::deploymentSettingsProvider.overrideWithValue(settings)};
    auto app = pelvaro::startApp(application, application.arguments(), std::move(options));
    return app ? application.exec() : 1;
}

int runPlain(int argc, char** argv) {
    QApplication application(argc, argv);
    FirstPaint watcher("QLabel");
    application.installEventFilter(&watcher);
    QLabel label("Pelvaro");
    label.resize(1280, 720);
    label.show();
    return application.exec();
}

double timeChild(const QString& program, const QString& mode) {
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(program, {mode});
    if (!child.waitForStarted(10000)) return -1;
    while (child.state() != QProcess::NotRunning) {
        if (child.waitForReadyRead(20000) && child.readAllStandardOutput().contains("painted")) {
            const double ms = clock.nsecsElapsed() / 1e6;
            child.waitForFinished(5000);
            return ms;
        }
    }
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--child-app") return runApp(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--child-plain") return runPlain(argc, argv);
    QCoreApplication core(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 10;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        std::fprintf(stderr, "No display: run under xvfb-run -a (measuring offscreen instead).\n"),
            qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> app, plain;
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so both see the same machine load.
        plain.push_back(timeChild(self, "--child-plain"));
        app.push_back(timeChild(self, "--child-app"));
        if (app.back() < 0 || plain.back() < 0) {
            std::fprintf(stderr, "a child did not paint\n");
            return 1;
        }
    }
    const double a = median(app), p = median(plain);
    std::printf("startup to splash first frame: median %.1f ms over %d runs (target < 500 ms)\n", a, runs);
    std::printf("plain Qt window with one label: median %.1f ms\n", p);
    std::printf("ratio app/plain: %.2f\n", a / p);
    return 0;
}
