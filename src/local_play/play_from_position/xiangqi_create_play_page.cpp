/*
 * Builds the play page's widget tree around one state object and keeps the two in step. The
 * constructor creates the state, the panels and the connections, then starts the state. From there
 * the state's changed signal leads to refresh, which copies the state into the panels' parameters
 * and lays the page out again. User actions go the other way, through button signals and panel
 * callbacks into the state, which changes the game and signals back. Leaving the page and opening
 * the analysis go through the two navigation callbacks, which the route builder at the end of the
 * file fills in.
 */
#include "local_play/play_from_position/xiangqi_create_play_page.h"

#include "board/board_geometry.h"
#include "board/xiangqi_board_v2.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/provider_container.h"
#include "local_play/local_look.h"
#include "local_play/play_from_position/play_position_panels.h"
#include "local_play/studio/studio_mode_panels.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/popup_controller.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace pelvaro {

namespace {

constexpr uint kIconBack = 0xE5C4;
constexpr uint kIconRefresh = 0xE5D5;
constexpr int kHeaderHeight = 60;

}  // namespace

XiangqiCreatePlayPage::XiangqiCreatePlayPage(ProviderContainer& container, CreatePlayArgs args,
                                             XiangqiCreatePlayPageState::Hooks hooks, Navigation navigation,
                                             QWidget* parent)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)) {
    setObjectName(QStringLiteral("xiangqiCreatePlayPage"));
    // The two default hooks are stored inside the state object, so they hold a weak pointer to the
    // page. They also test board_, because the state is created before the board exists.
    QPointer<XiangqiCreatePlayPage> self(this);
    // A hook supplied by the caller wins; the board's own behaviour only fills an empty slot.
    if (!hooks.showMoveHint)
        hooks.showMoveHint = [self](BoardSquare from, BoardSquare to) {
            if (self && self->board_) self->board_->showMoveHint(from, to, {});
        };
    if (!hooks.clearBoardSelection)
        hooks.clearBoardSelection = [self] {
            if (self && self->board_) self->board_->clearSelection();
        };
    // Must come before the board, whose parameters take the address of the BoardState held inside
    // this object.
    state_ = new XiangqiCreatePlayPageState(std::move(args), std::move(hooks), this);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("createPlayHeader"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    back_ = localIconButton(kIconBack, QStringLiteral("createPlayBack"), /*% "Back" */ qtTrId("common_back"));
    title_ = new QLabel(/*% "Xiangqi" */ qtTrId("common_xiangqi"), header_);
    title_->setObjectName(QStringLiteral("createPlayTitle"));
    title_->setFont(AppFonts::textFont(20, QFont::Black));
    setInk(title_, ThemeToken::sheetInk);
    analyze_ = studioActionButton(/*% "Analyze" */ qtTrId("local_play_analyze"),
                                  QStringLiteral("createPlayAnalyze"), true, this);
    analyze_->setMinimumHeight(38);
    reset_ = localIconButton(kIconRefresh, QStringLiteral("createPlayReset"), /*% "Reset" */ qtTrId("common_reset"));
    row->addWidget(back_);
    row->addWidget(title_);
    row->addStretch(1);
    row->addWidget(analyze_);
    row->addWidget(reset_);

    XiangqiBoardV2::Params bp;
    // The board view reads the game through this pointer. Restart and undo change the same
    // BoardState in place, so the address stays valid as long as state_ lives.
    bp.boardState = &state_->board();
    bp.moveAnimationMs = 200;
    bp.showPiecePalette = false;
    board_ = new XiangqiBoardV2(bp, this);
    board_->setObjectName(QStringLiteral("createPlayBoard"));
    MoveHistoryPanel::Params mp;
    moves_ = new MoveHistoryPanel(mp, this);
    moves_->setObjectName(QStringLiteral("createPlayMoves"));
    sides_ = new EngineSidesPanel(EngineSidesPanel::Params{}, this);
    controls_ = new PlayControlsPanel(PlayControlsPanel::Params{}, this);

    snack_ = new QLabel(this);
    snack_->setObjectName(QStringLiteral("createPlaySnack"));
    snack_->setWordWrap(true);
    snack_->setAlignment(Qt::AlignCenter);
    snack_->setFont(AppFonts::textFont(14, QFont::DemiBold));
    setInk(snack_, ThemeToken::headerCardTop);
    setSurface(snack_, {ThemeToken::inkOnLight, ThemeToken::inkOnLight, std::nullopt, 12, 235 / 255.0, 0, QMargins(16, 10, 16, 10)});
    snack_->hide();
    snackTimer_ = new QTimer(this);
    snackTimer_->setSingleShot(true);
    connect(snackTimer_, &QTimer::timeout, snack_, &QWidget::hide);

    connect(back_, &QPushButton::clicked, this, [this] {
        if (navigation_.leave) navigation_.leave();
    });
    connect(reset_, &QPushButton::clicked, state_, &XiangqiCreatePlayPageState::resetGame);
    connect(analyze_, &QPushButton::clicked, this, [this] {
        if (navigation_.go) navigation_.go(state_->analysisLocation());
    });
    // The board only reports the squares the player chose. Nothing moves until the state has
    // checked the move against the rules.
    connect(board_, &XiangqiBoardV2::moveRequested, state_, [this](BoardSquare from, BoardSquare to) {
        state_->onUserMove(from, to);
    });
    connect(state_, &XiangqiCreatePlayPageState::changed, this, &XiangqiCreatePlayPage::refresh);
    connect(state_, &XiangqiCreatePlayPageState::snack, this, [this](const QString& text) { showSnack(text); });
    connect(state_, &XiangqiCreatePlayPageState::gameOverPopup, this, &XiangqiCreatePlayPage::showGameOver);
    connect(state_, &XiangqiCreatePlayPageState::invalidFen, this, [this] {
        showSnack(/*% "Invalid Xiangqi FEN" */ qtTrId("local_play_invalid_xiangqi_fen"));
        if (navigation_.leave) navigation_.leave();
    });
    // Comes after the connections. The position is loaded at once, but the bad FEN signal and the
    // first engine request wait for the event loop, so they arrive after this constructor has
    // returned.
    state_->start();
    // qtTrId returns a finished string, so texts set above would stay in the old language. This
    // callback looks each of them up again and restyles the Analyze button for the dark or light
    // look.
    followLookAndLanguage(this, [this] {
        back_->setToolTip(/*% "Back" */ qtTrId("common_back"));
        reset_->setToolTip(/*% "Reset" */ qtTrId("common_reset"));
        title_->setText(/*% "Xiangqi" */ qtTrId("common_xiangqi"));
        analyze_->setText(/*% "Analyze" */ qtTrId("local_play_analyze"));
        styleStudioActionButton(analyze_, AppColors::of(this).isDark());
        refresh();
    });
    layOutForWindow(this, container_);
}

XiangqiCreatePlayPage::~XiangqiCreatePlayPage() = default;

// isHidden reports an explicit hide on the label itself, so a message counts as present even while
// the page as a whole is not on screen.
QString XiangqiCreatePlayPage::snackText() const { return snack_->isHidden() ? QString() : snack_->text(); }

// Starting a running timer restarts it, so a second message gets its full time instead of the rest
// of the first one's. The layout has to follow show(), since layoutChildren places the label only
// when it isn't hidden.
void XiangqiCreatePlayPage::showSnack(const QString& text, int ms) {
    snack_->setText(text);
    snack_->show();
    snack_->raise();
    snackTimer_->start(ms);
    layoutChildren();
}

// Runs on each changed signal. Board and move list start from their current parameters, so fields
// not set here keep their values, while the two lower panels get a fresh set.
void XiangqiCreatePlayPage::refresh() {
    XiangqiBoardV2::Params bp = board_->params();
    bp.boardState = &state_->board();
    bp.flipped = state_->flipped();
    board_->setParams(bp);
    if (!state_->board().arrows().isEmpty()) board_->replayArrows();

    MoveHistoryPanel::Params mp = moves_->params();
    // Replaces the rows only when the history version moved or the row count differs.
    // shownVersion_ starts at -1 and the state's version at 0, so the first refresh always fills
    // the list.
    if (shownVersion_ != state_->historyVersion() || mp.moves.size() != state_->moveRows().size()) {
        mp.moves = state_->moveRows();
        shownVersion_ = state_->historyVersion();
    }
    // Without a chosen row the last move is marked: 5 moves give index 4, and an empty list gives
    // -1.
    mp.currentIndex = state_->selectedRow() ? *state_->selectedRow() : int(mp.moves.size()) - 1;
    // The panels keep the callbacks below in their parameters, so these hold the state weakly and
    // do nothing once it is gone.
    QPointer<XiangqiCreatePlayPageState> s(state_);
    mp.onMoveSelected = [s](int row) {
        if (s) s->selectRow(row);
    };
    mp.previewOnTap = true;
    mp.vertical = isWide(size());
    mp.showTitle = false;
    moves_->setParams(mp);

    EngineSidesPanel::Params sp = engineSidesOf(state_);
    sp.onNoEngineSide = [s] {
        if (s) s->onNoEngineSide();
    };
    sides_->setParams(sp);

    PlayControlsPanel::Params cp;
    cp.busy = state_->busy();
    cp.enginesTurn = state_->enginesTurn();
    cp.onUndo = [s] {
        if (s) s->onUndo();
    };
    cp.onHint = [s] {
        if (s) s->onHint();
    };
    cp.onRestart = [s] {
        if (s) s->resetGame();
    };
    cp.onSwitch = [s] {
        if (s) s->onFlip();
    };
    // Captures the container rather than the page, so the container has to outlive the panel. The
    // sound service is looked up at each click and may be absent.
    ProviderContainer* c = &container_;
    cp.playClick = [c] {
        if (auto sounds = c->read(soundServiceProvider)) sounds->playClick();
    };
    controls_->setParams(cp);
    // New parameters can change the panels' size hints, which the layout reads.
    layoutChildren();
}

void XiangqiCreatePlayPage::layoutChildren() {
    const int w = width(), h = height();
    header_->setGeometry(0, 0, w, kHeaderHeight);
    const int pad = 12;
    const QRect body(pad, kHeaderHeight, w - 2 * pad, h - kHeaderHeight - pad);
    const int controlsH = controls_->sizeHint().height();
    const int sidesH = sides_->sizeHint().height();
    // Fits the largest board into a box and centres it. A box of 500 by 520 gives a width of
    // min(500, 520 * 47 / 52) = 470, a height of 520 and a left margin of 15. The minimum of 120
    // wins over a smaller box, and the board then reaches past its edges.
    auto boardFit = [](QRect box) {
        // The board's aspect is 47 : 52 (width : height) with its strips.
        const int bw = std::max(120, std::min(box.width(), box.height() * 47 / 52));
        const int bh = bw * 52 / 47;
        return QRect(box.x() + (box.width() - bw) / 2, box.y() + (box.height() - bh) / 2, bw, bh);
    };
    if (isWide(size())) {
        // Half the body's width, kept between 250 and 400: a body 700 wide gives 350, one 976 wide
        // gives 400.
        const int column = std::clamp(int(body.width() * 0.5), 250, 400);
        const QRect top(body.x(), body.y(), body.width(), body.height() - controlsH - pad);
        const QRect boardBox(top.x(), top.y(), top.width() - column - pad, top.height());
        board_->setGeometry(boardFit(boardBox));
        // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1 here
        // and in the two bottom-aligned panels below.
        const int cx = boardBox.right() + pad + 1;
        moves_->setGeometry(cx, top.y(), column, top.height() - sidesH - pad);
        sides_->setGeometry(cx, top.bottom() - sidesH + 1, column, sidesH);
        controls_->setGeometry(body.x(), body.bottom() - controlsH + 1, body.width(), controlsH);
    } else {
        // The board as high as it draws across the width, the list the rest:
        // a board centred in a taller box left bands above and below it.
        const BoardColumnSplit split =
            splitBoardColumn(body.height() - sidesH - controlsH - 3 * pad, board_->fittedHeight(body.width()), 160);
        // Board and list share what the two panels and three gaps leave. With a body of 700, sides
        // of 150 and controls of 90, that is 700 - 150 - 90 - 36 = 424.
        board_->setGeometry(body.x(), body.y(), body.width(), split.board);
        int y = body.y() + split.board + pad;
        moves_->setGeometry(body.x(), y, body.width(), split.list);
        y += split.list + pad;
        sides_->setGeometry(body.x(), y, body.width(), sidesH);
        y += sidesH + pad;
        controls_->setGeometry(body.x(), y, body.width(), controlsH);
    }
    // Placed last and raised so it lies over the panels. On a page 400 wide it is 360 wide and
    // starts at x = 20. In the wide layout its lower edge ends 16 pixels above the controls, 28
    // less the body's margin of 12.
    if (!snack_->isHidden()) {
        const int sw = std::min(w - 40, 480);
        snack_->setFixedWidth(sw);
        const int sh = snack_->heightForWidth(sw);
        snack_->setGeometry((w - sw) / 2, h - controlsH - sh - 28, sw, sh);
        snack_->raise();
    }
}

void XiangqiCreatePlayPage::resizeEvent(QResizeEvent*) {
    MoveHistoryPanel::Params mp = moves_->params();
    // The list gets new parameters only when the page crosses the wide ratio, not on every step of
    // a window drag.
    if (mp.vertical != isWide(size())) {
        mp.vertical = isWide(size());
        moves_->setParams(mp);
    }
    layoutChildren();
}

void XiangqiCreatePlayPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLocalGround(p, rect(), this);
}

// Called when the state's game over delay has run out. Yes restarts the game on this page and no
// leaves it; another result keeps the finished position on the board.
void XiangqiCreatePlayPage::showGameOver(const QString& messageKey) {
    PopupConfig config;
    config.type = PopupType::notice;
    config.style = PopupStyle::center;
    config.titleKey = QStringLiteral("game_over_title");
    config.messageKey = messageKey;
    config.buttons = {{QStringLiteral("game_over_play_again"), PopupResult::yes, true},
                      {QStringLiteral("home_create_board"), PopupResult::no, false}};
    config.barrierDismissible = true;
    std::shared_ptr<PopupController> controller = container_.read(popupControllerProvider);
    if (!controller) return;
    // The answer arrives whenever the popup closes, and the page may have been destroyed by then.
    QPointer<XiangqiCreatePlayPage> self(this);
    controller->show(this, config).then(this, [self](PopupResult r) {
        if (!self) return;
        if (r == PopupResult::yes) self->state_->resetGame();
        else if (r == PopupResult::no && self->navigation_.leave) self->navigation_.leave();
    });
}

// The builder runs on each visit to the route and keeps only a pointer to the container, which
// must therefore outlive the router's use of it. The router is read again at each click and may be
// null.
void installCreatePlayPage(AppRouter& router, ProviderContainer& container) {
    ProviderContainer* c = &container;
    router.setBuilder(QStringLiteral("/create-play/xiangqi"), [c](const NavigationState& nav) -> QWidget* {
        XiangqiCreatePlayPage::Navigation n;
        n.leave = [c] {
            auto r = c->read(routerProvider);
            if (!r) return;
            // With no page underneath, as when the route was opened directly, there is nothing to
            // pop, so the board setup page is opened instead.
            if (r->canPop()) r->pop();
            else r->go(QStringLiteral("/create-board/xiangqi"));
        };
        n.go = [c](const QString& location) {
            if (auto r = c->read(routerProvider)) r->go(location);
        };
        // hooksFrom leaves the two board hooks empty, and the page's constructor then points them
        // at its own board.
        return new XiangqiCreatePlayPage(*c, createPlayArgs(nav), XiangqiCreatePlayPageState::hooksFrom(*c), n);
    });
}

}  // namespace pelvaro

#include "moc_xiangqi_create_play_page.cpp"
