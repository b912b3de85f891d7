// The Studio's play engine (built-in engine, Red) against the AI page's move
// choice (the development server's engine, Black) on one board: every move
// legal by our rules, refusals recovered, no side stalls.
#include "engine/ai_move_chooser.h"
#include "engine/create_play_engine.h"
#include "rules/board_state.h"
#include "services/engine_tasks.h"
#include "services/ws_repo.h"

#include "core/local_store.h"
#include "engine_play_fixture.h"
#include "rules_log_capture.h"

#include <QTemporaryDir>
#include <QTimer>

using namespace engine_play_test;

class EngineMatchTest : public QObject {
    Q_OBJECT
    QTemporaryDir store_;

private slots:
    void initTestCase() { LocalStore::setDefaultDirectory(store_.path()); }

    void builtInAgainstTheServer() {
        NEED_FAIRY_STOCKFISH();
        testsupport::RulesLogCapture prints;
        EngineSession s;
        QVERIFY(s.connectNow());
        s.server.engine().setSearchTimeCapMs(100);  // level 10 asks for 5 s a move

        FakeAiPage black(s.connectedCheck(), s.engineSource());
        black.level = 10;
        black.chooser->setTiming({10, 20, 10000, 5000});
        FakeStudioPage red([] { return false; }, [] { return std::shared_ptr<ChessEngineService>(); });
        red.sharedBoard = &black.board;
        red.engine->setTiming({10, 20, 10000});
        red.red = true;
        red.redSeconds = 0.2;

        BoardState& board = black.board;
        constexpr int kPlies = 30;
        auto finished = [&] { return board.bridge().isGameOver() || board.history().size() >= kPlies; };
        // The pages' turn handling: each side is asked when it is to move and idle.
        QElapsedTimer sinceMove;
        sinceMove.start();
        qint64 longestWait = 0;
        qsizetype seen = 0;
        QTimer turns;
        turns.setInterval(5);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            if (board.history().size() != seen) {
                seen = board.history().size();
                longestWait = std::max(longestWait, sinceMove.restart());
            }
            if (finished()) return;
            if (board.isRedToMove()) {
                if (!red.thinking) red.engine->afterPlayerMove();
            } else if (!black.thinking && !black.over) {
                black.chooser->scheduleMove();
            }
        });
        red.startPlay(kStart);
        turns.start();
        QVERIFY2(QTest::qWaitFor([&] { return finished() || sinceMove.elapsed() > 5000; }, 60000),
                 qPrintable(board.fen()));
        QVERIFY2(finished(), qPrintable("stalled at " + board.fen()));
        turns.stop();
        QVERIFY(QTest::qWaitFor([&] { return !red.thinking && !black.thinking; }, 3000));
        // No move waited for a time-out (the chooser's 10 s); how fast the rest
        // came is the machine's.
        QVERIFY2(longestWait < 10000, qPrintable(QString::number(longestWait)));

        QString problem;
        QVERIFY2(legalGame(kStart, board.history(), &problem), qPrintable(problem));
        // Black's moves came from the server: the built-in engine answered none of them
        // unless the server's move was refused.
        int refusals = 0;
        for (const QStringList& moves : black.chooser->rejectedMoves()) refusals += int(moves.size());
        const int fallbacks = int(std::count_if(prints.lines.begin(), prints.lines.end(), [](const QString& l) {
            return l.startsWith("[AI] Falling back to ");
        }));
        QVERIFY(fallbacks <= refusals);
        QVERIFY(!prints.lines.contains("[AI] Max retries (3) reached for position, giving up."));
        QVERIFY(s.taskFrames().size() >= int(board.history().size()) / 2);
        qInfo() << board.history().size() << "plies, over:" << board.bridge().isGameOver() << "refusals:" << refusals
                << "longest wait:" << longestWait << "ms";
    }
};

QTEST_GUILESS_MAIN(EngineMatchTest)
#include "test_engine_match.moc"
