/*
 * Turns statistics queries into GET requests and hands back each parsed reply, or its failure,
 * through a QFuture. A load builds the request, starts a promise shared with the reply callback
 * and returns its future; the callback then stores one result or one exception and finishes the
 * promise. For a filtered analysis, what was sent is kept until the reply arrives, so that the
 * echo can be checked and the rating points cut to the same period. The providers at the end
 * connect the services to the container, which may be gone before they are.
 */
#include "analysis/statistics/statistics_services.h"

#include "core/json_reader.h"
#include "services/player_figures.h"

#include "services/failure_text.h"

#include "services/http_client.h"
#include "services/network_providers.h"

#include <QDebug>
#include <QPromise>
#include <QUrl>

namespace pelvaro {

namespace {

// Gives a future that has already ended with the exception, so a caller handles a refusal the same
// way as a failed request. The promise is finished before it goes out of scope, because destroying
// an unfinished QPromise cancels its future.
template <class T>
QFuture<T> failed(const QString& message, const char* tag) {
    qDebug().noquote() << QString::fromUtf8(tag) + message;
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise.finish();
    return promise.future();
}

// Rethrowing is how the text is reached behind an exception_ptr, so `e` must not be null. Anything
// not derived from std::exception gets the fixed text.
QString describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

}  // namespace

AnalyticsService::AnalyticsService(std::shared_ptr<ApiClient> client, std::function<QString()> userId, Sender send)
    : client_(std::move(client)), userId_(std::move(userId)), send_(std::move(send)) {}

// The other fields keep their defaults, so `filtered` is false and only "type" is sent.
QFuture<UserAnalysis> AnalyticsService::loadUserAnalytics(GameType gameType) {
    return loadUserAnalytics(UserAnalysisQuery{gameType});
}

namespace {

// What a filtered request asked for. `from` and `to` are set together or not at all;
// cutRatingProgress relies on this when it tests only `from`.
struct SentFilter {
    QString timeControl;
    std::optional<QDateTime> from, to;
};

// Reads a JSON text as a point in time; a missing offset means local time. Other types and
// unreadable texts give none.
std::optional<QDateTime> isoInstant(const StatsJson& v) {
    if (!v.is_string()) return std::nullopt;
    QDateTime t = QDateTime::fromString(QString::fromStdString(v.get<std::string>()), Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t;
}

// Whether the reply's "filters" name what was sent.
bool filterConfirmed(const StatsJson& data, const SentFilter& sent) {
    const StatsJson& f = strictjson::fields(strictjson::field(strictjson::fields(data), {"filters"}));
    const StatsJson* control = strictjson::field(f, {"time_control"});
    if (!control || *control != StatsJson(sent.timeControl.toStdString())) return false;
    for (const auto& [key, value] : {std::pair{"from", sent.from}, std::pair{"to", sent.to}}) {
        const StatsJson* at = strictjson::field(f, {key});
        const auto echoed = at ? isoInstant(*at) : std::nullopt;
        // A bound must be present on both sides or on neither: with no period sent, an echoed
        // "from" that parses already denies the confirmation.
        if (value.has_value() != echoed.has_value()) return false;
        // QDateTime compares instants, not spellings: 2024-03-05T00:00:00+07:00 equals
        // 2024-03-04T17:00:00Z.
        if (value && *value != *echoed) return false;
    }
    return true;
}

// Drops the rating points dated outside [from, to); undated points stay.
void cutRatingProgress(StatsJson& data, const SentFilter& sent) {
    const StatsJson* points = strictjson::field(strictjson::fields(data), {"rating_progress"});
    if (!sent.from || !points || !points->is_array()) return;
    StatsJson kept = StatsJson::array();
    for (const StatsJson& p : *points) {
        const StatsJson* date = strictjson::field(strictjson::fields(p), {"date"});
        const auto at = date ? isoInstant(*date) : std::nullopt;
        // A point exactly at `from` stays and one exactly at `to` goes, since `to` is the midnight
        // after the last day.
        if (at && (*at < *sent.from || *at >= *sent.to)) continue;
        kept.push_back(p);
    }
    // `points` refers into `data`, so the array is replaced only once the loop is done reading it.
    data["rating_progress"] = std::move(kept);
}

}  // namespace

QFuture<UserAnalysis> AnalyticsService::loadUserAnalytics(const UserAnalysisQuery& query) {
    // Asked on each call, so a change of user takes effect at the next load. A missing reader
    // counts as signed out.
    const QString id = userId_ ? userId_() : QString();
    if (id.isEmpty()) return failed<UserAnalysis>(QStringLiteral("User not logged in"), "❌ AnalyticsService Error: ");
    // The id is one path segment, whatever it holds.
    auto request = ApiClient::makeRequest(
        "GET", QStringLiteral("/api/users/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
                   QStringLiteral("/analysis"));
    request->query = {{QStringLiteral("type"), enumName(query.gameType)}};
    std::optional<SentFilter> sent;
    if (query.filtered) {
        SentFilter f{enumName(query.timeControl), {}, {}};
        std::optional<DateRange> custom;
        // Both days are needed; with either at 0 a custom period has no bounds and is sent like
        // all time.
        if (query.customStart && query.customEnd)
            custom = DateRange{QDate::fromJulianDay(query.customStart), QDate::fromJulianDay(query.customEnd)};
        if (const auto days = periodDays(query.range, custom, QDate::currentDate())) {
            f.from = QDateTime(days->start, QTime(0, 0)).toUTC();
            // The day is added to the date, not as 24 hours, so days with a clock change keep
            // their true length. At UTC+7, the single day 5 March 2024 runs from
            // 2024-03-04T17:00:00Z to 2024-03-05T17:00:00Z.
            f.to = QDateTime(days->end.addDays(1), QTime(0, 0)).toUTC();
        }
        request->query.append({QStringLiteral("time_control"), f.timeControl});
        if (f.from) {
            request->query.append({QStringLiteral("from"), f.from->toString(Qt::ISODate)});
            request->query.append({QStringLiteral("to"), f.to->toString(Qt::ISODate)});
        }
        sent = f;
    }
    // Shared because QPromise can only be moved, while the callback is stored in a std::function,
    // which must be copyable.
    auto promise = std::make_shared<QPromise<UserAnalysis>>();
    promise->start();
    auto read = [promise, sent](const ApiOutcome& outcome) {
        try {
            if (!outcome.ok()) throw std::runtime_error(failureDetail(outcome.error()).toStdString());
            const ApiResponse& r = outcome.response();
            if (r.status != 200 || r.raw.isEmpty() || r.data.is_null())
                throw std::runtime_error("Failed to load analytics data");
            if (!r.data.is_object() || !r.data.contains("data"))
                throw StatisticsFormatError("the reply holds no \"data\"");
            if (!sent) {
                promise->addResult(UserAnalysis::fromJson(r.data["data"]));
            } else {
                // A copy, because the outcome is const and the cut rewrites the rating points.
                StatsJson data = r.data["data"];
                const bool confirmed = filterConfirmed(data, *sent);
                cutRatingProgress(data, *sent);
                UserAnalysis a = UserAnalysis::fromJson(data);
                a.unfiltered = !confirmed;
                promise->addResult(std::move(a));
            }
        } catch (...) {
            const auto e = std::current_exception();
            qDebug().noquote() << QStringLiteral("❌ AnalyticsService Error: ") + describe(e);
            promise->setException(e);
        }
        // Reached after a result and after an exception alike, so whoever waits on the future is
        // released.
        promise->finish();
    };
    if (send_)
        send_(client_, request, std::move(read));
    else
        client_->send(request, std::move(read));
    // The future shares the promise's state, so nothing is lost even if the callback has already
    // run.
    return promise->future();
}

MovesByQualityService::MovesByQualityService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

QFuture<MovesByQualityResult> MovesByQualityService::fetchMoves(const QString& quality, int offset) {
    auto request = ApiClient::makeRequest("GET", QStringLiteral("/api/users/moves-by-quality"));
    request->query = {{QStringLiteral("quality"), quality},
                      {QStringLiteral("limit"), QString::number(kPageSize)},
                      {QStringLiteral("offset"), QString::number(offset)}};
    auto promise = std::make_shared<QPromise<MovesByQualityResult>>();
    promise->start();
    client_->send(request, [promise](const ApiOutcome& outcome) {
        try {
            if (!outcome.ok()) throw std::runtime_error(failureDetail(outcome.error()).toStdString());
            const ApiResponse& r = outcome.response();
            if (r.status != 200) throw std::runtime_error("Failed to fetch moves by quality");
            // The parser takes the whole body here, not a "data" member as in the analysis.
            promise->addResult(MovesByQualityResult::fromJson(r.data));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return promise->future();
}

const Provider<AnalyticsService> analyticsServiceProvider{
    "analyticsServiceProvider", [](Ref& ref) {
        ProviderContainer* c = &ref.container();
        // The service may outlive the container; the QPointer turns null once the container is
        // destroyed, and isDisposing covers the teardown before that.
        QPointer<ProviderContainer> guard(c);
        return std::make_shared<AnalyticsService>(
            ref.read(apiClientProvider),
            [guard]() -> QString {
                if (!guard || guard->isDisposing()) return {};
                // Read at each call, so a reader installed after the service was built is still
                // found.
                const auto reader = guard->read(statisticsUserIdProvider);
                return reader ? reader() : QString();
            },
            [guard](const std::shared_ptr<ApiClient>& client, const ApiRequestPtr& request, ApiCallback done) {
                if (guard && !guard->isDisposing())
                    guard->notifier(playerFiguresProvider).send(client, request, std::move(done));
                else
                    client->send(request, std::move(done));
            });
    }};

const Provider<MovesByQualityService> movesByQualityServiceProvider{
    "movesByQualityServiceProvider",
    [](Ref& ref) { return std::make_shared<MovesByQualityService>(ref.read(apiClientProvider)); }};

const Family<FutureProvider<UserAnalysis>, UserAnalysisQuery> userAnalysisProvider{
    "userAnalysisProvider", [](Ref& ref, const UserAnalysisQuery& key) {
        // Watched rather than read, so a change of this key loads the analysis again.
        ref.watch(playerFiguresKeyProvider);
        return ref.read(analyticsServiceProvider)->loadUserAnalytics(key);
    }};

}  // namespace pelvaro
