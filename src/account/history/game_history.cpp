/*
 * Fetches a player's past games from the server and turns the JSON replies into plain value types.
 * A history request passes from historyQuery through the client to decodeServerJson, then down the
 * nested fromJson readers, which build a page from its games, opponents and moves. The readers
 * report a value of the wrong kind by throwing, and the request callback carries that exception
 * into the future, so one bad game fails its whole page. The two providers at the end share one
 * API object and key the pages by game type and offset.
 */
#include "account/history/game_history.h"

#include "core/date_time.h"
#include "core/json_reader.h"
#include "services/network_providers.h"
#include "services/player_figures.h"

#include <QPromise>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

using namespace strictjson;

// Handed to the JSON readers as their failure callback and also called directly. It never returns,
// so code after a failed check can rely on the kind that was checked.
[[noreturn]] void typeError(const std::string& why) { throw HistoryTypeError("type error: " + why); }

// Counts, ids and scores: any JSON number, a fraction cut toward zero, held to an int.
constexpr IntegerRule kCount{.lo = std::numeric_limits<int>::min(),
                             .hi = std::numeric_limits<int>::max(),
                             .fractions = true,
                             .saturating = true};

// The match is case-sensitive and looks only at the message text, so fetchHistory can recognise
// encoding trouble in exceptions of other types.
bool mentionsEncoding(const QString& text) {
    return text.contains(QLatin1String("UTF-8")) || text.contains(QLatin1String("encoding")) ||
           text.contains(QLatin1String("REPLACEMENT CHARACTER"));
}

}  // namespace

HistoryMove HistoryMove::fromJson(const Json& entry) {
    HistoryMove m;
    // Leaves the value at 0 for an empty list or a null first element. This must come before the
    // next line, which dereferences the optional without testing it.
    if (!entry.is_array() || entry.empty() || entry.front().is_null()) return m;
    m.value = int(*integerOf(entry.front(), "moves", kCount, typeError));
    return m;
}

HistoryOpponent HistoryOpponent::fromJson(const Json* object) {
    HistoryOpponent o;
    // Only a missing or non-object opponent is named "Unknown"; an object without a username gets
    // an empty name instead.
    if (!object || !object->is_object()) {
        o.username = QStringLiteral("Unknown");
        return o;
    }
    o.id = textOfAny(*object, {"user_id", "id"}, typeError).value_or(QString());
    o.username = textOfAny(*object, {"username"}, typeError).value_or(QString());
    o.avatar = textOfAny(*object, {"avatar"}, typeError);
    o.elo = integer(*object, {"elo"}, kCount, typeError);
    o.country = textOfAny(*object, {"country"}, typeError);
    return o;
}

HistoryGame HistoryGame::fromJson(const Json& object) {
    if (!object.is_object()) typeError("\"data\" is not a list of objects");
    HistoryGame g;
    g.gameId = textOfAny(object, {"game_id"}, typeError).value_or(QString());
    g.gameTypeId = integer(object, {"game_type_id"}, kCount, typeError).value_or(0);
    // Text that does not parse as a date leaves startTime unset and the game is still kept.
    if (const auto text = textOfAny(object, {"start_time"}, typeError))
        if (const auto when = tryParseDateTime(*text)) g.startTime = when->toLocalTime();
    g.result = textOfAny(object, {"result"}, typeError).value_or(QString());
    g.playerColor = textOfAny(object, {"player_color"}, typeError).value_or(QString());
    g.eloChange = integer(object, {"player_elo_change"}, kCount, typeError).value_or(0);
    if (const Json* rows = list(object, {"quality"}, typeError)) {
        for (const Json& row : *rows) {
            if (!row.is_array()) typeError("\"quality\" is not a list of lists");
            QList<int> counts;
            // An element that yields no number is stored as 0 rather than skipped, so the counts
            // after it keep their positions in the row.
            for (const Json& n : row) counts.append(int(integerOf(n, "quality", kCount, typeError).value_or(0)));
            g.quality.append(counts);
        }
    }
    if (const Json* moves = list(object, {"moves"}, typeError)) {
        for (const Json& entry : *moves) {
            // Stricter than HistoryMove::fromJson, which would quietly turn an entry that is not a
            // list into a 0.
            if (!entry.is_array()) typeError("\"moves\" is not a list of lists");
            g.moves.append(HistoryMove::fromJson(entry));
        }
    }
    // Has to follow the loop above, since the fallback is the number of moves read: with three
    // entries and no "move_count" the result is 3, while a "move_count" of 40 wins even if the
    // list is empty.
    g.moveCount = integer(object, {"move_count"}, kCount, typeError).value_or(int(g.moves.size()));
    g.openingName = textOfAny(object, {"opening_name"}, typeError);
    const Json* opponent = field(object, {"opponent"});
    // An opponent of the wrong kind becomes the placeholder here, unlike the other fields, where
    // it raises a type error.
    g.opponent = HistoryOpponent::fromJson(opponent && opponent->is_object() ? opponent : nullptr);
    (void)integer(object, {"time_type_id"}, kCount, typeError);  // checked, not kept
    (void)integer(object, {"player_elo"}, kCount, typeError);
    return g;
}

HistoryPagination HistoryPagination::fromJson(const Json* object) {
    HistoryPagination p;
    if (!object) return p;
    p.total = integer(*object, {"total"}, kCount, typeError).value_or(0);
    (void)integer(*object, {"limit"}, kCount, typeError);
    (void)integer(*object, {"offset"}, kCount, typeError);
    return p;
}

HistoryPage HistoryPage::fromJson(const Json& reply) {
    HistoryPage page;
    // A reply that is not an object gives an empty page with a total of 0, not an error.
    if (!reply.is_object()) return page;
    if (const Json* data = list(reply, {"data"}, typeError))
        for (const Json& item : *data) page.games.append(HistoryGame::fromJson(item));
    // Both sections are read before the total is looked for, so one of the wrong kind is reported
    // even when the top level already holds the total.
    const Json* pagination = object(reply, {"pagination"}, typeError);
    const Json* stats = object(reply, {"stats"}, typeError);
    const HistoryPagination p = HistoryPagination::fromJson(pagination);
    // The first place that has the number wins: the top level, then "stats", then "pagination",
    // and last the pagination's own "total". A reply with only {"pagination": {"total": 37}} gives
    // 37; a 0 that is present counts as found and ends the search.
    std::optional<int> total = integer(reply, {"total_games_played"}, kCount, typeError);
    if (!total && stats) total = integer(*stats, {"total_games_played"}, kCount, typeError);
    if (!total && pagination) total = integer(*pagination, {"total_games_played"}, kCount, typeError);
    page.totalGamesPlayed = total.value_or(p.total);
    return page;
}

// Keeps the limit within 1 to 200: 0 becomes 1 and 500 becomes 200.
int clampHistoryLimit(int n) { return qBound(1, n, 200); }
int clampNonNegative(int n) { return n < 0 ? 0 : n; }

Json decodeServerJson(const QByteArray& body) {
    try {
        return readJson(body);
    } catch (const JsonFormatError& first) {
        const QString message = QString::fromUtf8(first.what());
        // The reader's message text alone decides whether a second attempt is made, so this test
        // depends on its wording. Other format errors are passed on at once with their own
        // message.
        if (!message.contains(QLatin1String("UTF-8")) && !message.contains(QLatin1String("REPLACEMENT CHARACTER")))
            throw HistoryFormatError(first.what());
        try {
            // The round trip through QString always yields well-formed UTF-8, so a failure here
            // comes from something other than the byte encoding.
            return readJson(QString::fromUtf8(body).toUtf8());
        } catch (const std::exception&) {
            throw HistoryFormatError(kHistoryDecodeMessage);
        }
    }
}

QList<QPair<QString, QString>> historyQuery(int limit, std::optional<int> gameTypeId, int offset) {
    QList<QPair<QString, QString>> query{{QStringLiteral("limit"), QString::number(clampHistoryLimit(limit))},
                                         {QStringLiteral("offset"), QString::number(clampNonNegative(offset))}};
    // Without a game type the parameter is left out altogether: a limit of 500, no type and an
    // offset of -3 send just limit=200 and offset=0.
    if (gameTypeId) query.append({QStringLiteral("game_type_id"), QString::number(*gameTypeId)});
    return query;
}

QFuture<HistoryPage> UserHistoryApi::fetchHistory(int limit, std::optional<int> gameTypeId, int offset) {
    // QPromise cannot be copied, so it is held by a shared pointer that the callback captures;
    // this keeps it alive after the function has returned the future.
    auto promise = std::make_shared<QPromise<HistoryPage>>();
    promise->start();
    QFuture<HistoryPage> future = promise->future();
    auto request = ApiClient::makeRequest(QStringLiteral("GET"), QStringLiteral("/api/users/history"));
    request->query = historyQuery(limit, gameTypeId, offset);
    request->plainBody = true;
    client_->send(request, [promise](const ApiOutcome& outcome) {
        try {
            // Thrown inside the try so that a failed request takes the same route as a decoding
            // error. Its handler stands before the general one, which would otherwise replace an
            // error whose message happens to mention "encoding".
            if (!outcome.ok()) throw HistoryRequestError(outcome.error());
            promise->addResult(HistoryPage::fromJson(decodeServerJson(outcome.response().raw)));
        } catch (const HistoryRequestError&) {
            promise->setException(std::current_exception());
        } catch (const HistoryFormatError&) {
            // Whatever decodeServerJson reported, the caller gets this one message; the original
            // detail is dropped.
            promise->setException(std::make_exception_ptr(HistoryFormatError(kHistoryEncodingMessage)));
        } catch (const std::exception& e) {
            // HistoryTypeError arrives here too and is passed on unchanged unless its text
            // mentions encoding.
            if (mentionsEncoding(QString::fromUtf8(e.what())))
                promise->setException(std::make_exception_ptr(HistoryFormatError(kHistoryEncodingMessage)));
            else
                promise->setException(std::current_exception());
        }
        // Reached after a result and after each handled exception, so whoever waits on the future
        // is released either way.
        promise->finish();
    });
    return future;
}

QFuture<HistoryMovesReply> UserHistoryApi::fetchMoves(const QString& gameId) {
    auto promise = std::make_shared<QPromise<HistoryMovesReply>>();
    promise->start();
    QFuture<HistoryMovesReply> future = promise->future();
    auto request = ApiClient::makeRequest(QStringLiteral("GET"), QStringLiteral("/api/users/moves"));
    request->query = {{QStringLiteral("gameId"), gameId}};
    client_->send(request, [promise](const ApiOutcome& outcome) {
        // Status and body are handed over uninterpreted, so the caller has to check the status
        // before using the body.
        if (outcome.ok())
            promise->addResult(HistoryMovesReply{outcome.response().status, outcome.response().data});
        else
            promise->setException(std::make_exception_ptr(HistoryRequestError(outcome.error())));
        promise->finish();
    });
    return future;
}

const Provider<UserHistoryApi> userHistoryApiProvider{"userHistoryApiProvider", [](Ref& ref) {
    return std::make_shared<UserHistoryApi>(ref.read(apiClientProvider));
}};

const Family<FutureProvider<HistoryPage>, HistoryPageKey> userHistoryPageProvider{
    "userHistoryPageProvider", [](Ref& ref, const HistoryPageKey& key) {
        // The value is not used; the call ties the page to that key, so a change there makes the
        // page load again. The API object below is only read, which creates no such tie.
        ref.watch(playerFiguresKeyProvider);
        return ref.read(userHistoryApiProvider)->fetchHistory(kHistoryPageSize, key.gameTypeId, key.offset);
    }};

}  // namespace pelvaro
