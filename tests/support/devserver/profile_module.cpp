/*
 * Assembles a player's profile reply from data other modules own: account and ratings from auth,
 * the current room from rooms, results from the leaderboard, friendship from social and open
 * sockets from ws. The state kept here is two date maps keyed by user id, one overriding the
 * creation date and one holding the sign-in time. The constructor listens to the server's request
 * signal, so sign-in times are recorded from other calls too, not just profile ones. The listener
 * and the handler both identify the caller through the same bearer lookup.
 */
#include "devserver/profile_module.h"

#include "devserver/auth_module.h"
#include "devserver/leaderboard_module.h"
#include "devserver/room_module.h"
#include "devserver/social_module.h"
#include "devserver/ws_module.h"

#include <QDateTime>
#include <QUrl>

#include <cmath>

namespace devserver {

namespace {
std::string s(const QString& v) { return v.toStdString(); }
QString isoOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

std::optional<AuthModule::User> bearerOf(DevServer& server, const RecordedRequest& r) {
    const QByteArray header = r.header("Authorization");
    if (!header.startsWith("Bearer ")) return std::nullopt;
    return server.auth().userForToken(QString::fromUtf8(header.mid(7)));
}

// The rate is a percentage with one decimal: 1 win in 3 games gives round(333.3) / 10 = 33.3.
// Without games it is 0.0, which avoids dividing by zero.
Json statsJson(const LeaderboardModule::Results& r) {
    const int total = r.total();
    return Json{{"total_games", total},
                {"wins", r.wins},
                {"losses", r.losses},
                {"draws", r.draws},
                {"win_rate", total > 0 ? std::round(1000.0 * r.wins / total) / 10 : 0.0}};
}
}  // namespace

ProfileModule::ProfileModule(DevServer& server) : server_(server) {
    // A user's first authenticated call counts as the sign-in.
    QObject::connect(&server, &DevServer::requestReceived, &server, [this](const RecordedRequest& r) {
        // The contains check keeps the first time seen, or one set by setLastLogin; later requests
        // do not move it.
        if (const auto u = bearerOf(server_, r); u && !lastLogin_.contains(u->id)) lastLogin_[u->id] = r.receivedAtMs;
    });
}

HttpReply ProfileModule::profile(const RecordedRequest& r) {
    const auto viewer = bearerOf(server_, r);
    if (!viewer) return HttpReply::json(401, Json{{"success", false}, {"error", "Unauthorized"}});
    // Splitting comes before decoding so that an id holding an encoded "/" stays one segment. The
    // id is the third segment, and a shorter path yields an empty id instead of an out-of-range
    // access.
    const QStringList parts = r.rawPath.split('/', Qt::SkipEmptyParts);
    const QString id = QUrl::fromPercentEncoding(parts.value(2).toUtf8());
    const auto u = server_.auth().user(id);
    if (!u) return HttpReply::json(404, Json{{"success", false}, {"error", "User not found"}});
    // When the account was made, unless a test or the seed dated it.
    const qint64 created = createdAt_.value(id, u->createdAtMs);
    const QString room = server_.rooms().roomOf(id);
    Json stats = Json::object();
    LeaderboardModule::Results overall;
    for (const auto& [key, type] : {std::pair{"xiangqi", 2}, std::pair{"xiangqi_hidden", 3}}) {
        const auto res = server_.leaderboard().resultsOf(id, type);
        overall.wins += res.wins;
        overall.losses += res.losses;
        overall.draws += res.draws;
        stats[key] = statsJson(res);
    }
    // Computed from the summed counts, not by averaging the two rates: 1 of 1 and 0 of 3 give
    // 25.0, not 50.
    stats["overall"] = statsJson(overall);
    Json data{{"user_id", s(id)},
              {"username", s(u->shownName())},
              {"avatar_url", u->avatarUrl.isEmpty() ? Json(nullptr) : Json(s(u->avatarUrl))},
              {"country", u->country.isEmpty() ? Json(nullptr) : Json(s(u->country))},
              {"created_at", s(isoOf(created))},
              {"last_login", lastLogin_.contains(id) ? Json(s(isoOf(lastLogin_.value(id)))) : Json(nullptr)},
              {"friend_status", s(id == viewer->id ? QStringLiteral("none") : server_.social().profileStatus(viewer->id, id))},
              {"is_online", !server_.ws().socketsOf(id).isEmpty()},
              {"is_playing", !room.isEmpty()},
              {"current_room_id", room.isEmpty() ? Json(nullptr) : Json(s(room))},
              {"elo_ratings",
               {{"chess", server_.auth().rating(id, 1, 2)},
                {"xiangqi", server_.auth().rating(id, 2, 2)},
                {"xiangqi_hidden", server_.auth().rating(id, 3, 2)}}},
              {"game_stats", stats}};
    // The player's own card also lists every rating, as the sign-in does.
    if (id == viewer->id) data["ratings"] = server_.auth().profileOf(*u)["eloRatings"];
    return HttpReply::json(200, Json{{"success", true}, {"data", data}});
}

}  // namespace devserver
