// The bots in the whole app, over the development server and its engine, as
// a player meets them: the app's own engine wrapper, task service, socket,
// sounds and built-in engine. In the Studio's play mode each reply comes
// within the readiness wait, the side's thinking time and 0.5 s, never
// sooner than 300 ms, and nothing asks the app to end meanwhile; on the AI
// page an offline level answers within 1 s and a catalogue opponent within
// its move time and 0.5 s, never sooner than 500 ms.
// ctest: run-serial

#include "startup_fixture.h"

#include "app/startup/bootstrap.h"
#include "board/xiangqi_board_v2.h"
#include "devserver/engine_module.h"
#include "devserver/group_module.h"
#include "devserver/leaderboard_module.h"
#include "devserver/room_module.h"
#include "engine/uci_engine.h"
#include "local_play/ai/ai_opponent.h"
#include "local_play/ai/xiangqi_ai_page.h"
#include "local_play/studio/studio_reference_overlay.h"
#include "local_play/studio/xiangqi_create.h"
#include "local_play/studio/xiangqi_create_board.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "test_env.h"

#include <QMainWindow>

using namespace startuptest;

namespace {

// The server as `make run` starts it, its engine started before anything is timed.
void likeMakeRun(StartWorld& w) {
    // Rooms, groups and leaderboard are filled before the app is launched, so its first requests
    // meet a server that already has content.
    w.server->rooms().setLiveRooms(3, 2000);
    w.server->groups().seedCommunity();
    w.server->leaderboard().seedCommunity();
    w.server->groups().setChatterMs(20000);
    // The callback writes to this local by reference. The wait below runs the event loop until it
    // is set, and a timeout ends the process through qFatal, so the function does not return while
    // the callback still has to come.
    bool warm = false;
    w.server->engine().warmUp([&] { warm = true; });
    if (!QTest::qWaitFor([&] { return warm; }, 60000)) qFatal("the server's engine did not start");
}

// Sends a move in at the point where the board reports one, past the pointer handling. "h2e2" is
// split into "h2" and "e2". Whether the move is taken is up to whoever listens to the signal, so
// callers check the history afterwards.
void playOn(XiangqiBoardV2* board, const QString& move) {
    emit board->moveRequested(parseAlgebraicSquare(move.left(2).toStdString()),
                              parseAlgebraicSquare(move.mid(2).toStdString()));
}

}  // namespace

class StudioPlayAppTest : public QObject {
    Q_OBJECT
private slots:
    // Measures three replies one after another. The clock runs from just before the player's move
    // to the moment the history has grown by two, so it covers the app's handling as well as the
    // engine's thinking.
    void repliesOnTimeAndTheAppStaysOpen() {
        // The skip is for developers' machines alone. In CI the test goes on without this check,
        // so a missing engine cannot pass unnoticed as a skip.
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi())
            QSKIP("fairy-stockfish is not installed");
        StartWorld w;
        likeMakeRun(w);
        w.launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/"), 15000);
        // Reaching "/" does not show that the socket is up, so the connection is waited for on its
        // own before a page that needs the server is opened.
        QVERIFY(QTest::qWaitFor([&] { return w.c().read(wsRepositoryProvider)->isConnected(); }, 10000));
        bool quitAsked = false, lastWindowClosed = false;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitAsked = true; });
        QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { lastWindowClosed = true; });

        w.app->root()->router()->push(QStringLiteral("/create-board/xiangqi"));
        XiangqiCreateBoard* page = nullptr;
        // The page is looked up again at each poll, since the push may not have built it yet. The
        // null check comes first in the condition, and play() must exist too because it is used
        // below without a check.
        QVERIFY(QTest::qWaitFor([&] {
            page = w.app->window()->findChild<XiangqiCreateBoard*>();
            return page && page->state().play();
        }, 10000));
        XiangqiCreate& studio = page->state();
        QVERIFY(QTest::qWaitFor([&] { return studio.setupMode(); }, 5000));
        QVERIFY(!studio.validateSetupFen());
        const double thinkSeconds = 2.0;
        studio.play()->startPlay(false, true, thinkSeconds);
        // With 2.0 s of thinking this is readyMs + 2000 + 500 ms. Taking readyMs from the
        // wrapper's own timing keeps the limit in step when that wait is changed.
        const qint64 budget = UciEngineTiming{}.readyMs + qint64(thinkSeconds * 1000) + 500;
        XiangqiBoardV2* board = page->boardArea()->board();
        QList<qint64> took;
        QStringList tookText;
        for (const QString& move : {QStringLiteral("h2e2"), QStringLiteral("h0g2"), QStringLiteral("a0a1")}) {
            // Counts single moves, not pairs: from 4, the player's move makes 5 and the reply 6.
            const qsizetype before = studio.board().history().size();
            QElapsedTimer clock;
            clock.start();
            playOn(board, move);
            // No event loop runs between the signal and this line, so the move must have been
            // applied directly, and a reply cannot have slipped in yet.
            QCOMPARE(studio.board().history().size(), before + 1);
            // Waits far longer than the budget, so that a late reply is still timed and shows up
            // in the printed list.
            QVERIFY(QTest::qWaitFor([&] { return studio.board().history().size() == before + 2; }, 30000));
            took << clock.elapsed();
            tookText << QString::number(took.last());
            // The reply can be in the history a little before the thinking flag falls. The next
            // move is held back until it has.
            QVERIFY(QTest::qWaitFor([&] { return !studio.play()->aiThinking(); }, 1000));
            if (took.size() == 1) QTest::qWait(4000);  // where the app once ended by itself
            QVERIFY(!quitAsked && !lastWindowClosed);
            QVERIFY(w.app->window()->isVisible());
        }
        qInfo().noquote() << "Studio replies in the app (budget" << budget << "ms):" << tookText.join(", ");
        // The limits are checked after the loop, so a failure prints all three times and not just
        // the first bad one.
        for (qint64 t : took) QVERIFY2(t >= 300 && t <= budget, qPrintable(tookText.join(", ")));
    }

    void aiPage_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("offline level 4") << true << qint64(1000);
        // The limit follows the app's own table of thinking times, with 500 ms on top.
        QTest::newRow("catalogue level 2") << false << qint64(aiThinkTimeForLevel(2) + 500);
    }
    void aiPage() {
        QFETCH(bool, offline);
        QFETCH(qint64, budget);
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi())
            QSKIP("fairy-stockfish is not installed");
        StartWorld w;
        likeMakeRun(w);
        w.launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/"), 15000);
        QVERIFY(QTest::qWaitFor([&] { return w.c().read(wsRepositoryProvider)->isConnected(); }, 10000));
        XiangqiAiPageArgs args;
        if (offline) {
            args.isOfflineLevel = true;
            args.offlineLevel = 4;
        } else {
            // The budget of this row is worked out for level 2, so this pick and that number have
            // to be changed together.
            args.opponent = AiOpponentRepository::catalogue()[1];
        }
        XiangqiAiPage::Hooks hooks;
        hooks.openSetupOnStart = false;
        auto* page = new XiangqiAiPage(args, hooks);
        w.app->root()->router()->pushPage(page);
        QVERIFY(QTest::qWaitFor([&] { return page->isVisible(); }, 5000));
        QList<qint64> took;
        QStringList tookText;
        for (const QString& move : {QStringLiteral("h2e2"), QStringLiteral("h0g2"), QStringLiteral("a0a1"),
                                    QStringLiteral("b0c2"), QStringLiteral("i0h0")}) {
            if (page->state().isGameOver()) break;
            const int before = int(page->state().boardState().moveHistory().size());
            QElapsedTimer clock;
            clock.start();
            playOn(page->board(), move);
            // The moves are fixed while the replies are not, so a later one may have become
            // illegal. The history then stays as it was and the measuring stops here without
            // failing.
            if (int(page->state().boardState().moveHistory().size()) != before + 1) break;  // not legal here
            QVERIFY(QTest::qWaitFor([&] { return int(page->state().boardState().moveHistory().size()) == before + 2; },
                                    15000));
            took << clock.elapsed();
            tookText << QString::number(took.last());
            QVERIFY(QTest::qWaitFor([&] { return !page->state().isAiThinking(); }, 1000));
        }
        qInfo().noquote() << QTest::currentDataTag() << "replies in the app (budget" << budget
                          << "ms):" << tookText.join(", ");
        // Five moves are tried and the loop may end early, so this keeps a run with too few
        // replies from passing.
        QVERIFY(took.size() >= 3);
        for (qint64 t : took) QVERIFY2(t >= 500 && t <= budget, qPrintable(tookText.join(", ")));
    }
};

// Written out by hand because QTEST_MAIN would create a plain Qt application, while these tests
// need a PelvaroApplication to exist before they run.
int main(int argc, char** argv) {
    PelvaroApplication application(argc, argv);
    StudioPlayAppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_studio_play_app.moc"
