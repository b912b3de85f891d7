/*
 * Runs a two-person game on one screen as two pages that share a base, a layout and a pattern of
 * signals. The state object owns the rules and the clock: moves from the board go into it, and its
 * signals for changes, a new board or a due result drive the views and dialogs. The clock also
 * reports its ticks straight to the clock bar, past the full refresh. Each page builds its header,
 * hands it to the shared build step, and asks for the game's settings once the event loop runs.
 * Leaving is only signalled; the route registration at the end turns that signal into a pop.
 */
#include "local_play/offline/two_player_pages.h"

#include "board/xiangqi_board_v2.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "local_play/local_look.h"
#include "local_play/offline/game_configuration_dialog.h"
#include "local_play/offline/game_over_dialog.h"
#include "local_play/offline/local_game_questions.h"
#include "local_play/offline/local_clock_bar.h"
#include "local_play/offline/local_game_result_dialog.h"
#include "local_play/offline/match_setup_dialog.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/widget_support.h"
#include "shell/app_lifecycle.h"
#include "shell/keep_translated.h"
#include "shell/popups/popup_controller.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pelvaro {

namespace {

ProviderContainer* containerFor(const QObject* o) { return containerOf(o); }

}  // namespace

// The three child views must exist before the closing refresh, which uses all of them without a
// null check. After that, a change in the state refreshes the whole area, while a board reset only
// points the board view at the new board.
TwoPlayerGameArea::TwoPlayerGameArea(TwoPlayerGameState* state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("twoPlayerGameArea"));
    XiangqiBoardV2::Params params;
    params.boardState = &state_->board();
    params.flipped = false;
    params.moveAnimationMs = 200;
    board_ = new XiangqiBoardV2(params, this);
    // The view does not apply a move itself; it hands the two squares to the state and is updated
    // again through refresh.
    connect(board_, &XiangqiBoardV2::moveRequested, this,
            [this](BoardSquare from, BoardSquare to) { state_->onBoardMove(from, to); });
    // The bar starts from the clock's present values. The connections below are made once, to this
    // clock object, so they hold as long as the state keeps the same one.
    const LocalGameClock& clock = state_->clock();
    clock_ = new LocalClockBar({clock.redTimeMs(), clock.blackTimeMs(), clock.isRedTurn(), clock.isUnlimited(), 40, 12, 6},
                               this);
    // The tick reaches only the bar.
    connect(&state_->clock(), &LocalGameClock::redTimeChanged, clock_, &LocalClockBar::setRedTime);
    connect(&state_->clock(), &LocalGameClock::blackTimeChanged, clock_, &LocalClockBar::setBlackTime);
    connect(&state_->clock(), &LocalGameClock::turnChanged, clock_, &LocalClockBar::setRedToMove);
    MoveHistoryPanel::Params list;
    list.showTitle = true;
    moves_ = new MoveHistoryPanel(list, this);
    connect(state_, &TwoPlayerGameState::changed, this, &TwoPlayerGameArea::refresh);
    connect(state_, &TwoPlayerGameState::boardReset, this, &TwoPlayerGameArea::rebindBoard);
    refresh();
}

// The view's parameters hold a pointer to the board, so it has to be set again when the state
// resets its board. The selection goes too, since it was made on the earlier position.
void TwoPlayerGameArea::rebindBoard() {
    XiangqiBoardV2::Params params = board_->params();
    params.boardState = &state_->board();
    board_->setParams(params);
    board_->clearSelection();
}

// Copies the state into the three views, then lays them out again, because a switch between a
// timed and an unlimited game shows or hides the clock bar and so moves the others.
void TwoPlayerGameArea::refresh() {
    XiangqiBoardV2::Params params = board_->params();
    params.boardState = &state_->board();
    // Once the game is over the board stays visible but takes no more input.
    params.interactive = !state_->isGameOver();
    board_->setParams(params);
    const LocalGameClock& clock = state_->clock();
    clock_->setParams({clock.redTimeMs(), clock.blackTimeMs(), clock.isRedTurn(), clock.isUnlimited(), 40, 12, 6});
    MoveHistoryPanel::Params list = moves_->params();
    list.moves = state_->moveEntries();
    list.currentIndex = state_->selectedMoveIndex();
    list.onMoveSelected = [this](int index) { state_->selectMove(index); };
    list.showTitle = true;
    // Set only for a wide area here; for a stacked one layoutChildren decides at the end of this
    // call, when the list's height is known.
    if (wide()) list.vertical = true;  // a tall area's list is chosen by its box
    moves_->setParams(list);
    layoutChildren();
}

void TwoPlayerGameArea::resizeEvent(QResizeEvent*) { layoutChildren(); }

// Places the children by hand, without a Qt layout, so it must run after each resize and each
// change of the clock's mode. An unlimited game hides the bar and gives its height to the list or
// the board.
void TwoPlayerGameArea::layoutChildren() {
    lastWide_ = wide();
    if (lastWide_) moves_->setVertical(true);
    const bool timed = !state_->clock().isUnlimited();
    clock_->setVisible(timed);
    const int w = width();
    const int h = height();
    if (lastWide_) {
        // The side column is half the width, kept between 250 and 400. At 1000 px it gets 400 and
        // the board 1000 - 16 - 400 = 584; at 600 px it gets 300 and the board 284. The clamp to 0
        // below keeps a very narrow area from giving the board a negative width.
        const int side = sideColumnWidth(w);
        const int boardWidth = qMax(0, w - kGap - side);
        board_->setGeometry(0, 0, boardWidth, h);
        int y = 0;
        if (timed) {
            clock_->setGeometry(boardWidth + kGap, 0, side, clock_->params().height);
            y = clock_->params().height + 8;
        }
        moves_->setGeometry(boardWidth + kGap, y, side, qMax(0, h - y));
    } else {
        // Rounded up to whole pixels, so 106.6 becomes 107.
        const int strip = int(std::ceil(kStripHeight));
        // Height taken by neither board nor list: the gap under the board and, in a timed game,
        // the bar with 8 px below it. The y steps further down add up to the same sum, so change
        // both together.
        const int fixed = kGap + (timed ? clock_->params().height + 8 : 0);
        // A provisional box that leaves the list one strip: with h = 900 and no clock the board
        // gets 900 - 16 - 107 = 777. The split below replaces it within the same call.
        board_->setGeometry(0, 0, w, qMax(0, h - fixed - strip));
        // A tall window gives the list what the board drawn across the width
        // leaves, so no band opens above or below the column.
        const BoardColumnSplit split = splitBoardColumn(h - fixed, board_->fittedHeight(w), strip);
        board_->setGeometry(0, 0, w, split.board);
        int y = split.board + kGap;
        if (timed) {
            clock_->setGeometry(0, y, w, clock_->params().height);
            y += clock_->params().height + 8;
        }
        // The list turns vertical once it has at least two strips of height, 2 * 107 = 214 px; at
        // 213 px it stays horizontal.
        moves_->setVertical(split.list >= 2 * strip);
        moves_->setGeometry(0, y, w, split.list);
    }
}

TwoPlayerPage::TwoPlayerPage(TwoPlayerGameState* state, QWidget* parent) : QWidget(parent), state_(state) {
    // The page becomes the state's parent, so the state lives until the page's children are
    // destroyed. That is after the derived destructors have run, which is why those may still use
    // the clock.
    state_->setParent(this);
    state_->setContext(this);
}

// Called once from each derived constructor, after its header is filled. The area has the only
// stretch factor, so it takes the height the header leaves.
void TwoPlayerPage::build(QWidget* header) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(header);
    area_ = new TwoPlayerGameArea(state_, this);
    column->addWidget(area_, 1);
    // Without a container the page still works, but its clock hears nothing of the app's lifecycle
    // and the window layout step is skipped.
    if (ProviderContainer* c = containerFor(this)) {
        std::shared_ptr<AppLifecycle> lifecycle = c->read(appLifecycleProvider);
        connect(lifecycle.get(), &AppLifecycle::stateChanged, this,
                [this](AppLifecycleState s) { state_->clock().onAppLifecycleChanged(s); });
        layOutForWindow(this, *c);
    }
}

void TwoPlayerPage::leave() { emit leaveRequested(); }

void TwoPlayerPage::confirmReset(std::function<void()> onYes) { askBeforeResettingGame(this, std::move(onYes)); }

void TwoPlayerPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLocalGround(p, rect(), this);
}

OfflineXiangqi::OfflineXiangqi(QString routeFen, LocalPlayHooks hooks, QWidget* parent)
    : TwoPlayerPage(new OfflineXiangqiState(std::move(routeFen), std::move(hooks)), parent) {
    setObjectName(QStringLiteral("offlineXiangqi"));
    // The cast holds because the initializer above has just created this very type for the base
    // class.
    offline_ = static_cast<OfflineXiangqiState*>(state_);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    back_ = localIconButton(0xe5c4, QStringLiteral("offlineBack"), /*% "Back" */ qtTrId("common_back"));
    connect(back_, &QPushButton::clicked, this, [this] {
        // With no move played, or with the game finished, there is nothing to lose, so the page
        // leaves without asking.
        if (offline_->board().moveHistory().isEmpty() || offline_->isGameOver()) return leave();
        // Nobody plays while the question is open: the clock stands until "Stay".
        offline_->clock().hold();
        askBeforeLeavingGame(
            this,
            [this] {
                // Both answers release the hold, so each hold above is matched whichever one is
                // chosen.
                offline_->clock().release();
                leave();
            },
            [this] { offline_->clock().release(); });
    });
    row->addWidget(back_);
    auto* plaque = new QLabel;
    keepTranslated(plaque, [plaque] { plaque->setText(presenceName(false)); });
    plaque->setObjectName(QStringLiteral("offlineTitle"));
    plaque->setFont(kitTextFont(18, QFont::Bold));
    setInk(plaque, ThemeToken::headerCardTop);
    setSurface(plaque, {ThemeToken::woodCrimson, ThemeToken::gold, std::nullopt, 10, -1, -1, QMargins(16, 4, 16, 4)});
    row->addWidget(plaque);
    row->addStretch(1);
    reset_ = localIconButton(0xe5d5, QStringLiteral("offlineReset"), /*% "Reset" */ qtTrId("common_reset"));
    connect(reset_, &QPushButton::clicked, this, [this] {
        // The restart comes before the setup dialog. If it has left the move history empty,
        // closing that dialog without an answer leaves the page.
        confirmReset([this] {
            restart();
            openGameSetup();
        });
    });
    row->addWidget(reset_);
    settings_ = localIconButton(0xe8b8, QStringLiteral("offlineSettings"), /*% "Settings" */ qtTrId("placeholder_settings"));
    connect(settings_, &QPushButton::clicked, this, [this] {
        offline_->playSound(SoundEffect::click);
        openQuickSettings(this);
    });
    row->addWidget(settings_);
    build(header);
    followLookAndLanguage(this, [this] {
        back_->setToolTip(/*% "Back" */ qtTrId("common_back"));
        reset_->setToolTip(/*% "Reset" */ qtTrId("common_reset"));
        settings_->setToolTip(/*% "Settings" */ qtTrId("placeholder_settings"));
    });
    connect(offline_, &TwoPlayerGameState::resultDue, this, [this] { showResultDialog(); });
    // Deferred to the event loop so that the constructor has returned and the route builder has
    // connected leaveRequested before the dialog can end in leave(). With this page as context,
    // the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &OfflineXiangqi::openGameSetup);
}

OfflineXiangqi::~OfflineXiangqi() { offline_->clock().stop(); }

// Offers the clock's current settings and the board's rule set. An answer is applied to the state;
// closing without one leaves the page if no move has been played, and otherwise lets the game go
// on unchanged. The answer arrives later, hence the guarded pointer.
void OfflineXiangqi::openGameSetup() {
    QPointer<OfflineXiangqi> guard(this);
    const LocalGameClock& clock = offline_->clock();
    showLocalGameSetupDialog(this, clock.startTimeMs(), clock.incrementMs(), offline_->board().isHiddenMode())
        .then(this, [guard](std::optional<MatchSetupResult> answer) {
            if (!guard) return;
            if (answer) {
                guard->offline_->applySetup(answer->isHidden, answer->unlimited, answer->mainTimeMs,
                                            answer->incrementMs);
            } else if (guard->offline_->board().moveHistory().isEmpty()) {
                guard->leave();
            }
        });
}

void OfflineXiangqi::restart() { offline_->restart(); }

// One callback leaves; the other restarts and opens the setup, the same order as the reset button
// but without the question.
void OfflineXiangqi::showResultDialog() {
    QPointer<OfflineXiangqi> guard(this);
    showLocalGameResultDialog(
        this, offline_->localResult(),
        [guard] {
            if (guard) guard->leave();
        },
        [guard] {
            if (!guard) return;
            guard->restart();
            guard->openGameSetup();
        });
}

HiddenOffline::HiddenOffline(LocalPlayHooks hooks, QWidget* parent)
    : TwoPlayerPage(new HiddenOfflineState(std::move(hooks)), parent) {
    setObjectName(QStringLiteral("hiddenOffline"));
    hidden_ = static_cast<HiddenOfflineState*>(state_);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(6);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("hiddenTitle"));
    title_->setFont(kitTextFont(20, QFont::Bold));
    setInk(title_, ThemeToken::sheetInk);
    // The time control is a text of its own, 8 px after the title (not spaces inside it).
    timeControl_ = new QLabel;
    timeControl_->setObjectName(QStringLiteral("hiddenTimeControl"));
    timeControl_->setFont(title_->font());
    setInk(timeControl_, ThemeToken::sheetInk);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(title_);
    titleRow->addWidget(timeControl_);
    titleRow->addStretch(1);
    row->addLayout(titleRow, 1);
    reset_ = localIconButton(0xe5d5, QStringLiteral("hiddenReset"), /*% "Reset" */ qtTrId("common_reset"));
    connect(reset_, &QPushButton::clicked, this, [this] {
        hidden_->playSound(SoundEffect::click);
        confirmReset([this] {
            resetGame();
            openConfiguration();
        });
    });
    row->addWidget(reset_);
    fullScreen_ = localIconButton(0xe5d0, QStringLiteral("hiddenFullScreen"),
                                   /*% "Full screen" */ qtTrId("local_play_full_screen"));
    connect(fullScreen_, &QPushButton::clicked, this, &HiddenOffline::openFullScreen);
    row->addWidget(fullScreen_);
    build(header);
    // The header shows the time control, which can change with the state, so the title is
    // refreshed along with the game area.
    connect(hidden_, &TwoPlayerGameState::changed, this, &HiddenOffline::refreshTitle);
    connect(hidden_, &TwoPlayerGameState::resultDue, this, [this] { showResultDialog(); });
    followLookAndLanguage(this, [this] {
        reset_->setToolTip(/*% "Reset" */ qtTrId("common_reset"));
        fullScreen_->setToolTip(/*% "Full screen" */ qtTrId("local_play_full_screen"));
        refreshTitle();
    });
    QTimer::singleShot(0, this, &HiddenOffline::openConfiguration);
}

HiddenOffline::~HiddenOffline() {
    hidden_->clock().stop();
    // The full-screen view is a child of the window, not of this page, so it would otherwise
    // outlive the page.
    if (shell_) shell_->deleteLater();
}

// The whole title as one string; the header shows the same words split over two labels.
QString HiddenOffline::titleText() const {
    return hiddenVariantName() + QStringLiteral(" - ") + hidden_->timeControlLabel();
}

LocalGameShellPage* HiddenOffline::fullScreenView() const { return shell_.data(); }

void HiddenOffline::refreshTitle() {
    title_->setText(hiddenVariantName());
    // As wide as its text, so the row's spacing is the gap the eye sees.
    title_->setFixedWidth(title_->fontMetrics().horizontalAdvance(title_->text()));
    timeControl_->setText(QStringLiteral("- ") + hidden_->timeControlLabel());
}

void HiddenOffline::openConfiguration() {
    QPointer<HiddenOffline> guard(this);
    const LocalGameClock& clock = hidden_->clock();
    // The sheet takes minutes and seconds in whole units: 600000 ms is passed as 10.0 and 5000 ms
    // as 5.0.
    showGameConfigurationSheet(this, double(clock.startTimeMs() / 60000), double(clock.incrementMs() / 1000),
                               clock.isUnlimited())
        .then(this, [guard](std::optional<GameConfigurationResult> answer) {
            if (!guard) return;
            const LocalGameClock& c = guard->hidden_->clock();
            // Closing the sheet without an answer falls back to the clock's own settings, so
            // applyTimeControl runs either way. Unlike the other page's setup, a dismissal here
            // never leaves.
            const GameConfigurationResult applied =
                answer.value_or(GameConfigurationResult{c.isUnlimited(), c.startTimeMs(), c.incrementMs()});
            guard->hidden_->applyTimeControl(applied.unlimited, applied.startTimeMs, applied.incrementMs);
        });
}

// Lays a second view of the same game over the whole window. It reads the clock through the
// accessors and sends moves to the same state, so there is no second copy of the game to keep in
// step.
void HiddenOffline::openFullScreen() {
    QWidget* host = window();
    // A view that is already open makes this call do nothing.
    if (shell_) return;
    hidden_->playSound(SoundEffect::click);
    LocalGameShellPage::Accessors accessors;
    QPointer<HiddenOffline> guard(this);
    // Each accessor checks the guard, as the view belongs to the window and may still ask after
    // the page is gone. It then gets fixed answers: a timed game, 0 ms for both sides and red to
    // move.
    accessors.unlimited = [guard] { return guard && guard->hidden_->clock().isUnlimited(); };
    accessors.redTime = [guard] { return guard ? guard->hidden_->clock().redTimeMs() : 0; };
    accessors.blackTime = [guard] { return guard ? guard->hidden_->clock().blackTimeMs() : 0; };
    accessors.redToMove = [guard] { return !guard || guard->hidden_->clock().isRedTurn(); };
    accessors.onMove = [guard](BoardSquare from, BoardSquare to) {
        if (guard) guard->hidden_->onBoardMove(from, to);
    };
    shell_ = new LocalGameShellPage(&hidden_->board(), accessors, host);
    fillParent(shell_);
    connect(shell_, &LocalGameShellPage::exitRequested, this, [this] {
        // The view itself is emitting this signal, so it is deleted later and not on the spot.
        // Clearing the pointer at once lets the full screen be opened again, and the refresh
        // brings the page's own views up to date.
        if (shell_) shell_->deleteLater();
        shell_ = nullptr;
        gameArea()->refresh();
    });
    shell_->show();
    shell_->raise();
    shell_->setFocus();
}

void HiddenOffline::resetGame() { hidden_->restart(); }

// Resets first and then asks for the time control; the reset button does the same two steps after
// its question.
void HiddenOffline::startNewGame() {
    resetGame();
    openConfiguration();
}

void HiddenOffline::showResultDialog() {
    // The result is dereferenced below, so without one no dialog opens.
    if (!hidden_->lastResult()) return;
    QPointer<HiddenOffline> guard(this);
    // Serves as both of the dialog's first two callbacks, so either of them leaves the page.
    const auto leavePage = [guard] {
        if (guard) guard->leave();
    };
    showGameOverDialog(this, *hidden_->lastResult(), leavePage, leavePage, [guard] {
        if (guard) guard->startNewGame();
    });
}

// The hooks function is copied into both builders and called again for each page built; when none
// is given, pages get default hooks.
void installLocalPlayPages(AppRouter& router, std::function<LocalPlayHooks()> hooks) {
    QPointer<AppRouter> guard(&router);
    const auto wireLeave = [guard](TwoPlayerPage* page) {
        QObject::connect(page, &TwoPlayerPage::leaveRequested, page, [guard] {
            // The router is reached through a guarded pointer, and nothing happens when it has no
            // route to go back to.
            if (guard && guard->canPop()) guard->pop();
        });
    };
    router.setBuilder(QStringLiteral("/offline/xiangqi"), [wireLeave, hooks](const NavigationState& state) -> QWidget* {
        auto* page = new OfflineXiangqi(state.queryValue(QStringLiteral("fen")).value_or(QString()).trimmed(),
                                        hooks ? hooks() : LocalPlayHooks{});
        wireLeave(page);
        return page;
    });
    router.setBuilder(QStringLiteral("/offline/xiangqi-hidden"), [wireLeave, hooks](const NavigationState&) -> QWidget* {
        auto* page = new HiddenOffline(hooks ? hooks() : LocalPlayHooks{});
        wireLeave(page);
        return page;
    });
}

}  // namespace pelvaro

#include "moc_two_player_pages.cpp"
