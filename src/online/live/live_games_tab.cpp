/*
 * Shows the running games as a grid of painted tiles under a bar of filter chips, with separate
 * pages for loading, failure and an empty list. Chips, the retry button and pull gestures call the
 * controller; its changed() signal leads to render(), which picks the page from the controller's
 * state and builds the tiles anew. Widgets are found again by object name when they are coloured,
 * and by a "textId" property when the language changes, so those names and properties tie the
 * building code to the updating code. A tap on a tile ends in openRoom().
 */
#include "online/live/live_games_tab.h"

#include "core/theme_tokens.h"

#include "services/failure_text.h"

#include "board/board_thumbnail.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "online/live/active_games_controller.h"
#include "shell/keep_translated.h"
#include "shell/retry_when_back.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace pelvaro {

namespace {

// Sizes below are written in units of 2.2 scaled pixels: u(10) is sr(22).
qreal u(qreal v) { return sr(v * 2.2); }
constexpr qreal kTileRatio = 0.68;  // width : height

// A filter chip: its gradient while chosen, its icon and text.
class FilterChip : public QPushButton {
public:
    using QPushButton::QPushButton;
    // An invalid `from` means the chip is not chosen: paintEvent() then leaves out the gradient
    // and the bar behind shows through.
    void setLook(const QColor& from, const QColor& to, const QColor& ink, qreal radius) {
        from_ = from;
        to_ = to;
        ink_ = ink;
        radius_ = radius;
        update();
    }

protected:
    // Replaces the button's own painting altogether, so a style's pressed, hover or focus look
    // does not appear here; whatever the chip should show has to be drawn below.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (from_.isValid()) {
            QLinearGradient g(QPointF(0, 0), QPointF(width(), 0));
            g.setColorAt(0, from_);
            g.setColorAt(1, to_);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(QRectF(rect()), radius_, radius_);
        }
        const QFontMetrics fm(font());
        const int textWidth = fm.horizontalAdvance(text());
        // The 4 is the space between icon and text, and it vanishes with the icon. In a chip 120
        // wide with a 16 px icon and 40 px of text, iconWidth is 20, the icon starts at 30 and the
        // text at 50.
        const int iconWidth = icon().isNull() ? 0 : iconSize().width() + 4;
        int x = (width() - textWidth - iconWidth) / 2;
        if (iconWidth) {
            icon().paint(&p, QRect(x, (height() - iconSize().height()) / 2, iconSize().width(), iconSize().height()));
            x += iconWidth;
        }
        p.setPen(ink_);
        p.setFont(font());
        // Two spare pixels keep the last letter from being clipped where its shape reaches past
        // the measured advance.
        p.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QColor from_, to_, ink_;
    qreal radius_ = 0;
};

// The filter bar's colours on a card: the bar, the state cards, the header.
void barSurface(QWidget* w) {
    setSurface(w, {ThemeToken::liveChipBar, ThemeToken::liveChipBarEdge, std::nullopt, qreal(int(u(12))), -1, -1});
}

AppVisualStyle styleOf(ProviderContainer& c) { return c.read(visualStyleProvider); }

// A card shape while the list loads: a turning arc and two blank bars.
class PlaceholderTile : public QWidget {
public:
    // A step of 30 degrees each 60 ms makes a full turn in 12 steps, about 0.7 s.
    explicit PlaceholderTile(QWidget* parent) : QWidget(parent) { startTimer(60); }
    bool hasHeightForWidth() const override { return true; }
    // The same ratio as the real tiles, so the grid keeps its cell shape when the games replace
    // the placeholders.
    int heightForWidth(int w) const override { return int(w / kTileRatio); }

protected:
    void timerEvent(QTimerEvent*) override {
        angle_ = (angle_ + 30) % 360;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors colors = AppColors::of(this);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(colors.cardBackground(), 0.85));
        p.drawRoundedRect(r, u(14), u(14));
        // The arc is centred in the upper five sevenths; the two bars hang from this rectangle's
        // lower edge.
        const QRectF top(r.left(), r.top(), r.width(), r.height() * 5 / 7);
        const qreal s = u(20);
        p.setPen(QPen(appPrimaryColor(colors), u(2.5), Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, hence the factor 16 on both the start
        // and the three-quarter span.
        p.drawArc(QRectF(top.center().x() - s / 2, top.center().y() - s / 2, s, s), angle_ * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(colors.textHint(), 0.35));
        const qreal barH = u(8);
        p.drawRoundedRect(QRectF(r.left() + u(12), top.bottom() + u(12), r.width() * 0.7, barH), barH / 2, barH / 2);
        p.drawRoundedRect(QRectF(r.left() + u(12), top.bottom() + u(28), r.width() * 0.45, barH), barH / 2, barH / 2);
    }

private:
    int angle_ = 0;
};

// As many tiles a row as fit at a readable size (two at least); each tile as
// high as its width asks.
class TileGrid : public QWidget {
public:
    explicit TileGrid(QWidget* parent) : QWidget(parent) {}
    // Takes ownership of the new tiles and deletes the former ones at once, so pointers from an
    // earlier tiles() call must not be used after this.
    void setTiles(QList<QWidget*> tiles) {
        qDeleteAll(tiles_);
        tiles_ = std::move(tiles);
        for (QWidget* t : tiles_) {
            // Changing the parent hides a widget, so show() has to follow; without it the tiles
            // would be laid out but stay invisible.
            t->setParent(this);
            t->show();
        }
        place();
    }
    QList<QWidget*> tiles() const { return tiles_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const int columns = columnsFor(w);
        // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows. No tiles give 0 rows, and the
        // height below is then 0 and not a negative gap.
        const int rows = int((tiles_.size() + columns - 1) / columns);
        const qreal cell = cellFor(w);
        // Example with a gap of 20 and cells 300 wide: 4 tiles in 2 columns need 2 * 300 / 0.68 +
        // 20, cut to 902. It has to agree with place(), or the last row is cut off or followed by
        // a blank.
        return rows ? int(rows * cell / kTileRatio + (rows - 1) * gap()) : 0;
    }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    qreal gap() const { return u(10); }
    qreal widest() const { return qMax<qreal>(u(150), 300); }
    // n columns have n - 1 gaps, so one gap is added to the width before dividing. With tiles 300
    // wide and a gap of 20, a width of 940 gives 960 / 320 = 3 columns, and 939 gives 2. Below
    // that the minimum of two holds and cellFor() shrinks the cells.
    int columnsFor(int w) const { return std::max(2, int((w + gap()) / (widest() + gap()))); }
    // Wide windows keep the columns at a readable size, centred.
    qreal cellFor(int w) const {
        const int columns = columnsFor(w);
        return qMin((w - (columns - 1) * gap()) / columns, widest());
    }
    void place() {
        const int columns = columnsFor(width());
        const qreal cell = cellFor(width());
        const qreal h = cell / kTileRatio;
        // What the capped cells leave over is split between both sides. When the cells fill the
        // width this is 0.
        const qreal left = (width() - (columns * cell + (columns - 1) * gap())) / 2;
        for (int i = 0; i < tiles_.size(); ++i) {
            const int row = i / columns, col = i % columns;
            // Rounding happens here, on the finished rectangle, so fractions of a pixel do not add
            // up from column to column.
            tiles_[i]->setGeometry(QRectF(left + col * (cell + gap()), row * (h + gap()), cell, h).toRect());
        }
    }
    QList<QWidget*> tiles_;
};

struct ChipPalette {
    QColor bar, barBorder, from, to, selectedText, text;
};

ChipPalette chipPalette(AppVisualStyle style, bool dark) {
    const Brightness b = dark ? Brightness::dark : Brightness::light;
    const auto t = [&](ThemeToken role) { return themeToken(b, style, role); };
    // The values fill the fields by position and all of them are colours, so an exchanged pair
    // would still compile; keep this order the same as in ChipPalette.
    return {t(ThemeToken::liveChipBar), t(ThemeToken::liveChipBarEdge), t(ThemeToken::liveChipFrom), t(ThemeToken::liveChipTo),
            t(ThemeToken::liveChipChosenInk), t(ThemeToken::liveChipInk)};
}

QString flagPath(const QString& country) {
    // The files are named in lower case, so the code is lowered first. A country without a picture
    // gives a path that loads nothing, and the tile then paints a flag icon.
    return QStringLiteral("assets/images/flags/") + country.toLower() + QStringLiteral(".webp");
}

// A state's title asks for its whole line, so its card is as wide as the title where the page
// has the room; narrower, it wraps.
class StateTitle : public QLabel {
public:
    using QLabel::QLabel;
    // A wrapping QLabel prefers a narrower, taller shape of its own choice. This hint measures the
    // text as one line and asks for that width unless the label already wants as much; a layout
    // with less room can still make it wrap.
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const int line = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
        const QSize wrapped = QLabel::sizeHint();
        return wrapped.width() >= line ? wrapped : QSize(line, heightForWidth(line));
    }
};

// The tab sits on the hub's wood in both themes: what it says stands on a
// card of the filter bar's colours, so it reads whatever lies behind.
void fillStatePage(QWidget* page, uint icon, ThemeToken iconInk, qreal iconOpacity, const QString& title, const QString& sub,
                   QPushButton* button) {
    // Fills an empty page once. The page and its card own all that is made here, and a given
    // button is moved into the card; nullptr leaves the button out.
    auto* l = new QVBoxLayout(page);
    l->addStretch();
    auto* card = new QWidget(page);
    card->setObjectName(QStringLiteral("liveStateCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(int(u(24)), int(u(14)), int(u(24)), int(u(14)));
    auto* i = new QLabel(iconGlyph(icon), card);
    i->setFont(AppFonts::iconFont(u(40)));
    i->setAlignment(Qt::AlignCenter);
    setInk(i, iconInk, iconOpacity);
    cl->addWidget(i);
    auto* t = new StateTitle(title, card);
    // The constructor finds the title by this name to give it its text id, and render() to colour
    // it.
    t->setObjectName(QStringLiteral("liveStateTitle"));

    t->setFont(AppFonts::textFont(u(13), QFont::DemiBold));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    cl->addWidget(t);
    // An empty `sub` makes no hint label at all, so a page whose hint is filled in later must pass
    // some text here.
    if (!sub.isEmpty()) {
        auto* s = new QLabel(sub, card);
        s->setFont(AppFonts::textFont(u(10)));
        s->setAlignment(Qt::AlignCenter);
        s->setObjectName(QStringLiteral("liveStateHint"));
        cl->addWidget(s);
    }
    if (button) {
        button->setParent(card);
        cl->addWidget(button, 0, Qt::AlignHCenter);
    }
    // Between stretches, not aligned: an aligned item is asked its height for
    // the whole row's width, and a title that wraps in the narrower card is cut.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(card);
    row->addStretch();
    l->addLayout(row);
    l->addStretch();
}

}  // namespace

// ---- Palette ---------------------------------------------------------------

LiveGamePalette LiveGamePalette::of(AppVisualStyle style, bool dark) {
    const Brightness b = dark ? Brightness::dark : Brightness::light;
    const auto t = [&](ThemeToken role) { return themeToken(b, style, role); };
    // Filled by position as well: the last two are the rings of the first and the second player.
    return {t(ThemeToken::liveTileGround), t(ThemeToken::liveTileName), t(ThemeToken::liveTileRating),
            t(ThemeToken::liveTileAccent), t(ThemeToken::liveTileRedRing), t(ThemeToken::liveTileBlackRing)};
}

// ---- Tile ------------------------------------------------------------------

LiveGameTile::LiveGameTile(LiveRoom room, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), room_(std::move(room)), onTap_(std::move(onTap)) {
    // The room's id makes the name unique among the tiles of one list, so a single tile can be
    // found by it.
    setObjectName(QStringLiteral("liveGameTile-") + room_.roomId);
    // An empty tile gets no size, cursor or avatars. Code that runs for it later has to cope with
    // an empty avatars_: resizeEvent() loops over nothing and paintEvent() returns at once.
    if (isEmptyTile()) {
        setFixedSize(0, 0);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    ProviderContainer* c = containerOf(parent);
    // Index 0 is the player on the left and 1 the one on the right; resizeEvent() and paintEvent()
    // rely on avatars_ having this same order.
    for (int i = 0; i < 2; ++i) {
        const LivePlayer& p = room_.players[i];
        UserAvatar::Options o;
        o.avatarUrl = p.avatar;
        o.userId = p.userId;
        o.displayName = p.name;
        // A starting size; resizeEvent() sets the diameter that fits the tile.
        o.size = u(30);
        avatars_ << new UserAvatar(o, c, this);
    }
}

QSize LiveGameTile::sizeHint() const { return isEmptyTile() ? QSize(0, 0) : QSize(200, heightForWidth(200)); }
int LiveGameTile::heightForWidth(int width) const { return isEmptyTile() ? 0 : int(width / kTileRatio); }

// Tile measures follow its width, so every window size shows the same card.
qreal LiveGameTile::unit() const { return width() / 160.0; }

// Example for a tile 160 wide and 235 high: the unit is 1, the padding 5 and the width 150. The
// width alone would ask for 150 / 0.9 = 166.7, but 66 % of the height is 155.1, so the cap wins
// and the players keep their room below.
QRectF LiveGameTile::previewRect() const {
    const qreal pad = 5 * unit();
    const qreal w = width() - 2 * pad;
    return QRectF(pad, pad, w, qMin(w / 0.9, height() * 0.66));
}

// The height of a chip, which is its text plus 3 k, and 3 k of air above and below it. Font and
// padding are the same as in chips(), and must stay so: boardRect() starts the board below this
// band, and the chips would otherwise cover its top row.
qreal LiveGameTile::chipBandHeight() const {
    const qreal k = unit();
    const QFont f = AppFonts::textFont(qMax<qreal>(8, 7.5 * k), QFont::DemiBold);
    return QFontMetricsF(f).height() + 3 * k + 2 * 3 * k;
}

QRectF LiveGameTile::boardRect() const {
    const QRectF preview = previewRect();
    const QRectF area = preview.adjusted(0, chipBandHeight(), 0, -2 * unit());
    // A board of 9 by 10 is fitted under the chip band and centred sideways. In a tile of 160 by
    // 235 whose chip font is 10 high, the band takes 19 and the lower margin 2, which leaves 150
    // by 134.1; the board becomes 120.7 by 134.1 and starts at x = 19.7.
    QSizeF size(9, 10);
    size.scale(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.left() + (area.width() - size.width()) / 2, area.top(), size.width(), size.height());
}

// Measures and places the chips afresh on each call, from the tile's present width. chipRects()
// and paintEvent() both go through here, so what is reported and what is drawn agree.
QList<LiveGameTile::Chip> LiveGameTile::chips() const {
    const qreal k = unit();
    const QFont f = AppFonts::textFont(qMax<qreal>(8, 7.5 * k), QFont::DemiBold);
    const QFont iconF = AppFonts::iconFont(qMax<qreal>(8, 8 * k));
    const QFontMetricsF fm(f);
    const QRectF preview = previewRect();
    const qreal m = 4 * k, gap = 3 * k;
    const qreal h = fm.height() + 3 * k;
    // Half of the band's spare height, which comes to 3 k above the chip and 3 k below.
    const qreal y = preview.top() + (chipBandHeight() - h) / 2;
    const auto widthOf = [&](const QString& text, std::optional<uint> icon) {
        const qreal iconW = icon ? QFontMetricsF(iconF).horizontalAdvance(iconGlyph(*icon)) + 2 * k : 0;
        // The 10 k is the room at both ends of the text, 5 k each, which paintEvent() takes off
        // again before it writes.
        return fm.horizontalAdvance(text) + iconW + 10 * k;
    };
    Chip time{liveTimeControlLabel(room_.roomConfig), std::nullopt, {}};
    Chip moves{QString::number(room_.gameInfo.moveCount) + (/*% " moves" */ qtTrId("online_moves")),
               std::nullopt, {}};
    Chip viewers{QString::number(room_.spectatorCount), MaterialIcon::visibility, {}};
    // Right to left: viewers, moves; the time control takes what is left, cut if it must.
    qreal right = preview.right() - m;
    for (Chip* c : {&viewers, &moves}) {
        const qreal w = widthOf(c->text, c->icon);
        c->box = QRectF(right - w, y, w, h);
        // `right` now stands one gap to the left of the chip just placed, so the next one, and at
        // last the time control, keeps its distance without further sums.
        right -= w + gap;
    }
    const qreal left = preview.left() + m;
    // With left at 9 and right at 60 a label that wants 70 gets 51, and paintEvent() shortens its
    // text. If the other two chips have used up the row the difference is negative, and qMax makes
    // it a chip of no width.
    time.box = QRectF(left, y, qMax<qreal>(0, qMin(widthOf(time.text, std::nullopt), right - left)), h);
    return {time, moves, viewers};
}

QList<QRectF> LiveGameTile::chipRects() const {
    QList<QRectF> rects;
    for (const Chip& c : chips()) rects << c.box;
    return rects;
}

// The avatars are child widgets and have to be moved by hand. Their centres at 22 % and 78 % of
// the width are the ones paintEvent() uses for the names, and it reads their geometry for the
// rings, so a change here needs the same change there.
void LiveGameTile::resizeEvent(QResizeEvent*) {
    const QRectF preview = previewRect();
    const qreal s = 30 * unit();
    for (int i = 0; i < avatars_.size(); ++i) {
        // The cast holds because the constructor puts nothing but UserAvatar objects into
        // avatars_.
        auto* a = static_cast<UserAvatar*>(avatars_[i]);
        a->setDiameter(s);
        const qreal cx = i == 0 ? width() * 0.22 : width() * 0.78;
        a->setGeometry(QRectF(cx - s / 2, preview.bottom() + 8 * unit(), s, s).toRect());
    }
}

void LiveGameTile::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the tile does not count, so a press can be taken back by moving off it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

// Paints from back to front: card, preview, chips over the preview, then rings, flags, names and
// ratings, and the VS between them. The avatars are children and paint themselves after this.
void LiveGameTile::paintEvent(QPaintEvent*) {
    if (isEmptyTile()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    ProviderContainer* c = containerOf(this);
    const AppColors colors = AppColors::of(this);
    // Outside a container the visual style cannot be read, and royal stands in for it.
    const LiveGamePalette pal = LiveGamePalette::of(c ? styleOf(*c) : AppVisualStyle::royal, colors.isDark());
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(withOpacity(pal.accent, 0.7), 1.5));
    p.setBrush(pal.background);
    p.drawRoundedRect(card, 12 * unit(), 12 * unit());

    // Preview.
    const QRectF preview = previewRect();
    QPainterPath clip;
    clip.addRoundedRect(preview, 9 * unit(), 9 * unit());
    // The clip rounds the corners of the preview's fill. It is undone by restore() before the
    // chips and the players are drawn, since the latter lie outside the preview and would vanish.
    p.save();
    p.setClipPath(clip);
    if (hasLivePreview(room_.gameInfo)) {
        p.fillRect(preview, BoardThumbnail::kBackground);
        paintBoardThumbnail(p, boardRect(), room_.gameInfo.currentFen);
    } else {
        p.fillRect(preview, BoardThumbnail::kBackground);
        p.setPen(fixedRole(ThemeToken::thumbnailInk));
        p.setFont(AppFonts::iconFont(40 * unit()));
        p.drawText(preview, Qt::AlignCenter, iconGlyph(MaterialIcon::sportsEsportsRounded));
    }
    p.restore();

    const qreal k = unit();
    const QFont chipFont = AppFonts::textFont(qMax<qreal>(8, 7.5 * k), QFont::DemiBold);
    const QFont iconFont = AppFonts::iconFont(qMax<qreal>(8, 8 * k));
    for (const Chip& chip : chips()) {
        const QRectF box = chip.box;
        p.setPen(Qt::NoPen);
        p.setBrush(fixedRole(ThemeToken::shadow, 150 / 255.));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(Qt::white);
        // Takes off the 5 k at each end that widthOf() in chips() added; the two numbers belong
        // together.
        QRectF inner = box.adjusted(5 * k, 0, -5 * k, 0);
        if (chip.icon) {
            p.setFont(iconFont);
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, iconGlyph(*chip.icon));
            // The text starts after the icon and 2 k of space, the same amount that widthOf()
            // reserved for it.
            inner.setLeft(inner.left() + QFontMetricsF(iconFont).horizontalAdvance(iconGlyph(*chip.icon)) + 2 * k);
        }
        p.setFont(chipFont);
        // The box was made to fit its text exactly, so one extra pixel stops a rounding error from
        // turning a text that fits into one with an ellipsis.
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(chipFont).elidedText(chip.text, Qt::ElideRight, inner.width() + 1));
    }

    // Players.
    const qreal ringTop = preview.bottom() + 8 * k;
    for (int i = 0; i < 2; ++i) {
        const LivePlayer& pl = room_.players[i];
        // value() gives null for an index outside the list, so a missing avatar yields an empty
        // rectangle and no access past the end.
        const QRectF a = avatars_.value(i) ? QRectF(avatars_[i]->geometry()) : QRectF();
        p.setPen(QPen(i == 0 ? pal.firstRing : pal.secondRing, 2 * k));
        p.setBrush(Qt::NoBrush);
        // The ring lies 2 k outside the avatar. Drawn on its edge it would be half hidden, because
        // the child widget paints over its own area later.
        p.drawEllipse(a.adjusted(-2 * k, -2 * k, 2 * k, 2 * k));
        const qreal fs = 9 * k;
        const QRectF flag(a.right() - fs * 0.8, a.bottom() - fs * 0.7, fs * 1.2, fs * 0.85);
        // The device pixel ratio is counted in, so the flag is decoded at the size it really has
        // on a dense screen.
        const QImage img = decodedImage(flagPath(pl.country), (flag.size() * devicePixelRatioOf(this)).toSize());
        if (!img.isNull()) {
            p.drawImage(flag, img);
        } else {
            p.setPen(Qt::white);
            p.setFont(AppFonts::iconFont(fs));
            p.drawText(flag, Qt::AlignCenter, iconGlyph(MaterialIcon::flagOutlined));
        }
        const qreal colW = width() * 0.44;
        const qreal cx = i == 0 ? width() * 0.22 : width() * 0.78;
        QFont nf = AppFonts::textFont(qMax<qreal>(8, 9 * k), QFont::DemiBold);
        p.setFont(nf);
        p.setPen(pal.name);
        const QFontMetricsF nm(nf);
        const qreal nameTop = ringTop + a.height() + 4 * k;
        const QRectF nameBox(cx - colW / 2, nameTop, colW, nm.height() * 2);
        QString name = pl.name;
        // Two lines at most, the second cut with an ellipsis.
        const qreal line = nm.height();
        QStringList lines;
        QString rest = name;
        while (!rest.isEmpty() && lines.size() < 2) {
            // Takes the longest start of the text that fits, breaking between any two characters
            // and not at spaces. With 70 px and letters 7 px wide, 26 letters give a first line of
            // 10, and the other 16 are shortened with an ellipsis. At least one character is taken
            // even where none fits; otherwise `rest` would not shrink and the loop could not get
            // past that point.
            int n = rest.size();
            while (n > 1 && nm.horizontalAdvance(rest.left(n)) > colW) --n;
            // The whole remainder goes to elidedText(), not the part that fits, since the ellipsis
            // appears only if the text is too wide.
            if (lines.size() == 1 && n < rest.size()) {
                lines << nm.elidedText(rest, Qt::ElideRight, colW);
                rest.clear();
                break;
            }
            lines << rest.left(n);
            rest = rest.mid(n).trimmed();
        }
        for (int li = 0; li < lines.size(); ++li)
            p.drawText(QRectF(nameBox.left(), nameTop + li * line, colW, line), Qt::AlignCenter, lines[li]);
        QFont ef = AppFonts::textFont(qMax<qreal>(8, 8 * k), QFont::Bold);
        p.setFont(ef);
        p.setPen(pal.elo);
        // Hangs below the lines really used, so the rating moves up under a short name and stands
        // directly below the avatar if the name is empty.
        p.drawText(QRectF(cx - colW / 2, nameTop + lines.size() * line, colW, QFontMetricsF(ef).height()),
                   Qt::AlignCenter, QString::number(pl.elo));
    }
    QFont vs = AppFonts::textFont(qMax<qreal>(9, 12 * k), QFont::Black);
    vs.setItalic(true);
    p.setFont(vs);
    p.setPen(pal.accent);
    // As high as an avatar and starting at the same y, so the letters are centred on the line
    // through both faces.
    p.drawText(QRectF(0, ringTop, width(), 30 * k), Qt::AlignCenter, QStringLiteral("VS"));
}

// ---- Tab -------------------------------------------------------------------

namespace {

// What the empty view's hint promises, with a mouse: a drag down of 70 px, or
// three notches of the wheel turned up, while the list stands at its top.
class PullToRefresh : public QObject {
public:
    // The target is the parent, so the filter lives as long as the widget it watches and nobody
    // has to keep the pointer.
    PullToRefresh(QWidget* target, std::function<bool()> atTop, std::function<void()> refresh)
        : QObject(target), atTop_(std::move(atTop)), refresh_(std::move(refresh)) {
        target->installEventFilter(this);
    }

protected:
    // Returns false for all events: the gesture is only observed, and scrolling and clicks go on
    // as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Cleared for any button, so pressing a second one during a drag calls the pull off.
            startY_.reset();
            // The position is checked at the press. A drag begun further down the list does not
            // count, even if the list reaches its top before the release.
            if (e->button() == Qt::LeftButton && atTop_()) startY_ = e->globalPosition().y();
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Global coordinates are used, so the distance stays right if the content moves under
            // the pointer. From y = 200 a release at 270 refreshes and one at 269 does not.
            const bool pulled = startY_ && e->globalPosition().y() - *startY_ >= 70;
            startY_.reset();
            if (pulled) refresh_();
            break;
        }
        case QEvent::Wheel: {
            auto* e = static_cast<QWheelEvent*>(event);
            // Turning down, or turning while the list is not at its top, starts the count again,
            // so the notches that scroll the list up to its top do not count towards a refresh.
            if (!atTop_() || e->angleDelta().y() <= 0) {
                wheel_ = 0;
                break;
            }
            wheel_ += e->angleDelta().y();
            // Qt reports 120 for one notch, so three make 360. Finer wheels send smaller steps
            // that add up to the same sum. Starting again at 0 asks for three more notches before
            // the next refresh.
            if (wheel_ >= 3 * 120) {
                wheel_ = 0;
                refresh_();
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    std::function<bool()> atTop_;
    std::function<void()> refresh_;
    std::optional<qreal> startY_;
    int wheel_ = 0;
};

}  // namespace

// The order matters: the pages must exist before the pull filters, the text ids and the connection
// to render() are set up, because all of these reach into them.
LiveGamesTab::LiveGamesTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), controller_(container.read(activeGamesControllerProvider)) {
    setObjectName(QStringLiteral("liveGamesTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(u(10)), int(u(8)), int(u(10)), 0);
    column->setSpacing(int(u(8)));

    column->addWidget(buildFilterBar());

    stack_ = new QStackedWidget(this);
    column->addWidget(stack_, 1);

    buildLoadingPage();
    // The first page added to a stacked widget becomes the current one, so the loading page stands
    // there until render() chooses.
    stack_->addWidget(loading_);
    buildStatePages();
    buildGameList();

    const auto refresh = [this] { controller_->refresh(); };
    // The empty page does not scroll, so it counts as being at its top at any time.
    new PullToRefresh(empty_, [] { return true; }, refresh);
    new PullToRefresh(
        scroll_->viewport(),
        [this] { return scroll_->verticalScrollBar()->value() == scroll_->verticalScrollBar()->minimum(); }, refresh);

    connect(controller_.get(), &ActiveGamesController::changed, this, &LiveGamesTab::render);
    // The text id each widget reads again on a language switch.
    const auto texts = [](QWidget* page, const char* id) {
        // Takes effect only on a page already filled by fillStatePage(), which gives the title its
        // name.
        if (auto* t = page->findChild<QLabel*>(QStringLiteral("liveStateTitle"))) t->setProperty("textId", QByteArray(id));
    };
    //% "Could not load the games"
    texts(error_, QT_TRID_NOOP("common_could_not_load_games"));
    //% "No games are being played"
    texts(empty_, QT_TRID_NOOP("online_no_games_are_being_played"));
    if (auto* hint = empty_->findChild<QLabel*>(QStringLiteral("liveStateHint")))
        //% "Drag down or scroll up to refresh"
        hint->setProperty("textId", QByteArray(QT_TRID_NOOP("common_pull_down_refresh")));
    //% "Retry"
    retry_->setProperty("textId", QByteArray(QT_TRID_NOOP("common_retry")));
    followLookAndLanguage(this, [this] {
        for (QWidget* w : findChildren<QWidget*>()) {
            // Widgets without the property are passed over. An empty key differs from a missing
            // one: it belongs to the chip that takes its text from hiddenVariantName().
            const QVariant id = w->property("textId");
            if (!id.isValid()) continue;
            const QByteArray key = id.toByteArray();
            const QString text = key.isEmpty() ? hiddenVariantName() : qtTrId(key.constData());
            if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
            else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
        }
        // The game count and the failure reason have no text id; render() writes them anew in the
        // new language and also applies the new colours.
        render();
    });
    // The chips' texts are sized at the screen's scale: a window of another size sizes them again.
    if (ProviderContainer* c = defaultContainer())
        c->listen(screenScaleProvider, this, [this](const auto&) { styleChips(); });
}

// All, Xiangqi, Upturned Xiangqi: the game type the list shows.
QWidget* LiveGamesTab::buildFilterBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("liveFilterBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(int(u(4)), int(u(4)), int(u(4)), int(u(4)));
    row->setSpacing(int(u(4)));
    // The order of these entries is repeated in the types[] of styleChips(), which matches chips
    // to filters by index. A chip added here needs its entry there as well.
    const struct {
        const char* id;  // none: the hidden variant's name
        std::optional<int> type;
        bool icon;
    } chips[] = {//% "All"
                 {QT_TRID_NOOP("online_filter_all"), std::nullopt, false},
                 //% "Xiangqi"
                 {QT_TRID_NOOP("common_xiangqi"), 2, true},
                 {nullptr, 3, true}};
    for (const auto& chip : chips) {
        auto* b = new FilterChip(chip.id ? qtTrId(chip.id) : hiddenVariantName(), bar);
        // The chip without a type is named liveChip-0, the others after their game type.
        b->setObjectName(QStringLiteral("liveChip-%1").arg(chip.type.value_or(0)));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(int(u(30)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (chip.icon) {
            const QImage img = decodedImage(chip.type == 2 ? QStringLiteral("assets/images/Icons/king.webp")
                                                           : QStringLiteral("assets/images/Icons/hide.webp"),
                                            QSize(48, 48));
            // If the picture cannot be read the chip has no icon, and FilterChip centres the text
            // alone.
            if (!img.isNull()) {
                b->setIcon(QIcon(QPixmap::fromImage(img)));
                b->setIconSize(QSize(int(u(16)), int(u(16))));
            }
        }
        // A null id is stored as an empty but valid value, which is what tells the language switch
        // to use the hidden variant's name.
        b->setProperty("textId", QByteArray(chip.id));
        const std::optional<int> type = chip.type;
        // Pressing the chip already chosen is not filtered out: it shows the loading page and
        // fetches once more.
        connect(b, &QPushButton::clicked, this, [this, type] { controller_->setGameTypeFilter(type); });
        row->addWidget(b, 1);
        chips_ << b;
    }
    return bar;
}

// Made without a parent; the constructor hands the page to the stack right afterwards, which then
// owns it.
void LiveGamesTab::buildLoadingPage() {
    loading_ = new QWidget;
    {
        auto* g = new TileGrid(loading_);
        QList<QWidget*> four;
        // These need no parent here, because setTiles() puts the grid in that place.
        for (int i = 0; i < 4; ++i) four << new PlaceholderTile(nullptr);
        g->setTiles(four);
        auto* l = new QVBoxLayout(loading_);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(g);
        // The grey tiles alone read as an empty list: the ring says it is coming.
        l->addWidget(new LoadingView(loading_, 40), 1);
    }
}

// The failure with its retry, and the empty list.
void LiveGamesTab::buildStatePages() {
    error_ = new QWidget;
    retry_ = new QPushButton(/*% "Retry" */ qtTrId("common_retry"), error_);
    retry_->setObjectName(QStringLiteral("liveRetry"));
    retry_->setCursor(Qt::PointingHandCursor);
    retry_->setMinimumSize(int(u(90)), int(u(30)));
    // A retry does not switch to the loading page: refresh() leaves the state as it is until the
    // reply comes. Another failure then stays on this page, and a success goes to the list.
    connect(retry_, &QPushButton::clicked, this, [this] { controller_->refresh(); });
    retryWhenBack(container_, retry_);
    // The hint is a single space so that fillStatePage() creates its label. The label is looked up
    // just below and render() writes the reason into it; with an empty text there would be nothing
    // to find.
    fillStatePage(error_, MaterialIcon::errorOutlineRounded, ThemeToken::errorMark, 1,
            /*% "Could not load the games" */ qtTrId("common_could_not_load_games"), QStringLiteral(" "),
            retry_);
    errorReason_ = error_->findChild<QLabel*>(QStringLiteral("liveStateHint"));
    stack_->addWidget(error_);

    empty_ = new QWidget;
    empty_->setObjectName(QStringLiteral("liveEmpty"));
    fillStatePage(empty_, MaterialIcon::sportsEsportsRounded, ThemeToken::liveChipInk, 0.62,
            /*% "No games are being played" */ qtTrId("online_no_games_are_being_played"),
            /*% "Drag down or scroll up to refresh" */ qtTrId("common_pull_down_refresh"), nullptr);
    stack_->addWidget(empty_);
}

// The LIVE header over the grid of games.
void LiveGamesTab::buildGameList() {
    // Builds the frame of the list once. The header's texts and the tiles are left blank here, and
    // render() fills them in for each page of games.
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("liveContent"));
    auto* cl = new QVBoxLayout(content_);
    cl->setContentsMargins(0, 0, 0, int(u(80)));  // clear of the home's bottom bar
    cl->setSpacing(int(u(8)));
    auto* headerBar = new QWidget(content_);
    headerBar->setObjectName(QStringLiteral("liveHeaderBar"));
    headerBar->setAttribute(Qt::WA_StyledBackground);
    auto* headerRow = new QHBoxLayout(headerBar);
    headerRow->setContentsMargins(int(u(10)), int(u(4)), int(u(10)), int(u(4)));
    auto* dot = new QLabel(QStringLiteral("●"), headerBar);
    setInk(dot, ThemeToken::errorMark);
    auto* live = keptText(new QLabel(headerBar), /*% "LIVE" */ QT_TRID_NOOP("social_live"));
    live->setObjectName(QStringLiteral("liveBadge"));
    live->setFont(AppFonts::textFont(u(11), QFont::Black));
    header_ = new QLabel(headerBar);
    header_->setObjectName(QStringLiteral("liveHeader"));
    header_->setFont(AppFonts::textFont(u(11), QFont::DemiBold));
    // The eye of the icon font in the count's ink: the text font leaves "👁" to the colour emoji face.
    auto* eye = new QLabel(iconGlyph(MaterialIcon::visibility), headerBar);
    eye->setObjectName(QStringLiteral("liveViewersIcon"));
    eye->setFont(AppFonts::iconFont(u(13)));
    viewers_ = new QLabel(headerBar);
    viewers_->setObjectName(QStringLiteral("liveViewers"));
    viewers_->setFont(AppFonts::textFont(u(11)));
    headerRow->addWidget(dot);
    headerRow->addWidget(live);
    // The stretch gives the game count all spare width and so pushes the eye and the viewers to
    // the right edge.
    headerRow->addWidget(header_, 1);
    headerRow->addWidget(eye);
    headerRow->addWidget(viewers_);
    cl->addWidget(headerBar);
    auto* grid = new TileGrid(content_);
    grid->setObjectName(QStringLiteral("liveTileGrid"));
    cl->addWidget(grid);
    cl->addStretch();
    grid_ = nullptr;
    scroll_->setWidget(content_);
    stack_->addWidget(scroll_);
}

// A handler in openRoom_ takes precedence and the router is then not touched. Without a handler
// the room becomes a route, with its id encoded since it forms part of a path; without a router
// either, the tap has no effect.
void LiveGamesTab::openRoom(const QString& roomId) {
    if (openRoom_) return openRoom_(roomId);
    if (auto router = container_.read(routerProvider))
        router->push(QStringLiteral("/spectator/") + encodeLocationComponent(roomId));
}

// Looks the tiles up afresh. The pointers hold until the next render() that shows games, which
// deletes these tiles and makes others.
QList<LiveGameTile*> LiveGamesTab::tiles() const { return content_->findChildren<LiveGameTile*>(); }
QString LiveGamesTab::headerText() const { return header_->text(); }

// Sets font, colours and corner radius of the chips from the present style, filter and scale. It
// can run without render(), as it does when the screen scale changes.
void LiveGamesTab::styleChips() {
    const AppColors colors = AppColors::of(this);
    const ChipPalette pal = chipPalette(styleOf(container_), colors.isDark());
    const std::optional<int> filter = controller_->filter();
    barSurface(findChild<QWidget*>(QStringLiteral("liveFilterBar")));
    // The chosen chip is the visual style's chip gradient in both themes: the colour theme's own deep tone
    // (forest green in the default) has nothing to do with the hub's wood.
    const std::optional<int> types[] = {std::nullopt, 2, 3};
    for (int i = 0; i < chips_.size(); ++i) {
        // Two empty optionals compare equal, so the first chip is the chosen one while no filter
        // is set.
        const bool on = types[i] == filter;
        // The others' labels in the chips' full ink and a size that reads: a faint veil of it read as disabled.
        chips_[i]->setFont(AppFonts::textFont(u(13), on ? 700 : 600));
        // buildFilterBar() puts only FilterChip objects into chips_, which makes the cast valid.
        // An invalid first colour is the sign for a chip that is not chosen.
        static_cast<FilterChip*>(chips_[i])
            ->setLook(on ? pal.from : QColor(), pal.to, on ? pal.selectedText : pal.text, int(u(10)));
    }
}

// Brings the whole tab in line with the controller's state. Colours are set first, for the hidden
// pages too, so a page is already right when it comes up; each branch after that fills and shows
// one page.
void LiveGamesTab::render() {
    styleChips();
    const AppColors colors = AppColors::of(this);
    const ChipPalette pal = chipPalette(styleOf(container_), colors.isDark());
    for (const char* name : {"liveStateCard", "liveHeaderBar"})
        for (auto* w : findChildren<QWidget*>(QLatin1String(name))) barSurface(w);
    const QColor text = legibleOn(colors.textPrimary(), pal.bar, 4.5);
    const QColor secondary = legibleOn(colors.textSecondary(), pal.bar, 4.5);
    for (auto* l : findChildren<QLabel*>(QStringLiteral("liveStateTitle"))) setTextColour(l, text);
    for (auto* l : findChildren<QLabel*>(QStringLiteral("liveStateHint"))) setTextColour(l, secondary);
    setTextColour(header_, text);
    setTextColour(viewers_, secondary);
    if (auto* eye = findChild<QLabel*>(QStringLiteral("liveViewersIcon"))) setTextColour(eye, secondary);
    if (auto* live = findChild<QLabel*>(QStringLiteral("liveBadge")))
        setTextColour(live, legibleOn(roleColour(this, ThemeToken::errorMark), pal.bar, 3.0));
    // The app's filled button: the theme's accent.
    retry_->setProperty("filled", true);
    const ActiveGamesState& s = controller_->state();
    // The order of the tests decides what is seen. Loading comes before all else, then a missing
    // page means failure, then an empty room list. A failed refresh that still holds a page passes
    // the second test and goes on showing its games.
    if (s.loading) {
        view_ = View::loading;
        stack_->setCurrentWidget(loading_);
        return;
    }
    if (!s.page) {
        view_ = View::error;
        // The reason may be absent, and failureMessageFor() then gets an empty string.
        if (errorReason_) errorReason_->setText(failureMessageFor(s.error.value_or(QString())));
        stack_->setCurrentWidget(error_);
        return;
    }
    if (s.page->rooms.isEmpty()) {
        view_ = View::empty;
        stack_->setCurrentWidget(empty_);
        return;
    }
    view_ = View::tiles;
    //% "%n game(s) in play"
    header_->setText(qtTrId("online_games_in_play", pluralCount(s.page->total)));
    // Like the game count, this comes from the page's own totals and is not added up from the
    // tiles shown.
    viewers_->setText(QString::number(s.page->totalSpectators));
    auto* grid = content_->findChild<TileGrid*>(QStringLiteral("liveTileGrid"));
    QList<QWidget*> tiles;
    for (const LiveRoom& room : s.page->rooms) {
        // The id is copied into the handler, so a tap does not depend on the page it came from,
        // which the next reply replaces.
        const QString id = room.roomId;
        tiles << new LiveGameTile(room, [this, id] { openRoom(id); }, grid);
    }
    // The former tiles are deleted here, even if the same rooms are still in the list, so a tile
    // keeps no state of its own from one refresh to the next.
    grid->setTiles(tiles);
    // The grid's height depends on the number of tiles, and the layout has to be told to ask for
    // it again; otherwise the scroll area could keep the old height.
    grid->updateGeometry();
    stack_->setCurrentWidget(scroll_);
}

}  // namespace pelvaro

#include "moc_live_games_tab.cpp"
