#pragma once

#include "devserver/dev_server.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <functional>

namespace devserver {

// The boards of "/api/leaderboard/": ratings of the players with games
// (the auth module's blitz ratings), and good moves (best, excellent and good)
// per day, week and month, counted from the rooms' analysed games and the
// seed. Results per player and game type are the finished games of the
// history module, so History, the statistics, the profile and the board
// count the same games; the profile module reads them too.
class LeaderboardModule {
public:
    explicit LeaderboardModule(DevServer& server);

    struct Results {
        int wins = 0;
        int losses = 0;
        int draws = 0;
        int total() const { return wins + losses + draws; }
    };
    // Seeds results as finished games in the user's history (an hour apart,
    // the newest an hour ago), without moves.
    void addResults(const QString& userId, int gameType, int wins, int losses, int draws);
    // The user's finished games of that type in the history.
    Results resultsOf(const QString& userId, int gameType) const;

    // One analysed game: `good` of its `analysed` moves were best, excellent or good.
    void addAnalysedGame(const QString& userId, int gameType, int good, int analysed, qint64 atMs);

    // "Now" of the periods and reset times (UTC); tests pin it.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    QDateTime now() const { return now_ ? now_().toUTC() : QDateTime::currentDateTimeUtc(); }
    static constexpr int kMinValidGames = 5;
    // The first day of the period holding `now`, and the first day of the next one.
    static QPair<QDate, QDate> periodOf(const QString& period, const QDate& today);

    // Ratings 900–2400, results and good moves for the community's players
    // (p01…p30 of the group seed); three of them under five valid games.
    void seedCommunity();
    // A few games and good moves for one signed-in user.
    void seedUser(const QString& userId);

    // One-shot scripts: the next board reply without its "data" wrapper; the
    // next own-place reply {"success": false, "error"}.
    void unwrapNextBoard() { unwrapNext_ = true; }
    void failNextOwnPlace() { failOwnNext_ = true; }
    // The rating board's order (guests and players without games are not on
    // it); every rank the server names is a place in it.
    QList<QPair<QString, int>> ratingOrder(int gameType) const;

private:
    struct Analysed {
        QString userId;
        int gameType = 2;
        int good = 0;
        int analysed = 0;
        qint64 atMs = 0;
    };
    struct MovesRow {
        QString userId;
        int good = 0;
        int analysed = 0;
        int games = 0;
    };
    HttpReply combined(const RecordedRequest& r, bool mine);
    HttpReply bestMoves(const RecordedRequest& r, const QString& period, bool mine);
    std::optional<QString> bearer(const RecordedRequest& r) const;
    Json playerKeys(const QString& userId) const;
    QList<MovesRow> movesRows(int gameType, const QDate& from, const QDate& to) const;
    Json wrap(const Json& data);

    DevServer& server_;
    std::function<QDateTime()> now_;
    QList<Analysed> analysed_;
    bool unwrapNext_ = false;
    bool failOwnNext_ = false;
};

}  // namespace devserver
