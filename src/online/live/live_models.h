#pragma once

// The records of the live games list and of a finished game's history, read
// strictly: a missing or null field takes its default, a present field of
// another type makes the whole reply unreadable (RoomReadError).

#include "online/room_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelvaro {

struct LivePlayer {
    QString userId;
    QString name = QStringLiteral("Unknown");
    int elo = 1000;
    QString country = QStringLiteral("US");
    std::optional<QString> avatar;

    static LivePlayer fromJson(const Json& json);
    bool operator==(const LivePlayer&) const = default;
};

struct LiveRoomConfig {
    int gameType = 2;  // 2 Xiangqi, 3 the hidden-piece variant
    int timeMode = 2;
    qint64 baseTimeMs = 300000;
    qint64 bonusTimeMs = 2000;

    static LiveRoomConfig fromJson(const Json& json);
    bool operator==(const LiveRoomConfig&) const = default;
};

struct LiveGameInfo {
    qint64 durationMs = 0;
    qint64 durationSeconds = 0;
    int moveCount = 0;
    QString phase = QStringLiteral("opening");
    QString currentFen;

    static LiveGameInfo fromJson(const Json& json);
    bool operator==(const LiveGameInfo&) const = default;
};

struct LiveRoom {
    QString roomId;
    LiveRoomConfig roomConfig;
    QList<LivePlayer> players;
    int spectatorCount = 0;
    LiveGameInfo gameInfo;

    static LiveRoom fromJson(const Json& json);
    bool operator==(const LiveRoom&) const = default;
};

struct ActiveGamesPage {
    QList<LiveRoom> rooms;
    int total = 0;
    int page = 0;
    int pageSize = 20;
    int totalPages = 0;
    bool hasMore = false;
    int totalSpectators = 0;

    static ActiveGamesPage fromJson(const Json& json);
    bool operator==(const ActiveGamesPage&) const = default;
};

// "5+2 • Blitz": minutes and seconds rounded half away from zero, the label by time mode.
QString liveTimeControlLabel(const LiveRoomConfig& config);
QString liveTimeModeLabel(int timeMode);
// A preview is drawn only for a FEN that has a placement with rows.
bool hasLivePreview(const LiveGameInfo& info);

struct SpectatorGameDetailPlayer {
    QString userId;
    QString username = QStringLiteral("Player");
    std::optional<QString> avatar;
    std::optional<QString> country;
    int elo = 0;

    static SpectatorGameDetailPlayer fromJson(const Json& json);
};

// A finished game as GET /api/game/<id>/history hands it out.
struct SpectatorGameDetail {
    int gameTypeId = 2;
    QString result = QStringLiteral("1/2-1/2");
    QString termination;
    QStringList uciMoves;
    std::optional<QString> startFen;
    SpectatorGameDetailPlayer whitePlayer;
    SpectatorGameDetailPlayer blackPlayer;

    static SpectatorGameDetail fromJson(const Json& json);
};

}  // namespace pelvaro
