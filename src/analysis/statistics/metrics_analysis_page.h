#pragma once

// "/analytics": the statistics of chess or Xiangqi on a full page, for the
// time control and period of its filter bar (they go with the request; see
// AnalyticsService).

#include "analysis/statistics/statistics_filter_bar.h"
#include "analysis/statistics/statistics_models.h"
#include "core/provider_container.h"
#include "shared/widgets/faded_controls.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace pelvaro {

class AppRouter;
class StatisticsContentView;

class MetricsAnalysisPage : public QWidget {
public:
    explicit MetricsAnalysisPage(ProviderContainer& container, QWidget* parent = nullptr);

    void setGameIndex(int index);
    QString title() const;
    QLabel* titleLabel() const { return title_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* themeButton() const { return theme_; }
    QPushButton* tab(int index) const { return tabs_.value(index); }
    StatisticsContentView* content() const { return content_; }
    // The content's identity: game index, "_", time-control index, "_", period.
    QString contentKey() const;
    StatisticsFilterBar* filterBar() const { return filterBar_; }
    // The date-range picker of the filter bar; tests replace it.
    void setRangePicker(StatisticsFilterBar::Picker picker);
    int timeControlIndex() const { return timeControlIndex_; }
    AnalyticsRange range() const { return range_; }
    std::optional<DateRange> customRange() const { return customRange_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void rebuildFilterBar();
    void restyle();

    ProviderContainer& container_;
    int gameIndex_ = 0;
    int timeControlIndex_ = 0;
    AnalyticsRange range_ = AnalyticsRange::last30Days;
    std::optional<DateRange> customRange_;
    StatisticsFilterBar::Picker picker_;
    QWidget* filterHolder_ = nullptr;
    StatisticsFilterBar* filterBar_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* back_ = nullptr;
    FadeButton* theme_ = nullptr;
    QPushButton* idle_ = nullptr;
    QPushButton* settings_ = nullptr;
    QList<QPushButton*> tabs_;
    QWidget* tabTrack_ = nullptr;
    QWidget* contentHolder_ = nullptr;
    StatisticsContentView* content_ = nullptr;
};

// Installs "/analytics" in the router.
void installStatisticsPages(AppRouter& router, ProviderContainer& container);

}  // namespace pelvaro
