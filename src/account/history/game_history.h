#pragma once

// The signed-in player's finished games, read one page at a time from
// "/api/users/history", and the container entries the history lists use.

#include "core/provider_container.h"
#include "services/http_client.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pelvaro {

// A reply that could not be read as JSON (or only after a repair that failed too).
class HistoryFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A key present with a value of another kind than the reader expects.
class HistoryTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A failed REST call; `error` keeps the client's kind, status and message.
class HistoryRequestError : public std::runtime_error {
public:
    explicit HistoryRequestError(ApiError e)
        : std::runtime_error(e.message.toStdString()), error(std::move(e)) {}
    ApiError error;
};

inline constexpr const char* kHistoryEncodingMessage =
    "Lỗi xử lý dữ liệu từ server (encoding). Vui lòng thử lại sau.";
inline constexpr const char* kHistoryDecodeMessage = "Lỗi encoding dữ liệu từ server. Vui lòng thử lại sau.";

struct HistoryMove {
    int value = 0;  // centipawns, positive when the first-moving side stands better
    bool operator==(const HistoryMove&) const = default;
    static HistoryMove fromJson(const Json& entry);
};

struct HistoryOpponent {
    QString id;
    QString username;
    std::optional<QString> avatar;
    std::optional<int> elo;
    std::optional<QString> country;
    bool operator==(const HistoryOpponent&) const = default;
    // None (or not an object): the placeholder opponent "Unknown".
    static HistoryOpponent fromJson(const Json* object);
};

struct HistoryGame {
    QString gameId;
    int gameTypeId = 0;
    std::optional<QDateTime> startTime;  // local time
    QString result;
    QString playerColor;
    int eloChange = 0;
    int moveCount = 0;
    QList<QList<int>> quality;
    QList<HistoryMove> moves;
    std::optional<QString> openingName;
    HistoryOpponent opponent;
    bool operator==(const HistoryGame&) const = default;

    bool playerIsWhite() const { return playerColor.toLower() == QLatin1String("white"); }
    static HistoryGame fromJson(const Json& object);
};

struct HistoryPagination {
    int total = 0;
    static HistoryPagination fromJson(const Json* object);
};

struct HistoryPage {
    QList<HistoryGame> games;
    int totalGamesPlayed = 0;
    bool operator==(const HistoryPage&) const = default;
    static HistoryPage fromJson(const Json& reply);
};

// The key of one list page: the game type asked for (none: all) and the offset.
struct HistoryPageKey {
    std::optional<int> gameTypeId;
    int offset = 0;
    auto operator<=>(const HistoryPageKey&) const = default;
};

int clampHistoryLimit(int n);
int clampNonNegative(int n);
inline constexpr int kHistoryPageSize = 5;

// The raw body decoded as JSON; ill-formed UTF-8 is decoded once more with
// U+FFFD in its place. Throws HistoryFormatError.
Json decodeServerJson(const QByteArray& body);

// The query of one history request, in the order it is sent.
QList<QPair<QString, QString>> historyQuery(int limit, std::optional<int> gameTypeId, int offset);

// The reply to a game's moves request: its status and body as sent.
struct HistoryMovesReply {
    int status = 0;
    Json body;
};

class UserHistoryApi {
public:
    explicit UserHistoryApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // Fails with HistoryRequestError, HistoryFormatError or HistoryTypeError.
    QFuture<HistoryPage> fetchHistory(int limit, std::optional<int> gameTypeId = std::nullopt, int offset = 0);
    // GET /api/users/moves?gameId=…; fails with HistoryRequestError when the
    // client gives no reply (any status is a reply).
    QFuture<HistoryMovesReply> fetchMoves(const QString& gameId);
    ApiClient& client() const { return *client_; }

private:
    std::shared_ptr<ApiClient> client_;
};

extern const Provider<UserHistoryApi> userHistoryApiProvider;
// One page of five games per key. A list discards the keys it read when it
// closes (ProviderContainer::discard), so a new list asks the server again.
extern const Family<FutureProvider<HistoryPage>, HistoryPageKey> userHistoryPageProvider;

}  // namespace pelvaro
