// The AI game page driven as a player would: taps on the board and on the
// dialogs, the built-in engine answered by the test so that stale replies,
// resets and undo can be timed exactly.

#include "ai_page_fixture.h"
#include "local_play/ai/ai_opponent.h"
#include "local_play/ai/ai_strength.h"
#include "local_play/offline/local_clock_bar.h"
#include "local_play/offline/local_game_result_dialog.h"
#include "process_probe.h"
#include "screen_check.h"
#include "shared/media/game_result_video_overlay.h"
#include "shared/move_list/move_history_panel.h"

#include <QLabel>

using namespace aitest;

namespace {

// Red mates with b7b9 (the chariot on a8 holds the general's rank 8).
const QString kMateInOne = QStringLiteral("3k5/R8/1R7/9/9/9/9/9/9/4K4 w - - 0 1");

// Two scripted pairs, then b1b9 mates (the red general on f0 keeps the e-file open).
const QString kPuzzle = QStringLiteral("3k5/9/9/9/9/9/9/9/1R7/R4K3 w - - 0 1");
const QStringList kSolution{"a0a7", "d9e9", "a7a8", "e9d9", "b1b9"};

// A collection's puzzle as the library hands it over: asked in Vietnamese, with both languages beside.
QVariantMap twoLanguagePuzzle() {
    return {{"title", QString::fromUtf8("Thế cờ 12")},
            {"titleVi", QString::fromUtf8("Thế cờ 12")},
            {"titleEn", "Puzzle 12"},
            {"bookTitle", QString::fromUtf8("Tuyển tập sát cục")},
            {"bookTitleVi", QString::fromUtf8("Tuyển tập sát cục")},
            {"bookTitleEn", "Checkmate collection"},
            {"fen", kPuzzle},
            {"moves", kSolution}};
}

AiOpponent opponent(int level) { return AiOpponentRepository::catalogue()[level - 1]; }

XiangqiAiPageArgs catalogueArgs(int level, bool practice, const QString& fen = {}) {
    XiangqiAiPageArgs a;
    a.opponent = opponent(level);
    a.isPracticeMode = practice;
    if (!fen.isEmpty()) a.initialFen = fen;
    return a;
}

XiangqiAiPageArgs offlineArgs(int level, bool practice = true) {
    XiangqiAiPageArgs a;
    a.isOfflineLevel = true;
    a.offlineLevel = level;
    a.isPracticeMode = practice;
    return a;
}

XiangqiAiPage* openPage(World& w, XiangqiAiPageArgs args, const QString& minutes = QString("10")) {
    auto* page = w.show(new XiangqiAiPage(std::move(args), w.hooks()));
    if (!page->state().isPuzzleMode()) startMatch(w, minutes);
    return page;
}

QStringList buttonNames(const XiangqiAiPage* page) {
    QStringList out;
    for (QPushButton* b : page->controlButtons()) out << b->objectName();
    return out;
}

bool waitIdle(XiangqiAiPage* page, int ms = 3000) {
    return QTest::qWaitFor([&] { return !page->state().isAiThinking(); }, ms);
}

// The result video runs at many times its speed; then the dialog opens.
LocalGameResultDialog* waitResultDialog(World& w) { return w.waitFor<LocalGameResultDialog>(8000); }

}  // namespace

class TestXiangqiAiPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useCNumericLocale();
        qputenv("PELVARO_MEDIA_SPEED", "25");
    }

    void winsAndStoredProgress_data();
    void winsAndStoredProgress();
    void controlsByMode();
    void leavingAGameAndGoingHome();
    void undoAndReset();
    void engineMoveAndCache();
    void staleRepliesAreDropped_data();
    void staleRepliesAreDropped();
    void hintsAskAtFullStrength();
    void windowStaysResponsive();
    void puzzleFlow();
    void puzzleUndoHintAndReload();
    void puzzleRouteArgs();
    void puzzleTitlesFollowTheAppLanguage();
    void headerAndLayout();
    void screenshots_data();
    void screenshots();
};

void TestXiangqiAiPage::winsAndStoredProgress_data() {
    QTest::addColumn<int>("kind");  // 0 challenge, 1 practice, 2 offline
    QTest::addColumn<int>("storedLevel");
    QTest::addColumn<QString>("storedHistory");
    QTest::addColumn<int>("expectLevel");
    QTest::addColumn<QString>("expectHistory");
    QTest::addColumn<QString>("badge");
    QTest::newRow("first challenge win") << 0 << 3 << "" << 4 << R"({"3":1})" << QString::fromUtf8("Cấp 4 đã mở khóa!");
    QTest::newRow("second challenge win") << 0 << 4 << R"({"3":1})" << 4 << R"({"3":2})" << "";
    QTest::newRow("practice win") << 1 << 3 << "" << 3 << "" << "";
    QTest::newRow("offline win") << 2 << 3 << "" << 3 << "" << "";
}

// A mate by taps: the win video, then "CHIẾN THẮNG!" with the stored progress.
void TestXiangqiAiPage::winsAndStoredProgress() {
    QFETCH(int, kind);
    QFETCH(int, storedLevel);
    QFETCH(QString, storedHistory);
    World w;
    QVERIFY(w.store->setInt("xiangqi_ai_unlocked_level", storedLevel));
    if (!storedHistory.isEmpty()) QVERIFY(w.store->setString("xiangqi_ai_win_history", storedHistory));
    XiangqiAiPageArgs args = kind == 2 ? offlineArgs(4) : catalogueArgs(3, kind == 1, kMateInOne);
    args.initialFen = kMateInOne;
    auto* page = openPage(w, args);
    play(page->board(), "b7b9");
    QVERIFY(page->state().isGameOver());
    QCOMPARE(page->state().result()->reason, GameOverReason::checkmate);
    QCOMPARE(w.gamesCounted, 1);
    QVERIFY(page->resultVideo());
    QCOMPARE(page->resultVideo()->effect(), GameResultVideoEffect::win);
    QCOMPARE(page->resultVideo()->geometry(), page->board()->rect());
    QVERIFY(w.window->findChildren<LocalGameResultDialog*>().isEmpty());  // not before the video
    auto* dialog = waitResultDialog(w);
    QVERIFY(dialog);
    QVERIFY(!page->resultVideo());
    QCOMPARE(dialog->titleText(), QString::fromUtf8("CHIẾN THẮNG!"));
    QTEST(dialog->unlockedText(), "badge");
    QCOMPARE(dialog->levelText(), kind == 2 ? QString() : QString::fromUtf8("Máy cấp 3"));
    QCOMPARE(dialog->params().transitionMs, 1000);
    QCOMPARE(dialog->buttons().size(), 3);
    QTEST(int(w.store->getInt("xiangqi_ai_unlocked_level").value_or(1)), "expectLevel");
    QTEST(w.store->getString("xiangqi_ai_win_history").value_or(QString()), "expectHistory");
    // "Chọn đối thủ khác" leaves; the review prompt is asked after a win.
    World::click(dialog->buttons()[2]);
    QVERIFY(QTest::qWaitFor([&] { return !w.left.isEmpty(); }));
    QVERIFY(QTest::qWaitFor([&] { return w.reviewAsked == QList<int>{1}; }));
    QVERIFY(w.builtIn.requests.isEmpty());  // the mate cancelled the engine's turn
}

// A game in progress asks before the back arrow leaves it; its clock waits
// for the set-up after a reset; "Về Home" of the result goes to "/".
void TestXiangqiAiPage::leavingAGameAndGoingHome() {
    {
        World w;
        w.builtIn.autoMove = [](const EngineSearchRequest&) { return QString("h9g7"); };
        auto* page = openPage(w, offlineArgs(3));
        play(page->board(), "h2e2");
        QVERIFY(waitIdle(page));
        World::click(page->backButton());
        auto* popup = w.waitFor<AppPopup>();
        QVERIFY(popup);
        QCOMPARE(popup->titleText(), QString::fromUtf8("Rời ván đấu?").toUpper());  // the kit writes titles in capitals
        // The question stands the player's clock; "Ở lại" lets it go on.
        const qint64 standing = page->state().clock().redTimeMs();
        w.line.advance(9000);
        QVERIFY(!page->state().clock().isRunning());
        QCOMPARE(page->state().clock().redTimeMs(), standing);
        World::click(popupButton(w, "common_stay"));
        QVERIFY(w.gone<AppPopup>());
        QVERIFY(w.left.isEmpty());
        QCOMPARE(page->state().boardState().moveHistory().size(), 2);
        QVERIFY(page->state().clock().isRunning());
        w.line.advance(1000);
        QCOMPARE(page->state().clock().redTimeMs(), standing - 1000);
        // "Yes, Reset": no clock runs while the set-up is open.
        World::click(page->controlButton("aiReset"));
        World::click(popupButton(w, "reset_confirm_yes"));
        QVERIFY(w.waitFor<MatchSetupDialog>());
        const qint64 full = page->state().clock().redTimeMs();
        w.line.advance(11000);
        QCOMPARE(page->state().clock().redTimeMs(), full);
        QVERIFY(!page->state().clock().isRunning());
        startMatch(w);
        QVERIFY(page->state().clock().isRunning());
        play(page->board(), "h2e2");
        QVERIFY(waitIdle(page));
        World::click(page->backButton());
        World::click(popupButton(w, "common_leave"));
        QVERIFY(QTest::qWaitFor([&] { return w.left.size() == 1; }));
        QCOMPARE(w.left.first(), std::optional<QString>());
    }
    {
        World w;
        XiangqiAiPageArgs args = offlineArgs(4);
        args.initialFen = kMateInOne;
        auto* page = openPage(w, args);
        play(page->board(), "b7b9");
        auto* dialog = waitResultDialog(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->buttons()[1]->text(), QString::fromUtf8("Về Home"));
        World::click(dialog->buttons()[1]);
        QVERIFY(QTest::qWaitFor([&] { return !w.left.isEmpty(); }));
        QCOMPARE(w.left.first(), std::optional<QString>("/"));
        // A finished game leaves by the back arrow without a question.
        w.left.clear();
        World::click(page->backButton());
        QCOMPARE(w.left.size(), 1);
        QVERIFY(w.window->findChildren<AppPopup*>().isEmpty());
    }
}

void TestXiangqiAiPage::controlsByMode() {
    {
        World w;
        auto* page = openPage(w, catalogueArgs(2, false));
        QCOMPARE(buttonNames(page), QStringList{"aiReset"});
        QVERIFY(!page->state().canUndo());
        QVERIFY(!page->state().canHint());
    }
    {
        World w;
        auto* page = openPage(w, catalogueArgs(2, true));
        QCOMPARE(buttonNames(page), QStringList({"aiUndo", "aiHint", "aiReset"}));
        QVERIFY(page->controlButton("aiUndo")->isEnabled());
        play(page->board(), "h2e2");
        // The engine's turn: Undo and Hint are off, Reset stays on.
        QVERIFY(page->state().isAiThinking());
        QVERIFY(!page->controlButton("aiUndo")->isEnabled());
        QVERIFY(!page->controlButton("aiHint")->isEnabled());
        QVERIFY(page->controlButton("aiReset")->isEnabled());
        QVERIFY(page->thinkingMark()->isVisible());
        // The board takes no move meanwhile.
        play(page->board(), "b0c2");
        QCOMPARE(page->state().boardState().moveHistory().size(), 1);
    }
    {
        XiangqiAiPageArgs a = puzzleArgs(QVariantMap{{"fen", kMateInOne}, {"moves", QStringList{"b7b9"}}});
        World w;
        auto* page = openPage(w, a);
        QCOMPARE(buttonNames(page), QStringList({"aiUndo", "aiPlayAgain", "aiHint"}));
        QVERIFY(!page->controlButton("aiUndo")->isEnabled());
        QVERIFY(page->controlButton("aiHint")->isEnabled());
        QVERIFY(!page->clockBar()->isVisible());
    }
}

void TestXiangqiAiPage::undoAndReset() {
    World w;
    w.builtIn.autoMove = [](const EngineSearchRequest&) { return QString("h9g7"); };
    auto* page = openPage(w, offlineArgs(3));
    QVERIFY(page->clockBar()->isVisible());
    World::click(page->controlButton("aiUndo"));
    QCOMPARE(page->snackText(), QString("Không thể Undo"));
    play(page->board(), "h2e2");
    QVERIFY(waitIdle(page));
    QCOMPARE(page->state().boardState().moveHistory().size(), 2);
    QCOMPARE(w.builtIn.requests.last().maxDepth, std::optional<int>(3));
    QCOMPARE(w.builtIn.requests.last().timeLimitMs, std::optional<qint64>());
    QCOMPARE(page->moveList()->params().moves.size(), 2);
    World::click(page->controlButton("aiUndo"));
    QCOMPARE(page->state().boardState().historyIndex(), -1);
    QCOMPARE(page->state().boardState().fen(), page->state().startFen().value());
    QVERIFY(page->state().redToMove());
    QCOMPARE(page->moveList()->params().moves.size(), 0);

    // Reset asks first; "no" keeps the game, "yes" resets and reopens the set-up.
    play(page->board(), "h2e2");
    QVERIFY(waitIdle(page));
    World::click(page->controlButton("aiReset"));
    auto* popup = w.waitFor<AppPopup>();
    QVERIFY(popup);
    QCOMPARE(popup->messageText(), QString::fromUtf8("Bạn có chắc chắn muốn khởi động lại ván cờ hiện tại? Tất cả "
                                                     "tiến trình sẽ bị mất."));
    World::click(popupButton(w, "reset_confirm_no"));
    QVERIFY(w.gone<AppPopup>());
    QCOMPARE(page->state().boardState().moveHistory().size(), 2);
    World::click(page->controlButton("aiReset"));
    World::click(popupButton(w, "reset_confirm_yes"));
    QVERIFY(w.gone<AppPopup>());
    QVERIFY(page->state().boardState().moveHistory().isEmpty());
    // 0 minutes: an untimed game without a clock bar.
    startMatch(w, "0");
    QVERIFY(page->state().clock().isUnlimited());
    QVERIFY(!page->clockBar()->isVisible());
    QVERIFY(w.left.isEmpty());
    // A set-up closed on an empty board leaves the page.
    World::click(page->controlButton("aiReset"));
    World::click(popupButton(w, "reset_confirm_yes"));
    auto* dialog = w.waitFor<MatchSetupDialog>();
    QVERIFY(dialog);
    World::click(dialog->closeButton());
    QVERIFY(QTest::qWaitFor([&] { return w.left.size() == 1; }));
}

// The catalogue move: the built-in engine stands in with the level's time and
// depth cap, the move waits out the level's time, a position seen again is
// answered from the cache at once.
void TestXiangqiAiPage::engineMoveAndCache() {
    World w;
    w.builtIn.autoMove = [](const EngineSearchRequest&) { return QString("h9g7"); };
    XiangqiAiPage::Hooks hooks = w.hooks();
    AiMoveTiming timing{10, 0, 10000, 5000};
    timing.holdMoveTime = true;
    timing.moveTimeScale = 0.1;  // level 4: 2000 ms becomes 200 ms
    hooks.state.moveTiming = timing;
    auto* page = w.show(new XiangqiAiPage(catalogueArgs(4, true), hooks));
    startMatch(w);
    QElapsedTimer clock;
    clock.start();
    play(page->board(), "h2e2");
    QVERIFY(waitIdle(page));
    QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(w.engine->waits, QStringList{});  // no server, no local program: straight to the fallback
    QCOMPARE(w.builtIn.requests.size(), 1);
    QCOMPARE(w.builtIn.requests[0].timeLimitMs, std::optional<qint64>(200));
    QCOMPARE(w.builtIn.requests[0].maxDepth, std::optional<int>(aiFallbackDepthForLevel(4)));
    QCOMPARE(page->state().boardState().lastMove()->uci, QString("h9g7"));
    QCOMPARE(w.sounds, QStringList({"move", "move"}));  // one sound per move
    World::click(page->controlButton("aiUndo"));
    play(page->board(), "h2e2");
    QVERIFY(waitIdle(page));
    QCOMPARE(w.builtIn.requests.size(), 1);  // the cache answered
    QCOMPARE(page->state().boardState().lastMove()->uci, QString("h9g7"));
}

void TestXiangqiAiPage::staleRepliesAreDropped_data() {
    QTest::addColumn<int>("what");  // 0 engine move + reset, 1 hint + reset, 2 engine move + undo-free reset to setup
    QTest::newRow("engine move, reset") << 0;
    QTest::newRow("hint, reset") << 1;
}

// A reply computed for a game that was reset lands nowhere: Red to move, no
// arrow, nothing cached, and the next request is a fresh one.
void TestXiangqiAiPage::staleRepliesAreDropped() {
    QFETCH(int, what);
    World w;
    auto* page = openPage(w, offlineArgs(10));
    if (what == 0) {
        play(page->board(), "h2e2");
        QVERIFY(QTest::qWaitFor([&] { return w.builtIn.pending.size() == 1; }));
    } else {
        World::click(page->controlButton("aiHint"));
        QVERIFY(QTest::qWaitFor([&] { return w.builtIn.pending.size() == 1; }));
        QVERIFY(page->state().isAiThinking());
    }
    World::click(page->controlButton("aiReset"));
    World::click(popupButton(w, "reset_confirm_yes"));
    startMatch(w);
    QVERIFY(!page->state().isAiThinking());
    const QString fenBefore = page->state().boardState().fen();
    w.builtIn.answer(0, what == 0 ? QString("h9g7") : QString("b2e2"));
    QTest::qWait(50);
    QCOMPARE(page->state().boardState().fen(), fenBefore);
    QVERIFY(page->state().boardState().moveHistory().isEmpty());
    QVERIFY(page->state().redToMove());
    QVERIFY(page->state().boardState().arrows().isEmpty());
    QVERIFY(page->state().chooser().moveCache().isEmpty());
    QVERIFY(page->state().chooser().rejectedMoves().isEmpty());
    QVERIFY(!page->state().isAiThinking());
    // The player moves; only now does the engine play.
    play(page->board(), "b2e2");
    QVERIFY(QTest::qWaitFor([&] { return w.builtIn.pending.size() == 2; }));
    w.builtIn.answer(1, QString("h9g7"));
    QVERIFY(waitIdle(page));
    QCOMPARE(page->state().boardState().moveHistory().size(), 2);
}

// The hint asks the server at full strength within 1-3 s; offline levels
// search to their depth.
void TestXiangqiAiPage::hintsAskAtFullStrength() {
    {
        World w;
        XiangqiAiPage::Hooks hooks = w.hooks();
        hooks.state.connected = [] { return true; };
        auto* page = w.show(new XiangqiAiPage(catalogueArgs(2, true), hooks));
        startMatch(w);
        w.builtIn.autoMove = [](const EngineSearchRequest&) { return QString("h2e2"); };
        World::click(page->controlButton("aiHint"));
        QVERIFY(waitIdle(page));
        QCOMPARE(w.engine->waits, QStringList{"go movetime 1000"});
        QCOMPARE(w.builtIn.requests.last().timeLimitMs, std::optional<qint64>(1000));
        const QList<BoardArrow> arrows = page->state().boardState().arrows();
        QCOMPARE(arrows.size(), 1);
        QCOMPARE(arrows[0].from, sq("h2"));
        QCOMPARE(arrows[0].to, sq("e2"));
        QCOMPARE(arrows[0].color, XiangqiAiPageState::kHintColor);
        play(page->board(), "h2e2");
        QVERIFY(page->state().boardState().arrows().isEmpty());  // the move clears it
    }
    {
        World w;
        XiangqiAiPage::Hooks hooks = w.hooks();
        hooks.state.connected = [] { return true; };
        auto* page = w.show(new XiangqiAiPage(catalogueArgs(9, true), hooks));
        startMatch(w);
        w.builtIn.autoMove = [](const EngineSearchRequest&) { return QString("h2e2"); };
        World::click(page->controlButton("aiHint"));
        QVERIFY(waitIdle(page));
        QCOMPARE(w.engine->waits, QStringList{"go movetime 3000"});
    }
    {
        World w;
        auto* page = openPage(w, offlineArgs(25));
        w.builtIn.autoMove = [](const EngineSearchRequest&) { return std::optional<QString>(); };
        World::click(page->controlButton("aiHint"));
        QVERIFY(waitIdle(page));
        QCOMPARE(w.builtIn.requests.last().maxDepth, std::optional<int>(20));
        QVERIFY(w.engine->waits.isEmpty());
        QVERIFY(page->state().boardState().arrows().isEmpty());
    }
}

// A real depth-10 search in the worker while a 16 ms timer runs: the UI
// thread never waits, the clock ticks on, and a reset drops the search's move.
void TestXiangqiAiPage::windowStaysResponsive() {
    World w;
    XiangqiAiPage::Hooks hooks = w.hooks();
    hooks.state.builtIn = {};
    hooks.state.timers = {};
    auto* page = w.show(new XiangqiAiPage(offlineArgs(10), hooks));
    startMatch(w);
    play(page->board(), "h2e2");
    QVERIFY(page->state().isAiThinking());
    qint64 worst = 0;
    qint64 waitedAtLast = testsupport::runQueueWaitMs();
    QElapsedTimer gap;
    gap.start();
    QTimer ui;
    ui.setInterval(16);
    connect(&ui, &QTimer::timeout, [&] {
        // Less the time a loaded machine kept the thread from a processor.
        const qint64 waited = testsupport::runQueueWaitMs();
        worst = std::max(worst, gap.restart() - (waited - waitedAtLast));
        waitedAtLast = waited;
    });
    ui.start();
    const qint64 blackBefore = page->state().clock().blackTimeMs();
    QTest::qWait(700);
    QVERIFY(page->state().clock().blackTimeMs() < blackBefore);  // Black's clock runs while it thinks
    World::click(page->controlButton("aiReset"));
    World::click(popupButton(w, "reset_confirm_yes"));
    startMatch(w);
    QTest::qWait(400);
    ui.stop();
    QVERIFY2(worst < 100, qPrintable(QString::number(worst)));
    QVERIFY(page->state().boardState().moveHistory().isEmpty());
    QVERIFY(page->state().redToMove());
}

void TestXiangqiAiPage::puzzleFlow() {
    // Two solution pairs, then the mate.
    // Capitals in the solution match the board's lower-case move texts.
    const QStringList solution{"A0A7", "d9e9", "a7a8", "e9d9", "b1b9"};
    World w;
    XiangqiAiPage::Hooks hooks = w.hooks();
    auto* page = w.show(new XiangqiAiPage(
        puzzleArgs(QVariantMap{{"title", QString::fromUtf8("Thế cờ 3")}, {"bookTitle", QString::fromUtf8("Sát cục")},
                               {"fen", kPuzzle}, {"moves", solution}, {"fromRoute", "/book/xiangqi/collections/7?restore=true"}}),
        hooks));
    QCOMPARE(page->headerTitle(), QString::fromUtf8("Sát cục"));
    QCOMPARE(page->bannerText(), QString::fromUtf8("Thế cờ 3"));
    QVERIFY(w.window->findChildren<MatchSetupDialog*>().isEmpty());
    QElapsedTimer clock;
    clock.start();
    play(page->board(), "a0a7");
    QCOMPARE(page->state().puzzleSolutionIndex(), 1);
    QVERIFY(page->state().isAiThinking());
    QVERIFY(waitIdle(page));
    QVERIFY2(clock.elapsed() >= 495, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(page->state().boardState().lastMove()->uci, QString("d9e9"));
    QCOMPARE(page->state().puzzleSolutionIndex(), 2);
    QVERIFY(w.builtIn.requests.isEmpty());

    // A deviation: the engine answers; an illegal answer gives the notice.
    w.builtIn.autoMove = [](const EngineSearchRequest&) { return QString("a0a1"); };
    play(page->board(), "a7a6");
    QVERIFY(waitIdle(page));
    QCOMPARE(page->state().puzzleSolutionIndex(), -1);
    QCOMPARE(w.builtIn.requests.last().timeLimitMs, std::optional<qint64>(1000));
    QCOMPARE(page->snackText(), QString::fromUtf8("Bạn đã ra khỏi lời giải. Đến lượt bạn đi tiếp!"));
    QVERIFY(QTest::qWaitFor([&] { return page->snackText().isEmpty(); }, 3000));
    // Undo back onto the solution; the scripted replies resume.
    World::click(page->controlButton("aiUndo"));
    QCOMPARE(page->state().puzzleSolutionIndex(), 2);
    play(page->board(), "a7a8");
    QVERIFY(waitIdle(page));
    QCOMPARE(page->state().boardState().lastMove()->uci, QString("e9d9"));
    play(page->board(), "b1b9");
    QVERIFY(page->state().isGameOver());
    auto* dialog = waitResultDialog(w);
    QVERIFY(dialog);
    QCOMPARE(dialog->titleText(), QString::fromUtf8("CHIẾN THẮNG!"));
    QCOMPARE(dialog->buttons().size(), 2);
    QCOMPARE(dialog->buttons()[1]->text(), QString::fromUtf8("Danh sách"));
    QCOMPARE(w.gamesCounted, 1);
    World::click(dialog->buttons()[1]);
    QVERIFY(QTest::qWaitFor([&] { return !w.left.isEmpty(); }));
    QCOMPARE(w.left.first(), std::optional<QString>("/book/xiangqi/collections/7?restore=true"));
    QTest::qWait(50);
    QVERIFY(w.reviewAsked.isEmpty());  // never after a puzzle
}

void TestXiangqiAiPage::puzzleUndoHintAndReload() {
    World w;
    auto* page = w.show(new XiangqiAiPage(puzzleArgs(QVariantMap{{"fen", kPuzzle}, {"moves", kSolution}}), w.hooks()));
    QCOMPARE(page->headerTitle(), QString::fromUtf8("Cờ thế"));
    QCOMPARE(page->bannerText(), QString::fromUtf8("Cờ thế"));
    World::click(page->controlButton("aiHint"));
    QCOMPARE(page->state().boardState().arrows().value(0).from, sq("a0"));
    play(page->board(), "a0a7");
    // A reload while the scripted reply is pending: the reply never lands.
    QVERIFY(page->state().isAiThinking());
    QVERIFY(!page->controlButton("aiPlayAgain")->isEnabled());
    page->state().reloadBoard();
    QTest::qWait(700);
    QVERIFY(page->state().boardState().moveHistory().isEmpty());
    QCOMPARE(page->state().boardState().fen(), page->state().startFen().value());
    QCOMPARE(page->state().puzzleSolutionIndex(), 0);
    // Two pairs and one undo: back after the first pair, the hint shows move 3.
    play(page->board(), "a0a7");
    QVERIFY(waitIdle(page));
    play(page->board(), "a7a8");
    QVERIFY(waitIdle(page));
    World::click(page->controlButton("aiUndo"));
    QCOMPARE(page->state().boardState().historyIndex(), 1);
    QCOMPARE(page->state().puzzleSolutionIndex(), 2);
    World::click(page->controlButton("aiHint"));
    QCOMPARE(page->state().boardState().arrows().value(0).from, sq("a7"));
    QCOMPARE(page->state().boardState().arrows().value(0).to, sq("a8"));
    // Black to move in the start position: the player takes Black, the board turns.
    World w2;
    auto* black = w2.show(new XiangqiAiPage(
        puzzleArgs(QVariantMap{{"fen", QStringLiteral("3k5/9/9/9/9/9/9/9/9/4K4 b - - 0 1")}}), w2.hooks()));
    QVERIFY(black->state().aiPlaysRed());
    QVERIFY(black->board()->params().flipped);
}

void TestXiangqiAiPage::puzzleRouteArgs() {
    XiangqiAiPageArgs none = puzzleArgs(QVariant());
    QVERIFY(none.isPuzzleMode);
    QVERIFY(none.isPracticeMode);
    QCOMPARE(none.title, std::optional<QString>(QString("Puzzle")));
    QVERIFY(none.puzzleMoves.isEmpty());
    QVERIFY(!none.initialFen);
    XiangqiAiPageArgs some = puzzleArgs(QVariantMap{{"title", "T"}, {"bookTitle", "B"}, {"fen", "not a position"},
                                                    {"moves", QVariantList{"a0a1", 5, "b0c2"}}, {"fromRoute", "/x"}});
    QCOMPARE(some.title, std::optional<QString>("T"));
    QCOMPARE(some.bookTitle, std::optional<QString>("B"));
    QCOMPARE(some.puzzleMoves, QStringList({"a0a1", "b0c2"}));
    QCOMPARE(some.fromRoute, std::optional<QString>("/x"));
    // An unreadable FEN leaves the standard start, Red to move, the engine Black.
    World w;
    auto* page = w.show(new XiangqiAiPage(some, w.hooks()));
    QVERIFY(!page->state().aiPlaysRed());
    QCOMPARE(page->state().boardState().fen(), BoardState(false).fen());
}

// The library hands the titles in the language it asked in and in both:
// the page shows the app's and retitles on a switch.
void TestXiangqiAiPage::puzzleTitlesFollowTheAppLanguage() {
    World w("en");
    const QVariantMap extra = twoLanguagePuzzle();
    auto* page = w.show(new XiangqiAiPage(puzzleArgs(extra), w.hooks()));
    QCOMPARE(page->headerTitle(), QString("Checkmate collection"));
    QCOMPARE(page->bannerText(), QString("Puzzle 12"));
    w.c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
    QTRY_COMPARE(page->findChild<QLabel*>("aiHeaderTitle")->text(), QString::fromUtf8("Tuyển tập sát cục"));
    QCOMPARE(page->bannerText(), QString::fromUtf8("Thế cờ 12"));
    // Without the pair (another sender), the one title stays as it came.
    QVariantMap single = extra;
    for (const char* key : {"titleVi", "titleEn", "bookTitleVi", "bookTitleEn"}) single.remove(key);
    auto* plain = new XiangqiAiPage(puzzleArgs(single), w.hooks());
    w.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
    QCOMPARE(plain->headerTitle(), QString::fromUtf8("Tuyển tập sát cục"));
    delete plain;
}

void TestXiangqiAiPage::headerAndLayout() {
    World w("en");
    XiangqiAiPage::Hooks hooks = w.hooks();
    hooks.openSetupOnStart = false;
    auto* page = w.show(new XiangqiAiPage(offlineArgs(0), hooks));
    QCOMPARE(page->headerTitle(), QString("Bot Lv.1"));
    QCOMPARE(page->headerSubtitle(), QString("Depth 1"));
    auto* cat = new XiangqiAiPage(catalogueArgs(7, true), hooks);
    QCOMPARE(cat->headerTitle(), QString("National Master"));
    QCOMPARE(cat->headerSubtitle(), QString("Level 7"));
    delete cat;
    QVERIFY(XiangqiAiPage::isWide(QSize(1000, 900)));
    QVERIFY(!XiangqiAiPage::isWide(QSize(990, 900)));
    // Wide: the move list beside the board; narrow: under it.
    QVERIFY(page->moveList()->geometry().left() > page->board()->geometry().right());
    w.window->resize(900, 1600);
    QTest::qWait(30);
    QVERIFY(page->moveList()->geometry().top() > page->board()->geometry().bottom());
    QVERIFY(page->clockBar()->geometry().top() > page->board()->geometry().bottom());
    // The list takes what the board drawn across the width leaves, down to the controls.
    QCOMPARE(page->board()->height(), page->board()->fittedHeight(page->board()->width()));
    QVERIFY(page->moveList()->height() > 2 * 106);
    QVERIFY(page->moveList()->params().vertical);
    // A window barely taller than wide keeps the 106-px strip under a board that shrinks.
    w.window->resize(900, 1000);
    QTest::qWait(30);
    QCOMPARE(page->moveList()->height(), 106);
    QVERIFY(!page->moveList()->params().vertical);
}

void TestXiangqiAiPage::screenshots_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QSize>("size");
    for (const char* lang : {"vi", "en"})
        for (int b : {0, 1})
            for (QSize s : {QSize(1280, 720), QSize(900, 1600)})
                QTest::addRow("%s %s %dx%d", lang, b ? "dark" : "light", s.width(), s.height())
                    << QString(lang) << b << s;
}

void TestXiangqiAiPage::screenshots() {
    if (!testsupport::screenshotsAsked()) QSKIP("screenshots not asked for");
    QFETCH(QString, language);
    QFETCH(int, brightness);
    QFETCH(QSize, size);
    const QString tag = QString("%1_%2_%3x%4").arg(language, brightness ? "dark" : "light").arg(size.width()).arg(size.height());
    {
        World w(language, brightness ? Brightness::dark : Brightness::light, size);
        w.builtIn.autoMove = [](const EngineSearchRequest& r) {
            return firstLegal(r.fen, {"h9g7", "b9c7", "b0c2", "i9h9"});
        };
        auto* page = openPage(w, catalogueArgs(7, true));
        play(page->board(), "h2e2");
        QVERIFY(waitIdle(page));
        play(page->board(), "h0g2");
        QVERIFY(waitIdle(page));
        World::click(page->controlButton("aiHint"));
        QVERIFY(waitIdle(page));
        QTest::qWait(300);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "ai_page/game_hint_" + tag + ".png");
    }
    {
        World w(language, brightness ? Brightness::dark : Brightness::light, size);
        auto* page = w.show(new XiangqiAiPage(puzzleArgs(twoLanguagePuzzle()), w.hooks()));
        World::click(page->controlButton("aiHint"));
        QTest::qWait(300);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "ai_page/puzzle_" + tag + ".png");
        w.builtIn.autoMove = [](const EngineSearchRequest&) { return QString("a0a1"); };
        play(page->board(), "b1b7");
        QVERIFY(waitIdle(page));
        QTest::qWait(200);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "ai_page/puzzle_deviation_" + tag + ".png");
    }
    {
        // The result of a won game that unlocks the next level, over the page it was won on.
        World w(language, brightness ? Brightness::dark : Brightness::light, size);
        w.builtIn.autoMove = [](const EngineSearchRequest& r) { return firstLegal(r.fen, {"h9g7", "b9c7"}); };
        auto* page = openPage(w, catalogueArgs(3, false));
        play(page->board(), "h2e2");
        QVERIFY(waitIdle(page));
        showLocalGameResultDialog(page, {LocalGameOutcome::playerWin, GameOverReason::checkmate, 3, true}, [] {}, [] {}, [] {});
        QTest::qWait(400);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "ai_result_unlocked_" + tag + ".png");
    }
    if (size.width() < size.height()) return;
    {
        World w(language, brightness ? Brightness::dark : Brightness::light, size);
        QVERIFY(w.store->setInt("xiangqi_ai_unlocked_level", 5));
        qputenv("PELVARO_MEDIA_SPEED", "2");
        auto* page = openPage(w, catalogueArgs(5, false, kMateInOne));
        play(page->board(), "b7b9");
        QVERIFY(page->resultVideo());
        QTest::qWait(1500);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "ai_page/win_video_" + tag + ".png");
        QVERIFY(waitResultDialog(w));
        qputenv("PELVARO_MEDIA_SPEED", "25");
        QTest::qWait(1300);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "ai_page/result_dialog_" + tag + ".png");
    }
}

QTEST_MAIN(TestXiangqiAiPage)
#include "test_xiangqi_ai_page.moc"
