/*
 * Draws small decorations and charts from plain value structs, without widgets or stored state. A
 * caller sets the fields and calls paint with a size; the drawing is laid out from (0, 0), so the
 * painter must already be translated into place. Most shapes come from const path or point helpers
 * that paint calls with the same size. Where paint changes the painter's settings it saves and
 * restores them, so painters can be used one after another.
 */
#include "shared/widgets/small_painters.h"

#include <QPainter>
#include <QPen>
#include <QtMath>

#include <cmath>

namespace pelvaro {

namespace {

const QColor kScrim = QColor::fromRgbF(0, 0, 0, 0.75);

QColor atOpacity(QColor c, qreal opacity) {
    c.setAlphaF(opacity);
    return c;
}

}  // namespace

void TutorialScrimPainter::paint(QPainter& painter, const QSizeF& size) const {
    painter.fillRect(QRectF(QPointF(0, 0), size), kScrim);
}

// Grows the target by the margin on all sides: for the home variant, a target at (100, 100) of 50
// × 40 gives a hole at (94, 94) of 62 × 52. Home keeps a hole even for the empty target, then 12 ×
// 12 around the origin.
std::optional<QRectF> TutorialSpotlightPainter::hole() const {
    const bool empty = target == QRectF(0, 0, 0, 0);
    if (empty && variant != SpotlightVariant::home) return std::nullopt;
    const qreal m = holeMargin();
    return target.adjusted(-m, -m, m, m);
}

QPainterPath TutorialSpotlightPainter::scrimPath(const QSizeF& size) const {
    QPainterPath scrim;
    scrim.addRect(QRectF(QPointF(0, 0), size));
    if (const auto h = hole()) {
        QPainterPath cut;
        cut.addRoundedRect(*h, cornerRadius(), cornerRadius());
        scrim = scrim.subtracted(cut);
    }
    return scrim;
}

void TutorialSpotlightPainter::paint(QPainter& painter, const QSizeF& size) const {
    // Filling the area minus the hole gives what clearing a hole in a layer
    // gives, without erasing what lies under the overlay.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Keeps the outline inside the area when the target lies at or beyond its edge.
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.fillPath(scrimPath(size), kScrim);
    if (const auto h = hole()) {
        QPainterPath outline;
        outline.addRoundedRect(*h, cornerRadius(), cornerRadius());
        painter.strokePath(outline, QPen(QColor::fromRgbF(1, 1, 1, 0.4), 2));
    }
    painter.restore();
}

// Cuts the image into a 3 × 3 grid around centreSlice. Corners keep their pixel size, edges
// stretch along one axis and the centre along both. With the default slice, a 100 × 100 image
// drawn 200 wide has its columns at 0, 24, 176 and 200.
void NineSliceImagePainter::paint(QPainter& painter, const QSizeF& size) const {
    if (size.width() <= 0 || size.height() <= 0 || image.isNull()) return;
    const QRect c = centreSlice;
    const int iw = image.width(), ih = image.height();
    // The far borders use left plus width because QRect::right() is one less than that sum.
    const qreal left = c.left(), top = c.top(), right = iw - (c.left() + c.width()), bottom = ih - (c.top() + c.height());
    const qreal W = size.width(), H = size.height();
    const qreal xs[4] = {0, left, W - right, W};
    const qreal ys[4] = {0, top, H - bottom, H};
    const int sx[4] = {0, c.left(), c.left() + c.width(), iw};
    const int sy[4] = {0, c.top(), c.top() + c.height(), ih};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            // A QRect made from two points includes its second point, hence the - 1: the default
            // slice reads columns 0–23, 24–75 and 76–99 of a 100 px image.
            const QRect source(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
            // Skips bands that have no room. Drawn 40 wide with 24 px borders, the middle would
            // run from 24 back to 16, so it is left out and the corners overlap.
            if (target.width() > 0 && target.height() > 0 && source.isValid()) painter.drawImage(target, image, source);
        }
    painter.restore();
}

QPainterPath TrianglePointerPainter::path(const QSizeF& size) const {
    QPainterPath p;
    p.moveTo(size.width() / 2, size.height());
    p.lineTo(0, 0);
    p.lineTo(size.width(), 0);
    p.closeSubpath();
    return p;
}

void TrianglePointerPainter::paint(QPainter& painter, const QSizeF& size) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path(size), color);
    painter.restore();
}

QPainterPath CircleCropPainter::maskPath(const QSizeF& size) const {
    const QPointF c(size.width() / 2, size.height() / 2);
    const qreal s = std::min(size.width(), size.height());
    QPainterPath p;
    // Under the odd-even rule a point in the circle is enclosed twice, by rectangle and ellipse,
    // and so stays unfilled. For 100 × 60 the opening has a radius of 30 around (50, 30).
    p.setFillRule(Qt::OddEvenFill);
    p.addRect(QRectF(QPointF(0, 0), size));
    p.addEllipse(c, s / 2, s / 2);
    return p;
}

void CircleCropPainter::paint(QPainter& painter, const QSizeF& size) const {
    const QPointF c(size.width() / 2, size.height() / 2);
    const qreal s = std::min(size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(maskPath(size), maskColor);
    painter.setPen(QPen(ringColor, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, s / 2, s / 2);
    painter.restore();
}

// Two curves that leave (a, b) and return to it. Mirroring negates only the horizontal offsets:
// from (0, 0) with x = 10 the curves meet at (3, 2), mirrored at (-3, 2), so both versions bend
// the same way vertically.
QPainterPath SwirlDecorationPainter::swirl(qreal a, qreal b, qreal x, bool mirrored) {
    const qreal e = mirrored ? -x : x;
    QPainterPath p;
    p.moveTo(a, b);
    p.cubicTo(a + 0.5 * e, b - 0.3 * x, a + 0.8 * e, b + 0.1 * x, a + 0.3 * e, b + 0.2 * x);
    p.cubicTo(a - 0.1 * e, b + 0.3 * x, a - 0.3 * e, b - 0.1 * x, a, b);
    return p;
}

void SwirlDecorationPainter::paint(QPainter& painter, const QSizeF& size) const {
    const qreal w = size.width(), h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen swirlPen(atOpacity(QColor::fromRgba(0xFF4D3526), 0.12), 1.2);
    swirlPen.setCapStyle(Qt::RoundCap);
    painter.strokePath(swirl(0.08 * w, 0.2 * h, 0.15 * w, false), swirlPen);
    painter.strokePath(swirl(0.85 * w, 0.75 * h, 0.12 * w, true), swirlPen);
    const QPen arcPen(atOpacity(QColor::fromRgba(0xFFD4A843), 0.06), 0.8);
    // Both arcs share one path, as separate subpaths, and are stroked in one call.
    QPainterPath arcs;
    arcs.moveTo(0.2 * w, 0);
    arcs.quadTo(0.5 * w, 0.15 * h, 0.8 * w, 0);
    arcs.moveTo(0.1 * w, h);
    arcs.quadTo(0.4 * w, 0.85 * h, 0.9 * w, h);
    painter.strokePath(arcs, arcPen);
    painter.restore();
}

// Lines run through cell centres, half a cell in from the edges. At 90 × 100 a cell is 10 × 10, so
// the ten rows lie at y = 5 to 95 and the nine columns at x = 5 to 85.
QPainterPath MiniBoardGridPainter::gridPath(const QSizeF& size) const {
    const qreal w = size.width(), h = size.height();
    const qreal e = w / 9, g = h / 10, f = e / 2;
    QPainterPath p;
    for (int j = 0; j <= 9; ++j) {
        p.moveTo(f, (j + 0.5) * g);
        p.lineTo(w - f, (j + 0.5) * g);
    }
    // Each column is drawn in two parts, leaving the river between the fifth and sixth rows open;
    // the rectangle added below closes it at the left and right edges.
    for (int j = 0; j <= 8; ++j) {
        const qreal x = (j + 0.5) * e;
        p.moveTo(x, g / 2);
        p.lineTo(x, 4.5 * g);
        p.moveTo(x, 5.5 * g);
        p.lineTo(x, h - g / 2);
    }
    p.addRect(QRectF(QPointF(f, 4.5 * g), QPointF(w - f, 5.5 * g)));
    // The crossed diagonals of the two palaces, each three columns wide and starting at row 0 or
    // 7: at 90 × 100, x runs from 35 to 55 and y from 5 to 25 or 75 to 95.
    for (int r : {0, 7}) {
        p.moveTo(3.5 * e, (r + 0.5) * g);
        p.lineTo(5.5 * e, (r + 2.5) * g);
        p.moveTo(5.5 * e, (r + 0.5) * g);
        p.lineTo(3.5 * e, (r + 2.5) * g);
    }
    return p;
}

void MiniBoardGridPainter::paint(QPainter& painter, const QSizeF& size) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(gridPath(size), QPen(QColor::fromRgba(0x73000000), 0.5));
    painter.restore();
}

// Set below the middle because the triangle is uneven about its centre: it reaches a full radius
// up but only half a radius down.
QPointF RadarChartPainter::centre(const QSizeF& size) const {
    return QPointF(size.width() / 2, size.height() / 2 + 20 * heightScale);
}

// Sine gives x and cosine y because the angle starts at straight up, and y is subtracted because
// it grows downwards. At r = 100 and 120 degrees the point is about 86.6 right of and 50 below c.
QPointF RadarChartPainter::axisPoint(const QPointF& c, qreal r, qreal radians) {
    return QPointF(c.x() + r * std::sin(radians), c.y() - r * std::cos(radians));
}

std::array<QPointF, 3> RadarChartPainter::ring(const QSizeF& size, qreal fraction) const {
    const QPointF c = centre(size);
    const qreal r = fraction * radius(size);
    return {axisPoint(c, r, 0), axisPoint(c, r, 2 * M_PI / 3), axisPoint(c, r, 4 * M_PI / 3)};
}

// A value of 50 lies halfway along its axis. Values are not clamped: one above 100 lands outside
// the outer ring, and a negative one on the opposite side of the centre.
std::array<QPointF, 3> RadarChartPainter::valueCorners(const QSizeF& size) const {
    const QPointF c = centre(size);
    const qreal R = radius(size);
    return {axisPoint(c, value1 / 100 * R, 0), axisPoint(c, value2 / 100 * R, 2 * M_PI / 3),
            axisPoint(c, value3 / 100 * R, 4 * M_PI / 3)};
}

// Compares every field, as each affects the picture, the two scales through centre and dotRadius.
// A field added to the struct must be added here too, or its changes would go unnoticed.
bool RadarChartPainter::shouldRepaint(const RadarChartPainter& p) const {
    return value1 != p.value1 || value2 != p.value2 || value3 != p.value3 || outlineColor != p.outlineColor ||
           fillColor != p.fillColor || dotColor1 != p.dotColor1 || dotColor2 != p.dotColor2 ||
           dotColor3 != p.dotColor3 || heightScale != p.heightScale || minScale != p.minScale;
}

void RadarChartPainter::paint(QPainter& painter, const QSizeF& size) const {
    const auto closed = [](const std::array<QPointF, 3>& pts) {
        QPainterPath p;
        p.moveTo(pts[0]);
        p.lineTo(pts[1]);
        p.lineTo(pts[2]);
        p.closeSubpath();
        return p;
    };
    const QColor grey = QColor::fromRgba(0xFF9E9E9E);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Rings at 25, 50, 75 and 100 percent come first, so the grid lies under the value triangle,
    // its outline and the dots.
    for (int k = 1; k <= 4; ++k) painter.strokePath(closed(ring(size, k / 4.0)), QPen(atOpacity(grey, 0.15), 1));
    const QPointF c = centre(size);
    const auto outer = ring(size, 1);
    painter.setPen(QPen(atOpacity(grey, 0.2), 1));
    for (const QPointF& end : outer) painter.drawLine(c, end);
    const auto corners = valueCorners(size);
    const QPainterPath value = closed(corners);
    painter.fillPath(value, fillColor);
    QPen outline(outlineColor, 3);
    outline.setCapStyle(Qt::RoundCap);
    outline.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(value, outline);
    const QColor dots[3] = {dotColor1, dotColor2, dotColor3};
    const qreal q = dotRadius();
    for (int i = 0; i < 3; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dots[i]);
        painter.drawEllipse(corners[i], q, q);
        // The brush is cleared so this second pass draws only the white rim over the filled dot;
        // the next round sets it again.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(corners[i], q, q);
    }
    painter.restore();
}

}  // namespace pelvaro
