#pragma once

// The statistics cards: the rating card with its chart, the results donut and
// skills by phase, the move-quality panel, and the content of one game type.

#include "analysis/statistics/statistics_models.h"
#include "core/provider_container.h"

#include <QChartView>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPieSeries;
class QSplineSeries;
class QLineSeries;
class QAreaSeries;
class QValueAxis;
class QScrollArea;
class QVBoxLayout;

namespace pelvaro {

// The rating progress: a smoothed line over a fading area, dashed horizontal
// grid, a marker and tooltip where the pointer is.
class RatingChart : public QChartView {
    Q_OBJECT
public:
    explicit RatingChart(QWidget* parent = nullptr);
    void setPoints(const QList<RatingPoint>& points);
    const RatingAxes& axes() const { return axes_; }
    const QList<RatingPoint>& points() const { return points_; }
    // The point under the marker, none without one.
    std::optional<int> hoverIndex() const { return hover_; }
    void hoverAt(const QPointF& viewPos);
    void clearHover();
    QStringList leftLabels() const;
    QStringList bottomLabels() const;
    // Every axis label drawn at the present size, with its box in the view.
    QList<std::pair<QRectF, QString>> placedLabels() const;
    QSplineSeries* line() const { return line_; }
    QSize sizeHint() const override { return QSize(420, 200); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void restyle();
    QRect markerBand(int index) const;
    QList<RatingPoint> points_;
    RatingAxes axes_;
    QList<int> drawn_;  // the indices of the points the curve goes through
    QList<std::pair<double, QString>> leftTicks_, bottomTicks_;
    QColor gridColour_, labelColour_;
    QSplineSeries* line_;
    QLineSeries* upper_;
    QLineSeries* lower_;
    QAreaSeries* area_;
    QValueAxis* axisX_;
    QValueAxis* axisY_;
    std::optional<int> hover_;
    bool warmed_ = false;
};

class EloInfoCard : public QWidget {
public:
    EloInfoCard(const UserAnalysisStats& stats, std::optional<QColor> background = std::nullopt,
                std::optional<QColor> textColor = std::nullopt, QWidget* parent = nullptr);
    RatingChart* chart() const { return chart_; }
    QLabel* changePill() const { return pill_; }

private:
    RatingChart* chart_;
    QLabel* pill_;
};

// The pill beside the current rating: text, foreground and background colours, icon.
struct EloChangeLook {
    QString text;
    QColor foreground, background;
    uint icon;
};
EloChangeLook eloChangeLook(qint64 change);

// The win/draw/loss donut: slices only when there are games.
class ResultsDonut : public QChartView {
public:
    explicit ResultsDonut(const UserAnalysisStats& stats, QWidget* parent = nullptr);
    QPieSeries* series() const { return series_; }
    QSize sizeHint() const override { return QSize(150, 150); }

protected:
    // Without games the ring has no slices: its empty track is drawn, so the card is not left with a hole.
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    QPieSeries* series_;
};

// The phase triangle of the UI kit's radar painter.
class PhaseSkillsChart : public QWidget {
public:
    explicit PhaseSkillsChart(const PhaseSkills& phases, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(180, 170); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PhaseSkills phases_;
};

class StatisticsOverviewCard : public QWidget {
public:
    StatisticsOverviewCard(const UserAnalysisStats& stats, const PhaseSkills& phases, bool showOverview,
                           std::optional<QColor> textColor = std::nullopt, QWidget* parent = nullptr);
    ResultsDonut* donut() const { return donut_; }

private:
    ResultsDonut* donut_ = nullptr;
};

// The move-quality card; a row's tap opens the moves of its class.
class MoveQualityPanel : public QWidget {
public:
    using OpenQuality = std::function<void(const QString& quality)>;
    MoveQualityPanel(double accuracy, qint64 mistakes, qint64 blunders, qint64 brilliantMoves, qint64 totalMoves,
                     std::optional<QColor> textColor = std::nullopt, OpenQuality open = {}, QWidget* parent = nullptr);
};

// Pushes the moves-by-quality page of that label on the router of `from`'s container.
void openMovesByQuality(QWidget* from, const QString& quality);

// The first cards of a process would load a dozen font engines, the charts'
// theme, glyphs and card images; the views draw made-up cards once, out of
// sight under `context`, while their request is out.
void prepareStatisticsCards(QWidget* context);

// The rating card, the overview card and the move-quality panel of `a`, each
// on its surface in `column` (the layout of `owner`).
void addStatisticsCards(QVBoxLayout* column, QWidget* owner, const UserAnalysis& a);
// The three cards in the scrolling column the metrics page shows them in.
QScrollArea* statisticsCardsScroll(const UserAnalysis& a, QWidget* parent);

// The statistics of one game type: loading, "Lỗi: " and the message, or the three cards.
class StatisticsContentView : public QWidget {
public:
    StatisticsContentView(ProviderContainer& container, GameType gameType, TimeControlType timeControl,
                          AnalyticsRange range, QWidget* parent = nullptr);
    StatisticsContentView(ProviderContainer& container, const UserAnalysisQuery& key, QWidget* parent = nullptr);
    UserAnalysisQuery key() const { return key_; }

private:
    void showValue(const AsyncValue<UserAnalysis>& value);
    ProviderContainer& container_;
    UserAnalysisQuery key_;
    QVBoxLayout* box_;
    QWidget* body_ = nullptr;
};

}  // namespace pelvaro
