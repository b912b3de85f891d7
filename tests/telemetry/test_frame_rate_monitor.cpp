// Frame-rate statistics: per-frame rates and their caps, the minimum after the
// first frames, the store written every 300 frames without holding up the
// frame, and the reports at a pause and at the next start.
#include "core/app_analytics.h"
#include "core/local_store.h"
#include "shell/app_lifecycle.h"
#include "telemetry/frame_rate_monitor.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace pelvaro;

namespace {

// Builds count timings whose starts lie 100,000 µs apart and whose ends come ms later: frames(2,
// 20) gives {0, 20000} and {100000, 120000}. Times start at 0 again in each call, so batches given
// one after another overlap, and the tests rely on the length of a frame alone.
std::vector<FrameTiming> frames(int count, double ms) {
    std::vector<FrameTiming> out;
    for (int i = 0; i < count; ++i) out.push_back({qint64(i) * 100000, qint64(i) * 100000 + qint64(ms * 1000)});
    return out;
}

// The order of the members matters: the store needs the directory's path, and the monitor takes
// the store and a pointer to the lifecycle. Destruction runs backwards, so the monitor goes before
// the lifecycle it points to and the directory goes last.
struct World {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    std::shared_ptr<RecordingAnalyticsBackend> backend = std::make_shared<RecordingAnalyticsBackend>();
    AppLifecycle lifecycle;
    FrameRateMonitor monitor{store, &lifecycle};
    // Each call makes a new service over the same back end, so whichever one the monitor holds,
    // its events land in the list that eventNames() reads.
    AppAnalytics analytics() const { return AppAnalytics(backend); }
    QStringList eventNames() const {
        QStringList out;
        for (const auto& e : backend->events) out << e.name;
        return out;
    }
};

}  // namespace

class FrameRateMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void frameRates_data() {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("fps");
        // The expected rate is 1000 / ms within both limits: 0.4 ms is raised to 1 ms, which gives
        // 1000 and is cut to 60, and 16 ms gives 62.5, cut to 60 as well. The other two rows stay
        // below the cap.
        QTest::newRow("under 1 ms counts as 1 ms, capped at 60") << 0.4 << 60.0;
        QTest::newRow("16 ms is over 60, capped") << 16.0 << 60.0;
        QTest::newRow("20 ms") << 20.0 << 50.0;
        QTest::newRow("50 ms") << 50.0 << 20.0;
    }
    void frameRates() {
        QFETCH(double, ms);
        World w;
        // Twenty equal frames make the average equal to the rate of a single frame.
        w.monitor.onTimings(frames(20, ms));
        QTEST(w.monitor.averageFps(), "fps");
        QCOMPARE(w.monitor.frameCount(), qint64(20));
    }

    void slowFramesBeforeTheEleventhNeverSetTheMinimum() {
        World w;
        w.monitor.onTimings(frames(9, 10));
        // A frame of 100 ms is 10 fps, so a minimum that counted it would read 10 here instead of
        // the cap of 60.
        w.monitor.onTimings(frames(1, 100));  // frame 10
        QCOMPARE(w.monitor.minimumFps(), 60.0);
        w.monitor.onTimings(frames(1, 50));  // frame 11
        // 1000 / 50 = 20, taken from the first frame that counts. A result of 10 would mean that
        // the slow tenth frame had been remembered after all.
        QCOMPARE(w.monitor.minimumFps(), 20.0);
    }

    void storedEvery300FramesAndReportedAtAPause() {
        World w;
        w.monitor.attach(w.analytics());
        w.monitor.onTimings(frames(299, 20));
        // Without this wait, a missing value could just be a write still on its way, and the two
        // checks below would prove nothing.
        w.monitor.waitForWrites();
        QVERIFY(!w.store->getBool(FrameRateMonitor::kPendingKey));
        QVERIFY(!w.store->getDouble(FrameRateMonitor::kAverageKey));
        // Brings the count from 299 to exactly 300, which triggers the write.
        w.monitor.onTimings(frames(1, 20));
        w.monitor.waitForWrites();
        QCOMPARE(w.store->getDouble(FrameRateMonitor::kAverageKey), std::optional<double>(50.0));
        QCOMPARE(w.store->getDouble(FrameRateMonitor::kMinimumKey), std::optional<double>(50.0));
        QCOMPARE(w.store->getBool(FrameRateMonitor::kPendingKey), std::optional<bool>(true));
        // Writing the figures sends nothing; the report needs the pause below.
        QVERIFY(w.backend->events.empty());

        w.lifecycle.setState(AppLifecycleState::paused);
        QCOMPARE(w.eventNames(), QStringList{"app_fps_stats"});
        QCOMPARE(w.backend->events[0].parameters, (Json{{"avg_fps", 50.0}, {"min_fps", 50.0}}));
        // After the report the flag stays in the store as false, while the two figures are
        // removed.
        QCOMPARE(w.store->getBool(FrameRateMonitor::kPendingKey), std::optional<bool>(false));
        QVERIFY(!w.store->getDouble(FrameRateMonitor::kAverageKey));
        QVERIFY(!w.store->getDouble(FrameRateMonitor::kMinimumKey));
        // The counters cover the whole run.
        QCOMPARE(w.monitor.frameCount(), qint64(300));
        w.lifecycle.setState(AppLifecycleState::resumed);
        w.lifecycle.setState(AppLifecycleState::detached);
        // No frame came in between, yet detaching reports again: the first report did not reset
        // the counters, so there are still figures to send.
        QCOMPARE(w.eventNames(), (QStringList{"app_fps_stats", "app_fps_stats"}));
    }

    void aBatchPassingAMultipleWithoutEndingOnItStoresNothing() {
        World w;
        w.monitor.onTimings(frames(299, 20));
        // The count jumps from 299 to 301. The trigger is a count that stands on a multiple of 300
        // when the batch ends, not one that was passed inside it.
        w.monitor.onTimings(frames(2, 20));
        w.monitor.waitForWrites();
        QVERIFY(!w.store->getBool(FrameRateMonitor::kPendingKey));
    }

    // The settings file kept busy (its lock held, as by another writer or a
    // slow disk): the 300th frame hands the figures over and goes on, and a
    // pause while that write still waits reports them once, the write not
    // bringing them back as pending after the report.
    void aStoreKeptWaitingHoldsUpNoFrame() {
        using namespace std::chrono_literals;
        World w;
        w.monitor.attach(w.analytics());
        QLockFile busy(w.store->filePath() + QStringLiteral(".lock"));
        // The lock has to be held before any frame arrives, or the write could slip through and
        // the test would measure nothing.
        QVERIFY(busy.tryLock());
        // No check may stand between here and the join: a failing one returns from the test, and
        // destroying a thread that is still joinable ends the program.
        std::thread release([&busy] {
            std::this_thread::sleep_for(1000ms);
            busy.unlock();
        });
        QElapsedTimer frame;
        frame.start();
        w.monitor.onTimings(frames(300, 20));
        // Read before the pause, so that only the batch of frames is timed and not what the pause
        // does with the busy store.
        const qint64 waited = frame.elapsed();
        w.lifecycle.setState(AppLifecycleState::paused);
        release.join();
        // The lock is held for about 1000 ms, so a write made on the frame's own thread would show
        // up well above 500.
        QVERIFY2(waited < 500, qPrintable(QStringLiteral("the frame waited %1 ms for the store").arg(waited)));
        // Lets the delayed write finish first; if it put the figures or the flag back, the checks
        // below would see it.
        w.monitor.waitForWrites();
        QCOMPARE(w.eventNames(), QStringList{"app_fps_stats"});
        QCOMPARE(w.backend->events[0].parameters, (Json{{"avg_fps", 50.0}, {"min_fps", 50.0}}));
        QCOMPARE(w.store->getBool(FrameRateMonitor::kPendingKey), std::optional<bool>(false));
        QVERIFY(!w.store->getDouble(FrameRateMonitor::kAverageKey));
    }

    void pendingStatisticsOfAnEarlierRun_data() {
        QTest::addColumn<bool>("withAverage");
        QTest::addColumn<bool>("withBackend");
        QTest::addColumn<int>("reported");
        QTest::addColumn<bool>("stillPending");
        QTest::newRow("both values: reported once, cleared") << true << true << 1 << false;
        QTest::newRow("average missing: kept pending") << false << true << 0 << true;
        QTest::newRow("no analytics back end: kept for a later one") << true << false << 0 << true;
    }
    void pendingStatisticsOfAnEarlierRun() {
        QFETCH(bool, withAverage);
        QFETCH(bool, withBackend);
        World w;
        // Filling the keys by hand stands in for an earlier run that stored its figures and ended
        // before reporting them.
        if (withAverage) w.store->setDouble(FrameRateMonitor::kAverageKey, 42.5);
        w.store->setDouble(FrameRateMonitor::kMinimumKey, 12.0);
        w.store->setBool(FrameRateMonitor::kPendingKey, true);
        w.monitor.attach(withBackend ? w.analytics() : AppAnalytics());
        w.monitor.attach(w.analytics());  // attached once: a new service is only remembered
        // In the third row the second attach does bring a back end, yet 0 events are expected: the
        // stored figures are looked at on the first attach alone. In the first row a count of 2
        // would mean a repeated report.
        QTEST(int(w.backend->events.size()), "reported");
        QTEST(w.store->getBool(FrameRateMonitor::kPendingKey).value_or(false), "stillPending");
        if (!w.backend->events.empty())
            QCOMPARE(w.backend->events[0].parameters, (Json{{"avg_fps", 42.5}, {"min_fps", 12.0}}));
    }

    void withoutAttachALifecycleChangeReportsNothing() {
        World w;
        w.monitor.onTimings(frames(300, 20));
        w.lifecycle.setState(AppLifecycleState::paused);
        w.monitor.waitForWrites();
        QVERIFY(w.backend->events.empty());
        // The flag stays true, so a later start with analytics attached can still report these
        // figures.
        QCOMPARE(w.store->getBool(FrameRateMonitor::kPendingKey), std::optional<bool>(true));
    }
};

QTEST_GUILESS_MAIN(FrameRateMonitorTest)
#include "test_frame_rate_monitor.moc"
