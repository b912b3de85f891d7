/*
 * Fetches leaderboards and the player's own place over HTTP and turns the JSON replies into typed
 * values or an error text. The public getters choose a path and query and hand get() a reader.
 * That reader first unwraps the reply with boardObjectOf or ownPlaceObjectOf, then runs the
 * matching fromJson. Reading faults travel as exceptions up to get(), which turns them into the
 * reply's error, so callbacks receive a BoardReply instead of a throw. The repository keeps no
 * results between calls.
 */
#include "leaderboard/leaderboard_data.h"

#include "core/json_reader.h"
#include "services/network_providers.h"

#include <QUrl>

namespace pelvaro {

namespace {

// Handed to the strictjson readers as their failure callback. Because it throws, a refused field
// abandons the whole board instead of leaving a half-filled entry.
void refuseBoard(const std::string& why) { throw LeaderboardParseError(why); }

// Any JSON number, its integer part: rates and counts come as either.
constexpr strictjson::IntegerRule kNumber{.fractions = true};

// Upper-cases the code, so "vn" becomes "VN". A missing country stays an empty optional and does
// not become an empty string.
std::optional<QString> countryCode(const Json& o) {
    auto c = strictjson::text(o, {"country"}, refuseBoard);
    if (c) *c = c->toUpper();
    return c;
}

// Keeps the order the server sent. A board without "entries" gives an empty list, but a single
// entry that is not an object fails the whole board.
template <class Entry>
QList<Entry> entriesOf(const Json& board) {
    QList<Entry> out;
    const Json* list = strictjson::list(board, {"entries"}, refuseBoard);
    if (!list) return out;
    for (const Json& e : *list) {
        if (!e.is_object()) throw LeaderboardParseError("an entry is not an object");
        out.append(Entry::fromJson(e));
    }
    return out;
}

// The kind is tested before the response, so a time-out is reported as one even if a response is
// attached. Errors that match no case keep their bare message.
QString failureText(const ApiError& e) {
    switch (e.kind) {
    case ApiErrorKind::ConnectionTimeout:
    case ApiErrorKind::SendTimeout:
    case ApiErrorKind::ReceiveTimeout: return QStringLiteral("Timeout: ") + e.message;
    case ApiErrorKind::ConnectionError: return QStringLiteral("Network error: ") + e.message;
    default: break;
    }
    // Status 404 with the raw body "no board" gives "HTTP 404: no board". The raw body is cut to
    // 300 bytes to keep the message short; the parsed data is dumped only when there is no raw
    // text. The body is appended after arg(), so a percent sign in it is not taken for a
    // placeholder.
    if (e.response && e.response->status >= 400) {
        const QString body = e.response->raw.isEmpty() ? QString::fromStdString(e.response->data.dump())
                                                        : QString::fromUtf8(e.response->raw.left(300));
        return QStringLiteral("HTTP %1: ").arg(e.response->status) + body;
    }
    if (!e.response && e.kind == ApiErrorKind::Unknown) return QStringLiteral("Network error: ") + e.message;
    return e.message;
}

// Asks for the first 100 places only; the offset is fixed at 0.
QList<QPair<QString, QString>> boardQuery(int gameTypeId) {
    return {{"limit", "100"}, {"offset", "0"}, {"game_type_id", QString::number(gameTypeId)}};
}

}  // namespace

// Missing fields fall back to defaults, so a sparse entry still makes a row: rank 0, name
// "Player", no avatar.
BestMovesEntry BestMovesEntry::fromJson(const Json& j) {
    BestMovesEntry e;
    e.rank = strictjson::integer(j, {"rank"}, kNumber, refuseBoard).value_or(0);
    e.userId = strictjson::text(j, {"user_id"}, refuseBoard).value_or(QString());
    e.username = strictjson::text(j, {"username"}, refuseBoard).value_or(QStringLiteral("Player"));
    e.country = countryCode(j);
    e.avatarUrl = strictjson::text(j, {"avatar_url"}, refuseBoard);
    e.goodMoves = strictjson::integer(j, {"good_moves"}, kNumber, refuseBoard).value_or(0);
    e.validGames = strictjson::integer(j, {"valid_games"}, kNumber, refuseBoard).value_or(0);
    e.goodMoveRate = strictjson::real(j, {"good_move_rate"}, refuseBoard).value_or(0.0);
    return e;
}

MyBestMovesRank MyBestMovesRank::fromJson(const Json& j) {
    MyBestMovesRank m;
    // Assigns only the base part of m, which reuses the entry reader and leaves the two fields
    // below to be filled separately. They stay optional, so an absent value can be told from 0.
    static_cast<BestMovesEntry&>(m) = BestMovesEntry::fromJson(j);
    m.movesToNextRank = strictjson::integer(j, {"moves_to_next_rank"}, kNumber, refuseBoard);
    m.nextRank = strictjson::integer(j, {"next_rank"}, kNumber, refuseBoard);
    return m;
}

BestMovesLeaderboard BestMovesLeaderboard::fromJson(const Json& j) {
    if (!j.is_object()) throw LeaderboardParseError("the board is not an object");
    BestMovesLeaderboard b;
    b.entries = entriesOf<BestMovesEntry>(j);
    b.period = strictjson::text(j, {"period"}, refuseBoard).value_or(QStringLiteral("week"));
    // The "period_" name wins and the "week_" name is the fallback. The argument of value_or is
    // evaluated first, so "week_start" is read, and can be refused, even when "period_start" is
    // present.
    b.periodStart = strictjson::text(j, {"period_start"}, refuseBoard).value_or(strictjson::text(j, {"week_start"}, refuseBoard).value_or(QString()));
    b.periodEnd = strictjson::text(j, {"period_end"}, refuseBoard).value_or(strictjson::text(j, {"week_end"}, refuseBoard).value_or(QString()));
    b.resetAt = strictjson::text(j, {"reset_at"}, refuseBoard).value_or(QString());
    b.minValidGames = strictjson::integer(j, {"min_valid_games"}, kNumber, refuseBoard).value_or(5);
    return b;
}

EloRankEntry EloRankEntry::fromJson(const Json& j) {
    EloRankEntry e;
    e.rank = strictjson::integer(j, {"rank"}, kNumber, refuseBoard).value_or(0);
    e.userId = strictjson::text(j, {"user_id"}, refuseBoard).value_or(QString());
    e.username = strictjson::text(j, {"username"}, refuseBoard).value_or(QStringLiteral("Player"));
    e.eloRating = strictjson::integer(j, {"elo_rating"}, kNumber, refuseBoard).value_or(0);
    e.totalGames = strictjson::integer(j, {"total_games"}, kNumber, refuseBoard).value_or(0);
    e.winRate = strictjson::real(j, {"win_rate"}, refuseBoard).value_or(0.0);
    e.country = countryCode(j);
    e.avatarUrl = strictjson::text(j, {"avatar_url"}, refuseBoard);
    return e;
}

EloLeaderboard EloLeaderboard::fromJson(const Json& j) {
    if (!j.is_object()) throw LeaderboardParseError("the board is not an object");
    return EloLeaderboard{entriesOf<EloRankEntry>(j)};
}

// Accepts a board either bare or wrapped in "data", and throws the server's "error" text when
// "success" is false. A missing or non-boolean "success" does not count as failure. The result
// refers into body, so body must outlive it.
const Json& boardObjectOf(const Json& body) {
    if (body.is_object()) {
        if (const auto s = body.find("success"); s != body.end() && s->is_boolean() && !s->get<bool>()) {
            const auto e = body.find("error");
            throw LeaderboardParseError(e != body.end() && e->is_string() && !e->get<std::string>().empty()
                                            ? e->get<std::string>()
                                            : std::string("Failed to load leaderboard"));
        }
        if (const auto d = body.find("data"); d != body.end() && d->is_object()) return *d;
    }
    return body;
}

// Stricter than boardObjectOf: without "success": true the answer is no place, not an error. Null
// or missing "data" also means no place, while "data" of another type throws. It returns a copy,
// independent of body.
std::optional<Json> ownPlaceObjectOf(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    const auto s = body.find("success");
    if (s == body.end() || !s->is_boolean() || !s->get<bool>()) return std::nullopt;
    const auto d = body.find("data");
    if (d == body.end() || d->is_null()) return std::nullopt;
    if (!d->is_object()) throw LeaderboardParseError("\"data\" is not an object");
    return *d;
}

// Sends the request and calls done with either a value or an error text. The callback captures
// read and done by value, since both must last until the reply arrives.
template <class T>
void LeaderboardRepository::get(const QString& path, QList<QPair<QString, QString>> query,
                                std::function<T(const Json&)> read, Cb<T> done) {
    auto request = ApiClient::makeRequest(QStringLiteral("GET"), path);
    request->query = std::move(query);
    client_->send(request, [read, done](const ApiOutcome& outcome) {
        BoardReply<T> reply;
        if (!outcome.ok()) {
            reply.error = failureText(outcome.error());
        } else {
            try {
                reply.value = read(outcome.response().data);
            } catch (const std::exception& e) {
                // A reply that admits a failure is the server's, not a reading fault.
                const Json& body = outcome.response().data;
                // The body is looked at again because the exception alone does not tell a refusal
                // from a malformed reply. {"success": false, "error": "busy"} on a board request
                // ends as "Server refused: busy".
                const auto s = body.is_object() ? body.find("success") : body.end();
                const bool refused = body.is_object() && s != body.end() && s->is_boolean() && !s->get<bool>();
                reply.error = (refused ? QStringLiteral("Server refused: ") : QString()) + QString::fromUtf8(e.what());
            }
        }
        // Stays outside the try block, so an exception thrown by done is not mistaken for a
        // reading fault.
        done(std::move(reply));
    });
}

void LeaderboardRepository::getEloLeaderboard(int gameTypeId, Cb<EloLeaderboard> done) {
    get<EloLeaderboard>(QStringLiteral("/api/leaderboard/combined"), boardQuery(gameTypeId),
                        [](const Json& b) { return EloLeaderboard::fromJson(boardObjectOf(b)); }, std::move(done));
}

// An empty optional without an error means the player has no place; a failed request sets the
// error instead.
void LeaderboardRepository::getMyEloRank(int gameTypeId, Cb<std::optional<EloRankEntry>> done) {
    get<std::optional<EloRankEntry>>(
        QStringLiteral("/api/leaderboard/my-rank"), {{"game_type_id", QString::number(gameTypeId)}},
        [](const Json& b) -> std::optional<EloRankEntry> {
            const auto d = ownPlaceObjectOf(b);
            if (!d) return std::nullopt;
            return EloRankEntry::fromJson(*d);
        },
        std::move(done));
}

void LeaderboardRepository::getBestMoves(int gameTypeId, const QString& period, Cb<BestMovesLeaderboard> done) {
    // "week" has its own endpoint, which takes no period parameter. Other periods are sent to the
    // general endpoint as given, without a check here.
    if (period == QLatin1String("week")) return getWeeklyBestMoves(gameTypeId, std::move(done));
    auto query = boardQuery(gameTypeId);
    query.prepend({"period", period});
    get<BestMovesLeaderboard>(QStringLiteral("/api/leaderboard/best-moves"), query,
                              [](const Json& b) { return BestMovesLeaderboard::fromJson(boardObjectOf(b)); },
                              std::move(done));
}

void LeaderboardRepository::getWeeklyBestMoves(int gameTypeId, Cb<BestMovesLeaderboard> done) {
    get<BestMovesLeaderboard>(QStringLiteral("/api/leaderboard/weekly-best-moves"), boardQuery(gameTypeId),
                              [](const Json& b) { return BestMovesLeaderboard::fromJson(boardObjectOf(b)); },
                              std::move(done));
}

namespace {
// Shared by the weekly and the general own-place requests, whose replies have the same shape.
std::optional<MyBestMovesRank> readOwnMoves(const Json& b) {
    const auto d = ownPlaceObjectOf(b);
    if (!d) return std::nullopt;
    return MyBestMovesRank::fromJson(*d);
}
}  // namespace

void LeaderboardRepository::getMyBestMovesRank(int gameTypeId, const QString& period,
                                               Cb<std::optional<MyBestMovesRank>> done) {
    // The same split as in getBestMoves, so a board and the player's own place are asked for the
    // same period.
    if (period == QLatin1String("week")) return getWeeklyMyBestMovesRank(gameTypeId, std::move(done));
    get<std::optional<MyBestMovesRank>>(QStringLiteral("/api/leaderboard/best-moves/my-rank"),
                                        {{"period", period}, {"game_type_id", QString::number(gameTypeId)}},
                                        readOwnMoves, std::move(done));
}

void LeaderboardRepository::getWeeklyMyBestMovesRank(int gameTypeId, Cb<std::optional<MyBestMovesRank>> done) {
    get<std::optional<MyBestMovesRank>>(QStringLiteral("/api/leaderboard/weekly-best-moves/my-rank"),
                                        {{"game_type_id", QString::number(gameTypeId)}}, readOwnMoves, std::move(done));
}

// The client comes from apiClientProvider; the repository does not create one itself.
const Provider<LeaderboardRepository> leaderboardRepositoryProvider{
    "leaderboardRepositoryProvider",
    [](Ref& ref) { return std::make_shared<LeaderboardRepository>(ref.read(apiClientProvider)); }};

}  // namespace pelvaro
