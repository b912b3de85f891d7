/*
 * Builds the Studio page around one XiangqiCreate, which holds the position and the mode. Clicks
 * and board gestures call into that state, and its changed signal leads back to the page's
 * refresh, which copies the state into the toolbar, board area and panels and then lays them out.
 * StudioBoardArea sizes the board and its two piece trays and paints the card behind the board.
 * The page's constructor depends on its order: the state first, then the mode parts, then the
 * panels, and last the wiring that touches them all.
 */
#include "local_play/studio/xiangqi_create_board.h"

#include "board/art_cache.h"
#include "board/piece_palette.h"
#include "board/xiangqi_board_v2.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "local_play/local_look.h"
#include "local_play/offline/local_clock_bar.h"
#include "local_play/offline/match_setup_dialog.h"
#include "local_play/play_from_position/play_position_panels.h"
#include "local_play/play_from_position/xiangqi_create_play_page.h"
#include "local_play/studio/create_analyze_promo.h"
#include "local_play/studio/studio_mode_panels.h"
#include "local_play/studio/studio_position_panel.h"
#include "local_play/studio/studio_reference_overlay.h"
#include "shared/widgets/promo_card_entry.h"
#include "shared/widgets/widget_support.h"
#include "shell/keep_translated.h"
#include "shell/popups/popup_controller.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pelvaro {

namespace {

// Code points from Unicode's private use area, so they mean nothing in a text font: whatever shows
// one must also be given kitIconFont, as glyphLabel and the header buttons do.
constexpr uint kIconBack = 0xE5C4;
constexpr uint kIconSettings = 0xE8B8;
constexpr uint kIconReset = 0xE5D5;
constexpr uint kIconDefault = 0xE8BA;
constexpr uint kIconFen = 0xE86F;
constexpr uint kIconCamera = 0xE412;
constexpr uint kIconPhotos = 0xE413;
constexpr uint kIconFlip = 0xE8D5;

// "No piece" for the palettes: they then leave the selection to the page.
const BoardPiece kNoPiece{PieceType::unknown, Side::red};


// The label lets mouse events through, so a click on the icon lands on the button beneath it.
// Without that the icon would be a dead spot in the middle of the control.
QLabel* glyphLabel(uint glyph, qreal size, QWidget* parent) {
    auto* l = new QLabel(kitIconGlyph(glyph), parent);
    l->setFont(kitIconFont(size));
    l->setAlignment(Qt::AlignCenter);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    setInk(l, ThemeToken::sheetInk);
    return l;
}

// A toolbar control: an icon over its label.
QPushButton* toolButton(uint glyph, const QString& text, const QString& name) {
    // Created without a parent; the toolbar row that receives it makes it a child of the strip,
    // which then owns it.
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(50);
    b->setMinimumWidth(64);
    b->setToolTip(text);
    setBareSurface(b, 10, ThemeToken::woodCardEdge);
    auto* col = new QVBoxLayout(b);
    col->setContentsMargins(8, 2, 8, 2);
    col->setSpacing(1);
    col->addWidget(glyphLabel(glyph, 22, b));
    auto* label = new QLabel(text, b);
    // The suffix is a contract with buildToolbar, which finds the label by this name to attach its
    // text id. The "tool" prefix of the name matters too: applyLook widens only controls whose
    // object name starts with it.
    label->setObjectName(name + QStringLiteral("Label"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(AppFonts::textFont(12, QFont::DemiBold));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setInk(label, ThemeToken::sheetInk);
    col->addWidget(label);
    // The margins take 16 of the 20 added pixels and the rest is slack: a 70 px text gives a 90 px
    // button, a 30 px text stays at the 64 px floor. applyLook repeats this formula after a
    // language change, so the two must stay equal.
    b->setMinimumWidth(qMax(64, label->sizeHint().width() + 20));
    return b;
}

// The one-pixel line has no parent until the toolbar row takes it in.
QWidget* separator() {
    auto* s = new QWidget;
    s->setFixedSize(1, 36);
    setSurface(s, {ThemeToken::sheetInk, ThemeToken::sheetInk, std::nullopt, 0, 0.25, 0});
    return s;
}

// A disc in the colour of the side to move. It ignores the mouse so that a click on it still
// toggles the side through the button it sits on.
class SideSwatch : public QWidget {
public:
    explicit SideSwatch(QWidget* parent) : QWidget(parent) {
        setFixedSize(22, 22);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setRed(bool red) {
        red_ = red;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(fixedToken(ThemeToken::gold), 2));
        p.setBrush(fixedToken(red_ ? ThemeToken::accentRed : ThemeToken::inkOnLight));
        // The inset keeps the gold rim whole: the 22 px box leaves an 18 px ellipse, and the 2 px
        // pen adds one pixel all round, so 20 px are painted and no edge is clipped.
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }

private:
    bool red_ = true;
};

}  // namespace

// ---- board area ----

StudioBoardArea::StudioBoardArea(XiangqiCreate* state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("studioBoardArea"));
    XiangqiBoardV2::Params params;
    // The board view works on the state's own BoardState through this pointer, not on a copy, so
    // edits and rule moves are seen by both.
    params.boardState = &state_->board();
    params.showPiecePalette = false;
    params.editMode = true;
    params.moveAnimationMs = 200;
    board_ = new XiangqiBoardV2(params, this);
    board_->setObjectName(QStringLiteral("studioBoard"));
    connect(board_, &XiangqiBoardV2::boardEdited, state_, &XiangqiCreate::onBoardEdited);
    // Handles moves outside set-up; edits in set-up arrive through boardEdited instead. The rules
    // are asked first and a refused move ends here with the position unchanged. After an accepted
    // one the view is rebuilt before the mode is told, because both mode handlers expect the move
    // to be on the board already.
    connect(board_, &XiangqiBoardV2::moveRequested, this, [this](BoardSquare from, BoardSquare to) {
        // Outside set-up the board plays by the rules, then the mode takes it from there.
        if (state_->setupMode()) return;
        // While the engine is thinking the player's move is dropped, not queued, so the position
        // it is working on does not change under it.
        if (state_->playMode() && state_->play() && state_->play()->aiThinking()) return;
        if (!state_->board().tryMoveWithRules(from, to)) return;
        board_->rebuild();
        if (state_->analysisMode()) state_->onAnalysisMove(from, to);
        else if (state_->playMode() && state_->play()) state_->play()->onBoardMove();
    });
    connect(board_, &XiangqiBoardV2::dragHoverTarget, this, [this](BoardSquare from, BoardSquare to) {
        if (state_->analysisMode() && state_->analysis()) state_->analysis()->onDragTarget(from, to);
    });
    connect(board_, &XiangqiBoardV2::dragEnded, this, [this] {
        if (state_->analysisMode() && state_->analysis()) state_->analysis()->onDragEnd();
    });
    // Losing the selection counts as the end of a drag, so analysis clears its drag target also
    // when a piece was picked and then let go without a move. A new selection is ignored here.
    connect(board_, &XiangqiBoardV2::selectionChanged, this, [this](std::optional<BoardSquare> square) {
        if (!square && state_->analysisMode() && state_->analysis()) state_->analysis()->onDragEnd();
    });
    // Builds one tray with just enough to exist. Its piece size, axis and real selection come from
    // layoutChildren, which replaces these parameters on each layout.
    auto palette = [this](Side side) {
        PiecePalette::Params pp;
        pp.pieces = side == Side::red ? XiangqiCreate::redPalette() : XiangqiCreate::blackPalette();
        pp.selected = kNoPiece;
        pp.onSelect = [this](std::optional<BoardPiece> piece) { state_->selectPalettePiece(piece); };
        auto* view = new PiecePalette(pp, this);
        view->setObjectName(side == Side::red ? QStringLiteral("redPalette") : QStringLiteral("blackPalette"));
        return view;
    };
    red_ = palette(Side::red);
    black_ = palette(Side::black);
    // Must stay last: it goes through layoutChildren, which uses the board and both trays.
    refresh();
}

// Gives the board width for an area, in a fractional value that layoutChildren floors. The board
// is 52/47 as tall as it is wide and eight cells across, so both width and height can be the limit
// and the smaller result wins. Wide example: a width of 1040 allows (1040 - 40) / 10 * 8 = 800,
// but 520 of height left after the frame allows 520 * 47 / 52 = 470, so 470 is used.
double StudioBoardArea::boardWidthFor(QSize area, bool wide, bool setup) {
    // The frame (6) and the room it keeps from the area's edges take kFrameRoom
    // of each side: with 16 in all the card ran off a wide window's foot and
    // stood 6 px from a tall one's sides.
    const double w = area.width(), h = area.height() - 2 * kFrameRoom;
    double board;
    if (wide) {
        // The two palette columns and their gaps take two cells (W - 40) / 10 each.
        board = std::min(h * 47.0 / 52.0, (w - 40) / 10.0 * 8.0);
    } else {
        // The height is shared out in cells: 11 with the trays, 9.5 without. With 950 left the
        // board may be 950 / 9.5 * 8 = 800 wide in a mode, but only about 690 in set-up.
        const double k = setup ? 11.0 : 9.5;
        board = std::min(w - 2 * kFrameRoom, h / k * 8.0);
        // A short area: the board gives way so the trays and their gaps still fit.
        if (setup) board = std::min(board, (h - 2 * (8.0 + kTrayGap)) / (52.0 / 47.0 + 2 * 0.85 / 8.0));
    }
    // The floor wins over the fit, so in a tiny area the result can be larger than the area.
    // setWide's minimum size makes the body scroll in that case.
    return std::max<double>(kMinBoardWidth, board);
}

// The height the area needs to show its board without trays across this width. It floors the width
// as layoutChildren does and rounds the height up, so the board is not a pixel short: a width of
// 470 gives 520 plus the frame room above and below.
int StudioBoardArea::tallHeightFor(int width, int heightLeft) {
    const double board = boardWidthFor(QSize(width, heightLeft), false, false);
    return int(std::ceil(std::floor(board) * 52.0 / 47.0)) + 2 * kFrameRoom;
}

// Fitted means the page has capped the area's height with tallHeightFor. The early return matters
// because applyLayout calls this on every refresh and resize.
void StudioBoardArea::setFitted(bool fitted) {
    if (fitted_ == fitted) return;
    fitted_ = fitted;
    layoutChildren();
}

// Each tray lies on its own side's edge of the board: red below normally, above when the board is
// flipped. In the wide layout "top" is the left column and "bottom" the right one.
PiecePalette* StudioBoardArea::topPalette() const { return state_->flipped() ? red_ : black_; }
PiecePalette* StudioBoardArea::bottomPalette() const { return state_->flipped() ? black_ : red_; }

void StudioBoardArea::setWide(bool wide) {
    if (wide_ == wide) return;
    wide_ = wide;
    // Enough room for the smallest board and its palettes; the body scrolls below that.
    const double cell = kMinBoardWidth / 8.0;
    // The parts mirror the other size code: 0.85 * cell + 24 is a tray column in layoutChildren
    // and 40 is the margin that boardWidthFor subtracts. Change them together, or the smallest
    // board and its trays no longer fit the minimum.
    if (wide_) setMinimumSize(int(kMinBoardWidth + 2 * (0.85 * cell + 24) + 40), int(kMinBoardWidth * 52.0 / 47.0) + 2 * kFrameRoom);
    else setMinimumSize(kMinBoardWidth + 2 * kFrameRoom,
                        int(kMinBoardWidth * 52.0 / 47.0 + 2 * (8 + 0.85 * cell + kTrayGap)) + 2 * kFrameRoom);
    layoutChildren();
}

// Pushes the state into the board view and trays. It starts from the view's present parameters, so
// settings made once in the constructor, such as the animation time, survive.
void StudioBoardArea::refresh() {
    XiangqiBoardV2::Params params = board_->params();
    params.boardState = &state_->board();
    params.flipped = state_->flipped();
    params.editMode = state_->setupMode();
    params.placingPiece = state_->selectedPalettePiece();
    params.showPiecePalette = false;
    // Scores and the evaluation belong to analysis mode only.
    const StudioAnalysis* analysis = state_->analysisMode() ? state_->analysis() : nullptr;
    // Outside analysis these are set to empty values on purpose. Since the old parameters are
    // carried over, leaving them alone would keep the last scores on the board in set-up or play.
    params.pieceScores = analysis ? analysis->bestBySquareMap() : QMap<QString, double>();
    params.moveScores = analysis ? analysis->moveScoreMap() : QMap<QString, double>();
    params.evaluation = analysis ? analysis->evaluation() : std::nullopt;
    board_->setParams(params);
    red_->setVisible(state_->setupMode());
    black_->setVisible(state_->setupMode());
    layoutChildren();
}

void StudioBoardArea::resizeEvent(QResizeEvent*) {
    // Before the frame is prepared, since its key and maker both read frame_, which the layout
    // sets. The other way round, a picture for the old position would be prepared and then not
    // match at paint time.
    layoutChildren();
    // Told its size before it is shown: the frame is drawn on the work pool meanwhile.
    if (!size().isEmpty()) frameJob_.prepare(frameKey(), frameMaker());
}

// Places the board and, in set-up, a tray on either side of it, then derives the card from the
// board's rectangle. It runs on resize and whenever mode, flip, selection or layout direction may
// have changed, and it is the only place that gives the trays their final parameters.
void StudioBoardArea::layoutChildren() {
    const bool setup = state_->setupMode();
    // The fitted case fills the capped height directly. Going through boardWidthFor would shrink
    // the board a second time: a height of 520 inside the frame room should give back 470, while
    // its 9.5-cell rule would allow only about 437.
    const double boardW = fitted_ && !wide_ && !setup
                              ? std::max<double>(kMinBoardWidth, std::min<double>(width() - 2 * kFrameRoom,
                                                                                  (height() - 2 * kFrameRoom) * 47.0 / 52.0))
                              : boardWidthFor(size(), wide_, setup);
    cell_ = boardW / 8.0;
    const double piece = 0.85 * cell_;
    const int bw = int(std::floor(boardW));
    const int bh = int(std::floor(boardW * 52.0 / 47.0));
    const std::optional<BoardPiece> chosen = state_->selectedPalettePiece();
    for (PiecePalette* view : {red_, black_}) {
        PiecePalette::Params pp;
        const Side side = view == red_ ? Side::red : Side::black;
        pp.pieces = side == Side::red ? XiangqiCreate::redPalette() : XiangqiCreate::blackPalette();
        pp.onSelect = [this](std::optional<BoardPiece> p) { state_->selectPalettePiece(p); };
        // The chosen piece is marked only in the tray of its own side; the other gets kNoPiece, so
        // two trays never show a selection at once.
        pp.selected = chosen && chosen->side == side ? *chosen : kNoPiece;
        pp.pieceSize = piece;
        pp.size = wide_ ? piece + 24 : 8 + piece;
        pp.axis = wide_ ? PiecePalette::Axis::vertical : PiecePalette::Axis::horizontal;
        view->setParams(pp);
    }
    PiecePalette* first = topPalette();
    PiecePalette* second = bottomPalette();
    if (wide_) {
        // Trays round up while the board rounds down, so a piece is not cut off. For a 470 px
        // board a cell is 58.75 and a piece about 49.9, which makes a column 74 px wide, or a row
        // 58 px high in the narrow layout.
        const int pw = int(std::ceil(piece + 24));
        const int total = setup ? bw + 2 * (pw + kTrayGap) : bw;
        int x = (width() - total) / 2;
        const int y = (height() - bh) / 2;
        if (setup) {
            first->setGeometry(x, y, pw, bh);
            x += pw + kTrayGap;
        }
        board_->setGeometry(x, y, bw, bh);
        if (setup) second->setGeometry(x + bw + kTrayGap, y, pw, bh);
    } else {
        const int ph = int(std::ceil(8 + piece));
        const int total = setup ? bh + 2 * (ph + kTrayGap) : bh;
        const int x = (width() - bw) / 2;
        // Clamped at zero so that, when the stack is taller than the area, the overflow goes off
        // the foot and the upper tray stays reachable.
        int y = qMax(0, (height() - total) / 2);
        if (setup) {
            first->setGeometry(x, y, bw, ph);
            y += ph + kTrayGap;
        }
        board_->setGeometry(x, y, bw, bh);
        if (setup) second->setGeometry(x, y + bh + kTrayGap, bw, ph);
    }
    frame_ = board_->geometry().adjusted(-6, -6, 6, 6);
    update();
}

// Names everything the drawn picture depends on: size, pixel ratio, card rectangle and the three
// final colours. The art is shared by this key, so an input added to frameMaker but not here would
// bring back a stale picture.
QString StudioBoardArea::frameKey() const {
    const bool dark = AppColors::of(this).isDark();
    const QColor shadow = fixedToken(ThemeToken::shadow, 10 / 255.0);
    const QColor fill = localToken(this, dark ? ThemeToken::darkWoodPanel : ThemeToken::pageGroundFoot);
    const QColor edge = fixedToken(ThemeToken::sheetEdge, 160 / 255.0);
    return QStringLiteral("studio:%1x%2@%3:%4,%5,%6x%7")
               .arg(width())
               .arg(height())
               .arg(devicePixelRatioF())
               .arg(frame_.x())
               .arg(frame_.y())
               .arg(frame_.width())
               .arg(frame_.height()) +
           QStringLiteral(":%1,%2,%3").arg(shadow.rgba()).arg(fill.rgba()).arg(edge.rgba());
}

PreparedArt::Maker StudioBoardArea::frameMaker() const {
    // Seven board-sized rounded boxes, drawn once per size and colours (the
    // board's animations repaint the area) and copied after.
    const bool dark = AppColors::of(this).isDark();
    const QColor shadow = fixedToken(ThemeToken::shadow, 10 / 255.0);
    const QColor fill = localToken(this, dark ? ThemeToken::darkWoodPanel : ThemeToken::pageGroundFoot);
    const QColor edge = fixedToken(ThemeToken::sheetEdge, 160 / 255.0);
    const qreal dpr = devicePixelRatioF();
    // Everything is captured by value and the maker never touches the widget, because it may run
    // on another thread while the widget changes or goes away. It draws into a QImage for the same
    // reason: unlike a QPixmap, that may be painted outside the GUI thread.
    return [pixels = (QSizeF(size()) * dpr).toSize(), dpr, frame = frame_, shadow, fill, edge] {
        QImage art(pixels, QImage::Format_ARGB32_Premultiplied);
        art.setDevicePixelRatio(dpr);
        art.fill(Qt::transparent);
        QPainter p(&art);
        p.setRenderHint(QPainter::Antialiasing);
        // A soft shadow from six stacked boxes, each one pixel smaller than the last and all moved
        // down by 4. The outermost ring is covered once and the innermost six times, so it darkens
        // towards the card, which is then drawn over the middle.
        for (int i = 6; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(shadow);
            p.drawRoundedRect(QRectF(frame).adjusted(-i, -i + 4, i, i + 4), 14 + i, 14 + i);
        }
        p.setBrush(fill);
        p.setPen(QPen(edge, 1.5));
        p.drawRoundedRect(QRectF(frame), 12, 12);
        p.end();
        return art;
    };
}

void StudioBoardArea::paintEvent(QPaintEvent*) {
    // Shared by key: the page opened again finds its frame drawn.
    const QString key = frameKey();
    // The key is compared on every paint, so a change of theme or screen scale is picked up
    // without a resize. With the same key the held image is simply copied.
    if (key != frameArtKey_) {
        frameArtKey_ = key;
        frameArt_ = frameJob_.take(key, frameMaker());
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), frameArt_);
}

// ---- page ----

XiangqiCreateBoard::XiangqiCreateBoard(ProviderContainer& container, QString initialFen, QString initialMode,
                                       QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("xiangqiCreateBoard"));
    setFocusPolicy(Qt::StrongFocus);
    // Comes before the header and toolbar, whose buttons connect straight to this object.
    state_ = new XiangqiCreate(container, std::move(initialFen), std::move(initialMode), this);
    state_->setHost(this);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    buildHeader();
    col->addWidget(header_);
    buildToolbar();
    col->addWidget(toolbar_);

    body_ = new QScrollArea(this);
    body_->setObjectName(QStringLiteral("studioBody"));
    body_->setFrameShape(QFrame::NoFrame);
    body_->setWidgetResizable(true);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    body_->viewport()->setAutoFillBackground(false);
    useThinScrollBars(body_);
    // The board scrolls on its own; the mode panels stand beside (wide) or
    // below (narrow) it, outside the scroll, so they never push it out of view.
    content_ = new QWidget(this);
    content_->setAutoFillBackground(false);
    auto* contentRow = new QBoxLayout(QBoxLayout::LeftToRight, content_);
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(0);
    area_ = new StudioBoardArea(state_);
    area_->setAutoFillBackground(false);
    body_->setWidget(area_);
    contentRow->addWidget(body_, 1);
    // Must precede the panels and rewireModes: it creates the analysis and play parts, and
    // rewireModes connects to both.
    state_->installModes(StudioAnalysis::hooksFrom(container), StudioPlay::hooksFrom(container));
    modeColumn_ = new QWidget(content_);
    modeColumn_->setObjectName(QStringLiteral("studioModeColumn"));
    auto* modeCol = new QVBoxLayout(modeColumn_);
    modeCol->setContentsMargins(12, 12, 12, 12);
    analysisPanel_ = new StudioAnalysisPanel(state_, modeColumn_);
    playPanel_ = new StudioPlayPanel(state_, modeColumn_);
    modeCol->addWidget(analysisPanel_);
    modeCol->addWidget(playPanel_);
    contentRow->addWidget(modeColumn_);
    col->addWidget(content_, 1);

    StudioPositionPanel::Params pp;
    panel_ = new StudioPositionPanel(pp, this);
    col->addWidget(panel_);
    sidePanel_ = new EngineSidesPanel(EngineSidesPanel::Params{}, EngineSidesPanel::Look::bar, this);
    sidePanel_->setObjectName(QStringLiteral("studioSideSettings"));
    col->addWidget(sidePanel_);

    {
        QPointer<XiangqiCreate> guard(state_);
        QPointer<XiangqiCreateBoard> self(this);
        // Play needs the sides and thinking time first, so this hook opens the settings dialog
        // instead of starting the game, and the dialog's answer starts it. The answer can arrive
        // after the page is gone, hence the guarded pointers in both steps. The set-up FEN is not
        // used here.
        state_->setStartPlay([self, guard](const QString&) {
            if (!self || !guard) return;
            showPlaySettingsDialog(self, [guard](bool redAi, bool blackAi, double seconds) {
                if (guard && guard->play()) guard->play()->startPlay(redAi, blackAi, seconds);
            });
        });
        connect(state_, &XiangqiCreate::branchNameRequested, this, [self, guard](const QString& id, const QString& name) {
            if (!self) return;
            BranchNameDialog::open(self, name, [guard, id](const QString& text) {
                if (guard) guard->renameVariation(id, text);
            });
        });
    }
    // Ends in a refresh that touches the toolbar, board area and every panel, so it can only run
    // once all of them exist.
    rewireModes();

    connect(state_, &XiangqiCreate::changed, this, &XiangqiCreateBoard::refresh);
    connect(state_, &XiangqiCreate::referenceChanged, this, &XiangqiCreateBoard::syncOverlay);
    connect(state_, &XiangqiCreate::noticeRequested, this, [this](const QString& message) {
        showNoticePopup(container_, this, message);
    });
    connect(state_, &XiangqiCreate::leaveRequested, this, [this] {
        auto router = container_.read(routerProvider);
        if (!router) return;
        if (router->canPop()) router->pop();
        else router->go(QStringLiteral("/"));
    });
    followLookAndLanguage(this, [this] { applyLook(); });
    // The start routine runs after the first frame.
    QPointer<XiangqiCreate> guard(state_);
    QTimer::singleShot(0, state_, [guard] {
        if (guard) guard->initialize();
    });
    layOutForWindow(this, container_);
}

XiangqiCreateBoard::~XiangqiCreateBoard() {
    // Leaving the page keeps what it shows.
    state_->saveState();
}

// Runs when the theme or language changes. It walks all child widgets, so a control takes part
// just by carrying a textId or tipId property and needs no line here.
void XiangqiCreateBoard::applyLook() {
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString role = w->property("inkRole").toString();
        // Texts and tips are ids kept on the widgets, read again in the language in force.
        const QVariant textId = w->property("textId");
        if (auto* label = qobject_cast<QLabel*>(w); label && textId.isValid()) {
            label->setText(qtTrId(textId.toByteArray().constData()));
            // The control grows with the longer text of the other language.
            if (QWidget* control = label->parentWidget(); control && control->objectName().startsWith(QLatin1String("tool")))
                control->setMinimumWidth(role == QLatin1String("caption") ? qMax(label->sizeHint().width(), 60) + 52
                                                                          : qMax(64, label->sizeHint().width() + 20));
        }
        const QVariant tipId = w->property("tipId");
        if (tipId.isValid()) w->setToolTip(qtTrId(tipId.toByteArray().constData()));
    }
    // The mode badge and the side's name carry no text id because their words depend on the state;
    // the refresh writes them again in the new language.
    refresh();
}

void XiangqiCreateBoard::buildHeader() {
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("studioHeader"));
    header_->setFixedHeight(64);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    auto headerButton = [&](uint glyph, const QString& name, const QString& tip) {
        auto* b = new QPushButton(kitIconGlyph(glyph), header_);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setFixedSize(44, 44);
        b->setFont(kitIconFont(24));
        b->setCursor(Qt::PointingHandCursor);
        setInk(b, ThemeToken::sheetInk);
        setBareSurface(b, 22, ThemeToken::woodCardEdge);
        return b;
    };
    auto* back = headerButton(kIconBack, QStringLiteral("studioBack"), /*% "Back" */ qtTrId("common_back"));
    back->setProperty("tipId", QByteArray(/*% "Back" */ QT_TRID_NOOP("local_play_studio_back")));
    auto* title = keptText(new QLabel(header_), /*% "Studio" */ QT_TRID_NOOP("studio_title"));
    title->setObjectName(QStringLiteral("studioTitle"));
    title->setFont(AppFonts::textFont(22, QFont::Black));
    setInk(title, ThemeToken::sheetInk);
    badge_ = new QLabel(header_);
    badge_->setObjectName(QStringLiteral("studioModeBadge"));
    badge_->setFont(AppFonts::textFont(11, QFont::Bold));
    setInk(badge_, ThemeToken::goldPillInk);
    setSurface(badge_, {ThemeToken::goldPill, ThemeToken::goldPill, std::nullopt, 9, -1, 0, QMargins(10, 2, 10, 2)});
    auto* settings = headerButton(kIconSettings, QStringLiteral("studioSettings"),
                                  /*% "Settings" */ qtTrId("placeholder_settings"));
    settings->setProperty("tipId", QByteArray(/*% "Settings" */ QT_TRID_NOOP("local_play_studio_settings")));
    row->addWidget(back);
    row->addWidget(title);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(settings);
    connect(back, &QPushButton::clicked, state_, &XiangqiCreate::goBack);
    connect(settings, &QPushButton::clicked, this, [this] { openQuickSettings(this); });
}

void XiangqiCreateBoard::buildToolbar() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("studioToolbar"));
    scroll->setFixedHeight(64);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    useThinScrollBars(scroll);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    // Room under the controls for the thin scroll bar of a narrow window.
    row->setContentsMargins(8, 2, 8, 10);
    row->setSpacing(4);
    // Adds one tool in call order and stores its text id on both button and label, from which
    // applyLook translates them later. A label that is not found is skipped and would keep its
    // first language.
    auto add = [&](uint glyph, const char* textId, const QString& name, auto slot) {
        QPushButton* b = toolButton(glyph, qtTrId(textId), name);
        b->setProperty("tipId", QByteArray(textId));
        if (QLabel* label = b->findChild<QLabel*>(name + QStringLiteral("Label"))) label->setProperty("textId", QByteArray(textId));
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
    };
    add(kIconReset, /*% "Reset" */ QT_TRID_NOOP("common_reset"), QStringLiteral("toolReset"),
        [this] { state_->resetBoard(); });
    row->addWidget(separator());
    add(kIconDefault, /*% "Default" */ QT_TRID_NOOP("local_play_tool_default"), QStringLiteral("toolDefault"),
        [this] { state_->loadDefaultPosition(); });
    add(kIconFen, /*% "FEN" */ QT_TRID_NOOP("local_play_tool_fen"), QStringLiteral("toolFen"), [this] { showPasteFenDialog(); });
    row->addWidget(separator());
    add(kIconCamera, /*% "Camera" */ QT_TRID_NOOP("local_play_tool_camera"), QStringLiteral("toolCamera"),
        [this] { state_->recognizeFromCamera(); });
    add(kIconPhotos, /*% "Photos" */ QT_TRID_NOOP("local_play_tool_photos"), QStringLiteral("toolPhotos"),
        [this] { state_->recognizeFromGallery(); });
    row->addWidget(separator());

    // The side to move: a swatch, the side's name and its caption.
    auto* side = new QPushButton(strip);
    side->setObjectName(QStringLiteral("toolSide"));
    side->setCursor(Qt::PointingHandCursor);
    side->setFixedHeight(50);
    setBareSurface(side, 10, ThemeToken::woodCardEdge);
    auto* sideRow = new QHBoxLayout(side);
    sideRow->setContentsMargins(10, 4, 12, 4);
    sideRow->setSpacing(8);
    auto* swatch = new SideSwatch(side);
    sideSwatch_ = swatch;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* caption = new QLabel(/*% "Side to move" */ qtTrId("local_play_side_move"), side);
    caption->setFont(AppFonts::textFont(11));
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    setInk(caption, ThemeToken::sheetInk, 0.7);
    caption->setProperty("inkRole", QStringLiteral("caption"));
    caption->setProperty("textId", QByteArray(/*% "Side to move" */ QT_TRID_NOOP("local_play_side_move")));
    sideName_ = new QLabel(side);
    sideName_->setObjectName(QStringLiteral("toolSideName"));
    sideName_->setFont(AppFonts::textFont(14, QFont::Bold));
    sideName_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setInk(sideName_, ThemeToken::sheetInk);
    texts->addWidget(caption);
    texts->addWidget(sideName_);
    sideRow->addWidget(swatch);
    sideRow->addLayout(texts);
    side->setMinimumWidth(qMax(caption->sizeHint().width(), 60) + 52);
    connect(side, &QPushButton::clicked, state_, &XiangqiCreate::toggleSideToMove);
    row->addWidget(side);
    row->addWidget(separator());
    add(kIconFlip, /*% "Flip" */ QT_TRID_NOOP("local_play_tool_flip"), QStringLiteral("toolFlip"), [this] { state_->flipBoard(); });
    row->addStretch(1);
    scroll->setWidget(strip);
    toolbar_ = scroll;
}

// Returns null when no tool has that name, for example after a renamed object name.
QPushButton* XiangqiCreateBoard::toolbarButton(const QString& objectName) const {
    return toolbar_->findChild<QPushButton*>(objectName);
}

// The toolbar is built before the panel exists. That works because the FEN button calls this only
// when clicked, by which time the constructor has finished.
PasteFenDialog* XiangqiCreateBoard::showPasteFenDialog() { return panel_->openPasteDialog(); }

// The single path from state to screen, run after every change. Visibility is settled before
// applyLayout at the end, which measures the room left by the header and toolbar and depends on
// which of them are hidden.
void XiangqiCreateBoard::refresh() {
    const bool setup = state_->setupMode();
    if (setup) badge_->setText(/*% "SETUP" */ qtTrId("local_play_setup"));
    else if (state_->playMode()) badge_->setText(/*% "PLAY MODE" */ qtTrId("local_play_play_mode"));
    badge_->setVisible(!state_->analysisMode());
    toolbar_->setVisible(setup);
    // The member is typed as a plain widget because SideSwatch is private to this source file. The
    // cast holds as long as buildToolbar is the one place that sets it.
    static_cast<SideSwatch*>(sideSwatch_)->setRed(state_->redToMove());
    sideName_->setText(state_->redToMove() ? /*% "Red" */ qtTrId("side_red")
                                           : /*% "Black" */ qtTrId("side_black"));
    area_->setWide(StudioBoardArea::wideLayout(size()));
    area_->refresh();
    QPointer<XiangqiCreate> guard(state_);
    StudioPositionPanel::Params pp;
    pp.hidden = state_->analysisMode();
    pp.busy = state_->recognising();
    pp.fen = state_->currentFen();
    pp.onPlay = [guard] {
        if (guard) guard->onPlayPressed();
    };
    pp.onAnalyze = [guard] {
        if (guard) guard->enterAnalysisMode();
    };
    // The result tells the panel whether a position was placed; with the state gone it answers
    // false, like a refused text.
    pp.onLoadFen = [guard](const QString& text) { return guard ? guard->pasteFenFromPanel(text) : false; };
    panel_->setParams(pp);
    panel_->setVisible(!state_->playMode());
    if (StudioPlay* play = state_->play()) {
        sidePanel_->setParams(engineSidesOf(play));
    }
    sidePanel_->setVisible(state_->playMode());
    analysisPanel_->setVisible(state_->analysisMode());
    playPanel_->setVisible(state_->playMode());
    modeColumn_->setVisible(!setup);
    if (state_->analysisMode()) analysisPanel_->refresh();
    if (state_->playMode()) playPanel_->refresh();
    applyLayout();
}

void XiangqiCreateBoard::rewireModes() {
    QPointer<XiangqiCreateBoard> self(this);
    connect(state_->analysis(), &StudioAnalysis::replayArrows, this, [self] {
        // Put off to the next turn of the event loop, so the work that sent the signal, and any
        // refresh with it, finishes before the arrows run again. The page may be gone by then, so
        // it is checked once more.
        QTimer::singleShot(0, self, [self] {
            if (self) self->area_->board()->replayArrows();
        });
    });
    connect(state_->play(), &StudioPlay::gameOverPopup, this, &XiangqiCreateBoard::showGameOver);
    refresh();
}

// Arranges board and mode panels side by side or stacked, and shares out the height in a tall
// window. It is safe to repeat: each branch undoes the limits that the other one set on the mode
// column.
void XiangqiCreateBoard::applyLayout() {
    const bool wide = StudioBoardArea::wideLayout(size());
    auto* row = static_cast<QBoxLayout*>(content_->layout());
    row->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        // Wider where the window allows, so a move and its line switcher fit one cell.
        modeColumn_->setFixedWidth(qBound(280 + 24, int(width() * 0.28), 380));
        modeColumn_->setMinimumHeight(0);
        modeColumn_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        // setFixedWidth pins both the minimum and the maximum, so both must be released, or the
        // stacked panels would stay as narrow as the side column.
        modeColumn_->setMinimumWidth(0);
        modeColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // A tall window in play gives the move list what the board drawn across
    // the width leaves, so no band opens above and below the board: the board
    // takes the height first, up to its need, the panels the rest.
    const bool fitBoard = !wide && state_->playMode();
    // Asks isHidden rather than isVisible because the layout also runs before the page is shown,
    // when isVisible is false for every child and the bars would not be counted.
    const int heightLeft = height() - (header_->isHidden() ? 0 : header_->sizeHint().height()) -
                           (toolbar_->isHidden() ? 0 : toolbar_->sizeHint().height());
    body_->setMaximumHeight(fitBoard ? StudioBoardArea::tallHeightFor(width(), heightLeft) : QWIDGETSIZE_MAX);
    area_->setFitted(fitBoard);
    // With 1000 to 1 the board area takes nearly all free height until it meets the maximum set
    // above; what is left over then goes to the panels.
    row->setStretchFactor(body_, fitBoard ? 1000 : 1);
    row->setStretchFactor(modeColumn_, fitBoard ? 1 : 0);
    // The last direction is stored as 1 for narrow and 2 for wide. An unset property reads as 0,
    // so the first call always reaches the panels, and later ones only when the direction changes.
    if (analysisPanel_->property("wide").toInt() != int(wide) + 1) {
        analysisPanel_->setProperty("wide", int(wide) + 1);
        analysisPanel_->setWide(wide);
        playPanel_->setWide(wide);
    }
}

// Takes a translation key, not finished text. The popup only informs: its answer is not read, so
// the button and a click outside it come to the same, and without a popup controller nothing is
// shown.
void XiangqiCreateBoard::showGameOver(const QString& messageKey) {
    PopupConfig config;
    config.type = PopupType::notice;
    config.style = PopupStyle::center;
    config.titleKey = QStringLiteral("game_over_title");
    config.messageKey = messageKey;
    config.buttons = {{QStringLiteral("common_ok"), PopupResult::yes, true}};
    config.barrierDismissible = true;
    std::shared_ptr<PopupController> controller = container_.read(popupControllerProvider);
    if (controller) controller->show(this, config);
}

// Brings the photo overlay in line with the state: removed, given new bytes, or created. Removal
// uses deleteLater because the overlay's own close callback goes into the state and can lead back
// here while the overlay is still running its code.
void XiangqiCreateBoard::syncOverlay() {
    if (!state_->showReference()) {
        if (overlay_) overlay_->deleteLater();
        overlay_.clear();
        return;
    }
    if (overlay_ && !overlay_->isClosing()) {
        overlay_->setImageBytes(state_->referenceBytes());
        overlay_->raise();
        return;
    }
    // Reached with an overlay only when that one is already closing. It is not reused, since a new
    // photo would vanish with it; a fresh one takes its place.
    if (overlay_) overlay_->deleteLater();
    QPointer<XiangqiCreate> guard(state_);
    overlay_ = new StudioReferenceOverlay(state_->referenceBytes(), [guard] {
        if (guard) guard->closeReference();
    }, this);
}

void XiangqiCreateBoard::resizeEvent(QResizeEvent*) {
    area_->setWide(StudioBoardArea::wideLayout(size()));
    applyLayout();
    // The overlay is a child outside the page's layouts, so nothing else would adjust it to the
    // new size.
    if (overlay_) overlay_->relayout();
}

void XiangqiCreateBoard::keyPressEvent(QKeyEvent* e) {
    // Both keys count as the system back, which saves before going back. Returning without the
    // base class keeps the event accepted, so the parent does not act on the same key press as
    // well. Keys reach the page through its strong focus policy.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
        state_->onPopInvoked();
        return;
    }
    QWidget::keyPressEvent(e);
}

void XiangqiCreateBoard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLocalGround(p, rect(), this);
}

// ---- routes ----

void installStudioPages(AppRouter& router, ProviderContainer& container) {
    // The lambdas keep this plain pointer for as long as the route and the promo builder are
    // registered, so the container must outlive both.
    ProviderContainer* c = &container;
    router.setBuilder(QStringLiteral("/create-board/xiangqi"), [c](const NavigationState& state) -> QWidget* {
        // A missing fen or mode in the address becomes an empty string. The page is made without a
        // parent, so the caller of the builder has to take it over.
        return new XiangqiCreateBoard(*c, state.queryValue(QStringLiteral("fen")).value_or(QString()),
                                      state.queryValue(QStringLiteral("mode")).value_or(QString()));
    });
    container.set(createAnalyzePromoBuilder, std::function<QWidget*(QWidget*)>([c](QWidget* parent) -> QWidget* {
                      return new CreateAnalyzePromo(*c, parent);
                  }));
    installCreatePlayPage(router, container);
}

}  // namespace pelvaro

#include "moc_xiangqi_create_board.cpp"
