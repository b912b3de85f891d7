/*
 * Draws a game's evaluations as a smooth curve in a rounded box, with the player's colour above
 * the even line and the opponent's below. Painting maps the values to points, turns these into one
 * path, and uses that path for both the faint area and the two-coloured line. The curve is built
 * so that it doesn't overshoot the values between points.
 */
#include "app/profile/history/history_chart.h"

#include "app/profile/history/history_rules.h"
#include "app/profile/history/history_widgets.h"
#include "core/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pelvaro {

// The x values must increase strictly, since each slope divides by the distance between
// neighbours. No points give an empty path, one point a path with only a start.
QPainterPath monotoneCubicPath(const QList<QPointF>& points) {
    QPainterPath path;
    const qsizetype n = points.size();
    if (n == 0) return path;
    path.moveTo(points[0]);
    if (n == 1) return path;
    // Fritsch–Carlson tangents.
    QList<qreal> delta(n - 1), m(n);
    for (qsizetype i = 0; i + 1 < n; ++i)
        delta[i] = (points[i + 1].y() - points[i].y()) / (points[i + 1].x() - points[i].x());
    m[0] = delta[0];
    m[n - 1] = delta[n - 2];
    // Where the slope changes sign or is flat, the tangent is 0, so a peak stays at its point.
    // Slopes 2 and 4 give 3; slopes 2 and -1 give 0.
    for (qsizetype i = 1; i + 1 < n; ++i) m[i] = delta[i - 1] * delta[i] <= 0 ? 0 : (delta[i - 1] + delta[i]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // A level stretch needs level tangents at both ends to stay level, and skipping it avoids
        // dividing by zero below.
        if (delta[i] == 0) {
            m[i] = m[i + 1] = 0;
            continue;
        }
        const qreal a = m[i] / delta[i], b = m[i + 1] / delta[i];
        const qreal s = a * a + b * b;
        // Limits tangents too steep for their segment. With slopes 7, 1 and 5, the middle segment
        // has a = 4 and b = 3, so s = 25 and t = 0.6; they shrink to 2.4 and 1.8, whose squares
        // add up to 9.
        if (s > 9) {
            const qreal t = 3 / std::sqrt(s);
            m[i] = t * a * delta[i];
            m[i + 1] = t * b * delta[i];
        }
    }
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // The control points sit a third of the way in from each end, along the tangents. For x
        // from 0 to 30, h is 10, and a tangent of 0.5 moves the first one by 5 in y.
        const qreal h = (points[i + 1].x() - points[i].x()) / 3;
        path.cubicTo(QPointF(points[i].x() + h, points[i].y() + m[i] * h),
                     QPointF(points[i + 1].x() - h, points[i + 1].y() - m[i + 1] * h), points[i + 1]);
    }
    return path;
}

HistoryEvaluationChart::HistoryEvaluationChart(QList<double> values, int gameTypeId, bool playerIsWhite, QColor fill,
                                               QWidget* parent)
    : QWidget(parent), values_(std::move(values)), gameTypeId_(gameTypeId), playerIsWhite_(playerIsWhite),
      fill_(fill) {
    setObjectName(QStringLiteral("HistoryEvaluationChart"));
}

QColor HistoryEvaluationChart::playerColor() const { return historyChartSideColor(gameTypeId_, playerIsWhite_); }
QColor HistoryEvaluationChart::opponentColor() const { return historyChartSideColor(gameTypeId_, !playerIsWhite_); }

void HistoryEvaluationChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    fillRoundedBox(p, box, 12, fill_);
    if (values_.isEmpty()) return;
    // The curve's two halves meet at 0 through this clip's soft edge.
    QPainterPath frame;
    frame.addRoundedRect(box, 12, 12);
    p.setClipPath(frame);
    const QRectF plot = box.adjusted(10, 12, -10, -12);
    const qsizetype n = values_.size();
    QList<QPointF> points;
    for (qsizetype i = 0; i < n; ++i) {
        // A single value goes to the centre, as n - 1 would be a zero divisor.
        const qreal x = n == 1 ? plot.center().x() : plot.left() + plot.width() * qreal(i) / qreal(n - 1);
        // Values are held to -50 to 50 and y grows downwards: 50 lands on the top, 0 in the
        // middle, -50 at the bottom, and 80 is drawn as 50.
        const qreal y = plot.top() + plot.height() * (50.0 - qBound(-50.0, values_[i], 50.0)) / 100.0;
        points.append(QPointF(x, y));
    }
    const QPainterPath line = monotoneCubicPath(points);
    const QColor player = playerColor(), opponent = opponentColor();

    QPainterPath area = line;
    area.lineTo(points.last().x(), plot.bottom());
    area.lineTo(points.first().x(), plot.bottom());
    area.closeSubpath();
    QLinearGradient areaFill(plot.topLeft(), plot.bottomLeft());
    QColor top = player, bottom = opponent;
    top.setAlphaF(0.18f);
    bottom.setAlphaF(0.0f);
    areaFill.setColorAt(0, top);
    areaFill.setColorAt(1, bottom);
    p.fillPath(area, areaFill);

    // Even line, faint.
    const qreal zero = plot.center().y();
    auto fixed = [](ThemeToken t, int alpha) {
        QColor c = themeToken(Brightness::light, kAppVisualStyle, t);
        c.setAlpha(alpha);
        return c;
    };
    QColor mid = fill_.lightnessF() < 0.5 ? fixed(ThemeToken::onScheme, 40) : fixed(ThemeToken::shadow, 30);
    p.setPen(QPen(mid, 1, Qt::DashLine));
    p.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));

    // The hard two-colour split at 0.
    for (int half = 0; half < 2; ++half) {
        p.save();
        // The whole line is drawn twice, each time cut to one half. Intersecting keeps the rounded
        // frame's clip, and the restore frees the other half for the next pass.
        p.setClipRect(half == 0 ? QRectF(box.left(), box.top(), box.width(), zero - box.top())
                                : QRectF(box.left(), zero, box.width(), box.bottom() - zero),
                      Qt::IntersectClip);
        const QColor ink = half == 0 ? player : opponent;
        // A dark side's line on a dark box gets a light edge so it reads as a line, not a gap.
        if (ink.lightnessF() < 0.2 && fill_.lightnessF() < 0.35) {
            p.setPen(QPen(fixed(ThemeToken::onScheme, 150), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(line);
        }
        // Two pixels over the four of the light edge leave one showing on each side.
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
        p.restore();
    }
}

}  // namespace pelvaro

#include "moc_history_chart.cpp"
