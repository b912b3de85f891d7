/*
 * Paints a tappable banner card that leads to the board editor and keeps its height in step with
 * the window around it. showEvent starts a looping animation and begins watching the top-level
 * window; each animation tick goes through setT, which stores the phase and asks for a repaint,
 * and each window resize goes through fitHeight. paintEvent builds the whole picture anew from the
 * window size, the visual style and the phase, layer over layer. The window size, not the card's
 * own, decides between the compact and wide looks, and sizing and painting both rely on that same
 * test.
 */
#include "local_play/studio/create_analyze_promo.h"

#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

namespace pelvaro {

namespace {

// Code points for the icon font. Each is wrapped in a QChar, which holds one 16-bit unit, so a
// value above 0xFFFF would not fit.
constexpr uint kIconEngine = 0xE30A;  // memory
constexpr uint kIconCamera = 0xE412;
constexpr uint kIconStart = 0xE037;

QColor lerp(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

struct StyleColors {
    QColor start, end, accent;
};

// The card is the same in both themes: its roles by visual style only.
QColor promoToken(ThemeToken t, AppVisualStyle style = kAppVisualStyle, qreal opacity = 1) {
    QColor c = themeToken(Brightness::dark, style, t);
    // An opacity below 1 replaces the token's own alpha instead of multiplying it; at the default
    // of 1 the token keeps its alpha.
    if (opacity < 1) c.setAlphaF(float(opacity));
    return c;
}

StyleColors wideColors(AppVisualStyle style) {
    return {promoToken(ThemeToken::promoStart, style), promoToken(ThemeToken::promoEnd, style),
            promoToken(ThemeToken::promoAccent, style)};
}

// These are computed once, with the default style, so they do not follow the style that paintEvent
// reads from the provider.
const QColor kDarkBrown = promoToken(ThemeToken::promoDeep);
const QColor kRedBrown = promoToken(ThemeToken::promoRedBrown);
const QColor kBrown = promoToken(ThemeToken::promoBrown);
const QColor kCream = promoToken(ThemeToken::darkWoodInk);
const QColor kGold = promoToken(ThemeToken::goldPill);

}  // namespace

CreateAnalyzePromo::CreateAnalyzePromo(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("createAnalyzePromo"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // If the image cannot be loaded, art_ stays null and paintEvent draws the card without it.
    art_.load(assetPath(kIllustration));
    anim_ = new QVariantAnimation(this);
    anim_->setStartValue(0.0);
    // The value runs 0, 1, 0 over 8000 ms, so a loop ends where the next begins and the colour
    // never jumps. After 2000 ms t is 0.5, after 4000 ms it is 1.
    anim_->setKeyValueAt(0.5, 1.0);
    anim_->setEndValue(0.0);
    anim_->setDuration(2 * kHalfPeriodMs);
    anim_->setLoopCount(-1);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setT(v.toDouble()); });
}

bool CreateAnalyzePromo::compact() const { return compactFor(window() ? window()->size() : size()); }

void CreateAnalyzePromo::setT(double t) {
    t_ = t;
    update();
}

// Compact moves at most 28% of the way from red-brown to brown. Wide royal fades from dark brown
// to gold at alpha 0.6, so its alpha moves along with the hue. The other wide styles ignore t and
// give the fixed midpoint, the colour their two-stop gradient passes through anyway.
QColor CreateAnalyzePromo::middleColor(bool compact, AppVisualStyle style, double t) {
    if (compact) return lerp(kRedBrown, kBrown, 0.28 * t);
    if (style == AppVisualStyle::royal) return lerp(kDarkBrown, promoToken(ThemeToken::gold, kAppVisualStyle, 153 / 255.0), t);
    const StyleColors c = wideColors(style);
    return lerp(c.start, c.end, 0.5);
}

// The width passed in is ignored: the height comes from the window's size alone, so a layout
// asking with different widths gets the same answer. In a wide card in a portrait window 1000
// across, the width-based figure is at least 1000 / 2.8, about 357, before the height-based cap
// applies.
int CreateAnalyzePromo::heightForWidth(int) const {
    const QSize area = window() ? window()->size() : QSize(1280, 720);
    const ScreenScale s = ScreenScale::forWindow(area);
    if (compact()) return int(std::round(s.h(390)));
    // The wide card keeps its landscape proportions in a tall window, where
    // the height's scale alone would make a square of it under its art; the
    // width's scale alone would leave a strip too low for its board and its
    // feature lines, so there it is a third of the width high at least.
    const qreal wide = area.height() > area.width() ? std::max(s.w(450), area.width() / 2.8) : s.w(450);
    return int(std::round(std::min(s.h(450), wide)));
}

QSize CreateAnalyzePromo::sizeHint() const { return {600, heightForWidth(600)}; }

void CreateAnalyzePromo::showEvent(QShowEvent*) {
    // The card may have been moved to another window since it was last shown, so the filter is
    // taken off the old one first. When the card is itself the window, no filter is installed.
    if (watched_ != window()) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = window();
        if (watched_ != this) watched_->installEventFilter(this);
    }
    fitHeight();
    // start() also continues an animation that hideEvent paused, from the phase where it stopped.
    if (anim_->state() != QAbstractAnimation::Running) anim_->start();
}

void CreateAnalyzePromo::fitHeight() {
    const int h = heightForWidth(width());
    // setFixedHeight sets both limits and makes the parent lay out again, so it is called only
    // when one of them differs.
    if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
}

bool CreateAnalyzePromo::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed; passing it to the base class lets the window still handle its
    // own resize.
    if (watched == watched_ && event->type() == QEvent::Resize) fitHeight();
    return QWidget::eventFilter(watched, event);
}

void CreateAnalyzePromo::hideEvent(QHideEvent*) { anim_->pause(); }

void CreateAnalyzePromo::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing outside the card cancels the tap, as with a button.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    if (auto router = container_.read(routerProvider)) router->push(QStringLiteral("/create-board/xiangqi"));
}

namespace {

void paintCardShadow(QPainter& p, const QRectF& card) {
    // Eight faint rounded rectangles are stacked from the largest to the smallest. Near the card
    // they overlap and add up, while at the rim only one is left, which gives a soft edge. The
    // largest, i = 8, reaches 4 px out at the sides and 8 px below.
    for (int i = 8; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(promoToken(ThemeToken::shadow, kAppVisualStyle, 9 / 255.0));
        p.drawRoundedRect(card.adjusted(-i / 2.0, i / 2.0, i / 2.0, i), 22 + i / 2.0, 22 + i / 2.0);
    }
}

// The royal style's gold corner ornaments.
void paintCornerOrnaments(QPainter& p, const QRectF& card) {
    p.setPen(QPen(promoToken(ThemeToken::goldPill, kAppVisualStyle, 170 / 255.0), 2));
    p.setBrush(Qt::NoBrush);
    const QRectF in = card.adjusted(12, 12, -12, -12);
    for (int k = 0; k < 4; ++k) {
        const QPointF c = k == 0 ? in.topLeft() : k == 1 ? in.topRight() : k == 2 ? in.bottomRight() : in.bottomLeft();
        // sx and sy point from the corner into the card, so one path serves all four by mirroring.
        // Bottom right, k = 2, has both at -1 and its arms run left and up.
        const double sx = (k == 1 || k == 2) ? -1 : 1, sy = k >= 2 ? -1 : 1;
        QPainterPath orn;
        orn.moveTo(c + QPointF(0, 40 * sy));
        orn.lineTo(c);
        orn.lineTo(c + QPointF(40 * sx, 0));
        orn.moveTo(c + QPointF(8 * sx, 28 * sy));
        // Both control points sit on the inner corner, which bends the line round it instead of
        // making a sharp angle.
        orn.cubicTo(c + QPointF(8 * sx, 8 * sy), c + QPointF(8 * sx, 8 * sy), c + QPointF(28 * sx, 8 * sy));
        p.drawPath(orn);
    }
}

// The "Start Now" pill: a gold gradient, the start icon and the text.
void paintStartPill(QPainter& p, const QRectF& pill, const QString& cta, const QFont& ctaFont, double ctaSize) {
    const QFontMetricsF cm(ctaFont);
    QLinearGradient pg(pill.topLeft(), pill.topRight());
    pg.setColorAt(0, promoToken(ThemeToken::goldPill));
    pg.setColorAt(1, promoToken(ThemeToken::promoPillEnd));
    p.setBrush(pg);
    p.setPen(QPen(promoToken(ThemeToken::promoPillEdge), 1.2));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.setPen(promoToken(ThemeToken::goldPillInk));
    p.setFont(AppFonts::iconFont(ctaSize * 1.1));
    const double iconW = ctaSize * 1.2;
    // Centres icon, 6 px gap and text as one group. In a pill 200 wide with ctaSize 20 and text 80
    // wide, the icon slot is 24 and the group starts (200 - 24 - 6 - 80) / 2 = 45 px in.
    const double startX = pill.left() + (pill.width() - iconW - 6 - cm.horizontalAdvance(cta)) / 2;
    p.drawText(QRectF(startX, pill.top(), iconW, pill.height()), Qt::AlignCenter, QString(QChar(kIconStart)));
    p.setFont(ctaFont);
    p.drawText(QRectF(startX + iconW + 6, pill.top(), cm.horizontalAdvance(cta) + 4, pill.height()), Qt::AlignVCenter, cta);
}

}  // namespace

void CreateAnalyzePromo::paintEvent(QPaintEvent*) {
    const bool small = compact();
    const AppVisualStyle style = container_.read(visualStyleProvider);
    const ScreenScale s = ScreenScale::forWindow(window() ? window()->size() : QSize(1280, 720));
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The margins leave room for the shadow: its largest layer needs 4 px at the sides and 8 px
    // below, and anything past the widget's edge would be cut off.
    const QRectF card = QRectF(rect()).adjusted(4, 2, -4, -8);
    paintCardShadow(p, card);
    QPainterPath shape;
    shape.addRoundedRect(card, 22, 22);
    p.save();
    // Everything up to the matching restore is held inside the rounded corners, including the
    // oversized illustration.
    p.setClipPath(shape);
    QLinearGradient g(card.topLeft(), card.bottomRight());
    const StyleColors colors = wideColors(style);
    if (small) {
        g.setColorAt(0, kDarkBrown);
        g.setColorAt(0.5, middleColor(true, style, t_));
        g.setColorAt(1, kRedBrown);
    } else if (style == AppVisualStyle::royal) {
        g.setColorAt(0, kDarkBrown);
        g.setColorAt(0.5, middleColor(false, style, t_));
        g.setColorAt(1, promoToken(ThemeToken::promoEnd, AppVisualStyle::royal));
    } else {
        g.setColorAt(0, colors.start);
        g.setColorAt(1, colors.end);
    }
    p.fillRect(card, g);

    // The illustration, tilted, anchored right and overhanging the edges.
    if (!art_.isNull()) {
        const double h = small ? s.w(430) : s.w(450);
        // At least 110% of the card's height, so the tilted picture still runs over the top and
        // bottom edges.
        const double artH = std::max(h, card.height() * 1.1);
        const double artW = artH * art_.width() / double(art_.height());
        p.save();
        p.setOpacity(small ? 0.58 : 0.85);
        // Moves the origin to the picture's centre so that the rotation turns it in place. Its
        // right side lies 8% of its width past the card: with artW 500 the centre is 210 px left
        // of the card's right edge.
        p.translate(card.right() - artW / 2 + artW * 0.08, card.center().y());
        p.rotate(-0.05 * 180.0 / M_PI);
        p.drawImage(QRectF(-artW / 2, -artH / 2, artW, artH), art_);
        p.restore();
    }
    // Shade for the text.
    QLinearGradient shade(card.topLeft(), QPointF(card.left() + card.width() * 0.7, card.top()));
    shade.setColorAt(0, promoToken(ThemeToken::shadow, kAppVisualStyle, 0.5));
    shade.setColorAt(1, promoToken(ThemeToken::shadow, kAppVisualStyle, 3 / 255.0));
    p.fillRect(card, shade);

    if (!small && style == AppVisualStyle::royal) paintCornerOrnaments(p, card);

    // Content on the left.
    const double pad = std::max(18.0, s.w(small ? 48 : 64));
    const double contentW = card.width() * (small ? 0.78 : 0.6) - pad;
    const QString title = /*% "Create & Analyze\nPositions" */ qtTrId("local_play_create_analyze_positions");
    const QString f1 = /*% "Use powerful AI Engine to decode any difficult position" */ qtTrId("local_play_use_powerful_ai_engine_decode");
    const QString f2 = /*% "Accurate board recognition from images or camera" */ qtTrId("local_play_accurate_board_recognition_from_images");
    const QString cta = /*% "Start Now" */ qtTrId("common_start_now");

    const double titleSize = s.sp(small ? 40 : 48);
    const double featureSize = std::max(12.0, s.sp(small ? 24 : 26));
    const double ctaSize = s.sp(small ? 23 : 28);
    QFont titleFont = AppFonts::textFont(titleSize, small ? QFont::ExtraBold : QFont::Black);
    if (small) titleFont.setFamilies({QStringLiteral("Noto Serif"), QStringLiteral("serif"), AppFonts::textFamily()});
    QFont featureFont = AppFonts::textFont(featureSize, QFont::Bold);
    QFont ctaFont = AppFonts::textFont(ctaSize, QFont::Bold);
    const QFontMetricsF tm(titleFont), fm(featureFont), cm(ctaFont);
    const double lineH = tm.height() * (small ? 1.08 : 1.1);
    const double iconBox = fm.height() * 1.5;
    const double rowGap = s.h(18);
    // Measures a feature row as the taller of its icon box and its wrapped text. The wrap width
    // must equal the one used when the row is drawn, or the text would take more lines than were
    // reserved.
    const auto featureHeight = [&](const QString& text) {
        return std::max(iconBox, fm.boundingRect(QRectF(0, 0, contentW - iconBox - 12, 1000), Qt::TextWordWrap, text).height());
    };
    const double pillH = cm.height() + s.h(28);
    // Counts exactly two title lines, so a translated title needs one line break to fill the space
    // reserved. The two row gaps are the 1.5 after the title and the 0.5 before the pill.
    const double bare = 2 * lineH + rowGap * 2 + pillH;
    double total = bare + featureHeight(f1) + rowGap + featureHeight(f2) + rowGap;
    // Scaled down to the card, never up, and never so far that the texts go
    // under the smallest readable size: a card too low for the two feature
    // lines shows the title and the call to action alone.
    const double room = card.height() - 24;
    // The scale at which the smaller of the two texts reaches the readable minimum. With a minimum
    // of 10 and a text of 20 it would be 0.5.
    const double least = AppFonts::kSmallestTextPx / std::min(featureSize, ctaSize);
    const bool features = total * least <= room;
    if (!features) total = bare;
    double factor = 1.0;
    // With 300 px of room and a total of 400 the content shrinks to 0.75, unless that is below the
    // readable limit.
    if (total > room) factor = std::max(least, room / total);
    p.save();
    const double top = card.top() + std::max(12.0, (card.height() - total * factor) / 2);
    p.translate(card.left() + pad, top);
    // Scaling the painter keeps all later positions in the unscaled units in which they were
    // measured.
    p.scale(factor, factor);
    double y = 0;
    const QStringList lines = title.split(QLatin1Char('\n'));
    p.setFont(titleFont);
    for (const QString& line : lines) {
        const QString cut = tm.elidedText(line, Qt::ElideRight, contentW);
        if (small) {
            // The compact title is drawn twice, first a dark copy 2 px lower as a shadow, then the
            // cream text over it.
            p.setPen(promoToken(ThemeToken::shadow, kAppVisualStyle, 89 / 255.0));
            p.drawText(QPointF(0, y + tm.ascent() + 2), cut);
        }
        p.setPen(kCream);
        p.drawText(QPointF(0, y + tm.ascent()), cut);
        y += lineH;
    }
    y += rowGap * 1.5;
    const QColor tint = small ? kGold : colors.accent;
    for (const auto& [glyph, text] : {std::pair{kIconEngine, f1}, std::pair{kIconCamera, f2}}) {
        // y is left untouched here, so the pill follows the title by the two gaps that the bare
        // height allows for.
        if (!features) break;
        const double h = featureHeight(text);
        const QRectF box(0, y + (h - iconBox) / 2, iconBox, iconBox);
        p.setPen(Qt::NoPen);
        QColor veil = tint;
        veil.setAlpha(60);
        p.setBrush(veil);
        p.drawRoundedRect(box, 8, 8);
        p.setPen(small ? kCream : tint);
        p.setFont(AppFonts::iconFont(iconBox * 0.62));
        p.drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
        p.setPen(kCream);
        p.setFont(featureFont);
        p.drawText(QRectF(iconBox + 12, y, contentW - iconBox - 12, h), Qt::TextWordWrap | Qt::AlignVCenter, text);
        y += h + rowGap;
    }
    y += rowGap * 0.5;
    // The extra s.w(64) covers the gap between icon and text as well as the padding at both ends.
    const double pillW = cm.horizontalAdvance(cta) + ctaSize * 1.2 + s.w(64);
    paintStartPill(p, QRectF(0, y, pillW, pillH), cta, ctaFont, ctaSize);
    p.restore();
    // Ends the clip before the border is drawn; otherwise the outer half of its stroke would be
    // cut away.
    p.restore();
    // Border.
    QColor edge = small ? kGold : colors.accent;
    edge.setAlpha(120);
    p.setPen(QPen(edge, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

}  // namespace pelvaro

#include "moc_create_analyze_promo.cpp"
