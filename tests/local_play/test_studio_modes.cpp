// The Studio's analysis and play modes against the development server over
// real sockets: the analysis task, its reading in both reply forms, stale
// replies, branches from the board, the play engine's turns, undo, play
// again, the puzzle start and the game-over notice; and the page's panels
// in both layouts, themes and languages (screenshots).

#include "board/xiangqi_board_v2.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "devserver/dev_server.h"
#include "devserver/engine_module.h"
#include "local_play/offline/local_clock_bar.h"
#include "local_play/play_from_position/play_position_panels.h"
#include "local_play/play_from_position/xiangqi_create_play_page_state.h"
#include "local_play/studio/studio_mode_panels.h"
#include "local_play/studio/studio_position_panel.h"
#include "local_play/studio/studio_reference_overlay.h"
#include "local_play/studio/xiangqi_create.h"
#include "local_play/studio/xiangqi_create_board.h"
#include "rules/position.h"
#include "services/engine_analysis_reply.h"
#include "shared/analysis/analysis_options_panel.h"
#include "shared/analysis/variation_branch_sheet.h"
#include "shared/move_list/move_history_panel.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/popup_controller.h"
#include "shell/route_table.h"
#include "shell/theme.h"

#include "../engine/engine_play_fixture.h"
#include "screen_check.h"

#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;
using engine_play_test::EngineSession;

namespace {

const QString kStartPos = QString::fromLatin1(kStandardStartFen);
const QString kBlackFirst = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 0 1");
// Red mates in one with i0i9.
const QString kMateInOne = QStringLiteral("3k5/R8/9/9/9/9/9/9/9/4K3R w - - 0 1");

// Console lines while it lives.
struct ConsoleCapture {
    QStringList lines;
    QMutex mutex;
    LogSink previous;
    ConsoleCapture() {
        previous = setLogSink([this](const QString& line) {
            QMutexLocker lock(&mutex);
            lines << line;
        });
    }
    ~ConsoleCapture() { setLogSink(previous); }
    bool has(const QString& text) {
        QMutexLocker lock(&mutex);
        return lines.contains(text);
    }
};

// A container for the Studio, and the engine stack of the development server.
struct Studio {
    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> c;
    EngineSession session;
    std::unique_ptr<XiangqiCreate> state;
    QList<Json> replies;  // what the analysis requests answered
    QList<Json> tasks;    // what they asked
    QStringList sounds;

    explicit Studio(bool connect = true) {
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path()))});
        c->set(appLocalizationsProvider, &AppLocalizations::load(QStringLiteral("en")));
        if (connect && !session.connectNow()) qFatal("no WebSocket session");
        if (connect) {
            // The server's engine starts before the page asks it anything: its
            // start on a loaded machine is no part of an analysis' time.
            auto started = std::make_shared<bool>(false);
            session.server.engine().warmUp([started] { *started = true; });
            if (!QTest::qWaitFor([started] { return *started; }, 60000)) qFatal("the server's engine did not start");
        }
        open();
        session.server.engine().setSearchTimeCapMs(100);
        session.wrapper->setTiming({30000, 20, 100});  // its readiness wait runs out in task mode
    }
    // A new page over the same container, as when the player comes back.
    void open() {
        state.reset();
        state = std::make_unique<XiangqiCreate>(*c, QString(), QString());
        StudioAnalysis::Hooks a;
        a.connected = session.connectedCheck();
        a.ensureConnected = [this](std::function<void(bool)> done) { done(session.repo->isConnected()); };
        a.request = [this](Json& task, int timeoutMs) {
            tasks << task;
            QFuture<Json> f = session.service->request(task, timeoutMs);
            return f.then([this](Json reply) {
                replies << reply;
                return reply;
            });
        };
        StudioPlay::Hooks p;
        p.connected = session.connectedCheck();
        p.engine = session.engineSource();
        p.playSound = [this](SoundEffect e) { sounds << enumName(e); };
        p.gameOverDelayMs = 120;
        state->installModes(a, p);
        CreatePlayTiming timing;
        timing.startDelayMs = 5;
        timing.minimumThinkMs = 10;
        state->play()->engine().setTiming(timing);
    }
    ~Studio() {
        state.reset();
        c.reset();
    }
    XiangqiCreate& s() { return *state; }
    StudioAnalysis& analysis() { return *state->analysis(); }
    StudioPlay& play() { return *state->play(); }
    bool waitIdle(int ms = 15000) {
        return QTest::qWaitFor([&] { return !analysis().analysing(); }, ms);
    }
    // Set-up position, then analysis mode, until the first analysis ends.
    bool analyse(const QString& fen) {
        if (!s().applyFenText(fen)) return false;
        s().enterAnalysisMode();
        return QTest::qWaitFor([&] { return !replies.isEmpty() && !analysis().analysing(); }, 15000);
    }
    bool move(const QString& uci) { return move(uci.left(2).toLatin1().constData(), uci.mid(2, 2).toLatin1().constData()); }
    // A quiet move picked by `seed` from the legal moves of the shown position.
    bool quietMove(int seed) {
        std::vector<BoardSquare> from, to;
        for (const BridgeMove& m : s().board().bridge().legalMoves({})) {
            const BoardSquare t{m.to / 16, m.to % 16};
            if (s().board().pieceAt(t)) continue;
            from.push_back({m.from / 16, m.from % 16});
            to.push_back(t);
        }
        if (from.empty()) return false;
        const size_t i = size_t(seed) * 7 % from.size();
        return move(squareToCoordinate(from[i]).c_str(), squareToCoordinate(to[i]).c_str());
    }
    bool move(const char* from, const char* to) {
        const BoardSquare f = parseAlgebraicSquare(from), t = parseAlgebraicSquare(to);
        if (!s().board().tryMoveWithRules(f, t)) return false;
        if (s().analysisMode()) s().onAnalysisMove(f, t);
        else s().play()->onBoardMove();
        return true;
    }
};

QString arrowText(const BoardState& b, int i) {
    const BoardArrow& a = b.arrows().at(i);
    return QString::fromStdString(squareToCoordinate(a.from) + squareToCoordinate(a.to));
}

// The older list form of a reply with the same lines.
Json legacyFormOf(const Json& reply) {
    Json list = Json::array();
    for (const Json& line : reply["result"]["move_variations"]) {
        Json e{{"move", line["move"]}, {"score", line["evaluation"]}};
        if (line.contains("mate_in")) e["mate_in"] = line["mate_in"];
        Json ponder = Json::array();
        const Json& pv = line["principal_variation"];
        for (size_t i = 1; i < pv.size(); ++i) ponder.push_back(pv[i]);
        e["ponder_moves"] = ponder;
        list.push_back(e);
    }
    return Json{{"status", "completed"}, {"result", list}};
}

// One engine turn loop behind two pages: each drives its page the same way.
struct PlayDriver {
    virtual ~PlayDriver() = default;
    virtual EngineSession& session() = 0;
    virtual void start(const QString& fen, bool redAi, bool blackAi) = 0;
    virtual BoardState& board() = 0;
    virtual bool thinking() = 0;
    virtual void hand(const char* from, const char* to) = 0;
    virtual void restart() = 0;
    int notices = 0;  // game-over popups
};

struct StudioDriver : PlayDriver {
    Studio w;
    StudioDriver() {
        QObject::connect(&w.play(), &StudioPlay::gameOverPopup, [this] { ++notices; });
    }
    EngineSession& session() override { return w.session; }
    void start(const QString& fen, bool redAi, bool blackAi) override {
        if (!w.s().applyFenText(fen) || w.s().validateSetupFen()) qFatal("set-up refused");
        w.play().startPlay(redAi, blackAi, 0.5);
    }
    BoardState& board() override { return w.s().board(); }
    bool thinking() override { return w.play().aiThinking(); }
    void hand(const char* from, const char* to) override { QVERIFY(w.move(from, to)); }
    void restart() override { w.play().restart(); }
};

struct PositionPageDriver : PlayDriver {
    EngineSession sessionHere;
    std::unique_ptr<XiangqiCreatePlayPageState> state;
    PositionPageDriver() {
        if (!sessionHere.connectNow()) qFatal("no WebSocket session");
    }
    EngineSession& session() override { return sessionHere; }
    void start(const QString& fen, bool redAi, bool blackAi) override {
        const auto nav = navigationStateFor(QStringLiteral("/create-play/xiangqi?fen=") + encodeLocationComponent(fen) +
                                            (redAi ? "&ai_red=true" : "") + (blackAi ? "&ai_black=true" : "") +
                                            "&red_time=1&black_time=1");
        if (!nav) qFatal("no route");
        XiangqiCreatePlayPageState::Hooks h;
        h.request = [this](Json& task) { return sessionHere.service->request(task); };
        h.timing.bothSidesDelayMs = 20;
        h.timing.chainDelayMs = 15;
        h.timing.pulseMs = 30;
        h.timing.gameOverDelayMs = 50;
        state = std::make_unique<XiangqiCreatePlayPageState>(createPlayArgs(*nav), h);
        QObject::connect(state.get(), &XiangqiCreatePlayPageState::gameOverPopup, [this] { ++notices; });
        QVERIFY(state->start());
    }
    BoardState& board() override { return state->board(); }
    bool thinking() override { return state->aiThinking(); }
    void hand(const char* from, const char* to) override {
        const qsizetype before = state->board().history().size();
        state->onUserMove(parseAlgebraicSquare(from), parseAlgebraicSquare(to));
        QCOMPARE(state->board().history().size(), before + 1);
    }
    void restart() override { state->resetGame(); }
};

std::unique_ptr<PlayDriver> driverFor(const QString& page) {
    if (page == QLatin1String("studio")) return std::make_unique<StudioDriver>();
    return std::make_unique<PositionPageDriver>();
}

}  // namespace

class TestStudioModes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppFonts::load(); }
    void analysisTaskArrowsAndScores_data();
    void analysisTaskArrowsAndScores();
    void bothReplyFormsGiveEqualScores();
    void staleRepliesAreDropped();
    void branchesFromTheBoard();
    void analyzeWithoutSocketOnlyLogs();
    void playModeTurnsUndoAndPlayAgain();
    void bothEnginesPlayToTheEnd();
    void bothPagesThroughOneTurnLoop_data();
    void bothPagesThroughOneTurnLoop();
    void fortyPliesWithTheServerEngineKeepTheAppOpen();
    void puzzlePlayAgainUndoesEveryMove();
    void workComesBackWithThePage();
    void pageScreens_data();
    void pageScreens();
};

void TestStudioModes::analysisTaskArrowsAndScores_data() {
    QTest::addColumn<QString>("fen");
    QTest::newRow("red to move") << kStartPos;
    QTest::newRow("black to move") << kBlackFirst;
}

void TestStudioModes::analysisTaskArrowsAndScores() {
    NEED_FAIRY_STOCKFISH();
    QFETCH(QString, fen);
    Studio w;
    QVERIFY(w.analyse(fen));
    QVERIFY(w.s().analysisMode());
    QCOMPARE(w.s().board().fen(), fen);
    QCOMPARE(w.tasks.size(), 1);
    const Json task = w.session.taskFrames().last();
    QStringList keys;
    for (auto it = task.begin(); it != task.end(); ++it) keys << QString::fromStdString(it.key());
    keys.removeAll("client_task_id");
    QCOMPARE(keys, (QStringList{"engine_type", "task_type", "fen", "multipv"}));
    QCOMPARE(task["engine_type"], "pikafish");
    QCOMPARE(task["task_type"], "best_move");
    QCOMPARE(QString::fromStdString(task["fen"].get<std::string>()), fen);
    // 11 lines asked: every legal move (44 in both positions).
    QCOMPARE(task["multipv"].get<int>(), w.analysis().legalMoveCount());

    // The green arrow is the engine's first line, the red one its reply.
    const Json& lines = w.replies.last()["result"]["move_variations"];
    QCOMPARE(int(lines.size()), w.analysis().legalMoveCount());  // the engine's every legal move
    const QString first = QString::fromStdString(lines[0]["move"].get<std::string>());
    QVERIFY(w.s().board().arrows().size() >= 1);
    QCOMPARE(w.s().board().arrows()[0].color, StudioAnalysis::kBestColor);
    QCOMPARE(arrowText(w.s().board(), 0), first.left(4));
    if (lines[0]["principal_variation"].size() > 1) {
        QCOMPARE(w.s().board().arrows().size(), 2);
        QCOMPARE(w.s().board().arrows()[1].color, StudioAnalysis::kReplyColor);
        QCOMPARE(arrowText(w.s().board(), 1), QString::fromStdString(lines[0]["principal_variation"][1].get<std::string>()));
    }
    // The server scores from Red's side; the moves are shown for the mover,
    // the evaluation for Red.
    const double best = w.analysis().moveScores().first().second;
    const double line = lines[0]["evaluation"].get<int>() / 100.0;
    const bool red = fen.contains(" w ");
    QCOMPARE(best, red ? line : -line);
    QCOMPARE(*w.analysis().evaluation(), line);
    QCOMPARE(w.analysis().bestBySquare().value(first.left(2)), best);
    QCOMPARE(w.s().redToMove(), red);

    // Ten lines asked: ten lines sent.
    w.analysis().setLinesAsked(9.6);
    QCOMPARE(w.analysis().requestedLines(), 10);
}

void TestStudioModes::bothReplyFormsGiveEqualScores() {
    NEED_FAIRY_STOCKFISH();
    Studio w;
    QVERIFY(w.analyse(kBlackFirst));
    const Json newer = w.replies.last();
    const auto scores = w.analysis().moveScoreMap();
    const auto best = w.analysis().bestBySquareMap();
    const auto replies = w.analysis().replies();
    const auto evaluation = w.analysis().evaluation();
    QVERIFY(scores.size() > 10);
    w.analysis().applyResult(legacyFormOf(newer));
    QCOMPARE(w.analysis().moveScoreMap(), scores);
    QCOMPARE(w.analysis().bestBySquareMap(), best);
    QCOMPARE(w.analysis().replies(), replies);
    QCOMPARE(w.analysis().evaluation(), evaluation);

    // Mates: Red's view on the wire, counted down from 10000, shown for the mover (Black here).
    w.analysis().applyResult(Json{{"result", {{"move_variations", Json::array({
        Json{{"move", "h9g7"}, {"evaluation", 29997}, {"mate_in", 3}, {"principal_variation", {"h9g7", "h0g2"}}},
        Json{{"move", "b9c7"}, {"evaluation", -29998}, {"mate_in", -2}},
        Json{{"move", "a6a5"}, {"mate_in", 1}}})}}}});
    QCOMPARE(w.analysis().moveScoreMap().value("h9-g7"), -9997.0);
    QCOMPARE(w.analysis().moveScoreMap().value("b9-c7"), 9998.0);
    QVERIFY(!w.analysis().moveScoreMap().contains("a6-a5"));  // no evaluation: skipped
    QCOMPARE(*w.analysis().evaluation(), 9997.0);            // Red's view, as reported
    QCOMPARE(w.analysis().mates().value("h9-g7"), 3);
    QCOMPARE(w.analysis().replies().value("h9-g7"), QStringLiteral("h0g2"));
    QVERIFY(!w.analysis().replies().contains("b9-c7"));
}

void TestStudioModes::staleRepliesAreDropped() {
    NEED_FAIRY_STOCKFISH();
    Studio w;
    QVERIFY(w.analyse(kStartPos));
    // The first request answers late, the second at once.
    devserver::EngineModule::Script slow;
    slow.delayMs = 500;
    w.session.server.engine().scriptNextTask(slow);
    const int before = w.replies.size();
    w.analysis().analyzeCurrent();
    QTest::qWait(30);
    QVERIFY(w.analysis().analysing());
    w.analysis().setLinesAsked(3);
    w.analysis().analyzeCurrent();
    QVERIFY(QTest::qWaitFor([&] { return w.replies.size() == before + 1; }, 15000));
    // The newer (three lines) answered first; the board shows its scores.
    QVERIFY(QTest::qWaitFor([&] { return !w.analysis().analysing(); }, 5000));
    QCOMPARE(w.analysis().moveScores().size(), 3);
    const auto arrows = w.s().board().arrows();
    QVERIFY(QTest::qWaitFor([&] { return w.replies.size() == before + 2; }, 15000));
    QTest::qWait(50);
    QCOMPARE(w.analysis().moveScores().size(), 3);  // the late one was dropped
    QCOMPARE(w.s().board().arrows(), arrows);

    // While the latest runs, an older reply does not clear the flag.
    w.session.server.engine().scriptNextTask(slow);
    w.analysis().setLinesAsked(2);
    w.analysis().analyzeCurrent();  // old
    QTest::qWait(30);
    devserver::EngineModule::Script slower;
    slower.delayMs = 1000;
    w.session.server.engine().scriptNextTask(slower);
    w.analysis().analyzeCurrent();  // latest
    QVERIFY(QTest::qWaitFor([&] { return w.replies.size() == before + 3; }, 15000));
    QTest::qWait(50);
    QVERIFY(w.analysis().analysing());
    QVERIFY(QTest::qWaitFor([&] { return w.replies.size() == before + 4; }, 15000));
    QVERIFY(w.waitIdle());
    QCOMPARE(w.analysis().moveScores().size(), 2);
}

void TestStudioModes::branchesFromTheBoard() {
    NEED_FAIRY_STOCKFISH();
    Studio w;
    w.s().setClock([] { return qint64(4242); });
    QVERIFY(w.analyse(kStartPos));
    QVERIFY(w.move("h2", "e2"));
    QVERIFY(w.move("h9", "g7"));
    QVERIFY(w.waitIdle());
    QCOMPARE(w.s().variations().current()->movesUci, (QStringList{"h2e2", "h9g7"}));
    QVERIFY(w.s().analysis()->moveScores().size() > 5);  // the new position was analysed
    QCOMPARE(w.tasks.last()["fen"].get<std::string>(), w.s().board().fen().toStdString());

    // Back to the first move and another reply: a named branch.
    w.s().selectMoveRow(0);
    QCOMPARE(w.s().board().fen(), w.s().variations().fenAtRow(0).value());
    QSignalSpy names(&w.s(), &XiangqiCreate::branchNameRequested);
    QVERIFY(w.move("b9", "c7"));
    QCOMPARE(names.size(), 1);
    QCOMPARE(names[0][0].toString(), QStringLiteral("variation_4242"));
    QCOMPARE(names[0][1].toString(), QStringLiteral("Variation 1"));
    w.s().renameVariation("variation_4242", "");
    QCOMPARE(w.s().variations().current()->name, QStringLiteral("Variation 1"));
    QVERIFY(w.waitIdle());

    // Deleting the shown branch: the main line's start, analysed again.
    const int asked = w.tasks.size();
    w.s().deleteVariation("variation_4242");
    QCOMPARE(w.s().variations().currentId(), QStringLiteral("main"));
    QCOMPARE(w.s().board().fen(), kStartPos);
    QVERIFY(QTest::qWaitFor([&] { return w.tasks.size() == asked + 1; }, 5000));
    QCOMPARE(w.tasks.last()["fen"].get<std::string>(), kStartPos.toStdString());
    QVERIFY(w.waitIdle());

    // The back arrow: the set-up position, no lines.
    w.s().goBack();
    QVERIFY(w.s().setupMode());
    QVERIFY(!w.s().variations().active());
    QCOMPARE(w.s().currentFen(), kStartPos);
}

void TestStudioModes::analyzeWithoutSocketOnlyLogs() {
    Studio w(false);
    ConsoleCapture console;
    QVERIFY(w.s().applyFenText(kStartPos));
    w.s().enterAnalysisMode();
    QVERIFY(w.s().analysisMode());
    QVERIFY(!w.analysis().analysing());
    w.analysis().analyzeCurrent();
    QVERIFY(console.has("[XiangqiCreate] Skip analyze: ws_not_connected"));
    QVERIFY(w.tasks.isEmpty());
    QVERIFY(w.session.taskFrames().isEmpty());
    QVERIFY(!w.analysis().analysing());
    QVERIFY(w.analysis().moveScores().isEmpty());
}

void TestStudioModes::playModeTurnsUndoAndPlayAgain() {
    Studio w;
    QVERIFY(w.s().applyFenText(kBlackFirst));
    QVERIFY(!w.s().validateSetupFen());
    // Red human, Black engine, Black to move: the engine moves at once.
    w.session.scriptMoves({"h9g7", "b9c7"});
    w.play().startPlay(false, true, 1.0);
    QVERIFY(w.s().playMode());
    QVERIFY(QTest::qWaitFor([&] { return w.s().board().history().size() == 1 && !w.play().aiThinking(); }, 8000));
    QCOMPARE(w.s().board().history().last().uci, QStringLiteral("h9g7"));
    QVERIFY(w.s().board().isRedToMove());

    QVERIFY(w.move("h0", "g2"));  // the person, then the engine answers
    QVERIFY(QTest::qWaitFor([&] { return w.s().board().history().size() == 3 && !w.play().aiThinking(); }, 8000));
    QCOMPARE(w.play().moveEntries().size(), 3);
    QCOMPARE(w.play().moveEntries()[0].isRed, false);

    // Undo with one engine side: two plies.
    w.play().undo();
    QCOMPARE(w.s().board().historyIndex(), 0);
    QVERIFY(w.s().board().isRedToMove());
    QCOMPARE(w.play().moveEntries().size(), 1);
    QCOMPARE(w.play().gameBridge()->fen(), w.s().board().fen());
    QTest::qWait(80);
    QVERIFY(!w.play().aiThinking());  // no engine move after an undo

    // Play Again: the set-up FEN, and the engine to move plays again.
    w.session.scriptMoves({"b9c7"});
    w.play().restart();
    QVERIFY(QTest::qWaitFor([&] { return w.s().board().history().size() == 1 && !w.play().aiThinking(); }, 8000));
    QCOMPARE(w.s().board().history().first().uci, QStringLiteral("b9c7"));

    // The back arrow: the set-up position and its side.
    w.s().goBack();
    QVERIFY(w.s().setupMode());
    QCOMPARE(w.s().currentFen().section(' ', 0, 1), kBlackFirst.section(' ', 0, 1));
    QVERIFY(!w.s().redToMove());
    QVERIFY(w.s().board().history().isEmpty());
}

void TestStudioModes::bothEnginesPlayToTheEnd() {
    Studio w;
    QVERIFY(w.s().applyFenText(kMateInOne));
    QVERIFY(!w.s().validateSetupFen());
    QSignalSpy popup(&w.play(), &StudioPlay::gameOverPopup);
    w.session.scriptMoves({"i0i9"});
    QElapsedTimer clock;
    w.play().startPlay(true, true, 0.5);
    QVERIFY(QTest::qWaitFor([&] { return w.s().board().history().size() == 1; }, 8000));
    const qint64 movedAt = clock.isValid() ? clock.elapsed() : 0;
    clock.start();
    Q_UNUSED(movedAt);
    QVERIFY(w.play().gameOverShown());
    QVERIFY(popup.isEmpty());
    QVERIFY(popup.wait(2000));
    QVERIFY(clock.elapsed() >= 100);
    QCOMPARE(popup.size(), 1);
    QCOMPARE(popup[0][0].toString(), QStringLiteral("game_over_red_wins"));
    QCOMPARE(w.sounds, (QStringList{"win", "gameEnd"}));
    QTest::qWait(300);
    QCOMPARE(popup.size(), 1);  // once
    QVERIFY(!w.play().aiThinking());
    QCOMPARE(w.session.taskFrames().size(), 1);  // the engine stopped at the end
}

void TestStudioModes::bothPagesThroughOneTurnLoop_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("studio play mode") << "studio";
    QTest::newRow("play from a position") << "position";
}

// The turns, a reply for a position the page has left, and the end: alike on
// both pages, through the one loop.
void TestStudioModes::bothPagesThroughOneTurnLoop() {
    QFETCH(QString, page);
    {
        auto d = driverFor(page);
        d->session().scriptMoves({"h9g7"});
        d->start(kStartPos, false, true);
        QTest::qWait(50);
        QVERIFY(!d->thinking());  // the person's turn
        d->hand("h2", "e2");
        QVERIFY(QTest::qWaitFor([&] { return d->board().history().size() == 2 && !d->thinking(); }, 8000));
        QCOMPARE(d->board().history().last().uci, QStringLiteral("h9g7"));
        QCOMPARE(d->session().taskFrames().size(), 1);

        // Restarted while the engine thinks: its late move is never played.
        devserver::EngineModule::Script slow;
        slow.reply = devserver::EngineModule::Script::Reply::move;
        slow.move = QStringLiteral("b9c7");
        slow.delayMs = 400;
        d->session().server.engine().scriptNextTask(slow);
        d->hand("h0", "g2");
        QVERIFY(d->thinking());
        QVERIFY(QTest::qWaitFor([&] { return d->session().taskFrames().size() == 2; }, 8000));
        d->restart();
        QVERIFY(QTest::qWaitFor([&] { return d->session().server.engine().tasksReceived() == 2; }, 8000));
        QTest::qWait(700);
        QVERIFY(d->board().history().isEmpty());
        QCOMPARE(d->board().fen(), kStartPos);
        QVERIFY(!d->thinking());
        QCOMPARE(d->session().taskFrames().size(), 2);
    }
    {
        // The engine's mate ends the game: one notice, no further request.
        auto d = driverFor(page);
        d->session().scriptMoves({"i0i9"});
        d->start(kMateInOne, true, false);
        QVERIFY(QTest::qWaitFor([&] { return d->notices == 1; }, 8000));
        QCOMPARE(d->board().history().last().uci, QStringLiteral("i0i9"));
        QTest::qWait(300);
        QCOMPARE(d->notices, 1);
        QVERIFY(!d->thinking());
        QCOMPARE(d->session().taskFrames().size(), 1);
    }
}

// The engine plays both sides on the Studio page in its window, with the
// server's engine, for forty plies: nothing asks the app to end meanwhile.
void TestStudioModes::fortyPliesWithTheServerEngineKeepTheAppOpen() {
    NEED_FAIRY_STOCKFISH();
    Studio w;
    setDefaultContainer(w.c.get());
    auto window = std::make_unique<QWidget>();
    attachContainer(window.get(), *w.c);
    window->resize(1280, 720);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new XiangqiCreateBoard(*w.c, kStartPos, QString());
    layout->addWidget(page);
    window->show();
    QCoreApplication::processEvents();
    XiangqiCreate& s = page->state();
    StudioPlay::Hooks p;
    p.connected = w.session.connectedCheck();
    p.engine = w.session.engineSource();
    s.installModes(StudioAnalysis::Hooks{}, p);
    page->rewireModes();
    CreatePlayTiming timing;
    timing.startDelayMs = 5;
    timing.minimumThinkMs = 10;
    s.play()->engine().setTiming(timing);
    bool quitAsked = false, lastWindowClosed = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitAsked = true; });
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { lastWindowClosed = true; });
    QVERIFY(!s.validateSetupFen());
    s.play()->startPlay(true, true, 0.1);
    const bool played = QTest::qWaitFor([&] { return s.board().history().size() >= 40 || s.play()->gameOverShown(); }, 120000);
    QVERIFY2(played, qPrintable(QString::number(s.board().history().size()) + " plies"));
    QVERIFY(!quitAsked);
    QVERIFY(!lastWindowClosed);
    QVERIFY(window->isVisible());
    // Every ply from the server's engine (one more may be on its way).
    const int plies = int(s.board().history().size()), tasks = int(w.session.taskFrames().size());
    QVERIFY2(tasks == plies || tasks == plies + 1, qPrintable(QStringLiteral("%1 tasks, %2 plies").arg(tasks).arg(plies)));
    s.play()->setAiRed(false);
    s.play()->setAiBlack(false);
    QVERIFY(QTest::qWaitFor([&] { return !s.play()->aiThinking(); }, 5000));
    delete page;
    window.reset();
    setDefaultContainer(nullptr);
}

void TestStudioModes::puzzlePlayAgainUndoesEveryMove() {
    Studio w;
    w.state = std::make_unique<XiangqiCreate>(*w.c, kBlackFirst, QStringLiteral("puzzle"));
    StudioPlay::Hooks p;
    p.connected = w.session.connectedCheck();
    p.engine = w.session.engineSource();
    p.gameOverDelayMs = 100;
    w.state->installModes(StudioAnalysis::Hooks{}, p);
    CreatePlayTiming timing;
    timing.startDelayMs = 5;
    timing.minimumThinkMs = 10;
    w.play().engine().setTiming(timing);
    w.s().initialize();
    QVERIFY(w.s().playMode());
    // The person plays Black, the side to move; the engine Red.
    QVERIFY(!w.play().aiPlaysBlack());
    QVERIFY(w.play().aiPlaysRed());
    QCOMPARE(w.play().redThinkSeconds(), 5.0);
    QVERIFY(!w.play().aiThinking());
    w.session.scriptMoves({"h0g2"});
    QVERIFY(w.move("h9", "g7"));
    QVERIFY(QTest::qWaitFor([&] { return w.s().board().history().size() == 2 && !w.play().aiThinking(); }, 8000));
    w.play().restart();
    QCOMPARE(w.s().board().historyIndex(), -1);
    QCOMPARE(w.s().board().fen(), kBlackFirst);
    QTest::qWait(80);
    QVERIFY(!w.play().aiThinking());  // the person is to move
    QCOMPARE(w.session.taskFrames().size(), 1);
}

// Leaving the page in analysis or play mode keeps the lines and the game for
// the next Studio page of the same run; so does the back arrow to set-up, for
// the next start from the same position.
void TestStudioModes::workComesBackWithThePage() {
    Studio w(false);
    w.s().setClock([] { return qint64(77); });
    w.s().initialize();
    QVERIFY(w.s().applyFenText(kStartPos));
    w.s().enterAnalysisMode();
    for (const char* m : {"h2e2", "h9g7", "h0g2", "i9h9"}) QVERIFY(w.move(QString::fromLatin1(m)));
    w.s().selectMoveRow(0);
    QVERIFY(w.move("b9", "c7"));
    w.s().renameVariation("variation_77", "Horse first");
    QVERIFY(w.move("b0", "c2"));
    const QString shown = w.s().board().fen();
    const auto linesOf = [&] {
        QStringList out;
        for (const AnalysisVariation& v : w.s().variations().lines())
            out << v.id + '|' + v.name + '|' + v.moves.join(' ') + '|' + v.movesUci.join(' ') + '|' +
                       QString::number(v.startIndex) + '|' + v.parentId;
        return out;
    };
    const QStringList lines = linesOf();
    QCOMPARE(lines.size(), 2);
    w.s().onPopInvoked();  // the system back leaves the page from analysis mode
    w.open();
    w.s().initialize();
    QVERIFY(w.s().analysisMode());
    QCOMPARE(linesOf(), lines);
    QCOMPARE(w.s().variations().current()->name, QStringLiteral("Horse first"));
    QCOMPARE(w.s().variations().currentLineMoves(), (QStringList{"h2e2", "b9c7", "b0c2"}));
    QCOMPARE(w.s().board().fen(), shown);
    QCOMPARE(w.s().variationHistory().size(), 3);
    // The back arrow to set-up, then away and back: the page opens in set-up,
    // and analysing the same position brings the lines back, with a word.
    w.s().goBack();
    QVERIFY(w.s().setupMode());
    w.s().onPopInvoked();
    w.open();
    w.s().initialize();
    QVERIFY(w.s().setupMode());
    QSignalSpy notices(&w.s(), &XiangqiCreate::noticeRequested);
    w.s().enterAnalysisMode();
    QVERIFY(w.s().analysisMode());
    QCOMPARE(linesOf(), lines);
    QCOMPARE(w.s().board().fen(), shown);
    QCOMPARE(notices.size(), 1);
    // Another position gets its own analysis; the first one waits for its own.
    w.s().goBack();
    QVERIFY(w.s().applyFenText(QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1")));
    w.s().enterAnalysisMode();
    QCOMPARE(w.s().variations().lines().size(), 1);
    QVERIFY(w.s().variationHistory().isEmpty());
    w.s().goBack();
    QVERIFY(w.s().applyFenText(kStartPos));
    w.s().enterAnalysisMode();
    QCOMPARE(linesOf(), lines);
    w.s().goBack();

    // A game between two people, 40 plies, left in play mode.
    QVERIFY(w.s().applyFenText(kStartPos));
    QVERIFY(!w.s().validateSetupFen());
    w.play().startPlay(false, false, 1.0);
    for (int i = 0; i < 40; ++i) QVERIFY(w.quietMove(i));
    QVERIFY(!w.s().board().bridge().isGameOver());
    const QString played = w.s().board().fen();
    w.open();
    w.s().initialize();
    QVERIFY(w.s().playMode());
    QCOMPARE(w.play().moveEntries().size(), 40);
    QCOMPARE(w.s().board().fen(), played);
    QCOMPARE(w.play().gameBridge()->fen(), played);
    QVERIFY(!w.play().aiPlaysRed() && !w.play().aiPlaysBlack());
    QVERIFY(w.quietMove(40));
    QCOMPARE(w.play().moveEntries().size(), 41);
    // Play's back arrow returns to the set-up position, and playing it again
    // goes on with the game, with the sides just chosen.
    w.s().goBack();
    QCOMPARE(w.s().currentFen(), kStartPos);
    QVERIFY(!w.s().validateSetupFen());
    w.play().startPlay(false, true, 1.0);
    QVERIFY(w.s().playMode());
    QCOMPARE(w.play().moveEntries().size(), 41);
    QVERIFY(!w.play().aiPlaysRed() && w.play().aiPlaysBlack());
}

void TestStudioModes::pageScreens_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QSize>("size");
    for (const QString& lang : {QStringLiteral("vi"), QStringLiteral("en")})
        for (int b : {0, 1})
            for (QSize s : {QSize(1280, 720), QSize(900, 1600)})
                QTest::addRow("%s %s %dx%d", qPrintable(lang), b ? "dark" : "light", s.width(), s.height())
                    << lang << b << s;
}

void TestStudioModes::pageScreens() {
    NEED_FAIRY_STOCKFISH();
    QFETCH(QString, language);
    QFETCH(int, brightness);
    QFETCH(QSize, size);
    // Every combination only when screenshots are asked for; one otherwise.
    if (qEnvironmentVariableIsEmpty("PELVARO_SCREENSHOT_DIR") && QByteArray(QTest::currentDataTag()) != "vi light 1280x720")
        QSKIP("screenshots not asked for");
    // The app's container: the page's own hooks reach this session's socket.
    Studio w;
    ProviderContainer& c = *w.c;
    c.set(appLocalizationsProvider, &AppLocalizations::load(language));
    c.read(themeControllerProvider)->setBrightness(brightness ? Brightness::dark : Brightness::light);
    AppTheme::apply(*qApp, c.read(themeControllerProvider)->colors());
    setDefaultContainer(&c);
    c.set(screenScaleProvider, ScreenScale::forWindow(size));
    auto window = std::make_unique<QWidget>();
    attachContainer(window.get(), c);
    window->resize(size);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new XiangqiCreateBoard(c, kStartPos, QString());
    layout->addWidget(page);
    window->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    XiangqiCreate& s = page->state();
    // The page's modes over the test session.
    StudioAnalysis::Hooks a;
    a.connected = w.session.connectedCheck();
    a.request = [&w](Json& task, int ms) { return w.session.service->request(task, ms); };
    StudioPlay::Hooks p;
    p.connected = w.session.connectedCheck();
    p.engine = w.session.engineSource();
    s.installModes(a, p);
    page->rewireModes();
    w.session.server.engine().setSearchTimeCapMs(100);

    s.enterAnalysisMode();
    QVERIFY(QTest::qWaitFor([&] { return !s.analysis()->analysing() && !s.analysis()->moveScores().isEmpty(); }, 15000));
    auto play = [&](const char* f, const char* t) {
        const BoardSquare from = parseAlgebraicSquare(f), to = parseAlgebraicSquare(t);
        QVERIFY(s.board().tryMoveWithRules(from, to));
        s.onAnalysisMove(from, to);
        QVERIFY(QTest::qWaitFor([&] { return !s.analysis()->analysing(); }, 15000));
    };
    play("h2", "e2");
    play("h9", "g7");
    s.selectMoveRow(0);
    QVERIFY(QTest::qWaitFor([&] { return !s.analysis()->analysing(); }, 15000));
    play("b9", "c7");  // a branch: the name dialog opens
    for (ModalLayer* l : window->findChildren<ModalLayer*>()) delete l;
    QVERIFY(QTest::qWaitFor([&] { return !s.analysis()->analysing() && !s.analysis()->moveScores().isEmpty(); }, 15000));
    QCoreApplication::processEvents();
    QVERIFY(page->analysisPanel()->isVisible());
    QVERIFY(page->analysisPanel()->picker()->label().contains(language == "vi" ? "Biến thể 1" : "Variation 1"));
    QVERIFY(!page->playPanel()->isVisible());
    QVERIFY(!page->positionPanel()->isVisible() || page->positionPanel()->height() < 10);
    QTest::qWait(500);  // arrows drawn
    const QString tag = QStringLiteral("%1_%2_%3x%4").arg(language, brightness ? "dark" : "light").arg(size.width()).arg(size.height());
    testsupport::saveScreenIfAsked(window, window->grab().toImage(), "studio_analysis_" + tag + ".png");
    page->analysisPanel()->picker()->openSheet();
    QTest::qWait(300);
    testsupport::saveScreenIfAsked(window, window->grab().toImage(), "studio_analysis_sheet_" + tag + ".png");
    for (ModalLayer* l : window->findChildren<ModalLayer*>()) delete l;

    // Play mode with a few moves.
    s.goBack();
    QVERIFY(!s.validateSetupFen());
    w.session.scriptMoves({"h9g7", "b9c7"});
    s.play()->startPlay(false, true, 1.0);
    QVERIFY(s.board().tryMoveWithRules(parseAlgebraicSquare("h2"), parseAlgebraicSquare("e2")));
    s.play()->onBoardMove();
    QVERIFY(QTest::qWaitFor([&] { return s.board().history().size() == 2 && !s.play()->aiThinking(); }, 8000));
    QVERIFY(s.board().tryMoveWithRules(parseAlgebraicSquare("h0"), parseAlgebraicSquare("g2")));
    s.play()->onBoardMove();
    QVERIFY(QTest::qWaitFor([&] { return s.board().history().size() == 4 && !s.play()->aiThinking(); }, 8000));
    QCoreApplication::processEvents();
    QVERIFY(page->playPanel()->isVisible());
    QVERIFY(page->sidePanel()->isVisible());
    QCOMPARE(page->playPanel()->undoButton()->text(), language == "vi" ? QStringLiteral("Hoàn tác") : QStringLiteral("Undo"));
    QCOMPARE(page->playPanel()->againButton()->text(), language == "vi" ? QStringLiteral("Chơi lại") : QStringLiteral("Play Again"));
    QCOMPARE(page->modeBadge()->text(), language == "vi" ? QStringLiteral("CHẾ ĐỘ CHƠI") : QStringLiteral("PLAY MODE"));
    if (size.height() > size.width()) {
        // A tall window: no band above the board, the move list takes the rest as rows.
        QCoreApplication::processEvents();
        const StudioBoardArea* area = page->boardArea();
        QVERIFY2(area->board()->y() <= 48, qPrintable(QString("board %1 px down its area").arg(area->board()->y())));
        // Across the width but the frame's room on each side.
        QVERIFY2(area->board()->width() >= area->width() - 2 * StudioBoardArea::kFrameRoom - 1,
                 qPrintable(QString("board %1 px wide in a %2 px area").arg(area->board()->width()).arg(area->width())));
        QVERIFY(page->playPanel()->moveList()->params().vertical);
    }
    QTest::qWait(300);
    testsupport::saveScreenIfAsked(window, window->grab().toImage(), "studio_play_" + tag + ".png");
    s.goBack();
    delete page;
    window.reset();
    setDefaultContainer(nullptr);
}

QTEST_MAIN(TestStudioModes)
#include "test_studio_modes.moc"
