/*
 * Collects the move latencies of a game and logs their average, maximum and 90th percentile. The
 * list and the move count grow and are emptied together. Logging changes neither, so a second call
 * before reset() reports the same moves again.
 */
#include "online/match_analytics_tracker.h"

#include "core/structured_logger.h"

#include <algorithm>
#include <numeric>

namespace pelvaro {

void MatchAnalyticsTracker::recordLatency(qint64 ms) {
    latencies_.append(ms);
    ++moveCount_;
    consolePrint(QStringLiteral("[MatchAnalyticsTracker] Recorded latency: %1ms (Move #%2)").arg(ms).arg(moveCount_));
}

void MatchAnalyticsTracker::reset() {
    latencies_.clear();
    moveCount_ = 0;
}

void MatchAnalyticsTracker::logGameStats() const {
    if (latencies_.isEmpty()) return;
    const auto n = latencies_.size();
    const qint64 sum = std::accumulate(latencies_.begin(), latencies_.end(), qint64(0));
    const qint64 maximum = *std::max_element(latencies_.begin(), latencies_.end());
    QList<qint64> sorted = latencies_;
    std::sort(sorted.begin(), sorted.end());
    // The index is n * 9 / 10, rounded down: 25 values give index 22, and 10 give index 9, the
    // largest. Sorting a copy leaves latencies_ in order of arrival, which lastLatency() relies
    // on.
    const qint64 p90 = sorted[std::min<qsizetype>(n * 9 / 10, n - 1)];
    const double average = double(sum) / double(n);
    if (analytics_) analytics_->logMoveLatencyStats(average, maximum, p90, int(n));
    consolePrint(QStringLiteral("[MatchAnalyticsTracker] Logged game stats: avg=%1ms, max=%2ms, p90=%3ms, total=%4")
                     .arg(average, 0, 'f', 1)
                     .arg(maximum)
                     .arg(p90)
                     .arg(n));
}

}  // namespace pelvaro
