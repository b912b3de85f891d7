// The Studio's play engine through a fake page: the server's engine over a
// real WebSocket session to the development server, the built-in engine in
// its real worker, refused moves, side switches, games played to their end,
// and moves that outlive their position or their page.
#include "engine/builtin_engine.h"
#include "engine/create_play_engine.h"
#include "engine/uci_engine.h"
#include "rules/board_state.h"
#include "rules/fen_text.h"
#include "services/engine_tasks.h"
#include "services/ws_repo.h"

#include "core/local_store.h"
#include "engine_play_fixture.h"
#include "rules_log_capture.h"

#include <QTemporaryDir>

#include <cmath>

using namespace engine_play_test;
using Reply = devserver::EngineModule::Script::Reply;

namespace {

// Red general d0 under a double-chariot mate threat: Red's chariot must keep
// checking, and after six checks the chase rule refuses a seventh.
const QString kPerpetual = "4k4/R8/9/9/9/9/9/8r/2r6/3K5 w - - 0 1";
const QStringList kSixChecks = {"a8a9", "e9e8", "a9a8", "e8e9", "a8a9", "e9e8",
                                "a9a8", "e8e9", "a8a9", "e9e8", "a9a8", "e8e9"};

CreatePlayTiming fastTiming() { return {0, 0, 10000}; }

bool playAll(BoardState& board, const QStringList& moves) {
    for (const QString& m : moves)
        if (!applyUciMove(board, m)) return false;
    return true;
}

QString cellName(int cell) { return QString::fromLatin1(engineSquareNames[cell].data(), 2); }

// The first generated move of `fen`, other than `refused`, that the rules
// accept after `history`.
QString firstAcceptedMove(const QString& fen, const QStringList& history, const QString& refused) {
    BuiltinEngine lister;
    lister.loadFen(fen);
    BoardState board;
    board.loadFromFen(kPerpetual);
    if (!playAll(board, history)) return "<history>";
    for (int code : lister.generateMoves(false)) {
        const QString move = cellName(engineMoveFrom(code)) + cellName(engineMoveTo(code));
        if (move != refused && applyUciMove(board, move)) return move;
    }
    return {};
}

}  // namespace

class CreatePlayEngineTest : public QObject {
    Q_OBJECT
    QTemporaryDir store_;

private slots:
    void initTestCase() { LocalStore::setDefaultDirectory(store_.path()); }

    // Red played by the engine with the socket connected: readiness first,
    // then the position and the side's thinking time in whole milliseconds.
    void serverMoveWithTheSidesTime_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("wait");
        QTest::newRow("2.0 s") << 2.0 << "wait go movetime 2000 | bestmove | 12000";
        QTest::newRow("1.2345 s") << 1.2345 << "wait go movetime 1234 | bestmove | 11234";
    }
    void serverMoveWithTheSidesTime() {
        QFETCH(double, seconds);
        QFETCH(QString, wait);
        EngineSession s;
        QVERIFY(s.connectNow());
        s.wrapper->setTiming({30000, 50, 100});  // its readiness wait runs out in task mode
        s.scriptMoves({"h2e2"});
        BuiltInRecorder builtIn;
        auto page = std::make_unique<FakeStudioPage>(s.connectedCheck(), s.engineSource());
        page->engine->setBuiltInRunner(builtIn.runner());
        page->engine->setTiming(fastTiming());
        page->red = true;
        page->redSeconds = seconds;
        page->startPlay(kStart);
        QVERIFY(page->thinking);
        QVERIFY(QTest::qWaitFor([&] { return page->movesPlayed() == 1; }, 5000));
        QCOMPARE(page->board.lastMove()->uci, QString("h2e2"));
        QVERIFY(!page->thinking);  // Black is the player's
        QCOMPARE(s.engine->calls, QStringList({"init", "isReady", "send ucinewgame", "send position fen " + kStart, wait}));
        QCOMPARE(s.taskFrames().size(), 1);
        QVERIFY(builtIn.requests.isEmpty());
        // The turn went through afterPlayerMove: analysis cleared, game bridge in step.
        QCOMPARE(page->analysisClears, 1);
        QCOMPARE(page->game->fen(), page->board.bridge().fen());
        QCOMPARE(page->notices, 0);
        QVERIFY(page->engine->aiEngineReady());
        // Disposal stops the wrapper that runs.
        page.reset();
        QCOMPARE(s.engine->calls.last(), QString("stop"));
    }

    // Elephants written E/e reach the server and the built-in engine as B/b;
    // server answers without a move leave the move to the built-in engine.
    void elephantLettersAndAnswersWithoutAMove_data() {
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("move");
        QTest::newRow("(none)") << int(Reply::move) << "(none)";
        QTest::newRow("0000") << int(Reply::move) << "0000";
        QTest::newRow("empty move") << int(Reply::move) << "";
        QTest::newRow("failed task") << int(Reply::failed) << "";
        QTest::newRow("no two squares") << int(Reply::move) << "zz99";
    }
    void elephantLettersAndAnswersWithoutAMove() {
        QFETCH(int, reply);
        QFETCH(QString, move);
        EngineSession s;
        QVERIFY(s.connectNow());
        s.wrapper->setTiming({30000, 20, 100});
        devserver::EngineModule::Script script;
        script.reply = Reply(reply);
        script.move = move;
        s.server.engine().scriptNextTask(script);
        BuiltInRecorder builtIn;
        FakeStudioPage page(s.connectedCheck(), s.engineSource());
        page.engine->setBuiltInRunner(builtIn.runner());
        page.engine->setTiming(fastTiming());
        page.red = true;
        page.redSeconds = 0.1;
        const QString written = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNEAKAENR  w - - 0 1";
        page.fenShown = written;
        page.startPlay(kStart);
        QVERIFY(QTest::qWaitFor([&] { return page.movesPlayed() == 1; }, 5000));
        QCOMPARE(s.taskFrames().first()["fen"], Json(kStart.toStdString()));
        QVERIFY(s.engine->calls.contains("send position fen " + kStart));
        QCOMPARE(builtIn.requests.size(), 1);
        QCOMPARE(builtIn.requests[0].fen, kStart);
        QCOMPARE(builtIn.requests[0].timeLimitMs, std::optional<qint64>(100));
        QCOMPARE(builtIn.requests[0].maxDepth, std::optional<int>(64));
        QCOMPARE(builtIn.requests[0].excludedMoves, std::optional<QStringList>());
        QVERIFY(!page.thinking);
    }

    // The built-in engine's seventh check is refused by the chase rule: the
    // first generated move the rules accept is played instead.
    void refusedMoveGivesTheFirstAcceptedMove() {
        BuiltInRecorder builtIn;
        FakeStudioPage page([] { return false; }, [] { return std::shared_ptr<ChessEngineService>(); });
        page.engine->setBuiltInRunner(builtIn.runner());
        page.engine->setTiming(fastTiming());
        page.board.loadFromFen(kPerpetual);
        QVERIFY(playAll(page.board, kSixChecks));
        const QString fen = page.board.fen();
        QVERIFY(!applyUciMove(page.board, "a8a9"));
        const QString expected = firstAcceptedMove(fen, kSixChecks, "a8a9");
        QVERIFY(!expected.isEmpty());
        page.game = std::make_unique<EngineBridge>(std::make_unique<Position>());
        page.game->loadFen(fen);
        page.play = true;
        page.red = true;
        page.redSeconds = 0.2;
        page.engine->requestMove();
        QVERIFY(QTest::qWaitFor([&] { return page.movesPlayed() == 13; }, 5000));
        QCOMPARE(builtIn.answer(0), std::optional<QString>("a8a9"));  // what the engine wanted
        QCOMPARE(page.board.lastMove()->uci, expected);
        QVERIFY(!page.thinking);
    }

    // The same with the server's refused move.
    void refusedServerMoveGivesTheFirstAcceptedMove() {
        EngineSession s;
        QVERIFY(s.connectNow());
        s.wrapper->setTiming({30000, 20, 100});
        s.scriptMoves({"a8a9"});
        BuiltInRecorder builtIn;
        FakeStudioPage page(s.connectedCheck(), s.engineSource());
        page.engine->setBuiltInRunner(builtIn.runner());
        page.engine->setTiming(fastTiming());
        page.board.loadFromFen(kPerpetual);
        QVERIFY(playAll(page.board, kSixChecks));
        const QString fen = page.board.fen();
        page.play = true;
        page.red = true;
        page.engine->requestMove();
        QVERIFY(QTest::qWaitFor([&] { return page.movesPlayed() == 13; }, 5000));
        QCOMPARE(page.board.lastMove()->uci, firstAcceptedMove(fen, kSixChecks, "a8a9"));
        QVERIFY(builtIn.requests.isEmpty());
        QVERIFY(!page.thinking);
    }

    // No engine move is played sooner than 300 ms after its stopwatch starts.
    void minimumThinkingTime() {
        FakeStudioPage page([] { return false; }, [] { return std::shared_ptr<ChessEngineService>(); });
        page.red = true;
        page.redSeconds = 0.01;
        QElapsedTimer clock;
        clock.start();
        page.startPlay(kStart);
        QVERIFY(QTest::qWaitFor([&] { return page.movesPlayed() == 1; }, 5000));
        QVERIFY2(clock.elapsed() >= 345, qPrintable(QString::number(clock.elapsed())));  // 50 ms, then 300 ms
    }

    // A thinking time of zero would let the built-in engine search without
    // any limit: it gets one millisecond and the game goes on.
    void zeroThinkingTimeStillMoves_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("zero") << 0.0 << qint64(1);
        QTest::newRow("negative") << -2.0 << qint64(1);
        QTest::newRow("not a number") << std::nan("") << qint64(1);
        QTest::newRow("a tenth of a millisecond") << 0.0001 << qint64(1);
    }
    void zeroThinkingTimeStillMoves() {
        QFETCH(double, seconds);
        QFETCH(qint64, limit);
        BuiltInRecorder builtIn;
        FakeStudioPage page([] { return false; }, [] { return std::shared_ptr<ChessEngineService>(); });
        page.engine->setBuiltInRunner(builtIn.runner());
        page.engine->setTiming(fastTiming());
        page.red = true;
        page.redSeconds = seconds;
        page.startPlay(kStart);
        QVERIFY(QTest::qWaitFor([&] { return page.movesPlayed() == 1; }, 5000));
        QCOMPARE(builtIn.requests[0].timeLimitMs, std::optional<qint64>(limit));
    }

    // Switching a side on asks the engine; it moves only when that side is to move.
    void switchingASideOn() {
        BuiltInRecorder builtIn;
        FakeStudioPage page([] { return false; }, [] { return std::shared_ptr<ChessEngineService>(); });
        page.engine->setBuiltInRunner(builtIn.runner());
        page.engine->setTiming(fastTiming());
        page.blackSeconds = 0.05;
        page.startPlay(kStart);  // nobody's engine yet
        QVERIFY(!page.thinking);

        page.black = true;  // Red to move: nothing
        page.engine->requestMove();
        QVERIFY(!page.thinking);
        QTest::qWait(100);
        QVERIFY(builtIn.requests.isEmpty());
        QCOMPARE(page.movesPlayed(), 0);

        // The player moves; the engine answers for Black.
        QVERIFY(applyUciMove(page.board, "h2e2"));
        page.engine->afterPlayerMove();
        QVERIFY(page.thinking);
        QVERIFY(QTest::qWaitFor([&] { return page.movesPlayed() == 2; }, 5000));
        QVERIFY(page.board.isRedToMove());

        // Black to move with Black off, then switched on: a move at once.
        page.black = false;
        QVERIFY(applyUciMove(page.board, "b0c2"));
        page.engine->afterPlayerMove();
        QVERIFY(!page.thinking);
        page.black = true;
        page.engine->requestMove();
        QVERIFY(page.thinking);
        QVERIFY(QTest::qWaitFor([&] { return page.movesPlayed() == 4; }, 5000));
        QCOMPARE(builtIn.requests.size(), 2);
    }

    // Both sides played by the engine: the game runs by itself to its end by
    // the rules, the notice comes once and no engine move follows it. Only a
    // capture or a soldier's step forward starts the fifty-move count again,
    // and there are at most 30 captures and 60 such steps in a game, so it
    // ends within 91 × 50 plies; the wait is only the guard against a hang.
    void engineAgainstItselfToTheEnd() {
        FakeStudioPage page([] { return false; }, [] { return std::shared_ptr<ChessEngineService>(); });
        page.engine->setTiming(fastTiming());
        page.red = page.black = true;
        page.redSeconds = page.blackSeconds = 0.001;
        page.startPlay(kStart);
        QVERIFY2(QTest::qWaitFor([&] { return page.shown; }, 180000), qPrintable(page.board.fen()));
        QVERIFY(page.board.bridge().isGameOver());
        QCOMPARE(page.notices, 1);
        const int plies = page.movesPlayed();
        QVERIFY2(plies <= 91 * 50, qPrintable(QString::number(plies)));
        QTest::qWait(100);
        QCOMPARE(page.movesPlayed(), plies);
        QVERIFY(!page.thinking);
        page.engine->requestMove();
        QVERIFY(!page.thinking);
        QCOMPARE(page.notices, 1);
        QString problem;
        QVERIFY2(legalGame(kStart, page.board.history(), &problem), qPrintable(problem));
        qInfo() << "game over after" << plies << "plies:" << page.noticeKey;
    }

    // An undo while the engine thinks: its move is dropped, and the engine
    // plays for the position the page holds now.
    void undoWhileThinking() {
        BuiltInRecorder builtIn;
        FakeStudioPage page([] { return false; }, [] { return std::shared_ptr<ChessEngineService>(); });
        page.engine->setBuiltInRunner(builtIn.runner());
        page.engine->setTiming({0, 200, 10000});
        page.black = true;
        page.blackSeconds = 0.01;
        page.startPlay(kStart);
        QVERIFY(applyUciMove(page.board, "h2e2"));
        const QString afterRed = page.board.fen();
        page.engine->afterPlayerMove();
        QVERIFY(QTest::qWaitFor([&] { return page.movesPlayed() == 2; }, 5000));
        QVERIFY(applyUciMove(page.board, "b0c2"));
        page.engine->afterPlayerMove();
        QVERIFY(QTest::qWaitFor([&] { return builtIn.requests.size() == 2; }, 2000));
        QVERIFY(page.thinking);
        // The page takes back two plies: Black is to move after h2e2 again.
        QVERIFY(page.board.undo());
        QVERIFY(page.board.undo());
        ++page.generation;
        QCOMPARE(page.board.fen(), afterRed);
        page.engine->requestMove();  // refused: the old move is still being chosen
        QVERIFY(QTest::qWaitFor([&] { return builtIn.requests.size() == 3; }, 3000));
        QCOMPARE(builtIn.requests[2].fen, afterRed);
        QVERIFY(QTest::qWaitFor([&] { return page.movesPlayed() == 2 && !page.thinking; }, 3000));
        QCOMPARE(page.board.history()[0].uci, QString("h2e2"));
        QCOMPARE(std::optional<QString>(page.board.lastMove()->uci), builtIn.answer(2));
        QVERIFY(page.board.isRedToMove());
        QTest::qWait(50);
        QCOMPARE(builtIn.requests.size(), 3);
    }

    // The page closed while the engine thinks: nothing changes on it.
    void pageClosedWhileThinking() {
        FakeStudioPage page([] { return false; }, [] { return std::shared_ptr<ChessEngineService>(); });
        page.engine->setTiming({0, 200, 10000});
        page.red = true;
        page.redSeconds = 0.01;
        page.startPlay(kStart);
        QVERIFY(page.thinking);
        page.mounted = false;
        QTest::qWait(350);
        QCOMPARE(page.movesPlayed(), 0);
        QVERIFY(page.thinking);  // untouched
        QCOMPARE(page.analysisClears, 0);
    }
};

QTEST_GUILESS_MAIN(CreatePlayEngineTest)
#include "test_create_play_engine.moc"
