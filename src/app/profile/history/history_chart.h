#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QWidget>

namespace pelvaro {

// A monotone cubic through points whose x are strictly increasing; the path
// never overshoots the values between two points.
QPainterPath monotoneCubicPath(const QList<QPointF>& points);

// The evaluation curve of one game: values from -50 to +50 (the player's
// winning chances minus 50), the line above 0 in the player's colour and
// below it in the opponent's, the area under it fading out.
class HistoryEvaluationChart : public QWidget {
    Q_OBJECT
public:
    HistoryEvaluationChart(QList<double> values, int gameTypeId, bool playerIsWhite, QColor fill,
                           QWidget* parent = nullptr);

    QList<double> values() const { return values_; }
    QColor playerColor() const;
    QColor opponentColor() const;
    QSize sizeHint() const override { return QSize(400, 160); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> values_;
    int gameTypeId_;
    bool playerIsWhite_;
    QColor fill_;
};

}  // namespace pelvaro
