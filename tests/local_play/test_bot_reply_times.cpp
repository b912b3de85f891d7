// How long the bots take to answer, measured through their pages against the
// development server's engine over a real WebSocket: the Studio's play mode
// (its readiness wait, the side's thinking time, never sooner than 300 ms), a
// catalogue opponent with the socket up (its move time, never sooner than
// 500 ms) and an offline level on the built-in engine (within 1 s, never
// sooner than 500 ms). Each bound allows 0.5 s for the machine on top.
// ctest: run-serial

#include "../engine/engine_play_fixture.h"
#include "ai_page_fixture.h"
#include "local_play/ai/ai_opponent.h"
#include "local_play/studio/studio_reference_overlay.h"
#include "local_play/studio/xiangqi_create.h"
#include "local_play/studio/xiangqi_create_board.h"

using namespace engine_play_test;
using aitest::World;

namespace {

constexpr qint64 kSlackMs = 500;

// The server's engine started before anything is timed: its first start is
// no part of a reply.
void warmUp(EngineSession& s) {
    auto started = std::make_shared<bool>(false);
    s.server.engine().warmUp([started] { *started = true; });
    if (!QTest::qWaitFor([started] { return *started; }, 60000)) qFatal("the server's engine did not start");
}

// Red's side for the person: a quick search of the built-in engine, without its book.
QString redMove(const QString& fen) {
    BuiltinEngine engine;
    engine.setBookEnabled(false);
    engine.loadFen(fen);
    const int move = engine.search(2, 0);
    return move ? engineMoveText(move) : QString();
}

QString times(const QList<qint64>& list) {
    QStringList out;
    for (qint64 t : list) out << QString::number(t);
    return out.join(QStringLiteral(", ")) + QStringLiteral(" ms");
}

}  // namespace

class TestBotReplyTimes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useCNumericLocale();
        qputenv("PELVARO_MEDIA_SPEED", "25");
    }

    // The Studio page in its window; the person's moves go through the board's
    // own signal, the engine's through the app's wrapper with its real waits.
    void studioPlayMode() {
        NEED_FAIRY_STOCKFISH();
        EngineSession s;
        QVERIFY(s.connectNow());
        warmUp(s);
        World w(QStringLiteral("en"));
        auto* page = w.show(new XiangqiCreateBoard(*w.c, QString::fromLatin1(kStandardStartFen), QString()));
        XiangqiCreate& studio = page->state();
        QVERIFY(QTest::qWaitFor([&] { return studio.play() != nullptr; }, 3000));
        StudioPlay::Hooks hooks;
        hooks.connected = s.connectedCheck();
        hooks.engine = s.engineSource();
        hooks.playSound = [](SoundEffect) {};
        studio.installModes(StudioAnalysis::Hooks{}, hooks);
        page->rewireModes();
        QVERIFY(!studio.validateSetupFen());
        const double thinkSeconds = 1.0;
        studio.play()->startPlay(false, true, thinkSeconds);
        const qint64 budget = UciEngineTiming{}.readyMs + qint64(thinkSeconds * 1000) + kSlackMs;
        XiangqiBoardV2* board = page->boardArea()->board();
        QList<qint64> took;
        for (const QString& move : {QStringLiteral("h2e2"), QStringLiteral("h0g2")}) {
            const qsizetype before = studio.board().history().size();
            QElapsedTimer clock;
            clock.start();
            emit board->moveRequested(parseAlgebraicSquare(move.left(2).toStdString()),
                                      parseAlgebraicSquare(move.mid(2).toStdString()));
            QCOMPARE(studio.board().history().size(), before + 1);
            QVERIFY(QTest::qWaitFor([&] { return studio.board().history().size() == before + 2; }, 30000));
            took << clock.elapsed();
            QVERIFY(QTest::qWaitFor([&] { return !studio.play()->aiThinking(); }, 1000));
        }
        qInfo().noquote() << "Studio replies (budget" << budget << "ms):" << times(took);
        for (qint64 t : took) QVERIFY2(t >= 300 && t <= budget, qPrintable(times(took)));
    }

    // A catalogue opponent of level 2 (1 s) with the socket up, and an
    // offline level of 4 (depth 4 on the built-in engine).
    void aiPage_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("catalogue level 2, connected") << false << qint64(aiThinkTimeForLevel(2) + kSlackMs);
        QTest::newRow("offline level 4") << true << qint64(1000);
    }
    void aiPage() {
        QFETCH(bool, offline);
        QFETCH(qint64, budget);
        NEED_FAIRY_STOCKFISH();
        EngineSession s;
        QVERIFY(s.connectNow());
        warmUp(s);
        World w;
        XiangqiAiPage::Hooks hooks = w.hooks();
        hooks.state.connected = s.connectedCheck();
        hooks.state.engine = s.engineSource();
        hooks.state.builtIn = {};
        hooks.state.moveTiming.reset();  // the page's own waits
        XiangqiAiPageArgs args;
        if (offline) {
            args.isOfflineLevel = true;
            args.offlineLevel = 4;
        } else {
            args.opponent = AiOpponentRepository::catalogue()[1];
        }
        auto* page = w.show(new XiangqiAiPage(args, hooks));
        aitest::startMatch(w);
        QList<qint64> took;
        // Into the middle game: the opening book answers the first moves at once.
        const int turns = offline ? 14 : 3;
        for (int turn = 0; turn < turns && !page->state().isGameOver(); ++turn) {
            const QString move = redMove(page->state().boardState().fen());
            QVERIFY(!move.isEmpty());
            const int before = int(page->state().boardState().moveHistory().size());
            QElapsedTimer clock;
            clock.start();
            aitest::play(page->board(), move);
            if (page->state().isGameOver()) break;
            QCOMPARE(int(page->state().boardState().moveHistory().size()), before + 1);
            QVERIFY(QTest::qWaitFor([&] { return int(page->state().boardState().moveHistory().size()) == before + 2; },
                                    15000));
            took << clock.elapsed();
            QVERIFY(QTest::qWaitFor([&] { return !page->state().isAiThinking(); }, 1000));
        }
        qInfo().noquote() << QTest::currentDataTag() << "replies (budget" << budget << "ms):" << times(took);
        for (qint64 t : took) QVERIFY2(t >= 500 && t <= budget, qPrintable(times(took)));
        QCOMPARE(s.taskFrames().isEmpty(), offline);
    }
};

QTEST_MAIN(TestBotReplyTimes)
#include "test_bot_reply_times.moc"
