/*
 * Turns decoded room messages into typed records, and writes some of those records back as JSON.
 * Each fromJson first checks that it was given an object, then pulls its fields through the strict
 * readers with refuseRoom as their refusal, so one badly typed field throws out of the whole nest
 * of records being built. Records nest: RoomSnapshot builds the config, players and game, and the
 * join, reconnect and resume messages build a RoomSnapshot in turn. Status, role and reason words
 * and numeric ids go through lookups that fall back to a fixed value instead of failing. The
 * functions share no changing state, so they can be called in any order.
 */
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
    // Runs before any field lookup. `what` is only a label for the error text: an array given to
    // JoinRoomResult::fromJson yields "message" must be an object, got array.
    if (!json.is_object())
        throw RoomReadError(QStringLiteral("\"%1\" must be an object, got %2")
                                .arg(QString::fromLatin1(what), QString::fromLatin1(json.type_name())));
}

}  // namespace

namespace room_json {

// Declared [[noreturn]], so it must throw on every path; callers go straight on to use the checked
// value and have no branch for a return. It sits outside the unnamed namespaces because the header
// declares it for other code.
void refuseRoom(const std::string& why) { throw RoomReadError(QString::fromStdString(why)); }

}  // namespace room_json

namespace {

using namespace strictjson;
using room_json::refuseRoom;

// Fields a message may carry but nobody reads: their types are still checked.
void ignoredText(const Json& m, std::initializer_list<const char*> keys) {
    // The results are dropped; the calls matter only for the refusal they can raise. Keys are
    // passed one at a time because a list of several would mean aliases of one field, not separate
    // fields.
    for (const char* key : keys) text(m, {key}, refuseRoom);
}
void ignoredInteger(const Json& m, std::initializer_list<const char*> keys) {
    for (const char* key : keys) integer(m, {key}, refuseRoom);
}

// Shared by the rules below and by eloAfterFor, so that a qint64 is known to fit before it is cast
// to int.
constexpr int kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
// "Any number", fractions cut toward zero; anything else reads as none.
constexpr strictjson::IntegerRule kAnyNumber{.fractions = true, .forgiving = true};
constexpr strictjson::IntegerRule kAnyInt{.lo = kIntMin, .hi = kIntMax, .fractions = true, .forgiving = true};
// A rating change as a whole number or its decimal text; anything else reads as none.
constexpr strictjson::IntegerRule kEloChange{
    .lo = kIntMin, .hi = kIntMax, .texts = strictjson::IntegerRule::Texts::digits, .forgiving = true};

// A missing list gives an empty one, while a single bad element refuses the whole message. Message
// order is kept, and playerOf and opponentOf depend on it because they take the first match.
QList<RoomPlayer> playerList(const Json& m, const char* key) {
    QList<RoomPlayer> out;
    if (const Json* players = list(m, {key}, refuseRoom))
        for (const auto& p : *players) {
            // refuseRoom does not return, so RoomPlayer::fromJson is reached only with an object,
            // and the error names the list's own key.
            if (!p.is_object()) refuseRoom(std::string("\"") + key + "\" is not a list of objects");
            out.append(RoomPlayer::fromJson(p));
        }
    return out;
}

// An empty optional is written as an explicit null and not left out, so the written object always
// has the same keys. The readers take null as missing, which brings the empty optional back.
Json optionalText(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }

// Linear search by exact, case-sensitive comparison; the first matching row wins. Several names
// may share one value, which is how the status table folds synonyms together.
template <class E>
E fromTable(const QString& text, std::initializer_list<std::pair<const char*, E>> table, E fallback) {
    for (const auto& [name, value] : table)
        if (text == QLatin1String(name)) return value;
    return fallback;
}

}  // namespace

// ---- Enumerations -----------------------------------------------------------

RoomStatus parseRoomStatus(const QString& text) {
    // Several words fold into one status: "ready" and "do_w" give playing, "rw" gives ended. An
    // unknown word, an empty text or "Ended" with a capital falls back to playing. The readers
    // pass "finding" when the field is missing, so a missing status and an unknown one give
    // different results.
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
    // RoomGameResult passes an empty text when no reason was sent; that matches no row and so ends
    // as checkmate.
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

// The single place that ties variants to ids, since gameVariantFromId searches through it. Ids
// must stay distinct, or the reverse lookup would stop at the wrong variant. The return after the
// switch covers a value outside the enumeration.
int gameVariantId(GameVariant variant) {
    switch (variant) {
    case GameVariant::chess: return 1;
    case GameVariant::xiangqi: return 2;
    case GameVariant::xiangqiHide: return 3;
    }
    return 2;
}

// Tries each variant until its id matches: 3 finds xiangqiHide, 9 finds nothing and gives xiangqi.
// The comparison is made in qint64, so a huge id is not cut down to a valid one first.
GameVariant gameVariantFromId(qint64 id) {
    for (const auto v : enumValues<GameVariant>())
        if (gameVariantId(v) == id) return v;
    return GameVariant::xiangqi;
}

// As with the variants, timeModeFromId inverts this mapping, so a new mode needs its own unused id
// here.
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

// For example 5 gives custom, while 0 matches no mode and gives blitz.
TimeMode timeModeFromId(qint64 id) {
    for (const auto m : enumValues<TimeMode>())
        if (timeModeId(m) == id) return m;
    return TimeMode::blitz;
}

// ---- Records ------------------------------------------------------------------

TimeRemaining TimeRemaining::fromJson(const Json& json) {
    requireObject(json, "timeRemaining");
    // Each side defaults on its own: {"whiteMs": 5000} reads as 5000 for white and 0 for black.
    return TimeRemaining{integer(json, {"whiteMs"}, refuseRoom).value_or(0), integer(json, {"blackMs"}, refuseRoom).value_or(0)};
}

Json TimeRemaining::toJson() const { return Json{{"whiteMs", whiteMs}, {"blackMs", blackMs}}; }

// An empty argument keeps that side's time, so 0 remains a value that can be set on purpose.
TimeRemaining TimeRemaining::copyWith(std::optional<qint64> white, std::optional<qint64> black) const {
    return TimeRemaining{white.value_or(whiteMs), black.value_or(blackMs)};
}

RoomConfig RoomConfig::fromJson(const Json& json) {
    requireObject(json, "room_config");
    RoomConfig c;
    // The fallbacks here repeat the member defaults in the header (id 2 is xiangqi, and blitz for
    // the mode). Keep the two in step: RoomSnapshot leaves its config at the member defaults when
    // room_config is missing, and an empty object should read the same.
    c.gameType = gameVariantFromId(integer(json, {"gameType"}, refuseRoom).value_or(2));
    c.timeMode = timeModeFromId(integer(json, {"timeMode"}, refuseRoom).value_or(2));
    c.baseTimeMs = integer(json, {"baseTimeMs"}, refuseRoom).value_or(300000);
    c.bonusTimeMs = integer(json, {"bonusTimeMs"}, refuseRoom).value_or(2000);
    // A missing limit becomes 60000, but an explicit 0 is kept and means no limit.
    c.moveTimeLimitMs = integer(json, {"moveTimeLimitMs"}, refuseRoom).value_or(60000);
    return c;
}

Json RoomConfig::toJson() const {
    // The enumerations go out as their numeric ids, the form fromJson reads back.
    return Json{{"gameType", gameVariantId(gameType)},
                {"timeMode", timeModeId(timeMode)},
                {"baseTimeMs", baseTimeMs},
                {"bonusTimeMs", bonusTimeMs},
                {"moveTimeLimitMs", moveTimeLimitMs}};
}

RoomPlayer RoomPlayer::fromJson(const Json& json) {
    requireObject(json, "players");
    RoomPlayer p;
    // With both keys present odId wins. With neither the id is empty, and the player is still
    // accepted.
    p.odId = text(json, {"odId", "userId"}, refuseRoom).value_or(QString());
    // Names and chat texts go through repairUtf16; ids do not, and are compared exactly as they
    // were read.
    p.username = repairUtf16(text(json, {"username"}, refuseRoom).value_or(QStringLiteral("Unknown")));
    p.avatar = text(json, {"avatar"}, refuseRoom);
    p.country = text(json, {"country"}, refuseRoom);
    p.elo = integer<int>(json, {"elo"}, refuseRoom).value_or(1000);
    p.rank = integer<int>(json, {"rank"}, refuseRoom).value_or(0);
    p.color = text(json, {"color"}, refuseRoom);
    p.isDisconnected = flag(json, {"isDisconnected"}, refuseRoom).value_or(false);
    p.forfeitAt = integer(json, {"forfeitAt"}, refuseRoom);
    // An explicit isBot decides, even when false. Only without it does gender count: {"gender":
    // "unknown"} is a bot, {"isBot": false, "gender": "unknown"} is not.
    if (const auto bot = flag(json, {"isBot"}, refuseRoom)) {
        p.isBot = *bot;
    } else {
        const Json* gender = field(json, {"gender"});
        // gender is fetched raw, so a value of another type means "not a bot" instead of refusing
        // the message. The is_string test must come before get, which throws on a non-string.
        p.isBot = gender && gender->is_string() && gender->get<std::string>() == "unknown";
    }
    return p;
}

// Writes the first-choice key of each field, never an alias. gender is not written because its
// effect is already held in isBot.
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

// Since none means "keep", a copy can set color and forfeitAt but cannot empty them; setting
// isDisconnected to false leaves forfeitAt as it was.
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
    g.gameId = text(json, {"gameId"}, refuseRoom).value_or(QString());
    g.startFen = text(json, {"startFen"}, refuseRoom).value_or(QString());
    g.currentFen = text(json, {"currentFen"}, refuseRoom).value_or(QString());
    // Without this object both clocks stay at 0; unlike MoveBroadcast, the record does not tell
    // "not sent" from "no time left".
    if (const Json* t = object(json, {"timeRemaining"}, refuseRoom)) g.timeRemaining = TimeRemaining::fromJson(*t);
    // Moves keep their order. Elements are converted by textForm without refuseRoom, so they are
    // not held to the strict text rule the named fields follow.
    if (const Json* moves = list(json, {"moveHistoryUCI"}, refuseRoom))
        for (const auto& m : *moves) g.moveHistoryUCI.append(textForm(m));
    return g;
}

RoomSnapshot RoomSnapshot::fromJson(const Json& json) {
    requireObject(json, "snapshot");
    RoomSnapshot s;
    // Aliases are tried in the order given: a message with gameId "b" and id "a" but no roomId
    // gets "b".
    s.roomId = text(json, {"roomId", "gameId", "id"}, refuseRoom).value_or(QString());
    s.status = parseRoomStatus(text(json, {"status"}, refuseRoom).value_or(QStringLiteral("finding")));
    if (const Json* c = object(json, {"room_config"}, refuseRoom)) s.roomConfig = RoomConfig::fromJson(*c);
    s.players = playerList(json, "players");
    s.spectatorCount = integer<int>(json, {"spectatorCount"}, refuseRoom).value_or(0);
    // The map is assigned only when the object was sent, so "no colours sent" stays distinct from
    // an empty map. Keys are user ids, as colorOf looks them up.
    if (const Json* colors = object(json, {"playerColors"}, refuseRoom)) {
        QMap<QString, QString> map;
        for (const auto& [key, value] : colors->items()) map.insert(QString::fromStdString(key), textForm(value));
        s.playerColors = map;
    }
    if (const Json* g = object(json, {"game"}, refuseRoom)) s.game = RoomGame::fromJson(*g);
    // Called only for its type check: a present value that is not a list refuses the snapshot. The
    // elements are not looked at.
    list(json, {"disconnectedPlayers"}, refuseRoom);
    ignoredInteger(json, {"lastMessageIndex", "gameStartServerMs"});
    return s;
}

// None means either that no colours were sent or that this user is not among them. Only
// playerColors is consulted, not the color held by each RoomPlayer.
std::optional<QString> RoomSnapshot::colorOf(const QString& userId) const {
    if (!playerColors) return std::nullopt;
    const auto it = playerColors->constFind(userId);
    if (it == playerColors->constEnd()) return std::nullopt;
    return *it;
}

// Hands out a copy, so changing the result does not change the snapshot.
std::optional<RoomPlayer> RoomSnapshot::playerOf(const QString& userId) const {
    for (const auto& p : players)
        if (p.odId == userId) return p;
    return std::nullopt;
}

// With players A and B, asking for A gives B. Asking for C, who is not in the list, gives A, so a
// result does not prove that the given user is playing.
std::optional<RoomPlayer> RoomSnapshot::opponentOf(const QString& userId) const {
    for (const auto& p : players)
        if (p.odId != userId) return p;
    return std::nullopt;
}

JoinRoomResult JoinRoomResult::fromJson(const Json& json) {
    requireObject(json, "message");
    JoinRoomResult r;
    r.ok = flag(json, {"ok"}, refuseRoom).value_or(false);
    r.roomId = text(json, {"roomId"}, refuseRoom);
    r.role = parseRoomRole(text(json, {"role"}, refuseRoom).value_or(QStringLiteral("player")));
    if (const Json* s = object(json, {"snapshot"}, refuseRoom)) r.snapshot = RoomSnapshot::fromJson(*s);
    r.message = text(json, {"message", "reason"}, refuseRoom);
    // Being in the room already counts as success once there is a snapshot to show, even if the
    // message said ok: false. Without a snapshot the sent ok stands. This must follow the reading
    // of role and snapshot, since it tests both.
    if (r.role == RoomRole::alreadyJoined && r.snapshot) r.ok = true;
    return r;
}

// Relies on the member defaults: ok stays false, but role stays player, so ok has to be tested
// before role is given any meaning.
JoinRoomResult JoinRoomResult::failed(const QString& message) {
    JoinRoomResult r;
    r.message = message;
    return r;
}

MoveBroadcast MoveBroadcast::fromJson(const Json& json) {
    requireObject(json, "message");
    MoveBroadcast b;
    b.uci = text(json, {"uci"}, refuseRoom).value_or(QString());
    b.nextToMove = text(json, {"nextToMove"}, refuseRoom).value_or(QStringLiteral("w"));
    // Left empty when no clocks were sent, so a receiver can tell that from both sides standing at
    // 0.
    if (const Json* t = object(json, {"timeRemaining"}, refuseRoom)) b.timeRemaining = TimeRemaining::fromJson(*t);
    // ts is consulted only when no timestamp is found. A timestamp of the wrong type therefore
    // refuses the message and does not fall through to ts.
    b.timestamp = field(json, {"timestamp"}) ? integer(json, {"timestamp"}, refuseRoom) : integer(json, {"ts"}, refuseRoom);
    b.roomId = text(json, {"roomId"}, refuseRoom);
    b.gameId = text(json, {"gameId"}, refuseRoom);
    b.capturedPieceInfo = text(json, {"capturedPieceInfo"}, refuseRoom);
    return b;
}

// The time is written under "timestamp" only, whichever of the two keys it was read from.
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
    // Filled by position: the order must match the members ok, reason, roomId, gameId. The last
    // three share one type, so a swap would still compile.
    return MoveAck{flag(json, {"ok"}, refuseRoom).value_or(false), text(json, {"reason"}, refuseRoom), text(json, {"roomId"}, refuseRoom),
                   text(json, {"gameId"}, refuseRoom)};
}

RoomStateUpdate RoomStateUpdate::fromJson(const Json& json) {
    requireObject(json, "message");
    RoomStateUpdate u;
    // newStatus is preferred over status when both are sent.
    u.status = parseRoomStatus(text(json, {"newStatus", "status"}, refuseRoom).value_or(QStringLiteral("finding")));
    u.roomId = text(json, {"roomId"}, refuseRoom);
    // A missing list and an empty one both end up empty here, so an empty list does not prove that
    // the room has no players.
    u.players = playerList(json, "players");
    u.timestamp = integer(json, {"timestamp"}, refuseRoom);
    return u;
}

RoomRequestEvent RoomRequestEvent::fromJson(const Json& json) {
    requireObject(json, "message");
    RoomRequestEvent e;
    e.fromUserId = text(json, {"fromUserId"}, refuseRoom).value_or(QString());
    e.type = text(json, {"type"}, refuseRoom);
    e.gameId = text(json, {"gameId"}, refuseRoom);
    // These values are not kept, yet a toUserId of the wrong type still refuses the request.
    ignoredText(json, {"toUserId", "fromUsername"});
    ignoredInteger(json, {"timestamp"});
    return e;
}

ReconnectNotification ReconnectNotification::fromJson(const Json& json) {
    requireObject(json, "message");
    ReconnectNotification n;
    n.roomId = text(json, {"roomId"}, refuseRoom).value_or(QString());
    // A notification without a snapshot is still readable; the empty optional tells the receiver
    // that it has only the room id.
    if (const Json* s = object(json, {"snapshot"}, refuseRoom)) n.snapshot = RoomSnapshot::fromJson(*s);
    ignoredText(json, {"message"});
    ignoredInteger(json, {"timestamp"});
    return n;
}

PlayerConnectionEvent PlayerConnectionEvent::fromJson(const Json& json, bool connected) {
    requireObject(json, "message");
    PlayerConnectionEvent e;
    e.connected = connected;
    // The last alias depends on the event: a message holding only disconnectedPlayerId gives that
    // id when connected is false, and an empty id when it is true.
    e.userId = (connected ? text(json, {"userId", "odId", "reconnectedPlayerId"}, refuseRoom)
                          : text(json, {"userId", "odId", "disconnectedPlayerId"}, refuseRoom))
                   .value_or(QString());
    // Read only for a lost connection. For a regained one it stays empty and its type is not
    // checked.
    if (!connected) e.forfeitAt = integer(json, {"forfeitAt"}, refuseRoom);
    ignoredText(json, {"roomId", "gameId"});
    ignoredInteger(json, {"timestamp"});
    return e;
}

GameResumedEvent GameResumedEvent::fromJson(const Json& json) {
    requireObject(json, "message");
    GameResumedEvent e;
    e.roomId = text(json, {"roomId"}, refuseRoom).value_or(QString());
    e.gameId = text(json, {"gameId"}, refuseRoom).value_or(QString());
    if (const Json* s = object(json, {"snapshot"}, refuseRoom)) e.snapshot = RoomSnapshot::fromJson(*s);
    ignoredText(json, {"rtdbGameId"});
    ignoredInteger(json, {"timestamp"});
    return e;
}

MoveTimeExtensionUpdate MoveTimeExtensionUpdate::fromJson(const Json& json) {
    requireObject(json, "message");
    const Json* data = object(json, {"data"}, refuseRoom);
    // Binds to one of the two objects without copying. Once data is present the outer fields are
    // not consulted, even for keys data lacks: {"userId": "a", "data": {}} leaves userId empty.
    const Json& m = data ? *data : json;
    MoveTimeExtensionUpdate u;
    u.userId = text(m, {"userId", "byUserId"}, refuseRoom);
    u.color = text(m, {"color", "playerColor"}, refuseRoom).value_or(QString());
    // The first present key is taken; a non-number there reads as 0 / none.
    u.moveTimeRemainingMs = strictjson::integer(m,
                                                {"moveTimeRemainingMs", "move_time_remaining_ms", "remainingMs",
                                                 "remaining_ms", "timeMs", "time_ms"},
                                                kAnyNumber)
                                .value_or(0);
    // Stays empty when the count is missing or not a number, so that differs from 0 extensions
    // left. The limits in kAnyInt make the cast to int fit.
    if (const auto n = strictjson::integer(m, {"extensionsRemaining", "extensions_remaining"}, kAnyInt))
        u.extensionsRemaining = int(*n);
    ignoredText(m, {"roomId", "gameId"});
    ignoredInteger(m, {"timestamp", "ts"});
    return u;
}

RoomChatMessage RoomChatMessage::fromJson(const Json& json, qint64 receivedAtMs) {
    requireObject(json, "message");
    const Json* data = object(json, {"messageData"}, refuseRoom);
    // The chat fields come from messageData when it is there, otherwise from the message itself.
    const Json& m = data ? *data : json;
    RoomChatMessage c;
    c.userId = text(m, {"userId", "odId"}, refuseRoom).value_or(QString());
    c.username = repairUtf16(text(m, {"username"}, refuseRoom).value_or(QStringLiteral("Unknown")));
    c.avatar = text(m, {"avatar"}, refuseRoom);
    c.message = repairUtf16(text(m, {"message", "text"}, refuseRoom).value_or(QString()));
    // Only a missing time is replaced by receivedAtMs; a sent 0 is kept.
    c.timestamp = integer(m, {"timestamp"}, refuseRoom).value_or(receivedAtMs);
    c.isSpectator = flag(m, {"isSpectator"}, refuseRoom).value_or(false);
    // Read from the outer message, not from m: {"messageType": "system", "messageData": {"text":
    // "hi"}} gives the text "hi" with isSystem() true, while a messageType inside messageData has
    // no effect.
    c.messageType = text(json, {"messageType"}, refuseRoom).value_or(QStringLiteral("chat"));
    c.dataType = text(m, {"dataType"}, refuseRoom);
    c.remainingSeconds = integer<int>(m, {"remainingSeconds"}, refuseRoom);
    return c;
}

RoomGameResult RoomGameResult::fromJson(const Json& json) {
    requireObject(json, "message");
    RoomGameResult r;
    // A result that was not sent reads as a draw.
    r.result = text(json, {"result"}, refuseRoom).value_or(QStringLiteral("1/2-1/2"));
    r.reason = parseTerminationReason(text(json, {"reason"}, refuseRoom).value_or(QString()));
    // Uses the forgiving rule, so an unreadable change becomes none and the rest of the result
    // survives. Both 12 and "12" give 12, while 1.5 gives none. The rule's limits keep the cast to
    // int in range.
    auto change = [&](const char* key) -> std::optional<int> {
        const auto n = strictjson::integer(json, {key}, kEloChange);
        return n ? std::optional<int>(int(*n)) : std::nullopt;
    };
    r.whiteEloChange = change("whiteEloChange");
    r.blackEloChange = change("blackEloChange");
    // The new rating is kept as text in whatever form it came, and is turned into a number only in
    // eloAfterFor. An odd value here therefore does not refuse the result.
    auto after = [&](const char* key) -> std::optional<QString> {
        const Json* v = field(json, {key});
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
    // The range test must precede the cast: "1512" gives 1512, but "3000000000" exceeds the
    // largest int, 2147483647, and gives none.
    if (!n || *n < kIntMin || *n > kIntMax) return std::nullopt;
    return int(*n);
}

GameKind gameKindOf(GameVariant variant) {
    // With no default label, compilers that check switches over enumerations can point out a
    // variant added later. Otherwise it would quietly count as xiangqi.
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
    // custom has no time class of its own, so it shares the exit with blitz.
    case TimeMode::blitz:
    case TimeMode::custom: break;
    }
    return TimeType::blitz;
}

}  // namespace pelvaro
