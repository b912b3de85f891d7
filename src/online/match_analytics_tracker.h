#pragma once

// Move latencies of one online game: the time from sending my move to its
// acknowledgement, summed up as "move_latency_stats" when the game ends or is
// left. Emptied only when the next search starts.

#include "core/app_analytics.h"

#include <QList>

#include <memory>

namespace pelvaro {

class MatchAnalyticsTracker {
public:
    explicit MatchAnalyticsTracker(std::shared_ptr<AppAnalytics> analytics) : analytics_(std::move(analytics)) {}

    void recordLatency(qint64 ms);
    void reset();
    // The latest latency; 0 before the first.
    qint64 lastLatency() const { return latencies_.isEmpty() ? 0 : latencies_.last(); }
    int moveCount() const { return moveCount_; }
    const QList<qint64>& latencies() const { return latencies_; }

    // Average, maximum, 90th percentile and count; nothing without latencies.
    void logGameStats() const;

private:
    std::shared_ptr<AppAnalytics> analytics_;
    QList<qint64> latencies_;
    int moveCount_ = 0;
};

}  // namespace pelvaro
