/*
 * Builds bubble outlines as painter paths and strokes them. Both border classes fill an Outline
 * with the rect, the body left once the tail's strip is cut off, the radius and the tail's size
 * and start, then hand it to trace(). paint() strokes what outerPath() returns and fills nothing,
 * so a filled bubble needs a separate fill of that path. insets() reports the same strip that
 * bodyOf() cuts; the two must change together.
 */
#include "shared/widgets/speech_bubble_border.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace pelvaro {

namespace {

enum class Tail { none, left, right, top, bottom };

// Input of trace(). For a left or right tail, w is how far it sticks out and h is its base along
// the edge; for a top or bottom tail the two swap roles.
struct Outline {
    QRectF rect;
    QRectF body;
    qreal r = 0;
    qreal w = 0, h = 0;
    qreal x = 0;   // top/bottom tail start from the body's left
    qreal y0 = 0;  // left/right tail start
    Tail tail = Tail::none;
    bool arcsAlways = false;
};

// A clockwise quarter arc of radius r around `centre`, starting at `startDeg`
// (Qt angles: counter-clockwise from 3 o'clock).
void quarterArc(QPainterPath& p, const QPointF& centre, qreal r, qreal startDeg) {
    p.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), startDeg, -90);
}

QRectF bodyOf(const QRectF& rect, Tail tail, qreal w, qreal h) {
    switch (tail) {
    case Tail::left: return rect.adjusted(w, 0, 0, 0);
    case Tail::right: return rect.adjusted(0, 0, -w, 0);
    case Tail::top: return rect.adjusted(0, h, 0, 0);
    case Tail::bottom: return rect.adjusted(0, 0, 0, -h);
    case Tail::none: break;
    }
    return rect;
}

// Walks clockwise from the end of the top left corner, with the tail spliced into its edge; bottom
// and left tails list their points in reverse to keep that direction. The tip lies at 0.4 of the
// base: with w = 14, a top tail starting at x = 29 peaks at 34.6.
QPainterPath trace(const Outline& o) {
    const qreal L = o.rect.left(), T = o.rect.top(), R = o.rect.right(), B = o.rect.bottom();
    const qreal bL = o.body.left(), bT = o.body.top(), bR = o.body.right(), bB = o.body.bottom();
    const qreal r = o.r, w = o.w, h = o.h, x = o.x, y0 = o.y0;
    const bool arcs = o.arcsAlways || r > 0;
    QPainterPath p;
    p.moveTo(bL + r, bT);
    if (o.tail == Tail::top) {
        p.lineTo(bL + x, bT);
        p.quadTo(bL + x + 0.2 * w, bT - 0.4 * h, bL + x + 0.4 * w, T);
        p.quadTo(bL + x + 0.8 * w, bT - 0.1 * h, bL + x + w, bT);
    }
    p.lineTo(bR - r, bT);
    if (arcs) quarterArc(p, QPointF(bR - r, bT + r), r, 90);
    if (o.tail == Tail::right) {
        p.lineTo(bR, y0);
        p.quadTo(bR + 0.4 * w, y0 + 0.2 * h, R, y0 + 0.4 * h);
        p.quadTo(bR + 0.1 * w, y0 + 0.8 * h, bR, y0 + h);
    }
    p.lineTo(bR, bB - r);
    if (arcs) quarterArc(p, QPointF(bR - r, bB - r), r, 0);
    if (o.tail == Tail::bottom) {
        p.lineTo(bL + x + w, bB);
        p.quadTo(bL + x + 0.8 * w, bB + 0.1 * h, bL + x + 0.4 * w, B);
        p.quadTo(bL + x + 0.2 * w, bB + 0.4 * h, bL + x, bB);
    }
    p.lineTo(bL + r, bB);
    if (arcs) quarterArc(p, QPointF(bL + r, bB - r), r, 270);
    if (o.tail == Tail::left) {
        p.lineTo(bL, y0 + h);
        p.quadTo(bL - 0.1 * w, y0 + 0.8 * h, L, y0 + 0.4 * h);
        p.quadTo(bL - 0.4 * w, y0 + 0.2 * h, bL, y0);
    }
    p.lineTo(bL, bT + r);
    if (arcs) quarterArc(p, QPointF(bL + r, bT + r), r, 180);
    p.closeSubpath();
    return p;
}

void strokeSide(QPainter& painter, const QPainterPath& path, const BubbleBorderSide& side) {
    if (!side.solid) return;
    // The save keeps the antialiasing hint from leaking to the caller. The line is centred on the
    // path, so half its width falls outside.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(path, QPen(side.color, side.width));
    painter.restore();
}

Tail toTail(BubbleTailDirection d) {
    switch (d) {
    case BubbleTailDirection::left: return Tail::left;
    case BubbleTailDirection::right: return Tail::right;
    case BubbleTailDirection::top: return Tail::top;
    }
    return Tail::right;
}

Tail toTail(BubbleTailEdge e) {
    switch (e) {
    case BubbleTailEdge::left: return Tail::left;
    case BubbleTailEdge::right: return Tail::right;
    case BubbleTailEdge::top: return Tail::top;
    case BubbleTailEdge::bottom: return Tail::bottom;
    }
    return Tail::right;
}

}  // namespace

QMarginsF SpeechBubbleBorder::insets() const {
    switch (tailSide) {
    case BubbleTailDirection::left: return QMarginsF(tailWidth, 0, 0, 0);
    case BubbleTailDirection::right: return QMarginsF(0, 0, tailWidth, 0);
    case BubbleTailDirection::top: return QMarginsF(0, tailHeight, 0, 0);
    }
    return {};
}

SpeechBubbleBorder SpeechBubbleBorder::scaled(qreal t) const {
    SpeechBubbleBorder b = *this;
    // Lengths scale; tailPosition stays, being a fraction of the side.
    b.radius *= t;
    b.tailWidth *= t;
    b.tailHeight *= t;
    b.side.width *= t;
    return b;
}

QPainterPath SpeechBubbleBorder::outerPath(const QRectF& rect) const {
    Outline o;
    o.rect = rect;
    o.tail = toTail(tailSide);
    o.w = tailWidth;
    o.h = tailHeight;
    o.body = bodyOf(rect, o.tail, o.w, o.h);
    o.r = radius;
    o.arcsAlways = true;
    // Centres the tail's base 36 from the body's left unless the corner is in the way: the
    // defaults give max(29, 20) = 29, radius 30 gives 34.
    o.x = std::max(36 - o.w / 2, o.r + 4);
    // The tail slides along the straight part of the side: height 100 leaves 100 - 32 - 18 = 50,
    // and half of that starts it 16 + 25 = 41 below the top. Expects a height of at least 2 *
    // radius + tailHeight.
    o.y0 = o.body.top() + o.r + (o.body.height() - 2 * o.r - o.h) * tailPosition;
    return trace(o);
}

void SpeechBubbleBorder::paint(QPainter& painter, const QRectF& rect) const {
    strokeSide(painter, outerPath(rect), side);
}

QMarginsF TailBubbleBorder::insets() const {
    switch (tailSide) {
    case BubbleTailEdge::left: return QMarginsF(tailWidth, 0, 0, 0);
    case BubbleTailEdge::right: return QMarginsF(0, 0, tailWidth, 0);
    case BubbleTailEdge::top: return QMarginsF(0, tailHeight, 0, 0);
    case BubbleTailEdge::bottom: return QMarginsF(0, 0, 0, tailHeight);
    }
    return {};
}

TailBubbleBorder TailBubbleBorder::scaled(qreal t) const {
    TailBubbleBorder b = *this;
    b.radius *= t;
    b.tailWidth *= t;
    b.tailHeight *= t;
    b.side.width *= t;
    return b;
}

QPainterPath TailBubbleBorder::outerPath(const QRectF& rect) const {
    Outline o;
    o.rect = rect;
    o.tail = toTail(tailSide);
    o.w = tailWidth;
    o.h = tailHeight;
    o.body = bodyOf(rect, o.tail, o.w, o.h);
    const qreal W = o.body.width(), H = o.body.height();
    if (W <= 0 || H <= 0) {
        QPainterPath plain;
        plain.addRect(rect);
        return plain;
    }
    o.r = std::max(0.0, std::min({radius, W / 2, H / 2}));
    const qreal r = o.r;
    const bool onSide = o.tail == Tail::left || o.tail == Tail::right;
    if (onSide) {
        // Up to 2 units of straight side drop the tail; above that its base shrinks to fit. With
        // radius 16 and tailHeight 18, height 34 has no tail and height 40 has one of 8. The body
        // stays inset either way, so insets() still matches.
        if (H <= 2 * r + 2)
            o.tail = Tail::none;
        else if (H < 2 * r + o.h)
            o.h = H - 2 * r;
    } else {
        if (W <= 2 * r + 2)
            o.tail = Tail::none;
        else if (W < 2 * r + o.w)
            o.w = W - 2 * r;
    }
    if (o.w <= 0 || o.h <= 0) o.tail = Tail::none;
    // Ends 8 short of the right corner, giving up that gap before it runs into the left one: body
    // width 200 gives 162, width 50 gives max(12, 16) = 16.
    o.x = std::min(std::max(W - r - o.w - 8, r), W - r - o.w);
    o.y0 = o.body.top() + r + std::max(H - 2 * r - o.h, 0.0) * tailPosition;
    return trace(o);
}

void TailBubbleBorder::paint(QPainter& painter, const QRectF& rect) const { strokeSide(painter, outerPath(rect), side); }

}  // namespace pelvaro
