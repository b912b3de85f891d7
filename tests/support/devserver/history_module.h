#pragma once

#include "devserver/dev_server.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace devserver {

// The players' finished games: GET "/api/users/history" (pages, newest first,
// filtered by "game_type_id"); the moves of one game are the analysis module's.
// Games come from the rooms that finish and from addGame.
class HistoryModule {
public:
    explicit HistoryModule(DevServer& server);

    // A finished game of that user as the history lists it; "start_time"
    // orders the games (newest first), a missing one counts as now.
    void addGame(const QString& userId, const Json& game);
    QList<Json> games(const QString& userId) const { return games_.value(userId); }
    // Twelve Xiangqi games (standard and hidden-piece) and one chess game,
    // the newest `newest` and one day apart; each a legal game whose moves
    // and classes are the analysis module's and whose record the rooms'
    // game history answers.
    void seedDemoGames(const QString& userId, const QDateTime& newest = QDateTime::currentDateTimeUtc());

    // The classes and scores of the analysed game's rows, into every
    // player's entry of that game.
    void setAnalysis(const QString& gameId, const Json& rows);

    // One-shot answers of the next history reply.
    enum class Script { invalidUtf8Name, dataAsText };
    void scriptNext(Script script) { scripts_.insert(script); }

private:
    HttpReply history(const RecordedRequest& request);
    std::optional<QString> bearerUser(const RecordedRequest& request) const;

    DevServer& server_;
    QHash<QString, QList<Json>> games_;  // user id -> games, newest first
    QSet<Script> scripts_;
};

// The two rows of "quality" (white, black) counted from analysed rows.
Json historyQuality(const Json& rows);

// One finished game in the history's form; `moves` are [score, uci] pairs.
Json historyGame(const QString& gameId, int gameType, const QDateTime& start, const QString& result,
                 const QString& playerColor, int eloChange, const Json& opponent, const Json& moves,
                 const Json& quality = Json::array(), const std::optional<QString>& opening = std::nullopt);

}  // namespace devserver
