#pragma once

// Outlines of speech bubbles: a box with circular corners and a curved tail on
// one side. SpeechBubbleBorder draws its tail always and keeps its radius;
// TailBubbleBorder limits both to what fits.

#include "core/enums.h"

#include <QColor>
#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace pelvaro {

PELVARO_ENUM(BubbleTailDirection, left, right, top)
PELVARO_ENUM(BubbleTailEdge, left, right, top, bottom)

struct BubbleBorderSide {
    QColor color = Qt::black;
    qreal width = 1;
    bool solid = true;  // false: the "none" style, nothing is stroked
    bool operator==(const BubbleBorderSide&) const = default;
};

class SpeechBubbleBorder {
public:
    qreal radius = 16;
    qreal tailWidth = 14;
    qreal tailHeight = 18;
    qreal tailPosition = 0.5;  // 0…1 along a left or right side
    BubbleBorderSide side;
    BubbleTailDirection tailSide = BubbleTailDirection::left;

    bool operator==(const SpeechBubbleBorder&) const = default;
    QMarginsF insets() const;
    SpeechBubbleBorder scaled(qreal t) const;
    QPainterPath outerPath(const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};

class TailBubbleBorder {
public:
    qreal radius = 16;
    qreal tailWidth = 14;
    qreal tailHeight = 18;
    qreal tailPosition = 0.5;
    BubbleBorderSide side;
    BubbleTailEdge tailSide = BubbleTailEdge::left;

    bool operator==(const TailBubbleBorder&) const = default;
    QMarginsF insets() const;
    TailBubbleBorder scaled(qreal t) const;
    QPainterPath outerPath(const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};

}  // namespace pelvaro
