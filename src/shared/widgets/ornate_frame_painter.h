#pragma once

// The gold frame of ornate buttons and surfaces: up to three outlines that
// follow the shape, corner motifs and, for the premium style, edge accents.
// The geometry functions are separate from painting so they can be checked.

#include "shared/widgets/ornate_types.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <array>
#include <optional>

class QPainter;

namespace pelvaro {

// Outline of a rectangle for a shape and radius (also the clip of the views).
QPainterPath ornateFramePath(const QRectF& rect, OrnateButtonShape shape, qreal radius);

struct OrnateFrameSpec {
    OrnateButtonPalette palette;
    bool selected = false;
    OrnateButtonLayout layout = OrnateButtonLayout::cta;
    OrnateButtonShape shape = OrnateButtonShape::chamfered;
    OrnateButtonFrameStyle frameStyle = OrnateButtonFrameStyle::premium;
    OrnateButtonCornerStyle cornerStyle = OrnateButtonCornerStyle::stepped;
    OrnateButtonBorderPlacement borderPlacement = OrnateButtonBorderPlacement::edge;
    qreal radius = 8;
    std::optional<QColor> frameColor;

    // True when a painter with these inputs must repaint over one with `previous`.
    bool shouldRepaint(const OrnateFrameSpec& previous) const;
};

// Derived colours and widths of one frame.
struct OrnateFramePaints {
    QColor main, inner, outer, ornamentLine, ornamentFill;
    qreal mainWidth = 1.25, innerWidth = 0.9, outerWidth = 2.8, ornamentWidth = 0.85;
};
OrnateFramePaints ornateFramePaints(const OrnateFrameSpec& spec);

// Where the frame's parts go in a view of the given size.
struct OrnateFrameGeometry {
    QRectF frame;       // F: the outer outlines
    QRectF inner;       // I: the inner outline and the corner origins
    qreal motifSize = 0;  // d
    std::array<QTransform, 4> corners;  // top-left, top-right, bottom-right, bottom-left
};
OrnateFrameGeometry ornateFrameGeometry(const QSizeF& size, OrnateButtonLayout layout,
                                        OrnateButtonBorderPlacement placement);

// One corner motif in its own frame (x along the edge, y into the view), motif size d.
struct CornerMotif {
    QPainterPath stroke;
    QPainterPath fill;
};
CornerMotif ornateCornerMotif(OrnateButtonCornerStyle style, qreal d);

// A filled diamond of half-diagonal a centred at (x, y).
QPainterPath diamondDot(qreal x, qreal y, qreal a);

// Angles of the kit run clockwise with y down, in radians: the one conversion.
QTransform clockwiseTurnAt(const QPointF& origin, qreal radians);

void paintOrnateFrame(QPainter& painter, const QSizeF& size, const OrnateFrameSpec& spec);

}  // namespace pelvaro
