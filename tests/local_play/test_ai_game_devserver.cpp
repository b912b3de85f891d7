// The AI page against the development server's engine, over a real
// WebSocket session: a whole challenge game won by full-strength
// fairy-stockfish playing Red through taps on the page, and the move time of
// a level on the server path and on the fallback.

#include "../engine/engine_play_fixture.h"
#include "ai_page_fixture.h"
#include "local_play/ai/ai_opponent_selection_screen.h"
#include "local_play/offline/local_game_result_dialog.h"
#include "uci_referee.h"

using namespace engine_play_test;
using aitest::World;

namespace {

// Stands in for the router: the screen hands each new page to pushPage and gets back a future that
// lasts until the page leaves. The hooks capture this object and the session by reference, so it
// must stay in place and the session must outlive the screen, as the declaration order in the
// tests ensures.
struct Hosted {
    World& w;
    AiOpponentSelectionScreen* screen = nullptr;
    // Becomes null by itself once the page is destroyed, which is how a test sees that the page
    // has really gone.
    QPointer<XiangqiAiPage> page;
    // Held by pointer because a QPromise cannot be copied and a fresh one is needed for each
    // pushed page.
    std::shared_ptr<QPromise<QVariant>> closed;

    Hosted(World& world, EngineSession& s) : w(world) {
        AiOpponentSelectionScreen::Hooks hooks;
        hooks.pageHooks = [this, &s] {
            // Starts from the fixture's hooks and replaces just the connection, the engines, the
            // timing and the way out, so the moves travel through the real session.
            XiangqiAiPage::Hooks h = w.hooks();
            h.state.connected = s.connectedCheck();
            h.state.engine = s.engineSource();
            h.state.builtIn = {};
            h.state.moveTiming.reset();  // the page's own waits
            h.leave = [this](const std::optional<QString>&) {
                // The page may still be running its own code when it asks to leave, so it is
                // deleted from the event loop and not here.
                if (page) page->deleteLater();
                if (closed) closed->finish();
            };
            return h;
        };
        hooks.pushPage = [this](QWidget* p) {
            page = qobject_cast<XiangqiAiPage*>(p);
            // Changing the parent hides a widget, so show() has to come after it, and raise() puts
            // the page over the selection screen.
            p->setParent(w.window.get());
            p->setGeometry(w.window->rect());
            p->show();
            p->raise();
            closed = std::make_shared<QPromise<QVariant>>();
            closed->start();
            return closed->future();
        };
        screen = w.show(new AiOpponentSelectionScreen(*w.c, hooks));
    }
    // Returns null while the list is still empty, so callers first wait for the 20 cards.
    AiOpponentCard* card(int level) {
        for (auto* c : screen->opponentCards())
            if (c->opponent().level == level) return c;
        return nullptr;
    }
};

// The page's moves from its state, in order.
QStringList playedMoves(XiangqiAiPage* page) {
    QStringList out;
    for (const MoveRecord& r : page->state().boardState().moveHistory()) out << r.uci;
    return out;
}

}  // namespace

class TestAiGameDevServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useCNumericLocale();
        qputenv("PELVARO_MEDIA_SPEED", "25");
    }

    void fullGameAgainstLevelOne() {
        NEED_FAIRY_STOCKFISH();
        EngineSession s;
        QVERIFY(s.connectNow());
        testsupport::UciReferee red;
        START_REFEREE_OR_SKIP(red);
        World w;
        w.c->set(aiGameModeProvider, GameMode::challenge);
        Hosted h(w, s);
        QVERIFY(QTest::qWaitFor([&] { return h.screen->opponentCards().size() == 20; }, 3000));
        World::click(h.card(1));
        QVERIFY(h.page);
        aitest::startMatch(w, "0");
        XiangqiAiPage* page = h.page;
        int engineMoves = 0;
        // Each round is one move by Red and one reply, hence the step of two: 160 plies are at
        // most 80 rounds. A game still open then fails the game-over check below.
        for (int ply = 0; ply < 160 && !page->state().isGameOver(); ply += 2) {
            const QString fen = page->state().boardState().fen();
            const QString move = red.search(fen, "movetime 60").bestMove;
            QVERIFY2(!move.isEmpty(), qPrintable(fen));
            const int before = int(page->state().boardState().moveHistory().size());
            aitest::play(page->board(), move);
            // No event loop runs between the tap and this check, so just Red's move can have been
            // added.
            QCOMPARE(int(page->state().boardState().moveHistory().size()), before + 1);
            if (page->state().isGameOver()) break;
            QElapsedTimer clock;
            clock.start();
            // Kept before waiting, because the reply must be judged against the position it
            // answered and not the one it produced.
            const QString afterRed = page->state().boardState().fen();
            QVERIFY(QTest::qWaitFor([&] { return !page->state().isAiThinking(); }, 15000));
            // Red's move can end the game without a reply: with 10 moves before the tap, 11 are
            // recorded here. A reply that ends the game makes it 12 and still goes through the
            // checks below.
            if (page->state().isGameOver() && page->state().boardState().moveHistory().size() == before + 1) break;
            QCOMPARE(int(page->state().boardState().moveHistory().size()), before + 2);
            QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
            const QString reply = playedMoves(page).last();
            QVERIFY2(red.legalMoves(afterRed).contains(reply), qPrintable(afterRed + " " + reply));
            ++engineMoves;
        }
        QVERIFY(page->state().isGameOver());
        QCOMPARE(page->state().result()->winner, LocalGameOutcome::playerWin);
        // A game that ended before any reply would have skipped the time and legality checks, so
        // at least one is required.
        QVERIFY(engineMoves > 0);
        // Every engine task asked level 1 at 500 ms.
        for (const Json& task : s.taskFrames()) {
            QCOMPARE(task["level"], Json(1));
            QCOMPARE(task["movetime"], Json(500));
        }
        QVERIFY(page->resultVideo());
        auto* dialog = w.waitFor<LocalGameResultDialog>(8000);
        QVERIFY(dialog);
        QCOMPARE(dialog->titleText(), QString::fromUtf8("CHIẾN THẮNG!"));
        QCOMPARE(dialog->unlockedText(), QString::fromUtf8("Cấp 2 đã mở khóa!"));
        World::click(dialog->buttons()[2]);
        // The page is deleted later by the leave hook, so the pointer clears only after the event
        // loop has run.
        QVERIFY(QTest::qWaitFor([&] { return !h.page; }));
        QVERIFY(QTest::qWaitFor([&] { return h.screen->progressText() == "2/20"; }, 3000));
        QVERIFY(h.card(2)->opponent().isUnlocked);
    }

    // Level 7 thinks 3.5 s on the server and on the fallback alike.
    void levelSevenMoveTime_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("server") << true;
        QTest::newRow("server stopped") << false;
    }
    void levelSevenMoveTime() {
        QFETCH(bool, server);
        NEED_FAIRY_STOCKFISH();
        EngineSession s;
        QVERIFY(s.connectNow());
        World w;
        XiangqiAiPage::Hooks hooks = w.hooks();
        hooks.state.connected = s.connectedCheck();
        hooks.state.engine = s.engineSource();
        hooks.state.builtIn = {};
        hooks.state.moveTiming.reset();
        if (server) {
            // The server's engine is warm in service; its first start is not the level's time.
            std::optional<std::optional<QString>> warm;
            s.engine->init().then([&] {
                s.engine->sendCommand("position fen " + kStart);
                // The outer optional says that the wait has ended, the inner one whether it
                // brought a line, so a start without an answer also ends the loop below.
                s.engine->waitFor("go movetime 50", "bestmove", 10000).then([&](std::optional<QString> l) { warm = l; });
            });
            QVERIFY(QTest::qWaitFor([&] { return warm.has_value(); }, 15000));
            s.engine->calls.clear();
        } else {
            hooks.state.connected = [] { return false; };  // the socket is down
        }
        XiangqiAiPageArgs args;
        // The list counts from zero, so index 6 is level 7, as the task frame confirms at the end.
        args.opponent = AiOpponentRepository::catalogue()[6];
        args.isPracticeMode = true;
        auto* page = w.show(new XiangqiAiPage(args, hooks));
        aitest::startMatch(w);
        QElapsedTimer clock;
        clock.start();
        aitest::play(page->board(), "h2e2");
        QVERIFY(QTest::qWaitFor([&] { return !page->state().isAiThinking(); }, 15000));
        const qint64 took = clock.elapsed();
        QCOMPARE(page->state().boardState().moveHistory().size(), 2);
        // The level's move time is the floor; what a loaded machine adds on top
        // is no part of it, but a second think (the fallback after a wait on
        // the server) would be.
        QVERIFY2(took >= 3500 && took < 2 * 3500, qPrintable(QString::number(took)));
        if (server) {
            // The last number is the wait's limit, 10000 ms above the move time of 3500 ms.
            QVERIFY(s.engine->calls.contains("wait go movetime 3500 level 7 | bestmove | 13500"));
            QCOMPARE(s.taskFrames().size(), 2);
            QCOMPARE(s.taskFrames().last()["level"], Json(7));
        } else {
            // The session itself is connected in this row too and only the page is told otherwise,
            // so an empty list shows that the page sent no task.
            QVERIFY(s.taskFrames().isEmpty());
        }
    }
};

QTEST_MAIN(TestAiGameDevServer)
#include "test_ai_game_devserver.moc"
