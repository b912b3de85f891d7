// The play-from-position page against the development server over real
// sockets: the route's inputs, the engine's turn loop, undo and restart,
// hints with the reply request, stale engine replies, the reply reader, the
// two panels, navigation, and the page in both layouts, themes and languages.

#include "board/xiangqi_board_v2.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "devserver/dev_server.h"
#include "devserver/engine_module.h"
#include "local_play/play_from_position/play_position_panels.h"
#include "local_play/play_from_position/xiangqi_create_play_page.h"
#include "local_play/play_from_position/xiangqi_create_play_page_state.h"
#include "rules/position.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/widgets/quick_settings_button.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/popups/modal_layer.h"
#include "shell/route_table.h"
#include "shell/theme.h"

#include "../engine/engine_play_fixture.h"
#include "screen_check.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;
using engine_play_test::EngineSession;
using Json = nlohmann::ordered_json;

namespace {

// The hint test replays the drawn move from this position to work out which FEN the second request
// must carry.
const QString kStartPos = QString::fromLatin1(kStandardStartFen);
// The rook on a8 holds rank 8, so i0i9 checks the general on d9 along rank 9 and leaves it no
// square. The game is over after one ply.
const QString kMateInOne = QStringLiteral("3k5/R8/9/9/9/9/9/9/9/4K3R w - - 0 1");

// Short waits keep the tests quick. The tests that measure gaps between requests read their lower
// bounds from these same values, so a change here moves the bounds as well.
XiangqiCreatePlayPageState::Timing fastTiming() {
    XiangqiCreatePlayPageState::Timing t;
    t.bothSidesDelayMs = 20;
    t.chainDelayMs = 15;
    t.pulseMs = 60;
    t.hintReplyWaitMs = 70;
    t.gameOverDelayMs = 50;
    return t;
}

// One game driven without widgets: a server session, the page state built from a real route, and
// logs filled by the state's hooks. The hooks capture this object's address, so a Game has to stay
// where it was constructed.
struct Game {
    // Declared before the state and therefore destroyed after it, because the state's request hook
    // goes through this session's service.
    EngineSession session;
    std::unique_ptr<XiangqiCreatePlayPageState> state;
    QList<Json> tasks;
    QList<qint64> taskTimes;
    QStringList pulses;
    QElapsedTimer clock;

    // The location passes through the same route parser and argument reader as the page does. With
    // connect false no WebSocket session is opened, which is how the failure test gets its
    // unconnected service.
    explicit Game(const QString& location, bool connect = true) {
        if (connect && !session.connectNow()) qFatal("no WebSocket session");
        // Routes in these tests ask for one to five seconds a move. The cap bounds the search on
        // the server, while the request still carries the full movetime for the tests to check.
        session.server.engine().setSearchTimeCapMs(80);
        clock.start();
        const auto nav = navigationStateFor(location);
        if (!nav) qFatal("no route");
        XiangqiCreatePlayPageState::Hooks h;
        // The task and its time are logged before it is handed on, so a request counts in tasks
        // even when sending it fails.
        h.request = [this](Json& task) {
            tasks << task;
            taskTimes << clock.elapsed();
            return session.service->request(task);
        };
        // Logged as coordinate text such as "h2e2", the form the board history uses, so a pulse
        // can be compared directly with the move played.
        h.showMoveHint = [this](BoardSquare f, BoardSquare t) {
            pulses << QString::fromStdString(squareToCoordinate(f) + squareToCoordinate(t));
        };
        h.timing = fastTiming();
        state = std::make_unique<XiangqiCreatePlayPageState>(createPlayArgs(*nav), h);
    }
    XiangqiCreatePlayPageState& s() { return *state; }
    // Runs the event loop while it waits, so timers and socket replies go on arriving. It returns
    // false when the state is still busy after ms milliseconds.
    bool idle(int ms = 10000) { return QTest::qWaitFor([&] { return !s().busy(); }, ms); }
    // The history index is -1 before the first move, so adding one gives the number of half-moves
    // on the board: -1 gives 0, and 5 gives 6.
    int plies() const { return state->board().historyIndex() + 1; }
    // Enters at the state's own move handler, past the board widget's clicks. The page test covers
    // the clicks.
    void hand(const char* f, const char* t) { s().onUserMove(parseAlgebraicSquare(f), parseAlgebraicSquare(t)); }
};

// The ordered JSON type keeps insertion order, so comparing this list checks the order of the keys
// as well as their presence. The task id is left out because the tests do not compare it. The
// argument must be an object: key() throws on array elements.
QStringList keysOf(const Json& j) {
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it) out << QString::fromStdString(it.key());
    out.removeAll("client_task_id");
    return out;
}

}  // namespace

// Qt Test runs the private slots in the order declared and calls a test once for each row of its
// _data slot. Tests that set the default container point it at a local object, so they clear it
// again before they end.
class TestCreatePlayPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppFonts::load(); }
    void bestMoveFromEveryReplyShape_data();
    void bestMoveFromEveryReplyShape();
    void routeInputsAndTheEnginesBlackMoves();
    void bothEnginesFinishAGameAlone();
    void undoRestartAndHandMovesDuringTheSearch();
    void hintDrawsTheReplyAfterTheWait();
    void hintWithoutSocketShowsTheFailure();
    void panels();
    void quickSettingsButtonOpensTheSheet();
    void pageNavigationAndScreens_data();
    void pageNavigationAndScreens();
    void aTallWindowLeavesNoBandAroundTheBoard();
};

// Each row pairs a raw reply with the move that must be read from it. The rows fix which keys are
// accepted, at the top level and inside "result", and which one wins when several are present.
void TestCreatePlayPage::bestMoveFromEveryReplyShape_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("move");  // empty: none
    QTest::newRow("bestMove text") << R"({"bestMove": "h2e2"})" << "h2e2";
    QTest::newRow("bestMove map") << R"({"bestMove": {"uci": "b0c2"}})" << "b0c2";
    QTest::newRow("result best_move") << R"({"result": {"best_move": "h0g2"}})" << "h0g2";
    QTest::newRow("result list move") << R"({"result": [{"move": "c3c4"}]})" << "c3c4";
    // Within one list entry "uci" takes precedence over "move", so a0a1 is returned and c3c4 is
    // ignored.
    QTest::newRow("result list uci first") << R"({"result": [{"uci": "a0a1", "move": "c3c4"}]})" << "a0a1";
    QTest::newRow("result list text") << R"({"result": ["g3g4"]})" << "g3g4";
    // An empty list has no first element to read, so the result must be none.
    QTest::newRow("empty moves") << R"({"moves": []})" << "";
    // A value of the wrong type does not end the search: the 5 is passed over and the next key
    // supplies a0a1.
    QTest::newRow("number then move") << R"({"bestMove": 5, "move": "a0a1"})" << "a0a1";
    QTest::newRow("moves map") << R"({"moves": [{"uci": "e3e4"}]})" << "e3e4";
    QTest::newRow("result moves") << R"({"result": {"moves": ["i3i4"]}})" << "i3i4";
    QTest::newRow("result number") << R"({"result": {"best_move": 7}})" << "";
    // The move inside "result" must win, and the top-level "x" must not come back in its place.
    QTest::newRow("server's newer shape") << R"({"result": {"best_move": "h2e2", "move_variations": []}, "bestmove": "x"})" << "h2e2";
    // A top-level array has no keys to look up. The reader must answer none here, even though the
    // array holds a well-formed move.
    QTest::newRow("not an object") << R"(["h2e2"])" << "";
}

void TestCreatePlayPage::bestMoveFromEveryReplyShape() {
    QFETCH(QString, reply);
    QFETCH(QString, move);
    const auto got = XiangqiCreatePlayPageState::extractBestMoveUci(Json::parse(reply.toStdString()));
    QCOMPARE(got.value_or(QString()), move);
    // The comparison above turns a missing move into empty text, so it cannot tell none from an
    // optional holding an empty string. This line can.
    QCOMPARE(got.has_value(), !move.isEmpty());
    // The expected reply sits in the list entry beside the move. This check and the next use fixed
    // input, so they repeat unchanged for every data row.
    QCOMPARE(XiangqiCreatePlayPageState::extractPonderMove(Json::parse(R"({"result": [{"move": "a", "ponder_moves": ["h9g7"]}]})")).value(),
             QStringLiteral("h9g7"));
    // "h9" names a square and not a whole move, so it must be refused rather than returned as a
    // reply.
    QVERIFY(!XiangqiCreatePlayPageState::extractPonderMove(Json::parse(R"({"result": [{"ponder_moves": ["h9"]}]})")));
}

void TestCreatePlayPage::routeInputsAndTheEnginesBlackMoves() {
    NEED_FAIRY_STOCKFISH();
    // The start position after Red's h2e2. Black is to move, so the engine has to open the play
    // without any hand move.
    const QString fen = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1");
    Game g("/create-play/xiangqi?fen=" + encodeLocationComponent(fen) + "&ai_black=true&black_time=3&ai_red=True&red_time=x");
    QVERIFY(g.s().aiBlack());
    QVERIFY(!g.s().aiRed());  // only exactly "true"
    QCOMPARE(g.s().blackTime(), 3.0);
    QCOMPARE(g.s().redTime(), 5.0);  // not a number
    QVERIFY(g.s().start());
    QCOMPARE(g.s().board().fen(), fen);
    // Waits for the move first and for idleness second. Once the loop has come to rest, a count of
    // one task shows that Red's turn sent no request of its own.
    QVERIFY(QTest::qWaitFor([&] { return g.plies() == 1; }, 10000));
    QVERIFY(g.idle());
    QCOMPARE(g.tasks.size(), 1);
    // Read from what the server received, so this checks the message that crossed the socket and
    // not the state's own copy.
    const Json task = g.session.taskFrames().first();
    QCOMPARE(keysOf(task), (QStringList{"engine_type", "task_type", "fen", "multipv", "full_result", "movetime"}));
    QCOMPARE(task["multipv"], 1);
    QCOMPARE(task["full_result"], false);
    // The route gives black_time in seconds and the engine wants milliseconds: 3 becomes 3000.
    QCOMPARE(task["movetime"], 3000);
    QCOMPARE(g.pulses.size(), 1);
    // The square pair pulsed on the board must be the very move that was then played.
    QCOMPARE(g.s().board().history().first().uci, g.pulses.first());
    QVERIFY(g.s().board().isRedToMove());
    QCOMPARE(g.s().moveRows().size(), 1);
    // The colour of a row follows the side that moved. Black opens from this FEN, so the first row
    // is not Red's.
    QVERIFY(!g.s().moveRows().first().isRed);
}

void TestCreatePlayPage::bothEnginesFinishAGameAlone() {
    NEED_FAIRY_STOCKFISH();
    Game g("/create-play/xiangqi?fen=" + encodeLocationComponent(kMateInOne) + "&ai_red=true&ai_black=true&red_time=1&black_time=1");
    // The spy is attached before start(), so a popup raised early could not slip past it.
    QSignalSpy popup(g.state.get(), &XiangqiCreatePlayPageState::gameOverPopup);
    QVERIFY(g.s().start());
    QVERIFY(popup.wait(10000));
    QCOMPARE(popup.size(), 1);
    QCOMPARE(popup[0][0].toString(), QStringLiteral("game_over_red_wins"));
    QVERIFY(g.s().gameOverHandled());
    QVERIFY(g.idle(2000));
    // The mating move is the only ply: Black's engine is also on, but must not be asked once the
    // game has ended.
    QCOMPARE(g.plies(), 1);
    // From a longer game: the engines alternate, 150 ms (here 15) apart.
    Game long_("/create-play/xiangqi?ai_red=true&ai_black=true&red_time=1&black_time=1");
    QVERIFY(long_.s().start());
    QVERIFY(QTest::qWaitFor([&] { return long_.plies() >= 4; }, 15000));
    // The second request may leave only after the first move's pulse and the chain delay, 60 + 15
    // = 75 ms at the least. The search comes on top of that, so only a lower bound can be checked.
    QVERIFY(long_.taskTimes[1] - long_.taskTimes[0] >= fastTiming().pulseMs + fastTiming().chainDelayMs);
    // With both engines on, each move leads to the next. Switching both off lets the current turn
    // run out with no successor, so the wait below can end.
    long_.s().setAiRed(false);
    long_.s().setAiBlack(false);
    QVERIFY(long_.idle());
}

void TestCreatePlayPage::undoRestartAndHandMovesDuringTheSearch() {
    NEED_FAIRY_STOCKFISH();
    Game g("/create-play/xiangqi?ai_black=true&black_time=1");
    QVERIFY(g.s().start());
    // Longer than the 20 ms delay in fastTiming(), so a request sent by mistake on the person's
    // turn would have shown up by now.
    QTest::qWait(30);
    QCOMPARE(g.tasks.size(), 0);  // Red (the person) to move
    g.hand("h2", "e2");
    QVERIFY(QTest::qWaitFor([&] { return g.plies() == 2; }, 10000));
    QVERIFY(g.idle());
    // Undo takes the engine's move back and it moves again.
    const int asked = g.tasks.size();
    g.s().onUndo();
    // Checked before the event loop runs again. Exactly one half-move is gone, from 2 plies to 1,
    // so Red's h2e2 stands and it is Black's turn once more.
    QCOMPARE(g.plies(), 1);
    // Both conditions are needed: the ply count shows that a move was played, the task count that
    // the engine was asked afresh exactly once.
    QVERIFY(QTest::qWaitFor([&] { return g.plies() == 2 && g.tasks.size() == asked + 1; }, 10000));
    QVERIFY(g.idle());

    // Restart on the engine's turn: nothing until the next action.
    Game b("/create-play/xiangqi?fen=" +
               encodeLocationComponent("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1") +
               "&ai_black=true",
           true);
    // A scripted answer of h9g7 after 400 ms replaces the search for the next task. It opens a
    // known gap for a hand move and must be set before start(), which sends that task.
    devserver::EngineModule::Script slow;
    slow.delayMs = 400;
    slow.reply = devserver::EngineModule::Script::Reply::move;
    slow.move = QStringLiteral("h9g7");
    b.session.server.engine().scriptNextTask(slow);
    QVERIFY(b.s().start());
    // The hand move has to fall while the request is under way, so the test first waits until the
    // request has left.
    QVERIFY(QTest::qWaitFor([&] { return b.tasks.size() == 1; }, 5000));
    QVERIFY(b.s().aiThinking());
    // A hand move for Black while the engine searches: its late move is not played.
    b.hand("b9", "c7");
    QCOMPARE(b.plies(), 1);
    QVERIFY(QTest::qWaitFor([&] { return b.session.server.engine().tasksReceived() >= 1 && !b.s().aiThinking(); }, 5000));
    // Allows for the 60 ms pulse and the 15 ms chain delay, in which a wrongly accepted move would
    // reach the board.
    QTest::qWait(150);
    QCOMPARE(b.plies(), 1);
    QCOMPARE(b.s().board().history().first().uci, QStringLiteral("b9c7"));
    QVERIFY(b.s().board().isRedToMove());
    QVERIFY(b.s().board().pieceAt(parseAlgebraicSquare("h9")).has_value());  // the horse never moved

    b.s().resetGame();
    // The restart returns to the FEN of the route and not to the standard start: no plies, with
    // Black to move again.
    QCOMPARE(b.plies(), 0);
    QVERIFY(!b.s().board().isRedToMove());
    const int before = b.tasks.size();
    QTest::qWait(100);
    QCOMPARE(b.tasks.size(), before);  // no engine move after a restart
    // The switch was already on. Setting it to the same value must still wake the loop, because
    // the restart left the engine's turn waiting.
    b.s().setAiBlack(true);             // an engine switch tries again
    QVERIFY(QTest::qWaitFor([&] { return b.plies() == 1; }, 10000));
    QVERIFY(b.idle());
}

// A hint makes two requests: one for the best move, drawn in green, then one for the answer to it,
// drawn in red. The state stays busy until both are finished.
void TestCreatePlayPage::hintDrawsTheReplyAfterTheWait() {
    NEED_FAIRY_STOCKFISH();
    Game g("/create-play/xiangqi?red_time=2");
    QVERIFY(g.s().start());
    g.s().onHint();
    QVERIFY(g.s().busy());
    // Caught between the two requests. The answer is asked for no sooner than 70 ms after the
    // first request, so exactly one arrow is on the board and the hint still counts as loading.
    QVERIFY(QTest::qWaitFor([&] { return !g.s().board().arrows().isEmpty(); }, 10000));
    QCOMPARE(g.s().board().arrows().size(), 1);
    QCOMPARE(g.s().board().arrows()[0].color, 0xFF4CAF50u);
    QVERIFY(g.s().hintLoading());
    QVERIFY(g.idle());
    // The server's reply carries no "ponder_moves": a second request for the reply.
    QCOMPARE(g.tasks.size(), 2);
    const Json second = g.session.taskFrames()[1];
    // The second request has another shape than an engine turn: it limits the search by depth and
    // time_limit and names neither an engine type nor a movetime.
    QCOMPARE(keysOf(second), (QStringList{"task_type", "fen", "depth", "multipv", "time_limit", "full_result"}));
    QCOMPARE(second["depth"], 16);
    QCOMPARE(second["multipv"], 1);
    QCOMPARE(second["time_limit"], 1.5);
    QCOMPARE(second["full_result"], false);
    // Replays the green arrow on a fresh board. The second request must carry the position after
    // the hinted move, since the answer belongs to the other side.
    BoardState after;
    after.loadFromFen(kStartPos);
    const BoardArrow green = g.s().board().arrows()[0];
    QVERIFY(after.tryMoveWithRules(green.from, green.to));
    QCOMPARE(QString::fromStdString(second["fen"].get<std::string>()), after.fen());
    // No engine plays here, yet the hint uses Red's setting because Red is to move: red_time=2
    // gives 2000.
    QCOMPARE(g.session.taskFrames()[0]["movetime"], 2000);  // the side to move's time
    QVERIFY(g.taskTimes[1] - g.taskTimes[0] >= fastTiming().hintReplyWaitMs);
    QCOMPARE(g.s().board().arrows().size(), 2);
    QCOMPARE(g.s().board().arrows()[1].color, 0xFFF44336u);
    QCOMPARE(g.plies(), 0);  // a hint plays nothing

    // A hand move removes the arrows; a hint for an older position draws none.
    g.s().onHint();
    // Played while the hint request is still open, so the reply that arrives later belongs to a
    // position no longer on the board.
    g.hand("h2", "e2");
    QVERIFY(g.s().board().arrows().isEmpty());
    QVERIFY(g.idle());
    // Looked at again after the late reply has come in. The check before the wait shows only that
    // the move itself cleared the board.
    QVERIFY(g.s().board().arrows().isEmpty());
}

void TestCreatePlayPage::hintWithoutSocketShowsTheFailure() {
    Game g("/create-play/xiangqi", false);
    QSignalSpy snacks(g.state.get(), &XiangqiCreatePlayPageState::snack);
    QVERIFY(g.s().start());
    g.s().onHint();
    QVERIFY(g.idle(3000));
    // The failure ends the hint: one message, and no second one from a request for the answer.
    QCOMPARE(snacks.size(), 1);
    QVERIFY(snacks[0][0].toString().contains("ws_not_connected"));
    QVERIFY(g.s().board().arrows().isEmpty());
    // The engine's turn without a socket: no move, the loop stops.
    g.s().setAiRed(true);
    // It is Red's turn at the start position, so switching Red's engine on asks at once. The
    // failed request must clear the busy state, or this wait would time out.
    QVERIFY(g.idle(3000));
    QCOMPARE(g.plies(), 0);
}

void TestCreatePlayPage::panels() {
    int undo = 0, hint = 0, restart = 0, flip = 0, clicks = 0;
    PlayControlsPanel::Params p;
    p.onUndo = [&] { ++undo; };
    p.onHint = [&] { ++hint; };
    p.onRestart = [&] { ++restart; };
    p.onSwitch = [&] { ++flip; };
    p.playClick = [&] { ++clicks; };
    // The first two fields are the panel's input, the last two the expected state of the buttons.
    // undoOn also stands for restart and switch, which follow the same rule.
    struct Case {
        bool busy, turn;
        bool undoOn, hintOn;
    };
    // All four combinations of the two inputs. Undo, restart and switch need only an idle state;
    // the hint also needs it not to be the engine's turn.
    for (const Case c : {Case{true, false, false, false}, Case{true, true, false, false}, Case{false, true, true, false},
                         Case{false, false, true, true}}) {
        p.busy = c.busy;
        p.enginesTurn = c.turn;
        PlayControlsPanel panel(p);
        QCOMPARE(panel.undoButton()->isEnabled(), c.undoOn);
        QCOMPARE(panel.restartButton()->isEnabled(), c.undoOn);
        QCOMPARE(panel.switchButton()->isEnabled(), c.undoOn);
        QCOMPARE(panel.hintButton()->isEnabled(), c.hintOn);
        // Disabled buttons are clicked too and must not act. Undo, restart and switch are enabled
        // in two of the four cases and the hint in one, which gives 2 + 2 + 2 + 1 = 7 click
        // sounds.
        for (QPushButton* b : {panel.undoButton(), panel.hintButton(), panel.restartButton(), panel.switchButton()})
            QTest::mouseClick(b, Qt::LeftButton);
    }
    QCOMPARE(undo, 2);
    QCOMPARE(hint, 1);
    QCOMPARE(restart, 2);
    QCOMPARE(flip, 2);
    QCOMPARE(clicks, 7);  // the click sound before each action

    int none = 0;
    QList<bool> red, black;
    EngineSidesPanel::Params e;
    e.aiRed = true;
    e.aiBlack = false;
    e.redTime = 45;
    e.blackTime = 2.4;
    e.onRedSwitch = [&](bool on) { red << on; };
    e.onBlackSwitch = [&](bool on) { black << on; };
    e.onNoEngineSide = [&] { ++none; };
    EngineSidesPanel sides(e);
    // A time of 45 s lies beyond the slider's end, so the slider stops at 30 while the badge goes
    // on showing the real value.
    QCOMPARE(sides.slider(true)->value(), 30);
    QCOMPARE(sides.badge(true)->text(), QStringLiteral("45s"));
    QCOMPARE(sides.badge(false)->text(), QStringLiteral("2s"));
    sides.engineSwitch(true)->setChecked(false);  // the last engine side off
    QCOMPARE(red, QList<bool>{false});
    // The switch callback comes at once, but the notice that no engine side is left is put off to
    // the event loop, so it is still uncounted here.
    QCOMPARE(none, 0);  // after the frame
    QCoreApplication::processEvents();
    QCOMPARE(none, 1);
    e.aiBlack = true;
    // Red's switch is on again, as e.aiRed never changed. With Black's engine now on as well,
    // turning Red's off leaves one engine side and the notice count stays at 1.
    sides.setParams(e);
    sides.engineSwitch(true)->setChecked(false);  // one of two off
    QCoreApplication::processEvents();
    QCOMPARE(none, 1);

    // The switches' label follows a language switch while the panel shows.
    ProviderContainer texts;
    texts.set(appLocalizationsProvider, &AppLocalizations::load("vi"));
    setDefaultContainer(&texts);
    {
        // The inner block destroys this panel while the container it takes its texts from still
        // exists.
        EngineSidesPanel worded(e);
        QCOMPARE(worded.engineSwitch(true)->text(), QStringLiteral("Máy"));
        texts.set(appLocalizationsProvider, &AppLocalizations::load("en"));
        QCOMPARE(worded.engineSwitch(true)->text(), QStringLiteral("Engine"));
        QCOMPARE(worded.engineSwitch(false)->text(), QStringLiteral("Engine"));
    }
    // The container is local to this test, so the default pointer must not outlive it.
    setDefaultContainer(nullptr);
}

void TestCreatePlayPage::quickSettingsButtonOpensTheSheet() {
    ProviderContainer c;
    int opened = 0;
    // The launcher is replaced by a counter. No default container is set in this test, so the
    // button has to reach this one through the window it sits in.
    c.set(quickSettingsLauncherProvider, QuickSettingsLauncher{[&](QWidget*) { ++opened; }});
    QWidget window;
    attachContainer(&window, c);
    auto* button = new QuickSettingsButton(&window);
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(opened, 1);
    // The disc follows the visual style.
    QVERIFY(QuickSettingsButton::discColor(AppVisualStyle::jade) != QuickSettingsButton::discColor(AppVisualStyle::classic));
    QVERIFY(QuickSettingsButton::iconColor(AppVisualStyle::royal) != QuickSettingsButton::iconColor(AppVisualStyle::classic));
}

// The board spans the column under the header, the moves take what it leaves
// (not a board centred in a taller box over a list of fixed height).
void TestCreatePlayPage::aTallWindowLeavesNoBandAroundTheBoard() {
    for (const QSize size : {QSize(900, 1600), QSize(700, 1400)}) {
        ProviderContainer c;
        setDefaultContainer(&c);
        c.set(screenScaleProvider, ScreenScale::forWindow(size));
        QWidget window;
        attachContainer(&window, c);
        window.resize(size);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        XiangqiCreatePlayPageState::Hooks h;
        // Answers at once with a null JSON value, so the layout test needs neither server nor
        // engine.
        h.request = [](Json&) { return QtFuture::makeReadyFuture(Json()); };
        h.timing = fastTiming();
        auto* page = new XiangqiCreatePlayPage(c, createPlayArgs(*navigationStateFor("/create-play/xiangqi")), h, {});
        layout->addWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Qt gives geometry relative to the parent widget, so the three rectangles are comparable
        // only as long as header, board and move list share one parent.
        const QRect header = page->findChild<QWidget*>(QStringLiteral("createPlayHeader"))->geometry();
        const QRect board = page->board()->geometry(), moves = page->moveList()->geometry();
        const QString where = QStringLiteral("%1x%2: header to %3, board %4..%5 (%6 wide, draws %7 high), moves from %8")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(header.bottom())
                                  .arg(board.top())
                                  .arg(board.bottom())
                                  .arg(board.width())
                                  .arg(page->board()->fittedHeight(board.width()))
                                  .arg(moves.top());
        // QRect::bottom() is the last row inside the rectangle, so one more means that the two
        // touch: a header over rows 0 to 55 puts the board's top at 56.
        QVERIFY2(board.top() == header.bottom() + 1, qPrintable(where));
        QVERIFY2(board.height() == page->board()->fittedHeight(board.width()), qPrintable(where));
        // Since bottom() is the board's own last row, a difference of 13 is a gap of at most 12
        // pixels.
        QVERIFY2(moves.top() - board.bottom() <= 13, qPrintable(where));
        // The page is deleted before the default container is cleared, so it does not have to live
        // without one.
        delete page;
        setDefaultContainer(nullptr);
    }
}

// Two languages, two brightness values and two window sizes give eight rows. The test picks its
// default row by the exact tag text, such as "vi light 1280x720", so the format here and the text
// there must change together.
void TestCreatePlayPage::pageNavigationAndScreens_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QSize>("size");
    for (const QString& lang : {QStringLiteral("vi"), QStringLiteral("en")})
        for (int b : {0, 1})
            for (QSize s : {QSize(1280, 720), QSize(900, 1600)})
                QTest::addRow("%s %s %dx%d", qPrintable(lang), b ? "dark" : "light", s.width(), s.height())
                    << lang << b << s;
}

void TestCreatePlayPage::pageNavigationAndScreens() {
    NEED_FAIRY_STOCKFISH();
    QFETCH(QString, language);
    QFETCH(int, brightness);
    QFETCH(QSize, size);
    // Without the screenshot directory one row runs as the ordinary check. With it, all eight run
    // and each saves its picture.
    const bool all = !qEnvironmentVariableIsEmpty("PELVARO_SCREENSHOT_DIR");
    if (!all && QByteArray(QTest::currentDataTag()) != "vi light 1280x720") QSKIP("screenshots not asked for");
    EngineSession session;
    QVERIFY(session.connectNow());
    session.server.engine().setSearchTimeCapMs(80);
    ProviderContainer c;
    // Language, colours and scale are in place before any widget is built. Theme and default
    // container are shared by the whole process, so each row sets them anew.
    c.set(appLocalizationsProvider, &AppLocalizations::load(language));
    c.read(themeControllerProvider)->setBrightness(brightness ? Brightness::dark : Brightness::light);
    AppTheme::apply(*qApp, c.read(themeControllerProvider)->colors());
    setDefaultContainer(&c);
    c.set(screenScaleProvider, ScreenScale::forWindow(size));
    QWidget window;
    attachContainer(&window, c);
    window.resize(size);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QStringList gone;
    int left = 0;
    XiangqiCreatePlayPage::Navigation nav;
    nav.leave = [&] { ++left; };
    nav.go = [&](const QString& l) { gone << l; };
    XiangqiCreatePlayPageState::Hooks h;
    h.request = [&](Json& task) { return session.service->request(task); };
    h.timing = fastTiming();

    // An invalid FEN: the notice, then the page is left.
    {
        auto* bad = new XiangqiCreatePlayPage(c, createPlayArgs(*navigationStateFor("/create-play/xiangqi?fen=xyz")), h, nav);
        layout->addWidget(bad);
        window.show();
        QVERIFY(QTest::qWaitFor([&] { return left == 1; }, 2000));
        // The notice can still be read because leave() only counts here and does not close the
        // page.
        QCOMPARE(bad->snackText(), language == "vi" ? QStringLiteral("FEN cờ tướng không hợp lệ") : QStringLiteral("Invalid Xiangqi FEN"));
        // Takes the page out of the window's layout before the next one goes in. The count of left
        // stays at 1 and enters the final check.
        delete bad;
    }

    auto* page = new XiangqiCreatePlayPage(c, createPlayArgs(*navigationStateFor("/create-play/xiangqi?ai_black=true&black_time=2")), h, nav);
    layout->addWidget(page);
    window.show();
    QCoreApplication::processEvents();
    XiangqiCreatePlayPageState& s = page->state();
    // Three moves for Red, clicked on the board. h0g2 has to come before i0h0, because the horse
    // must clear h0 for the rook.
    for (const auto& [f, t] : {std::pair{"h2", "e2"}, std::pair{"h0", "g2"}, std::pair{"i0", "h0"}}) {
        // The clicks must come on the person's turn with nothing running, so each pair waits for
        // the engine's answer to the last.
        QVERIFY(QTest::qWaitFor([&] { return !s.busy() && s.board().isRedToMove(); }, 10000));
        QTest::mouseClick(page->board(), Qt::LeftButton, {}, page->board()->squareCentre(parseAlgebraicSquare(f)).toPoint());
        QTest::mouseClick(page->board(), Qt::LeftButton, {}, page->board()->squareCentre(parseAlgebraicSquare(t)).toPoint());
    }
    // Index 5 is the sixth half-move: three clicked and three from the engine. The move list shows
    // one entry for each.
    QVERIFY(QTest::qWaitFor([&] { return !s.busy() && s.board().historyIndex() == 5; }, 10000));
    QCOMPARE(page->moveList()->params().moves.size(), 6);
    QVERIFY(page->controls()->hintButton()->isEnabled());
    QTest::mouseClick(page->controls()->hintButton(), Qt::LeftButton);
    QVERIFY(!page->controls()->undoButton()->isEnabled());  // busy
    QVERIFY(QTest::qWaitFor([&] { return !s.busy(); }, 10000));
    QCOMPARE(s.board().arrows().size(), 2);
    QTest::qWait(600);
    const QString tag = QStringLiteral("%1_%2_%3x%4").arg(language, brightness ? "dark" : "light").arg(size.width()).arg(size.height());
    testsupport::saveScreenIfAsked(window, window.grab().toImage(), "create_play_" + tag + ".png");

    QTest::mouseClick(page->analyzeButton(), Qt::LeftButton);
    // The whole route is compared, so the analysis page must get the position now on the board and
    // not the one the page was opened with.
    QCOMPARE(gone, QStringList{"/analytic/xiangqi?fen=" + encodeLocationComponent(s.board().fen())});
    QVERIFY(gone.first().contains("%2F"));  // the FEN's slashes are escaped
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    // One departure from the invalid FEN and one from the back button.
    QCOMPARE(left, 2);
    delete page;
    setDefaultContainer(nullptr);
}

// This main creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestCreatePlayPage)
#include "test_create_play_page.moc"
