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

[[noreturn]] void typeError(const char* key, const Json& value) {
    throw HistoryTypeError(std::string("type error: \"") + key + "\" holds " + value.type_name());
}

const Json* field(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

int truncated(const Json& value, const char* key) {
    if (value.is_number_integer()) {
        const auto n = value.is_number_unsigned() ? qint64(qMin<quint64>(value.get<quint64>(), quint64(INT_MAX)))
                                                  : value.get<qint64>();
        return int(qBound(qint64(std::numeric_limits<int>::min()), qint64(n), qint64(std::numeric_limits<int>::max())));
    }
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        if (!std::isfinite(d)) return 0;
        return int(qBound(double(std::numeric_limits<int>::min()), d, double(std::numeric_limits<int>::max())));
    }
    typeError(key, value);
}

std::optional<int> numberAt(const Json& object, const char* key) {
    const Json* v = field(object, key);
    if (!v) return std::nullopt;
    return truncated(*v, key);
}

QString textForm(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer() || value.is_number_float() || value.is_boolean()) return QString::fromStdString(value.dump());
    return QString::fromStdString(value.dump());
}

std::optional<QString> textAt(const Json& object, const char* key) {
    const Json* v = field(object, key);
    if (!v) return std::nullopt;
    return textForm(*v);
}

const Json* objectAt(const Json& object, const char* key) {
    const Json* v = field(object, key);
    if (v && !v->is_object()) typeError(key, *v);
    return v;
}

const Json* arrayAt(const Json& object, const char* key) {
    const Json* v = field(object, key);
    if (v && !v->is_array()) typeError(key, *v);
    return v;
}

bool mentionsEncoding(const QString& text) {
    return text.contains(QLatin1String("UTF-8")) || text.contains(QLatin1String("encoding")) ||
           text.contains(QLatin1String("REPLACEMENT CHARACTER"));
}

}  // namespace

HistoryMove HistoryMove::fromJson(const Json& entry) {
    HistoryMove m;
    if (!entry.is_array() || entry.empty() || entry.front().is_null()) return m;
    m.value = truncated(entry.front(), "moves");
    return m;
}

HistoryOpponent HistoryOpponent::fromJson(const Json* object) {
    HistoryOpponent o;
    if (!object || !object->is_object()) {
        o.username = QStringLiteral("Unknown");
        return o;
    }
    o.id = textAt(*object, "user_id").value_or(textAt(*object, "id").value_or(QString()));
    o.username = textAt(*object, "username").value_or(QString());
    o.avatar = textAt(*object, "avatar");
    o.elo = numberAt(*object, "elo");
    o.country = textAt(*object, "country");
    return o;
}

HistoryGame HistoryGame::fromJson(const Json& object) {
    if (!object.is_object()) typeError("data", object);
    HistoryGame g;
    g.gameId = textAt(object, "game_id").value_or(QString());
    g.gameTypeId = numberAt(object, "game_type_id").value_or(0);
    if (const auto text = textAt(object, "start_time"))
        if (const auto when = tryParseDateTime(*text)) g.startTime = when->toLocalTime();
    g.result = textAt(object, "result").value_or(QString());
    g.playerColor = textAt(object, "player_color").value_or(QString());
    g.eloChange = numberAt(object, "player_elo_change").value_or(0);
    if (const Json* rows = arrayAt(object, "quality")) {
        for (const Json& row : *rows) {
            if (!row.is_array()) typeError("quality", row);
            QList<int> counts;
            for (const Json& n : row) counts.append(n.is_null() ? 0 : truncated(n, "quality"));
            g.quality.append(counts);
        }
    }
    if (const Json* moves = arrayAt(object, "moves")) {
        for (const Json& entry : *moves) {
            if (!entry.is_array()) typeError("moves", entry);
            g.moves.append(HistoryMove::fromJson(entry));
        }
    }
    g.moveCount = numberAt(object, "move_count").value_or(int(g.moves.size()));
    g.openingName = textAt(object, "opening_name");
    const Json* opponent = field(object, "opponent");
    g.opponent = HistoryOpponent::fromJson(opponent && opponent->is_object() ? opponent : nullptr);
    numberAt(object, "time_type_id");  // checked, not kept
    numberAt(object, "player_elo");
    return g;
}

HistoryPagination HistoryPagination::fromJson(const Json* object) {
    HistoryPagination p;
    if (!object) return p;
    p.total = numberAt(*object, "total").value_or(0);
    numberAt(*object, "limit");
    numberAt(*object, "offset");
    return p;
}

HistoryPage HistoryPage::fromJson(const Json& reply) {
    HistoryPage page;
    if (!reply.is_object()) return page;
    if (const Json* data = arrayAt(reply, "data"))
        for (const Json& item : *data) page.games.append(HistoryGame::fromJson(item));
    const Json* pagination = objectAt(reply, "pagination");
    const Json* stats = objectAt(reply, "stats");
    const HistoryPagination p = HistoryPagination::fromJson(pagination);
    std::optional<int> total = numberAt(reply, "total_games_played");
    if (!total && stats) total = numberAt(*stats, "total_games_played");
    if (!total && pagination) total = numberAt(*pagination, "total_games_played");
    page.totalGamesPlayed = total.value_or(p.total);
    return page;
}

int clampHistoryLimit(int n) { return qBound(1, n, 200); }
int clampNonNegative(int n) { return n < 0 ? 0 : n; }

Json decodeServerJson(const QByteArray& body) {
    try {
        return readJson(body);
    } catch (const JsonFormatError& first) {
        const QString message = QString::fromUtf8(first.what());
        if (!message.contains(QLatin1String("UTF-8")) && !message.contains(QLatin1String("REPLACEMENT CHARACTER")))
            throw HistoryFormatError(first.what());
        try {
            return readJson(QString::fromUtf8(body).toUtf8());
        } catch (const std::exception&) {
            throw HistoryFormatError(kHistoryDecodeMessage);
        }
    }
}

QList<QPair<QString, QString>> historyQuery(int limit, std::optional<int> gameTypeId, int offset) {
    QList<QPair<QString, QString>> query{{QStringLiteral("limit"), QString::number(clampHistoryLimit(limit))},
                                         {QStringLiteral("offset"), QString::number(clampNonNegative(offset))}};
    if (gameTypeId) query.append({QStringLiteral("game_type_id"), QString::number(*gameTypeId)});
    return query;
}

QFuture<HistoryPage> UserHistoryApi::fetchHistory(int limit, std::optional<int> gameTypeId, int offset) {
    auto promise = std::make_shared<QPromise<HistoryPage>>();
    promise->start();
    QFuture<HistoryPage> future = promise->future();
    auto request = ApiClient::makeRequest(QStringLiteral("GET"), QStringLiteral("/api/users/history"));
    request->query = historyQuery(limit, gameTypeId, offset);
    request->plainBody = true;
    client_->send(request, [promise](const ApiOutcome& outcome) {
        try {
            if (!outcome.ok()) throw HistoryRequestError(outcome.error());
            promise->addResult(HistoryPage::fromJson(decodeServerJson(outcome.response().raw)));
        } catch (const HistoryRequestError&) {
            promise->setException(std::current_exception());
        } catch (const HistoryFormatError&) {
            promise->setException(std::make_exception_ptr(HistoryFormatError(kHistoryEncodingMessage)));
        } catch (const std::exception& e) {
            if (mentionsEncoding(QString::fromUtf8(e.what())))
                promise->setException(std::make_exception_ptr(HistoryFormatError(kHistoryEncodingMessage)));
            else
                promise->setException(std::current_exception());
        }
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
        ref.watch(playerFiguresKeyProvider);
        return ref.read(userHistoryApiProvider)->fetchHistory(kHistoryPageSize, key.gameTypeId, key.offset);
    }};

}  // namespace pelvaro
