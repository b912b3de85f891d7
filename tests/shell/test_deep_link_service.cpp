// ctest: run-serial
#include <QtTest>

#include "shell/deep_link_service.h"
#include "shell/router.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

using namespace pelvaro;

namespace {

// Stands in for the platform side: the tests emit linkReceived and streamError on it by hand. The
// call is counted before the throw, so a failing launch link counts as asked too.
class FakeListener : public DeepLinkListener {
public:
    std::optional<QUrl> initialLink() override {
        ++initialAsked;
        if (throwOnInitial) throw std::runtime_error("no launch link");
        return initial;
    }
    std::optional<QUrl> initial;
    bool throwOnInitial = false;
    int initialAsked = 0;
};

// Keeps just the event name of each entry, in order. The sink holds a pointer to this object, so a
// Log must stay in place for as long as the sink can be called.
struct Log {
    QStringList events;
    DeepLinkService::LogSink sink() {
        return [this](const QString&, const QString& e, const QJsonObject&) { events << e; };
    }
};

// The process id keeps runs side by side apart. std::rand() is not seeded here and repeats its
// sequence in each process, so it only tells names within one run apart.
QString uniqueServerName() {
    return QStringLiteral("pelvaro-test-links-%1-%2").arg(QCoreApplication::applicationPid()).arg(std::rand());
}

}  // namespace

class DeepLinkServiceTest : public QObject {
    Q_OBJECT
private slots:
    void launchLinkThenStream() {
        AppRouter router;
        router.go("/");
        FakeListener listener;
        listener.initial = QUrl("pelvaro://game?id=r7");
        DeepLinkService service(&listener, [&] { return &router; });
        Log log;
        service.setLogSink(log.sink());
        service.setNavigationDelayMs(0);
        service.init();
        service.init();  // subscribes once
        // The second init() must return without asking for the launch link again.
        QCOMPARE(listener.initialAsked, 1);
        QTRY_COMPARE(router.currentLocation(), QString("/spectator/r7"));
        // Created after the launch link has arrived, so a count of 1 below belongs to the streamed
        // link alone.
        QSignalSpy navigated(&service, &DeepLinkService::navigated);
        emit listener.linkReceived(QUrl("https://pelvaro.app/leaderboard"));
        QTRY_COMPARE(navigated.count(), 1);
        QCOMPARE(router.currentLocation(), QString("/leaderboard"));
        // The exact list also catches a double subscription, which would add a second
        // incoming_link and navigate.
        QCOMPARE(log.events, QStringList({"init", "initial_link", "navigate", "incoming_link", "navigate"}));
        emit listener.streamError("boom");
        QCOMPARE(log.events.last(), QString("link_stream_error"));
        emit listener.linkReceived(QUrl("https://pelvaro.app/history"));  // still subscribed
        QTRY_COMPARE(router.currentLocation(), QString("/history"));
    }

    void failuresNeverNavigate() {
        AppRouter router;
        router.go("/");
        FakeListener listener;
        listener.throwOnInitial = true;
        DeepLinkService service(&listener, [&] { return &router; });
        Log log;
        service.setLogSink(log.sink());
        service.setNavigationDelayMs(0);
        service.init();
        QCOMPARE(log.events, QStringList({"init", "initial_link_error"}));
        // Throws inside the slot that the emit below runs. The service has to catch it there and
        // log handle_error, or the exception would leave through the emit and end the test.
        service.setResolver([](const QUrl&) -> std::optional<QString> { throw std::runtime_error("bad mapping"); });
        emit listener.linkReceived(QUrl("pelvaro://open"));
        QCOMPARE(log.events.last(), QString("handle_error"));
        // An empty resolver takes the throwing one out again, so the ftp link ends in
        // unknown_scheme and not in handle_error.
        service.setResolver({});
        emit listener.linkReceived(QUrl("ftp://elsewhere/x"));
        QCOMPARE(log.events.last(), QString("unknown_scheme"));
        // Navigation comes later than the link, so a wrongly scheduled one gets 20 ms to show
        // itself before the location is checked.
        QTest::qWait(20);
        QCOMPARE(router.currentLocation(), QString("/"));
    }

    void waitsBeforeNavigating() {
        AppRouter router;
        router.go("/");
        FakeListener listener;
        DeepLinkService service(&listener, [&] { return &router; });
        // No delay is set here, so the service's own default is what gets measured.
        service.init();
        QElapsedTimer clock;
        clock.start();
        service.handleLink(QUrl("pelvaro://live"));
        // Still the old location straight after the call: handleLink() schedules the navigation
        // and does not perform it.
        QCOMPARE(router.currentLocation(), QString("/"));
        QTRY_VERIFY(router.currentState()->queryValue("homeTab").has_value());
        // Only a lower bound, since a busy machine can make the wait longer but not shorter.
        QVERIFY(clock.elapsed() >= 90);
    }

    void linkArguments() {
        QCOMPARE(LocalDeepLinkListener::linkInArguments({"pelvaro", "--window-size=800,600", "pelvaro://open"}).value(),
                 QUrl("pelvaro://open"));
        // The second argument names the scheme to look for, so a link of another scheme is passed
        // over.
        QVERIFY(!LocalDeepLinkListener::linkInArguments({"pelvaro", "pelvaro://x"}, "other"));
        // The first argument is the program's own path and is skipped, even when it looks like a
        // link.
        QVERIFY(!LocalDeepLinkListener::linkInArguments({"pelvaro://first-is-the-program"}));
    }

    // A second process hands its link to this one, whose router shows it within 1 s.
    void secondLaunchForwardsItsLink() {
        const QString name = uniqueServerName();
        LocalDeepLinkListener listener({"pelvaro"}, name);
        // Must listen before the second process starts, or that process would find nobody to take
        // its link.
        QVERIFY(listener.listen());
        AppRouter router;
        router.go("/");
        DeepLinkService service(&listener, [&] { return &router; });
        service.init();

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELVARO_FORWARD_SERVER", name);
        second.setProcessEnvironment(env);
        // Runs this same test binary; the variable set above sends its main() into the forwarding
        // branch. The title's percent encoding must come through unchanged.
        second.start(QCoreApplication::applicationFilePath(), {"https://pelvaro.app/collection/9?title=T%C3%BA"});
        // Timed from the moment the second process is up and about to forward
        // (loading the program is not part of the hand-over).
        QVERIFY(second.waitForReadyRead(10000));
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(router.currentLocation(), QString("/book/xiangqi/collections/9?title=T%C3%BA"), 1000);
        QVERIFY(clock.elapsed() < 1000);
        // The state is checked first because waitForFinished() returns false for a process that
        // has already ended.
        QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(2000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

    void forwardingFailsWithoutARunningInstance() {
        QVERIFY(!LocalDeepLinkListener::forwardToRunningInstance(QUrl("pelvaro://open"), uniqueServerName(), 200));
    }
};

// Plays two roles, chosen by the environment variable: with a server name it is the second launch,
// without one it runs the tests.
int main(int argc, char** argv) {
    // As the second launch: forward the link and leave, as the program does.
    const QByteArray server = qgetenv("PELVARO_FORWARD_SERVER");
    if (!server.isEmpty()) {
        QCoreApplication app(argc, argv);
        const auto link = LocalDeepLinkListener::linkInArguments(app.arguments());
        // The parent waits for this output before it starts its clock. Output to a pipe is
        // buffered, so without the flush it would come only at exit, after the hand-over.
        fputs("ready\n", stdout);
        fflush(stdout);
        // Exit code 0 needs both a link among the arguments and a successful hand-over; the parent
        // checks for it.
        return link && LocalDeepLinkListener::forwardToRunningInstance(*link, QString::fromUtf8(server)) ? 0 : 1;
    }
    QApplication app(argc, argv);
    DeepLinkServiceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_deep_link_service.moc"
