#pragma once

// "/analytics": the statistics of chess or Xiangqi on a full page. The
// request carries the game type alone, so the page shows no time-control
// chips or period menu and keys its content with the last 30 days of rapid
// games, as the profile does.

#include "analysis/statistics/statistics_models.h"
#include "core/provider_container.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace pelvaro {

class AppRouter;
class StatisticsContentView;

class MetricsAnalysisPage : public QWidget {
public:
    explicit MetricsAnalysisPage(ProviderContainer& container, QWidget* parent = nullptr);

    int gameIndex() const { return gameIndex_; }
    void setGameIndex(int index);
    QString title() const;
    QLabel* titleLabel() const { return title_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* themeButton() const { return theme_; }
    QPushButton* tab(int index) const { return tabs_.value(index); }
    StatisticsContentView* content() const { return content_; }
    // The content's identity: game index, "_", time-control index, "_", period.
    QString contentKey() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void restyle();

    ProviderContainer& container_;
    int gameIndex_ = 0;
    int timeControlIndex_ = 0;
    AnalyticsRange range_ = AnalyticsRange::last30Days;
    QLabel* title_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* theme_ = nullptr;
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
