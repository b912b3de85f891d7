#pragma once

// The profile's Overview tab: the signed-in user's statistics of standard or
// hidden-piece Xiangqi over the last 30 days of rapid games (results ring,
// headline figures, rating card; for standard Xiangqi skills by phase and
// move quality). The profile hosts it under its own game-kind bar and scrolls it.

#include "analysis/statistics/statistics_models.h"
#include "core/provider_container.h"

#include <QWidget>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace pelvaro {

// The win/draw/loss card: a ring filling to the win rate, three rows counting up.
class ResultsRingCard : public QWidget {
public:
    explicit ResultsRingCard(const UserAnalysisStats& stats, QWidget* parent = nullptr);
    double progress() const { return progress_; }  // 0 … 1 of the 1200 ms
    double ringTarget() const { return ringShare(stats_.winRate); }
    double shownRing() const;
    // Per row (win, draw, loss): the bar's share and the count shown now.
    double shownBar(int row) const;
    qint64 shownCount(int row) const;
    QSize sizeHint() const override { return QSize(520, 190); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UserAnalysisStats stats_;
    double progress_ = 1;
    QVariantAnimation* animation_ = nullptr;
};

class AnalyticsOverview : public QWidget {
public:
    AnalyticsOverview(ProviderContainer& container, int gameKindIndex, QWidget* parent = nullptr);
    void setGameKindIndex(int index);
    int gameKindIndex() const { return index_; }
    UserAnalysisQuery key() const;
    QWidget* body() const { return body_; }

private:
    void showValue(const AsyncValue<UserAnalysis>& value);
    void watchKey();

    ProviderContainer& container_;
    int index_ = 0;
    QVBoxLayout* box_;
    QWidget* body_ = nullptr;
    std::unique_ptr<QObject> watching_;
};

}  // namespace pelvaro
