/*
 * Fetches the running games and one finished game's history over HTTP and hands the parsed result
 * to a callback. Both calls pass the outcome through one shared check before parsing, and turn a
 * parse exception into an ordinary failure. The list call reports the reason to its caller; the
 * history call only logs it and passes an empty optional.
 */
#include "online/live/spectator_api_service.h"

#include "core/structured_logger.h"
#include "services/http_client.h"
#include "services/network_providers.h"

#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace pelvaro {

// Encoding turns "a/b" into "a%2Fb", so a slash in the id cannot add a path segment. Dots are left
// as they are by the encoding, hence the separate test for "." and "..".
std::optional<QString> gameHistoryPath(const QString& gameId) {
    if (gameId.isEmpty() || gameId == QLatin1String(".") || gameId == QLatin1String("..")) return std::nullopt;
    return QStringLiteral("/api/game/") + QString::fromLatin1(QUrl::toPercentEncoding(gameId)) +
           QStringLiteral("/history");
}

namespace {

// An empty result means success. The checks run from transport to status to body, so a 404 is
// reported as "HTTP 404" whatever its body holds. Only the JSON boolean true counts as success; 1
// or "true" does not.
QString failureOf(const ApiOutcome& outcome) {
    if (!outcome.ok()) {
        const ApiError& e = outcome.error();
        if (e.response) return QStringLiteral("HTTP %1").arg(e.response->status);
        return e.message.isEmpty() ? apiErrorKindName(e.kind) : apiErrorKindName(e.kind) + QStringLiteral(": ") + e.message;
    }
    const ApiResponse& r = outcome.response();
    if (r.status >= 400) return QStringLiteral("HTTP %1").arg(r.status);
    if (!r.data.is_object()) return QStringLiteral("unreadable reply");
    const auto success = r.data.find("success");
    if (success == r.data.end() || *success != true) return QStringLiteral("success is not true");
    return {};
}

void logLine(const QString& line) { consolePrint(line); }

}  // namespace

void SpectatorApiService::fetchActiveGames(std::optional<int> gameType, std::function<void(ActiveGamesReply)> done) const {
    if (!client_) {
        // The zero timer delivers the failure from the event loop, so the callback does not run
        // before this function has returned.
        QTimer::singleShot(0, [done] { done({std::nullopt, QStringLiteral("no client")}); });
        return;
    }
    QList<QPair<QString, QString>> query{{QStringLiteral("page"), QStringLiteral("0")},
                                         {QStringLiteral("pageSize"), QStringLiteral("20")}};
    if (gameType) query.append({QStringLiteral("gameType"), QString::number(*gameType)});
    client_->get(
        QStringLiteral("/api/spectator/active-games"),
        [done](const ApiOutcome& outcome) {
            QString error = failureOf(outcome);
            if (error.isEmpty()) {
                try {
                    done({ActiveGamesPage::fromJson(outcome.response().data), {}});
                    return;
                } catch (const RoomReadError& e) {
                    error = e.message();
                }
            }
            logLine(QStringLiteral("🔍 [SpectatorApiService] Error fetching active games: ") + error);
            done({std::nullopt, error});
        },
        query);
}

void SpectatorApiService::fetchGameDetail(const QString& gameId,
                                          std::function<void(std::optional<SpectatorGameDetail>)> done) const {
    const auto path = gameHistoryPath(gameId);
    if (!client_ || !path) {
        logLine(QStringLiteral("[SpectatorApiService] fetchGameDetail error: no such game id"));
        QTimer::singleShot(0, [done] { done(std::nullopt); });
        return;
    }
    client_->get(*path, [done](const ApiOutcome& outcome) {
        QString error = failureOf(outcome);
        if (error.isEmpty()) {
            const Json& body = outcome.response().data;
            const auto data = body.find("data");
            // The lookup relies on failureOf having established that the body is an object. Null
            // is caught here so that it is logged as "no data" and not as a wrong type.
            if (data == body.end() || data->is_null()) {
                error = QStringLiteral("no data");
            } else {
                try {
                    done(SpectatorGameDetail::fromJson(*data));
                    return;
                } catch (const RoomReadError& e) {
                    error = e.message();
                }
            }
        }
        logLine(QStringLiteral("[SpectatorApiService] fetchGameDetail error: ") + error);
        done(std::nullopt);
    });
}

const Provider<SpectatorApiService> spectatorApiServiceProvider{
    "spectatorApiServiceProvider", [](Ref& ref) {
        // The service takes no share in the client's ownership. Its QPointer turns null once the
        // client is destroyed, which both fetches test first.
        return std::make_shared<SpectatorApiService>(ref.watch(apiClientProvider).get());
    }};

}  // namespace pelvaro
