#pragma once

// The leaderboards' records and their REST reads: the rating board and the
// good-move board per game type, each with the signed-in player's own place.

#include "core/provider_container.h"
#include "services/http_client.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace pelvaro {

// A reply that breaks the boards' shapes.
class LeaderboardParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BestMovesEntry {
    qint64 rank = 0;
    QString userId;
    QString username = QStringLiteral("Player");
    std::optional<QString> country;  // upper case
    std::optional<QString> avatarUrl;
    qint64 goodMoves = 0;
    qint64 validGames = 0;
    double goodMoveRate = 0.0;  // a percentage
    static BestMovesEntry fromJson(const Json& json);
};

struct MyBestMovesRank : BestMovesEntry {
    std::optional<qint64> movesToNextRank;
    std::optional<qint64> nextRank;
    static MyBestMovesRank fromJson(const Json& json);
};

struct BestMovesLeaderboard {
    QList<BestMovesEntry> entries;
    QString period = QStringLiteral("week");
    QString periodStart;
    QString periodEnd;
    QString resetAt;
    qint64 minValidGames = 5;
    static BestMovesLeaderboard fromJson(const Json& json);
};

struct EloRankEntry {
    qint64 rank = 0;
    QString userId;
    QString username = QStringLiteral("Player");
    qint64 eloRating = 0;
    qint64 totalGames = 0;
    double winRate = 0.0;
    std::optional<QString> country;
    std::optional<QString> avatarUrl;
    static EloRankEntry fromJson(const Json& json);
};

struct EloLeaderboard {
    QList<EloRankEntry> entries;
    static EloLeaderboard fromJson(const Json& json);
};

// The board inside a reply: its "data" object when there is one, else the body.
// A body whose "success" is the boolean false fails with its "error" text
// (else "Failed to load leaderboard"): an error the server admits is no empty board.
const Json& boardObjectOf(const Json& body);
// The own place: none unless "success" is the boolean true and "data" holds an object.
std::optional<Json> ownPlaceObjectOf(const Json& body);

// One answer: the value or the failure's text.
template <class T>
struct BoardReply {
    std::optional<T> value;
    QString error;
    bool ok() const { return value.has_value(); }
};

class LeaderboardRepository {
public:
    explicit LeaderboardRepository(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    template <class T>
    using Cb = std::function<void(BoardReply<T>)>;

    void getEloLeaderboard(int gameTypeId, Cb<EloLeaderboard> done);
    void getMyEloRank(int gameTypeId, Cb<std::optional<EloRankEntry>> done);
    // "week" asks the weekly endpoints; "day" and "month" the general ones.
    void getBestMoves(int gameTypeId, const QString& period, Cb<BestMovesLeaderboard> done);
    void getWeeklyBestMoves(int gameTypeId, Cb<BestMovesLeaderboard> done);
    void getMyBestMovesRank(int gameTypeId, const QString& period, Cb<std::optional<MyBestMovesRank>> done);
    void getWeeklyMyBestMovesRank(int gameTypeId, Cb<std::optional<MyBestMovesRank>> done);

private:
    template <class T>
    void get(const QString& path, QList<QPair<QString, QString>> query, std::function<T(const Json&)> read, Cb<T> done);
    std::shared_ptr<ApiClient> client_;
};
extern const Provider<LeaderboardRepository> leaderboardRepositoryProvider;

}  // namespace pelvaro
