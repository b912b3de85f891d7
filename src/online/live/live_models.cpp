/*
 * Turns JSON replies about running and finished games into records and builds the short labels
 * shown for them. Parsing runs top down: a page reads its rooms, a room its config, players and
 * game info, and a finished game its two players. A wrong type at any depth throws up through
 * these levels, so the caller gets a complete record or none. The parsers keep no state between
 * calls.
 */
#include "online/live/live_models.h"

#include "core/app_localizations.h"
#include "core/json_reader.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <cmath>

namespace pelvaro {

using namespace strictjson;
using room_json::refuseRoom;

namespace {

// Returned by reference, so the object must outlive the call, which the function-local static
// ensures. It is an object and not null, so field readers simply find no keys and fall back to
// defaults.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// A present value must be an object; missing or null reads as an empty one.
const Json& objectOrEmpty(const Json& m, const char* key) {
    const Json* v = object(m, {key}, refuseRoom);
    return v ? *v : emptyObject();
}

// A present value must be a list of objects.
template <class T>
QList<T> listOf(const Json& m, const char* key) {
    QList<T> out;
    const Json* v = strictjson::list(m, {key}, refuseRoom);
    if (!v) return out;
    // One bad item gives up the whole list: "players": [{}, 5] throws "players: not an object",
    // and the player already read is dropped.
    for (const Json& item : *v) {
        if (!item.is_object()) throw RoomReadError(QStringLiteral("%1: not an object").arg(QLatin1String(key)));
        out << T::fromJson(item);
    }
    return out;
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
int asInt(qint64 v) { return int(qBound<qint64>(qint64(INT_MIN), v, qint64(INT_MAX))); }

// Numbers that may come as decimals; a text is a wrong type.
constexpr strictjson::IntegerRule kDecimal{.fractions = true};

qint64 roundHalfAway(double v) { return qint64(std::round(v)); }

}  // namespace

// Fallbacks for name, rating and country come from the default-constructed player, so changing the
// struct's initializers changes them here too. The avatar has no fallback and may stay unset.
LivePlayer LivePlayer::fromJson(const Json& json) {
    LivePlayer p;
    p.userId = text(json, {"userId"}, refuseRoom).value_or(QString());
    p.name = text(json, {"name"}, refuseRoom).value_or(p.name);
    p.elo = asInt(strictjson::integer(json, {"elo"}, kDecimal, refuseRoom).value_or(p.elo));
    p.country = text(json, {"country"}, refuseRoom).value_or(p.country);
    p.avatar = text(json, {"avatar"}, refuseRoom);
    return p;
}

LiveRoomConfig LiveRoomConfig::fromJson(const Json& json) {
    LiveRoomConfig c;
    c.gameType = asInt(strictjson::integer(json, {"gameType"}, kDecimal, refuseRoom).value_or(c.gameType));
    c.timeMode = asInt(strictjson::integer(json, {"timeMode"}, kDecimal, refuseRoom).value_or(c.timeMode));
    c.baseTimeMs = strictjson::integer(json, {"baseTimeMs"}, kDecimal, refuseRoom).value_or(c.baseTimeMs);
    c.bonusTimeMs = strictjson::integer(json, {"bonusTimeMs"}, kDecimal, refuseRoom).value_or(c.bonusTimeMs);
    return c;
}

LiveGameInfo LiveGameInfo::fromJson(const Json& json) {
    LiveGameInfo g;
    g.durationMs = strictjson::integer(json, {"durationMs"}, kDecimal, refuseRoom).value_or(0);
    g.durationSeconds = strictjson::integer(json, {"durationSeconds"}, kDecimal, refuseRoom).value_or(0);
    g.moveCount = asInt(strictjson::integer(json, {"moveCount"}, kDecimal, refuseRoom).value_or(0));
    g.phase = text(json, {"phase"}, refuseRoom).value_or(g.phase);
    g.currentFen = text(json, {"currentFen"}, refuseRoom).value_or(QString());
    return g;
}

// An absent roomConfig or gameInfo becomes a record of defaults. The player count is not checked
// here; a tile treats a room with fewer than two as empty.
LiveRoom LiveRoom::fromJson(const Json& json) {
    LiveRoom r;
    r.roomId = text(json, {"roomId"}, refuseRoom).value_or(QString());
    r.roomConfig = LiveRoomConfig::fromJson(objectOrEmpty(json, "roomConfig"));
    r.players = listOf<LivePlayer>(json, "players");
    r.spectatorCount = asInt(strictjson::integer(json, {"spectatorCount"}, kDecimal, refuseRoom).value_or(0));
    r.gameInfo = LiveGameInfo::fromJson(objectOrEmpty(json, "gameInfo"));
    return r;
}

ActiveGamesPage ActiveGamesPage::fromJson(const Json& json) {
    ActiveGamesPage page;
    page.rooms = listOf<LiveRoom>(json, "data");
    // Without meta the counters are 0, the page size is 20 and hasMore is false, even when data
    // holds rooms. The total is taken as reported, not counted from the rooms.
    const Json& meta = objectOrEmpty(json, "meta");
    page.total = asInt(strictjson::integer(meta, {"total"}, kDecimal, refuseRoom).value_or(0));
    page.page = asInt(strictjson::integer(meta, {"page"}, kDecimal, refuseRoom).value_or(0));
    page.pageSize = asInt(strictjson::integer(meta, {"pageSize"}, kDecimal, refuseRoom).value_or(20));
    page.totalPages = asInt(strictjson::integer(meta, {"totalPages"}, kDecimal, refuseRoom).value_or(0));
    page.hasMore = flag(meta, {"hasMore"}, refuseRoom).value_or(false);
    page.totalSpectators = asInt(strictjson::integer(meta, {"totalSpectators"}, kDecimal, refuseRoom).value_or(0));
    return page;
}

QString liveTimeModeLabel(int timeMode) { return timeModeName(timeMode); }

// Dividing as double lets partial units round instead of being cut off: 150000 ms is 2.5 minutes
// and shows as 3, while 20000 ms shows as 0.
QString liveTimeControlLabel(const LiveRoomConfig& config) {
    return QStringLiteral("%1+%2 • %3")
        .arg(roundHalfAway(double(config.baseTimeMs) / 60000.0))
        .arg(roundHalfAway(double(config.bonusTimeMs) / 1000.0))
        .arg(liveTimeModeLabel(config.timeMode));
}

bool hasLivePreview(const LiveGameInfo& info) {
    // The slash is the only sign looked for, so true does not mean the FEN is valid. A text such
    // as "startpos" gives no preview.
    return !info.currentFen.isEmpty() && info.currentFen.contains(u'/');
}

SpectatorGameDetailPlayer SpectatorGameDetailPlayer::fromJson(const Json& json) {
    SpectatorGameDetailPlayer p;
    p.userId = text(json, {"user_id"}, refuseRoom).value_or(QString());
    p.username = text(json, {"username"}, refuseRoom).value_or(p.username);
    p.avatar = text(json, {"avatar"}, refuseRoom);
    p.country = text(json, {"country"}, refuseRoom);
    p.elo = asInt(strictjson::integer(json, {"elo"}, kDecimal, refuseRoom).value_or(0));
    return p;
}

SpectatorGameDetail SpectatorGameDetail::fromJson(const Json& json) {
    if (!json.is_object()) throw RoomReadError(QStringLiteral("data: not an object"));
    SpectatorGameDetail d;
    // These two values are read and dropped. The calls matter for their type check: a wrong type
    // in either still refuses the record.
    text(json, {"game_id"}, refuseRoom);
    strictjson::integer(json, {"move_count"}, kDecimal, refuseRoom);
    d.gameTypeId = asInt(strictjson::integer(json, {"game_type_id"}, kDecimal, refuseRoom).value_or(2));
    d.result = text(json, {"result"}, refuseRoom).value_or(d.result);
    d.termination = text(json, {"termination"}, refuseRoom).value_or(QString());
    d.uciMoves = strictjson::texts(json, {"uci_moves"}, refuseRoom).value_or(QStringList());
    d.startFen = text(json, {"start_fen"}, refuseRoom);
    // Dates are checked but not stored. An absent one passes; a present text that does not parse
    // as an ISO date refuses the whole record.
    for (const char* key : {"start_time", "end_time"})
        if (const auto t = text(json, {key}, refuseRoom); t && !QDateTime::fromString(*t, Qt::ISODateWithMs).isValid())
            throw RoomReadError(QStringLiteral("%1: not a date").arg(QLatin1String(key)));
    d.whitePlayer = SpectatorGameDetailPlayer::fromJson(objectOrEmpty(json, "white_player"));
    d.blackPlayer = SpectatorGameDetailPlayer::fromJson(objectOrEmpty(json, "black_player"));
    return d;
}

}  // namespace pelvaro
