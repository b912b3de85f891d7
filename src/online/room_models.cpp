#include "online/room_models.h"

#include "core/json_reader.h"
#include "shell/route_table.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace pelvaro {

namespace {

// ---- Strict field access ---------------------------------------------------

void requireObject(const Json& json, const char* what) {
    if (!json.is_object())
        throw RoomReadError(QStringLiteral("\"%1\" must be an object, got %2")
                                .arg(QString::fromLatin1(what), QString::fromLatin1(json.type_name())));
}

}  // namespace

// A record that is not an object has no fields here: the messages that must be
// objects say so themselves.
namespace room_json {

void refuseRoom(const std::string& why) { throw RoomReadError(QString::fromStdString(why)); }

const Json* present(const Json& m, const char* key) { return m.is_object() ? strictjson::field(m, {key}) : nullptr; }

std::optional<QString> text(const Json& m, const char* key) {
    return m.is_object() ? strictjson::text(m, {key}, refuseRoom) : std::nullopt;
}

std::optional<qint64> integer(const Json& m, const char* key) {
    return m.is_object() ? strictjson::integer(m, {key}, refuseRoom) : std::nullopt;
}

std::optional<bool> boolean(const Json& m, const char* key) {
    return m.is_object() ? strictjson::flag(m, {key}, refuseRoom) : std::nullopt;
}

const Json* object(const Json& m, const char* key) {
    return m.is_object() ? strictjson::object(m, {key}, refuseRoom) : nullptr;
}

QString textForm(const Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

}  // namespace room_json

namespace {

using namespace room_json;

// The first present key decides; a wrong type there fails, it never falls through.
std::optional<QString> firstText(const Json& m, strictjson::Keys keys) { return strictjson::text(m, keys, refuseRoom); }

std::optional<int> integer32(const Json& m, const char* key) { return strictjson::integer<int>(m, {key}, refuseRoom); }

const Json* array(const Json& m, const char* key) { return strictjson::list(m, {key}, refuseRoom); }

// Fields a message may carry but nobody reads: their types are still checked.
void ignoredText(const Json& m, std::initializer_list<const char*> keys) {
    for (const char* key : keys) text(m, key);
}
void ignoredInteger(const Json& m, std::initializer_list<const char*> keys) {
    for (const char* key : keys) integer(m, key);
}

constexpr int kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
// "Any number", fractions cut toward zero; anything else reads as none.
constexpr strictjson::IntegerRule kAnyNumber{.fractions = true, .forgiving = true};
constexpr strictjson::IntegerRule kAnyInt{.lo = kIntMin, .hi = kIntMax, .fractions = true, .forgiving = true};
// A rating change as a whole number or its decimal text; anything else reads as none.
constexpr strictjson::IntegerRule kEloChange{
    .lo = kIntMin, .hi = kIntMax, .texts = strictjson::IntegerRule::Texts::digits, .forgiving = true};

QList<RoomPlayer> playerList(const Json& m, const char* key) {
    QList<RoomPlayer> out;
    if (const Json* list = array(m, key))
        for (const auto& p : *list) {
            if (!p.is_object()) refuseRoom(std::string("\"") + key + "\" is not a list of objects");
            out.append(RoomPlayer::fromJson(p));
        }
    return out;
}

std::optional<RoomSnapshot> snapshotField(const Json& m, const char* key) {
    if (const Json* s = object(m, key)) return RoomSnapshot::fromJson(*s);
    return std::nullopt;
}

Json optionalText(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }

template <class E>
E fromTable(const QString& text, std::initializer_list<std::pair<const char*, E>> table, E fallback) {
    for (const auto& [name, value] : table)
        if (text == QLatin1String(name)) return value;
    return fallback;
}

}  // namespace

// ---- Enumerations -----------------------------------------------------------

RoomStatus parseRoomStatus(const QString& text) {
    return fromTable<RoomStatus>(text,
                                 {{"finding", RoomStatus::finding},
                                  {"match_ready", RoomStatus::matchReady},
                                  {"playing", RoomStatus::playing},
                                  {"ready", RoomStatus::playing},
                                  {"do_w", RoomStatus::playing},
                                  {"do_b", RoomStatus::playing},
                                  {"ended", RoomStatus::ended},
                                  {"end", RoomStatus::ended},
                                  {"rw", RoomStatus::ended},
                                  {"rb", RoomStatus::ended},
                                  {"closed", RoomStatus::closed}},
                                 RoomStatus::playing);
}

RoomRole parseRoomRole(const QString& text) {
    return fromTable<RoomRole>(text,
                               {{"player", RoomRole::player},
                                {"spectator", RoomRole::spectator},
                                {"already_joined", RoomRole::alreadyJoined},
                                {"room_full", RoomRole::roomFull},
                                {"room_not_found", RoomRole::roomNotFound}},
                               RoomRole::player);
}

TerminationReason parseTerminationReason(const QString& text) {
    using R = TerminationReason;
    return fromTable<R>(text,
                        {{"checkmate", R::checkmate},
                         {"stalemate", R::stalemate},
                         {"time_out", R::timeOut},
                         {"resignation", R::resignation},
                         {"draw_agreed", R::drawAgreed},
                         {"insufficient_material", R::insufficientMaterial},
                         {"fifty_move_rule", R::fiftyMoveRule},
                         {"three_fold_repetition", R::threeFoldRepetition},
                         {"disconnection", R::disconnection},
                         {"abandonment", R::abandonment}},
                        R::checkmate);
}

int gameVariantId(GameVariant variant) {
    switch (variant) {
    case GameVariant::chess: return 1;
    case GameVariant::xiangqi: return 2;
    case GameVariant::xiangqiHide: return 3;
    }
    return 2;
}

GameVariant gameVariantFromId(qint64 id) {
    for (const auto v : enumValues<GameVariant>())
        if (gameVariantId(v) == id) return v;
    return GameVariant::xiangqi;
}

int timeModeId(TimeMode mode) {
    switch (mode) {
    case TimeMode::bullet: return 1;
    case TimeMode::blitz: return 2;
    case TimeMode::rapid: return 3;
    case TimeMode::classical: return 4;
    case TimeMode::custom: return 5;
    }
    return 2;
}

TimeMode timeModeFromId(qint64 id) {
    for (const auto m : enumValues<TimeMode>())
        if (timeModeId(m) == id) return m;
    return TimeMode::blitz;
}

// ---- Records ------------------------------------------------------------------

TimeRemaining TimeRemaining::fromJson(const Json& json) {
    requireObject(json, "timeRemaining");
    return TimeRemaining{integer(json, "whiteMs").value_or(0), integer(json, "blackMs").value_or(0)};
}

Json TimeRemaining::toJson() const { return Json{{"whiteMs", whiteMs}, {"blackMs", blackMs}}; }

TimeRemaining TimeRemaining::copyWith(std::optional<qint64> white, std::optional<qint64> black) const {
    return TimeRemaining{white.value_or(whiteMs), black.value_or(blackMs)};
}

RoomConfig RoomConfig::fromJson(const Json& json) {
    requireObject(json, "room_config");
    RoomConfig c;
    c.gameType = gameVariantFromId(integer(json, "gameType").value_or(2));
    c.timeMode = timeModeFromId(integer(json, "timeMode").value_or(2));
    c.baseTimeMs = integer(json, "baseTimeMs").value_or(300000);
    c.bonusTimeMs = integer(json, "bonusTimeMs").value_or(2000);
    c.moveTimeLimitMs = integer(json, "moveTimeLimitMs").value_or(60000);
    return c;
}

Json RoomConfig::toJson() const {
    return Json{{"gameType", gameVariantId(gameType)},
                {"timeMode", timeModeId(timeMode)},
                {"baseTimeMs", baseTimeMs},
                {"bonusTimeMs", bonusTimeMs},
                {"moveTimeLimitMs", moveTimeLimitMs}};
}

RoomPlayer RoomPlayer::fromJson(const Json& json) {
    requireObject(json, "players");
    RoomPlayer p;
    p.odId = firstText(json, {"odId", "userId"}).value_or(QString());
    p.username = repairUtf16(text(json, "username").value_or(QStringLiteral("Unknown")));
    p.avatar = text(json, "avatar");
    p.country = text(json, "country");
    p.elo = integer32(json, "elo").value_or(1000);
    p.rank = integer32(json, "rank").value_or(0);
    p.color = text(json, "color");
    p.isDisconnected = boolean(json, "isDisconnected").value_or(false);
    p.forfeitAt = integer(json, "forfeitAt");
    if (const auto bot = boolean(json, "isBot")) {
        p.isBot = *bot;
    } else {
        const Json* gender = present(json, "gender");
        p.isBot = gender && gender->is_string() && gender->get<std::string>() == "unknown";
    }
    return p;
}

Json RoomPlayer::toJson() const {
    return Json{{"odId", odId.toStdString()},
                {"username", username.toStdString()},
                {"avatar", optionalText(avatar)},
                {"country", optionalText(country)},
                {"elo", elo},
                {"rank", rank},
                {"color", optionalText(color)},
                {"isDisconnected", isDisconnected},
                {"forfeitAt", forfeitAt ? Json(*forfeitAt) : Json(nullptr)},
                {"isBot", isBot}};
}

RoomPlayer RoomPlayer::copyWith(const Changes& changes) const {
    RoomPlayer p = *this;
    if (changes.color) p.color = changes.color;
    if (changes.isDisconnected) p.isDisconnected = *changes.isDisconnected;
    if (changes.forfeitAt) p.forfeitAt = changes.forfeitAt;
    if (changes.elo) p.elo = *changes.elo;
    return p;
}

RoomGame RoomGame::fromJson(const Json& json) {
    requireObject(json, "game");
    RoomGame g;
    g.gameId = text(json, "gameId").value_or(QString());
    g.startFen = text(json, "startFen").value_or(QString());
    g.currentFen = text(json, "currentFen").value_or(QString());
    if (const Json* t = object(json, "timeRemaining")) g.timeRemaining = TimeRemaining::fromJson(*t);
    if (const Json* moves = array(json, "moveHistoryUCI"))
        for (const auto& m : *moves) g.moveHistoryUCI.append(textForm(m));
    return g;
}

RoomSnapshot RoomSnapshot::fromJson(const Json& json) {
    requireObject(json, "snapshot");
    RoomSnapshot s;
    s.roomId = firstText(json, {"roomId", "gameId", "id"}).value_or(QString());
    s.status = parseRoomStatus(text(json, "status").value_or(QStringLiteral("finding")));
    if (const Json* c = object(json, "room_config")) s.roomConfig = RoomConfig::fromJson(*c);
    s.players = playerList(json, "players");
    s.spectatorCount = integer32(json, "spectatorCount").value_or(0);
    if (const Json* colors = object(json, "playerColors")) {
        QMap<QString, QString> map;
        for (const auto& [key, value] : colors->items()) map.insert(QString::fromStdString(key), textForm(value));
        s.playerColors = map;
    }
    if (const Json* g = object(json, "game")) s.game = RoomGame::fromJson(*g);
    array(json, "disconnectedPlayers");
    ignoredInteger(json, {"lastMessageIndex", "gameStartServerMs"});
    return s;
}

std::optional<QString> RoomSnapshot::colorOf(const QString& userId) const {
    if (!playerColors) return std::nullopt;
    const auto it = playerColors->constFind(userId);
    if (it == playerColors->constEnd()) return std::nullopt;
    return *it;
}

std::optional<RoomPlayer> RoomSnapshot::playerOf(const QString& userId) const {
    for (const auto& p : players)
        if (p.odId == userId) return p;
    return std::nullopt;
}

std::optional<RoomPlayer> RoomSnapshot::opponentOf(const QString& userId) const {
    for (const auto& p : players)
        if (p.odId != userId) return p;
    return std::nullopt;
}

JoinRoomResult JoinRoomResult::fromJson(const Json& json) {
    requireObject(json, "message");
    JoinRoomResult r;
    r.ok = boolean(json, "ok").value_or(false);
    r.roomId = text(json, "roomId");
    r.role = parseRoomRole(text(json, "role").value_or(QStringLiteral("player")));
    r.snapshot = snapshotField(json, "snapshot");
    r.message = firstText(json, {"message", "reason"});
    if (r.role == RoomRole::alreadyJoined && r.snapshot) r.ok = true;
    return r;
}

JoinRoomResult JoinRoomResult::failed(const QString& message) {
    JoinRoomResult r;
    r.message = message;
    return r;
}

MoveBroadcast MoveBroadcast::fromJson(const Json& json) {
    requireObject(json, "message");
    MoveBroadcast b;
    b.uci = text(json, "uci").value_or(QString());
    b.nextToMove = text(json, "nextToMove").value_or(QStringLiteral("w"));
    if (const Json* t = object(json, "timeRemaining")) b.timeRemaining = TimeRemaining::fromJson(*t);
    b.timestamp = present(json, "timestamp") ? integer(json, "timestamp") : integer(json, "ts");
    b.roomId = text(json, "roomId");
    b.gameId = text(json, "gameId");
    b.capturedPieceInfo = text(json, "capturedPieceInfo");
    return b;
}

Json MoveBroadcast::toJson() const {
    return Json{{"uci", uci.toStdString()},
                {"nextToMove", nextToMove.toStdString()},
                {"timeRemaining", timeRemaining ? timeRemaining->toJson() : Json(nullptr)},
                {"timestamp", timestamp ? Json(*timestamp) : Json(nullptr)},
                {"roomId", optionalText(roomId)},
                {"gameId", optionalText(gameId)},
                {"capturedPieceInfo", optionalText(capturedPieceInfo)}};
}

MoveAck MoveAck::fromJson(const Json& json) {
    requireObject(json, "message");
    return MoveAck{boolean(json, "ok").value_or(false), text(json, "reason"), text(json, "roomId"),
                   text(json, "gameId")};
}

RoomStateUpdate RoomStateUpdate::fromJson(const Json& json) {
    requireObject(json, "message");
    RoomStateUpdate u;
    u.status = parseRoomStatus(firstText(json, {"newStatus", "status"}).value_or(QStringLiteral("finding")));
    u.roomId = text(json, "roomId");
    u.players = playerList(json, "players");
    u.timestamp = integer(json, "timestamp");
    return u;
}

RoomRequestEvent RoomRequestEvent::fromJson(const Json& json) {
    requireObject(json, "message");
    RoomRequestEvent e;
    e.fromUserId = text(json, "fromUserId").value_or(QString());
    e.type = text(json, "type");
    e.gameId = text(json, "gameId");
    ignoredText(json, {"toUserId", "fromUsername"});
    ignoredInteger(json, {"timestamp"});
    return e;
}

ReconnectNotification ReconnectNotification::fromJson(const Json& json) {
    requireObject(json, "message");
    ReconnectNotification n;
    n.roomId = text(json, "roomId").value_or(QString());
    n.snapshot = snapshotField(json, "snapshot");
    ignoredText(json, {"message"});
    ignoredInteger(json, {"timestamp"});
    return n;
}

PlayerConnectionEvent PlayerConnectionEvent::fromJson(const Json& json, bool connected) {
    requireObject(json, "message");
    PlayerConnectionEvent e;
    e.connected = connected;
    e.userId = (connected ? firstText(json, {"userId", "odId", "reconnectedPlayerId"})
                          : firstText(json, {"userId", "odId", "disconnectedPlayerId"}))
                   .value_or(QString());
    if (!connected) e.forfeitAt = integer(json, "forfeitAt");
    ignoredText(json, {"roomId", "gameId"});
    ignoredInteger(json, {"timestamp"});
    return e;
}

GameResumedEvent GameResumedEvent::fromJson(const Json& json) {
    requireObject(json, "message");
    GameResumedEvent e;
    e.roomId = text(json, "roomId").value_or(QString());
    e.gameId = text(json, "gameId").value_or(QString());
    e.snapshot = snapshotField(json, "snapshot");
    ignoredText(json, {"rtdbGameId"});
    ignoredInteger(json, {"timestamp"});
    return e;
}

MoveTimeExtensionUpdate MoveTimeExtensionUpdate::fromJson(const Json& json) {
    requireObject(json, "message");
    const Json* data = object(json, "data");
    const Json& m = data ? *data : json;
    MoveTimeExtensionUpdate u;
    u.userId = firstText(m, {"userId", "byUserId"});
    u.color = firstText(m, {"color", "playerColor"}).value_or(QString());
    // The first present key is taken; a non-number there reads as 0 / none.
    u.moveTimeRemainingMs = strictjson::integer(m,
                                                {"moveTimeRemainingMs", "move_time_remaining_ms", "remainingMs",
                                                 "remaining_ms", "timeMs", "time_ms"},
                                                kAnyNumber)
                                .value_or(0);
    if (const auto n = strictjson::integer(m, {"extensionsRemaining", "extensions_remaining"}, kAnyInt))
        u.extensionsRemaining = int(*n);
    ignoredText(m, {"roomId", "gameId"});
    ignoredInteger(m, {"timestamp", "ts"});
    return u;
}

RoomChatMessage RoomChatMessage::fromJson(const Json& json, qint64 receivedAtMs) {
    requireObject(json, "message");
    const Json* data = object(json, "messageData");
    const Json& m = data ? *data : json;
    RoomChatMessage c;
    c.userId = firstText(m, {"userId", "odId"}).value_or(QString());
    c.username = repairUtf16(text(m, "username").value_or(QStringLiteral("Unknown")));
    c.avatar = text(m, "avatar");
    c.message = repairUtf16(firstText(m, {"message", "text"}).value_or(QString()));
    c.timestamp = integer(m, "timestamp").value_or(receivedAtMs);
    c.isSpectator = boolean(m, "isSpectator").value_or(false);
    c.messageType = text(json, "messageType").value_or(QStringLiteral("chat"));
    c.dataType = text(m, "dataType");
    c.remainingSeconds = integer32(m, "remainingSeconds");
    return c;
}

RoomGameResult RoomGameResult::fromJson(const Json& json) {
    requireObject(json, "message");
    RoomGameResult r;
    r.result = text(json, "result").value_or(QStringLiteral("1/2-1/2"));
    r.reason = parseTerminationReason(text(json, "reason").value_or(QString()));
    auto change = [&](const char* key) -> std::optional<int> {
        const auto n = strictjson::integer(json, {key}, kEloChange);
        return n ? std::optional<int>(int(*n)) : std::nullopt;
    };
    r.whiteEloChange = change("whiteEloChange");
    r.blackEloChange = change("blackEloChange");
    auto after = [&](const char* key) -> std::optional<QString> {
        const Json* v = present(json, key);
        return v ? std::optional<QString>(textForm(*v)) : std::nullopt;
    };
    r.whiteEloAfter = after("whiteEloAfter");
    r.blackEloAfter = after("blackEloAfter");
    ignoredText(json, {"roomId", "gameId"});
    return r;
}

std::optional<int> RoomGameResult::eloChangeFor(const QString& color) const {
    return color == QLatin1String("w") ? whiteEloChange : blackEloChange;
}

std::optional<int> RoomGameResult::eloAfterFor(const QString& color) const {
    const auto& kept = color == QLatin1String("w") ? whiteEloAfter : blackEloAfter;
    if (!kept) return std::nullopt;
    const auto n = strictjson::integerFromText(*kept, false);
    if (!n || *n < kIntMin || *n > kIntMax) return std::nullopt;
    return int(*n);
}

GameKind gameKindOf(GameVariant variant) {
    switch (variant) {
    case GameVariant::xiangqiHide: return GameKind::xiangqi_hidden;
    case GameVariant::chess: return GameKind::chess;
    case GameVariant::xiangqi: break;
    }
    return GameKind::xiangqi;
}

TimeType timeTypeOf(TimeMode mode) {
    switch (mode) {
    case TimeMode::bullet: return TimeType::bullet;
    case TimeMode::rapid: return TimeType::rapid;
    case TimeMode::classical: return TimeType::classical;
    case TimeMode::blitz:
    case TimeMode::custom: break;
    }
    return TimeType::blitz;
}

}  // namespace pelvaro
