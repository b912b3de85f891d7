#pragma once

// Small custom painters of the UI kit: the coach-mark spotlight and scrim, a
// nine-slice image frame, a triangle pointer, a circular crop mask, a swirl
// ornament, a miniature Xiangqi grid and the three-axis radar chart. Each holds
// only what it draws; the geometry is exposed so it can be checked.

#include "core/enums.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>

class QPainter;

namespace pelvaro {

PELVARO_ENUM(SpotlightVariant, home, learn, profile)

// Black at 75 % over the whole area.
struct TutorialScrimPainter {
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const TutorialScrimPainter&) const { return false; }
};

struct TutorialSpotlightPainter {
    QRectF target;
    SpotlightVariant variant = SpotlightVariant::home;

    qreal holeMargin() const { return variant == SpotlightVariant::profile ? 4 : 6; }
    qreal cornerRadius() const { return variant == SpotlightVariant::profile ? 8 : 20; }
    // The hole (target grown by the margin); none when the learn and profile
    // tours get the empty target, which then dims the screen evenly.
    std::optional<QRectF> hole() const;
    // The dimmed area: everything but the hole.
    QPainterPath scrimPath(const QSizeF& size) const;
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const TutorialSpotlightPainter& previous) const { return target != previous.target; }
};

struct NineSliceImagePainter {
    QImage image;
    QRect centreSlice{24, 24, 52, 52};  // (24, 24)-(76, 76)

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const NineSliceImagePainter& previous) const { return image.cacheKey() != previous.image.cacheKey(); }
};

// A triangle whose apex points down: (w/2, h) → (0, 0) → (w, 0).
struct TrianglePointerPainter {
    QColor color;
    QPainterPath path(const QSizeF& size) const;
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const TrianglePointerPainter& previous) const { return color != previous.color; }
};

// Masks everything outside the centred circle and rings it.
struct CircleCropPainter {
    QColor ringColor;
    QColor maskColor;
    QPainterPath maskPath(const QSizeF& size) const;
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const CircleCropPainter& p) const { return ringColor != p.ringColor || maskColor != p.maskColor; }
};

struct SwirlDecorationPainter {
    static QPainterPath swirl(qreal a, qreal b, qreal x, bool mirrored);
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const SwirlDecorationPainter&) const { return false; }
};

// The lines of a 9 × 10 Xiangqi grid drawn on the intersections' centres.
struct MiniBoardGridPainter {
    static constexpr quint32 kBoardColor = 0xFFE5CC9F;
    QPainterPath gridPath(const QSizeF& size) const;
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const MiniBoardGridPainter&) const { return false; }
};

struct RadarChartPainter {
    qreal value1 = 0;  // top axis, percent
    qreal value2 = 0;  // lower right
    qreal value3 = 0;  // lower left
    QColor outlineColor;
    QColor fillColor;
    QColor dotColor1, dotColor2, dotColor3;
    // Screen-size scaling factors: height (screen height, at least 700, over the
    // design height) and the smaller of width and height.
    qreal heightScale = 1;
    qreal minScale = 1;

    QPointF centre(const QSizeF& size) const;
    qreal radius(const QSizeF& size) const { return std::min(size.width(), size.height()) / 1.25; }
    qreal dotRadius() const { return 12 * minScale; }
    // The point at distance r along the axis at `radians` clockwise from straight up.
    static QPointF axisPoint(const QPointF& centre, qreal r, qreal radians);
    std::array<QPointF, 3> ring(const QSizeF& size, qreal fraction) const;
    std::array<QPointF, 3> valueCorners(const QSizeF& size) const;
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const RadarChartPainter& p) const;
};

}  // namespace pelvaro
