// The online game's state value and its copy switches, the move-latency
// tracker's statistics, and the online events of the analytics service.
#include "core/app_analytics.h"
#include "core/local_store.h"
#include "core/structured_logger.h"
#include "online/match_analytics_tracker.h"
#include "online/online_game_state.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

namespace {

// Collects log output for as long as the object lives. setLogSink hands back the sink it replaced,
// which the destructor puts back. The sink captures this, so a copied or moved LogLines would
// leave it pointing at the wrong object. lines is declared before previous so that it already
// exists when the sink is installed, and the destructor body removes the sink before lines is
// destroyed.
struct LogLines {
    QStringList lines;
    LogSink previous = setLogSink([this](const QString& line) { lines << line; });
    ~LogLines() { setLogSink(previous); }
    QStringList with(const QString& text) const { return lines.filter(text); }
};

// A state with every field away from its initial value.
OnlineGameState busyState() {
    OnlineGameState s;
    s.phase = GamePhase::playing;
    // An optional holding a default RoomConfig already differs from an empty one, so the contents
    // don't matter here; result below works the same way.
    s.roomConfig = RoomConfig{};
    s.me = RoomPlayer{};
    s.moveHistory = {"b2e2", "h9g7"};
    s.timeRemaining = TimeRemaining{1000, 2000};
    s.moveTimeRemainingMs = 5000;
    s.myColor = "w";
    s.isMyTurn = true;
    s.result = RoomGameResult{};
    s.roomId = "room-1";
    s.gameId = "game-1";
    s.spectatorCount = 4;
    s.hasPendingDrawOffer = true;
    s.extensionsRemaining = 1;
    s.statusMessage = "Đang kết nối lại...";
    s.analysisBreakdown = AnalysisBreakdown(Json{{"white", 90}, {"black", 80}});
    s.chatMessages = {RoomChatMessage{}};
    s.unreadChatCount = 2;
    s.isBlindChess = true;
    s.revealedPieces = {{"a0a1u", "r"}};
    s.isReconnecting = true;
    s.networkStatusByUser = {{"u2", "red"}};
    s.reconnectDeadlineMs = 99;
    s.errorCode = "timeout";
    return s;
}

}  // namespace

// Qt Test runs each private slot as a test and calls a slot once per row of the slot with the same
// name plus _data. The class has no fields: each test builds its own state, tracker or backend, so
// order doesn't matter.
class OnlineGameStateTest : public QObject {
    Q_OBJECT
private slots:
    void copyKeepsWhatIsNotGivenAndClearsOnlyOnRequest() {
        const OnlineGameState s = busyState();
        const OnlineGameState same = s.copyWith({});
        QCOMPARE(same, s);

        // Leaving a field out means keep it, so emptying an optional field needs the explicit
        // cleared value. Designated initializers must follow the declaration order of the changes
        // struct, here isMyTurn before roomId.
        const OnlineGameState moved = s.copyWith({.isMyTurn = false, .roomId = cleared<QString>()});
        QCOMPARE(moved.isMyTurn, false);
        QVERIFY(!moved.roomId);
        QCOMPARE(moved.gameId, s.gameId);
        QCOMPARE(moved.moveHistory, s.moveHistory);
        // A change to none is a change; a missing change is none at all.
        const OnlineGameState given = s.copyWith({.statusMessage = std::optional<QString>("x")});
        QCOMPARE(given.statusMessage, std::optional<QString>("x"));
    }

    void switches_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("clear analysis") << 0;
        QTest::newRow("clear messages") << 1;
        QTest::newRow("clear result") << 2;
    }
    void switches() {
        QFETCH(int, which);
        const OnlineGameState s = busyState();
        OnlineGameState::Switches sw;
        // Exactly one switch is on in each row, so the checks below also show that a switch leaves
        // the other fields alone.
        sw.clearAnalysis = which == 0;
        sw.clearMessages = which == 1;
        sw.clearResult = which == 2;
        // A value given with the clearing switch loses to it.
        const OnlineGameState next =
            s.copyWith({.spectatorCount = 9, .statusMessage = QString("ignored"), .errorCode = QString("x")}, sw);
        // An ordinary change still applies next to a switch: 4 becomes 9 in all three rows.
        QCOMPARE(next.spectatorCount, 9);
        QCOMPARE(next.analysisBreakdown.has_value(), which != 0);
        QCOMPARE(next.result.has_value(), which != 2);
        // clearMessages drops the status message and the error code together, even though both
        // were given as changes.
        if (which == 1) {
            QVERIFY(!next.statusMessage);
            QVERIFY(!next.errorCode);
        } else {
            // With clearMessages off, the given text is taken like any other change, replacing the
            // one from busyState.
            QCOMPARE(next.statusMessage, std::optional<QString>("ignored"));
        }
    }

    void resetKeepsIdsAndMessagesAndTakesThePhaseGiven() {
        const OnlineGameState s = busyState();
        // Reset starts from the initial state rather than from s, and carries over just the two
        // ids and the two messages. Comparing with a whole expected state catches any other field
        // that leaks through.
        const OnlineGameState plain = s.copyWith({}, {.reset = true});
        OnlineGameState expected;
        expected.roomId = s.roomId;
        expected.gameId = s.gameId;
        expected.statusMessage = s.statusMessage;
        expected.errorCode = s.errorCode;
        QCOMPARE(plain, expected);

        const RoomConfig hidden{GameVariant::xiangqiHide, TimeMode::rapid, 600000, 5000, 60000};
        // Under reset, the phase, room config, room id and blind flag given here are honoured,
        // while the spectator count is dropped. clearMessages combines with reset and removes the
        // two messages that reset alone would keep.
        const OnlineGameState search = s.copyWith({.phase = GamePhase::matching,
                                                   .roomConfig = hidden,
                                                   .roomId = cleared<QString>(),
                                                   .spectatorCount = 7,
                                                   .isBlindChess = true},
                                                  {.clearMessages = true, .reset = true});
        QCOMPARE(search.phase, GamePhase::matching);
        QCOMPARE(search.roomConfig, std::optional<RoomConfig>(hidden));
        QCOMPARE(search.isBlindChess, true);
        QCOMPARE(search.spectatorCount, 0);  // ignored under reset
        QVERIFY(!search.roomId);
        // No game id was given, so the old one survives, unlike the room id that was cleared
        // explicitly.
        QCOMPARE(search.gameId, s.gameId);
        QVERIFY(!search.statusMessage);
        // 3 is the initial value; busyState had set it to 1.
        QCOMPARE(search.extensionsRemaining, 3);
        QVERIFY(search.moveHistory.isEmpty() && search.chatMessages.isEmpty());
    }

    void copiesShareTheirContainers() {
        OnlineGameState s = busyState();
        // The moves are appended before the copy is made. Appending to s afterwards would detach
        // its list and the pointers below would differ.
        for (int i = 0; i < 300; ++i) s.moveHistory << "a0a1";
        const OnlineGameState next = s.copyWith({.timeRemaining = TimeRemaining{1, 2}});
        // Equal addresses prove that the list is shared, not merely equal. constData is needed
        // because data() on the non-const s would detach the list first.
        QVERIFY(next.moveHistory.constData() == s.moveHistory.constData());
        QVERIFY(&next.analysisBreakdown->json() == &s.analysisBreakdown->json());
        QCOMPARE(next.analysisBreakdown->value("white"), Json(90));
    }

    void latencyStatistics_data() {
        QTest::addColumn<QList<qint64>>("latencies");
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("p90");
        QList<qint64> ten, twenty;
        for (int i = 1; i <= 10; ++i) ten << i * 100;
        // Descending order shows that the percentile needs sorted samples: the zero-based position
        // 18 holds 2 as recorded but 19 once sorted.
        for (int i = 20; i >= 1; --i) twenty << i;  // recorded out of order
        // The expected p90 values fit the zero-based position floor(0.9 * n) in sorted order: 10
        // samples give position 9, which is 1000, 20 give position 18, which is 19, and a single
        // sample gives position 0.
        QTest::newRow("ten") << ten << "avg=550.0ms, max=1000ms, p90=1000ms, total=10" << qint64(1000);
        QTest::newRow("twenty: the 19th smallest")
            << twenty << "avg=10.5ms, max=20ms, p90=19ms, total=20" << qint64(19);
        QTest::newRow("one") << QList<qint64>{80} << "avg=80.0ms, max=80ms, p90=80ms, total=1" << qint64(80);
    }
    void latencyStatistics() {
        QFETCH(QList<qint64>, latencies);
        QFETCH(QString, line);
        QFETCH(qint64, p90);
        auto backend = std::make_shared<RecordingAnalyticsBackend>();
        MatchAnalyticsTracker tracker(std::make_shared<AppAnalytics>(backend));
        LogLines logs;
        for (const qint64 ms : latencies) tracker.recordLatency(ms);
        QCOMPARE(tracker.moveCount(), int(latencies.size()));
        QCOMPARE(tracker.lastLatency(), latencies.last());
        QCOMPARE(logs.with("Recorded latency").last(),
                 QString("[MatchAnalyticsTracker] Recorded latency: %1ms (Move #%2)")
                     .arg(latencies.last())
                     .arg(latencies.size()));
        tracker.logGameStats();
        // Comparing with a one-element list also checks that the statistics were logged exactly
        // once.
        QCOMPARE(logs.with("Logged game stats"), QStringList{"[MatchAnalyticsTracker] Logged game stats: " + line});
        // Recording latencies sends no event of its own; the single one comes from logGameStats.
        // The size check also guards front() below, since a failed QCOMPARE returns from the test.
        QCOMPARE(backend->events.size(), size_t(1));
        const auto& event = backend->events.front();
        QCOMPARE(event.name, QString("move_latency_stats"));
        QCOMPARE(event.parameters["p90_latency"].get<qint64>(), p90);
        QCOMPARE(event.parameters["total_moves"].get<int>(), int(latencies.size()));
        // Statistics leave the samples for the summary after a leave.
        QCOMPARE(tracker.latencies().size(), latencies.size());
    }

    // Covers both ways to have no samples: nothing recorded yet, and one recorded and then dropped
    // by reset. In either case logGameStats neither logs nor sends, and the last latency of an
    // empty tracker reads as 0.
    void noLatencyNoStatistics() {
        auto backend = std::make_shared<RecordingAnalyticsBackend>();
        MatchAnalyticsTracker tracker(std::make_shared<AppAnalytics>(backend));
        LogLines logs;
        QCOMPARE(tracker.lastLatency(), qint64(0));
        tracker.logGameStats();
        tracker.recordLatency(120);
        tracker.reset();
        tracker.logGameStats();
        QVERIFY(backend->events.empty());
        QVERIFY(logs.with("Logged game stats").isEmpty());
        QCOMPARE(tracker.moveCount(), 0);
    }

    void onlineEvents_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parameters");
        // The limit is inclusive: 180,000 ms still counts as fast, and one millisecond more is
        // normal. The blind flag sets the mode independently of the time.
        QTest::newRow("find 180,000 ms") << 0 << "find_match"
                                         << R"({"mode":"standard","type":"fast"})";
        QTest::newRow("find 180,001 ms blind") << 1 << "find_match"
                                               << R"({"mode":"blind","type":"normal"})";
        // The error text passed for this row is a null QString, which is reported as Unknown.
        QTest::newRow("failure without text") << 2 << "online_matching_failure"
                                              << R"({"error":"Unknown","duration":12})";
        // The caller supplies only the network type, lifecycle and game phase; the disconnect type
        // and the retry count are filled in by logSocketDisconnect.
        QTest::newRow("disconnect") << 3 << "socket_disconnect"
                                    << R"({"network_type":"pong_timeout","disconnect_type":"unexpected_retrying",)"
                                       R"("app_lifecycle":"resumed","game_phase":"playing","retry_attempted":1})";
        QTest::newRow("quit") << 4 << "game_quit"
                              << R"({"turn_count":3,"last_latency":80})";
        QTest::newRow("finish") << 5 << "game_finish"
                                << R"({"result":"1-0","moves":7})";
    }
    void onlineEvents() {
        QFETCH(int, which);
        QFETCH(QString, name);
        QFETCH(QString, parameters);
        auto backend = std::make_shared<RecordingAnalyticsBackend>();
        const AppAnalytics analytics(backend);
        switch (which) {
        case 0: analytics.logFindMatch(false, 180000); break;
        case 1: analytics.logFindMatch(true, 180001); break;
        case 2: analytics.logMatchingFailure(QString(), 12); break;
        case 3: analytics.logSocketDisconnect("pong_timeout", "resumed", "playing"); break;
        case 4: analytics.logGameQuit(3, 80); break;
        case 5: analytics.logGameFinish("1-0", 7); break;
        }
        QCOMPARE(backend->events.size(), size_t(1));
        QCOMPARE(backend->events.front().name, name);
        // The comparison is on the dumped text, so the order of the keys counts too. Error comes
        // before duration, which is not alphabetical, so the parameters have to be added in the
        // order written in the rows.
        QCOMPARE(QString::fromStdString(backend->events.front().parameters.dump()), parameters);
    }

    void timeToFirstGameOncePerInstallation() {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        auto backend = std::make_shared<RecordingAnalyticsBackend>();
        const AppAnalytics analytics(backend);
        const qint64 firstOpen = 1'700'000'000'000;
        QVERIFY(store.setInt("first_open_time", firstOpen));
        // 90 minutes and 31 seconds are about 90.52 minutes, which round to 91, where cutting off
        // would give 90.
        analytics.logGameStart(&store, firstOpen + 90 * 60000 + 31000);  // 91 minutes, rounded
        analytics.logGameStart(&store, firstOpen + 200 * 60000);
        QStringList names;
        for (const auto& e : backend->events) names << e.name;
        // Both starts send game_start, but the duration follows only the first one, because that
        // call uses up the stored time.
        QCOMPARE(names, (QStringList{"game_start", "time_to_first_game", "game_start"}));
        QCOMPARE(QString::fromStdString(backend->events[0].parameters.dump()),
                 QString(R"({"mode":"online","type":"v2"})"));
        QCOMPARE(backend->events[1].parameters["duration_minutes"].get<int>(), 91);
        // -1 marks the time as used, so later starts send no duration. It replaces the stored
        // value instead of removing the key.
        QCOMPARE(store.getString("first_open_time"), std::optional<QString>("-1"));

        // Without a backend the stored time is still used up.
        QVERIFY(store.setInt("first_open_time", firstOpen));
        AppAnalytics().logGameStart(&store, firstOpen + 60000);
        QCOMPARE(store.getString("first_open_time"), std::optional<QString>("-1"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(OnlineGameStateTest)
#include "test_online_game_state.moc"
