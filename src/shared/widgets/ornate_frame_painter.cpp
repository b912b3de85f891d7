/*
 * Draws an ornate frame as strokes and small fills worked out from a size and a spec.
 * paintOrnateFrame takes colours and widths from ornateFramePaints, rectangles and corner
 * transforms from ornateFrameGeometry, and outlines from ornateFramePath. The corner motif is
 * built once, in its top-left position, and mapped through four quarter turns. The functions keep
 * no state between calls, so a frame depends only on the size and the spec.
 */
#include "shared/widgets/ornate_frame_painter.h"

#include <QPainter>
#include <QPen>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace pelvaro {

namespace {

QColor atOpacity(QColor c, qreal opacity) {
    // Sets the alpha rather than multiplying it: a half-transparent frame colour also comes out at
    // exactly `opacity`.
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}

}  // namespace

QPainterPath ornateFramePath(const QRectF& rect, OrnateButtonShape shape, qreal radius) {
    const qreal shortSide = std::min(rect.width(), rect.height());
    // A radius that is not finite counts as 0, and 40 on a rect 60 high becomes 30. The inner max
    // keeps the upper bound from falling below 0 for an inverted rect, which std::clamp does not
    // allow.
    qreal k = std::isfinite(radius) ? std::clamp(radius, 0.0, std::max(0.0, shortSide / 2)) : 0.0;
    const qreal L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();
    QPainterPath path;
    if (shape == OrnateButtonShape::rounded || shape == OrnateButtonShape::nav) {
        path.addRoundedRect(rect, k, k);
        return path;
    }
    if (k <= 0) {
        path.addRect(rect);
        return path;
    }
    if (shape == OrnateButtonShape::concave) {
        path.moveTo(L + k, T);
        path.lineTo(R - k, T);
        // The control point lies k inside both edges, so the corner bows into the rect. With k =
        // 10 the curve's middle is 7.5 from each edge, where a straight cut would pass at 5.
        path.quadTo(R - k, T + k, R, T + k);
        path.lineTo(R, B - k);
        path.quadTo(R - k, B - k, R - k, B);
        path.lineTo(L + k, B);
        path.quadTo(L + k, B - k, L, B - k);
        path.lineTo(L, T + k);
        path.quadTo(L + k, T + k, L + k, T);
        path.closeSubpath();
        return path;
    }
    // Keeps at least a tenth of the short side straight between two cuts: on a height of 60, a
    // radius of 30 is cut to 27 and leaves 6.
    k = std::min(k, 0.45 * shortSide);
    path.moveTo(L + k, T);
    path.lineTo(R - k, T);
    path.lineTo(R, T + k);
    path.lineTo(R, B - k);
    path.lineTo(R - k, B);
    path.lineTo(L + k, B);
    path.lineTo(L, B - k);
    path.lineTo(L, T + k);
    path.closeSubpath();
    return path;
}

// Compares the whole spec but not the size, which paintOrnateFrame gets separately. A field added
// to the spec must be compared here too, or its change goes unnoticed.
bool OrnateFrameSpec::shouldRepaint(const OrnateFrameSpec& previous) const {
    if (!(palette == previous.palette) || selected != previous.selected || layout != previous.layout ||
        shape != previous.shape || frameStyle != previous.frameStyle || cornerStyle != previous.cornerStyle ||
        borderPlacement != previous.borderPlacement)
        return true;
    // A NaN radius counts as changed even against another NaN.
    if (std::isnan(radius) || std::isnan(previous.radius) || radius != previous.radius) return true;
    return frameColor != previous.frameColor;
}

OrnateFramePaints ornateFramePaints(const OrnateFrameSpec& spec) {
    OrnateFramePaints p;
    const QColor c = spec.frameColor.value_or(spec.palette.borderColor);
    QColor shade = spec.palette.borderShadeColor;
    if (spec.frameColor) {
        // Black at 0.55 over the frame colour, then at 0.65 opacity.
        const qreal a = c.alphaF();
        const qreal outA = 0.55 + a * 0.45;
        // Black adds nothing to a channel, so only the frame colour's share remains, divided by
        // the combined alpha to undo premultiplication. For an opaque colour a channel of 0.8
        // becomes 0.36.
        const auto channel = [&](qreal v) { return outA > 0 ? (v * a * 0.45) / outA : 0.0; };
        shade = QColor::fromRgbF(channel(c.redF()), channel(c.greenF()), channel(c.blueF()), 0.65);
    }
    p.main = c;
    p.inner = atOpacity(c, 0.72);
    p.outer = shade;
    p.ornamentLine = atOpacity(c, 0.9);
    p.ornamentFill = atOpacity(c, 0.85);
    p.mainWidth = spec.selected ? 1.7 : 1.25;
    p.outerWidth = spec.selected ? 3.8 : 2.8;
    return p;
}

QTransform clockwiseTurnAt(const QPointF& origin, qreal radians) {
    // With y pointing down, QTransform::rotate by a positive angle turns clockwise on screen.
    QTransform t;
    // The call made last acts on a point first: the motif turns about its own origin and is then
    // moved to `origin`. Swapped, the offset would be turned as well.
    t.translate(origin.x(), origin.y());
    t.rotate(qRadiansToDegrees(radians));
    return t;
}

OrnateFrameGeometry ornateFrameGeometry(const QSizeF& size, OrnateButtonLayout layout,
                                        OrnateButtonBorderPlacement placement) {
    OrnateFrameGeometry g;
    const bool edge = placement == OrnateButtonBorderPlacement::edge;
    const qreal e = edge ? 1.8 : (layout == OrnateButtonLayout::nav ? 5.5 : 6.5);
    // For a 200 × 58 cta at the edge, the frame runs from (1.8, 1.8) to (198.2, 56.2), the inner
    // rect starts at (4.8, 4.8) and the motif size is 18.56; its cap of 24 is reached at a short
    // side of 75.
    g.frame = QRectF(QPointF(e, e), QPointF(size.width() - e, size.height() - e));
    const qreal gap = (edge || layout == OrnateButtonLayout::nav) ? 3 : 4;
    g.inner = g.frame.adjusted(gap, gap, -gap, -gap);
    g.motifSize = std::min(0.32 * std::min(size.width(), size.height()), 24.0);
    const QRectF& I = g.inner;
    // Each turn leads the motif's x axis along the next edge and its y axis into the view. Turns
    // do not mirror, so a lopsided motif such as the scroll runs round the frame in one direction.
    g.corners = {clockwiseTurnAt(I.topLeft(), 0), clockwiseTurnAt(I.topRight(), M_PI / 2),
                 clockwiseTurnAt(I.bottomRight(), M_PI), clockwiseTurnAt(I.bottomLeft(), 3 * M_PI / 2)};
    return g;
}

QPainterPath diamondDot(qreal x, qreal y, qreal a) {
    QPainterPath p;
    p.moveTo(x, y - a);
    p.lineTo(x + a, y);
    p.lineTo(x, y + a);
    p.lineTo(x - a, y);
    p.closeSubpath();
    return p;
}

CornerMotif ornateCornerMotif(OrnateButtonCornerStyle style, qreal d) {
    CornerMotif m;
    QPainterPath& s = m.stroke;
    // Coordinates are fractions of d, while the dots' half-diagonals and radii are absolute and
    // keep their size when the motif shrinks.
    const auto P = [d](qreal x, qreal y) { return QPointF(x * d, y * d); };
    const auto M = [&](qreal x, qreal y) { s.moveTo(P(x, y)); };
    const auto L = [&](qreal x, qreal y) { s.lineTo(P(x, y)); };
    const auto Q = [&](qreal cx, qreal cy, qreal x, qreal y) { s.quadTo(P(cx, cy), P(x, y)); };
    const auto C = [&](qreal ax, qreal ay, qreal bx, qreal by, qreal x, qreal y) { s.cubicTo(P(ax, ay), P(bx, by), P(x, y)); };
    switch (style) {
    case OrnateButtonCornerStyle::none: break;
    case OrnateButtonCornerStyle::bracket:
        M(0, .88); L(0, .42); L(.42, 0); L(.88, 0);
        M(.22, .72); L(.22, .52); L(.52, .22); L(.72, .22);
        m.fill.addPath(diamondDot(.47 * d, .47 * d, 2.3));
        break;
    case OrnateButtonCornerStyle::diamond:
        M(0, .78); L(.18, .78); L(.78, .18); L(.78, 0);
        M(.24, .55); L(.55, .24);
        m.fill.addPath(diamondDot(.32 * d, .32 * d, 2.5));
        m.fill.addPath(diamondDot(.62 * d, .62 * d, 1.8));
        break;
    case OrnateButtonCornerStyle::scroll:
        M(0, .84); Q(.04, .5, .34, .42); Q(.62, .34, .56, .12);
        M(.16, .68); Q(.52, .66, .7, .28); L(.84, 0);
        m.fill.addEllipse(P(.48, .42), 1.9, 1.9);
        break;
    case OrnateButtonCornerStyle::leaf: {
        M(0, .82); L(.18, .64); Q(.36, .46, .64, .5); L(.84, .32);
        M(.28, .58); Q(.38, .22, .7, .22); Q(.6, .44, .34, .58);
        QPainterPath leaf;
        leaf.moveTo(P(.39, .37));
        leaf.quadTo(P(.5, .18), P(.7, .24));
        leaf.quadTo(P(.58, .46), P(.39, .37));
        leaf.closeSubpath();
        m.fill.addPath(leaf);
        break;
    }
    case OrnateButtonCornerStyle::cloud:
        M(0, .72); C(.18, .7, .2, .46, .38, .48); C(.62, .5, .54, .18, .78, .16);
        M(.14, .86); C(.36, .84, .36, .62, .58, .64); L(.86, .36);
        break;
    case OrnateButtonCornerStyle::stepped:
        M(0, .9); L(0, .64); L(.18, .64); L(.18, .4); L(.4, .4); L(.4, .18); L(.64, .18); L(.64, 0); L(.9, 0);
        M(.2, .78); L(.78, .2);
        m.fill.addPath(diamondDot(.48 * d, .48 * d, 1.9));
        break;
    }
    return m;
}

void paintOrnateFrame(QPainter& painter, const QSizeF& size, const OrnateFrameSpec& spec) {
    if (size.width() <= 0 || size.height() <= 0) return;
    const OrnateFramePaints paints = ornateFramePaints(spec);
    const OrnateFrameGeometry g = ornateFrameGeometry(size, spec.layout, spec.borderPlacement);
    // Each early return below needs its own restore(), or the caller's painter keeps the changed
    // state.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    const auto stroke = [&](const QPainterPath& path, const QColor& color, qreal width, bool round = false) {
        QPen pen(color, width);
        if (round) {
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
        painter.strokePath(path, pen);
    };
    const QPainterPath outline = ornateFramePath(g.frame, spec.shape, spec.radius);
    if (spec.frameStyle == OrnateButtonFrameStyle::single) {
        stroke(outline, paints.main, paints.mainWidth);
        painter.restore();
        return;
    }
    // The wide shade goes first and the main line covers its middle, leaving (2.8 - 1.25) / 2 =
    // 0.775 of shade on either side when not selected.
    stroke(outline, paints.outer, paints.outerWidth);
    stroke(outline, paints.main, paints.mainWidth);
    // Takes the same radius as the outer outline, not one reduced by the gap, and ornateFramePath
    // limits it again for the smaller rect.
    stroke(ornateFramePath(g.inner, spec.shape, spec.radius), paints.inner, paints.innerWidth);
    if (spec.frameStyle == OrnateButtonFrameStyle::simple || spec.cornerStyle == OrnateButtonCornerStyle::none) {
        painter.restore();
        return;
    }
    const CornerMotif motif = ornateCornerMotif(spec.cornerStyle, g.motifSize);
    for (const QTransform& corner : g.corners) {
        stroke(corner.map(motif.stroke), paints.ornamentLine, paints.ornamentWidth, true);
        if (!motif.fill.isEmpty()) painter.fillPath(corner.map(motif.fill), paints.ornamentFill);
    }
    if (spec.frameStyle == OrnateButtonFrameStyle::premium && spec.layout != OrnateButtonLayout::nav) {
        const QRectF& I = g.inner;
        QPainterPath rules;
        // Offsets are fixed, so the left and right rules stay apart only while the inner rect is
        // wider than 144, which means a view wider than 153.6 at edge placement.
        for (qreal y : {I.top() + 4, I.bottom() - 4}) {
            rules.moveTo(I.left() + 36, y);
            rules.lineTo(I.left() + 72, y);
            rules.moveTo(I.right() - 36, y);
            rules.lineTo(I.right() - 72, y);
        }
        stroke(rules, paints.ornamentLine, paints.ornamentWidth, true);
        const qreal cy = I.center().y();
        painter.fillPath(diamondDot(I.left() + 18, cy, 2.6), paints.ornamentFill);
        painter.fillPath(diamondDot(I.right() - 18, cy, 2.6), paints.ornamentFill);
    }
    painter.restore();
}

}  // namespace pelvaro
