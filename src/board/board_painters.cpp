/*
 * Draws the board grid and the marks laid over it: last move, legal targets, check, selection,
 * drop target, landing impact and arrows. Each painter is a plain struct whose paint() works from
 * its own fields and the given size, while shouldRepaint() compares those fields with an earlier
 * instance. Positions are display columns and rows, so any flipping must be done before they are
 * filled in. Canvas turns them into points and supplies the cell measure that radii and stroke
 * widths scale with. Each paint() restores the painter's state before it returns.
 */
#include "board/board_painters.h"

#include "board/easing.h"
#include "board/soft_shapes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace pelvaro {

namespace {

// Maps 9 by 10 intersections onto a size that runs from the first to the last of them, hence 8
// column gaps and 9 row gaps. A size of 800 by 900 gives cells of 100, and at(4, 9) is (400, 900).
// Marks on the edge lines therefore reach outside the size.
struct Canvas {
    double w, h, cw, ch, m;
    // m is computed from cw and ch, which works because members are initialised in declaration
    // order; keep it declared after them.
    explicit Canvas(QSizeF s)
        : w(s.width()), h(s.height()), cw(s.width() / 8), ch(s.height() / 9), m(std::min(cw, ch)) {}
    QPointF at(double col, double row) const { return {col * cw, row * ch}; }
};

// fromRgba() is needed to take in the alpha byte, which the QColor constructor for a QRgb ignores.
QColor rgb(QRgb c, double opacity) { return withOpacity(QColor::fromRgba(c), opacity); }

// The stroke is centred on r, so half its width lies on either side. The width test matters
// because Qt draws a pen of width 0 as a one-pixel line instead of nothing. The pen and brush stay
// changed, so callers save the painter first.
void ring(QPainter& p, QPointF c, double r, double width, const QColor& colour, Qt::PenCapStyle cap = Qt::FlatCap) {
    if (r <= 0 || width <= 0 || colour.alpha() == 0) return;
    QPen pen(colour, width);
    pen.setCapStyle(cap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
}

void disc(QPainter& p, QPointF c, double r, const QColor& colour) {
    if (r <= 0 || colour.alpha() == 0) return;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
}

// A function-local static is built on the first call, so it does not depend on the initialisation
// order of other globals.
QString& webAddressSetting() {
    static QString address = QStringLiteral("pelvaro.app");
    return address;
}

}  // namespace

// ---- grid ----

QString XiangqiGridPainter::webAddress() { return webAddressSetting(); }

void XiangqiGridPainter::paint(QPainter& p, QSizeF size) const {
    const Canvas c(size);
    if (c.w <= 0 || c.h <= 0) return;
    const QColor line = lineColor.value_or(QColor::fromRgbF(0x3E / 255.f, 0x27 / 255.f, 0x23 / 255.f, 0.8f));
    // Line widths and margins follow the board width: at 800 pixels u is 2.4, so the outer frame
    // is 6 wide and the border 3.6, with the frame set 8 pixels outside the grid.
    const double u = 0.003 * c.w;
    const double pad = 0.01 * c.w;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(blendMode);
    auto pen = [&](double width, Qt::PenCapStyle cap = Qt::FlatCap) {
        QPen pn(line, width);
        pn.setCapStyle(cap);
        pn.setJoinStyle(Qt::MiterJoin);
        return pn;
    };
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(2.5 * u));
    p.drawRect(QRectF(-pad, -pad, c.w + 2 * pad, c.h + 2 * pad));
    p.setPen(pen(1.5 * u));
    p.drawRect(QRectF(0, 0, c.w, c.h));
    p.setPen(pen(u));
    // Rows 0 and 9 are already drawn as the sides of the border, so only the inner lines remain.
    for (int j = 1; j <= 8; ++j) p.drawLine(QPointF(0, j * c.ch), QPointF(c.w, j * c.ch));
    // The inner files stop at row 4 and resume at row 5, which leaves the river open; the edge
    // files run through as part of the border.
    for (int j = 1; j <= 7; ++j) {
        p.drawLine(QPointF(j * c.cw, 0), QPointF(j * c.cw, 4 * c.ch));
        p.drawLine(QPointF(j * c.cw, 5 * c.ch), QPointF(j * c.cw, c.h));
    }
    // The diagonals of the two palaces, columns 3 to 5 on the first and last three rows.
    p.drawLine(c.at(3, 0), c.at(5, 2));
    p.drawLine(c.at(5, 0), c.at(3, 2));
    p.drawLine(c.at(3, 7), c.at(5, 9));
    p.drawLine(c.at(5, 7), c.at(3, 9));

    // Position marks: L-shaped corners, only the inward ones on the edge files.
    p.setPen(pen(1.2 * u, Qt::SquareCap));
    // Each pair is row first, then column, the reverse of the argument order of at().
    static const int marks[14][2] = {{2, 1}, {2, 7}, {7, 1}, {7, 7}, {3, 0}, {3, 2}, {3, 4},
                                     {3, 6}, {3, 8}, {6, 0}, {6, 2}, {6, 4}, {6, 6}, {6, 8}};
    // With cells 100 wide the arm is 15 and the gap 5.25, so each corner starts 5.25 pixels from
    // the lines and ends 20.25 from them.
    const double arm = 0.15 * c.cw;
    const double gap = 0.35 * arm;
    for (const auto& mk : marks) {
        const QPointF pt = c.at(mk[1], mk[0]);
        for (int sx : {-1, 1}) {
            if ((mk[1] == 0 && sx < 0) || (mk[1] == 8 && sx > 0)) continue;
            for (int sy : {-1, 1}) {
                const QPointF v(pt.x() + sx * gap, pt.y() + sy * gap);
                QPainterPath path;
                path.moveTo(v.x() + sx * arm, v.y());
                path.lineTo(v);
                path.lineTo(v.x(), v.y() + sy * arm);
                p.drawPath(path);
            }
        }
    }

    // Centres one line of text on anchor. The box is the measured width plus a pixel of slack on
    // each side, and the opacity multiplies the alpha of the line colour.
    auto centredText = [&](const QString& text, QPointF anchor, double px, int weight, double opacity) {
        if (px <= 0) return;
        QFont f(QStringLiteral("Serif"));
        // Qt accepts only pixel sizes above zero, so a tiny board is held at 1.
        f.setPixelSize(std::max(1, int(std::lround(px))));
        f.setWeight(QFont::Weight(weight));
        p.setFont(f);
        p.setPen(withOpacity(line, line.alphaF() * opacity));
        const QFontMetricsF fm(f);
        const QRectF r(anchor.x() - fm.horizontalAdvance(text) / 2 - 1, anchor.y() - fm.height() / 2,
                       fm.horizontalAdvance(text) + 2, fm.height());
        p.drawText(r, Qt::AlignCenter, text);
    };
    // Row 4.5 is the middle of the river; columns 2 and 6 are the centres of its left and right
    // halves.
    centredText(QStringLiteral("OSTRAVEL"), c.at(2, 4.5), 0.45 * c.cw, 700, 0.5);
    centredText(webAddress(), c.at(6, 4.5), 0.25 * c.cw, 400, 0.5);

    // File numbers: 1..9 above, 9..1 below, whatever the orientation.
    const double f = 0.028 * c.w;
    // Clears the frame and leaves a little air: at 800 pixels wide, 8 + 6 + 26.88 = 40.88. The
    // numbers lie wholly outside the given size, so the painter must not be clipped to it.
    const double d = pad + 2.5 * u + 1.2 * f;
    QFont nf(QStringLiteral("Serif"));
    nf.setPixelSize(std::max(1, int(std::lround(f))));
    nf.setWeight(QFont::Bold);
    p.setFont(nf);
    p.setPen(withOpacity(line, line.alphaF() * 0.7));
    const QFontMetricsF fm(nf);
    for (int j = 0; j <= 8; ++j) {
        const double x = j * c.cw;
        const QString top = QString::number(j + 1);
        const QString bottom = QString::number(9 - j);
        p.drawText(QRectF(x - f, -d - fm.height(), 2 * f, fm.height()), Qt::AlignHCenter | Qt::AlignBottom, top);
        p.drawText(QRectF(x - f, c.h + d, 2 * f, fm.height()), Qt::AlignHCenter | Qt::AlignTop, bottom);
    }
    p.restore();
}

bool XiangqiGridPainter::shouldRepaint(const XiangqiGridPainter& old) const {
    return flipped != old.flipped || lineColor != old.lineColor || blendMode != old.blendMode;
}

// ---- last move ----

void LastMoveHighlightPainter::paint(QPainter& p, QSizeF size) const {
    const Canvas c(size);
    const double pr = clamp01(progress);
    if (pr <= 0 || c.m <= 0) return;
    // The eased value scales the radii, while the plain progress sets the opacities.
    const double t = kEaseOutBack(pr);
    const QRgb col = inCheck ? kCheckRed : kLastMoveBlue;
    const QPointF F = c.at(from.col, from.row);
    const QPointF T = c.at(to.col, to.row);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF span = QRectF(F, T).normalized();
    // On a move along one file both ends share the same x, and the extra pixel keeps the gradient
    // from having zero length.
    QLinearGradient g(span.left(), 0, span.right() > span.left() ? span.right() : span.left() + 1, 0);
    g.setColorAt(0, rgb(col, 0.08 * pr));
    g.setColorAt(1, rgb(col, 0.68 * pr));
    QPen trail(QBrush(g), 0.075 * c.m);
    trail.setCapStyle(Qt::RoundCap);
    p.setPen(trail);
    p.drawLine(F, T);

    drawSoftDisc(p, F, 0.14 * c.m * t, 0.1 * c.m, rgb(col, 0.58 * pr));
    disc(p, F, 0.09 * c.m * t, rgb(col, pr));
    disc(p, F, 0.027 * c.m * t, withOpacity(Qt::white, 0.9 * pr));

    drawSoftDisc(p, T, 0.5 * c.m * t, 0.14 * c.m, rgb(col, 0.34 * pr));
    disc(p, T, 0.45 * c.m * t, rgb(col, 0.16 * pr));
    // With cells of 100 and t at 1 this stroke covers radii 44.5 to 51.5, and the thin white ring
    // at 39 lies inside it.
    ring(p, T, 0.48 * c.m * t, 0.07 * c.m, rgb(col, 0.92 * pr));
    ring(p, T, 0.39 * c.m * t, 0.026 * c.m, withOpacity(Qt::white, 0.35 * pr));
    p.restore();
}

bool LastMoveHighlightPainter::shouldRepaint(const LastMoveHighlightPainter& old) const {
    return !(from == old.from && to == old.to && progress == old.progress && inCheck == old.inCheck);
}

// ---- legal targets ----

void LegalMoveTargetsPainter::paint(QPainter& p, QSizeF size) const {
    const Canvas c(size);
    if (targets.isEmpty() || c.m <= 0) return;
    const double e = kEaseInOut(clamp01(progress));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const DisplayCell& t : targets) {
        const QPointF pt = c.at(t.col, t.row);
        // A plain target gets a dot, a capture a broken ring wide enough to go round a piece. A
        // cell listed only in captures is not drawn, since the loop runs over targets.
        if (!captures.contains(t)) {
            const double r = (0.09 + 0.018 * e) * c.m;
            drawSoftDisc(p, pt, 1.55 * r, 0.09 * c.m, rgb(kTargetGreen, 0.35 + 0.2 * e));
            disc(p, pt, r, QColor::fromRgba(kTargetGreen));
            disc(p, pt - QPointF(0.25 * r, 0.25 * r), 0.28 * r, withOpacity(Qt::white, 0.82));
        } else {
            const double R = (0.44 + 0.025 * e) * c.m;
            drawSoftDisc(p, pt, R, 0.1 * c.m, rgb(kTargetRose, 0.18 + 0.08 * e));
            QPen pen(rgb(kTargetRose, 0.72 + 0.2 * e), 0.05 * c.m);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const QRectF box(pt.x() - R, pt.y() - R, 2 * R, 2 * R);
            for (int k = 0; k < 4; ++k) {
                // Canvas angles run clockwise; Qt's arc angles run anticlockwise in 1/16 degree.
                const double start = M_PI / 16 + k * M_PI / 2;
                // The first arc starts at 11.25 degrees, passed as -180, and sweeps -960, which is
                // 60 degrees clockwise. Starts are 90 degrees apart, leaving gaps of 30 that the
                // round caps narrow slightly.
                p.drawArc(box, int(std::lround(-start * 180 / M_PI * 16)), int(std::lround(-60.0 * 16)));
            }
        }
    }
    p.restore();
}

bool LegalMoveTargetsPainter::shouldRepaint(const LegalMoveTargetsPainter& old) const {
    return targets != old.targets || captures != old.captures || progress != old.progress;
}

// ---- check ----

void CheckWarningPainter::paint(QPainter& p, QSizeF size) const {
    const Canvas c(size);
    if (!col || !row || c.m <= 0) return;
    const double l = kEaseInOut(clamp01(progress));
    const QPointF pt = c.at(*col, *row);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient reaches zero opacity at the radius of the ellipse filled with it, so the glow
    // has no visible edge.
    QRadialGradient glow(pt, 0.68 * c.m);
    glow.setColorAt(0, rgb(kCheckRed, 0.2 + 0.08 * l));
    glow.setColorAt(1, rgb(kCheckRed, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(pt, 0.68 * c.m, 0.68 * c.m);
    const double R = (0.44 + 0.045 * l) * c.m;
    drawSoftRing(p, pt, R, 0.12 * c.m, 0.13 * c.m, rgb(kCheckRed, 0.28 + 0.2 * l));
    ring(p, pt, R, 0.055 * c.m, rgb(kCheckRed, 0.78 + 0.2 * l));
    // The outer ring grows from 0.52 to 0.58 of a cell while it fades; at full progress its alpha
    // is 0 and ring() draws nothing.
    ring(p, pt, (0.52 + 0.06 * l) * c.m, 0.025 * c.m, rgb(kCheckRed, (1 - l) * 0.28));
    p.restore();
}

bool CheckWarningPainter::shouldRepaint(const CheckWarningPainter& old) const {
    return col != old.col || row != old.row || progress != old.progress;
}

// ---- selection, drop target ----

void SelectedSquarePainter::paint(QPainter& p, QSizeF size) const {
    const Canvas c(size);
    if (c.m <= 0) return;
    const double g = kEaseInOut(clamp01(progress));
    const double R = (0.47 + 0.025 * g) * c.m;
    const QPointF pt = c.at(col, row);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawSoftRing(p, pt, R, 0.12 * c.m, 0.12 * c.m, rgb(kSelectYellow, 0.28 + 0.14 * g));
    ring(p, pt, R, 0.045 * c.m, QColor::fromRgba(kSelectYellow));
    ring(p, pt, R - 0.07 * c.m, 0.015 * c.m, withOpacity(Qt::white, 0.45 + 0.2 * g));
    p.restore();
}

bool SelectedSquarePainter::shouldRepaint(const SelectedSquarePainter& old) const {
    return col != old.col || row != old.row || progress != old.progress;
}

void DropTargetPainter::paint(QPainter& p, QSizeF size) const {
    const Canvas c(size);
    if (c.m <= 0) return;
    const double g = kEaseInOut(clamp01(progress));
    // Starts at half a cell, slightly wider than the selection ring, and is filled, so the two
    // marks stay distinct in the same yellow.
    const double R = (0.5 + 0.035 * g) * c.m;
    const QPointF pt = c.at(col, row);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawSoftDisc(p, pt, R, 0.18 * c.m, rgb(kSelectYellow, 0.2 + 0.1 * g));
    ring(p, pt, R, 0.045 * c.m, rgb(kSelectYellow, 0.58 + 0.24 * g));
    p.restore();
}

bool DropTargetPainter::shouldRepaint(const DropTargetPainter& old) const {
    return col != old.col || row != old.row || progress != old.progress;
}

// ---- landing impact ----

double CaptureImpactPainter::squash(double progress) {
    const double q = clamp01(progress);
    if (q < 0.32) return kEaseOutCubic(q / 0.32);
    return 1 - kEaseInOutCubic((q - 0.32) / 0.68);
}

void CaptureImpactPainter::paint(QPainter& p, QSizeF size) const {
    const Canvas c(size);
    if (c.m <= 0) return;
    const double q = clamp01(progress);
    const double t = squash(q);
    const QPointF pt = c.at(col, row);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (t > 0) {
        const double ew = (0.5 + 0.3 * t) * c.m;
        const double eh = (0.08 + 0.1 * t) * c.m;
        p.save();
        // Translating before scaling keeps the downward shift at its full 0.12 of a cell and
        // flattens the shadow about its own centre. At t = 1 with cells of 100, ew is 80 and eh
        // 18, so a disc of radius 40 becomes 9 high above and below the centre. The inner save and
        // restore keep the rings below round.
        p.translate(pt + QPointF(0, 0.12 * c.m));
        p.scale(1.0, eh / ew);
        drawSoftDisc(p, QPointF(0, 0), ew / 2, 0.09 * c.m, withOpacity(Qt::black, 0.2 * t));
        p.restore();
    }
    // The rings start when the squash peaks. They spread and thin out as s goes from 0 to 1, and v
    // takes their opacity to 0 at the end.
    if (q >= 0.32) {
        const double s = clamp01(kEaseOutCubic((q - 0.32) / 0.68));
        const double v = 1 - s;
        ring(p, pt, (0.32 + 0.32 * s) * c.m, (0.07 - 0.035 * s) * c.m, rgb(kImpactGold, 0.72 * v));
        ring(p, pt, (0.22 + 0.2 * s) * c.m, 0.025 * c.m, withOpacity(Qt::white, 0.32 * v));
    }
    p.restore();
}

bool CaptureImpactPainter::shouldRepaint(const CaptureImpactPainter& old) const {
    return col != old.col || row != old.row || progress != old.progress;
}

// ---- arrows ----

double MoveArrowsPainter::ownProgress(QRgb color, double progress) {
    if (color == kArrowGreen) return clamp01(progress / 0.6);
    if (color == kArrowRed) return clamp01((progress - 0.6) / 0.4);
    return progress;
}

// Works out the arrow as far as it has grown; visible stays false while it is too short to draw,
// and the points then mean nothing.
MoveArrowsPainter::Shape MoveArrowsPainter::shapeOf(const DisplayArrow& arrow, double progress, QSizeF size) {
    Shape shape;
    const Canvas c(size);
    const double a = ownProgress(arrow.color, progress);
    if (a <= 0.05) return shape;
    const QPointF S = c.at(arrow.fromCol, arrow.fromRow);
    const QPointF E = c.at(arrow.toCol, arrow.toRow);
    const QPointF D = E - S;
    const double L = std::hypot(D.x(), D.y());
    // This also keeps the division by L below away from zero.
    if (L < 10) return shape;
    const QPointF u = D / L;
    const double h = 0.25 * c.cw;
    // The shaft starts a quarter cell from the source centre, and the tip travels from there to
    // the centre of the target as a goes to 1.
    const QPointF A = S + u * h;
    const QPointF T = A + (E - A) * a;
    const double l = std::hypot(T.x() - A.x(), T.y() - A.y());
    const double H = 0.35 * c.cw;
    // With cells 100 wide the full head is 35 long: below 17.5 nothing is shown, between 17.5 and
    // 35 the head is scaled down by k, and from 35 on it has full size. While k is below 1 the
    // head takes up the whole length, so shaftEnd falls on start.
    if (l < H / 2) return shape;
    const double k = l >= H ? 1.0 : l / H;
    const QPointF B = T - u * (k * H);
    const double s = 0.12 * c.cw;
    // The base corners sit half a shaft width behind shaftEnd, so the head overlaps the end of the
    // shaft and no gap shows between them.
    const QPointF B2 = B - u * (s / 2);
    const QPointF n(-u.y(), u.x());
    shape.visible = true;
    shape.start = A;
    shape.shaftEnd = B;
    shape.tip = T;
    shape.headLeft = B2 + n * (h * k);
    shape.headRight = B2 - n * (h * k);
    return shape;
}

void MoveArrowsPainter::paint(QPainter& p, QSizeF size) const {
    if (!arrows || arrows->empty()) return;
    const Canvas c(size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Each arrow is finished, shadow included, before the next begins, so later entries in the
    // list cover earlier ones.
    for (const DisplayArrow& arrow : *arrows) {
        const Shape sh = shapeOf(arrow, progress, size);
        if (!sh.visible) continue;
        const QColor colour = withOpacity(QColor::fromRgba(arrow.color), 0.9);
        const double s = 0.12 * c.cw;
        QPainterPath shaft;
        shaft.moveTo(sh.start);
        shaft.lineTo(sh.shaftEnd);
        drawSoftPath(p, shaft, 4 + 0.12 * c.cw, false, 3, withOpacity(Qt::black, 0.3));
        QPen pen(colour, s);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(shaft);
        QPainterPath head;
        head.moveTo(sh.tip);
        head.lineTo(sh.headLeft);
        head.lineTo(sh.headRight);
        head.closeSubpath();
        drawSoftPath(p, head, 0, true, 3, withOpacity(Qt::black, 0.3));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(head);
    }
    p.restore();
}

bool MoveArrowsPainter::shouldRepaint(const MoveArrowsPainter& old) const {
    // Compares the pointers, not the lists: new arrows must come in a new vector, since a change
    // inside the same one would go unnoticed.
    return arrows != old.arrows || progress != old.progress;
}

}  // namespace pelvaro
