#pragma once

// The records of the room protocol and their strict readers: exact keys and
// the listed alias keys only; a missing or null field takes its default, a
// present field of another type makes the whole message unreadable
// (RoomReadError), so a half-read message never reaches a screen.

#include "core/enums.h"
#include "core/value_support.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

namespace pelvaro {

using Json = nlohmann::ordered_json;

// A message that cannot be read: names the field and what was wrong.
class RoomReadError : public std::runtime_error {
public:
    explicit RoomReadError(const QString& what) : std::runtime_error(what.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

PELVARO_ENUM(RoomStatus, finding, matchReady, playing, ended, closed)
PELVARO_ENUM(RoomRole, player, spectator, alreadyJoined, roomFull, roomNotFound)
PELVARO_ENUM(TerminationReason, checkmate, stalemate, timeOut, resignation, drawAgreed, insufficientMaterial,
             fiftyMoveRule, threeFoldRepetition, disconnection, abandonment)
PELVARO_ENUM(GameVariant, chess, xiangqi, xiangqiHide)
PELVARO_ENUM(TimeMode, bullet, blitz, rapid, classical, custom)
PELVARO_ENUM(TransportConnectionState, connecting, connected, reconnecting, disconnected)
PELVARO_ENUM(TransportType, webSocket)

// The refusal the room protocol's readers pass to the strict field readers
// of core/json_reader.h: a value of another type makes the whole message
// unreadable (RoomReadError).
namespace room_json {
[[noreturn]] void refuseRoom(const std::string& why);
}  // namespace room_json

// Exact matches; unknown texts fall back (status: playing, role: player,
// reason: checkmate) and never fail.
RoomStatus parseRoomStatus(const QString& text);
RoomRole parseRoomRole(const QString& text);
TerminationReason parseTerminationReason(const QString& text);

// Wire ids: chess 1, xiangqi 2, xiangqiHide 3; bullet 1, blitz 2, rapid 3,
// classical 4, custom 5. Unknown ids read as xiangqi and blitz.
int gameVariantId(GameVariant variant);
GameVariant gameVariantFromId(qint64 id);
int timeModeId(TimeMode mode);
TimeMode timeModeFromId(qint64 id);

struct TimeRemaining {
    qint64 whiteMs = 0;
    qint64 blackMs = 0;

    static TimeRemaining fromJson(const Json& json);
    Json toJson() const;
    TimeRemaining copyWith(std::optional<qint64> white, std::optional<qint64> black) const;
    PELVARO_VALUE(TimeRemaining, whiteMs, blackMs)
};

struct RoomConfig {
    GameVariant gameType = GameVariant::xiangqi;
    TimeMode timeMode = TimeMode::blitz;
    qint64 baseTimeMs = 300000;
    qint64 bonusTimeMs = 2000;
    qint64 moveTimeLimitMs = 60000;  // 0: no limit

    static RoomConfig fromJson(const Json& json);
    Json toJson() const;
    PELVARO_VALUE(RoomConfig, gameType, timeMode, baseTimeMs, bonusTimeMs, moveTimeLimitMs)
};

// The rating a room's game counts in: its kind and time class (a custom time
// control counts as blitz).
GameKind gameKindOf(GameVariant variant);
TimeType timeTypeOf(TimeMode mode);

struct RoomPlayer {
    QString odId;
    QString username = QStringLiteral("Unknown");
    std::optional<QString> avatar;
    std::optional<QString> country;
    int elo = 1000;
    int rank = 0;
    std::optional<QString> color;
    bool isDisconnected = false;
    std::optional<qint64> forfeitAt;
    bool isBot = false;

    // The fields a copy may replace; none keeps the old value.
    struct Changes {
        std::optional<QString> color;
        std::optional<bool> isDisconnected;
        std::optional<qint64> forfeitAt;
        std::optional<int> elo;
    };

    static RoomPlayer fromJson(const Json& json);
    Json toJson() const;
    RoomPlayer copyWith(const Changes& changes) const;
    PELVARO_VALUE(RoomPlayer, odId, username, avatar, country, elo, rank, color, isDisconnected, forfeitAt, isBot)
};

struct RoomGame {
    QString gameId;
    QString startFen;
    QString currentFen;
    TimeRemaining timeRemaining;
    QStringList moveHistoryUCI;

    static RoomGame fromJson(const Json& json);
    PELVARO_VALUE(RoomGame, gameId, startFen, currentFen, timeRemaining, moveHistoryUCI)
};

struct RoomSnapshot {
    QString roomId;
    RoomStatus status = RoomStatus::finding;
    RoomConfig roomConfig;
    QList<RoomPlayer> players;
    int spectatorCount = 0;
    std::optional<QMap<QString, QString>> playerColors;
    std::optional<RoomGame> game;

    static RoomSnapshot fromJson(const Json& json);
    std::optional<QString> colorOf(const QString& userId) const;
    // The first player whose id equals / differs from the given one.
    std::optional<RoomPlayer> playerOf(const QString& userId) const;
    std::optional<RoomPlayer> opponentOf(const QString& userId) const;
    bool hasPlayer(const QString& userId) const { return playerOf(userId).has_value(); }
    PELVARO_VALUE(RoomSnapshot, roomId, status, roomConfig, players, spectatorCount, playerColors, game)
};

struct JoinRoomResult {
    bool ok = false;
    std::optional<QString> roomId;
    RoomRole role = RoomRole::player;
    std::optional<RoomSnapshot> snapshot;
    std::optional<QString> message;

    static JoinRoomResult fromJson(const Json& json);
    static JoinRoomResult failed(const QString& message);
    PELVARO_VALUE(JoinRoomResult, ok, roomId, role, snapshot, message)
};

struct MoveBroadcast {
    QString uci;
    QString nextToMove = QStringLiteral("w");
    std::optional<TimeRemaining> timeRemaining;
    std::optional<qint64> timestamp;
    std::optional<QString> roomId;
    std::optional<QString> gameId;
    std::optional<QString> capturedPieceInfo;

    static MoveBroadcast fromJson(const Json& json);
    Json toJson() const;
    PELVARO_VALUE(MoveBroadcast, uci, nextToMove, timeRemaining, timestamp, roomId, gameId, capturedPieceInfo)
};

struct MoveAck {
    bool ok = false;
    std::optional<QString> reason;
    std::optional<QString> roomId;
    std::optional<QString> gameId;

    static MoveAck fromJson(const Json& json);
    static MoveAck failed(const QString& reason) { return MoveAck{false, reason, std::nullopt, std::nullopt}; }
    PELVARO_VALUE(MoveAck, ok, reason, roomId, gameId)
};

struct RoomStateUpdate {
    RoomStatus status = RoomStatus::finding;
    std::optional<QString> roomId;
    QList<RoomPlayer> players;
    std::optional<qint64> timestamp;

    static RoomStateUpdate fromJson(const Json& json);
    PELVARO_VALUE(RoomStateUpdate, status, roomId, players, timestamp)
};

struct RoomRequestEvent {
    QString fromUserId;
    std::optional<QString> type;
    std::optional<QString> gameId;

    static RoomRequestEvent fromJson(const Json& json);
    PELVARO_VALUE(RoomRequestEvent, fromUserId, type, gameId)
};

struct ReconnectNotification {
    QString roomId;
    std::optional<RoomSnapshot> snapshot;

    static ReconnectNotification fromJson(const Json& json);
    PELVARO_VALUE(ReconnectNotification, roomId, snapshot)
};

struct PlayerConnectionEvent {
    QString userId;
    bool connected = false;
    std::optional<qint64> forfeitAt;

    // `connected` comes from the event name, not from the message.
    static PlayerConnectionEvent fromJson(const Json& json, bool connected);
    PELVARO_VALUE(PlayerConnectionEvent, userId, connected, forfeitAt)
};

struct GameResumedEvent {
    QString roomId;
    QString gameId;
    std::optional<RoomSnapshot> snapshot;

    static GameResumedEvent fromJson(const Json& json);
    PELVARO_VALUE(GameResumedEvent, roomId, gameId, snapshot)
};

struct MoveTimeExtensionUpdate {
    std::optional<QString> userId;
    QString color;
    qint64 moveTimeRemainingMs = 0;
    std::optional<int> extensionsRemaining;

    // Reads the message's "data" object when it has one, else the message.
    static MoveTimeExtensionUpdate fromJson(const Json& json);
    PELVARO_VALUE(MoveTimeExtensionUpdate, userId, color, moveTimeRemainingMs, extensionsRemaining)
};

struct RoomChatMessage {
    QString userId;
    QString username = QStringLiteral("Unknown");
    std::optional<QString> avatar;
    QString message;
    qint64 timestamp = 0;
    bool isSpectator = false;
    QString messageType = QStringLiteral("chat");
    std::optional<QString> dataType;
    std::optional<int> remainingSeconds;

    bool isSystem() const { return messageType == QLatin1String("system"); }
    // `receivedAtMs` stands in for a missing timestamp.
    static RoomChatMessage fromJson(const Json& json, qint64 receivedAtMs);
    PELVARO_VALUE(RoomChatMessage, userId, username, avatar, message, timestamp, isSpectator, messageType, dataType,
                  remainingSeconds)
};

struct RoomGameResult {
    QString result = QStringLiteral("1/2-1/2");
    TerminationReason reason = TerminationReason::checkmate;
    std::optional<int> whiteEloChange;
    std::optional<int> blackEloChange;
    std::optional<QString> whiteEloAfter;
    std::optional<QString> blackEloAfter;

    static RoomGameResult fromJson(const Json& json);
    // "w" gives white's; any other colour black's.
    std::optional<int> eloChangeFor(const QString& color) const;
    std::optional<int> eloAfterFor(const QString& color) const;
    PELVARO_VALUE(RoomGameResult, result, reason, whiteEloChange, blackEloChange, whiteEloAfter, blackEloAfter)
};

}  // namespace pelvaro

// The route table hands a route's extra object to the online page only under
// this exact name.
Q_DECLARE_METATYPE(pelvaro::RoomSnapshot)
Q_DECLARE_METATYPE(pelvaro::RoomConfig)
Q_DECLARE_METATYPE(pelvaro::TimeRemaining)
Q_DECLARE_METATYPE(pelvaro::RoomStateUpdate)
Q_DECLARE_METATYPE(pelvaro::MoveBroadcast)
Q_DECLARE_METATYPE(pelvaro::MoveAck)
Q_DECLARE_METATYPE(pelvaro::JoinRoomResult)
Q_DECLARE_METATYPE(pelvaro::RoomGameResult)
Q_DECLARE_METATYPE(pelvaro::RoomChatMessage)
Q_DECLARE_METATYPE(pelvaro::RoomRequestEvent)
Q_DECLARE_METATYPE(pelvaro::MoveTimeExtensionUpdate)
Q_DECLARE_METATYPE(pelvaro::ReconnectNotification)
Q_DECLARE_METATYPE(pelvaro::PlayerConnectionEvent)
Q_DECLARE_METATYPE(pelvaro::GameResumedEvent)
Q_DECLARE_METATYPE(pelvaro::TransportConnectionState)
