#pragma once

// The statistics requests: the user analysis of one game type and one page of
// the signed-in player's moves of a quality class, with their entries.

#include "analysis/statistics/statistics_models.h"
#include "core/provider_container.h"

#include <QFuture>

#include <functional>
#include <memory>

namespace pelvaro {

class ApiClient;
struct ApiRequest;
class ApiOutcome;

// The signed-in user's id, empty when nobody is signed in. The account layer
// sits beside this feature, so the app installs the reader.
inline const StateProvider<std::function<QString()>> statisticsUserIdProvider{
    "statisticsUserIdProvider", [](Ref&) { return std::function<QString()>(); }};

class AnalyticsService {
public:
    // `send` carries each request (the player's figures read the replies);
    // none: straight through the client.
    using Sender = std::function<void(const std::shared_ptr<ApiClient>&, const std::shared_ptr<ApiRequest>&,
                                      std::function<void(const ApiOutcome&)>)>;
    AnalyticsService(std::shared_ptr<ApiClient> client, std::function<QString()> userId, Sender send = {});
    // GET /api/users/<id>/analysis?type=…; fails with "User not logged in"
    // (nothing sent), "Failed to load analytics data" (a status other than
    // 200 or no body), the client's error, or a reply of the wrong form.
    QFuture<UserAnalysis> loadUserAnalytics(GameType gameType);
    // A filtered query also sends "time_control" (rapid, blitz, bullet) and,
    // unless the period is all time, "from" and "to": the period's first
    // local midnight and the one after its last day, as UTC instants ("to"
    // excluded). The reply's "filters" must name them back; otherwise the
    // result is marked `unfiltered`. The rating points, which carry dates,
    // are cut to the period here either way.
    QFuture<UserAnalysis> loadUserAnalytics(const UserAnalysisQuery& query);

private:
    std::shared_ptr<ApiClient> client_;
    std::function<QString()> userId_;
    Sender send_;
};

class MovesByQualityService {
public:
    static constexpr int kPageSize = 100;
    explicit MovesByQualityService(std::shared_ptr<ApiClient> client);
    // GET /api/users/moves-by-quality?quality=…&limit=100&offset=…
    QFuture<MovesByQualityResult> fetchMoves(const QString& quality, int offset);

private:
    std::shared_ptr<ApiClient> client_;
};

extern const Provider<AnalyticsService> analyticsServiceProvider;
extern const Provider<MovesByQualityService> movesByQualityServiceProvider;
// One result per key, kept for the life of the container.
extern const Family<FutureProvider<UserAnalysis>, UserAnalysisQuery> userAnalysisProvider;

}  // namespace pelvaro
