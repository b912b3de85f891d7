#pragma once

// A player's public profile as the player card shows it, and its REST read.

#include "services/http_client.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

struct GameTypeStats {
    qint64 totalGames = 0;
    qint64 wins = 0;
    qint64 losses = 0;
    qint64 draws = 0;
    double winRate = 0.0;  // a percentage
    static GameTypeStats fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const GameTypeStats&) const = default;
};

struct PlayerEloRatings {
    std::optional<qint64> chess, xiangqi, xiangqiHidden;
    static PlayerEloRatings fromJson(const Json& json);
    Json toJson() const;
    // By game type key ("chess", "xiangqi", "xiangqi_hidden").
    std::optional<qint64> of(const QString& key) const;
};

struct PlayerGameStats {
    std::optional<GameTypeStats> chess, xiangqi, xiangqiHidden, overall;
    static PlayerGameStats fromJson(const Json& json);
    Json toJson() const;
    std::optional<GameTypeStats> of(const QString& key) const;
};

struct PlayerProfile {
    QString userId;
    QString username;
    std::optional<QString> avatarUrl;
    std::optional<QString> country;
    QDateTime createdAt;
    std::optional<QDateTime> lastLogin;
    QString friendStatus;
    std::optional<bool> isOnline;
    std::optional<bool> isPlaying;
    std::optional<QString> currentRoomId;
    std::optional<PlayerEloRatings> eloRatings;
    PlayerGameStats gameStats;

    // Throws std::runtime_error naming the key on a missing required key, a
    // value of the wrong type or a date that does not parse.
    static PlayerProfile fromJson(const Json& json);
    Json toJson() const;
};

// "/api/users/<id>/profile", the id as one encoded path segment.
QString playerProfilePath(const QString& userId);

// The answer of a profile read: the profile, or the error with its kind and text.
struct PlayerProfileResult {
    std::optional<PlayerProfile> profile;
    std::optional<ApiError> error;
    QString errorText;  // what the card shows of a failure
    bool ok() const { return profile.has_value(); }
};

class PlayerProfileApi {
public:
    // `send` carries the request (the player's own card: through the owner
    // of the player's figures); none: straight through the client.
    using Sender = std::function<void(const std::shared_ptr<ApiClient>&, const ApiRequestPtr&, ApiCallback)>;
    explicit PlayerProfileApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // Completes on the event loop, never inside the call.
    void getProfile(const QString& userId, std::function<void(PlayerProfileResult)> done, const Sender& send = {});

private:
    std::shared_ptr<ApiClient> client_;
};

}  // namespace pelvaro
