/*
 * Fetches a player's profile and turns the reply into typed values, or into an error with a text
 * to show. getProfile builds the request, sends it through the given sender or the client, sorts
 * failures by status, checks the envelope, and passes its "data" to PlayerProfile::fromJson, which
 * reads the nested ratings and statistics through their own fromJson. Parsing reports problems by
 * throwing, and getProfile catches that, so its caller gets one result either way. Absent ratings
 * and statistics blocks stay empty optionals instead of zeros, which later choices between blocks
 * depend on.
 */
#include "social/player_card/player_profile.h"

#include "social/friends/social_json.h"

#include <stdexcept>

namespace pelvaro {

using namespace strictjson;

namespace {

// Counts and ratings as any JSON number, a fraction cut toward zero.
constexpr IntegerRule kNumber{.fractions = true};

// Absent values are written as JSON null, so the toJson output has the same keys for every player.
Json orNull(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }
Json orNull(const std::optional<bool>& v) { return v ? Json(*v) : Json(nullptr); }
Json orNull(const std::optional<GameTypeStats>& v) { return v ? v->toJson() : Json(nullptr); }

// Keeps the request and the response beside the new message, so a caller can still look at the
// status and body.
ApiError badResponse(const ApiRequestPtr& request, const std::optional<ApiResponse>& response, const QString& text) {
    ApiError e;
    e.kind = ApiErrorKind::BadResponse;
    e.request = request;
    e.response = response;
    e.message = text;
    return e;
}

}  // namespace

// A missing count becomes 0, so a block that exists always yields full statistics. The win rate is
// taken as sent and not checked against the counts.
GameTypeStats GameTypeStats::fromJson(const Json& json) {
    GameTypeStats s;
    s.totalGames = integer(json, {"total_games"}, kNumber).value_or(0);
    s.wins = integer(json, {"wins"}, kNumber).value_or(0);
    s.losses = integer(json, {"losses"}, kNumber).value_or(0);
    s.draws = integer(json, {"draws"}, kNumber).value_or(0);
    s.winRate = real(json, {"win_rate"}).value_or(0.0);
    return s;
}

Json GameTypeStats::toJson() const {
    return Json{{"total_games", totalGames}, {"wins", wins}, {"losses", losses}, {"draws", draws}, {"win_rate", winRate}};
}

// A missing rating stays empty, which keeps "no rating" apart from a rating of 0.
PlayerEloRatings PlayerEloRatings::fromJson(const Json& json) {
    return PlayerEloRatings{integer(json, {"chess"}, kNumber), integer(json, {"xiangqi"}, kNumber),
                            integer(json, {"xiangqi_hidden"}, kNumber)};
}

Json PlayerEloRatings::toJson() const {
    return Json{{"chess", orNull(chess)}, {"xiangqi", orNull(xiangqi)}, {"xiangqi_hidden", orNull(xiangqiHidden)}};
}

std::optional<qint64> PlayerEloRatings::of(const QString& key) const {
    if (key == QLatin1String("chess")) return chess;
    if (key == QLatin1String("xiangqi")) return xiangqi;
    if (key == QLatin1String("xiangqi_hidden")) return xiangqiHidden;
    return std::nullopt;
}

PlayerGameStats PlayerGameStats::fromJson(const Json& json) {
    PlayerGameStats s;
    // No object under the key means no entry. A zero-filled entry would differ: chooseCardStats
    // would pick it before trying the overall figures.
    auto read = [&](const char* key) -> std::optional<GameTypeStats> {
        const Json* v = object(json, {key});
        if (!v) return std::nullopt;
        return GameTypeStats::fromJson(*v);
    };
    s.chess = read("chess");
    s.xiangqi = read("xiangqi");
    s.xiangqiHidden = read("xiangqi_hidden");
    s.overall = read("overall");
    return s;
}

Json PlayerGameStats::toJson() const {
    return Json{{"chess", orNull(chess)},
                {"xiangqi", orNull(xiangqi)},
                {"xiangqi_hidden", orNull(xiangqiHidden)},
                {"overall", orNull(overall)}};
}

// Takes "overall" as a key too, unlike PlayerEloRatings::of. An unknown key and an absent block
// both give an empty result.
std::optional<GameTypeStats> PlayerGameStats::of(const QString& key) const {
    if (key == QLatin1String("chess")) return chess;
    if (key == QLatin1String("xiangqi")) return xiangqi;
    if (key == QLatin1String("xiangqi_hidden")) return xiangqiHidden;
    if (key == QLatin1String("overall")) return overall;
    return std::nullopt;
}

// The ids, the name, the creation time, the friend status and the statistics object are required;
// the other fields may be absent. It throws if the value is not an object.
PlayerProfile PlayerProfile::fromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("the profile is not an object");
    PlayerProfile p;
    p.userId = requiredText(json, {"user_id"});
    p.username = requiredText(json, {"username"});
    p.avatarUrl = text(json, {"avatar_url"});
    p.country = text(json, {"country"});
    const auto created = instant(json, {"created_at"}, nullptr, Unreadable::refused);
    // missing() must not return, because the next line dereferences the optional; the same holds
    // for the game_stats pointer below.
    if (!created) missing({"created_at"});
    p.createdAt = *created;
    p.lastLogin = instant(json, {"last_login"}, nullptr, Unreadable::refused);
    p.friendStatus = requiredText(json, {"friend_status"});
    p.isOnline = flag(json, {"is_online"});
    p.isPlaying = flag(json, {"is_playing"});
    p.currentRoomId = text(json, {"current_room_id"});
    if (const Json* elo = object(json, {"elo_ratings"})) p.eloRatings = PlayerEloRatings::fromJson(*elo);
    const Json* stats = object(json, {"game_stats"});
    if (!stats) missing({"game_stats"});
    p.gameStats = PlayerGameStats::fromJson(*stats);
    return p;
}

// The top-level keys are camelCase while fromJson reads snake_case, so this output is no input for
// fromJson. The nested blocks keep their snake_case keys.
Json PlayerProfile::toJson() const {
    auto text = [](const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); };
    return Json{{"userId", userId.toStdString()},
                {"username", username.toStdString()},
                {"avatarUrl", text(avatarUrl)},
                {"country", text(country)},
                {"createdAt", createdAt.toString(Qt::ISODateWithMs).toStdString()},
                {"lastLogin", lastLogin ? Json(lastLogin->toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr)},
                {"friendStatus", friendStatus.toStdString()},
                {"isOnline", orNull(isOnline)},
                {"isPlaying", orNull(isPlaying)},
                {"currentRoomId", text(currentRoomId)},
                {"eloRatings", eloRatings ? eloRatings->toJson() : Json(nullptr)},
                {"gameStats", gameStats.toJson()}};
}

QString playerProfilePath(const QString& userId) {
    return QStringLiteral("/api/users/") + pathSegment(userId) + QStringLiteral("/profile");
}

// Calls `done` once for each reply, with either a profile or an error. The request is built here
// whichever sender is used, so both routes ask for the same thing and read the reply the same way.
void PlayerProfileApi::getProfile(const QString& userId, std::function<void(PlayerProfileResult)> done,
                                  const Sender& send) {
    auto request = ApiClient::makeRequest(QStringLiteral("GET"), playerProfilePath(userId));
    request->setHeader("Content-Type", "application/json");
    ApiCallback read = [request, done](const ApiOutcome& outcome) {
        PlayerProfileResult result;
        auto fail = [&](ApiError error, QString text) {
            result.error = std::move(error);
            result.errorText = std::move(text);
        };
        if (!outcome.ok()) {
            const ApiError& e = outcome.error();
            // A failure without a response, such as a lost connection, gets status 0 and ends in
            // the last branch, which passes the client's error on unchanged.
            const int status = e.response ? e.response->status : 0;
            if (status == 404) {
                fail(badResponse(e.request, e.response, "Player not found"), "Player not found");
            } else if (status == 500) {
                // e.response is set here, as a status of 500 can only have come from it. A body of
                // {"error": "busy"} gives "Server error: busy"; without that field the text ends
                // in "Internal server error".
                const Json& body = e.response->data;
                const QString detail =
                    textOfAny(fields(body), {"error"}).value_or(QStringLiteral("Internal server error"));
                const QString text = QStringLiteral("Server error: ") + detail;
                fail(badResponse(e.request, e.response, text), text);
            } else if (status == 401) {
                fail(badResponse(e.request, e.response, "Authentication required"), "Authentication required");
            } else {
                fail(e, clientFailureText(e));
            }
            done(std::move(result));
            return;
        }
        const ApiResponse& response = outcome.response();
        const Json& body = response.data;
        // A successful outcome can still lack a profile, for example a 204 without a body, so the
        // status and the body are both checked.
        if (response.status != 200 || body.is_null() || response.raw.isEmpty()) {
            fail(badResponse(request, response, "Failed to get player profile"), "Failed to get player profile");
        } else if (!body.is_object() || !body.contains("success") || body["success"] != Json(true)) {
            // The comparison is strict: "success" must be the boolean true, and 1 or "true" are
            // refused.
            fail(badResponse(request, response, "Invalid response format"), "Invalid response format");
        } else {
            try {
                const auto d = body.find("data");
                if (d == body.end() || !d->is_object()) throw std::runtime_error("\"data\" is not an object");
                // Copied because the response is const and the overall entry may have to be erased
                // before parsing.
                Json data = *d;
                // An empty overall block means no overall entry, never a zero-filled one.
                if (auto gs = data.find("game_stats"); gs != data.end() && gs->is_object() && !gs->empty()) {
                    // With "overall": {} left in, fromJson could fill it with zeros, and
                    // chooseCardStats would return those instead of adding up the other types.
                    if (auto o = gs->find("overall"); o != gs->end() && (o->is_null() || (o->is_object() && o->empty())))
                        gs->erase(o);
                }
                // Assigned only once the whole profile has parsed, so a failure halfway leaves no
                // partly filled profile in the result.
                result.profile = PlayerProfile::fromJson(data);
            } catch (const std::exception& ex) {
                const QString text = QStringLiteral("Error parsing player profile: ") + QString::fromUtf8(ex.what());
                fail(badResponse(request, response, text), text);
            }
        }
        // Called outside the try, so an exception thrown by the receiver is not reported as a
        // parsing error.
        done(std::move(result));
    };
    // A given sender receives the client and the request and takes over the sending; `read` is
    // moved into just one of the two calls.
    if (send)
        send(client_, request, std::move(read));
    else
        client_->send(request, std::move(read));
}

}  // namespace pelvaro
