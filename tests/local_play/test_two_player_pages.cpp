// The two pages on which two people play at one screen, driven as a player
// would: mouse on the board and on the dialogs' buttons.

#include "board/board_style_settings.h"
#include "board/xiangqi_board_v2.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "fake_clock_timer.h"
#include "local_play/offline/game_configuration_dialog.h"
#include "local_play/offline/game_over_dialog.h"
#include "local_play/offline/local_clock_bar.h"
#include "local_play/offline/local_game_result_dialog.h"
#include "local_play/offline/match_setup_dialog.h"
#include "local_play/offline/two_player_pages.h"
#include "local_play/play_from_position/play_position_panels.h"
#include "screen_check.h"
#include "shared/move_list/move_history_panel.h"
#include "shell/popups/app_popup.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/popup_controller.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;
using localtest::Timeline;

namespace {

// One World is the whole app around a test: a store in a temporary folder, a provider container, a
// window, and a time line the test moves by hand. show puts a page in the window, hooks ties the
// page to the counters below, and waitFor and gone follow dialogs as they open and close. The
// window owns whatever is shown in it.
struct World {
    // Declared first, so it is destroyed last: the folder outlives the container whose LocalStore
    // was given its path.
    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    // Time for the game clocks. It moves by advance, so 1000 here is exactly one second off a
    // clock however slowly the test runs. The result delay and the dialogs still run on real time,
    // which is why tests also use qWait.
    Timeline line;
    // The effects in the order they were played, by their short names. Tests compare the whole
    // list, so an extra, lost or swapped sound fails them.
    QStringList sounds;
    int gamesCounted = 0;
    int quickSettingsOpened = 0;

    World(const QString& language = QStringLiteral("vi"), Brightness brightness = Brightness::light,
          QSize size = QSize(1280, 720)) {
        // The store and the board style are replaced as the container is built, before anything
        // can read the real ones. The store works in the temporary folder, so one test leaves no
        // settings behind for the next.
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
            popupTimingProvider.overrideWithValue(PopupTiming{0.02, 1}),
            boardStyleSettingsProvider.overrideWith(
                [](Ref&) { return std::make_shared<BoardStyleSettingsNotifier>(nullptr); })});
        c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        c->read(themeControllerProvider)->setBrightness(brightness);
        // The launcher keeps a pointer to this World. That holds because a World stays where it
        // was built: its unique pointers rule out a copy, and the declared destructor means no
        // move is generated.
        c->set(quickSettingsLauncherProvider, QuickSettingsLauncher{[this](QWidget*) { ++quickSettingsOpened; }});
        AppFonts::load();
        // The colours are read after the brightness is set above; the other way round the
        // application would be painted in the theme from before the change.
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        // Bars and dialogs that a test builds without a parent have no window to lead them to a
        // container, so a default is set. There is a single default, and the tests keep one World
        // alive at a time.
        setDefaultContainer(c.get());
        c->set(screenScaleProvider, ScreenScale::forWindow(size));
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        window->resize(size);
        // Built with the window as its parent, the layout installs itself there. The next line and
        // show both reach it through layout(), which would be null without this.
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
    }
    // The order matters. The window goes first, taking pages and dialogs with it while the
    // container, the time line and the counters they point to still exist. Then the default is
    // cleared, so that it does not point to a container that is already freed.
    ~World() {
        window.reset();
        setDefaultContainer(nullptr);
        c.reset();
    }

    // What a page gets in place of real timers, sounds and the count of games. The callbacks write
    // into this World, so a page must not outlive it; being in the window, it is deleted first.
    LocalPlayHooks hooks() {
        LocalPlayHooks h;
        h.timers = line.factory();
        // Real milliseconds, not time on the line: waitFor finds the result dialog without any
        // advance. 40 is long enough to check that the dialog is not there right after the move,
        // and far below the 2000 that waitFor allows.
        h.resultDelayMs = 40;
        // Keeps what follows the first dot of the enum's text, so a text ending in ".move" is
        // noted as "move".
        h.playSound = [this](SoundEffect e) { sounds << enumText(e).section(QLatin1Char('.'), 1); };
        h.countGamePlayed = [this] { ++gamesCounted; };
        return h;
    }

    // Takes a page made with new and hands the same pointer back for the test to use. A window
    // that is not exposed in time gives a warning, not a failure, so checks that need no painting
    // can still run.
    template <class Page>
    Page* show(Page* page) {
        // Adding the page to the layout makes the window its parent, and with that its owner;
        // callers do not delete it.
        window->layout()->addWidget(page);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
        return page;
    }

    // Runs the event loop until a T is on show below the window, and gives null when the time is
    // up. Callers that go on to use the result should check it first.
    template <class T>
    T* waitFor(int ms = 2000) {
        T* found = nullptr;
        const bool seen = QTest::qWaitFor(
            [&] {
                // Dialogs on their way out are passed over, so a test that closes one and opens
                // another of the same type gets the new one. There is no break, so the last match
                // wins when several are visible.
                for (T* w : window->findChildren<T*>())
                    if (w->isVisible() && !layerClosing(w)) found = w;
                return found != nullptr;
            },
            ms);
        return seen ? found : nullptr;
    }
    // Stricter than not being visible: it waits until no T is left among the window's children.
    // After it returns true, pointers to the old dialog must not be used.
    template <class T>
    bool gone(int ms = 2000) {
        return QTest::qWaitFor([&] { return window->findChildren<T*>().isEmpty(); }, ms);
    }
    // Climbs from the widget itself, so it answers for a ModalLayer as well as for something
    // inside one. The nearest layer decides; a widget in no layer, such as the page, counts as not
    // closing.
    static bool layerClosing(QWidget* w) {
        for (QWidget* p = w; p; p = p->parentWidget())
            if (auto* layer = qobject_cast<ModalLayer*>(p)) return layer->isClosing();
        return false;
    }
    // QVERIFY returns from the function it stands in, so a null button is recorded as a failure
    // and not clicked, but the calling test carries on with its next line.
    void click(QAbstractButton* b) {
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QImage shot() { return window->grab().toImage(); }
};

BoardSquare sq(const QString& name) { return parseAlgebraicSquare(name.toStdString()); }

// The point is worked out anew for each tap, so it follows the board's present size. Press and
// release fall on the same point, which makes it a tap and not a drag.
void tap(XiangqiBoardV2* board, const QString& square) {
    const QPoint at = board->squareCentre(sq(square)).toPoint();
    QTest::mousePress(board, Qt::LeftButton, {}, at);
    QTest::mouseRelease(board, Qt::LeftButton, {}, at);
}

// A move by mouse: tap the piece, tap its target.
void play(XiangqiBoardV2* board, const QString& uci) {
    // For "h2e2" the first tap is on "h2" and the second on "e2". Ranks run from 0 to 9, so each
    // square takes exactly two characters.
    tap(board, uci.left(2));
    tap(board, uci.mid(2, 2));
}

// Fills in and starts the set-up that the page opens. A null text leaves its field as the dialog
// shows it, so startMatch(w) accepts the time offered. It returns once the dialog is gone, so the
// next tap reaches the board and not the layer over it.
void startMatch(World& w, const QString& minutes = {}, const QString& seconds = {}) {
    auto* dialog = w.waitFor<MatchSetupDialog>();
    QVERIFY(dialog);
    if (!minutes.isNull()) {
        dialog->minutesField()->selectAll();
        dialog->minutesField()->clear();
        QTest::keyClicks(dialog->minutesField(), minutes);
    }
    if (!seconds.isNull()) {
        dialog->secondsField()->clear();
        QTest::keyClicks(dialog->secondsField(), seconds);
    }
    w.click(dialog->startButton());
    QVERIFY(w.gone<MatchSetupDialog>());
}

// Gives "vi_dark" or "en_light", the part of a screenshot's tag that names language and theme.
QString lookName(const QString& language, Brightness b) {
    return language + (b == Brightness::dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
}

}  // namespace

// QtTest runs the private slots in turn, and a slot with a _data partner once for each of its
// rows. Each test builds its own World, so boards, clocks, sounds and counts start afresh.
class TestTwoPlayerPages : public QObject {
    Q_OBJECT
private slots:
    void endRuleOnTheRealPage_data();
    void endRuleOnTheRealPage();
    void sameEndsOnTheHiddenPage_data();
    void sameEndsOnTheHiddenPage();
    void wholeGameByMouseToMate();
    void setupDialog();
    void leavingAndResettingAGameInProgress();
    void hiddenPageFlow();
    void clockBarColours();
    void fullScreenKeepsThePagesLook_data();
    void fullScreenKeepsThePagesLook();
    void dialogsOnTheirOwn();
    void openDialogsFollowLanguageAndTheme();
    void layoutBySpace();
    void routesBuildThePages();
    void screenshots_data();
    void screenshots();
};

// Each row is a position one move from its end. The first sound expected belongs to the move, the
// second to the result: "win" where a side wins, "gameEnd" for a draw.
void TestTwoPlayerPages::endRuleOnTheRealPage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fen");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("sounds");
    // Black's general is on e9, Red's soldiers on d8 and f7. After f7f8 the soldiers cover d9, e8
    // and f9 without giving check, so Black has no move. In xiangqi that loses, hence a victory
    // and not a draw.
    const QString stalemate = QStringLiteral("4k4/3P5/5P3/9/9/9/9/9/9/3K5 w - - 0 1");
    QTest::newRow("stalemate vi") << "vi" << stalemate << "f7f8" << "CHIẾN THẮNG!" << "Hết nước đi"
                                  << QStringList{"move", "win"};
    QTest::newRow("stalemate en") << "en" << stalemate << "f7f8" << "VICTORY!" << "Stalemate"
                                  << QStringList{"move", "win"};
    // The counter in the FEN stands at 49. The chariot's quiet move e1a1 makes it 50, and the game
    // is drawn at once. The generals are on the d and e files, so clearing e1 does not make them
    // face each other.
    QTest::newRow("fifty moves") << "vi" << "3k5/9/9/9/9/9/9/9/4R4/4K4 w - - 49 30" << "e1a1" << "HÒA CỜ"
                                 << "Luật 50 nước" << QStringList{"move", "gameEnd"};
    // Red's general takes the chariot on e1, the last piece besides the two generals, so neither
    // side can win any more.
    QTest::newRow("bare generals") << "vi" << "3k5/9/9/9/9/9/9/9/4r4/4K4 w - - 0 1" << "e0e1" << "HÒA CỜ"
                                   << "Không đủ quân cờ" << QStringList{"capture", "gameEnd"};
    QTest::newRow("bare generals en") << "en" << "3k5/9/9/9/9/9/9/9/4r4/4K4 w - - 0 1" << "e0e1" << "DRAW"
                                      << "Insufficient material" << QStringList{"capture", "gameEnd"};
}

void TestTwoPlayerPages::endRuleOnTheRealPage() {
    QFETCH(QString, language);
    QFETCH(QString, fen);
    QFETCH(QString, move);
    QFETCH(QString, title);
    QFETCH(QString, reason);
    QFETCH(QStringList, sounds);
    World w(language);
    // The FEN goes in with spaces around it, as a route might carry it. The move below can be
    // played only if the position was read all the same.
    auto* page = w.show(new OfflineXiangqi(QStringLiteral("  ") + fen + QStringLiteral(" "), w.hooks()));
    QSignalSpy left(page, &TwoPlayerPage::leaveRequested);
    startMatch(w);
    QVERIFY(page->state().isRedTurn());
    play(page->gameArea()->board(), move);
    QCOMPARE(page->state().board().moveHistory().size(), 1);
    // No wait stands between the tap and these checks, so the sounds, the end of the game, the
    // stopped clock and the count must all happen within the move itself. The dialog alone comes
    // later.
    QCOMPARE(w.sounds, sounds);
    QVERIFY(page->state().isGameOver());
    QVERIFY(!page->state().clock().isRunning());
    QCOMPARE(w.gamesCounted, 1);
    // Not before the delay: the dialog waits for its timer.
    QVERIFY(w.window->findChildren<LocalGameResultDialog*>().isEmpty());
    QVERIFY(page->state().isResultPending());
    auto* dialog = w.waitFor<LocalGameResultDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>("resultTitle")->text(), title);
    QCOMPARE(dialog->findChild<QLabel*>("resultReason")->text(), reason);
    // Two buttons, to play again and to go home: this game has no bot level, so there is no choice
    // of another opponent. The tests reach the buttons by index, so their order counts.
    QCOMPARE(dialog->buttons().size(), 2);
    QCOMPARE(dialog->buttons().at(1)->text(), language == "vi" ? QStringLiteral("Về Home") : QStringLiteral("Back to Home"));
    auto* layer = qobject_cast<ModalLayer*>(dialog->parentWidget());
    QVERIFY(layer);
    QVERIFY(!layer->options().dismissible);
    // 153 of 255 is an opacity of 0.6.
    QCOMPARE(layer->options().barrier.alpha(), 153);
    // Spaces become underscores in the whole name: the row "stalemate vi" is saved as
    // offline_result_stalemate_vi.png.
    testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("offline_result_%1.png")
                                                     .arg(QTest::currentDataTag()).replace(' ', '_'));
    // A tap on the barrier leaves it open; "Về Home" closes it, then the page leaves.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
    // Gives a close that the tap might have started time to show before isClosing is asked.
    QTest::qWait(30);
    QVERIFY(!layer->isClosing());
    w.click(dialog->buttons().at(1));
    QVERIFY(w.gone<LocalGameResultDialog>());
    QCOMPARE(left.count(), 1);
    // The tests run with 40 ms, so the real default is checked on its own here.
    QCOMPARE(LocalPlayHooks().resultDelayMs, 2000);
}

// The same positions and moves as for the other page. This dialog names the winning side or the
// draw, where the other speaks of victory, defeat or a draw.
void TestTwoPlayerPages::sameEndsOnTheHiddenPage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fen");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("winner");
    QTest::addColumn<QString>("reason");
    QTest::newRow("stalemate vi") << "vi" << "4k4/3P5/5P3/9/9/9/9/9/9/3K5 w - - 0 1" << "f7f8" << "Đỏ thắng!"
                                  << "Hết nước đi";
    QTest::newRow("stalemate en") << "en" << "4k4/3P5/5P3/9/9/9/9/9/9/3K5 w - - 0 1" << "f7f8" << "Red wins!"
                                  << "Stalemate";
    QTest::newRow("fifty") << "vi" << "3k5/9/9/9/9/9/9/9/4R4/4K4 w - - 49 30" << "e1a1" << "Hòa!" << "Luật 50 nước";
    QTest::newRow("bare") << "vi" << "3k5/9/9/9/9/9/9/9/4r4/4K4 w - - 0 1" << "e0e1" << "Hòa!" << "Không đủ quân cờ";
    QTest::newRow("bare en") << "en" << "3k5/9/9/9/9/9/9/9/4r4/4K4 w - - 0 1" << "e0e1" << "Draw!"
                             << "Insufficient material";
}

void TestTwoPlayerPages::sameEndsOnTheHiddenPage() {
    QFETCH(QString, language);
    QFETCH(QString, fen);
    QFETCH(QString, move);
    QFETCH(QString, winner);
    QFETCH(QString, reason);
    World w(language, Brightness::dark);
    auto* page = w.show(new HiddenOffline(w.hooks()));
    auto* sheet = w.waitFor<GameConfigurationDialog>();
    QVERIFY(sheet);
    w.click(sheet->applyButton());
    QVERIFY(w.gone<GameConfigurationDialog>());
    // The position goes straight onto the state's board, in place of the page's own deal. It is
    // loaded once the sheet is applied and gone, so nothing the sheet sets up can come after it.
    page->state().board().loadFromFen(fen, true);
    play(page->gameArea()->board(), move);
    QVERIFY(page->state().isGameOver());
    auto* dialog = w.waitFor<GameOverDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>("gameOverWinner")->text(), winner);
    QCOMPARE(dialog->findChild<QLabel*>("gameOverReason")->text(), reason);
    testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("hidden_game_over_%1.png")
                                                     .arg(QTest::currentDataTag()).replace(' ', '_'));
    // "Find new opponent" only closes: the finished game stays.
    w.click(dialog->button(GameOverAction::findNewOpponent));
    QVERIFY(w.gone<GameOverDialog>());
    QVERIFY(page->state().isGameOver());
    QCOMPARE(page->state().board().moveHistory().size(), 1);
}

// A mate with two chariots. Red takes the soldier on a2, checks along rank 8 from i8, and mates
// along rank 9 from a9 while i8 still guards rank 8. From there the test follows the result, a
// rematch and the way out.
void TestTwoPlayerPages::wholeGameByMouseToMate() {
    World w;
    auto* page =
        w.show(new OfflineXiangqi(QStringLiteral("3k5/9/9/9/9/9/9/p8/R8/4K3R w - - 0 1"), w.hooks()));
    QSignalSpy results(&page->state(), &TwoPlayerGameState::resultDue);
    QSignalSpy left(page, &TwoPlayerPage::leaveRequested);
    startMatch(w, QStringLiteral("1"), QStringLiteral("2"));
    XiangqiBoardV2* board = page->gameArea()->board();
    MoveHistoryPanel* list = page->gameArea()->moveList();
    // A refused move changes nothing and makes no sound.
    play(board, QStringLiteral("a1b2"));
    // A chariot cannot go diagonally from a1 to b2. The first real move taps a1 again, so it also
    // shows that the refused try leaves the board ready for play.
    QVERIFY(w.sounds.isEmpty());
    QVERIFY(page->state().isRedTurn());
    const QStringList moves{"a1a2", "d9d8", "i0i8", "d8d9", "a2a9"};
    for (int i = 0; i < moves.size(); ++i) {
        // Advanced before the move, so the second is charged to the side about to play.
        w.line.advance(1000);
        play(board, moves.at(i));
        QCOMPARE(page->state().board().moveHistory().size(), i + 1);
        QCOMPARE(list->params().moves.size(), i + 1);
        if (i == 1) {
            // A tapped row only highlights, until the next move.
            list->tapEntry(0);
            QCOMPARE(page->state().selectedMoveIndex(), std::optional<int>(0));
            QCOMPARE(list->params().currentIndex, std::optional<int>(0));
            QCOMPARE(page->state().board().moveHistory().size(), 2);
        }
        // Red's next move drops the row chosen after the second one, and the index is empty again.
        if (i == 2) QCOMPARE(page->state().selectedMoveIndex(), std::optional<int>());
    }
    // In order: a1a2 takes a soldier, d9d8 is quiet, i0i8 checks, d8d9 is quiet, and a2a9 mates.
    // The mating move sounds "gameEnd" in place of a check, and the result adds "win".
    QCOMPARE(w.sounds, (QStringList{"capture", "move", "check", "move", "gameEnd", "win"}));
    QVERIFY(list->params().moves.last().notation.endsWith('#'));
    // Entries count half-moves from 0, so entry 2 is Red's second move and carries number 2.
    QCOMPARE(list->params().moves.at(2).moveNumber, 2);
    // Increment 2 s to each mover, 1 s used per move: red moved three times.
    QCOMPARE(page->state().clock().redTimeMs(), qint64(60000 - 3000 + 3 * 2000));
    auto* dialog = w.waitFor<LocalGameResultDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->titleText(), QStringLiteral("CHIẾN THẮNG!"));
    QCOMPARE(dialog->reasonText(), QStringLiteral("Chiếu hết"));
    // Well past the 40 ms delay, so a second result would have had time to arrive and be counted.
    QTest::qWait(100);
    QCOMPARE(results.count(), 1);
    QCOMPARE(w.window->findChildren<LocalGameResultDialog*>().size(), 1);
    QCOMPARE(w.gamesCounted, 1);
    // "Chơi lại": a fresh board with full clocks, and the setup again.
    w.click(dialog->buttons().at(0));
    auto* setup = w.waitFor<MatchSetupDialog>();
    QVERIFY(setup);
    // The board and clocks are already fresh while the set-up is still open; its start button is
    // not what resets them.
    QVERIFY(page->state().board().moveHistory().isEmpty());
    QCOMPARE(page->state().clock().redTimeMs(), qint64(60000));
    QCOMPARE(page->state().clock().blackTimeMs(), qint64(60000));
    QVERIFY(page->state().isRedTurn());
    QVERIFY(!page->state().isGameOver());
    // The set-up offers the time of the last match, 1 minute and 2 seconds, not the 10 and 0 it
    // first opens with.
    QCOMPARE(setup->minutesField()->text(), QStringLiteral("1"));
    QCOMPARE(setup->secondsField()->text(), QStringLiteral("2"));
    QCOMPARE(page->gameArea()->clockBar()->redText(), QStringLiteral("01:00"));
    // Closed with no move on the fresh board: the page leaves.
    w.click(setup->closeButton());
    QVERIFY(w.gone<MatchSetupDialog>());
    QCOMPARE(left.count(), 1);
    QCOMPARE(results.count(), 1);
}

// Four short stories, each in a block of its own so that its World is gone before the next one
// sets the default container.
void TestTwoPlayerPages::setupDialog() {
    {
        World w;
        auto* page = w.show(new OfflineXiangqi({}, w.hooks()));
        QSignalSpy left(page, &TwoPlayerPage::leaveRequested);
        auto* dialog = w.waitFor<MatchSetupDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->minutesField()->text(), QStringLiteral("10"));
        QCOMPARE(dialog->secondsField()->text(), QStringLiteral("0"));
        QVERIFY(!dialog->isHiddenSelected());
        testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("offline_setup_vi_light.png"));
        // Closed before any move: the page leaves.
        auto* layer = qobject_cast<ModalLayer*>(dialog->parentWidget());
        // The point lies on the barrier, outside the dialog. The set-up can be dismissed this way,
        // unlike the result dialog.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(w.gone<MatchSetupDialog>());
        QCOMPARE(left.count(), 1);
    }
    {
        World w;
        auto* page = w.show(new OfflineXiangqi({}, w.hooks()));
        startMatch(w, QString(""));
        QCOMPARE(page->state().clock().startTimeMs(), qint64(600000));
        QVERIFY(page->state().clock().isRunning());
        QVERIFY(page->gameArea()->clockBar()->isVisible());
        // The reset popup: "Cancel" leaves everything; "yes" restarts and asks again.
        w.line.advance(1000);
        play(page->gameArea()->board(), QStringLiteral("h2e2"));
        w.click(page->resetButton());
        // The buttons are found by their label key and not their text, so the search holds in any
        // language.
        auto* popup = w.waitFor<ModalLayer>();
        QVERIFY(popup);
        QAbstractButton* no = nullptr;
        for (auto* b : popup->findChildren<PopupButtonView*>())
            if (b->button().labelKey == QStringLiteral("reset_confirm_no")) no = b;
        w.click(no);
        // Waits for every layer to go, so that the settings button below gets its click and not a
        // closing popup.
        QVERIFY(QTest::qWaitFor([&] { return w.window->findChildren<ModalLayer*>().isEmpty(); }));
        QCOMPARE(page->state().board().moveHistory().size(), 1);
        // Red used one second before h2e2 and the increment is 0, so 600000 becomes 599000. It is
        // Black's turn by then, so Red's time stays there.
        QCOMPARE(page->state().clock().redTimeMs(), qint64(599000));
        // Settings: the click and the quick settings sheet.
        w.click(page->settingsButton());
        QCOMPARE(w.quickSettingsOpened, 1);
        QCOMPARE(w.sounds.last(), QStringLiteral("click"));
    }
    {
        World w;
        auto* page = w.show(new OfflineXiangqi({}, w.hooks()));
        // Zero minutes means no limit: the clock does not start and its bar is hidden.
        startMatch(w, QStringLiteral("0"));
        QVERIFY(page->state().clock().isUnlimited());
        QVERIFY(!page->state().clock().isRunning());
        QVERIFY(!page->gameArea()->clockBar()->isVisible());
        w.line.advance(60000);
        // A whole minute passes and no timer has fired, so an unlimited game keeps no tick going
        // behind the hidden bar.
        QCOMPARE(w.line.fired(), 0);
    }
    {
        // "Cờ úp": a new shuffled hidden-piece board with the route's FEN tried on it.
        World w;
        const QString fen = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1");
        auto* page = w.show(new OfflineXiangqi(fen, w.hooks()));
        // The page has taken Black to move from the FEN before the set-up is answered.
        QVERIFY(!page->state().isRedTurn());
        auto* dialog = w.waitFor<MatchSetupDialog>();
        QVERIFY(dialog);
        w.click(dialog->hiddenCard());
        QVERIFY(dialog->isHiddenSelected());
        w.click(dialog->startButton());
        QVERIFY(w.gone<MatchSetupDialog>());
        QVERIFY(page->state().board().isHiddenMode());
        // Compared with the board and not with a fixed side: the check holds whether or not the
        // hidden board took the FEN.
        QCOMPARE(page->state().isRedTurn(), page->state().board().isRedToMove());
        // Compares addresses. The board on screen must draw the very board the state now plays on,
        // not one from before the change of rules.
        QCOMPARE(page->gameArea()->board()->params().boardState, &page->state().board());
    }
}

// Back on a game in progress asks "Rời ván đấu?" first; after "Yes, Reset"
// no clock runs while the match set-up is open.
void TestTwoPlayerPages::leavingAndResettingAGameInProgress() {
    World w(QStringLiteral("en"), Brightness::dark);
    auto* page = w.show(new OfflineXiangqi({}, w.hooks()));
    QSignalSpy left(page, &TwoPlayerPage::leaveRequested);
    // No clock runs while the set-up waits to be applied.
    QVERIFY(w.waitFor<MatchSetupDialog>());
    // Red's time must still be full after eleven seconds on the line, so the match begins when the
    // set-up is applied and not when the page opens.
    w.line.advance(11000);
    QVERIFY(!page->state().clock().isRunning());
    QCOMPARE(page->state().clock().redTimeMs(), qint64(600000));
    startMatch(w, QStringLiteral("10"));
    play(page->gameArea()->board(), QStringLiteral("h2e2"));
    w.line.advance(1000);
    QCOMPARE(page->state().clock().blackTimeMs(), qint64(599000));
    w.click(page->backButton());
    auto* popup = w.waitFor<AppPopup>();
    QVERIFY(popup);
    // The question stands the clock, through a trip to the background too.
    w.line.advance(14000);
    page->state().clock().onAppLifecycleChanged(AppLifecycleState::paused);
    // Coming back to the app normally sets a clock going again. Here it must not, since the
    // question is still open.
    page->state().clock().onAppLifecycleChanged(AppLifecycleState::resumed);
    w.line.advance(1000);
    QVERIFY(!page->state().clock().isRunning());
    QCOMPARE(page->state().clock().blackTimeMs(), qint64(599000));
    QCOMPARE(page->gameArea()->clockBar()->blackText(), QStringLiteral("09:59"));
    QCOMPARE(popup->titleText(), QStringLiteral("Leave the game?").toUpper());  // the kit writes titles in capitals
    QStringList labels;
    for (auto* b : popup->findChildren<PopupButtonView*>()) labels << b->text();
    QCOMPARE(labels, (QStringList{"STAY", "LEAVE"}));  // the kit writes every button of a dialog in capitals
    testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("offline_leave_en_dark.png"));
    // Three different popups are answered through this, so it looks up the one now on show at each
    // call. A key that no button has gives null, which click reports as a failure.
    const auto button = [&](const char* key) -> QAbstractButton* {
        for (auto* b : w.waitFor<AppPopup>()->findChildren<PopupButtonView*>())
            if (b->button().labelKey == QLatin1String(key)) return b;
        return nullptr;
    };
    w.click(button("common_stay"));
    QVERIFY(w.gone<AppPopup>());
    QCOMPARE(left.count(), 0);
    QCOMPARE(page->state().board().moveHistory().size(), 1);
    // "Stay": the clock goes on from where it stood.
    QVERIFY(page->state().clock().isRunning());
    w.line.advance(1000);
    // Black stood at 599000 when the question opened. The fifteen seconds spent on it cost
    // nothing, and the one after it gives 598000.
    QCOMPARE(page->state().clock().blackTimeMs(), qint64(598000));

    w.click(page->resetButton());
    w.click(button("reset_confirm_yes"));
    QVERIFY(w.waitFor<MatchSetupDialog>());
    // The bar is back at full time as soon as the reset is confirmed, before the set-up is
    // answered.
    QCOMPARE(page->gameArea()->clockBar()->redText(), QStringLiteral("10:00"));
    // Nor after the app comes back from the background meanwhile.
    page->state().clock().onAppLifecycleChanged(AppLifecycleState::paused);
    page->state().clock().onAppLifecycleChanged(AppLifecycleState::resumed);
    w.line.advance(11000);
    QCOMPARE(page->state().clock().redTimeMs(), qint64(600000));
    QCOMPARE(page->gameArea()->clockBar()->redText(), QStringLiteral("10:00"));
    QVERIFY(!page->state().clock().isRunning());
    startMatch(w);
    QVERIFY(page->state().clock().isRunning());
    // A move puts the new game in progress, and that is what makes Back ask again.
    play(page->gameArea()->board(), QStringLiteral("h2e2"));
    w.click(page->backButton());
    w.click(button("common_leave"));
    QTRY_COMPARE(left.count(), 1);
}

void TestTwoPlayerPages::hiddenPageFlow() {
    World w(QStringLiteral("en"));
    auto* page = w.show(new HiddenOffline(w.hooks()));
    // The title gives the time as minutes, a bar, then seconds added per move; these are the
    // values the page starts with, before its sheet is answered.
    QVERIFY(page->titleText().endsWith(QStringLiteral("- 5|3")));
    // The time control is a text of its own, 8 px after the title's (no spaces standing in).
    auto* title = page->findChild<QLabel*>(QStringLiteral("hiddenTitle"));
    auto* timeControl = page->findChild<QLabel*>(QStringLiteral("hiddenTimeControl"));
    QVERIFY(title && timeControl);
    QCOMPARE(title->text().trimmed(), title->text());
    QCOMPARE(timeControl->text(), QStringLiteral("- 5|3"));
    // The gap is measured from the end of the title's drawn text and not from the edge of its
    // label, so padding inside the label cannot pass for the gap.
    QCOMPARE(timeControl->x() - (title->x() + title->fontMetrics().horizontalAdvance(title->text())), 8);
    QVERIFY(page->state().board().isHiddenMode());
    auto* sheet = w.waitFor<GameConfigurationDialog>();
    QVERIFY(sheet);
    QCOMPARE(sheet->startMinutes(), 5.0);
    QCOMPARE(sheet->incrementSeconds(), 3.0);
    QVERIFY(sheet->whiteChosen());
    testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("hidden_config_sheet_en_light.png"));
    // Closed without "Apply": 5 minutes and 3 s, full clocks, the clock runs.
    QTest::keyClick(qobject_cast<QWidget*>(w.waitFor<ModalLayer>()), Qt::Key_Escape);
    QVERIFY(w.gone<GameConfigurationDialog>());
    QCOMPARE(page->state().clock().startTimeMs(), qint64(300000));
    QCOMPARE(page->state().clock().incrementMs(), qint64(3000));
    QVERIFY(page->state().clock().isRunning());
    // It keeps counting in the background.
    page->state().clock().onAppLifecycleChanged(AppLifecycleState::paused);
    // 300000 - 60000 = 240000. The test does not resume the app afterwards, so all that follows
    // happens on a clock that went on through the pause.
    w.line.advance(60000);
    QCOMPARE(page->state().clock().redTimeMs(), qint64(240000));

    // Full screen: a move made there is listed once the view closes.
    w.click(page->fullScreenButton());
    QVERIFY(page->fullScreenView());
    QVERIFY(page->fullScreenView()->isRefreshing());
    // It covers the window through a change of shape.
    const QSize before = w.window->size();
    // From a wide window to a tall one and back. The geometry is compared right after each resize,
    // with no wait, so the view must follow within the resize itself.
    w.window->resize(900, 1600);
    QCOMPARE(page->fullScreenView()->geometry(), w.window->rect());
    w.window->resize(before);
    QCOMPARE(page->fullScreenView()->geometry(), w.window->rect());
    QTest::qWait(50);
    QCOMPARE(page->fullScreenView()->clockBar()->redText(), QStringLiteral("04:00"));
    testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("hidden_full_screen_en_light.png"));
    // A face-down piece makes its first move as the piece whose starting square it stands on. From
    // h2 that is a cannon, so this move can be played whatever the shuffle put there.
    play(page->fullScreenView()->board(), QStringLiteral("h2e2"));
    QCOMPARE(page->state().board().moveHistory().size(), 1);
    QVERIFY(!page->state().isRedTurn());
    // Red's increment after its move.
    QCOMPARE(page->state().clock().redTimeMs(), qint64(243000));
    // Real time for the view to refresh, so that its bar has taken over the change of turn made on
    // the board.
    QTest::qWait(250);
    QCOMPARE(page->fullScreenView()->clockBar()->params().redToMove, false);
    w.click(page->fullScreenView()->exitButton());
    QTRY_VERIFY(!page->fullScreenView());
    QCOMPARE(page->gameArea()->moveList()->params().moves.size(), 1);
    // The piece was face down when it moved, and the list keeps that with the move.
    QCOMPARE(page->gameArea()->moveList()->params().moves.at(0).wasHidden, std::optional<bool>(true));

    // Unlimited time from the sheet after a confirmed reset.
    w.click(page->resetButton());
    auto* popup = w.waitFor<ModalLayer>();
    QAbstractButton* yes = nullptr;
    for (auto* b : popup->findChildren<PopupButtonView*>())
        if (b->button().labelKey == QStringLiteral("reset_confirm_yes")) yes = b;
    w.click(yes);
    sheet = w.waitFor<GameConfigurationDialog>();
    QVERIFY(sheet);
    // The new deal is on the board before the sheet is applied, as on the other page.
    QVERIFY(page->state().board().moveHistory().isEmpty());
    w.click(sheet->unlimitedSwitch());
    QVERIFY(sheet->unlimited());
    QVERIFY(!sheet->minutesSlider()->isVisible());
    w.click(sheet->applyButton());
    QVERIFY(w.gone<GameConfigurationDialog>());
    QVERIFY(page->titleText().endsWith(QStringLiteral("- ∞")));
    QVERIFY(!page->gameArea()->clockBar()->isVisible());
    QVERIFY(!page->state().clock().isRunning());

    // A game's end, then "Send rematch request": a new deal, full clocks, the sheet again.
    page->state().endGame({GameResult::whiteWins, GameOverReason::timeout});
    auto* over = w.waitFor<GameOverDialog>();
    QVERIFY(over);
    QCOMPARE(over->winnerText(), QStringLiteral("Red wins!"));
    QCOMPARE(over->reasonText(), QStringLiteral("Time out"));
    w.click(over->button(GameOverAction::requestNewGame));
    sheet = w.waitFor<GameConfigurationDialog>();
    QVERIFY(sheet);
    QVERIFY(!page->state().isGameOver());
    // The sheet opens with the last choice, so unlimited is still on. Switching it off brings back
    // the 5 minutes and 3 seconds that were set before it.
    QVERIFY(sheet->unlimited());
    w.click(sheet->unlimitedSwitch());
    w.click(sheet->applyButton());
    QVERIFY(w.gone<GameConfigurationDialog>());
    QCOMPARE(page->state().clock().redTimeMs(), qint64(300000));
    QCOMPARE(page->state().clock().blackTimeMs(), qint64(300000));
    QVERIFY(page->titleText().endsWith(QStringLiteral("- 5|3")));
}

void TestTwoPlayerPages::clockBarColours() {
    {
        // Gold and cream on the dark pill.
        World dark(QStringLiteral("vi"), Brightness::dark);
        // 3600 + 300 + 9 seconds read as 1:05:09. Hours appear when there are some; a time of zero
        // is 00:00.
        LocalClockBar bar({(3600 + 5 * 60 + 9) * 1000, 0, true, false});
        QCOMPARE(bar.redText(), QStringLiteral("1:05:09"));
        QCOMPARE(bar.blackText(), QStringLiteral("00:00"));
        QCOMPARE(bar.redColor().rgba(), LocalClockBar::kTurnColor);
        // The idle colour is compared without its alpha, since the bar draws it at 0.6, which the
        // next line checks.
        QCOMPARE(bar.blackColor().rgb(), QColor::fromRgba(LocalClockBar::kIdleColor).rgb());
        QCOMPARE(bar.blackColor().alphaF(), 0.6f);
        bar.setUnlimited(true);
        QCOMPARE(bar.redText(), QStringLiteral("∞"));
        QCOMPARE(bar.blackText(), QStringLiteral("∞"));
        bar.setRedToMove(false);
        QCOMPARE(bar.blackColor().rgba(), LocalClockBar::kTurnColor);
    }
    World w;
    {
        // On the light theme's parchment pill both times read, the turn's apart from the other.
        LocalClockBar bar({60000, 60000, true, false});
        const QColor pill = themeToken(Brightness::light, kAppVisualStyle, ThemeToken::sheetPanel);
        QVERIFY(contrastRatio(bar.redColor(), pill) >= 4.5);
        QVERIFY(contrastRatio(bar.blackColor(), pill) >= 4.5);
        QVERIFY(bar.redColor() != bar.blackColor());
    }

    // On the page a tick repaints the bar, not the board.
    auto* page = w.show(new OfflineXiangqi({}, w.hooks()));
    startMatch(w);
    XiangqiBoardV2* board = page->gameArea()->board();
    LocalClockBar* clock = page->gameArea()->clockBar();
    // Lets the paints left over from showing the page finish first; otherwise they would be
    // counted as caused by the tick.
    QTest::qWait(50);
    int boardPaints = 0;
    struct Counter : QObject {
        int* n;
        explicit Counter(int* c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*n;
            // Returning false passes the event on, so the board still paints as usual while its
            // paints are counted.
            return false;
        }
    } counter(&boardPaints);
    board->installEventFilter(&counter);
    const int before = clock->paintCount();
    w.line.advance(1000);
    QTest::qWait(30);
    QCOMPARE(clock->redText(), QStringLiteral("09:59"));
    QVERIFY(clock->paintCount() > before);
    QCOMPARE(boardPaints, 0);
    board->removeEventFilter(&counter);
}

// The full-screen view is the same page grown: its clock pill and the ground
// behind it are the page's own in either theme.
void TestTwoPlayerPages::fullScreenKeepsThePagesLook_data() {
    // The brightness travels as an int and is cast back in the test.
    QTest::addColumn<int>("brightness");
    QTest::newRow("light") << int(Brightness::light);
    QTest::newRow("dark") << int(Brightness::dark);
}

void TestTwoPlayerPages::fullScreenKeepsThePagesLook() {
    QFETCH(int, brightness);
    World w(QStringLiteral("en"), Brightness(brightness));
    auto* page = w.show(new HiddenOffline(w.hooks()));
    w.click(w.waitFor<GameConfigurationDialog>()->applyButton());
    QVERIFY(w.gone<GameConfigurationDialog>());
    QTest::qWait(60);
    // A point of the pill clear of its times and mark, and one of the ground left of it.
    auto pill = [&w](LocalClockBar* bar, const QImage& shot) {
        // The bar's own point is mapped to the window, because the picture is of the whole window.
        // In a bar 200 wide and 40 high it is (70, 20).
        return shot.pixelColor(bar->mapTo(w.window.get(), QPoint(bar->width() * 35 / 100, bar->height() / 2)));
    };
    auto ground = [&w](LocalClockBar* bar, const QImage& shot) {
        // Two pixels in from the window's left edge, level with the middle of the bar.
        return shot.pixelColor(QPoint(2, bar->mapTo(w.window.get(), QPoint(0, bar->height() / 2)).y()));
    };
    // Taken before the full-screen view opens, since afterwards that view covers the page and its
    // clock.
    const QImage onPage = w.shot();
    LocalClockBar* pageClock = page->gameArea()->clockBar();
    const QColor pagePill = pill(pageClock, onPage);
    const QColor pageGround = ground(pageClock, onPage);
    w.click(page->fullScreenButton());
    QTest::qWait(60);
    const QImage full = w.shot();
    LocalClockBar* clock = page->fullScreenView()->clockBar();
    // Up to 10 steps of difference per channel count as alike: red values of 200 and 210 pass, 200
    // and 211 do not.
    const auto alike = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 10 && std::abs(a.green() - b.green()) <= 10 &&
               std::abs(a.blue() - b.blue()) <= 10;
    };
    QVERIFY2(alike(pill(clock, full), pagePill), qPrintable(QStringLiteral("pill %1, the page's %2")
                                                                 .arg(pill(clock, full).name(), pagePill.name())));
    QVERIFY2(alike(ground(clock, full), pageGround), qPrintable(QStringLiteral("ground %1, the page's %2")
                                                                     .arg(ground(clock, full).name(), pageGround.name())));
    QCOMPARE(clock->redColor(), pageClock->redColor());
}

// A dialog left open while the player switches language or theme in the
// quick settings shows the new texts and inks, and keeps what was entered.
void TestTwoPlayerPages::openDialogsFollowLanguageAndTheme() {
    World w(QStringLiteral("vi"));
    auto* host = w.show(new QWidget);
    // The events are processed at once, so whatever the dialogs put off until the next turn of the
    // loop is done before the texts are read.
    const auto switchTo = [&](const char* language, Brightness b) {
        w.c->set(appLocalizationsProvider, &AppLocalizations::load(QString::fromLatin1(language)));
        w.c->read(themeControllerProvider)->setBrightness(b);
        QCoreApplication::processEvents();
    };
    const auto inkOf = [](QWidget* label) { return label->palette().color(QPalette::WindowText); };

    LocalGameResult result;
    result.winner = LocalGameOutcome::playerWin;
    result.reason = GameOverReason::checkmate;
    result.level = 3;
    result.unlockedNextLevel = true;
    showLocalGameResultDialog(host, result, [] {}, [] {}, [] {}, std::nullopt, 0);
    auto* dialog = w.waitFor<LocalGameResultDialog>();
    QVERIFY(dialog);
    // These labels are fetched once and read again after the switch, so the dialog has to change
    // their text in place and not build new ones.
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("resultTitle"));
    auto* reason = dialog->findChild<QLabel*>(QStringLiteral("resultReason"));
    QCOMPARE(title->text(), QStringLiteral("CHIẾN THẮNG!"));
    const QColor lightInk = inkOf(reason);
    switchTo("en", Brightness::dark);
    QCOMPARE(title->text(), QStringLiteral("VICTORY!"));
    QCOMPARE(reason->text(), QStringLiteral("Checkmate"));
    // The level played was 3, and the line names the next one.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("resultUnlocked"))->text(), QStringLiteral("Level 4 unlocked!"));
    const QStringList labels{dialog->buttons()[0]->text(), dialog->buttons()[1]->text(), dialog->buttons()[2]->text()};
    QCOMPARE(labels, (QStringList{"Play Again", "Back to Home", "Choose Another Opponent"}));
    // The dark card takes a light ink.
    QVERIFY(inkOf(reason) != lightInk);
    QVERIFY(inkOf(reason).lightness() > 150);
    w.click(dialog->buttons()[1]);
    QVERIFY(w.gone<LocalGameResultDialog>());

    switchTo("vi", Brightness::light);
    showLocalGameSetupDialog(host, 10 * 60000, 5000, false);
    auto* setup = w.waitFor<MatchSetupDialog>();
    QVERIFY(setup);
    // The player has typed and chosen but not yet started, so the switch below meets values that
    // exist nowhere but in the dialog.
    setup->minutesField()->clear();
    QTest::keyClicks(setup->minutesField(), QStringLiteral("25"));
    setup->selectHidden(true);
    // The rule-set cards name the two games as every other screen does.
    QCOMPARE(setup->standardCard()->text(), QStringLiteral("Cờ tướng"));
    switchTo("en", Brightness::dark);
    QCOMPARE(setup->standardCard()->text(), QStringLiteral("Xiangqi"));
    QCOMPARE(setup->hiddenCard()->text(), QStringLiteral("Upturned Xiangqi"));
    QCOMPARE(setup->startButton()->text(), QStringLiteral("Start Match"));
    QCOMPARE(setup->minutesField()->text(), QStringLiteral("25"));
    // The hidden game and the typed 25 minutes, or 1500000 ms, survive the switch, along with the
    // 5000 ms nobody touched.
    QCOMPARE(setup->result(), (MatchSetupResult{true, false, 25 * 60000, 5000}));
    w.click(setup->startButton());
    QVERIFY(w.gone<MatchSetupDialog>());

    switchTo("vi", Brightness::light);
    showPlaySettingsDialog(host, [](bool, bool, double) {});
    auto* play = w.waitFor<PlaySettingsDialog>();
    QVERIFY(play);
    // The first argument picks Red's side, the second the AI button, so this makes Red an AI; the
    // same side with false is the Human button.
    w.click(play->sideButton(true, true));
    play->setThinkSeconds(6.5);
    switchTo("en", Brightness::light);
    QCOMPARE(play->startButton()->text(), QStringLiteral("Start"));
    QCOMPARE(play->sideButton(true, false)->text(), QStringLiteral("Human"));
    QVERIFY(play->redIsAi());
    QCOMPARE(play->thinkTimeText(), QStringLiteral("6.5s"));
}

void TestTwoPlayerPages::dialogsOnTheirOwn() {
    World w(QStringLiteral("en"));
    auto* host = w.show(new QWidget);
    {
        // Always Red Human, Black AI, 2.0s; "Start" closes, then reports; the close button never does.
        QList<std::tuple<bool, bool, double>> started;
        showPlaySettingsDialog(host, [&](bool r, bool b, double s) { started << std::tuple(r, b, s); });
        auto* dialog = w.waitFor<PlaySettingsDialog>();
        QVERIFY(dialog);
        QVERIFY(!dialog->redIsAi());
        QVERIFY(dialog->blackIsAi());
        QCOMPARE(dialog->thinkTimeText(), QStringLiteral("2.0s"));
        w.click(dialog->sideButton(true, true));
        // The slider counts hundredths of a second: 375 is 3.75. The label rounds it to 3.8s,
        // while the callback below gets the exact value.
        dialog->slider()->setValue(375);
        QCOMPARE(dialog->thinkTimeText(), QStringLiteral("3.8s"));
        w.click(dialog->startButton());
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.at(0), std::tuple(true, true, 3.75));
        QVERIFY(w.gone<PlaySettingsDialog>());
        // Opened again, the dialog is back at Red Human and 2.0s: it does not remember the last
        // choice.
        showPlaySettingsDialog(host, [&](bool r, bool b, double s) { started << std::tuple(r, b, s); });
        dialog = w.waitFor<PlaySettingsDialog>();
        QVERIFY(!dialog->redIsAi());
        QCOMPARE(dialog->thinkTimeText(), QStringLiteral("2.0s"));
        w.click(dialog->closeButton());
        QVERIFY(w.gone<PlaySettingsDialog>());
        QCOMPARE(started.size(), 1);
    }
    {
        GameConfigurationDialog config(5, 3, false);
        QCOMPARE(config.result(), (GameConfigurationResult{false, 300000, 3000}));
        QCOMPARE(config.minutesLine(), QStringLiteral("Start time (minutes): 5"));
        // Both sliders are pushed to 0. The minutes stop at 1, while the increment may really be
        // 0, so a limited game cannot start with no time at all.
        config.minutesSlider()->setValue(0);
        config.secondsSlider()->setValue(0);
        QCOMPARE(config.startMinutes(), 1.0);
        QCOMPARE(config.incrementSeconds(), 0.0);
        config.setStartMinutes(12);
        config.setUnlimited(true);
        // The 12 minutes stay in the result while unlimited is on, so switching it off gives them
        // back.
        QCOMPARE(config.result(), (GameConfigurationResult{true, 12 * 60000, 0}));
        config.setUnlimited(false);
        QCOMPARE(config.result(), (GameConfigurationResult{false, 12 * 60000, 0}));
        config.chooseWhite(false);
        QVERIFY(!config.whiteChosen());
        // The side chosen is kept by the sheet but is no part of its result, which is the same as
        // before.
        QCOMPARE(config.result(), (GameConfigurationResult{false, 12 * 60000, 0}));
    }
    {
        LocalGameResultDialog loss({{LocalGameOutcome::aiWin, GameOverReason::checkmate, 7, false}, [] {}, [] {}, [] {}});
        QCOMPARE(loss.titleText(), QStringLiteral("DEFEAT"));
        QCOMPARE(loss.levelText(), QStringLiteral("Bot Level 7"));
        QVERIFY(loss.unlockedText().isEmpty());
        QCOMPARE(loss.buttons().size(), 3);
        QCOMPARE(loss.buttons().at(2)->text(), QStringLiteral("Choose Another Opponent"));
        // An empty third callback leaves out the third button, and the text given replaces the
        // usual label of the second.
        LocalGameResultDialog win({{LocalGameOutcome::playerWin, GameOverReason::timeout, 3, true}, [] {}, [] {}, {},
                                   QStringLiteral("Danh sách")});
        QCOMPARE(win.unlockedText(), QStringLiteral("Level 4 unlocked!"));
        QCOMPARE(win.reasonText(), QStringLiteral("Time out"));
        QCOMPARE(win.buttons().size(), 2);
        QCOMPARE(win.buttons().at(1)->text(), QStringLiteral("Danh sách"));
        // A game with no level and no callbacks: the level line stays empty, and a draw needs no
        // unlocked line.
        LocalGameResultDialog plainDraw(LocalGameResultDialog::Params{{LocalGameOutcome::draw, GameOverReason::draw, std::nullopt, false}});
        QCOMPARE(plainDraw.titleText(), QStringLiteral("DRAW"));
        QCOMPARE(plainDraw.reasonText(), QStringLiteral("Draw!"));
        QVERIFY(plainDraw.levelText().isEmpty());
    }
    {
        double redSeconds = 0;
        QList<bool> toggles;
        EngineSidesPanel::Params params;
        params.aiBlack = true;
        params.redTime = 2.5;
        params.blackTime = 3.0;
        params.onRedSwitch = [&](bool ai) { toggles << ai; };
        params.onRedTime = [&](double s) { redSeconds = s; };
        EngineSidesPanel panel(params, EngineSidesPanel::Look::bar);
        // Red is played by a person here, so the engine's time for Red is dimmed and its slider
        // lets the mouse through. Black, the AI, is shown in full.
        QCOMPARE(panel.sliderOpacity(true), 0.3);
        QCOMPARE(panel.timeOpacity(true), 0.5);
        QCOMPARE(panel.sliderOpacity(false), 1.0);
        QCOMPARE(panel.timeLabel(true)->text(), QStringLiteral("2.5s"));
        QVERIFY(panel.slider(true)->testAttribute(Qt::WA_TransparentForMouseEvents));
        panel.toggle(true, true)->click();
        QCOMPARE(toggles, QList<bool>{true});
        panel.slider(false)->setValue(7);
        // Black's slider was moved, and Red's callback must not hear of it.
        QCOMPARE(redSeconds, 0.0);
    }
}

void TestTwoPlayerPages::layoutBySpace() {
    // At a height of 1000 the change comes between a width of 1100 and 1101, so the area must be
    // more than 1.1 times as wide as it is high.
    QVERIFY(!TwoPlayerGameArea::isWide(QSize(1100, 1000)));
    QVERIFY(TwoPlayerGameArea::isWide(QSize(1101, 1000)));
    // The list's column is no fixed share of the width: it takes 400 of 1000, but 300 of 600 and
    // 250 of 400.
    QCOMPARE(TwoPlayerGameArea::sideColumnWidth(1000), 400);
    QCOMPARE(TwoPlayerGameArea::sideColumnWidth(600), 300);
    QCOMPARE(TwoPlayerGameArea::sideColumnWidth(400), 250);
    for (QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
        World w(QStringLiteral("vi"), Brightness::light, size);
        auto* page = w.show(new OfflineXiangqi({}, w.hooks()));
        startMatch(w);
        TwoPlayerGameArea* area = page->gameArea();
        const QRect boardBox = area->board()->geometry();
        const QRect listBox = area->moveList()->geometry();
        if (area->wide()) {
            QCOMPARE(listBox.width(), TwoPlayerGameArea::sideColumnWidth(area->width()));
            // QRect::right() is the last pixel inside the box, so one more is taken off. With the
            // board on pixels 0 to 799 and the list from 816, the gap is 816 - 799 - 1 = 16.
            QCOMPARE(listBox.left() - boardBox.right() - 1, 16);
            QVERIFY(area->moveList()->params().vertical);
        } else {
            // No band: the board box ends where the board drawn across the
            // width ends, and the list takes the rest of the height as rows.
            QCOMPARE(boardBox.width(), area->width());
            QCOMPARE(boardBox.height(), area->board()->fittedHeight(area->width()));
            QVERIFY(area->board()->boardRect().bottom() >= boardBox.height() - 2);
            // bottom() too is the last pixel inside, so a list that reaches the end of the area
            // stops at height - 1.
            QCOMPARE(listBox.bottom(), area->height() - 1);
            QVERIFY(listBox.height() > 2 * 107);
            QVERIFY(area->moveList()->params().vertical);
        }
    }
}

void TestTwoPlayerPages::routesBuildThePages() {
    World w;
    AppRouter router;
    // The router's navigator is not inside the World's window, so it needs the container attached
    // to it. The router is declared after the World and is therefore gone before the container is.
    attachContainer(router.navigator(), *w.c);
    installLocalPlayPages(router);
    // A first page at depth 1, so there is something to return to when a game page leaves.
    router.go(QStringLiteral("/"));
    router.push(QStringLiteral("/offline/xiangqi?fen=%20%203k5/9/9/9/9/9/9/9/4R4/4K4%20b%20-%20-%200%201%20"));
    QTRY_COMPARE(router.depth(), 2);
    auto* page = router.navigator()->findChild<OfflineXiangqi*>();
    QVERIFY(page);
    // Each %20 in the address is a space; those at the two ends are trimmed, those between the
    // FEN's fields stay.
    QCOMPARE(page->state().routeFen(), QStringLiteral("3k5/9/9/9/9/9/9/9/4R4/4K4 b - - 0 1"));
    QVERIFY(!page->state().isRedTurn());
    QCOMPARE(page->state().board().pieceEntries().size(), size_t(3));
    // Leaving pops the route.
    page->leave();
    QTRY_COMPARE(router.depth(), 1);
    router.push(QStringLiteral("/offline/xiangqi-hidden"));
    QTRY_COMPARE(router.depth(), 2);
    auto* hidden = router.navigator()->findChild<HiddenOffline*>();
    QVERIFY(hidden);
    QVERIFY(hidden->state().board().isHiddenMode());
    hidden->leave();
    QTRY_COMPARE(router.depth(), 1);
}

void TestTwoPlayerPages::screenshots_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QSize>("size");
    // Two languages, two themes and two window shapes make eight rows, with tags such as
    // vi_light_1280x720 that also end the file names.
    for (const char* l : {"vi", "en"})
        for (Brightness b : {Brightness::light, Brightness::dark})
            for (QSize s : {QSize(1280, 720), QSize(900, 1600)})
                QTest::newRow(qPrintable(QStringLiteral("%1_%2x%3")
                                             .arg(lookName(l, b))
                                             .arg(s.width())
                                             .arg(s.height())))
                    << QString(l) << int(b) << s;
}

void TestTwoPlayerPages::screenshots() {
    // The other tests save pictures along the way if asked. This one has no other purpose, so its
    // rows are skipped without the request.
    if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
    QFETCH(QString, language);
    QFETCH(int, brightness);
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    {
        World w(language, Brightness(brightness), size);
        auto* page = w.show(new OfflineXiangqi({}, w.hooks()));
        w.waitFor<MatchSetupDialog>();
        QTest::qWait(60);
        testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("offline_setup_%1.png").arg(tag));
        startMatch(w, QStringLiteral("10"), QStringLiteral("5"));
        for (const char* m : {"h2e2", "h9g7", "h0g2", "i9h9", "b2b6"}) {
            // Each move costs 2200 ms and earns 5000. Red, with three moves, ends at 600000 - 6600
            // + 15000 = 608400 and Black, with two, at 605600, so the picture shows two different
            // times.
            w.line.advance(2200);
            play(page->gameArea()->board(), QString::fromLatin1(m));
        }
        QTest::qWait(300);
        testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("offline_page_%1.png").arg(tag));
        w.click(page->resetButton());
        QTest::qWait(80);
        testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("offline_reset_popup_%1.png").arg(tag));
        // A tap on the barrier closes the reset question without an answer, and the game stays as
        // it was for the picture of its end.
        QTest::mouseClick(w.waitFor<ModalLayer>(), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(w.gone<ModalLayer>());
        // The result is given to the state directly, so the losing dialog can be pictured without
        // playing a game to its end.
        page->state().endGame({GameResult::blackWins, GameOverReason::timeout});
        w.waitFor<LocalGameResultDialog>();
        QTest::qWait(60);
        testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("offline_result_loss_%1.png").arg(tag));
    }
    {
        World w(language, Brightness(brightness), size);
        auto* page = w.show(new HiddenOffline(w.hooks()));
        w.waitFor<GameConfigurationDialog>();
        QTest::qWait(60);
        testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("hidden_sheet_%1.png").arg(tag));
        w.click(w.waitFor<GameConfigurationDialog>()->applyButton());
        QVERIFY(w.gone<GameConfigurationDialog>());
        // Both cannons and a horse move from their own starting squares, so the moves work for any
        // deal, though the pieces they turn up differ from run to run.
        for (const char* m : {"h2e2", "h7e7", "b0c2"}) {
            w.line.advance(1200);
            play(page->gameArea()->board(), QString::fromLatin1(m));
        }
        QTest::qWait(400);
        testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("hidden_page_%1.png").arg(tag));
        w.click(page->fullScreenButton());
        QTest::qWait(300);
        testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("hidden_full_screen_%1.png").arg(tag));
        w.click(page->fullScreenView()->exitButton());
        page->state().endGame({GameResult::draw, GameOverReason::fiftyMoveRule});
        w.waitFor<GameOverDialog>();
        QTest::qWait(60);
        testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("hidden_game_over_%1.png").arg(tag));
    }
    {
        World w(language, Brightness(brightness), size);
        // This dialog needs no page behind it, so a bare widget serves as its host.
        auto* host = w.show(new QWidget);
        showPlaySettingsDialog(host, [](bool, bool, double) {});
        QTest::qWait(80);
        testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("play_settings_%1.png").arg(tag));
    }
}

// This main creates a QApplication, which the widgets and the theme applied in World need.
QTEST_MAIN(TestTwoPlayerPages)
#include "test_two_player_pages.moc"
