// ctest: run-serial (the server attempt's 800 ms time-out is timed)
// The AI page's move choice through a fake page: the server's engine over a
// real WebSocket session to the development server, the built-in engine in
// its real worker, the move cache, refusals and retries, and requests that
// outlive their position or their page.
#include "engine/ai_move_chooser.h"
#include "test_paths.h"
#include "engine/builtin_engine_worker.h"
#include "engine/uci_engine.h"
#include "rules/board_state.h"
#include "services/engine_tasks.h"
#include "services/ws_repo.h"

#include "core/local_store.h"
#include "engine_play_fixture.h"
#include "rules_log_capture.h"

#include <QTemporaryDir>

#include <climits>

using namespace engine_play_test;
using Reply = devserver::EngineModule::Script::Reply;

namespace {

// Red general d0 under a double-chariot mate threat: Red's chariot must keep
// checking, and after six checks the chase rule refuses a seventh.
const QString kPerpetual = "4k4/R8/9/9/9/9/9/8r/2r6/3K5 w - - 0 1";
const QStringList kSixChecks = {"a8a9", "e9e8", "a9a8", "e8e9", "a8a9", "e9e8",
                                "a9a8", "e8e9", "a8a9", "e9e8", "a9a8", "e8e9"};
// The same placement, counters and side after twelve plies without a check.
const QStringList kTwelveQuiet = {"a8a7", "e9f9", "a7a8", "f9e9", "a8a7", "e9f9",
                                  "a7a8", "f9e9", "a8a7", "e9f9", "a7a8", "f9e9"};

bool playAll(BoardState& board, const QStringList& moves) {
    for (const QString& m : moves)
        if (!applyUciMove(board, m)) return false;
    return true;
}

AiMoveTiming fastTiming() { return {10, 0, 10000, 5000}; }

QStringList aiLines(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith("[AI] ") || l.startsWith("BE Pikafish") || l.startsWith("Desktop local")) out << l;
    return out;
}

}  // namespace

class AiMoveChooserTest : public QObject {
    Q_OBJECT
    QTemporaryDir store_;

private slots:
    void initTestCase() { LocalStore::setDefaultDirectory(store_.path()); }

    void thinkTimeForLevel_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("ms");
        for (const auto& [level, ms] : std::initializer_list<std::pair<int, int>>{
                 {1, 500}, {2, 1000}, {7, 3500}, {10, 5000}, {20, 10000}, {29, 14500}, {30, 15000},
                 {31, 15000}, {40, 15000}, {0, 500}, {-3, 500}, {INT_MAX, 15000}, {INT_MIN, 500}})
            QTest::addRow("level %d", level) << level << ms;
    }
    void thinkTimeForLevel() {
        QFETCH(int, level);
        QTEST(aiThinkTimeForLevel(level), "ms");
    }

    // A catalogue opponent with the socket connected: the wrapper gets the
    // position and the level's move time, the move comes after the minimum.
    void catalogueMoveFromTheServer() {
        EngineSession s;
        QVERIFY(s.connectNow());
        s.scriptMoves({"h9g7"});
        BuiltInRecorder builtIn;
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setBuiltInRunner(builtIn.runner());
        page.level = 7;
        QVERIFY(applyUciMove(page.board, "h2e2"));
        const QString fen = page.board.fen();
        page.calls.clear();

        QElapsedTimer clock;
        clock.start();
        page.chooser->scheduleMove();
        QCOMPARE(page.calls, QStringList{"thinking on"});
        QVERIFY(page.chooser->moveScheduled());
        page.chooser->scheduleMove();  // one choice at a time
        QCOMPARE(page.calls, QStringList{"thinking on"});
        QVERIFY(page.waitUntilIdle(5000));
        // 120 ms to the request, then at least 500 ms.
        QVERIFY2(clock.elapsed() >= 615, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(page.board.lastMove()->uci, QString("h9g7"));
        QCOMPARE(page.calls, QStringList({"thinking on", "thinking off", "clearSelection", "afterMove", "checkGameEnd",
                                          "playMoveSound"}));
        QCOMPARE(s.engine->calls, QStringList({"init", "send ucinewgame", "send position fen " + fen,
                                               "wait go movetime 3500 level 7 | bestmove | 13500"}));
        const QList<Json> tasks = s.taskFrames();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks[0]["movetime"], Json(3500));
        QCOMPARE(tasks[0]["level"], Json(7));
        QCOMPARE(tasks[0]["fen"], Json(fen.toStdString()));
        QVERIFY(builtIn.requests.isEmpty());
        QCOMPARE(page.chooser->moveCache().value(fen), QString("h9g7"));
        QVERIFY(page.chooser->aiEngineReady());
        QCOMPARE(page.chooser->aiEngine(), std::static_pointer_cast<ChessEngineService>(s.engine));
    }

    void levelsGiveMoveTimes_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("wait");
        QTest::newRow("level 30") << 30 << "wait go movetime 15000 level 30 | bestmove | 25000";
        QTest::newRow("level 0") << 0 << "wait go movetime 500 level 0 | bestmove | 10500";
        QTest::newRow("level 20") << 20 << "wait go movetime 10000 level 20 | bestmove | 20000";
    }
    void levelsGiveMoveTimes() {
        QFETCH(int, level);
        QFETCH(QString, wait);
        EngineSession s;
        QVERIFY(s.connectNow());
        s.scriptMoves({"h2e2"});
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setTiming(fastTiming());
        page.level = level;
        page.chooser->scheduleMove();
        QVERIFY(page.waitUntilIdle(5000));
        QCOMPARE(page.board.lastMove()->uci, QString("h2e2"));
        QVERIFY(s.engine->calls.contains(wait));
        QCOMPARE(s.taskFrames().first()["movetime"], Json(aiThinkTimeForLevel(level)));
    }

    // The development server's own engine answers with a move our rules accept.
    void serverEnginePlays() {
        NEED_FAIRY_STOCKFISH();
        EngineSession s;
        QVERIFY(s.connectNow());
        BuiltInRecorder builtIn;
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setBuiltInRunner(builtIn.runner());
        page.chooser->setTiming(fastTiming());
        page.level = 1;
        QVERIFY(applyUciMove(page.board, "b0c2"));
        page.chooser->scheduleMove();
        QVERIFY(page.waitUntilIdle(8000));
        QCOMPARE(page.movesPlayed(), 2);
        QVERIFY(builtIn.requests.isEmpty());
        QCOMPARE(page.chooser->moveCache().size(), 1);
    }

    // Offline levels: the built-in engine alone, the level as its depth, no
    // time limit; the server is never asked, even with the socket connected.
    void offlineLevels_data() {
        QTest::addColumn<std::optional<int>>("level");
        QTest::addColumn<int>("depth");
        QTest::newRow("no level") << std::optional<int>() << 1;
        QTest::newRow("level 0") << std::optional<int>(0) << 1;
        QTest::newRow("level 5") << std::optional<int>(5) << 5;
        QTest::newRow("level 25") << std::optional<int>(25) << 20;
    }
    void offlineLevels() {
        QFETCH(std::optional<int>, level);
        QFETCH(int, depth);
        testsupport::RulesLogCapture prints;
        EngineSession s;
        QVERIFY(s.connectNow());
        BuiltInRecorder builtIn;
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setBuiltInRunner(builtIn.runner());
        page.chooser->setTiming(fastTiming());
        page.offline = true;
        page.offlineLevelValue = level;
        // Few pieces, so even depth 20 is quick.
        page.board.loadFromFen("3k5/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1");
        page.chooser->scheduleMove();
        QVERIFY(page.waitUntilIdle(10000));
        QCOMPARE(page.movesPlayed(), 1);
        QCOMPARE(builtIn.requests.size(), 1);
        QCOMPARE(builtIn.requests[0].maxDepth, std::optional<int>(depth));
        QCOMPARE(builtIn.requests[0].timeLimitMs, std::optional<qint64>());
        QCOMPARE(builtIn.requests[0].excludedMoves, std::optional<QStringList>());
        QVERIFY(s.engine->calls.isEmpty());
        QVERIFY(s.taskFrames().isEmpty());
        QCOMPARE(aiLines(prints.lines), QStringList{"[AI] Falling back to built-in engine (retry 0)"});
    }

    // The built-in engine knows no chase rule: its seventh check is refused,
    // and the retry tells it to leave that move out.
    void offlineRefusalIsExcludedOnRetry() {
        testsupport::RulesLogCapture prints;
        BuiltInRecorder builtIn;
        FakeAiPage page([] { return false; }, [] { return std::shared_ptr<ChessEngineService>(); });
        page.chooser->setBuiltInRunner(builtIn.runner());
        page.chooser->setTiming(fastTiming());
        page.offline = true;
        page.offlineLevelValue = 5;
        page.board.loadFromFen(kPerpetual);
        QVERIFY(playAll(page.board, kSixChecks));
        const QString fen = page.board.fen();
        page.chooser->scheduleMove();
        QVERIFY(page.waitUntilIdle(10000));
        QCOMPARE(builtIn.requests.size(), 2);
        QCOMPARE(builtIn.requests[0].excludedMoves, std::optional<QStringList>());
        QCOMPARE(builtIn.requests[1].excludedMoves, std::optional<QStringList>(QStringList{"a8a9"}));
        QCOMPARE(page.chooser->rejectedMoves().value(fen), QStringList{"a8a9"});
        QCOMPARE(page.movesPlayed(), 13);
        QVERIFY(page.board.lastMove()->uci != "a8a9");
        QCOMPARE(page.chooser->moveCache().value(fen), page.board.lastMove()->uci);
        QCOMPARE(aiLines(prints.lines), QStringList({"[AI] Falling back to built-in engine (retry 0)",
                                                     "[AI] Move a8a9 invalid/repetition, retrying (1/3)...",
                                                     "[AI] Falling back to built-in engine (retry 1)"}));
        QVERIFY(!page.thinking);
    }

    // A position that comes back with its cached move still legal: played at
    // once, without an engine and without the minimum thinking time.
    void cachedMoveIsPlayedAtOnce() {
        EngineSession s;
        QVERIFY(s.connectNow());
        s.scriptMoves({"h9g7"});
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setTiming({10, 500, 10000, 5000});
        page.level = 3;
        QVERIFY(applyUciMove(page.board, "h2e2"));
        page.chooser->scheduleMove();
        QVERIFY(page.waitUntilIdle(5000));
        QCOMPARE(page.movesPlayed(), 2);
        // The page takes the move back and asks again.
        QVERIFY(page.board.undo());
        ++page.generation;
        const QStringList engineCalls = s.engine->calls;
        page.calls.clear();
        page.thinking = true;
        // Played before the call returns: no timer (the 500 ms minimum) ran.
        page.chooser->requestMove(0);
        QCOMPARE(page.board.lastMove()->uci, QString("h9g7"));
        QCOMPARE(page.calls, QStringList({"thinking off", "clearSelection", "afterMove", "checkGameEnd",
                                          "playMoveSound"}));
        QCOMPARE(s.engine->calls, engineCalls);
        QCOMPARE(s.taskFrames().size(), 1);
    }

    // The same position with a chase history: the cached check is refused
    // now, the cache is not used for it again, the server's repeat of the
    // refused move is not taken, and the built-in engine plays another move.
    void refusedCacheAndRefusedServerMove() {
        testsupport::RulesLogCapture prints;
        EngineSession s;
        QVERIFY(s.connectNow());
        s.scriptMoves({"a8a9", "a8a9"});
        BuiltInRecorder builtIn;
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setBuiltInRunner(builtIn.runner());
        page.chooser->setTiming(fastTiming());
        page.level = 2;
        page.builtInDepth = 5;
        page.board.loadFromFen(kPerpetual);
        QVERIFY(playAll(page.board, kTwelveQuiet));
        const QString fen = page.board.fen();
        page.chooser->scheduleMove();
        QVERIFY(page.waitUntilIdle(5000));
        QCOMPARE(page.board.lastMove()->uci, QString("a8a9"));
        QCOMPARE(page.chooser->moveCache().value(fen), QString("a8a9"));

        // A new game reaches the same FEN through six checks.
        page.resetGame();
        page.board.loadFromFen(kPerpetual);
        QVERIFY(playAll(page.board, kSixChecks));
        QCOMPARE(page.board.fen(), fen);
        prints.lines.clear();
        page.chooser->scheduleMove();
        QVERIFY(page.waitUntilIdle(5000));
        QCOMPARE(page.chooser->rejectedMoves().value(fen), QStringList{"a8a9"});
        QCOMPARE(s.taskFrames().size(), 2);  // none for the cached try
        QCOMPARE(builtIn.requests.size(), 1);
        QCOMPARE(builtIn.requests[0].excludedMoves, std::optional<QStringList>(QStringList{"a8a9"}));
        QCOMPARE(builtIn.requests[0].timeLimitMs, std::optional<qint64>(1000));
        QCOMPARE(builtIn.requests[0].maxDepth, std::optional<int>(5));
        QCOMPARE(page.movesPlayed(), 13);
        QVERIFY(page.board.lastMove()->uci != "a8a9");
        QCOMPARE(page.chooser->moveCache().value(fen), page.board.lastMove()->uci);
        QCOMPARE(aiLines(prints.lines), QStringList({"[AI] Move a8a9 invalid/repetition, retrying (1/3)...",
                                                     "[AI] Server move a8a9 was refused here before",
                                                     "[AI] Falling back to built-in engine (retry 1)"}));
    }

    // Three different refused moves end the choice without a move.
    void threeRefusalsGiveUp() {
        testsupport::RulesLogCapture prints;
        EngineSession s;
        QVERIFY(s.connectNow());
        s.scriptMoves({"a9a5", "b9b5", "c9c5"});
        BuiltInRecorder builtIn;
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setBuiltInRunner(builtIn.runner());
        page.chooser->setTiming(fastTiming());
        page.level = 4;
        QVERIFY(applyUciMove(page.board, "h2e2"));
        const QString fen = page.board.fen();
        page.calls.clear();
        page.chooser->scheduleMove();
        QVERIFY(page.waitUntilIdle(5000));
        QCOMPARE(page.board.fen(), fen);
        QCOMPARE(page.calls, QStringList({"thinking on", "thinking off"}));
        QCOMPARE(page.chooser->rejectedMoves().value(fen), QStringList({"a9a5", "b9b5", "c9c5"}));
        QVERIFY(builtIn.requests.isEmpty());
        QCOMPARE(s.taskFrames().size(), 3);
        QCOMPARE(aiLines(prints.lines), QStringList({"[AI] Move a9a5 invalid/repetition, retrying (1/3)...",
                                                     "[AI] Move b9b5 invalid/repetition, retrying (2/3)...",
                                                     "[AI] Move c9c5 invalid/repetition, retrying (3/3)...",
                                                     "[AI] Max retries (3) reached for position, giving up."}));
        QVERIFY(!page.chooser->moveCache().contains(fen));
    }

    // Server answers that give no move: the built-in engine plays at once.
    void serverAnswersWithoutAMove_data() {
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("move");
        QTest::newRow("task failed") << int(Reply::failed) << "";
        QTest::newRow("malformed result") << int(Reply::malformed) << "";
        QTest::newRow("(none)") << int(Reply::move) << "(none)";
        QTest::newRow("0000") << int(Reply::move) << "0000";
        QTest::newRow("a move naming no squares") << int(Reply::move) << "zz99";
        QTest::newRow("a move too short") << int(Reply::move) << "h9";
    }
    void serverAnswersWithoutAMove() {
        QFETCH(int, reply);
        QFETCH(QString, move);
        EngineSession s;
        QVERIFY(s.connectNow());
        devserver::EngineModule::Script script;
        script.reply = Reply(reply);
        script.move = move;
        s.server.engine().scriptNextTask(script);
        BuiltInRecorder builtIn;
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setBuiltInRunner(builtIn.runner());
        page.chooser->setTiming(fastTiming());
        page.level = 1;
        page.builtInDepth = 3;  // quick, whatever the time limit
        QVERIFY(applyUciMove(page.board, "h2e2"));
        page.chooser->scheduleMove();
        // Idle well before the server attempt's 10 s time-out could end it.
        QVERIFY(page.waitUntilIdle(5000));
        QCOMPARE(page.movesPlayed(), 2);
        QCOMPARE(builtIn.requests.size(), 1);
        QCOMPARE(builtIn.requests[0].timeLimitMs, std::optional<qint64>(500));
        QVERIFY(!s.engine->calls.contains("isReady"));
    }

    // A silent server: the built-in engine takes over when the move time plus
    // the server wait has run out, without a second wait on the wrapper.
    void silentServer() {
        testsupport::RulesLogCapture prints;
        EngineSession s;
        QVERIFY(s.connectNow());
        s.scriptReply(Reply::silent);
        BuiltInRecorder builtIn;
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setBuiltInRunner(builtIn.runner());
        page.chooser->setTiming({10, 0, 300, 5000});
        page.level = 1;
        page.builtInDepth = 3;
        QVERIFY(applyUciMove(page.board, "h2e2"));
        const QString fen = page.board.fen();
        QElapsedTimer clock;
        clock.start();
        page.chooser->scheduleMove();
        QVERIFY(QTest::qWaitFor([&] { return !builtIn.requests.isEmpty(); }, 5000));
        const qint64 fallback = clock.elapsed();
        QVERIFY2(fallback >= 790 && fallback < 2000, qPrintable(QString::number(fallback)));
        QVERIFY(page.waitUntilIdle(5000));
        QCOMPARE(page.movesPlayed(), 2);
        QCOMPARE(s.engine->commands(), QStringList({"send ucinewgame", "send position fen " + fen,
                                                    "wait go movetime 500 level 1 | bestmove | 800"}));
        QVERIFY(prints.lines.contains("WindowsChessEngine: Timeout waiting for bestmove"));
    }

    // No connection: no server attempt and, the wrapper having no program of
    // its own, no second one either; the built-in engine answers at once.
    void socketDown() {
        EngineSession s;  // never connected
        BuiltInRecorder builtIn;
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setBuiltInRunner(builtIn.runner());
        page.chooser->setTiming({10, 0, 10000, 5000});
        page.level = 1;
        page.builtInDepth = 3;
        QVERIFY(applyUciMove(page.board, "h2e2"));
        QElapsedTimer clock;
        clock.start();
        page.chooser->scheduleMove();
        QVERIFY(QTest::qWaitFor([&] { return !builtIn.requests.isEmpty(); }, 5000));
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));  // not the 5 s readiness wait
        QVERIFY(page.waitUntilIdle(5000));
        QCOMPARE(page.movesPlayed(), 2);
        QVERIFY(s.engine->commands().isEmpty());
        QVERIFY(s.taskFrames().isEmpty());
    }

    // With a local engine program the second attempt runs: readiness, then
    // the move time without the level.
    void localEngineSecondAttempt() {
        NEED_FAIRY_STOCKFISH();
        testsupport::RulesLogCapture prints;
        QTemporaryDir data;
        auto local = std::make_shared<WindowsChessEngine>(QString(PELVARO_ENGINE_LAYOUT_DIR), data.path());
        auto spy = std::make_shared<SpyEngine>(local);
        BuiltInRecorder builtIn;
        FakeAiPage page([] { return false; }, [spy] { return std::static_pointer_cast<ChessEngineService>(spy); });
        page.chooser->setBuiltInRunner(builtIn.runner());
        page.chooser->setTiming(fastTiming());
        page.level = 1;
        QVERIFY(applyUciMove(page.board, "h2e2"));
        const QString fen = page.board.fen();
        page.chooser->scheduleMove();
        QVERIFY(page.waitUntilIdle(15000));
        QCOMPARE(page.movesPlayed(), 2);
        QVERIFY(builtIn.requests.isEmpty());
        QCOMPARE(spy->calls, QStringList({"init", "isReady", "send ucinewgame", "send position fen " + fen,
                                          "wait go movetime 500 | bestmove | 5500"}));
        QVERIFY(aiLines(prints.lines).isEmpty());
    }

    // Hints and puzzle replies use the engines' move directly.
    void engineMoveForHints() {
        EngineSession s;
        QVERIFY(s.connectNow());
        s.scriptMoves({"b0c2"});
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        auto hint = page.chooser->engineMove(kStart, 1000, std::nullopt);
        QVERIFY(QTest::qWaitFor([&] { return hint.isFinished(); }, 5000));
        QCOMPARE(hint.result(), std::optional<QString>("b0c2"));
        QVERIFY(s.engine->calls.contains("wait go movetime 1000 | bestmove | 11000"));
        QCOMPARE(s.taskFrames().first().contains("level"), false);
        QCOMPARE(page.board.fen(), kStart);  // nothing played

        FakeAiPage offline([] { return false; }, s.engineSource());
        auto none = offline.chooser->engineMove(kStart, 1000, 3);
        QVERIFY(QTest::qWaitFor([&] { return none.isFinished(); }, 500));
        QCOMPARE(none.result(), std::nullopt);
    }

    // The page closed while the engine thinks: nothing changes on it.
    void pageClosedWhileThinking() {
        EngineSession s;
        QVERIFY(s.connectNow());
        devserver::EngineModule::Script late;
        late.reply = Reply::move;
        late.move = "h9g7";
        late.delayMs = 200;
        s.server.engine().scriptNextTask(late);
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setTiming(fastTiming());
        page.level = 1;
        QVERIFY(applyUciMove(page.board, "h2e2"));
        const QString fen = page.board.fen();
        page.chooser->scheduleMove();
        QVERIFY(QTest::qWaitFor([&] { return s.taskFrames().size() == 1; }, 3000));
        page.mounted = false;
        page.calls.clear();
        QTest::qWait(400);
        QCOMPARE(page.board.fen(), fen);
        QVERIFY(page.calls.isEmpty());
        QVERIFY(page.thinking);  // untouched
        QVERIFY(page.chooser->moveCache().isEmpty());
        QVERIFY(page.chooser->rejectedMoves().isEmpty());
    }

    // A page destroyed during a long built-in search stops that search.
    void pageDestroyedWhileSearching() {
        const int before = runningBuiltInSearches();
        {
            auto page = std::make_unique<FakeAiPage>([] { return false; },
                                                     [] { return std::shared_ptr<ChessEngineService>(); });
            page->offline = true;
            page->offlineLevelValue = 20;  // far too deep to finish
            page->chooser->setTiming(fastTiming());
            page->chooser->scheduleMove();
            QVERIFY(QTest::qWaitFor([&] { return runningBuiltInSearches() > before; }, 2000));
        }
        QVERIFY(QTest::qWaitFor([&] { return runningBuiltInSearches() == before; }, 2000));

        // And one destroyed while the server's answer is on its way.
        EngineSession s;
        QVERIFY(s.connectNow());
        devserver::EngineModule::Script late;
        late.reply = devserver::EngineModule::Script::Reply::move;
        late.move = "h9g7";
        late.delayMs = 150;
        s.server.engine().scriptNextTask(late);
        auto hint = std::make_shared<QFuture<std::optional<QString>>>();
        {
            FakeAiPage page(s.connectedCheck(), s.engineSource());
            page.chooser->setTiming(fastTiming());
            page.level = 1;
            QVERIFY(applyUciMove(page.board, "h2e2"));
            page.chooser->scheduleMove();
            *hint = page.chooser->engineMove(page.board.fen(), 500, 1);
            QVERIFY(QTest::qWaitFor([&] { return s.taskFrames().size() == 2; }, 3000));
        }
        QVERIFY(hint->isFinished() && hint->isCanceled());
        QVERIFY(QTest::qWaitFor([&] { return s.server.engine().tasksReceived() == 2; }, 1000));
        QTest::qWait(250);  // the answers reach only the wrapper
    }

    // A reset while the engine thinks: the late move is dropped (not played,
    // not recorded, not retried), and a new request for a position with the
    // same FEN keeps its own thinking state and plays.
    void resetWhileThinking() {
        testsupport::RulesLogCapture prints;
        EngineSession s;
        QVERIFY(s.connectNow());
        devserver::EngineModule::Script late;
        late.reply = Reply::move;
        late.move = "h9g7";
        late.delayMs = 300;
        s.server.engine().scriptNextTask(late);
        FakeAiPage page(s.connectedCheck(), s.engineSource());
        page.chooser->setTiming(fastTiming());
        page.level = 1;
        QVERIFY(applyUciMove(page.board, "h2e2"));
        page.chooser->scheduleMove();
        QVERIFY(QTest::qWaitFor([&] { return s.taskFrames().size() == 1; }, 3000));

        page.resetGame();
        QVERIFY(page.board.isRedToMove());
        QTest::qWait(450);
        QCOMPARE(page.board.fen(), kStart);
        QVERIFY(page.board.history().isEmpty());
        QVERIFY(!page.thinking);
        QVERIFY(page.chooser->rejectedMoves().isEmpty());
        QVERIFY(page.chooser->moveCache().isEmpty());
        QCOMPARE(s.taskFrames().size(), 1);
        QVERIFY(prints.lines.contains("[AI] Position changed while thinking, move dropped"));

        // The same FEN under a new game: a move held back by the minimum
        // thinking time of the old game is not the new game's move.
        page.chooser->setTiming({10, 400, 10000, 5000});
        s.scriptMoves({"h9g7", "b9c7"});
        QVERIFY(applyUciMove(page.board, "h2e2"));
        page.chooser->scheduleMove();
        QVERIFY(QTest::qWaitFor([&] { return s.taskFrames().size() == 2; }, 3000));
        QTest::qWait(100);
        page.resetGame();
        QVERIFY(applyUciMove(page.board, "h2e2"));
        QElapsedTimer clock;
        clock.start();
        page.chooser->scheduleMove();
        QVERIFY(page.waitUntilIdle(5000));
        QVERIFY2(clock.elapsed() >= 405, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(page.movesPlayed(), 2);
        QCOMPARE(page.board.lastMove()->uci, QString("b9c7"));
        QVERIFY(!page.thinking);
    }
};

QTEST_GUILESS_MAIN(AiMoveChooserTest)
#include "test_ai_move_chooser.moc"
