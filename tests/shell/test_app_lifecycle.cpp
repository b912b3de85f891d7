/*
 * Checks how a change of application state reaches the code that saves the game, stops session
 * tracking and reports peak memory. The tests push states through setState and look at the results
 * right afterwards, so listeners have to run within that call. Log output collects in lines_
 * through a sink installed around each test, and the wording and order of its lines are checked
 * too.
 */
#include <QtTest>

#include "core/structured_logger.h"
#include "shell/app_lifecycle.h"
#include "shell/memory_usage_monitor.h"

using namespace pelvaro;

// Lets the enum be stored in a QVariant, which is how QTest carries table columns to QFETCH.
Q_DECLARE_METATYPE(Qt::ApplicationState)

class AppLifecycleTest : public QObject {
    Q_OBJECT
    QStringList lines_;
private slots:
    void init() {
        lines_.clear();
        // The sink captures this, so cleanup has to replace it before the test object goes away.
        // Both run around every data row.
        setLogSink([this](const QString& line) { lines_ << line; });
    }
    void cleanup() { setLogSink({}); }

    void mapsApplicationStates_data() {
        QTest::addColumn<Qt::ApplicationState>("qt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("active") << Qt::ApplicationActive << "AppLifecycleState.resumed";
        QTest::newRow("inactive") << Qt::ApplicationInactive << "AppLifecycleState.inactive";
        QTest::newRow("hidden") << Qt::ApplicationHidden << "AppLifecycleState.hidden";
        QTest::newRow("suspended") << Qt::ApplicationSuspended << "AppLifecycleState.paused";
    }
    void mapsApplicationStates() {
        QFETCH(Qt::ApplicationState, qt);
        QFETCH(QString, expected);
        QCOMPARE(enumText(AppLifecycle::fromApplicationState(qt)), expected);
    }

    // Inactive, paused and detached each save the game and stop tracking;
    // resumed and hidden only log the change.
    void backgroundingSteps_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("backgrounds");
        QTest::newRow("inactive") << int(AppLifecycleState::inactive) << true;
        QTest::newRow("paused") << int(AppLifecycleState::paused) << true;
        QTest::newRow("detached") << int(AppLifecycleState::detached) << true;
        QTest::newRow("hidden") << int(AppLifecycleState::hidden) << false;
    }
    void backgroundingSteps() {
        QFETCH(int, state);
        QFETCH(bool, backgrounds);
        ProviderContainer c;
        QStringList steps;
        auto hooks = c.read(backgroundingHooksProvider);
        hooks->activeGame = [] { return std::optional<ActiveGameRef>(ActiveGameRef{"g1", "r1"}); };
        hooks->saveActiveGame = [&] { steps << "save"; };
        hooks->stopSessionTracking = [&] { steps << "stop"; };
        AppLifecycleObserver observer(c, new QWidget);
        auto lifecycle = c.read(appLifecycleProvider);
        lifecycle->setState(AppLifecycleState::resumed);
        // Drops what the move to resumed logged, so that index 0 is the change under test.
        lines_.clear();
        lifecycle->setState(static_cast<AppLifecycleState>(state));
        QCOMPARE(lines_.value(0), QStringLiteral("[AppLifecycle] App lifecycle changed: ") +
                                      enumText(static_cast<AppLifecycleState>(state)));
        const QStringList expectedSteps = backgrounds ? QStringList{"save", "stop"} : QStringList{};
        QCOMPARE(steps, expectedSteps);
        if (backgrounds) {
            QCOMPARE(lines_.mid(1), (QStringList{
                                        "[AppLifecycle] App closing during active game → saving game state for resume",
                                        "[AppLifecycle] Game state saved: gameId=g1, roomId=r1",
                                        "[AppLifecycle] App closing/backgrounding → stopping session tracking",
                                        "[AppLifecycle] Session tracking stopped"}));
        }
    }

    // Each hook fails in its turn, and handleBackgrounding has to catch the exception, log its
    // what() text and carry on. It is called directly, without a state change, so no line about a
    // changed lifecycle is expected.
    void failingSaveStillStopsTracking() {
        ProviderContainer c;
        bool stopped = false;
        auto hooks = c.read(backgroundingHooksProvider);
        hooks->activeGame = [] { return std::optional<ActiveGameRef>(ActiveGameRef{"g1", "r1"}); };
        hooks->saveActiveGame = [] { throw std::runtime_error("disk full"); };
        hooks->stopSessionTracking = [&] { stopped = true; };
        AppLifecycleObserver observer(c, nullptr);
        observer.handleBackgrounding();
        QVERIFY(stopped);
        QVERIFY(lines_.contains("[AppLifecycle] Error saving game state: disk full"));
        lines_.clear();
        // Replaced after the observer was built, so the observer has to look its hooks up at each
        // call. The save hook still throws: run without an active game, it would add an error line
        // below.
        hooks->activeGame = [] { return std::optional<ActiveGameRef>(); };
        hooks->stopSessionTracking = [] { throw std::runtime_error("no session"); };
        observer.handleBackgrounding();
        QCOMPARE(lines_, (QStringList{"[AppLifecycle] App closing/backgrounding → stopping session tracking",
                                      "[AppLifecycle] Error stopping session tracking: no session"}));
    }

    void observerStopsObservingWhenDestroyed() {
        ProviderContainer c;
        int stops = 0;
        c.read(backgroundingHooksProvider)->stopSessionTracking = [&] { ++stops; };
        auto lifecycle = c.read(appLifecycleProvider);
        lifecycle->setState(AppLifecycleState::resumed);
        { AppLifecycleObserver observer(c, nullptr); }
        // A listener left behind by the destroyed observer would run the stop hook here and raise
        // stops to 1.
        lifecycle->setState(AppLifecycleState::paused);
        QCOMPARE(stops, 0);
    }

    void memoryPeakReportedOnPauseThenReset() {
        auto backend = std::make_shared<RecordingAnalyticsBackend>();
        AppLifecycle lifecycle;
        // This is 314572805 bytes: the 5 spare bytes must vanish in the conversion, giving 300 and
        // not 301.
        qint64 rss = 300LL * 1048576 + 5;
        // The reader captures rss by reference, so assigning to it changes what the next sample
        // sees. The monitor is given the address of lifecycle, which is declared first and so
        // outlives it.
        MemoryUsageMonitor monitor(std::make_shared<AppAnalytics>(backend), &lifecycle, [&] { return std::optional<qint64>(rss); },
                                   60000);
        QCOMPARE(monitor.intervalMs(), 60000);
        lifecycle.setState(AppLifecycleState::resumed);
        lifecycle.setState(AppLifecycleState::paused);  // no peak yet: nothing sent
        QVERIFY(backend->events.empty());
        monitor.sample();
        // Set after the 300 MB sample, so that peak stays tied to the earlier screen name,
        // unknown.
        monitor.setCurrentScreen("/home");
        rss = 250LL * 1048576;
        monitor.sample();  // lower: the peak keeps its screen
        QCOMPARE(monitor.peakMegabytes(), 300);
        QCOMPARE(monitor.peakScreen(), QStringLiteral("unknown"));
        lifecycle.setState(AppLifecycleState::inactive);  // not a reporting state
        QVERIFY(backend->events.empty());
        lifecycle.setState(AppLifecycleState::detached);
        QCOMPARE(backend->events.size(), size_t(1));
        QCOMPARE(backend->events[0].name, QStringLiteral("max_ram_usage"));
        QCOMPARE(QString::fromStdString(backend->events[0].parameters.dump()),
                 QStringLiteral(R"({"max_rss_mb":300,"screen_name":"unknown"})"));
        // Sending the report clears the peak, so the 400 MB sample below starts a new one with the
        // current screen, /home.
        QCOMPARE(monitor.peakMegabytes(), 0);
        rss = 400LL * 1048576;
        monitor.sample();
        QCOMPARE(monitor.peakScreen(), QStringLiteral("/home"));
    }

    void realResidentMemoryIsReadable() {
        const auto bytes = MemoryUsageMonitor::readResidentBytes();
        QVERIFY(bytes.has_value());
        // Guards the unit as well: a process of 40 MB reported in kilobytes would give 40960, far
        // below this limit.
        QVERIFY(*bytes > 1048576);
    }

    void monitorEntryUsesAnalyticsOfTheMoment() {
        auto backend = std::make_shared<RecordingAnalyticsBackend>();
        ProviderContainer c({analyticsProvider.overrideWithValue(std::make_shared<AppAnalytics>(backend))});
        const auto monitor = c.read(memoryUsageMonitorProvider);
        QCOMPARE(monitor->intervalMs(), 2000);
        QCOMPARE(monitor->currentScreen(), QStringLiteral("unknown"));
        // Without a sample there would be no peak, and the pause would send nothing.
        monitor->sample();
        c.read(appLifecycleProvider)->setState(AppLifecycleState::paused);
        QCOMPARE(backend->events.size(), size_t(1));
    }
};

// A full QApplication is needed because backgroundingSteps creates a QWidget.
QTEST_MAIN(AppLifecycleTest)
#include "test_app_lifecycle.moc"
