/*
 * Keeps past games per user as JSON and serves them, filtered and paged, at GET
 * /api/users/history. The caller is identified by a bearer token, which the auth module resolves
 * to a user id that keys the stored lists. Entries are built by historyGame and filed newest first
 * by addGame, and setAnalysis later rewrites their scores and quality table in place. The demo
 * seeder writes the same game ids to the analysis and room modules, so the three hold matching
 * data. Scripts set beforehand can distort one reply.
 */
#include "devserver/history_module.h"

#include "devserver/analysis_module.h"
#include "devserver/auth_module.h"
#include "devserver/room_module.h"

#include <cmath>

namespace devserver {

namespace {

std::string s(const QString& text) { return text.toStdString(); }

Json failure(const QString& message) { return Json{{"success", false}, {"message", s(message)}}; }

// A game with no start_time, or one that is not a string, counts as starting now, so addGame puts
// it ahead of past games.
QDateTime startOf(const Json& game) {
    const auto it = game.find("start_time");
    if (it == game.end() || !it->is_string()) return QDateTime::currentDateTimeUtc();
    return QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
}

// A missing key reads as an empty string, which fails toInt like "abc" or a number too large for
// int, so these cases give the fallback.
int intOr(const QUrlQuery& query, const char* key, int fallback) {
    bool ok = false;
    const int n = query.queryItemValue(key).toInt(&ok);
    return ok ? n : fallback;
}

// Replaced in the encoded reply by the same name with one byte that is no UTF-8.
constexpr const char* kBadNameMarker = "@@invalid-utf8-name@@";

}  // namespace

// Builds one entry in the form the history reply sends. An empty quality, null included, becomes
// two rows of eight zeros, the shape historyQuality returns. Without an opening the key is left
// out rather than sent as null.
Json historyGame(const QString& gameId, int gameType, const QDateTime& start, const QString& result,
                 const QString& playerColor, int eloChange, const Json& opponent, const Json& moves,
                 const Json& quality, const std::optional<QString>& opening) {
    // The start time is written as UTC text in the format startOf parses, so milliseconds still
    // count when addGame sorts.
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

// The route's lambda holds this, so the module must stay alive for as long as the server can call
// the route.
HistoryModule::HistoryModule(DevServer& server) : server_(server) {
    server_.route("GET", "/api/users/history", [this](const RecordedRequest& r) { return history(r); });
}

// The prefix match is case-sensitive and includes the space; 7 is its length, so the rest of the
// header is the token. A wrong prefix and an unknown token both give nullopt, which history turns
// into a 401.
std::optional<QString> HistoryModule::bearerUser(const RecordedRequest& request) const {
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer ")) return std::nullopt;
    const auto user = server_.auth().userForToken(QString::fromUtf8(header.mid(7)));
    if (!user) return std::nullopt;
    return user->id;
}

// Keeps the list newest first by inserting before the first strictly older game. With games at
// 10:00 and 9:00, another 9:00 game gets index 2, after its equal. Game ids are not compared, so
// adding the same game twice lists it twice.
void HistoryModule::addGame(const QString& userId, const Json& game) {
    QList<Json>& list = games_[userId];
    const QDateTime start = startOf(game);
    qsizetype at = 0;
    while (at < list.size() && startOf(list[at]) >= start) ++at;
    list.insert(at, game);
}

// Searches the lists of all users, since both players may hold the same game id. Rows are matched
// to moves by index, and moves beyond the last row keep their old score. An unknown id changes
// nothing.
void HistoryModule::setAnalysis(const QString& gameId, const Json& rows) {
    const Json quality = historyQuality(rows);
    for (QList<Json>& list : games_)
        for (Json& g : list) {
            if (g.value("game_id", std::string()) != s(gameId)) continue;
            g["quality"] = quality;
            Json& moves = g["moves"];
            for (std::size_t i = 0; i < moves.size() && i < rows.size(); ++i) {
                const Json score = rows[i].value("move_score", Json());
                // A move is a pair of score and move text, so just element 0 is replaced. A score
                // that is null or missing is stored as 0, which keeps the field a number.
                if (moves[i].is_array() && !moves[i].empty()) moves[i][0] = score.is_number() ? score : Json(0);
            }
        }
}

// Gives two rows, white then black, with the counts in the fixed column order below. Counts of 3
// Good and 1 Blunder give [0,0,0,3,0,0,1,0]; a label outside the list is dropped. Reordering the
// labels changes the meaning of the reply's columns.
Json historyQuality(const Json& rows) {
    static const QStringList order{"Brilliant",  "Best Move", "Excellent", "Good",
                                   "Inaccuracy", "Mistake",   "Blunder",   "Book Move"};
    Json quality = Json::array();
    for (bool white : {true, false}) {
        const QHash<QString, int> counts = qualityCounts(rows, white);
        Json row = Json::array();
        for (const QString& label : order) row.push_back(counts.value(label));
        quality.push_back(row);
    }
    return quality;
}

// Adds 13 games with fixed variety and no randomness, so tests can rely on the result. The tables
// have different lengths and are indexed by remainder: game 12 reuses result 0, games 2 and 9 have
// the nameless opponent, and games 4 and 10 have no opening.
void HistoryModule::seedDemoGames(const QString& userId, const QDateTime& newest) {
    static const char* names[] = {"Minh Quân", "Lan Anh", "", "Hoàng Long", "Thu Trang", "Bảo Ngọc", "Đức Anh"};
    static const char* countries[] = {"VN", "US", "CN", "VN", "JP", "KR", "FR"};
    static const char* openings[] = {"Pháo đầu", "Bình phong mã", "Thuận pháo", "Phi tượng", "", "Tiên nhân chỉ lộ"};
    static const char* results[] = {"win", "loss", "win", "draw", "win", "loss", "win", "loss", "win", "draw", "win",
                                    "win"};
    // No chess rules here: a known opening line, passed on unclassified.
    static const char* chessMoves[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6",
                                       "e1g1", "f8e7", "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8",
                                       "h2h3", "c6a5", "b3c2", "c7c5", "d2d4", "d8c7", "b1d2", "c5d4"};
    for (int i = 0; i < 13; ++i) {
        const bool chess = i == 6;
        // Game 6 is type 1; of the others, 2, 5, 8 and 11 are type 3 and the rest type 2.
        const int type = chess ? 1 : (i % 3 == 2 ? 3 : 2);
        const QString color = i % 2 ? "black" : "white";
        const QString gameId = QStringLiteral("demo-%1-%2").arg(userId.left(6)).arg(i);
        const QString result = results[i % 12];
        // Game i starts i days and 37 times i minutes before newest, so game 2 is two days and 74
        // minutes older. Start times differ, which makes the list order certain.
        const QDateTime start = newest.addDays(-i).addSecs(-37 * 60 * i);
        Json rows = Json::array();
        if (chess) {
            Json texts = Json::array();
            for (const char* m : chessMoves) {
                texts.push_back(m);
                // The size is read before the row is appended, so ply counts from 1.
                rows.push_back(Json{{"ply", rows.size() + 1}, {"move_uci", m}, {"quality", nullptr}, {"move_score", 0}});
            }
            server_.analysis().addGame(Json{{"game_id", s(gameId)}, {"game_type_id", 1}, {"moves", rows}});
        } else {
            // The third argument goes from 24 for game 0 up to 61 for game 11, then wraps to 28
            // for game 12.
            rows = server_.analysis().seedGame(gameId, type == 3, 24 + (i * 7) % 40, i);
        }
        // The same moves in two forms: score and move pairs for the history entry, bare move texts
        // for the room record.
        Json moves = Json::array(), uci = Json::array();
        for (const Json& r : rows) {
            moves.push_back(Json::array({r["move_score"], r["move_uci"]}));
            uci.push_back(r["move_uci"]);
        }
        const int who = i % 7;
        Json opponent{{"user_id", s(QStringLiteral("opp%1abcd").arg(who))},
                      {"username", names[who]},
                      // Players with a name have a built-in portrait, as the server hands them out;
                      // the nameless one keeps none.
                      {"avatar", *names[who] ? "pelvaro-avatar://avatar." + std::to_string(who + 2) : std::string()},
                      {"elo", 1100 + 37 * who},
                      {"country", countries[who]}};
        // The change grows with the index: the win in game 4 gives +12, the loss in game 5 gives
        // -11, and a draw gives 0.
        const int change = result == "win" ? 8 + i : result == "loss" ? -(6 + i) : 0;
        const char* opening = openings[i % 6];
        addGame(userId, historyGame(gameId, type, start, result, color, change, opponent, moves, historyQuality(rows),
                                    *opening ? std::optional<QString>(opening) : std::nullopt));
        const bool white = color == "white";
        const double mine = result == "win" ? 1.0 : result == "loss" ? 0.0 : 0.5;
        // Turns the user's score into that of the white_player side. In game 1 the user plays
        // black and loses, so 0.0 becomes 1.0 and the record says "1-0". The values 0, 0.5 and 1
        // are exact in a double, so comparing with == below works.
        const double redScore = white ? mine : 1.0 - mine;
        const auto account = server_.auth().user(userId);
        const Json me{{"user_id", s(userId)}, {"username", account ? s(account->username()) : std::string()}, {"avatar", nullptr}, {"country", "VN"}, {"elo", 1200}};
        const std::string iso = s(start.toUTC().toString(Qt::ISODateWithMs));
        server_.rooms().addGameRecord(gameId, Json{{"game_id", s(gameId)},
                                                   {"game_type_id", type},
                                                   {"result", redScore == 1.0 ? "1-0" : redScore == 0.0 ? "0-1" : "1/2-1/2"},
                                                   {"termination", "resignation"},
                                                   {"move_count", int(uci.size())},
                                                   {"uci_moves", uci},
                                                   {"start_fen", chess ? "" : "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"},
                                                   {"start_time", iso},
                                                   {"end_time", iso},
                                                   {"white_player", white ? me : opponent},
                                                   {"black_player", white ? opponent : me}});
    }
}

HttpReply HistoryModule::history(const RecordedRequest& request) {
    const auto userId = bearerUser(request);
    if (!userId) return HttpReply::json(401, failure("Unauthorized"));
    // The limit is forced into 1 to 200, so 0 becomes 1, while unreadable text gives 20. A
    // negative offset becomes 0.
    const int limit = qBound(1, intOr(request.query, "limit", 20), 200);
    const int offset = qMax(0, intOr(request.query, "offset", 0));
    // The filter depends on the key being present, not on its value; a type that is no number is
    // read as 0 and matches just games with type 0 or none.
    const bool filtered = request.query.hasQueryItem("game_type_id");
    const int type = intOr(request.query, "game_type_id", 0);
    QList<Json> matching;
    for (const Json& g : games_.value(*userId))
        if (!filtered || g.value("game_type_id", 0) == type) matching.append(g);
    Json data = Json::array();
    for (qsizetype i = offset; i < matching.size() && i < offset + limit; ++i) data.push_back(matching[i]);
    // Counted after the filter and before paging, so total_games_played follows the filter too.
    // With 13 matches, limit 5 and offset 10, the page has 3 games and has_more is false.
    const int total = int(matching.size());
    // The removal stands before the emptiness test, so the script is used up even when the page
    // has no game to carry the bad name.
    const bool badName = scripts_.remove(Script::invalidUtf8Name) && !data.empty();
    if (badName) data[0]["opponent"]["username"] = kBadNameMarker;
    Json body{{"success", true},
              {"data", scripts_.remove(Script::dataAsText) ? Json(data.dump()) : data},
              {"pagination", {{"limit", limit}, {"offset", offset}, {"total", total}, {"has_more", offset + limit < total}}},
              {"stats", {{"total_games_played", total}}}};
    HttpReply reply = HttpReply::json(200, body);
    // The bad byte goes in after encoding because the JSON library refuses to dump invalid UTF-8.
    // The marker needs no JSON escaping, so it is also found when data was sent as text.
    if (badName) reply.body.replace(kBadNameMarker, QByteArray("L\xFFu Bi"));
    return reply;
}


}  // namespace devserver
