/*
 * Turns a visual style into a BoxDecoration value and paints such values. The builders only fill
 * in colours, radius, border and shadows; nothing is drawn until paintBoxDecoration lays the
 * shadows, the fill and the border over one another. DecoratedBox keeps one decoration, reserves
 * margins as wide as its shadows reach and paints the box in what remains.
 */
#include "shared/widgets/ornate_decorations.h"

#include "core/app_colors.h"
#include "core/scaling.h"
#include "core/theme_tokens.h"
#include "shared/widgets/box_shadow.h"

#include <algorithm>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pelvaro {

namespace {

QColor argb(quint32 v) { return QColor::fromRgba(v); }

QColor at(quint32 v, qreal opacity) { return withOpacity(argb(v), opacity); }

}  // namespace

BoxDecoration ornateFrameDecoration(std::optional<AppVisualStyle> style, qreal height) {
    const AppVisualStyle s = style.value_or(kAppVisualStyle);
    BoxDecoration d;
    // Computed from the nominal height; paintBoxDecoration limits it to half the shorter side, so
    // the default 30 becomes 20 on a 200 × 40 rect and the ends stay round.
    d.radius = height / 2;
    switch (s) {
    case AppVisualStyle::jade:
        d.borderWidth = 1.5;
        d.borderColor = argb(0xFFD9EAE0);
        d.gradient = {{0, argb(0xFF52B788)}, {1, argb(0xFF2D6A4F)}};
        d.shadows = {{at(0xFF52B788, 0.2), QPointF(0, 4), 12, 0}};
        break;
    case AppVisualStyle::classic:
        d.borderWidth = 1.5;
        d.borderColor = argb(0xFFB89F78);
        d.gradient = {{0, argb(0xFF9B6A35)}, {1, argb(0xFF775235)}};
        d.shadows = {{at(0xFF1F160F, 0.3), QPointF(0, 4), 10, 0}};
        break;
    case AppVisualStyle::royal:
        d.borderWidth = 2.5;
        d.borderColor = argb(0xFFFFE066);
        d.gradient = {{0, argb(0xFFFF8C00)}, {1, argb(0xFFC0392B)}};
        // Painted in list order: the glow, the drop shadow, then the light one, which its spread
        // of -2 draws in, on top of both.
        d.shadows = {{at(0xFFFFD700, 0.5), QPointF(0, 0), 24, 4},
                     {at(0xFFD35400, 0.8), QPointF(0, 8), 16, 0},
                     {at(0xFFFFFFFF, 0.5), QPointF(0, 3), 4, -2}};
        break;
    }
    return d;
}

BoxDecoration primaryPillDecoration(const AppColors& colors, qreal height) {
    BoxDecoration d;
    d.radius = height / 2;
    d.fill = appPrimaryColor(colors);
    d.shadows = {{withOpacity(colors.shadowBase(), 0.3), QPointF(0, 4), 10, 0}};
    return d;
}

BoxDecoration themedPanelDecoration(qreal opacity, qreal radius, qreal glow, std::optional<AppVisualStyle> style,
                                    qreal borderWidth, std::optional<qreal> scale) {
    const AppVisualStyle s = style.value_or(kAppVisualStyle);
    const qreal k = scale.value_or(ScreenScale::current().scaleMin());
    BoxDecoration d;
    switch (s) {
    case AppVisualStyle::jade:
    case AppVisualStyle::classic: {
        const bool jade = s == AppVisualStyle::jade;
        // The classic panel is the light sheets' parchment, as every light dialog and sheet; a tan laid
        // translucent over the veil or the wood read as a grey-brown card of its own.
        if (jade) {
            d.fill = at(0xFFF7F4EE, opacity);
        } else {
            QColor top = themeToken(Brightness::light, s, ThemeToken::sheetFill);
            QColor foot = themeToken(Brightness::light, s, ThemeToken::sheetFillEnd);
            // Replaces the alpha the tokens came with, so `opacity` alone decides how much shows
            // through.
            top.setAlphaF(float(opacity));
            foot.setAlphaF(float(opacity));
            d.gradient = {{0, top}, {1, foot}};
        }
        d.radius = radius * k;
        d.borderWidth = borderWidth * k;
        d.borderColor = at(jade ? 0xFF52B788 : 0xFF9B6A35, 0.7);
        // `glow` sets only the coloured halo; the black drop shadow keeps its strength, so a glow
        // of 0 still leaves the panel raised.
        d.shadows = {{at(jade ? 0xFF52B788 : 0xFF3E2D20, glow), QPointF(0, 0), 40 * k, 4 * k},
                     {at(0xFF000000, jade ? 0.2 : 0.3), QPointF(0, 12 * k), 32 * k, 0}};
        break;
    }
    case AppVisualStyle::royal:
        d.fill = at(0xFF3A2518, opacity);
        d.radius = radius;
        d.borderWidth = borderWidth;
        d.borderColor = argb(0xFFD4A843);
        d.shadows = {{at(0xFFE8C96A, glow), QPointF(0, 0), 20, 2},
                     {at(0xFFD4A843, 0.4 * glow), QPointF(0, 0), 40, 4},
                     {at(0xFF000000, 0.4), QPointF(0, 6), 16, 0}};
        break;
    }
    return d;
}

qreal boxDecorationOverhang(const BoxDecoration& decoration) {
    qreal reach = 0;
    for (const auto& s : decoration.shadows) {
        // Blur radius to Gaussian sigma; three sigmas hold nearly all of the blur. Blur 10 with
        // offset (0, 4) and no spread gives sigma 6.27 and a reach of 22.8. The larger offset axis
        // counts for all sides, which keeps the margins even.
        const qreal sigma = s.blur * 0.57735 + 0.5;
        reach = std::max(reach, s.spread + 3 * sigma + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())));
    }
    return reach;
}

void paintBoxDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& d) {
    if (rect.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A radius above half the shorter side would make the corner curves collide.
    const qreal radius = std::min(d.radius, std::min(rect.width(), rect.height()) / 2);
    for (const auto& s : d.shadows) paintBoxShadow(painter, rect, radius, s);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    // A gradient wins over a fill when both are set; with neither, only shadows and border are
    // drawn.
    if (!d.gradient.isEmpty()) {
        QLinearGradient g(rect.topLeft(), rect.bottomRight());
        g.setStops(d.gradient);
        painter.fillPath(shape, g);
    } else if (d.fill) {
        painter.fillPath(shape, *d.fill);
    }
    if (d.borderWidth > 0 && d.borderColor.alpha() > 0) {
        // A stroke is centred on its path, so the path moves in by half the width: a border of 2
        // runs 1 inside and its outer side meets the box's edge. The radius shrinks by the same
        // amount to keep both curves concentric.
        const qreal half = d.borderWidth / 2;
        QPainterPath border;
        const qreal inner = std::max(0.0, radius - half);
        border.addRoundedRect(rect.adjusted(half, half, -half, -half), inner, inner);
        painter.strokePath(border, QPen(d.borderColor, d.borderWidth));
    }
    painter.restore();
}

DecoratedBox::DecoratedBox(BoxDecoration decoration, QWidget* parent) : QWidget(parent) {
    setDecoration(std::move(decoration));
}

void DecoratedBox::setDecoration(BoxDecoration decoration) {
    decoration_ = std::move(decoration);
    // Room for the shadows, so children sit on the painted box.
    const int m = qCeil(boxDecorationOverhang(decoration_));
    // paintEvent reads these margins back through contentsRect(), so they place the painted box as
    // well as the children.
    setContentsMargins(m, m, m, m);
    // Two decorations of equal reach give the same margins, and a change of colour alone would
    // then bring no repaint.
    update();
}

void DecoratedBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The shadows need room: the box is painted inset by its overhang.
    paintBoxDecoration(p, QRectF(contentsRect()), decoration_);
}

}  // namespace pelvaro

#include "moc_ornate_decorations.cpp"
