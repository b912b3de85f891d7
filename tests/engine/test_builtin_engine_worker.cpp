// ctest: run-serial
#include <QtTest>

#include "engine/builtin_engine.h"
#include "engine/builtin_engine_worker.h"
#include "process_probe.h"

using namespace pelvaro;

namespace {

// A quiet middle game no book holds.
const QString kMiddleGame = QStringLiteral("r1bakab1r/9/1cn4cn/p1p1p1p1p/9/9/P1P1P1P1P/1CN4CN/9/R1BAKAB1R w - - 4 3");

// Polls with qWait, which keeps the event loop running, so timers on this thread still fire.
// Blocking on the future would stop the ticks that uiThreadKeepsTicking measures. Returns false if
// the time runs out first.
bool waitFor(const QFuture<EngineSearchResult>& future, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < ms) QTest::qWait(5);
    return future.isFinished();
}

}  // namespace

// Starts searches through runBuiltInEngine and watches them from the main thread through their
// futures. A request carries an optional time limit in milliseconds, then an optional depth and
// excluded moves. Qt Test runs the slots in declaration order, which keeps the quitting test last.
class TestBuiltinEngineWorker : public QObject {
    Q_OBJECT

private slots:
    void replies_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QString>("expected");  // empty: no move
        // The chariot on e1 covers both d1 and e0, the general's two steps inside the palace.
        QTest::newRow("no legal move") << "3k5/9/9/9/9/9/9/9/4r4/3K5 w" << 3 << QStringList{} << "";
        QTest::newRow("general takes the chariot") << "3k5/9/9/9/9/9/9/9/4r4/4K4 w" << 2 << QStringList{} << "e0e1";
        QTest::newRow("all moves excluded") << "3k5/9/9/9/9/9/9/9/9/4K4 w" << 3
                                            << QStringList{"e0e1", "e0f0", "e0d0"} << "";
        // Excluding e0e1 leaves e0f0, because e0d0 would face the Black general on d9.
        QTest::newRow("one move left") << "3k5/9/9/9/9/9/9/9/9/4K4 w" << 3 << QStringList{"e0e1"} << "e0f0";
    }
    void replies() {
        QFETCH(QString, fen);
        QFETCH(int, depth);
        QFETCH(QStringList, excluded);
        QFETCH(QString, expected);
        QFuture<EngineSearchResult> future = runBuiltInEngine(fen, std::nullopt, depth, excluded);
        QVERIFY(waitFor(future, 5000));
        const EngineSearchResult result = future.result();
        if (expected.isEmpty()) {
            QCOMPARE(result.move, 0);
            QVERIFY(!result.moveText.has_value());
        } else {
            // value_or turns a missing text into an empty string, so the comparison fails with a
            // message instead of throwing.
            QCOMPARE(result.moveText.value_or(QString()), expected);
            QCOMPARE(engineMoveText(result.move), expected);
        }
    }

    // The search error is raised in the worker and reaches the caller when result() is called, so
    // the future must finish rather than hang.
    void unsearchablePositionFailsTheFuture() {
        QFuture<EngineSearchResult> future = runBuiltInEngine("9/9/9/9/9/9/9/9/9/4K4 w", 1000);
        QVERIFY(waitFor(future, 5000));
        try {
            future.result();
            QFAIL("expected an error");
        } catch (const EngineError& error) {
            QVERIFY2(QString(error.what()).contains("Black general"), error.what());
        }
    }

    void uiThreadKeepsTicking() {
        QFuture<EngineSearchResult> future = runBuiltInEngine(kMiddleGame, 3000);
        QElapsedTimer sinceLast;
        qint64 waitedAtLast = 0;
        qint64 worstGap = 0;
        int ticks = 0;
        // The gap between two ticks, less the time the thread waited for a
        // processor; from the start of the search to its end.
        auto tick = [&] {
            const qint64 waited = testsupport::runQueueWaitMs();
            // For example, 120 ms between ticks with 50 ms more queue waiting counts as a 70 ms
            // gap, which is within the limit.
            worstGap = std::max(worstGap, sinceLast.elapsed() - (waited - waitedAtLast));
            waitedAtLast = waited;
            sinceLast.restart();
            ++ticks;
        };
        // The tick lambda refers to the locals above. The timer is declared after them and so is
        // destroyed first.
        QTimer timer;
        timer.setInterval(16);
        connect(&timer, &QTimer::timeout, this, tick);
        // Without this starting value, the first gap would be reduced by waiting from before the
        // search, which could hide a stall.
        waitedAtLast = testsupport::runQueueWaitMs();
        sinceLast.start();
        timer.start();
        QVERIFY(waitFor(future, 6000));
        timer.stop();
        // One last call by hand measures the stretch from the last timeout to the end of the
        // search, which no timer event would cover.
        tick();
        QVERIFY2(worstGap < 100, qPrintable(QString("worst gap %1 ms").arg(worstGap)));
        QVERIFY(ticks > 30);
        QVERIFY(future.result().move != 0);
    }

    // One search is limited by time and the other by depth, on different positions. Shared search
    // state could spoil either answer.
    void concurrentRequestsAreIndependent() {
        QFuture<EngineSearchResult> a = runBuiltInEngine(kMiddleGame, 400);
        QFuture<EngineSearchResult> b = runBuiltInEngine("3k5/9/9/9/9/9/9/9/4r4/4K4 w", std::nullopt, 4);
        QVERIFY(waitFor(a, 5000));
        QVERIFY(waitFor(b, 5000));
        QVERIFY(a.result().move != 0);
        QCOMPARE(b.result().moveText.value_or(QString()), QStringLiteral("e0e1"));
    }

    void cancelStopsAnUnlimitedSearch() {
        QFuture<EngineSearchResult> future = runBuiltInEngine(kMiddleGame, std::nullopt, 64);
        QTest::qWait(50);
        QVERIFY(!future.isFinished());
        QElapsedTimer timer;
        timer.start();
        // Cancelling marks the future at once, so the count of running searches is what shows that
        // the worker stopped. The wait sleeps without handling events, so stopping must not depend
        // on this thread's event loop.
        future.cancel();
        while (runningBuiltInSearches() > 0 && timer.elapsed() < 1000) QThread::msleep(1);
        QVERIFY2(timer.elapsed() < 100, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(future.isCanceled());
    }

    // Last: it runs and quits the application's event loop.
    void quitDoesNotWaitForSearches() {
        QFuture<EngineSearchResult> first = runBuiltInEngine(kMiddleGame, std::nullopt, 64);
        QFuture<EngineSearchResult> second = runBuiltInEngine(kMiddleGame, std::nullopt, 64);
        QElapsedTimer sinceQuit;
        // The timer fires only inside exec(), about 100 ms in, with both searches under way. The
        // clock starts just before quit(), so it measures how long exec() takes to return.
        QTimer::singleShot(100, QCoreApplication::instance(), [&] {
            sinceQuit.start();
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        QVERIFY2(sinceQuit.elapsed() < 250, qPrintable(QString::number(sinceQuit.elapsed())));
        // A descheduled search thread may see the stop a little after quit
        // has stopped waiting for it; it must still end on its own.
        QTRY_COMPARE_WITH_TIMEOUT(runningBuiltInSearches(), 0, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(first.isFinished() && second.isFinished(), 2000);
    }
};

QTEST_GUILESS_MAIN(TestBuiltinEngineWorker)
#include "test_builtin_engine_worker.moc"
