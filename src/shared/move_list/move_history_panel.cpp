/*
 * Shows a game's moves in a scrolling, hand-drawn list with a header for navigation and autoplay,
 * in one of three forms: a strip of pairs, rows, or a compact grid. The panel owns the params and
 * the canvas reads them live, so a change goes through setParams, which rebuilds what depends on
 * it and then has the canvas lay itself out. Taps, buttons and the autoplay timer do not move the
 * current index themselves; they report a wanted index through onMoveSelected, and the shown move
 * changes when setParams brings the new one. The panel's background is a picture made under a key,
 * so it can be prepared before the panel is shown.
 */
#include "shared/move_list/move_history_panel.h"

#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shared/move_list/move_list_controls.h"
#include "shared/move_list/move_position_preview.h"
#include "shared/move_list/move_quality.h"
#include "shared/move_list/variation_panel.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QCache>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace pelvaro {

namespace {

// Layout units of these views in the app's design units.
qreal u(qreal v) { return sr(v * 2.2); }

AppVisualStyle styleOf(const QObject* view) { return moveListStyleOf(view); }

}  // namespace

// Draws the glyph file at the wanted pixel size and recolours it, keeping the result under file,
// size and colour. An unknown type or a size of zero or less gives a null image. A file that does
// not load gives a transparent one, which is cached like any other.
QImage tintedPieceGlyph(PieceType type, Side side, int pixelSize, const QColor& color) {
    // Process-wide: pixels of read-only assets only.
    static QCache<QString, QImage> cache(4096);
    const std::optional<QString> asset = pieceGlyphAsset(type, side);
    if (!asset || pixelSize <= 0) return {};
    // HexArgb keeps the alpha in the key, so two colours that differ only in opacity do not share
    // a picture.
    const QString key = *asset + u'@' + QString::number(pixelSize) + u'#' + color.name(QColor::HexArgb);
    if (QImage* hit = cache.object(key)) return *hit;
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(assetPath(*asset));
    if (renderer.isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, pixelSize, pixelSize));
        // SourceIn keeps the alpha already drawn and replaces its colour, so the glyph's shape and
        // smooth edges stay and its own colours do not matter.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    // The cost is in KiB: a 64 pixel glyph takes 64 * 64 * 4 / 1024 = 16 of the 4096. QCache owns
    // the copy it is given and may delete it at once if it does not fit, so the function returns
    // its own image and not the cached pointer.
    cache.insert(key, new QImage(image), qMax(1, pixelSize * pixelSize * 4 / 1024));
    return image;
}

// The drawn list of all three layouts; sized to its content.
class MoveListCanvas : public QWidget {
public:
    // Made without a parent; the scroll area takes it over in setWidget, and parentWidget() is the
    // viewport from then on.
    explicit MoveListCanvas(MoveHistoryPanel* panel) : QWidget(nullptr), panel_(panel) {
        setObjectName(QStringLiteral("moveListCanvas"));
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::PointingHandCursor);
    }

    const MoveHistoryPanel::Params& params() const { return panel_->params_; }
    int count() const { return int(params().moves.size()); }
    int pairs() const { return movePairCount(count()); }
    // True for the strip alone. A panel that would be a strip turns to rows when eventFilter finds
    // it tall enough and sets tallRows_.
    bool horizontal() const { return !params().vertical && !params().compact && !panel_->tallRows_; }
    // A strip's pair: its two moves at their row height, however tall the box.
    qreal pairHeight() const { return std::min<qreal>(height() - u(4), 2 * rowHeight() + u(3)); }

    // Room for a switcher where lines part.
    qreal pairWidth() const { return u(118) + (panel_->chips_.isEmpty() ? 0 : u(30)); }
    qreal rowHeight() const { return u(34); }
    qreal compactLine() const { return u(28); }
    // Measured on the viewport, not on the canvas, whose own size is the result of relayout. The
    // floor keeps a usable size before the viewport has one.
    qreal viewHeight() const { return qMax<qreal>(u(40), parentWidget() ? parentWidget()->height() : height()); }
    qreal viewWidth() const { return qMax<qreal>(u(80), parentWidget() ? parentWidget()->width() : width()); }

    // Must run after any change to the moves, the form, the switchers or the viewport. The compact
    // grid puts two pairs on a line: 7 moves are 4 pairs and so 2 lines. The switchers are placed
    // last because their cells are computed from the size set here.
    void relayout() {
        if (horizontal())
            setFixedSize(int(std::ceil(pairs() * (pairWidth() + u(4)) + u(4))), int(viewHeight()));
        else if (!horizontal() && !params().compact)
            setFixedSize(int(viewWidth()), int(std::ceil(pairs() * (rowHeight() + u(2)) + u(4))));
        else
            setFixedSize(int(viewWidth()), int(std::ceil(((pairs() + 1) / 2) * (compactLine() + u(2)) + u(4))));
        placeChips();
        update();
    }

    // The switchers sit at the right of their cells, left of the quality icon.
    void placeChips() {
        for (auto it = panel_->chips_.constBegin(); it != panel_->chips_.constEnd(); ++it) {
            VariationPanel* chip = it.value();
            const QRectF cell = cellRect(it.key());
            const QSize hint = chip->sizeHint();
            // The room for the quality icon has to equal the one paintCell reserves, or the
            // switcher would cover the icon or the text.
            const qreal right = cell.right() - (panel_->qualityOf(it.key()) ? u(2) + u(19.8) * 0.8 + u(4) : u(4));
            chip->setGeometry(QRectF(right - hint.width(), cell.center().y() - hint.height() / 2.0, hint.width(),
                                     hint.height())
                                  .toRect());
        }
    }
    // The width paintCell leaves free for the switcher of move i, with a small gap; 0 where the
    // move has none.
    qreal chipWidth(int i) const {
        const auto it = panel_->chips_.constFind(i);
        return it == panel_->chips_.constEnd() ? 0 : it.value()->sizeHint().width() + u(2);
    }

    // The box of pair p.
    QRectF pairRect(int p) const {
        if (horizontal())
            return QRectF(u(4) + p * (pairWidth() + u(4)), (height() - pairHeight()) / 2, pairWidth(), pairHeight());
        if (!params().compact)
            return QRectF(u(2), u(2) + p * (rowHeight() + u(2)), width() - u(4), rowHeight());
        // Two columns with 2 pixels between them: in a width of 300 each is 149 wide, and the
        // second runs from 151 to 300.
        const qreal half = width() / 2 - 1;
        return QRectF((p % 2) * (half + 2), u(2) + (p / 2) * (compactLine() + u(2)), half, compactLine());
    }

    // Painting, hit testing and switcher placement share this one geometry. Move i belongs to pair
    // i / 2, and odd indexes are the second move. The strip stacks the two moves; the other forms
    // set them side by side after the number column.
    QRectF cellRect(int i) const {
        const QRectF pair = pairRect(i / 2);
        const bool second = i % 2;
        if (horizontal()) {
            // At least 1, so a strip squeezed almost flat does not yield cells of negative height.
            const qreal h = qMax<qreal>(1, (pair.height() - u(3)) / 2);
            return QRectF(pair.left(), second ? pair.bottom() - h : pair.top(), pair.width(), h);
        }
        // paintEvent computes the same width for the numbers it draws; change both together, or
        // numbers and moves overlap.
        const qreal numberWidth = qMax(u(28), numberColumnWidth());
        const qreal w = (pair.width() - numberWidth) / 2;
        return QRectF(pair.left() + numberWidth + (second ? w : 0), pair.top(), w, pair.height());
    }

    void loadPaintFonts() const {
        // Only the faces this list's form draws: each loaded face maps its file.
        const Fonts f = paintFonts();
        // The compact form draws the selected move in moveBold and the others in compactMove. The
        // other forms use `move` for character marks and moveBold for the notation.
        if (params().compact) loadFonts({f.number, f.moveBold, f.compactMove});
        else loadFonts({f.number, f.move, f.moveBold});
    }

    // Measures the highest pair number with its dot, so the column grows with the game. The strip
    // has no such column, as each of its cells carries its own number.
    qreal numberColumnWidth() const {
        if (horizontal()) return 0;
        const QFontMetricsF m(numberFont());
        return m.horizontalAdvance(QString::number(pairs()) + u'.') + u(6);
    }

    // The style hint guides Qt's choice of a substitute when the wanted family is not found; it
    // does not change a family that is.
    QFont numberFont() const {
        QFont f = AppFonts::textFont(u(12.5), QFont::Bold);
        f.setStyleHint(QFont::Monospace);
        return f;
    }
    QFont moveFont(bool bold) const {
        QFont f = AppFonts::textFont(u(13.5), bold ? QFont::Bold : QFont::DemiBold);
        f.setStyleHint(QFont::Monospace);
        return f;
    }

    // Gives -1 for the number column, the gaps and an empty list. QRectF counts its edges as
    // inside, so on an edge shared by two cells the lower index wins.
    int hit(const QPointF& pos) const {
        for (int i = 0; i < count(); ++i)
            if (cellRect(i).contains(pos)) return i;
        return -1;
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Kept in window coordinates, the ones showPreview expects when it places the card.
        if (event->button() == Qt::LeftButton) panel_->lastTapPosition_ = mapTo(window(), event->position().toPoint());
    }
    // The cell is the one under the release, while the position handed on is that of the press. A
    // release outside every cell does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const int i = hit(event->position());
        if (i >= 0) panel_->tapEntry(i, panel_->lastTapPosition_);
    }

    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Its fonts loaded as the page is put in place: a first load is most of its first paint.
        loadPaintFonts();
        (void)numberColumnWidth();
    }

    // Draws the pairs that touch the dirty area: first the pair's ground, then its number or
    // dividing line, then its cells on top. The area is widened by 2 pixels so that smoothed edges
    // at its border are redrawn too.
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const MoveListColors colors = moveListColorsOf(this);
        const QRectF dirty = QRectF(event->rect()).adjusted(-2, -2, 2, 2);
        // Fonts and their metrics once a paint, not once a cell.
        const Fonts fonts = paintFonts();
        const qreal numberWidth = qMax(u(28), numberColumnWidth());
        for (int pair = 0; pair < pairs(); ++pair) {
            const QRectF box = pairRect(pair);
            if (!box.intersects(dirty)) continue;
            // Every other pair gets a faint ground, starting with the first.
            if (pair % 2 == 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(withOpacity(colors.accent, 0.05));
                p.drawRoundedRect(box, u(6), u(6));
            }
            if (horizontal()) {
                // In the strip a thin line separates the two stacked moves, in place of the pair
                // number that the other forms draw.
                p.setPen(QPen(withOpacity(colors.accent, 0.3), qMax<qreal>(0.5, u(0.5))));
                const qreal y = box.center().y();
                p.drawLine(QPointF(box.left() + u(6), y), QPointF(box.right() - u(6), y));
            } else {
                p.setPen(colors.number);
                p.setFont(fonts.number);
                p.drawText(QRectF(box.left(), box.top(), numberWidth - u(4), box.height()),
                           Qt::AlignRight | Qt::AlignVCenter, QString::number(pair + 1) + u'.');
            }
            // The last pair may hold a single move: with 5 moves, pair 2 draws index 4 and stops.
            for (int i = pair * 2; i < qMin(count(), pair * 2 + 2); ++i) paintCell(p, i, colors, fonts);
        }
    }

private:
    // The metrics are built from the fonts beside them, so the fonts must stay declared first.
    // paintFonts gives the four fonts, and the metrics follow from the default initialisers.
    struct Fonts {
        QFont number, move, moveBold, compactMove;
        QFontMetricsF numberMetrics{number}, moveMetrics{move};
    };
    Fonts paintFonts() const {
        return Fonts{numberFont(), moveFont(false), moveFont(true), AppFonts::textFont(u(13.5), QFont::Medium)};
    }

    // A cell's text cut to its box: shaping it is most of a paint, so it is
    // kept until the text, font or room changes.
    const QString& elided(const QString& text, const QFont& font, qreal room) {
        // The separator keeps text, font and room apart in the key, and 17 digits tell any two
        // different widths apart.
        const QString key = text + u'\x1f' + font.key() + u'\x1f' + QString::number(room, 'g', 17);
        if (auto it = elided_.constFind(key); it != elided_.cend()) return *it;
        // Each new width during a resize adds entries, so the store is emptied whole once it
        // passes 1024. That also ends any reference returned earlier; use the result before the
        // next call.
        if (elided_.size() > 1024) elided_.clear();
        return *elided_.insert(key, QFontMetricsF(font).elidedText(text, Qt::ElideRight, room));
    }

    // Lays the cell out from left to right: `x` moves past the number and the mark, and the
    // notation gets the room left before the switcher and the quality icon. The index must be
    // within the moves.
    void paintCell(QPainter& p, int i, const MoveListColors& colors, const Fonts& fonts) {
        const MoveHistoryEntry& e = params().moves[i];
        const QRectF cell = cellRect(i);
        // A current index of -1, the start position, matches no cell, so nothing is selected.
        const bool selected = params().currentIndex && *params().currentIndex == i;
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(colors.accent, 0.2));
            p.drawRoundedRect(cell.adjusted(u(1), u(1), -u(1), -u(1)), u(5), u(5));
        }
        QColor sideColor = e.isRed ? colors.red : colors.black;
        // On the selection's tint the side's colour is deepened or lightened until it reads.
        if (selected) {
            const QColor card = styleCardColor(1.0, styleOf(this));
            const QColor tint = colors.accent;
            // The ground as it looks under the text: the card with the selection's 20% tint over
            // it. A channel of 250 under a tint of 50 gives 200 + 10 = 210. Keep these shares
            // equal to the opacity used for the selection above.
            const QColor under(int(card.red() * 0.8 + tint.red() * 0.2), int(card.green() * 0.8 + tint.green() * 0.2),
                               int(card.blue() * 0.8 + tint.blue() * 0.2));
            sideColor = legibleOn(sideColor, under, 3.6);
        }
        const bool compact = params().compact;
        qreal x = cell.left() + u(6);
        const qreal cy = cell.center().y();
        if (!compact && horizontal()) {
            // The entry's own move number; rows carry it once, in the pair's number column.
            p.setPen(colors.number);
            p.setFont(fonts.number);
            const QString number = QString::number(e.moveNumber) + QStringLiteral(". ");
            const qreal w = fonts.numberMetrics.horizontalAdvance(number);
            p.drawText(QRectF(x, cell.top(), w, cell.height()), Qt::AlignLeft | Qt::AlignVCenter, number);
            x += w;
        }
        // Bounded by the cell's height, because the strip's cells shrink with a low panel.
        const qreal iconSize = qMin(cell.height() - u(4), compact ? u(17) : u(19));
        const PieceMark mark = pieceMarkFor(e);
        const Side side = e.side.value_or(e.isRed ? Side::red : Side::black);
        const QFont questionFont = AppFonts::textFont(iconSize * 0.7, QFont::Bold);
        switch (mark.kind) {
        case PieceMark::Kind::glyph: {
            // Rendered in device pixels and drawn into a box of logical size, so the glyph stays
            // sharp on a scaled screen: a size of 20.5 at ratio 2 asks for 41 pixels.
            const int px = int(std::ceil(iconSize * devicePixelRatioOf(this)));
            const QImage glyph = tintedPieceGlyph(mark.type, side, px, sideColor);
            p.drawImage(QRectF(x, cy - iconSize / 2, iconSize, iconSize), glyph);
            x += iconSize;
            if (mark.question) {
                p.setPen(sideColor);
                p.setFont(questionFont);
                const qreal w = QFontMetricsF(questionFont).horizontalAdvance(u'?');
                p.drawText(QRectF(x, cell.top(), w, cell.height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("?"));
                x += w;
            }
            x += u(1) + u(2);
            break;
        }
        case PieceMark::Kind::lonelyQuestion: {
            const QFont f = AppFonts::textFont(iconSize, QFont::Bold);
            p.setPen(sideColor);
            p.setFont(f);
            // Centred in a box as wide as an icon, so the notation after it starts about where it
            // does beside a glyph.
            p.drawText(QRectF(x, cell.top(), iconSize, cell.height()), Qt::AlignCenter, QStringLiteral("?"));
            x += iconSize + u(3);
            break;
        }
        case PieceMark::Kind::character:
            // The compact grid leaves the character out and shows the notation alone.
            if (!compact) {
                p.setPen(sideColor);
                p.setFont(fonts.move);
                const qreal w = fonts.moveMetrics.horizontalAdvance(mark.character);
                p.drawText(QRectF(x, cell.top(), w, cell.height()), Qt::AlignLeft | Qt::AlignVCenter, mark.character);
                x += w + u(3);
            }
            break;
        case PieceMark::Kind::none: break;
        }
        // The compact grid shows no quality icon, and so reserves no room for one.
        const std::optional<QString> quality = compact ? std::nullopt : panel_->qualityOf(i);
        const qreal qualityWidth = (quality ? u(2) + u(19.8) * 0.8 + u(4) : u(4)) + (compact ? 0 : chipWidth(i));
        const QString text = cellNotation(e, compact);
        // Outside the compact grid the notation is bold whether selected or not; in the grid, bold
        // marks the selection.
        const QFont& f = compact && !selected ? fonts.compactMove : fonts.moveBold;
        p.setFont(f);
        p.setPen(sideColor);
        // The width is held at 0 or more, since the mark, switcher and icon together can exceed a
        // narrow cell.
        const QRectF textBox(x, cell.top(), qMax<qreal>(0, cell.right() - qualityWidth - x), cell.height());
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, elided(text, p.font(), textBox.width()));
        if (quality) {
            const qreal size = u(19.8) * 0.8;
            p.setPen(moveQualityColor(*quality).value_or(colors.number));
            p.setFont(AppFonts::iconFont(size));
            p.drawText(QRectF(cell.right() - size - u(4), cell.top(), size, cell.height()), Qt::AlignCenter,
                       iconGlyph(moveQualityIcon(*quality)));
        }
    }

    MoveHistoryPanel* panel_;
    // Texts already cut to width, by text, font and room; see elided().
    QHash<QString, QString> elided_;
};

// Builds the header, the scroll area and the canvas, then runs setParams with a copy of the params
// it already holds to fill in texts and sizes. Everything setParams touches must exist before that
// call.
MoveHistoryPanel::MoveHistoryPanel(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("moveHistoryPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(u(1)), int(u(1)), int(u(1)), int(u(1)));
    column->setSpacing(0);
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("moveListHeader"));
    column->addWidget(header_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("moveList"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The canvas fixes its own size in relayout; a resizable widget would be stretched to the
    // viewport instead.
    scroll_->setWidgetResizable(false);
    // Its ground and gold bars (the strip's thin one too) come from the application's sheet.
    useThinScrollBars(scroll_);
    canvas_ = new MoveListCanvas(this);
    scroll_->setWidget(canvas_);
    // The canvas depends on the viewport's size, which also changes when a scroll bar comes or
    // goes, so the viewport is watched and not only the panel.
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);
    // Lies over the viewport without being in a layout; eventFilter gives it its geometry.
    empty_ = new QLabel(scroll_);
    empty_->setObjectName(QStringLiteral("moveListEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    autoplayTimer_ = new QTimer(this);
    autoplayTimer_->setObjectName(QStringLiteral("autoplayTimer"));
    connect(autoplayTimer_, &QTimer::timeout, this, &MoveHistoryPanel::autoplayTick);
    rebuildHeader();
    setParams(params_);
    lastMoveCount_ = int(params_.moves.size());
    // The mutable lambda carries its own copy of this flag. std::exchange returns the old value,
    // so the first call sees false and stops, and later calls rebuild. The header has to be
    // rebuilt by hand there, as setParams with unchanged params would leave it as it is.
    bool built = false;
    followLookAndLanguage(this, [this, built]() mutable {
        if (!std::exchange(built, true)) return;  // just built with these
        rebuildHeader();
        setParams(params_);
    });
    // First scroll-follow after the first frame.
    QTimer::singleShot(0, this, [this] {
        // With a title the list opens at its end, otherwise at the current move, or at the start
        // when there is none or it is -1. The panel is the timer's context, so nothing runs if it
        // is destroyed first.
        if (params_.moves.isEmpty()) return;
        if (params_.showTitle)
            scrollToEnd();
        else if (params_.currentIndex && *params_.currentIndex >= 0)
            scrollToEntry(*params_.currentIndex);
        else
            scrollToStart();
    });
}

// Closes the preview along with the panel whose moves it shows.
MoveHistoryPanel::~MoveHistoryPanel() {
    autoplayTimer_->stop();
    closePreview();
}

// With no localisation table loaded, the texts are not Vietnamese.
bool MoveHistoryPanel::vietnamese() const {
    const AppLocalizations* table = AppLocalizations::current();
    return table && table->isVietnamese();
}

// Passes on an unchanged direction only when the design scale has moved since the header was
// built. The change is made on a copy, because setParams finds what changed by comparing with
// params_.
void MoveHistoryPanel::setVertical(bool vertical) {
    if (params_.vertical == vertical && headerScale_ == u(1)) return;
    Params params = params_;
    params.vertical = vertical;
    setParams(std::move(params));
}

// The one way new data enters. It compares old and new, replaces the params, then refreshes in an
// order that matters: the header before its texts, the switchers before the layout, the layout
// before the scrolling.
void MoveHistoryPanel::setParams(Params params) {
    const std::optional<int> previousIndex = params_.currentIndex;
    // The switchers depend on the lines and the number of moves, not on the shown move.
    const bool linesChanged = params.variations != params_.variations ||
                              params.currentVariationId != params_.currentVariationId ||
                              params.moves.size() != params_.moves.size() || params.compact != params_.compact ||
                              !choicesBuilt_;
    const bool layoutChanged = params.vertical != params_.vertical || params.compact != params_.compact ||
                               params.showTitle != params_.showTitle || params.showAutoplay != params_.showAutoplay ||
                               headerScale_ != u(1);  // a header built at another window size keeps its fonts
    // Every comparison with the old params has to stand above this line.
    params_ = std::move(params);
    // Comes before the texts below, since it replaces the labels they are written to.
    if (layoutChanged) rebuildHeader();
    const int n = int(params_.moves.size());
    const MoveListColors colors = moveListColorsOf(this);
    empty_->setText(moveListEmptyText(vietnamese()));
    QFont italic = AppFonts::textFont(u(13));
    italic.setItalic(true);
    empty_->setFont(italic);
    setTextColour(empty_, withOpacity(colors.number, 0.7));
    empty_->setVisible(n == 0);
    fitScrollBars();
    if (title_) title_->setText(moveListTitle(vietnamese()));
    if (badge_) badge_->setText(moveCountBadgeText(n, vietnamese()));
    // Absent in the compact form and in the form with a title.
    if (counter_) {
        counter_->setText(moveCounterText(params_.currentIndex, n));
        // Room for the widest value of this many moves ("88/88"), so no value is cut.
        const QString digits(QString::number(n).size(), u'8');
        // For 120 moves this measures "888/888". The counter thus keeps its width while stepping,
        // and the buttons beside it do not shift.
        const int widest = QFontMetrics(counter_->font()).horizontalAdvance(digits + u'/' + digits);
        counter_->setFixedWidth(qMax(int(u(52)), widest + int(u(8))));
        fitNavigation();
    }
    // Before relayout, because a pair in the strip is wider once any switcher exists, and relayout
    // also puts the new switchers in place.
    if (linesChanged) rebuildChoices();
    choicesBuilt_ = true;
    refreshAutoplayControls();
    canvas_->relayout();
    update();
    // Scroll-follow of a rebuild.
    if (n > lastMoveCount_) {
        if (params_.showTitle)
            QTimer::singleShot(0, this, [this] { scrollToEnd(); });
        else if (params_.currentIndex && *params_.currentIndex >= 0)
            scrollToEntry(*params_.currentIndex);
    } else if (params_.currentIndex && params_.currentIndex != previousIndex) {
        // Reached when the list has not grown but another move is current. An index of -1 is
        // clamped to the start by scrollToEntry.
        scrollToEntry(*params_.currentIndex);
    }
    lastMoveCount_ = n;
}

// Builds the header for the present form. The badge and the counter are left without text here;
// each caller goes on to the part of setParams that fills them.
void MoveHistoryPanel::rebuildHeader() {
    // Remembered so that setParams and setVertical can tell when fonts and sizes fixed here no
    // longer match the scale.
    headerScale_ = u(1);
    // A widget refuses a second layout while it has one, so the old one goes before a new one is
    // made.
    delete header_->layout();
    for (QObject* child : header_->children())
        if (child->isWidgetType()) delete child;
    // The rest of the panel tests these pointers to learn which controls the header has, so each
    // is cleared before the branches below set the ones they build.
    title_ = badge_ = counter_ = nullptr;
    navButtons_.clear();
    playButton_ = nullptr;
    speedButton_ = nullptr;
    intervalSlider_ = nullptr;
    intervalLabel_ = nullptr;
    header_->setVisible(!params_.compact);
    if (params_.compact) return;
    const MoveListColors colors = moveListColorsOf(this);
    const QColor text = styleTextColor(styleOf(this));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(int(u(10)), int(u(5)), int(u(8)), int(u(5)));
    row->setSpacing(int(u(4)));
    // A header with a title carries just the title and the count: the branch returns before
    // navigation and autoplay are built.
    if (params_.showTitle) {
        title_ = new QLabel(moveListTitle(vietnamese()), header_);
        title_->setObjectName(QStringLiteral("moveListTitle"));
        title_->setFont(AppFonts::textFont(u(14), QFont::Bold));
        setTextColour(title_, text);
        badge_ = new QLabel(header_);
        badge_->setObjectName(QStringLiteral("moveCountBadge"));
        badge_->setFont(AppFonts::textFont(u(11.5), QFont::DemiBold));
        setTextColour(badge_, text);
        // The padding holds the 1 px border and a framed label's indent of half an "x" (one pixel more
        // after the text), as the box model gave it.
        const int across = int(u(8)) + 1 + QFontMetrics(badge_->font()).horizontalAdvance(u'x') / 2;
        const int down = int(u(1.5)) + 1;
        setSurface(badge_, {ThemeToken::styleAccent, ThemeToken::styleAccent, std::nullopt, qreal(int(u(9))), -1, -1,
                            QMargins(across, down, across + 1, down)});
        setSurfaceColours(badge_, {withOpacity(colors.accent, 0.18), QColor(), QColor(), withOpacity(colors.accent, 0.5)});
        row->addWidget(title_);
        row->addStretch(1);
        row->addWidget(badge_);
        return;
    }
    // The inner lambda copies `action`, since it outlives this call. The button is also listed in
    // navButtons_, through which fitNavigation narrows it.
    auto button = [&](uint icon, MoveNavigation action, const char* name) {
        auto* b = new ReplayIconButton(icon, [this, action] { navigate(action); }, header_);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(int(u(30)), int(u(26)));
        navButtons_ << b;
        return b;
    };
    QHBoxLayout* navRow = row;
    if (params_.vertical) {
        // Two rows: navigation, then the autoplay controls.
        delete row;
        // The single row already occupied the header's layout, so it had to be deleted before this
        // one could be installed.
        auto* rows = new QVBoxLayout(header_);
        rows->setContentsMargins(int(u(8)), int(u(4)), int(u(8)), int(u(4)));
        rows->setSpacing(int(u(3)));
        navRow = new QHBoxLayout;
        navRow->setSpacing(int(u(4)));
        rows->addLayout(navRow);
        if (params_.showAutoplay) {
            auto* second = new QHBoxLayout;
            second->setSpacing(int(u(6)));
            rows->addLayout(second);
            playButton_ = new ReplayIconButton(MaterialIcon::playArrowRounded, [this] { toggleAutoplay(); }, header_);
            playButton_->setObjectName(QStringLiteral("autoplayButton"));
            playButton_->setFixedSize(int(u(28)), int(u(28)));
            playButton_->setRound(true);
            intervalSlider_ = new QSlider(Qt::Horizontal, header_);
            intervalSlider_->setObjectName(QStringLiteral("autoplaySlider"));
            intervalSlider_->setRange(0, 9);
            intervalSlider_->setPageStep(1);
            // The app's slider in the list's accent: a faint track, the knob solid.
            useSheetControlColors(intervalSlider_, colors.accent, colors.accent, QColor(Qt::transparent));
            // The slider counts steps from 0 to 9, and the seconds are derived from the step.
            // refreshAutoplayControls moves the slider with its signals blocked, so this runs for
            // the user's changes.
            connect(intervalSlider_, &QSlider::valueChanged, this,
                    [this](int step) { setAutoplayInterval(autoplaySecondsForStep(step)); });
            intervalLabel_ = new QLabel(header_);
            intervalLabel_->setObjectName(QStringLiteral("autoplayInterval"));
            intervalLabel_->setFont(AppFonts::textFont(u(12.5), QFont::Bold));
            intervalLabel_->setMinimumWidth(int(u(36)));
            setTextColour(intervalLabel_, text);
            second->addWidget(playButton_);
            second->addWidget(intervalSlider_, 1);
            second->addWidget(intervalLabel_);
        }
    }
    // In the vertical form the first row has been deleted, so `row` must point to the navigation
    // row before it is used again.
    row = navRow;
    row->addStretch(1);
    row->addWidget(button(MaterialIcon::firstPage, MoveNavigation::first, "moveFirst"));
    row->addWidget(button(MaterialIcon::chevronLeft, MoveNavigation::previous, "movePrevious"));
    counter_ = new QLabel(header_);
    counter_->setObjectName(QStringLiteral("moveCounter"));
    counter_->setAlignment(Qt::AlignCenter);
    counter_->setFont(AppFonts::textFont(u(13), QFont::Bold));
    counter_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setTextColour(counter_, text);
    row->addWidget(counter_);
    row->addWidget(button(MaterialIcon::chevronRight, MoveNavigation::next, "moveNext"));
    row->addWidget(button(MaterialIcon::lastPage, MoveNavigation::last, "moveLast"));
    // On one row the interval is chosen with a speed button; the vertical form has the slider and
    // its label instead.
    if (params_.showAutoplay && !params_.vertical) {
        auto* divider = new QWidget(header_);
        divider->setFixedSize(1, int(u(20)));
        setSurface(divider, {ThemeToken::styleAccent, ThemeToken::styleAccent, std::nullopt, 0, -1, 0});
        setSurfaceColours(divider, {withOpacity(colors.accent, 0.35)});
        row->addSpacing(int(u(3)));
        row->addWidget(divider);
        row->addSpacing(int(u(3)));
        playButton_ = new ReplayIconButton(MaterialIcon::playArrowRounded, [this] { toggleAutoplay(); }, header_);
        playButton_->setObjectName(QStringLiteral("autoplayButton"));
        playButton_->setFixedSize(int(u(26)), int(u(26)));
        playButton_->setRound(true);
        speedButton_ = new AutoplaySpeedButton(autoplayInterval_, [this](double v) { setAutoplayInterval(v); }, header_);
        speedButton_->setFixedSize(int(u(62)), int(u(24)));
        row->addWidget(playButton_);
        row->addWidget(speedButton_);
    }
    row->addStretch(1);
    // The controls are new, while the interval and the playing state live on in the panel. Without
    // this a rebuild during playback would show the play icon.
    refreshAutoplayControls();
}

// Reports the target and leaves params_ alone; the counter and the selection change when the owner
// answers with setParams.
void MoveHistoryPanel::navigate(MoveNavigation action) {
    const std::optional<int> target = navigationTarget(action, params_.currentIndex, int(params_.moves.size()));
    if (target && params_.onMoveSelected) params_.onMoveSelected(*target);
}

// For a tap without a position of its own: the last one recorded is used.
void MoveHistoryPanel::tapEntry(int index) { tapEntry(index, lastTapPosition_); }

void MoveHistoryPanel::tapEntry(int index, QPoint windowPos) {
    if (index < 0 || index >= params_.moves.size()) return;
    lastTapPosition_ = windowPos;
    // Opened before the selection is reported, so the card is made from the moves as they were
    // tapped, before the callback can replace them.
    if (params_.previewOnTap) showPreview(index);
    if (params_.onMoveSelected) params_.onMoveSelected(index);
}

// ---- line switchers ----

void MoveHistoryPanel::rebuildChoices() {
    QHash<int, QList<VariationChoice>> next;
    if (params_.variations && params_.currentVariationId && !params_.variations->isEmpty()) {
        for (int i = 0; i < params_.moves.size(); ++i) {
            QList<VariationChoice> c = variationChoicesAt(*params_.variations, *params_.currentVariationId, i);
            // A single choice leaves nothing to switch, so a switcher needs at least two.
            if (c.size() >= 2) next.insert(i, std::move(c));
        }
    }
    // Keep a switcher whose choices did not change, so an open menu survives.
    for (auto it = chips_.begin(); it != chips_.end();) {
        const auto found = next.constFind(it.key());
        // A switcher goes when the form is compact, when its move no longer has choices, or when
        // they differ. erase returns the next element, so the iterator advances in the other
        // branch alone.
        if (params_.compact || found == next.constEnd() || *found != it.value()->choices()) {
            // Later: the switcher may be the one whose choice led here.
            it.value()->hide();
            it.value()->deleteLater();
            it = chips_.erase(it);
        } else {
            ++it;
        }
    }
    // Stored for the compact form too, so variationChoices still answers there although no
    // switcher exists.
    choices_ = next;
    if (params_.compact) return;
    for (auto it = next.constBegin(); it != next.constEnd(); ++it) {
        // Kept from before with the same choices.
        if (chips_.contains(it.key())) continue;
        auto* chip = new VariationPanel(
            it.value(),
            [this](const QString& id) {
                // The callback is looked up at the time of the choice, because a kept switcher can
                // outlive the params it was made under.
                if (params_.onVariationSelect) params_.onVariationSelect(id);
            },
            params_.onVariationRename ? std::function<void(const QString&, const QString&)>(
                                            [this](const QString& id, const QString& name) {
                                                if (params_.onVariationRename) params_.onVariationRename(id, name);
                                            })
                                      : nullptr,
            canvas_);
        // A child added to a parent that is already visible stays hidden until it is shown.
        chip->show();
        chips_.insert(it.key(), chip);
    }
}

// An index without choices gives an empty list, and below a null pointer.
QList<VariationChoice> MoveHistoryPanel::variationChoices(int index) const { return choices_.value(index); }
VariationPanel* MoveHistoryPanel::variationPanelAt(int index) const { return chips_.value(index); }

// ---- preview ----

void MoveHistoryPanel::showPreview(int index) {
    if (!params_.previewOnTap || index < 0 || index >= params_.moves.size()) return;
    // One preview at a time: an open one is dismissed before the next is made.
    closePreview();
    QWidget* win = window();
    // Where the finger was on this panel: the window may change size while the card is open.
    const QPoint tapOnPanel = mapFrom(win, lastTapPosition_);
    // The close action closes this popup only, not a later one.
    auto holder = std::make_shared<QPointer<PopupOverlay>>();
    // The card needs its close action before the overlay exists, so the action holds a shared slot
    // that is filled once the overlay is made. The slot is a QPointer, which turns null when the
    // overlay is destroyed, and closing then does nothing.
    auto* card = new MovePositionPreview(params_.moves, index, [holder] {
        if (*holder) (*holder)->dismiss();
    }, win);
    card->setFixedSize(kPreviewCardWidth, kPreviewCardHeight);
    previewOverlay_ = new PopupOverlay(this, card);
    *holder = previewOverlay_;
    // The position is a function and not a point, so it can be worked out again from where the
    // panel then lies in the window. If the panel is gone, the card stays where it is.
    previewOverlay_->placeCard([self = QPointer<MoveHistoryPanel>(this), card, tapOnPanel] {
        if (!self) return card->pos();
        const QPoint area = previewAreaTopLeft(self->window()->size(), self->mapTo(self->window(), tapOnPanel));
        // Centres the card in the preview area by adding half the difference of their sizes.
        return area + QPoint((kPreviewAreaWidth - kPreviewCardWidth) / 2, (kPreviewAreaHeight - kPreviewCardHeight) / 2);
    });
}

// Does nothing when no preview is open, so callers need not ask first.
void MoveHistoryPanel::closePreview() {
    if (previewOverlay_) previewOverlay_->dismiss();
    previewOverlay_ = nullptr;
}

MovePositionPreview* MoveHistoryPanel::preview() const {
    // showPreview puts a MovePositionPreview into the overlay, which is what makes the cast valid.
    return previewOverlay_ ? static_cast<MovePositionPreview*>(previewOverlay_->card()) : nullptr;
}

QRect MoveHistoryPanel::previewGeometry() const {
    return previewOverlay_ ? previewOverlay_->card()->geometry() : QRect();
}

// ---- autoplay ----

int MoveHistoryPanel::autoplayPeriodMs() const { return pelvaro::autoplayPeriodMs(autoplayInterval_); }
QString MoveHistoryPanel::intervalText() const { return autoplayIntervalText(autoplayInterval_); }

void MoveHistoryPanel::toggleAutoplay() {
    if (autoplaying_)
        stopAutoplay();
    else
        startAutoplay();
}

// autoplayStart decides from the current index and the number of moves whether playback can begin
// and whether it first jumps to another move.
void MoveHistoryPanel::startAutoplay() {
    const AutoplayStart start = autoplayStart(params_.currentIndex, int(params_.moves.size()));
    if (!start.starts) return;
    // -2 stands for no jump, and a jump is reported only from index 0 up. It comes before the
    // timer starts, so the move jumped to is shown for a full period.
    const int jump = start.jumpTo.value_or(-2);
    if (jump >= 0 && params_.onMoveSelected) params_.onMoveSelected(jump);
    autoplaying_ = true;
    restartAutoplayTimer();
    refreshAutoplayControls();
}

void MoveHistoryPanel::stopAutoplay() {
    autoplayTimer_->stop();
    autoplaying_ = false;
    refreshAutoplayControls();
}

void MoveHistoryPanel::restartAutoplayTimer() {
    autoplayTimer_->stop();
    // Starting again counts a full period from now; time already waited is dropped.
    autoplayTimer_->start(scaledPeriodMs(this, autoplayPeriodMs()));
}

void MoveHistoryPanel::autoplayTick() {
    // The step is taken from the current index in the params. An owner that does not answer
    // onMoveSelected with a new index is therefore offered the same move again at the next tick.
    const std::optional<int> next = autoplayStep(params_.currentIndex, int(params_.moves.size()));
    if (!next) {
        stopAutoplay();
        return;
    }
    if (params_.onMoveSelected) params_.onMoveSelected(*next);
}

void MoveHistoryPanel::setAutoplayInterval(double seconds) {
    // An equal value leaves a running timer undisturbed.
    if (qFuzzyCompare(seconds, autoplayInterval_)) return;
    autoplayInterval_ = seconds;
    if (autoplaying_) restartAutoplayTimer();
    refreshAutoplayControls();
}

void MoveHistoryPanel::refreshAutoplayControls() {
    if (playButton_) {
        playButton_->setGlyph(autoplaying_ ? MaterialIcon::pauseRounded : MaterialIcon::playArrowRounded);
        playButton_->setActive(autoplaying_);
    }
    // Set only on a real difference, since the change may have come from this very button.
    if (speedButton_ && !qFuzzyCompare(speedButton_->value(), autoplayInterval_)) speedButton_->setValue(autoplayInterval_);
    if (intervalSlider_) {
        // Without the block, moving the slider would call setAutoplayInterval again and replace an
        // interval lying between two steps by the step's own seconds.
        const QSignalBlocker block(intervalSlider_);
        intervalSlider_->setValue(autoplayStepForSeconds(autoplayInterval_));
    }
    if (intervalLabel_) intervalLabel_->setText(intervalText());
}

QString MoveHistoryPanel::headerTitle() const { return title_ ? title_->text() : QString(); }
QString MoveHistoryPanel::badgeText() const { return badge_ ? badge_->text() : QString(); }
QString MoveHistoryPanel::counterText() const { return counter_ ? counter_->text() : QString(); }
// isHidden() asks whether the label itself was hidden, so the answer is right even before the
// panel is on screen.
bool MoveHistoryPanel::showsEmptyText() const { return !empty_->isHidden(); }
QString MoveHistoryPanel::emptyText() const { return empty_->text(); }

// Looks up in two stages: the index gives a key in qualityKeys, and the key gives the quality in
// qualityByKey. A missing table, a key list shorter than the moves or a key without an entry all
// give none.
std::optional<QString> MoveHistoryPanel::qualityOf(int index) const {
    if (!params_.qualityByKey || !params_.qualityKeys || index < 0 || index >= params_.qualityKeys->size())
        return std::nullopt;
    const auto it = params_.qualityByKey->constFind(params_.qualityKeys->at(index));
    if (it == params_.qualityByKey->constEnd()) return std::nullopt;
    return *it;
}

// In the canvas's coordinates, not the panel's, and grown outward to whole pixels.
QRect MoveHistoryPanel::cellRect(int index) const { return canvas_->cellRect(index).toAlignedRect(); }
QSize MoveHistoryPanel::sizeHint() const {
    return params_.vertical || params_.compact ? QSize(int(u(300)), int(u(360))) : QSize(int(u(520)), stripHeight());
}
QSize MoveHistoryPanel::minimumSizeHint() const { return QSize(int(u(120)), int(u(110))); }

// Glides the bar of the current form's direction to a value, clamped to its range. A new call
// replaces a glide still under way.
void MoveHistoryPanel::animateTo(int value) {
    QScrollBar* bar = canvas_->horizontal() ? scroll_->horizontalScrollBar() : scroll_->verticalScrollBar();
    value = qBound(0, value, bar->maximum());
    scrollTarget_ = value;
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        QEasingCurve ease(QEasingCurve::BezierSpline);
        // An ease-out curve: it sets off at full speed and slows towards the end.
        ease.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        animation_->setEasingCurve(ease);
    }
    animation_->stop();
    // Removes the handler of the previous glide, which may hold the other scroll bar; left in
    // place, it would move that bar as well.
    animation_->disconnect(this);
    connect(animation_, &QVariantAnimation::valueChanged, this, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    // At least 1 ms, even when the animation scale is 0; a scale of 0.5 gives 150 ms.
    animation_->setDuration(qMax(1, int(300 * popupTimingOf(this).animationScale)));
    // Starts from where the bar now stands, so an interrupted glide continues without a jump.
    animation_->setStartValue(bar->value());
    animation_->setEndValue(value);
    animation_->start();
}

void MoveHistoryPanel::scrollToEnd() {
    // Sizes the canvas first, so that the bar's maximum includes moves just added.
    canvas_->relayout();
    QScrollBar* bar = canvas_->horizontal() ? scroll_->horizontalScrollBar() : scroll_->verticalScrollBar();
    animateTo(bar->maximum());
}

void MoveHistoryPanel::scrollToStart() { animateTo(0); }

void MoveHistoryPanel::scrollToEntry(int index) {
    const int n = int(params_.moves.size());
    if (n <= 0) return;
    QScrollBar* bar = canvas_->horizontal() ? scroll_->horizontalScrollBar() : scroll_->verticalScrollBar();
    // The position is proportional and not that of the cell itself: with a maximum of 600 and 30
    // moves, index 15 goes to 300 and the last, 29, to 580.
    animateTo(int(qBound(0.0, double(bar->maximum()) / n * index, double(bar->maximum()))));
}

void MoveHistoryPanel::fitNavigation() {
    // The compact header and the titled one have no navigation to fit.
    if (!counter_ || navButtons_.isEmpty() || !header_->layout()) return;
    // In a tight panel the four buttons narrow, so the counter between them keeps its room.
    const QMargins m = header_->layout()->contentsMargins();
    // The row: stretch, two buttons, the counter, two buttons, [divider, play, speed], stretch.
    int others = counter_->width() + int(u(4)) * 6;
    // The speed button and the play button are made together on the single row, so testing the
    // first covers both. The sum repeats the divider, widths and gaps of rebuildHeader and must
    // change with them.
    if (speedButton_ && !params_.vertical)
        others += 1 + playButton_->width() + speedButton_->width() + int(u(3)) * 2 + int(u(4)) * 3;
    const int room = header_->width() - m.left() - m.right() - others;
    // The rest is shared equally and kept between 17 and 30 units: at a scale of 1, a room of 100
    // gives 25 each, while 60 would give 15 and is raised to 17.
    const int each = qBound(int(u(17)), room / int(navButtons_.size()), int(u(30)));
    for (ReplayIconButton* b : navButtons_) b->setFixedWidth(each);
}

void MoveHistoryPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitNavigation();
}

// The height the strip asks for in sizeHint, and the base from which eventFilter judges whether
// there is room for rows.
int MoveHistoryPanel::stripHeight() const { return int(u(150)); }

// Lets the bar of the scrolling direction appear when needed and shuts the other off. Must run
// again whenever the canvas's horizontal() can change.
void MoveHistoryPanel::fitScrollBars() {
    scroll_->setHorizontalScrollBarPolicy(canvas_->horizontal() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(canvas_->horizontal() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

bool MoveHistoryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        // A strip given room for two more rows shows as rows: its one line of
        // pairs, centred down a taller box, would leave bands above and below.
        const bool tall = height() >= stripHeight() + int(u(68));
        // The test uses the panel's height and not the viewport's, so a scroll bar coming or going
        // cannot flip the form back and forth. At a scale of 1 the change comes at 150 + 68 = 218.
        if (tall != tallRows_) {
            tallRows_ = tall;
            fitScrollBars();
        }
        // Follows the switch of form, as the canvas's size depends on it.
        canvas_->relayout();
        empty_->setGeometry(scroll_->viewport()->geometry());
    }
    // The resize is only observed; the viewport still has to receive it.
    return QWidget::eventFilter(watched, event);
}

// Describes the background by a key and a function that draws it, without drawing anything here.
// Whatever the function depends on must be part of the key, or a stale picture would be reused.
MoveHistoryPanel::BackgroundRequest MoveHistoryPanel::backgroundRequest() const {
    const AppVisualStyle style = styleOf(this);
    const MoveListColors colors = moveListColorsOf(this);
    const QColor card = styleCardColor(0.92, style), headerFill = styleCardColor(0.96, style);
    // Not isVisible(): a page lays its panel out before it is shown.
    const bool headed = !header_->isHidden();
    const QRect head = headed ? header_->geometry() : QRect();
    const qreal dpr = devicePixelRatioF();
    // The card changes only with its size, header and colours, while the
    // page around it animates: drawn once, then copied. The key fixes the
    // picture, so every panel shares it: a page opened again finds it drawn.
    BackgroundRequest r;
    // u(1) stands for the corner radius and both line widths, which all derive from the same
    // scale.
    r.key = QStringLiteral("moves:%1x%2@%3/%4").arg(width()).arg(height()).arg(dpr).arg(u(1)) +
            QStringLiteral(":%1,%2,%3").arg(card.rgba()).arg(headerFill.rgba()).arg(colors.accent.rgba()) +
            QStringLiteral(":%1:%2,%3,%4x%5").arg(headed).arg(head.x()).arg(head.y()).arg(head.width()).arg(head.height());
    // Captures values and no widget, so it can run on a worker while the panel changes or goes
    // away.
    r.make = [area = size(), dpr, radius = u(4), rule = qMax<qreal>(1, u(0.6)), line = qMax<qreal>(1, u(0.8)), card,
              headerFill, accent = colors.accent, headed, head] {
        // Sized in device pixels: 300 x 200 at ratio 1.5 makes 450 x 300. With the ratio set on
        // the image, the drawing below stays in logical units.
        QImage image((QSizeF(area) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that a border 1 pixel wide falls inside the image.
        const QRectF outline = QRectF(QRect(QPoint(), area)).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(outline, radius, radius);
        p.fillPath(clip, card);
        if (headed) {
            p.save();
            // Cuts the header's square corners to the card's round ones. The clip is dropped again
            // before the border, whose outer half would otherwise be cut away.
            p.setClipPath(clip);
            p.fillRect(QRectF(head), headerFill);
            // QRect::bottom() is the last row inside the rectangle, so the rule starts on the
            // header's own last row: for a header at 1 with height 40, that is 40.
            p.fillRect(QRectF(0, head.bottom(), area.width(), rule), withOpacity(accent, 0.3));
            p.restore();
        }
        p.setPen(QPen(withOpacity(accent, 0.3), line));
        p.setBrush(Qt::NoBrush);
        p.drawPath(clip);
        p.end();
        return image;
    };
    return r;
}

// Starts the drawing ahead of time once the panel has a size; takeBackground collects it under the
// same key. Nothing is asked for when the current picture already fits.
void MoveHistoryPanel::prepareBackground() {
    if (width() < 1 || height() < 1) return;
    BackgroundRequest r = backgroundRequest();
    if (r.key != backgroundKey_) backgroundArt_.prepare(r.key, std::move(r.make));
}

void MoveHistoryPanel::prepareFonts() { canvas_->loadPaintFonts(); }

// An unchanged key keeps the picture in hand, so an ordinary repaint just copies it.
void MoveHistoryPanel::takeBackground() {
    if (BackgroundRequest r = backgroundRequest(); r.key != backgroundKey_) {
        backgroundKey_ = r.key;
        // Usually made on a worker once the panel had its size.
        background_ = backgroundArt_.take(r.key, r.make);
    }
}

void MoveHistoryPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Taken as its page is put in place (a job not begun runs here), not in the page's first frame.
    if (width() >= 1 && height() >= 1) takeBackground();
}

void MoveHistoryPanel::paintEvent(QPaintEvent*) {
    // Asked again at each paint, because size, header or colours may have changed since the panel
    // was shown.
    takeBackground();
    QPainter p(this);
    p.drawImage(QPointF(0, 0), background_);
}

}  // namespace pelvaro

#include "moc_move_history_panel.cpp"
