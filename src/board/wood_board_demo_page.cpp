/*
 * Shows a playable wood board with turn labels, undo and reset. The engine bridge holds the game;
 * the page keeps a drawable copy of its pieces, the selection with its legal targets, and the drag
 * and spring state. A nested layer paints that state and turns mouse gestures into taps, drags and
 * drops, which end in a selection change or an attempted move. After a move, undo or reset the
 * piece list has to be rebuilt from the bridge, which also refreshes the labels.
 */
#include "board/wood_board_demo_page.h"

#include "board/board_painters.h"
#include "board/board_style_settings.h"
#include "board/easing.h"
#include "board/piece_palette.h"
#include "board/piece_views.h"
#include "core/app_colors.h"
#include "core/theme_tokens.h"
#include "rules/position.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pelvaro {

// The grid layers and pieces over the wood frame; also takes the gestures.
class WoodBoardDemoPage::Layer : public QWidget {
public:
    Layer(WoodBoardDemoPage* page, QWidget* parent) : QWidget(parent), page_(page) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    // Highlights are painted in grid coordinates under a translation. Pieces follow after the
    // restore, because their centres from point() already include the grid's offset.
    void paintEvent(QPaintEvent*) override {
        WoodBoardDemoPage& pg = *page_;
        const GridRect g = pg.grid_;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF size(g.width, g.height);
        p.save();
        p.translate(g.left, g.top);
        if (pg.selected_) SelectedSquarePainter{pg.selected_->col, pg.selected_->row, 1}.paint(p, size);
        if (pg.lastFrom_ && pg.lastTo_)
            LastMoveHighlightPainter{{pg.lastFrom_->col, pg.lastFrom_->row}, {pg.lastTo_->col, pg.lastTo_->row}, 1, false}
                .paint(p, size);
        // The king in check belongs to the side to move, so the search is for that side's "k"; the
        // looping glow supplies the warning's strength.
        if (pg.bridge_->isInCheck()) {
            const bool red = pg.redToMove();
            CheckWarningPainter check;
            for (const auto& piece : pg.pieces_)
                if (piece.letter == QLatin1String("k") && piece.red == red) {
                    check.col = piece.cell.col;
                    check.row = piece.cell.row;
                    break;
                }
            check.progress = pg.glow_.currentValue().toDouble();
            check.paint(p, size);
        }
        LegalMoveTargetsPainter targets;
        for (const auto& t : pg.targets_) {
            targets.targets.append({t.col, t.row});
            // A target square that holds a piece is also listed as a capture, so the painter can
            // tell the two apart.
            if (pg.pieceAt(t)) targets.captures.insert({t.col, t.row});
        }
        targets.progress = 1;
        targets.paint(p, size);
        if (pg.hoverCell_ && pg.targets_.contains(*pg.hoverCell_))
            DropTargetPainter{pg.hoverCell_->col, pg.hoverCell_->row, 1}.paint(p, size);
        p.restore();

        // The same 0.9 of a cell as in mousePressEvent; change both together, or pieces stop
        // matching the area that picks them up.
        const double s = g.cellWidth() * 0.9;
        const PieceArt art = pieceArtOf(this);
        auto draw = [&](const WoodBoardPiece& piece) {
            const bool dragged = pg.dragCell_ && *pg.dragCell_ == piece.cell;
            const bool selected = pg.selected_ && *pg.selected_ == piece.cell;
            QPointF centre = g.point(piece.cell.col, piece.cell.row);
            if (dragged) centre += pg.dragOffset_;
            // After a failed drop the piece starts at the offset where it was released, and that
            // offset shrinks to nothing as the eased value reaches 1 over 300 ms. The clamp holds
            // it at rest if a repaint comes late.
            if (pg.springCell_ && *pg.springCell_ == piece.cell) {
                const double t = clamp01(double(pg.clock_.elapsed() - pg.springStart_) / 300.0);
                centre += pg.springFrom_ * (1 - kEaseOutBack(t));
            }
            const double k = dragged ? 1.2 : selected ? 1.1 : 1.0;
            const QRectF box(centre.x() - s * k / 2, centre.y() - s * k / 2, s * k, s * k);
            paintCodePiece(p, art.textures.get(), box, art.style, piece.letter, piece.red,
                           piece.letter == QLatin1String("u"), dragged || selected);
        };
        // The dragged piece is left out here and drawn last, so it passes over the others.
        for (const auto& piece : pg.pieces_)
            if (!(pg.dragCell_ && *pg.dragCell_ == piece.cell)) draw(piece);
        if (pg.dragCell_)
            if (const auto* piece = pg.pieceAt(*pg.dragCell_)) draw(*piece);
    }

    // Only records what was pressed. Whether it is a tap or a drag is decided later by the
    // distance moved, so nothing is selected yet.
    void mousePressEvent(QMouseEvent* e) override {
        WoodBoardDemoPage& pg = *page_;
        press_ = e->position();
        panning_ = false;
        pressPiece_.reset();
        const GridRect g = pg.grid_;
        const double s = g.cellWidth() * 0.9;
        for (const auto& piece : pg.pieces_) {
            const QPointF c = g.point(piece.cell.col, piece.cell.row);
            if (QRectF(c.x() - s / 2, c.y() - s / 2, s, s).contains(press_)) pressPiece_ = piece.cell;
        }
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        WoodBoardDemoPage& pg = *page_;
        if (!pressPiece_) return;
        const QPointF delta = e->position() - press_;
        if (!panning_) {
            // Small jitters stay a tap: a move of (2, 2) is about 2.83 long and is ignored, while
            // (3, 0) starts a drag.
            if (std::hypot(delta.x(), delta.y()) < 3) return;
            panning_ = true;
            const auto* piece = pg.pieceAt(*pressPiece_);
            // Only a piece of the side to move is picked up. For another piece panning_ is set all
            // the same, so its release is not taken for a tap. Selecting here fills targets_,
            // which the release checks.
            if (piece && piece->red == pg.redToMove()) {
                pg.dragCell_ = *pressPiece_;
                pg.dragOffset_ = {};
                pg.selectCell(*pressPiece_);
            }
        }
        if (!pg.dragCell_) return;
        pg.dragOffset_ = delta;
        const GridRect g = pg.grid_;
        // The hover cell follows the piece's own centre, not the pointer, so grabbing it
        // off-centre makes no difference. With 40-pixel cells, column 4 moved by 65 gives 225 / 40
        // = 5.6, so column 6. Beyond the board the nearest edge cell is used.
        const int col = std::clamp(int(std::round((pg.dragCell_->col * g.cellWidth() + delta.x()) / g.cellWidth())), 0, 8);
        const int row = std::clamp(int(std::round((pg.dragCell_->row * g.cellHeight() + delta.y()) / g.cellHeight())), 0, 9);
        pg.hoverCell_ = WoodBoardCell{col, row};
        update();
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        WoodBoardDemoPage& pg = *page_;
        if (panning_) {
            panning_ = false;
            if (pg.dragCell_ && pg.hoverCell_ && pg.targets_.contains(*pg.hoverCell_)) {
                pg.dragOffset_ = {};
                // Both cells are copied before the optionals are cleared, since tryMove needs them
                // afterwards.
                const WoodBoardCell from = *pg.dragCell_, to = *pg.hoverCell_;
                pg.dragCell_.reset();
                pg.hoverCell_.reset();
                pg.tryMove(from, to);
            } else if (pg.dragCell_) {
                // A drop elsewhere springs back: the release offset and start time are stored for
                // paintEvent, and the ticker drives the repaints. The selection stays, so the move
                // can still be finished by a tap.
                pg.springCell_ = pg.dragCell_;
                pg.springFrom_ = pg.dragOffset_;
                pg.springStart_ = pg.clock_.elapsed();
                pg.ticker_.start();
                pg.dragOffset_ = {};
            }
            pg.dragCell_.reset();
            pg.hoverCell_.reset();
            update();
            return;
        }
        if (pressPiece_) {
            if (const auto* piece = pg.pieceAt(*pressPiece_)) {
                // The pointer refers into pieces_, so a copy is passed on that would outlive a
                // rebuild of the list.
                const WoodBoardPiece copy = *piece;
                pg.tapPiece(copy);
                return;
            }
        }
        // Reached when no piece was pressed, or when it has gone since. tapGrid expects positions
        // relative to the grid's corner, hence the subtraction.
        pg.tapGrid(e->position() - QPointF(pg.grid_.left, pg.grid_.top));
    }

private:
    WoodBoardDemoPage* page_;
    QPointF press_;
    bool panning_ = false;
    std::optional<WoodBoardCell> pressPiece_;
};

namespace {

using Tk = ThemeToken;

// The page is a night-dark wood table in both themes: its roles are read as
// they are, whatever the theme in force.
QColor role(Tk token, qreal opacity = 1) { return withOpacity(themeToken(Brightness::light, kAppVisualStyle, token), opacity); }

void setInks(QWidget* widget, const QColor& ink) {
    QPalette palette = widget->palette();
    // Every colour group gets the same ink, so disabled or inactive widgets do not fall back to
    // the theme's greys. Labels use WindowText and buttons ButtonText.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText}) palette.setColor(group, r, ink);
    widget->setPalette(palette);
}

// A rounded pill behind a label's or a button's text.
void paintPill(QWidget* widget, const QColor& fill, const QColor& edge, qreal edgeWidth) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the edge is drawn outside the path, so the box shrinks by that much to keep the stroke
    // inside the widget.
    const qreal inset = edgeWidth / 2;
    const QRectF box = QRectF(widget->rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(edge.isValid() ? QPen(edge, edgeWidth) : QPen(Qt::NoPen));
    p.setBrush(fill);
    // A box 36 high gets radius 18 and fully round ends; from 40 upwards the radius stays at 20.
    const qreal radius = std::min<qreal>(20, box.height() / 2);
    p.drawRoundedRect(box, radius, radius);
}

// The side to move: a pill in the side's colours; the other side's name faded.
class TurnLabel : public QLabel {
public:
    TurnLabel(const QString& text, bool red, QWidget* parent) : QLabel(text, parent), red_(red) {
        setContentsMargins(16, 8, 16, 8);
        // Applies the inactive weight, indent and ink at once, so the label is consistent before
        // the first refresh.
        setActive(false);
    }
    void setActive(bool active) {
        active_ = active;
        // The weight is set before the indent, because the indent is measured with the font then
        // in force.
        QFont f = font();
        f.setWeight(active ? QFont::Bold : QFont::Normal);
        setFont(f);
        // The edge's room: half an "x" before the text, as a framed label keeps.
        setIndent(active ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0);
        setInks(this, active ? role(Tk::onScheme) : role(Tk::onScheme, 0x62 / 255.0));
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The pill goes down first, since the base class then draws the text over it.
        if (active_)
            paintPill(this, red_ ? role(Tk::noticeRed, 51 / 255.0) : role(Tk::onScheme, 0x1A / 255.0),
                      red_ ? role(Tk::noticeRed) : role(Tk::onScheme, 0x8A / 255.0), 2);
        QLabel::paintEvent(event);
    }

private:
    bool red_;
    bool active_ = false;
};

// A flat pill button in white ink.
class PillButton : public QPushButton {
public:
    PillButton(const QString& text, const QColor& fill, QWidget* parent) : QPushButton(text, parent), fill_(fill) {
        setInks(this, role(Tk::onScheme));
        setCursor(Qt::PointingHandCursor);
    }
    // Leaves 20 pixels at each side of the text and 10 above and below. The minimum is the same
    // size, so a layout does not squeeze the text.
    QSize sizeHint() const override { return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(40, 20); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // paintPill's painter has ended by the time the next one opens, as a widget takes only one
        // active painter. The base paintEvent is not called, so the style's button frame does not
        // appear.
        paintPill(this, fill_, QColor(), 0);
        QPainter p(this);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }

private:
    QColor fill_;
};

}  // namespace

WoodBoardDemoPage::WoodBoardDemoPage(QWidget* parent)
    : QWidget(parent), bridge_(std::make_unique<EngineBridge>(std::make_unique<Position>(false, false))) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, role(Tk::woodDemoGround));
    setPalette(pal);
    // Runs for the page's lifetime; spring times are differences between readings of this clock.
    clock_.start();
    ticker_.setInterval(16);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        // update() only schedules a paint, so the last tick's repaint already sees the spring
        // cleared and draws the piece on its cell.
        if (layer_) layer_->update();
        if (clock_.elapsed() - springStart_ > 300) {
            springCell_.reset();
            ticker_.stop();
        }
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 32);
    auto* title = new QLabel(/*% "Xiangqi V2 Wood Board" */ qtTrId("board_demo_title"), this);
    title->setAutoFillBackground(true);
    QPalette band = title->palette();
    band.setColor(QPalette::Window, role(Tk::shadow, 0x73 / 255.0));
    title->setPalette(band);
    setInks(title, role(Tk::onScheme));
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setContentsMargins(16, 14, 16, 14);
    title->setIndent(title->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2);
    column->addWidget(title);
    auto* labels = new QHBoxLayout;
    labels->setContentsMargins(0, 12, 0, 12);
    labels->addStretch(1);
    //% "Red side"
    const QString redSide = qtTrId("board_demo_red_side");
    //% "Black side"
    const QString blackSide = qtTrId("board_demo_black_side");
    redLabel_ = new TurnLabel(QStringLiteral("● ") + redSide, true, this);
    blackLabel_ = new TurnLabel(QStringLiteral("● ") + blackSide, false, this);
    labels->addWidget(redLabel_);
    labels->addSpacing(24);
    labels->addWidget(blackLabel_);
    labels->addStretch(1);
    column->addLayout(labels);

    frame_ = new XiangqiWoodBoardFrame(this);
    auto* boardRow = new QHBoxLayout;
    boardRow->setContentsMargins(16, 0, 16, 0);
    boardRow->addWidget(frame_);
    column->addLayout(boardRow, 1);
    // Each call stores the new grid, which painting and hit tests both read. The layer is created
    // once, as a child of the frame, and handed back on later calls.
    frame_->setGridLayerBuilder([this](const GridRect& g, QWidget* frame) -> QWidget* {
        grid_ = g;
        if (!layer_) layer_ = new Layer(this, frame);
        layer_->update();
        return layer_;
    });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 16, 0, 0);
    buttons->addStretch(1);
    undo_ = new PillButton(QStringLiteral("↶  ") + /*% "Undo" */ qtTrId("local_play_undo"), role(Tk::onScheme, 0x1F / 255.0), this);
    newGame_ = new PillButton(QStringLiteral("⟳  ") + /*% "Reset" */ qtTrId("common_reset"), role(Tk::noticeRed, 51 / 255.0), this);
    buttons->addWidget(undo_);
    buttons->addSpacing(16);
    buttons->addWidget(newGame_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(undo_, &QPushButton::clicked, this, [this] {
        // The pieces are read again only if the bridge took a move back.
        if (bridge_->undo()) syncPieces();
    });
    connect(newGame_, &QPushButton::clicked, this, [this] {
        bridge_->reset();
        syncPieces();
        lastFrom_.reset();
        lastTo_.reset();
        if (layer_) layer_->update();
    });

    // Rises from 0 to 1 and falls back within four seconds, and a loop count of -1 repeats it
    // until stopped.
    glow_.setDuration(4000);
    glow_.setStartValue(0.0);
    glow_.setKeyValueAt(0.5, 1.0);
    glow_.setEndValue(0.0);
    glow_.setLoopCount(-1);
    connect(&glow_, &QVariantAnimation::valueChanged, this, [this] {
        // The animation keeps running throughout, but it costs a repaint only while a side is in
        // check.
        if (layer_ && bridge_->isInCheck()) layer_->update();
    });
    glow_.start();
    bridge_->reset();
    // Has to come after both labels exist, because syncPieces ends by refreshing them.
    syncPieces();
    resize(480, 760);
}

// Stopped while the members its callback reads are still alive.
WoodBoardDemoPage::~WoodBoardDemoPage() { glow_.stop(); }

bool WoodBoardDemoPage::redToMove() const { return bridge_->sideToMove() == Side::red; }

QPointF WoodBoardDemoPage::cellCentre(WoodBoardCell cell) const { return grid_.point(cell.col, cell.row); }

// The pointer leads into pieces_ and is valid only until syncPieces replaces the list; it is null
// for an empty cell.
const WoodBoardPiece* WoodBoardDemoPage::pieceAt(WoodBoardCell cell) const {
    for (const auto& p : pieces_)
        if (p.cell == cell) return &p;
    return nullptr;
}

// Rebuilds the list from the bridge, cell by cell. The bridge takes row before column, while the
// page's cells store column first.
void WoodBoardDemoPage::syncPieces() {
    QList<WoodBoardPiece> next;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 9; ++col) {
            const auto bp = bridge_->pieceAt(row, col);
            if (!bp) continue;
            WoodBoardPiece piece;
            piece.letter = pieceLetter(bp->type);
            piece.red = bp->side == Side::red;
            piece.cell = {col, row};
            // A piece unchanged in kind, side and cell keeps its id. One that has moved matches
            // nothing and gets a new id; row and column keep ids made in the same pass distinct.
            for (const auto& old : pieces_)
                if (old.letter == piece.letter && old.red == piece.red && old.cell == piece.cell) {
                    piece.id = old.id;
                    break;
                }
            if (piece.id.isEmpty())
                piece.id = QStringLiteral("piece_%1_%2_%3").arg(row).arg(col).arg(QDateTime::currentMSecsSinceEpoch() * 1000);
            next.append(piece);
        }
    pieces_ = next;
    refreshLabels();
    if (layer_) layer_->update();
}

void WoodBoardDemoPage::refreshLabels() {
    // The cast relies on the constructor having created both labels as TurnLabel.
    static_cast<TurnLabel*>(redLabel_)->setActive(redToMove());
    static_cast<TurnLabel*>(blackLabel_)->setActive(!redToMove());
}

void WoodBoardDemoPage::selectCell(WoodBoardCell cell) {
    // Selection and targets are always set together, since taps and drops test targets_ to decide
    // whether a move is allowed. A piece without legal moves is still selected, with an empty
    // list.
    selected_ = cell;
    targets_.clear();
    for (const auto& t : bridge_->legalMovesFrom(cell.row, cell.col)) targets_.append({t.col, t.row});
    if (layer_) layer_->update();
}

void WoodBoardDemoPage::clearSelection() {
    selected_.reset();
    targets_.clear();
    if (layer_) layer_->update();
}

void WoodBoardDemoPage::tryMove(WoodBoardCell from, WoodBoardCell to) {
    // A refused move only drops the selection; the last-move highlight stays on the earlier move.
    if (!bridge_->makeMoveDetailed(from.row, from.col, to.row, to.col)) {
        clearSelection();
        return;
    }
    lastFrom_ = from;
    lastTo_ = to;
    clearSelection();
    QPointer<WoodBoardDemoPage> self(this);
    // The bridge has already moved on, while pieces_ and the labels show the old position until
    // this fires. If the page is destroyed first, nothing runs.
    QTimer::singleShot(10, this, [self] {
        if (self) self->syncPieces();
    });
}

void WoodBoardDemoPage::tapPiece(const WoodBoardPiece& piece) {
    // The order decides the meaning: a second tap deselects, a tap on a legal target captures, a
    // tap on the mover's own piece selects it, and anything else clears. tryMove takes its cells
    // by value, so clearing selected_ inside it does not affect them.
    if (selected_ && *selected_ == piece.cell) return clearSelection();
    if (selected_ && targets_.contains(piece.cell)) return tryMove(*selected_, piece.cell);
    if (piece.red == redToMove()) return selectCell(piece.cell);
    clearSelection();
}

void WoodBoardDemoPage::tapGrid(QPointF gridPoint) {
    const double cw = grid_.cellWidth(), ch = grid_.cellHeight();
    // Written as negations so that NaN is refused along with zero and negative sizes, before the
    // divisions below.
    if (!(cw > 0) || !(ch > 0)) return;
    // Snaps to the nearest crossing: with 40-pixel cells, x = 95 gives 2.4 and so column 2. A tap
    // at -15 still counts as column 0, while -25 rounds to -1 and is dropped.
    const int col = int(std::round(gridPoint.x() / cw));
    const int row = int(std::round(gridPoint.y() / ch));
    if (col < 0 || col > 8 || row < 0 || row > 9) return;
    const WoodBoardCell cell{col, row};
    if (selected_ && targets_.contains(cell)) return tryMove(*selected_, cell);
    clearSelection();
}

}  // namespace pelvaro

#include "moc_wood_board_demo_page.cpp"
