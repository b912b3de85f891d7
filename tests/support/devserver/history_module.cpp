#include "devserver/history_module.h"

#include "devserver/auth_module.h"

#include <cmath>

namespace devserver {

namespace {

std::string s(const QString& text) { return text.toStdString(); }

Json failure(const QString& message) { return Json{{"success", false}, {"message", s(message)}}; }

QDateTime startOf(const Json& game) {
    const auto it = game.find("start_time");
    if (it == game.end() || !it->is_string()) return QDateTime::currentDateTimeUtc();
    return QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
}

int intOr(const QUrlQuery& query, const char* key, int fallback) {
    bool ok = false;
    const int n = query.queryItemValue(key).toInt(&ok);
    return ok ? n : fallback;
}

// Replaced in the encoded reply by the same name with one byte that is no UTF-8.
constexpr const char* kBadNameMarker = "@@invalid-utf8-name@@";

}  // namespace

Json historyGame(const QString& gameId, int gameType, const QDateTime& start, const QString& result,
                 const QString& playerColor, int eloChange, const Json& opponent, const Json& moves,
                 const Json& quality, const std::optional<QString>& opening) {
    Json g{{"game_id", s(gameId)},
           {"game_type_id", gameType},
           {"time_type_id", 2},
           {"start_time", s(start.toUTC().toString(Qt::ISODateWithMs))},
           {"result", s(result)},
           {"player_color", s(playerColor)},
           {"player_elo", 1200},
           {"player_elo_change", eloChange},
           {"move_count", int(moves.size())},
           {"quality", quality.empty() ? Json::array({Json::array({0, 0, 0, 0, 0, 0, 0, 0}),
                                                      Json::array({0, 0, 0, 0, 0, 0, 0, 0})})
                                       : quality},
           {"moves", moves},
           {"opponent", opponent}};
    if (opening) g["opening_name"] = s(*opening);
    return g;
}

HistoryModule::HistoryModule(DevServer& server) : server_(server) {
    server_.route("GET", "/api/users/history", [this](const RecordedRequest& r) { return history(r); });
}

std::optional<QString> HistoryModule::bearerUser(const RecordedRequest& request) const {
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer ")) return std::nullopt;
    const auto user = server_.auth().userForToken(QString::fromUtf8(header.mid(7)));
    if (!user) return std::nullopt;
    return user->id;
}

void HistoryModule::addGame(const QString& userId, const Json& game) {
    QList<Json>& list = games_[userId];
    const QDateTime start = startOf(game);
    qsizetype at = 0;
    while (at < list.size() && startOf(list[at]) >= start) ++at;
    list.insert(at, game);
}

void HistoryModule::seedDemoGames(const QString& userId, const QDateTime& newest) {
    static const char* names[] = {"Minh Quân", "Lan Anh", "", "Hoàng Long", "Thu Trang", "Bảo Ngọc", "Đức Anh"};
    static const char* countries[] = {"VN", "US", "CN", "VN", "JP", "KR", "FR"};
    static const char* openings[] = {"Pháo đầu", "Bình phong mã", "Thuận pháo", "Phi tượng", "", "Tiên nhân chỉ lộ"};
    static const char* results[] = {"win", "loss", "win", "draw", "win", "loss", "win", "loss", "win", "draw", "win",
                                    "win"};
    static const char* demoMoves[] = {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "b0c2", "a9b9",
                                      "a0b0", "c6c5", "g3g4", "b7b3", "c3c4", "h7h5", "e2e6", "g6g5"};
    for (int i = 0; i < 13; ++i) {
        const bool chess = i == 6;
        const int type = chess ? 1 : (i % 3 == 2 ? 3 : 2);
        const QString color = i % 2 ? "black" : "white";
        const int n = 24 + (i * 7) % 40;
        Json moves = Json::array();
        for (int k = 0; k < n; ++k) {
            // A swinging evaluation that drifts toward the result.
            const double drift = (QString(results[i % 12]) == "win" ? 1 : QString(results[i % 12]) == "loss" ? -1 : 0) *
                                 (color == "white" ? 1 : -1) * 12.0 * k;
            const int cp = int(std::lround(180 * std::sin(k * 0.35 + i) + drift));
            moves.push_back(Json::array({cp, demoMoves[k % 16]}));
        }
        Json quality = Json::array({Json::array({i % 3, 4 + i % 5, 3, 5 + i % 4, 2, i % 3, i % 2, 3}),
                                    Json::array({1, 3 + i % 4, 4, 6, 3 - i % 3, 1 + i % 2, i % 3, 2})});
        const int who = i % 7;
        Json opponent{{"user_id", s(QStringLiteral("opp%1abcd").arg(who))},
                      {"username", names[who]},
                      {"avatar", ""},
                      {"elo", 1100 + 37 * who},
                      {"country", countries[who]}};
        const QString result = results[i % 12];
        const int change = result == "win" ? 8 + i : result == "loss" ? -(6 + i) : 0;
        const char* opening = openings[i % 6];
        addGame(userId, historyGame(QStringLiteral("demo-%1-%2").arg(userId.left(6)).arg(i), type,
                                    newest.addDays(-i).addSecs(-37 * 60 * i), result, color, change, opponent, moves,
                                    quality, *opening ? std::optional<QString>(opening) : std::nullopt));
    }
}

HttpReply HistoryModule::history(const RecordedRequest& request) {
    const auto userId = bearerUser(request);
    if (!userId) return HttpReply::json(401, failure("Unauthorized"));
    const int limit = qBound(1, intOr(request.query, "limit", 20), 200);
    const int offset = qMax(0, intOr(request.query, "offset", 0));
    const bool filtered = request.query.hasQueryItem("game_type_id");
    const int type = intOr(request.query, "game_type_id", 0);
    QList<Json> matching;
    for (const Json& g : games_.value(*userId))
        if (!filtered || g.value("game_type_id", 0) == type) matching.append(g);
    Json data = Json::array();
    for (qsizetype i = offset; i < matching.size() && i < offset + limit; ++i) data.push_back(matching[i]);
    const int total = int(matching.size());
    const bool badName = scripts_.remove(Script::invalidUtf8Name) && !data.empty();
    if (badName) data[0]["opponent"]["username"] = kBadNameMarker;
    Json body{{"success", true},
              {"data", scripts_.remove(Script::dataAsText) ? Json(data.dump()) : data},
              {"pagination", {{"limit", limit}, {"offset", offset}, {"total", total}, {"has_more", offset + limit < total}}},
              {"stats", {{"total_games_played", total}}}};
    HttpReply reply = HttpReply::json(200, body);
    if (badName) reply.body.replace(kBadNameMarker, QByteArray("L\xFFu Bi"));
    return reply;
}


}  // namespace devserver
