/*
 * Answers the leaderboard requests from two sources: the finished games of the history module and
 * the analysed games collected here. A request is tied to a player by its bearer token; the board
 * is then counted and sorted afresh, and either a page of it or the caller's own row goes back.
 * The seeding methods write through addResults and addAnalysedGame, so seeded games are counted
 * like others. Periods and seeded times follow now(), so a pinned clock has to be set before
 * seeding.
 */
#include "devserver/leaderboard_module.h"

#include "devserver/auth_module.h"
#include "devserver/history_module.h"

#include <algorithm>
#include <cmath>

namespace devserver {

namespace {
std::string s(const QString& v) { return v.toStdString(); }
Json ok(const Json& data) { return Json{{"success", true}, {"data", data}}; }
// 66.666 becomes 667 after scaling and rounding, then 66.7.
double oneDecimal(double v) { return std::round(v * 10) / 10; }

// A missing or non-numeric id falls back to 2. Other numbers pass unchecked, and one without games
// gives an empty board.
int gameTypeOf(const RecordedRequest& r) {
    bool fine = false;
    const int id = r.query.queryItemValue("game_type_id").toInt(&fine);
    return fine ? id : 2;
}

// The names bestMoves accepts. periodOf takes anything but "day" and "month" for a week, so this
// check has to come first.
const char* kPeriods[] = {"day", "week", "month"};
}  // namespace

// The weekly routes fix the period, while the other two read it from the query, where a missing
// one arrives empty and is refused with 400. The handlers hold `this`, so the module must live as
// long as they can be called.
LeaderboardModule::LeaderboardModule(DevServer& server) : server_(server) {
    server.route("GET", "/api/leaderboard/combined", [this](const RecordedRequest& r) { return combined(r, false); });
    server.route("GET", "/api/leaderboard/my-rank", [this](const RecordedRequest& r) { return combined(r, true); });
    server.route("GET", "/api/leaderboard/weekly-best-moves",
                 [this](const RecordedRequest& r) { return bestMoves(r, "week", false); });
    server.route("GET", "/api/leaderboard/weekly-best-moves/my-rank",
                 [this](const RecordedRequest& r) { return bestMoves(r, "week", true); });
    server.route("GET", "/api/leaderboard/best-moves", [this](const RecordedRequest& r) {
        return bestMoves(r, r.query.queryItemValue("period"), false);
    });
    server.route("GET", "/api/leaderboard/best-moves/my-rank", [this](const RecordedRequest& r) {
        return bestMoves(r, r.query.queryItemValue("period"), true);
    });
}

void LeaderboardModule::addResults(const QString& userId, int gameType, int wins, int losses, int draws) {
    const QDateTime now = this->now();
    // Starting at the number of games the user already has continues the ids and times of earlier
    // calls. For a new user, two wins and a loss lie one, two and three hours back; a further call
    // starts at four.
    int n = int(server_.history().games(userId).size());
    for (const auto& [result, count] : {std::pair{"win", wins}, std::pair{"loss", losses}, std::pair{"draw", draws}})
        for (int i = 0; i < count; ++i, ++n)
            server_.history().addGame(
                userId, historyGame(QStringLiteral("seed-%1-%2-%3").arg(userId.left(8)).arg(gameType).arg(n), gameType,
                                    now.addSecs(-3600LL * (n + 1)), QString::fromLatin1(result), n % 2 ? "black" : "white",
                                    0, Json{{"user_id", "seed-opponent"}, {"username", "Seed"}, {"elo", 1200}}, Json::array()));
}

// Counted from the history on each call, so a game added there shows at once. A result other than
// the three known words is left out of the total.
LeaderboardModule::Results LeaderboardModule::resultsOf(const QString& userId, int gameType) const {
    Results r;
    for (const Json& g : server_.history().games(userId)) {
        if (g.value("game_type_id", 0) != gameType) continue;
        const std::string result = g.value("result", std::string());
        if (result == "win") ++r.wins;
        else if (result == "loss") ++r.losses;
        else if (result == "draw") ++r.draws;
    }
    return r;
}

void LeaderboardModule::addAnalysedGame(const QString& userId, int gameType, int good, int analysed, qint64 atMs) {
    analysed_.append(Analysed{userId, gameType, good, analysed, atMs});
}

// The range is half open: the second date is the first day after the period. On a Wednesday, day 3
// of the week, 1 - 3 goes back two days to Monday; on a Sunday it goes back six.
QPair<QDate, QDate> LeaderboardModule::periodOf(const QString& period, const QDate& today) {
    if (period == "day") return {today, today.addDays(1)};
    if (period == "month") {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addMonths(1)};
    }
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return {monday, monday.addDays(7)};
}

// Empty for a missing header, another scheme or a token the auth module doesn't know; the callers
// turn that into 401.
std::optional<QString> LeaderboardModule::bearer(const RecordedRequest& r) const {
    const QByteArray header = r.header("Authorization");
    if (!header.startsWith("Bearer ")) return std::nullopt;
    const auto user = server_.auth().userForToken(QString::fromUtf8(header.mid(7)));
    if (!user) return std::nullopt;
    return user->id;
}

Json LeaderboardModule::playerKeys(const QString& userId) const {
    const auto u = server_.auth().user(userId);
    Json j{{"user_id", s(userId)}, {"username", u ? s(u->shownName()) : std::string()}};
    // Lower case on the wire: the client stores country codes in upper case.
    j["country"] = u && !u->country.isEmpty() ? Json(s(u->country.toLower())) : Json(nullptr);
    j["avatar_url"] = u && !u->avatarUrl.isEmpty() ? Json(s(u->avatarUrl)) : Json(nullptr);
    return j;
}

// The flag is used up by the next board that succeeds. Errors and own-place replies don't pass
// through here and leave it set.
Json LeaderboardModule::wrap(const Json& data) {
    if (unwrapNext_) {
        unwrapNext_ = false;
        return data;
    }
    return ok(data);
}

// Equal ratings are ordered by user id, so each player has a distinct place that is the same on
// every request.
QList<QPair<QString, int>> LeaderboardModule::ratingOrder(int gameType) const {
    QList<QPair<QString, int>> out;
    for (const auto& u : server_.auth().users())
        if (!u.isGuest && resultsOf(u.id, gameType).total() > 0) out.append({u.id, server_.auth().rating(u.id, gameType, 2)});
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return out;
}

HttpReply LeaderboardModule::combined(const RecordedRequest& r, bool mine) {
    const auto me = bearer(r);
    if (!me) return HttpReply::json(401, Json{{"success", false}, {"error", "Unauthorized"}});
    const int gameType = gameTypeOf(r);
    const auto order = ratingOrder(gameType);
    auto entry = [&](int index) {
        const auto& [id, elo] = order[index];
        const Results res = resultsOf(id, gameType);
        Json e{{"rank", index + 1}};
        e.update(playerKeys(id));
        e["elo_rating"] = elo;
        e["total_games"] = res.total();
        // ratingOrder lists only players with a game, so the divisor is never zero. Three wins,
        // one loss and two draws give 50.0 here and 11 points below.
        e["win_rate"] = oneDecimal(100.0 * res.wins / res.total());
        e["points"] = res.wins * 3 + res.draws;
        e["highest_elo"] = elo + 25;
        return e;
    };
    if (mine) {
        // Checked after the token, so a 401 doesn't use up the flag. The flag is shared with
        // bestMoves, and whichever own-place request comes first takes it.
        if (failOwnNext_) {
            failOwnNext_ = false;
            return HttpReply::json(200, Json{{"success", false}, {"error", "Rank unavailable"}});
        }
        for (int i = 0; i < order.size(); ++i)
            if (order[i].first == *me) return HttpReply::json(200, ok(entry(i)));
        return HttpReply::json(200, ok(nullptr));
    }
    // A missing or unreadable limit becomes 0 and is raised to 1; 500 is cut to 100. An offset
    // past the end gives no entries but still the full total.
    const int limit = qBound(1, r.query.queryItemValue("limit").toInt(), 100);
    const int offset = qMax(0, r.query.queryItemValue("offset").toInt());
    Json entries = Json::array();
    for (int i = offset; i < order.size() && i < offset + limit; ++i) entries.push_back(entry(i));
    return HttpReply::json(200, wrap(Json{{"entries", entries},
                                          {"total", order.size()},
                                          {"offset", offset},
                                          {"limit", limit},
                                          {"cached", false},
                                          {"cacheKey", s(QStringLiteral("combined:%1").arg(gameType))}}));
}

// Adds up the analysed games per player for the days from `from` up to but not including `to`,
// both taken at midnight UTC. Players with too few games are included, because bestMoves needs
// them for the caller's own place.
QList<LeaderboardModule::MovesRow> LeaderboardModule::movesRows(int gameType, const QDate& from,
                                                                const QDate& to) const {
    const qint64 start = QDateTime(from, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 end = QDateTime(to, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    QHash<QString, MovesRow> by;
    QStringList order;
    for (const auto& a : analysed_) {
        if (a.gameType != gameType || a.atMs < start || a.atMs >= end) continue;
        // Remembers the order of first appearance, since QHash has no fixed order to iterate in.
        if (!by.contains(a.userId)) order << a.userId;
        MovesRow& row = by[a.userId];
        row.userId = a.userId;
        row.good += a.good;
        row.analysed += a.analysed;
        ++row.games;
    }
    QList<MovesRow> out;
    for (const auto& id : order) out.append(by.value(id));
    std::stable_sort(out.begin(), out.end(), [](const MovesRow& a, const MovesRow& b) {
        return a.good != b.good ? a.good > b.good : a.userId < b.userId;
    });
    return out;
}

HttpReply LeaderboardModule::bestMoves(const RecordedRequest& r, const QString& period, bool mine) {
    const auto me = bearer(r);
    if (!me) return HttpReply::json(401, Json{{"success", false}, {"error", "Unauthorized"}});
    if (!std::any_of(std::begin(kPeriods), std::end(kPeriods), [&](const char* p) { return period == p; }))
        return HttpReply::json(400, Json{{"success", false}, {"error", "Invalid period"}});
    // The path, not the period, picks the key names: "best-moves" with period "week" still answers
    // "period_start".
    const bool weekly = r.path.startsWith("/api/leaderboard/weekly");
    const int gameType = gameTypeOf(r);
    const QDateTime now = this->now();
    const auto [from, to] = periodOf(period, now.date());
    const QList<MovesRow> all = movesRows(gameType, from, to);
    // Ranks are places in this shorter list, so a player short of games doesn't push others down.
    QList<MovesRow> listed;
    for (const auto& row : all)
        if (row.games >= kMinValidGames) listed.append(row);
    const QString startKey = weekly ? "week_start" : "period_start";
    const QString endKey = weekly ? "week_end" : "period_end";
    const std::string startText = s(from.toString(Qt::ISODate));
    // The end shown is the last day inside the period, one before the exclusive `to`.
    const std::string endText = s(to.addDays(-1).toString(Qt::ISODate));
    auto entry = [&](const MovesRow& row, int rank) {
        Json e{{"rank", rank}};
        e.update(playerKeys(row.userId));
        e["good_moves"] = row.good;
        e["analyzed_moves"] = row.analysed;
        e["valid_games"] = row.games;
        e["good_move_rate"] = row.analysed > 0 ? oneDecimal(100.0 * row.good / row.analysed) : 0.0;
        e["period"] = s(period);
        e[s(startKey)] = startText;
        e[s(endKey)] = endText;
        return e;
    };
    if (mine) {
        if (failOwnNext_) {
            failOwnNext_ = false;
            return HttpReply::json(200, Json{{"success", false}, {"error", "Rank unavailable"}});
        }
        for (int i = 0; i < listed.size(); ++i) {
            if (listed[i].userId != *me) continue;
            Json e = entry(listed[i], i + 1);
            if (i > 0) {
                e["next_rank"] = i;
                // The extra one is for overtaking, as a tie would be settled by user id: 37
                // against 40 needs 4. The leader gets neither of these keys.
                e["moves_to_next_rank"] = listed[i - 1].good - listed[i].good + 1;
            }
            return HttpReply::json(200, ok(e));
        }
        for (const auto& row : all) {
            if (row.userId != *me) continue;
            // Not listed yet: the place its good moves would take, once it has the games.
            int ahead = 0;
            // A tie counts as being behind: with 50, 40 and 30 listed, 40 good moves would take
            // place 3. Rank 0 in the entry marks a player who is not listed.
            for (const auto& l : listed)
                if (l.good >= row.good) ++ahead;
            Json e = entry(row, 0);
            e["next_rank"] = ahead + 1;
            e["moves_to_next_rank"] = 0;
            return HttpReply::json(200, ok(e));
        }
        return HttpReply::json(200, ok(nullptr));
    }
    const int limit = qBound(1, r.query.queryItemValue("limit").toInt(), 100);
    const int offset = qMax(0, r.query.queryItemValue("offset").toInt());
    Json entries = Json::array();
    for (int i = offset; i < listed.size() && i < offset + limit; ++i) entries.push_back(entry(listed[i], i + 1));
    Json data{{"entries", entries}, {"period", s(period)}};
    data[s(startKey)] = startText;
    data[s(endKey)] = endText;
    data["reset_at"] = s(QDateTime(to, QTime(0, 0), Qt::UTC).toString(Qt::ISODate));
    data["min_valid_games"] = kMinValidGames;
    data["total"] = listed.size();
    data["offset"] = offset;
    data["limit"] = limit;
    data["cached"] = false;
    return HttpReply::json(200, wrap(data));
}

// The accounts must exist already, as an address without one is skipped. Apart from times, the
// figures come from fixed arithmetic on the player number and game type, so runs are repeatable.
// Calling it twice adds the games again.
void LeaderboardModule::seedCommunity() {
    const QDateTime now = this->now();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Times inside every period: today's games a minute ago or at midnight and after.
    const qint64 dayStart = QDateTime(now.date(), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 weekStart =
        QDateTime(periodOf("week", now.date()).first, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 monthStart =
        QDateTime(periodOf("month", now.date()).first, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // Spreads n points evenly inside the span, clear of both ends: from 0 to 700 with n = 6, k = 2
    // gives 300.
    auto between = [](qint64 a, qint64 b, int k, int n) { return a + (b - a) * (k + 1) / (n + 1); };
    for (int i = 1; i <= 30; ++i) {
        const QString id = server_.auth().userIdForEmail(QStringLiteral("p%1@dev.local").arg(i, 2, 10, QLatin1Char('0')));
        if (id.isEmpty()) continue;
        for (int gameType : {2, 3}) {
            const int spread = (i * 53 + gameType * 31) % 1500;
            server_.auth().setRating(id, gameType, 2, 900 + spread);
            const int wins = 5 + (i * 7 + gameType) % 40, losses = 3 + (i * 5) % 30, draws = (i * 3 + gameType) % 8;
            addResults(id, gameType, wins, losses, draws);
            // p28…p30 stay under five valid games in every period.
            const int games = i >= 28 ? 2 + i % 2 : 6 + (i * 3 + gameType) % 9;
            for (int k = 0; k < games; ++k) {
                const int analysed = 30 + (i + k) % 25;
                // A share of 35 to 79 percent, rounded down: player 1's first game of type 2 has
                // 31 moves at 56 percent, so 17 are good.
                const int good = analysed * (35 + (i * 11 + k * 7 + gameType * 5) % 45) / 100;
                // A third of the games today, a third earlier this week, a third earlier this month.
                qint64 at = k % 3 == 0   ? between(dayStart, nowMs, k, games)
                            : k % 3 == 1 ? between(qMin(weekStart, dayStart), dayStart, k, games)
                                         : between(qMin(monthStart, weekStart), weekStart, k, games);
                // Reached when the clock stands exactly on midnight and a span ending there is
                // empty; the game is then put a second before now.
                if (at >= nowMs) at = nowMs - 1000;
                addAnalysedGame(id, gameType, good, analysed, at);
            }
        }
    }
}

// The history has to be filled first, and its newest-first order is what makes the first three
// usable games the latest.
void LeaderboardModule::seedUser(const QString& userId) {
    // The good moves of the user's three latest games of each variant, as
    // their records classify them (best, excellent and good of the player's
    // side), counted today; the results are the history's own.
    const qint64 nowMs = now().toMSecsSinceEpoch();
    for (int gameType : {2, 3}) {
        int k = 0;
        for (const Json& g : server_.history().games(userId)) {
            if (k == 3) break;
            if (g.value("game_type_id", 0) != gameType) continue;
            const Json& quality = g.value("quality", Json::array());
            // Row 0 is white and row 1 black; a missing colour is read as white.
            const std::size_t side = g.value("player_color", std::string()) == "black" ? 1 : 0;
            if (!quality.is_array() || quality.size() <= side || !quality[side].is_array()) continue;
            int good = 0, analysed = 0;
            for (std::size_t i = 0; i < quality[side].size(); ++i) {
                const int n = quality[side][i].is_number_integer() ? quality[side][i].get<int>() : 0;
                analysed += n;
                // Positions 1 to 3 are the good classes, while every position counts as analysed:
                // 1, 4, 6, 2, 3 gives 12 good of 16.
                if (i >= 1 && i <= 3) good += n;
            }
            // A game without classified moves doesn't take one of the three places.
            if (analysed == 0) continue;
            addAnalysedGame(userId, gameType, good, analysed, nowMs - (k + 1) * 60'000);
            ++k;
        }
    }
}

}  // namespace devserver
