#include "online/live/live_models.h"

#include "core/app_localizations.h"
#include "core/json_reader.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <cmath>

namespace pelvaro {

using namespace room_json;

namespace {

const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// A present value must be an object; missing or null reads as an empty one.
const Json& objectOrEmpty(const Json& m, const char* key) {
    const Json* v = object(m, key);
    return v ? *v : emptyObject();
}

// A present value must be a list of objects.
template <class T>
QList<T> listOf(const Json& m, const char* key) {
    QList<T> out;
    const Json* v = strictjson::list(m, {key}, refuseRoom);
    if (!v) return out;
    for (const Json& item : *v) {
        if (!item.is_object()) throw RoomReadError(QStringLiteral("%1: not an object").arg(QLatin1String(key)));
        out << T::fromJson(item);
    }
    return out;
}

int asInt(qint64 v) { return int(qBound<qint64>(qint64(INT_MIN), v, qint64(INT_MAX))); }

// Numbers that may come as decimals; a text is a wrong type.
std::optional<qint64> number(const Json& m, const char* key) {
    return strictjson::integer(m, {key}, strictjson::IntegerRule{.fractions = true}, refuseRoom);
}

qint64 roundHalfAway(double v) { return qint64(std::round(v)); }

}  // namespace

LivePlayer LivePlayer::fromJson(const Json& json) {
    LivePlayer p;
    p.userId = text(json, "userId").value_or(QString());
    p.name = text(json, "name").value_or(p.name);
    p.elo = asInt(number(json, "elo").value_or(p.elo));
    p.country = text(json, "country").value_or(p.country);
    p.avatar = text(json, "avatar");
    return p;
}

LiveRoomConfig LiveRoomConfig::fromJson(const Json& json) {
    LiveRoomConfig c;
    c.gameType = asInt(number(json, "gameType").value_or(c.gameType));
    c.timeMode = asInt(number(json, "timeMode").value_or(c.timeMode));
    c.baseTimeMs = number(json, "baseTimeMs").value_or(c.baseTimeMs);
    c.bonusTimeMs = number(json, "bonusTimeMs").value_or(c.bonusTimeMs);
    return c;
}

LiveGameInfo LiveGameInfo::fromJson(const Json& json) {
    LiveGameInfo g;
    g.durationMs = number(json, "durationMs").value_or(0);
    g.durationSeconds = number(json, "durationSeconds").value_or(0);
    g.moveCount = asInt(number(json, "moveCount").value_or(0));
    g.phase = text(json, "phase").value_or(g.phase);
    g.currentFen = text(json, "currentFen").value_or(QString());
    return g;
}

LiveRoom LiveRoom::fromJson(const Json& json) {
    LiveRoom r;
    r.roomId = text(json, "roomId").value_or(QString());
    r.roomConfig = LiveRoomConfig::fromJson(objectOrEmpty(json, "roomConfig"));
    r.players = listOf<LivePlayer>(json, "players");
    r.spectatorCount = asInt(number(json, "spectatorCount").value_or(0));
    r.gameInfo = LiveGameInfo::fromJson(objectOrEmpty(json, "gameInfo"));
    return r;
}

ActiveGamesPage ActiveGamesPage::fromJson(const Json& json) {
    ActiveGamesPage page;
    page.rooms = listOf<LiveRoom>(json, "data");
    const Json& meta = objectOrEmpty(json, "meta");
    page.total = asInt(number(meta, "total").value_or(0));
    page.page = asInt(number(meta, "page").value_or(0));
    page.pageSize = asInt(number(meta, "pageSize").value_or(20));
    page.totalPages = asInt(number(meta, "totalPages").value_or(0));
    page.hasMore = boolean(meta, "hasMore").value_or(false);
    page.totalSpectators = asInt(number(meta, "totalSpectators").value_or(0));
    return page;
}

QString liveTimeModeLabel(int timeMode) { return timeModeName(timeMode); }

QString liveTimeControlLabel(const LiveRoomConfig& config) {
    return QStringLiteral("%1+%2 • %3")
        .arg(roundHalfAway(double(config.baseTimeMs) / 60000.0))
        .arg(roundHalfAway(double(config.bonusTimeMs) / 1000.0))
        .arg(liveTimeModeLabel(config.timeMode));
}

bool hasLivePreview(const LiveGameInfo& info) {
    return !info.currentFen.isEmpty() && info.currentFen.contains(u'/');
}

SpectatorGameDetailPlayer SpectatorGameDetailPlayer::fromJson(const Json& json) {
    SpectatorGameDetailPlayer p;
    p.userId = text(json, "user_id").value_or(QString());
    p.username = text(json, "username").value_or(p.username);
    p.avatar = text(json, "avatar");
    p.country = text(json, "country");
    p.elo = asInt(number(json, "elo").value_or(0));
    return p;
}

SpectatorGameDetail SpectatorGameDetail::fromJson(const Json& json) {
    if (!json.is_object()) throw RoomReadError(QStringLiteral("data: not an object"));
    SpectatorGameDetail d;
    text(json, "game_id");
    number(json, "move_count");
    d.gameTypeId = asInt(number(json, "game_type_id").value_or(2));
    d.result = text(json, "result").value_or(d.result);
    d.termination = text(json, "termination").value_or(QString());
    d.uciMoves = strictjson::texts(json, {"uci_moves"}, refuseRoom).value_or(QStringList());
    d.startFen = text(json, "start_fen");
    for (const char* key : {"start_time", "end_time"})
        if (const auto t = text(json, key); t && !QDateTime::fromString(*t, Qt::ISODateWithMs).isValid())
            throw RoomReadError(QStringLiteral("%1: not a date").arg(QLatin1String(key)));
    d.whitePlayer = SpectatorGameDetailPlayer::fromJson(objectOrEmpty(json, "white_player"));
    d.blackPlayer = SpectatorGameDetailPlayer::fromJson(objectOrEmpty(json, "black_player"));
    return d;
}

}  // namespace pelvaro
