#pragma once

#include "devserver/dev_server.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QObject>

#include <memory>

namespace devserver {

class EngineWorker;

// GET "/api/users/moves" ("gameId"): a finished game's moves with the
// server's move classes and scores, {"success": true, "data": {"start_fen",
// "moves": [{"ply", "move_uci", "quality", "move_score"}]}}. Games: those
// loaded with loadGames / addGame, each classified once by fairy-stockfish
// on a thread of its own (movetime per position; "move_score" in centipawns
// from Red's side after the move, a mate ±10000); the rooms' finished games
// with the classes their room settles; seeded games with their own rows; a
// history game added without rows answers at once with its stored scores and
// no classes; a game of the library (by its library id)
// answers its main line without classes. Hidden-piece games keep the real layout as
// seventh field of "start_fen", move texts carry the revealed letter (a room's
// game its own letters; a face-down piece taken as sixth), and get no classes. Unknown: 404.
class AnalysisModule : public QObject {
public:
    explicit AnalysisModule(DevServer& server);
    ~AnalysisModule() override;

    // {"game_id", "game_type_id", "start_fen", "moves": [texts] or [rows]}; rows
    // given with the game are answered as they are.
    void addGame(const Json& game);
    // A file holding one such game, a list of them or {"games": [...]}.
    bool loadGames(const QString& path, QString* error = nullptr);
    void setClassifyMoveTimeMs(int ms) { moveTimeMs_ = ms; }
    int classifyMoveTimeMs() const { return moveTimeMs_; }
    // Hides the engine (every game answered without classes).
    void setEngineEnabled(bool on) { engineEnabled_ = on; }
    int classifiedGames() const { return classifiedCount_; }

    // The classes of a finished room game from the room's engine scores
    // (none: every move "Good"), unless the game was classified already; the
    // rows kept are the game's one record, and settle returns them.
    Json settle(const QString& gameId, const QList<int>& evals, const QStringList& best);
    // A made-up finished Xiangqi game (hidden-piece when `hidden`) of up to
    // `plies` legal moves from the start, picked by `seed`, with classes and
    // scores drawn from `seed` too; kept as classified and its rows returned.
    Json seedGame(const QString& gameId, bool hidden, int plies, int seed);

    // The reply's scripted forms for the next `times` requests (negative: all).
    enum class Script { none, dataAsList, dataAsOneMove, rowsShuffled, rowsWithoutPly };
    void scriptNext(Script script, int times = 1) {
        script_ = script;
        scriptTimes_ = times;
    }

    // ---- Statistics ----
    // GET "/api/users/{id}/analysis" ("type"): the figures of the signed-in
    // user's finished, classified games of that type (rooms' games are
    // classified on the first request, fixture games carry their rows); GET
    // "/api/users/moves-by-quality" ("quality", "limit", "offset"): that user's
    // moves of one class, newest game first.
    // A finished game with classified rows: {"game_id", "game_type_id",
    // "start_time", "result", "player_color", "player_elo" (before the game),
    // "player_elo_change", "opponent", "start_fen", "rows": [{"ply",
    // "move_uci", "fen_before", "fen_after", "best_move", "quality",
    // "move_score", "score_diff_cp", "side_to_move"}]}; it joins the user's
    // history too.
    void addStatisticsGame(const QString& userId, const Json& game);
    // The fixture's games ({"games": [...]}, each with "days_ago" and
    // "minute" in place of "start_time", counted back from `newest`).
    bool loadStatisticsGames(const QString& userId, const QString& path, const QDateTime& newest,
                             QString* error = nullptr);
    // The development fixture of tests/support/devserver/data/.
    static QString statisticsFixturePath();
    enum class StatsScript { none, dataNotObject, pointWithoutElo, noPagination, badSquares, refusedFen };
    // A server of the old kind: the statistics' filter parameters are ignored.
    void setIgnoreStatisticsFilters(bool ignore) { ignoreStatisticsFilters_ = ignore; }
    void scriptStatistics(StatsScript script, int times = 1) {
        statsScript_ = script;
        statsScriptTimes_ = times;
    }

private:
    struct Game {
        QString id;
        QString startFen;
        bool hidden = false;
        bool chess = false;  // international chess: moves are passed on, not checked
        QStringList moves;
        QList<int> scores;     // the history's own scores, when the game comes from there
        bool engine = true;    // the history's games are answered without the engine
        Json rows;  // filled once classified (or given)
        bool classified = false;
        bool running = false;
        QList<std::function<void(const HttpReply&)>> waiting;
        Json detail = Json::array();  // the statistics' rows (positions, best moves, losses)
        QList<std::function<void()>> onClassified;
    };
    HttpReply userAnalysis(const RecordedRequest& request);
    HttpReply movesByQuality(const RecordedRequest& request);
    // The statistics' filter: a time_type_id (0 any) and a [from, to) span of start times.
    struct StatsFilter {
        int timeTypeId = 0;
        QDateTime from, to;
    };
    Json analysisData(const QString& userId, int gameType, const StatsFilter& filter) const;
    StatsScript takeStatsScript();
    QSet<QString> statsGames_;  // fixture games: counted without an engine pass
    HttpReply moves(const RecordedRequest& request);
    std::shared_ptr<Game> findGame(const RecordedRequest& request, const QString& gameId);
    std::shared_ptr<Game> libraryGame(const QString& gameId);
    void classify(const std::shared_ptr<Game>& game);
    struct Walk {
        QStringList fens, played, texts;
        QList<bool> redMoved;
    };
    static Walk walk(const Game& game);
    // Builds the rows from the engine's scores (rows past them get
    // `unscored` as class) and answers whoever waits; a game already
    // classified keeps its rows.
    void complete(const std::shared_ptr<Game>& game, const Walk& w, const QList<int>& evals,
                  const QStringList& best, const Json& unscored);
    HttpReply replyFor(const Game& game);

    DevServer& server_;
    QHash<QString, std::shared_ptr<Game>> games_;
    std::unique_ptr<EngineWorker> engine_;
    int moveTimeMs_ = 100;
    bool engineEnabled_ = true;
    int classifiedCount_ = 0;
    Script script_ = Script::none;
    int scriptTimes_ = 0;
    StatsScript statsScript_ = StatsScript::none;
    bool ignoreStatisticsFilters_ = false;
    int statsScriptTimes_ = 0;
};

// The classes' counts of one side's rows (white: the odd plies), by label.
QHash<QString, int> qualityCounts(const Json& rows, bool white);

}  // namespace devserver
