// Process start to the end of the splash's first frame (painted and handed to
// the window system), next to a plain Qt window painting one label, both
// children of this same program, so both load the same libraries. The pairs
// alternate their order and one pair warms the caches before the counted
// ones; prints the medians and the ratio of the medians (goal: <= 1.10).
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

// Prints "painted" when the event delivery that first painted a widget of
// `className` returns: the frame is flushed by then. Work the program queued
// after its frame (a zero timer) is not counted.
template <class Base>
class FrameWatch : public Base {
public:
    FrameWatch(int& argc, char** argv, const char* className) : Base(argc, argv), className_(className) {}

    bool notify(QObject* receiver, QEvent* event) override {
        if (!painted_ && event->type() == QEvent::Paint && receiver->inherits(className_)) painted_ = true;
        ++depth_;
        const bool result = Base::notify(receiver, event);
        if (--depth_ == 0 && painted_ && !reported_) {
            reported_ = true;
            std::printf("painted\n");
            std::fflush(stdout);
            // The frame may come from a loop nested in exec()'s start (the
            // accessibility bridge's D-Bus call), where an exit() would leave
            // the main loop still to run: ask again until it has quit.
            auto* quit = new QTimer(this);
            QObject::connect(quit, &QTimer::timeout, [] { QCoreApplication::exit(0); });
            quit->start(10);
        }
        return result;
    }

private:
    const char* className_;
    int depth_ = 0;
    bool painted_ = false;
    bool reported_ = false;
};

int runApp(int argc, char** argv) {
    FrameWatch<pelvaro::PelvaroApplication> application(argc, argv, "pelvaro::SplashScreen");
    QTemporaryDir dir;
    pelvaro::LocalStore::setDefaultDirectory(dir.path());
    QTcpServer closed;  // a server address nobody answers on
    closed.listen(QHostAddress::LocalHost);
    auto settings = std::make_shared<pelvaro::DeploymentSettings>();
    settings->apiBaseUrl = QString("http://127.0.0.1:%1").arg(closed.serverPort());
    settings->wsUrl = QString("ws://127.0.0.1:%1/ws").arg(closed.serverPort());
    closed.close();
    pelvaro::StartAppOptions options;
    options.handleLinks = false;
    options.overrides = {pelvaro::deploymentSettingsProvider.overrideWithValue(settings)};
    auto app = pelvaro::startApp(application, application.arguments(), std::move(options));
    return app ? application.exec() : 1;
}

int runPlain(int argc, char** argv) {
    FrameWatch<QApplication> application(argc, argv, "QLabel");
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
    // One pair warms the page cache and the X server; the counted pairs
    // alternate which child goes first, so neither always starts on a
    // machine its sibling just left busy.
    for (int i = -1; i < runs; ++i) {
        const bool appFirst = i % 2 != 0;
        const double first = timeChild(self, appFirst ? "--child-app" : "--child-plain");
        const double second = timeChild(self, appFirst ? "--child-plain" : "--child-app");
        if (first < 0 || second < 0) {
            std::fprintf(stderr, "a child did not paint\n");
            return 1;
        }
        if (i < 0) continue;
        app.push_back(appFirst ? first : second);
        plain.push_back(appFirst ? second : first);
    }
    const double a = median(app), p = median(plain);
    std::printf("startup to splash first frame: median %.1f ms over %d runs (target < 500 ms)\n", a, runs);
    std::printf("plain Qt window with one label: median %.1f ms\n", p);
    // Three digits: the goal is 1.10, and a rounded 1.10 may be 1.104 or 1.096.
    const double ratio = a / p;
    std::printf("ratio app/plain: %.3f (goal <= 1.100: %s)\n", ratio, ratio <= 1.1 ? "met" : "NOT met");
    return 0;
}
