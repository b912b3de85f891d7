// Start-up milestones: the session, sanitising, the store's merge and limit,
// reading back what is stored, and sending to analytics.
#include "core/app_analytics.h"
#include "core/local_store.h"
#include "telemetry/startup_telemetry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;

namespace {

// Holds one store and one clock for several telemetry objects, so a test can play an earlier and a
// later run of the app. The clock captures this, so the fixture must outlive what make() returns.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    qint64 now = 1'700'000'000'000;
    StartupTelemetry make() {
        // Each reading moves the clock on by 1 ms, so times are predictable and no two readings
        // are equal.
        return StartupTelemetry(store, [this] { return now++; });
    }
    nlohmann::ordered_json stored() const {
        const auto text = store->getString(StartupTelemetry::kPendingKey);
        // Tells three cases apart: a missing key gives null, unreadable text gives a discarded
        // value instead of an exception, and anything else the parsed JSON.
        return text ? nlohmann::ordered_json::parse(text->toStdString(), nullptr, false) : nlohmann::ordered_json();
    }
};

}  // namespace

class StartupTelemetryTest : public QObject {
    Q_OBJECT

private slots:
    void firstMarkOpensTheSession() {
        Fixture f;
        StartupTelemetry t = f.make();
        // No start() came before, so mark() opens the session itself and puts bootstrap_begin
        // ahead of its own record.
        t.mark("first frame!");
        QCOMPARE(t.records().size(), size_t(2));
        QCOMPARE(t.records()[0].step, QString("bootstrap_begin"));
        // The space and the "!" are each replaced by an underscore.
        QCOMPARE(t.records()[1].step, QString("first_frame_"));
        // The number is the clock's very first reading, so the session takes its id before any
        // other time is read.
        QVERIFY(t.sessionId().startsWith("startup_1700000000000"));
        QCOMPARE(t.records()[1].sessionId, t.sessionId());
        t.start();  // once only
        QCOMPARE(t.records().size(), size_t(2));
        const auto json = f.stored();
        QVERIFY(json.is_array());
        QCOMPARE(int(json.size()), 2);
        QCOMPARE(json[1]["status"].get<std::string>(), std::string("ok"));
        // A mark without a detail leaves the key out instead of storing null.
        QVERIFY(!json[1].contains("detail"));
    }

    void sanitize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("allowed kept") << "a-Z_0.9/x:y" << 40 << "a-Z_0.9/x:y";
        QTest::newRow("spaces") << "timed out now" << 24 << "timed_out_now";
        // Underscores already in the text collapse too, and the two spaces with the "!" count as
        // one run: "a___b  !c" becomes "a_b_c".
        QTest::newRow("runs collapse") << "a___b  !c" << 40 << "a_b_c";
        QTest::newRow("cut") << QString(60, 'x') << 40 << QString(40, 'x');
        // Each accented letter becomes one underscore, not one per UTF-8 byte: l, ỗ, i, space, m,
        // ạ, n, g gives l_i_m_ng.
        QTest::newRow("non-ascii") << QString::fromUtf8("lỗi mạng") << 90 << "l_i_m_ng";
    }
    void sanitize() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(StartupTelemetry::sanitize(text, limit), expected);
    }

    void markLimitsItsFields() {
        Fixture f;
        StartupTelemetry t = f.make();
        // Each field has its own limit: 40 characters for the step, 24 for the status and 90 for
        // the detail. The status is both sanitised and cut, ending at the "m" of "more".
        t.mark(QString(60, 's'), "status with spaces and more than twenty four", QString(120, 'd'), 42);
        const auto& r = t.records().back();
        QCOMPARE(r.step.size(), 40);
        QCOMPARE(r.status, QString("status_with_spaces_and_m"));
        QCOMPARE(r.detail->size(), 90);
        QCOMPARE(r.elapsedMs, qint64(42));
    }

    // Held marks stay in memory; the release stores all of them, nothing before.
    void heldMarksAreStoredOnRelease() {
        Fixture f;
        StartupTelemetry t = f.make();
        t.holdWrites(true);
        t.start();
        t.mark("run_app");
        // Null means that the key is absent, so not even an empty list was written during the
        // hold.
        QVERIFY(f.stored().is_null());
        // The release itself writes; no further mark is needed to get the two held records stored.
        t.holdWrites(false);
        QCOMPARE(int(f.stored().size()), 2);
        QCOMPARE(f.stored()[1]["step"].get<std::string>(), std::string("run_app"));
        t.mark("first_frame");
        QCOMPARE(int(f.stored().size()), 3);
    }

    void eightyOneMarksKeepTheLastEighty() {
        Fixture f;
        StartupTelemetry t = f.make();
        t.start();  // record 1
        // The name carries the record's number: with bootstrap_begin as record 1, m81 is the 81st,
        // and the limit of 80 drops just the first.
        for (int i = 2; i <= 81; ++i) t.mark(QString("m%1").arg(i), "ok", std::nullopt, i);
        QCOMPARE(t.records().size(), size_t(80));
        QCOMPARE(t.records().front().step, QString("m2"));
        QCOMPARE(t.records().back().step, QString("m81"));
        // The limit holds for the stored list as well as for the one in memory.
        QCOMPARE(int(f.stored().size()), 80);
        QCOMPARE(f.stored()[0]["step"].get<std::string>(), std::string("m2"));
    }

    void unreadableStoreIsEmptyAndOverwritten_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not json") << "{{nope";
        // Valid JSON, but not the array that is expected, so it is treated like unreadable text.
        QTest::newRow("object") << R"({"step":"x"})";
        QTest::newRow("empty") << "";
    }
    void unreadableStoreIsEmptyAndOverwritten() {
        QFETCH(QString, text);
        Fixture f;
        f.store->setString(StartupTelemetry::kPendingKey, text);
        StartupTelemetry t = f.make();
        QVERIFY(t.loadPending().empty());
        t.mark("x");
        QVERIFY(f.stored().is_array());
        // The two are bootstrap_begin and x; nothing of the old text is carried over.
        QCOMPARE(int(f.stored().size()), 2);
    }

    void storedRecordsAreReadStrictly() {
        Fixture f;
        // Records are judged one by one. The second is dropped for an elapsed_ms that is text, the
        // third stays but loses its numeric detail, and the bare 7 is skipped, so two of four
        // remain.
        f.store->setString(StartupTelemetry::kPendingKey, R"([
            {"session_id":"s","step":"a","status":"ok","elapsed_ms":1,"created_at_ms":5,"detail":"d"},
            {"session_id":"s","step":"b","status":"ok","elapsed_ms":"1","created_at_ms":6},
            {"session_id":"s","step":"c","status":"ok","elapsed_ms":2,"created_at_ms":7,"detail":3},
            7])");
        const auto records = f.make().loadPending();
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[0].detail, std::optional<QString>("d"));
        QCOMPARE(records[1].step, QString("c"));
        QVERIFY(!records[1].detail);
    }

    void mergeDeduplicatesSortsAndKeepsEarlierRuns() {
        StartupMilestone a{"s1", "x", "ok", 5, 30};
        StartupMilestone b{"s0", "y", "ok", 1, 10};
        // Differs from a only in its creation time and detail, so both count as the same
        // milestone.
        StartupMilestone aAgain{"s1", "x", "ok", 5, 40, QString("later")};
        const auto merged = StartupTelemetry::merge({a, b}, {aAgain});
        QCOMPARE(merged.size(), size_t(2));
        // The record created at 10 comes first although it was given second, and of the two equal
        // ones the later stays, with its detail.
        QCOMPARE(merged[0].step, QString("y"));
        QCOMPARE(merged[1].detail, std::optional<QString>("later"));
    }

    void flushSendsOnceAndClears() {
        Fixture f;
        {
            // This object is gone at the end of the block, so its records reach the next one only
            // through the store.
            StartupTelemetry earlier = f.make();
            earlier.mark("old_run_step");
        }
        StartupTelemetry t = f.make();
        t.mark("step", "ok", QString("why"), 7);
        t.mark("step", "ok", QString("why"), 7);  // identical: sent once

        AppAnalytics none;
        // Without a back end nothing can be sent, so the stored records have to stay for a later
        // flush.
        t.flushToAnalytics(none);
        QVERIFY(f.store->getString(StartupTelemetry::kPendingKey).has_value());

        auto backend = std::make_shared<RecordingAnalyticsBackend>();
        t.flushToAnalytics(AppAnalytics(backend));
        QStringList sent;
        for (const auto& e : backend->events) {
            QCOMPARE(e.name, QString("startup_milestone"));
            sent << QString::fromStdString(e.parameters["step"].get<std::string>());
        }
        // Both runs are sent, in order of creation. The two bootstrap_begin records survive
        // because their session ids differ, while the repeated step is merged into one.
        QCOMPARE(sent, (QStringList{"bootstrap_begin", "old_run_step", "bootstrap_begin", "step"}));
        QCOMPARE(backend->events.back().parameters["detail"].get<std::string>(), std::string("why"));
        QCOMPARE(backend->events.back().parameters["elapsed_ms"].get<qint64>(), qint64(7));
        QVERIFY(!f.store->getString(StartupTelemetry::kPendingKey).has_value());
        // Store and memory are both emptied; records left in either could be sent again by the
        // next flush.
        QVERIFY(t.records().empty());
    }
};

QTEST_MAIN(StartupTelemetryTest)
#include "test_startup_telemetry.moc"
