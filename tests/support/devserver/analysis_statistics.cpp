// The statistics of the analysis module: the user analysis and the moves of
// one quality class, computed from the user's finished, classified games.
#include "devserver/analysis_module.h"

#include "devserver/auth_module.h"
#include "devserver/history_module.h"
#include "devserver/leaderboard_module.h"

#include <QFile>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace devserver {

namespace {

// These short helpers repeat those of analysis_module.cpp; the unnamed namespace keeps the two
// sets apart when linking.
std::string s(const QString& t) { return t.toStdString(); }
QString q(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }
// Reads through double, so 3.0 is accepted as 3 and 2.7 is cut to 2. A missing key, a null or a
// text gives the fallback instead of an exception.
int integer(const Json& o, const char* key, int fallback = 0) {
    if (!o.is_object() || !o.contains(key) || !o[key].is_number()) return fallback;
    return int(o[key].get<double>());
}

Json failure(const QString& message) { return Json{{"success", false}, {"message", s(message)}}; }

// The nine class keys of the statistics, by the classifier's labels.
const QList<QPair<QString, const char*>> kClassKeys = {
    {"brilliant", "brilliant"}, {"best move", "best_move"}, {"excellent", "excellent"},
    {"good", "good"},           {"accurate", "accurate"},   {"inaccuracy", "inaccuracy"},
    {"mistake", "mistake"},     {"blunder", "blunder"},     {"missed win", "missed_win"}};

// Accuracy falls off exponentially with the loss in centipawns: 0 gives 100, 30 about 90.5 and 300
// about 36.8. A negative loss counts as 0, so the result never passes 100.
double moveAccuracy(int loss) { return 100.0 * std::exp(-std::max(0, loss) / 300.0); }
// Rounds to one place for the reply: 66.666 becomes 66.7.
double oneDecimal(double v) { return std::round(v * 10) / 10; }

// A missing or malformed time gives an invalid QDateTime, not an error.
QDateTime startOf(const Json& game) {
    return QDateTime::fromString(q(game.value("start_time", Json())), Qt::ISODateWithMs);
}

// Plies count the moves of both sides, so the opening is each side's first ten moves. The bounds
// are inclusive, 20 and 60, and analysisData repeats them for its phase figures: change both
// together.
QString phaseOf(int ply) {
    if (ply <= 20) return "OPENING";
    if (ply <= 60) return "MIDDLEGAME";
    return "ENDGAME";
}

// Gives the id of the signed-in user, or nothing when the header is missing, has another scheme or
// carries an unknown token; both handlers answer 401 to all three.
std::optional<QString> bearer(DevServer& server, const RecordedRequest& request) {
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer ")) return std::nullopt;
    const auto user = server.auth().userForToken(QString::fromUtf8(header.mid(7)));
    if (!user) return std::nullopt;
    return user->id;
}

}  // namespace

QString AnalysisModule::statisticsFixturePath() {
    // The directory is a string literal defined by the build, joined to the file name at compile
    // time.
    return QStringLiteral(PELVARO_DEVSERVER_DATA_DIR "/statistics_games.json");
}

// Enters one game in two places: the user's history, which supplies results and ratings, and
// games_, which supplies the moves. Both use the same id, by which the statistics join them again.
void AnalysisModule::addStatisticsGame(const QString& userId, const Json& game) {
    if (!game.is_object()) return;
    const QString id = q(game.value("game_id", Json()));
    if (id.isEmpty()) return;
    const Json rows = game.value("rows", Json::array());
    Json moves = Json::array();
    Json plain = Json::array();
    for (const Json& r : rows) {
        // The history keeps moves as [score, text] pairs, the form findGame reads; a null or
        // missing score is written as 0.
        moves.push_back(Json::array({r.value("move_score", Json(0)).is_number() ? r.value("move_score", 0) : 0,
                                     r.value("move_uci", "")}));
        // The short rows are what moves() answers with. The full rows, with positions, best moves
        // and losses, go into detail for the statistics.
        plain.push_back(Json{{"ply", r.value("ply", 0)},
                             {"move_uci", r.value("move_uci", "")},
                             {"quality", r.value("quality", Json())},
                             {"move_score", r.value("move_score", Json())}});
    }
    const QDateTime start = startOf(game);
    Json h = historyGame(id, integer(game, "game_type_id", 2), start, q(game.value("result", Json())),
                         q(game.value("player_color", Json("white"))), integer(game, "player_elo_change"),
                         game.value("opponent", Json::object()), moves, historyQuality(plain));
    // The rating before the game and the time class are not among historyGame's arguments, so they
    // are added to its result before the history takes it. analysisData reads both from there.
    h["player_elo"] = integer(game, "player_elo", 1200);
    if (game.contains("time_type_id")) h["time_type_id"] = game["time_type_id"];
    server_.history().addGame(userId, h);
    auto g = std::make_shared<Game>();
    g->id = id;
    g->startFen = q(game.value("start_fen", Json()));
    g->hidden = integer(game, "game_type_id", 2) == 3;
    g->rows = plain;
    g->detail = rows;
    // Given as classified and without the engine, so neither a moves request nor a statistics
    // request starts a search, and complete leaves the rows alone.
    g->classified = true;
    g->engine = false;
    games_.insert(id, g);
    // The mark lets analysisData accept the game as it came, even when it has no rows.
    statsGames_.insert(id);
}

bool AnalysisModule::loadStatisticsGames(const QString& userId, const QString& path, const QDateTime& newest,
                                         QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    const Json json = Json::parse(file.readAll().toStdString(), nullptr, false);
    // The shape is checked before any game is added, so a refused file leaves the history and the
    // ratings untouched.
    if (json.is_discarded() || !json.is_object() || !json.value("games", Json()).is_array()) {
        if (error) *error = path + QStringLiteral(": not a statistics fixture");
        return false;
    }
    // The rating after the latest game of each game type and time class.
    QMap<QPair<int, int>, QPair<QDateTime, int>> latest;
    // Each game is copied, since its start time and id are rewritten for this user.
    for (Json game : json["games"]) {
        if (!game.is_object()) continue;
        // Counted back from `newest`: days_ago 2 and minute 30 give a start two days and half an
        // hour earlier. Missing values count as 0, which is `newest` itself.
        const QDateTime start =
            newest.addDays(-integer(game, "days_ago")).addSecs(-60 * integer(game, "minute")).toUTC();
        game["start_time"] = s(start.toString(Qt::ISODateWithMs));
        // One fixture serves every seeded user: the ids are theirs.
        game["game_id"] = s(q(game["game_id"]) + QStringLiteral("-") + userId.left(8));
        const QPair<int, int> kind{integer(game, "game_type_id"), integer(game, "time_type_id")};
        // The stored rating is the one before the game: 1200 with a change of 12 leaves the player
        // at 1212.
        const int after = game.value("player_elo", 1200) + integer(game, "player_elo_change");
        // The fixture need not be in time order, because the start times decide. With equal times
        // the game further down the file wins.
        if (!latest.contains(kind) || latest[kind].first <= start) latest[kind] = {start, after};
        addStatisticsGame(userId, game);
    }
    // The account's rating is where its course ends, so the two never disagree.
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        server_.auth().setRating(userId, it.key().first, it.key().second, it.value().second);
    return true;
}

// Both statistics routes draw on this one counter, so it is called once per request. They call it
// after their checks, which means that a refused request does not use up a scripted reply. A
// negative count never runs out.
AnalysisModule::StatsScript AnalysisModule::takeStatsScript() {
    if (statsScriptTimes_ == 0) return StatsScript::none;
    const StatsScript script = statsScript_;
    if (statsScriptTimes_ > 0 && --statsScriptTimes_ == 0) statsScript_ = StatsScript::none;
    return script;
}

// Joins the user's history with the analysed games and reduces them to one object. It only reads:
// games that still need the engine must be classified before the call, or they count in the
// results alone.
Json AnalysisModule::analysisData(const QString& userId, int gameType, const StatsFilter& filter) const {
    struct Played {
        Json history;
        const Game* game;
    };
    QList<Played> games;
    for (const Json& h : server_.history().games(userId)) {
        if (h.value("game_type_id", 0) != gameType) continue;
        // A time type of 0 lets every time class through.
        if (filter.timeTypeId && h.value("time_type_id", 0) != filter.timeTypeId) continue;
        // The span includes `from` and excludes `to`, so a game on the border of two adjoining
        // spans is counted once. Testing `from` alone is enough, as userAnalysis sets both ends or
        // neither.
        if (filter.from.isValid() && (startOf(h) < filter.from || startOf(h) >= filter.to)) continue;
        // Every game counts in the results; only the moves the engine classified count in the
        // accuracy and the classes (fixture games as they come).
        const auto it = games_.find(q(h.value("game_id", Json())));
        // The plain pointer is used only within this call, which does not change games_.
        const Game* g = it == games_.end() ? nullptr : it->get();
        if (g && !statsGames_.contains(g->id) && (g->detail.empty() || !g->classified)) g = nullptr;
        games.append({h, g});
    }
    // Oldest first, because the progress list follows this order and the current rating and last
    // change are taken from the final game.
    std::sort(games.begin(), games.end(),
              [](const Played& a, const Played& b) { return startOf(a.history) < startOf(b.history); });

    int wins = 0, draws = 0, losses = 0, moves = 0;
    double accuracySum = 0;
    double phaseSum[3] = {0, 0, 0};
    int phaseCount[3] = {0, 0, 0};
    QHash<QString, int> counts;
    Json progress = Json::array();
    int current = 1200, peak = 0, lastDiff = 0, rated = 0;
    for (const Played& p : games) {
        const QString result = q(p.history.value("result", Json()));
        // Each comparison adds 0 or 1. A result that is none of the three still counts in
        // total_games and so lowers the win rate.
        wins += result == "win";
        draws += result == "draw";
        losses += result == "loss";
        // The rating's course: every game's record carries its rating and change.
        ++rated;
        // A record without a rating counts as 1200 and one without a change as 0. With 1200 and
        // -15, current becomes 1185 while the peak stays at 1200.
        const int change = p.history.value("player_elo_change", 0);
        const int before = p.history.value("player_elo", 1200);
        current = before + change;
        // The rating a player starts from counts: a first loss leaves the peak where it was.
        peak = std::max({peak, before, current});
        lastDiff = change;
        progress.push_back(Json{{"date", p.history.value("start_time", "")}, {"elo", current}});
        // The moves: from the analysed games.
        if (!p.game) continue;
        // Any colour but "black" is read as the first side, matching the "w" and "b" of the detail
        // rows.
        const QString side = q(p.history.value("player_color", Json())) == "black" ? "b" : "w";
        for (const Json& r : p.game->detail) {
            // The opponent's moves and moves without a class are left out of the accuracy as well
            // as of the counts.
            if (q(r.value("side_to_move", Json())) != side || !r.value("quality", Json()).is_string()) continue;
            const int loss = r.value("score_diff_cp", Json(0)).is_number() ? r.value("score_diff_cp", 0) : 0;
            const double acc = moveAccuracy(loss);
            ++moves;
            accuracySum += acc;
            const int ply = r.value("ply", 0);
            const int phase = ply <= 20 ? 0 : ply <= 60 ? 1 : 2;
            phaseSum[phase] += acc;
            ++phaseCount[phase];
            // Lower case makes "Best Move" meet the "best move" of kClassKeys. A label that is not
            // in that list still counts in the accuracy and in total_moves.
            ++counts[q(r["quality"]).toLower()];
        }
    }
    const int total = int(games.size());
    // The place on the rating board; none for a player who is not on it.
    Json rank = nullptr;
    // The board's order is zero-based and the rank starts at 1.
    const auto order = server_.leaderboard().ratingOrder(gameType);
    for (int i = 0; i < order.size(); ++i)
        if (order[i].first == userId) rank = i + 1;
    // The mean of the single moves' accuracies, not the accuracy of the mean loss: losses of 0 and
    // 300 give 68.4. Without moves it is 0, which also avoids a division by zero.
    const double accuracy = moves ? oneDecimal(accuracySum / moves) : 0.0;
    Json quality{{"accuracy", accuracy}, {"total_moves", moves}};
    // A class that never occurred is written as 0, so the reply carries all the keys every time.
    for (const auto& [label, key] : kClassKeys) quality[key] = counts.value(label);
    auto phaseAccuracy = [&](int i) { return phaseCount[i] ? oneDecimal(phaseSum[i] / phaseCount[i]) : 0.0; };
    return Json{{"basic_stats",
                 {{"total_games", total},
                  {"wins", wins},
                  {"draws", draws},
                  {"losses", losses},
                  {"win_rate", total ? oneDecimal(100.0 * wins / total) : 0.0},
                  {"accuracy", accuracy},
                  {"total_moves", moves}}},
                {"elo_info",
                 {{"current", rated ? current : 1200},
                  {"peak", rated ? peak : 1200},
                  {"global_rank", rank},
                  {"last_diff", lastDiff}}},
                {"rating_progress", progress},
                {"move_quality", quality},
                {"skills_by_phase",
                 {{"opening", phaseAccuracy(0)}, {"middlegame", phaseAccuracy(1)}, {"endgame", phaseAccuracy(2)}}}};
}

// The checks run from the caller to the query: 401 without a user, 404 for an unknown id, 403 for
// another user's id, then 400 for a bad type or filter. After them the reply is given at once or
// deferred until the engine has classified the remaining games.
HttpReply AnalysisModule::userAnalysis(const RecordedRequest& request) {
    const auto userId = bearer(server_, request);
    if (!userId) return HttpReply::json(401, failure("Unauthorized"));
    // In "/api/users/abc/analysis" the part before the first slash is empty, so the id is part 3.
    // It is cut from the raw path and decoded afterwards, so an encoded slash inside an id does
    // not split it.
    const QString asked = QUrl::fromPercentEncoding(request.rawPath.section('/', 3, 3).toUtf8());
    if (!server_.auth().user(asked)) return HttpReply::json(404, failure("User not found"));
    // Figures of one's own games only.
    if (asked != *userId) return HttpReply::json(403, failure("Forbidden"));
    const QString type = request.query.queryItemValue("type");
    // "chess" is accepted but keeps the value 0, which skips the search for unclassified games
    // below.
    int gameType = 0;
    if (type == "xiangqi") gameType = 2;
    else if (type == "xiangqi_hidden") gameType = 3;
    else if (type != "chess") return HttpReply::json(400, failure("Unknown type"));
    // The metrics page's filter: "time_control" and a "from"/"to" span; the
    // reply's "filters" names back what was applied.
    StatsFilter filter;
    Json applied;
    if (request.query.hasQueryItem("time_control")) {
        const QString control = request.query.queryItemValue("time_control");
        filter.timeTypeId = control == "bullet" ? 1 : control == "blitz" ? 2 : control == "rapid" ? 3 : 0;
        // An unknown name must be refused here, because a type of 0 would pass as no filter at
        // all.
        if (!filter.timeTypeId) return HttpReply::json(400, failure("Unknown time_control"));
        applied["time_control"] = s(control);
    }
    if (request.query.hasQueryItem("from") || request.query.hasQueryItem("to")) {
        filter.from = QDateTime::fromString(request.query.queryItemValue("from"), Qt::ISODateWithMs);
        filter.to = QDateTime::fromString(request.query.queryItemValue("to"), Qt::ISODateWithMs);
        // Either end given alone fails, since the missing one parses as invalid. Equal ends are
        // accepted and make an empty span.
        if (!filter.from.isValid() || !filter.to.isValid() || filter.to < filter.from)
            return HttpReply::json(400, failure("Invalid from/to"));
        applied["from"] = s(request.query.queryItemValue("from"));
        applied["to"] = s(request.query.queryItemValue("to"));
    }
    // The filters are dropped only after they were checked, so a malformed one still gets 400.
    // With `applied` null the reply has no "filters", which tells the client that nothing was
    // filtered.
    if (ignoreStatisticsFilters_) {
        filter = {};
        applied = Json();
    }
    // Taken now and captured by value, so that a deferred reply keeps this request's script even
    // if another request arrives in between.
    const StatsScript script = takeStatsScript();
    auto answer = [script, applied](Json data) {
        // The filters are added while data is still an object; the script below may wrap it in an
        // array.
        if (!applied.is_null()) data["filters"] = applied;
        if (script == StatsScript::dataNotObject) data = Json::array({data});
        else if (script == StatsScript::pointWithoutElo) {
            // A user without games has no point to damage, so one without "elo" is added.
            if (data["rating_progress"].empty()) data["rating_progress"].push_back(Json{{"date", "2024-03-05"}});
            else data["rating_progress"][0].erase("elo");
        }
        return HttpReply::json(200, Json{{"success", true}, {"data", data}});
    };
    // Room games not yet classified: answered once the engine is through them.
    QList<std::shared_ptr<Game>> pending;
    if (gameType)
        for (const Json& h : server_.history().games(*userId)) {
            if (h.value("game_type_id", 0) != gameType) continue;
            // findGame also brings a finished room game into games_, where analysisData will look
            // for it.
            auto g = findGame(request, q(h.value("game_id", Json())));
            // The same conditions under which classify would use the engine. A game that fails
            // them would gain no classes, so waiting for it would only delay the reply.
            if (g && g->engine && !g->classified && engineEnabled_ && !g->hidden) pending.append(g);
        }
    if (pending.isEmpty()) return answer(analysisData(*userId, gameType, filter));
    HttpReply reply;
    QPointer<AnalysisModule> self(this);
    const QString id = *userId;
    reply.deferred = [self, pending, id, gameType, filter, answer](std::function<void(const HttpReply&)> done) {
        if (!self) return;
        // All the callbacks share this count and the last one builds the reply: with three games
        // pending, the first two only count down.
        auto left = std::make_shared<int>(int(pending.size()));
        for (const auto& g : pending) {
            // Added before classify is called, and enough by itself when another request has
            // already started the game: both requests are then served by the same run.
            g->onClassified.append([self, left, id, gameType, filter, answer, done] {
                if (--*left == 0 && self) done(answer(self->analysisData(id, gameType, filter)));
            });
            self->classify(g);
        }
    };
    return reply;
}

HttpReply AnalysisModule::movesByQuality(const RecordedRequest& request) {
    const auto userId = bearer(server_, request);
    if (!userId) return HttpReply::json(401, failure("Unauthorized"));
    const QString quality = request.query.queryItemValue("quality");
    if (quality.trimmed().isEmpty()) return HttpReply::json(400, failure("quality is required"));
    bool ok = false;
    // A missing or unreadable limit means 100; others are brought into range, so 0 becomes 1 and
    // 500 becomes 100.
    int limit = request.query.queryItemValue("limit").toInt(&ok);
    if (!ok) limit = 100;
    limit = std::clamp(limit, 1, 100);
    int offset = request.query.queryItemValue("offset").toInt(&ok);
    // An unreadable or negative offset starts at the first move.
    if (!ok || offset < 0) offset = 0;
    const StatsScript script = takeStatsScript();

    Json all = Json::array();
    for (const Json& h : server_.history().games(*userId)) {  // newest first
        // Only games already in the table are used and no search is started, so a room game's
        // moves appear here once something else has had it classified.
        const auto it = games_.find(q(h.value("game_id", Json())));
        if (it == games_.end()) continue;
        const Game& g = **it;
        const QString side = q(h.value("player_color", Json())) == "black" ? "b" : "w";
        // value() returns a temporary; binding it to a const reference keeps it alive to the end
        // of the loop body.
        const Json& opponent = h.value("opponent", Json::object());
        for (const Json& r : g.detail) {
            if (q(r.value("side_to_move", Json())) != side) continue;
            // The case is ignored, so "best move" finds the rows labelled "Best Move".
            if (q(r.value("quality", Json())).compare(quality, Qt::CaseInsensitive) != 0) continue;
            const int ply = r.value("ply", 0);
            // The row is joined with its game's data so that the client can show it alone. The
            // side is written as "red" or "black" here, unlike the "w" and "b" of detail, and a
            // phase given in the row wins over the one worked out from the ply.
            all.push_back(Json{{"game_id", s(g.id)},
                               {"ply", ply},
                               {"move_uci", r.value("move_uci", "")},
                               {"fen_before", r.value("fen_before", "")},
                               {"fen_after", r.value("fen_after", Json())},
                               {"best_move", r.value("best_move", Json())},
                               {"quality", r.value("quality", "")},
                               {"move_score", r.value("move_score", Json())},
                               {"score_diff_cp", r.value("score_diff_cp", Json())},
                               {"side_to_move", side == "w" ? "red" : "black"},
                               {"phase", r.value("phase", Json(s(phaseOf(ply))))},
                               {"game_start_time", h.value("start_time", Json())},
                               {"game_result", h.value("result", Json())},
                               {"game_type_id", h.value("game_type_id", Json())},
                               {"game_move_count", h.value("move_count", Json())},
                               {"opponent_name", opponent.value("username", Json())},
                               {"opponent_id", opponent.value("user_id", Json())},
                               {"player_color", h.value("player_color", Json())}});
        }
    }
    // Counted before the page is cut, so the client learns how many moves there are in all.
    const int total = int(all.size());
    Json page = Json::array();
    // With 120 moves, limit 100 and offset 100 the page holds the last 20 and has_more is false.
    // An offset past the end gives an empty page, not an error.
    for (int i = offset; i < total && i < offset + limit; ++i) page.push_back(all[size_t(i)]);
    // The scripted damage touches only the first move of the page, which is a copy, so the stored
    // game keeps its real values.
    if (!page.empty() && script == StatsScript::badSquares) page[0]["move_uci"] = "z9y9";
    if (!page.empty() && script == StatsScript::badSquares) page[0]["best_move"] = "x1";
    if (!page.empty() && script == StatsScript::refusedFen) page[0]["fen_before"] = "not a position";
    Json body{{"success", true}, {"data", {{"moves", page}, {"quality", s(quality)}, {"total", total}}}};
    // Only "data" is replaced by a text; the pagination is still sent beside it.
    if (script == StatsScript::dataNotObject) body["data"] = "moves";
    if (script != StatsScript::noPagination)
        body["pagination"] = {{"limit", limit}, {"offset", offset}, {"total", total}, {"has_more", offset + limit < total}};
    return HttpReply::json(200, body);
}

}  // namespace devserver
