/*
 * Answers a request for a game's moves with a class and a score per move. findGame looks the game
 * up and keeps it in games_, so later requests share one object. A classified game is answered at
 * once; for any other the reply is deferred while classify replays the moves and, where the engine
 * is used, has every position searched on the worker. The scores come back through a queued call
 * to complete, which builds the rows, sets classified and then releases the waiting replies. Once
 * classified is set, later results for that object are dropped.
 */
#include "devserver/analysis_module.h"

#include "devserver/auth_module.h"
#include "devserver/engine_worker.h"
#include "devserver/history_module.h"
#include "devserver/library_module.h"
#include "devserver/room_module.h"
#include "rules/board_state.h"
#include "rules/position.h"
#include "rules/square.h"
#include "uci_referee.h"

#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <random>

namespace devserver {

namespace {

constexpr const char* kStartFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

std::string s(const QString& t) { return t.toStdString(); }

// A hidden-piece game without a start of its own starts face down, as the client replays it.
QString startOf(const QString& startFen, bool hidden) {
    // A given start wins for both kinds of game; only an empty one selects a default by `hidden`.
    if (!startFen.isEmpty()) return startFen;
    return QString::fromLatin1(hidden ? pelvaro::kHiddenStartFen : kStartFen);
}
// Anything but a string, null included, becomes an empty string, so callers test for emptiness
// instead of the JSON type.
QString q(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

// The loss is in centipawns and each bound belongs to the milder class: 20 is "Excellent", 21 is
// "Good", 250 is "Mistake" and 251 is "Blunder". The engine's own choice is "Best Move" whatever
// the loss says, since two separate searches can disagree a little.
QString moveClass(int loss, bool best) {
    if (best || loss <= 0) return "Best Move";
    if (loss <= 20) return "Excellent";
    if (loss <= 50) return "Good";
    if (loss <= 100) return "Inaccuracy";
    if (loss <= 250) return "Mistake";
    return "Blunder";
}

// Centipawns for the side to move; a mate counts ±10000.
int scoreOf(const testsupport::UciReferee::Info& info) {
    // Of a mate only the sign is used, so near and distant mates weigh the same; a mate score of 0
    // counts as lost for the side to move.
    if (!info.mate) return info.score;
    return info.score > 0 ? 10000 : -10000;
}

// Lower case for every type; walk sets the case by colour. The 0 for other types tells walk to
// append nothing.
char typeLetter(pelvaro::PieceType t) {
    switch (t) {
    case pelvaro::PieceType::chariot: return 'r';
    case pelvaro::PieceType::horse: return 'n';
    case pelvaro::PieceType::elephant: return 'b';
    case pelvaro::PieceType::advisor: return 'a';
    case pelvaro::PieceType::general: return 'k';
    case pelvaro::PieceType::cannon: return 'c';
    case pelvaro::PieceType::soldier: return 'p';
    default: return 0;
    }
}

}  // namespace

AnalysisModule::AnalysisModule(DevServer& server) : server_(server) {
    // The handlers hold a plain `this`, so no request may reach these routes after the module is
    // gone.
    server_.route("GET", "/api/users/moves", [this](const RecordedRequest& r) { return moves(r); });
    server_.route("GET", "/api/users/*/analysis", [this](const RecordedRequest& r) { return userAnalysis(r); });
    server_.route("GET", "/api/users/moves-by-quality", [this](const RecordedRequest& r) { return movesByQuality(r); });
}

// Defined here because the header only forward-declares EngineWorker, and the unique_ptr needs the
// full type to delete it.
AnalysisModule::~AnalysisModule() = default;

void AnalysisModule::addGame(const Json& game) {
    if (!game.is_object()) return;
    auto g = std::make_shared<Game>();
    // A numeric id becomes decimal text, so 42 and "42" name the same game. A game without a
    // usable id is dropped, as nothing could ask for it.
    g->id = game.contains("game_id") && game["game_id"].is_number() ? QString::number(game["game_id"].get<qint64>())
                                                                     : q(game.value("game_id", Json()));
    if (g->id.isEmpty()) return;
    g->startFen = q(game.value("start_fen", Json()));
    // Type 3 is the hidden-piece game; a missing or non-numeric type counts as open.
    g->hidden = game.value("game_type_id", Json(0)).is_number() && game.value("game_type_id", 0) == 3;
    const Json moves = game.value("moves", Json::array());
    bool rows = false;
    for (const Json& m : moves) {
        if (m.is_string()) g->moves << q(m);
        else if (m.is_object()) rows = true;
    }
    // One object among the moves is enough to take the whole array as finished rows. Marking the
    // game classified keeps it from the engine and makes moves() answer directly.
    if (rows) {
        g->rows = moves;
        g->classified = true;
    }
    // A second game with the same id replaces the first in the table; a reply still pending on the
    // old object keeps it alive through its shared_ptr.
    games_.insert(g->id, g);
}

bool AnalysisModule::loadGames(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    // With exceptions off, malformed text gives a discarded value that can be tested, instead of a
    // throw.
    const Json json = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (json.is_discarded()) {
        if (error) *error = path + QStringLiteral(": not JSON");
        return false;
    }
    const Json list = json.is_object() && json.contains("games") ? json["games"] : json;
    if (list.is_array())
        for (const Json& g : list) addGame(g);
    else
        addGame(list);
    // True means that the file was read and parsed; entries without a usable id were skipped by
    // addGame without an error.
    return true;
}

std::shared_ptr<AnalysisModule::Game> AnalysisModule::findGame(const RecordedRequest& request, const QString& gameId) {
    // The table comes first, so a game found earlier keeps its rows, its running flag and its
    // waiting replies. After it come the finished rooms, the player's history and the library;
    // null means that none of them has the id.
    if (auto it = games_.find(gameId); it != games_.end()) return *it;
    Json record = server_.rooms().gameRecord(gameId);
    QStringList moves;
    QList<int> scores;
    QString start;
    bool hidden = false;
    bool chess = false;
    const bool fromRoom = record.is_object();
    if (record.is_object()) {
        for (const Json& m : record.value("uci_moves", Json::array())) moves << q(m);
        start = q(record.value("start_fen", Json()));
        hidden = record.value("game_type_id", 0) == 3;
    } else {
        // The player's own history (games seeded or recorded there).
        const QByteArray header = request.header("Authorization");
        // Without a valid bearer token there is no user, the loop below runs over an empty list
        // and the search goes on to the library.
        const auto user = header.startsWith("Bearer ") ? server_.auth().userForToken(QString::fromUtf8(header.mid(7)))
                                                        : std::nullopt;
        bool found = false;
        for (const Json& g : user ? server_.history().games(user->id) : QList<Json>{}) {
            if (q(g.value("game_id", Json())) != gameId) continue;
            for (const Json& m : g.value("moves", Json::array()))
                if (m.is_array() && m.size() > 1) {
                    moves << q(m[1]);
                    // A history move is a [score, text] pair. A score that is not a number is
                    // stored as 0 instead of being skipped, so that scores[i] still belongs to
                    // moves[i].
                    scores << (m[0].is_number() ? m[0].get<int>() : 0);
                }
            hidden = g.value("game_type_id", 0) == 3;
            chess = g.value("game_type_id", 0) == 1;
            found = true;
            break;
        }
        if (!found) return libraryGame(gameId);
    }
    auto g = std::make_shared<Game>();
    g->id = gameId;
    g->startFen = start;
    g->hidden = hidden;
    g->chess = chess;
    g->moves = moves;
    g->scores = scores;
    // Only room games are sent to the engine; history games show the scores stored with them.
    g->engine = fromRoom;
    games_.insert(gameId, g);
    return g;
}

// A game of the library, by its library id (a whole number): its main line
// from its start position, answered without the engine, for anyone.
std::shared_ptr<AnalysisModule::Game> AnalysisModule::libraryGame(const QString& gameId) {
    bool ok = false;
    const int id = gameId.toInt(&ok);
    // The number must print back to the same text: "007" parses as 7 but is refused, so one
    // library game cannot enter the table under several ids.
    if (!ok || QString::number(id) != gameId) return nullptr;
    const auto& games = server_.library().games();
    const auto it = games.find(id);
    if (it == games.end()) return nullptr;
    auto g = std::make_shared<Game>();
    g->id = gameId;
    g->startFen = it->initialFen;
    g->moves = it->moves;
    g->engine = false;
    games_.insert(gameId, g);
    return g;
}

HttpReply AnalysisModule::moves(const RecordedRequest& request) {
    const QString gameId = request.query.queryItemValue("gameId");
    auto game = findGame(request, gameId);
    if (!game) return HttpReply::json(404, Json{{"success", false}, {"message", "Game not found"}});
    if (game->classified) return replyFor(*game);
    HttpReply reply;
    QPointer<AnalysisModule> self(this);
    reply.deferred = [self, game](std::function<void(const HttpReply&)> done) {
        if (!self) return;
        // The reply joins the waiting list before classify runs. If the game is already being
        // classified, classify returns at once and this reply is sent with the others when that
        // run ends.
        game->waiting.append(std::move(done));
        self->classify(game);
    };
    return reply;
}

HttpReply AnalysisModule::replyFor(const Game& game) {
    Json rows = game.rows;
    Script script = Script::none;
    // A scripted form is used up when a reply is built, not when the request arrives, so a
    // deferred reply takes the script in force at its end. A negative count never runs out.
    if (scriptTimes_ != 0) {
        script = script_;
        if (scriptTimes_ > 0 && --scriptTimes_ == 0) script_ = Script::none;
    }
    // The scripts change the local copy of the rows; the game's own rows stay as they are for the
    // next request.
    if (script == Script::rowsShuffled) {
        std::vector<Json> v(rows.begin(), rows.end());
        std::reverse(v.begin(), v.end());
        rows = Json(v);
    } else if (script == Script::rowsWithoutPly) {
        for (auto& r : rows)
            if (r.is_object()) r.erase("ply");
    }
    const std::string start = s(startOf(game.startFen, game.hidden));
    Json data;
    if (script == Script::dataAsList) data = rows;
    else if (script == Script::dataAsOneMove) data = rows.empty() ? Json::object() : rows[0];
    else data = Json{{"game_id", s(game.id)}, {"start_fen", start}, {"moves", rows}};
    return HttpReply::json(200, Json{{"success", true}, {"data", data}});
}

void AnalysisModule::classify(const std::shared_ptr<Game>& game) {
    // One run per game at a time. Whoever calls during a run must have added its callback already,
    // as nothing else is started for it.
    if (game->running) return;
    game->running = true;
    if (game->chess) {
        // No chess rules here: the moves as recorded, unclassified.
        Json rows = Json::array();
        for (int i = 0; i < game->moves.size(); ++i)
            rows.push_back(Json{{"ply", i + 1}, {"move_uci", s(game->moves[i])}, {"quality", nullptr}, {"move_score", nullptr}});
        game->rows = rows;
        game->classified = true;
        game->running = false;
        QPointer<AnalysisModule> self(this);
        // Queued, so that `done` runs after the handler that registered it has returned, as it
        // does on the engine path.
        QMetaObject::invokeMethod(this, [self, game] {
            if (!self) return;
            // The list is emptied before the calls, so a callback that adds a new entry does not
            // disturb the loop.
            const auto waiting = std::exchange(game->waiting, {});
            for (const auto& done : waiting) done(self->replyFor(*game));
            const auto classified = std::exchange(game->onClassified, {});
            for (const auto& then : classified) then();
        }, Qt::QueuedConnection);
        return;
    }
    const Walk w = walk(*game);
    // Hidden-piece games, games from the history or library, and games without a playable move
    // skip the engine; their rows come from complete with empty score lists.
    const bool useEngine = engineEnabled_ && game->engine && !game->hidden && !w.played.isEmpty();
    QPointer<AnalysisModule> self(this);
    auto finish = [self, game, w](const QList<int>& evals, const QStringList& best) {
        if (self) self->complete(game, w, evals, best, nullptr);
    };
    if (!useEngine) {
        QMetaObject::invokeMethod(this, [finish] { finish({}, {}); }, Qt::QueuedConnection);
        return;
    }
    if (!engine_) engine_ = std::make_unique<EngineWorker>();
    const int movetime = moveTimeMs_;
    // The worker gets copies of the positions and the move time, so it does not read the game or
    // the module's settings from its thread.
    const QStringList fens = w.fens;
    engine_->post([self, fens, finish, movetime](testsupport::UciReferee* referee) {
        QList<int> evals;
        QStringList best;
        // Without a referee both lists stay empty, and the game is answered without classes
        // instead of leaving its requests waiting.
        if (referee) {
            referee->newGame();
            for (const QString& fen : fens) {
                // Every position is searched, the last one included: three moves make four
                // searches, since a move's loss needs the score before it and after it.
                const auto result = referee->search(fen, QStringLiteral("movetime %1").arg(movetime), 1, {}, 10000);
                evals << scoreOf(result.last);
                best << result.bestMove;
            }
        }
        // The results go back through the event loop, so the game is changed on the module's
        // thread and not on the worker's.
        QMetaObject::invokeMethod(
            self.data(), [finish, evals, best] { finish(evals, best); }, Qt::QueuedConnection);
    });
}

// Positions and move texts with our rules, up to the first move they refuse.
AnalysisModule::Walk AnalysisModule::walk(const Game& game) {
    pelvaro::BoardState board(game.hidden, false);
    const QString start = startOf(game.startFen, game.hidden);
    try {
        board.loadFromFen(start, game.hidden);
    } catch (const std::exception&) {
        // An unreadable start falls back to the board's own reset position, so the walk still has
        // a position to begin from.
        board.reset();
    }
    Walk w;
    // fens is one longer than the other lists: fens[i] is the position before move i and fens[i +
    // 1] the one after it.
    w.fens << board.fen();
    for (const QString& m : game.moves) {
        // Read before the move is applied, because applying it passes the turn.
        const bool red = board.isRedToMove();
        if (!pelvaro::applyUciMove(board, m)) break;
        QString text = m.left(4);
        const pelvaro::MoveRecord* last = board.lastMove() ? &*board.lastMove() : nullptr;
        // The room's letters name what its dealt pieces turned up as.
        if (game.hidden && m.size() > 4) {
            text = m;
        } else if (game.hidden && last && (last->revealedType || last->capturedRevealedType)) {
            // The mover's letter is written even when only the captured piece turned up, so that
            // the captured letter stays in sixth place. Red letters are upper case and black ones
            // lower: a red piece turning up as a horse and taking a face-down cannon adds "Nc" to
            // the four square characters.
            const char c = typeLetter(last->revealedType.value_or(last->pieceType));
            if (c) text += red ? QChar(c).toUpper() : QChar(c);
            // A face-down piece taken turns up too.
            if (c && last->capturedRevealedType)
                if (const char v = typeLetter(*last->capturedRevealedType)) text += red ? QChar(v) : QChar(v).toUpper();
        }
        w.played << m.left(4);
        w.texts << text;
        w.redMoved << red;
        w.fens << board.fen();
    }
    return w;
}

void AnalysisModule::complete(const std::shared_ptr<Game>& game, const Walk& w, const QList<int>& evals,
                              const QStringList& best, const Json& unscored) {
    // settle can finish a game while its engine search is still under way; the search's later
    // result then stops here and the rows already given out stay valid.
    if (game->classified) return;
    Json rows = Json::array();
    Json detail = Json::array();
    for (int i = 0; i < w.texts.size(); ++i) {
        Json row{{"ply", i + 1}, {"move_uci", s(w.texts[i])}, {"quality", unscored}, {"move_score", nullptr}};
        // A move is scored only when the position after it has a score too: with two scores, only
        // the first move gets a class.
        if (i + 1 < evals.size()) {
            // Both scores are for the side to move, which changes with the move, so their sum is
            // the loss: 50 before and -20 for the opponent after give 30, a "Good" move.
            const int loss = evals[i] + evals[i + 1];
            row["quality"] = s(moveClass(loss, best.value(i) == w.played[i]));
            // The position after the move, from Red's side.
            row["move_score"] = w.redMoved[i] ? -evals[i + 1] : evals[i + 1];
            // Only scored moves enter detail; the statistics leave a game without any out of the
            // accuracy figures.
            detail.push_back(Json{{"ply", i + 1},
                                  {"move_uci", s(w.played[i])},
                                  {"fen_before", s(w.fens[i])},
                                  {"fen_after", s(w.fens[i + 1])},
                                  {"best_move", best.value(i).isEmpty() ? Json(nullptr) : Json(s(best.value(i)))},
                                  {"quality", row["quality"]},
                                  {"move_score", row["move_score"]},
                                  {"score_diff_cp", std::max(0, loss)},
                                  {"side_to_move", w.redMoved[i] ? "w" : "b"}});
        } else if (i < game->scores.size())
            row["move_score"] = game->scores[i];
        rows.push_back(row);
    }
    game->rows = rows;
    game->detail = detail;
    game->classified = true;
    game->running = false;
    ++classifiedCount_;
    // The rows, detail and flags are set before this point because the callbacks read them:
    // replyFor takes the rows and the statistics take detail.
    const auto waiting = std::exchange(game->waiting, {});
    for (const auto& done : waiting) done(replyFor(*game));
    const auto classified = std::exchange(game->onClassified, {});
    for (const auto& then : classified) then();
}

Json AnalysisModule::settle(const QString& gameId, const QList<int>& evals, const QStringList& best) {
    const auto g = findGame(RecordedRequest{}, gameId);
    if (!g) return Json::array();
    // This runs in the call itself, without the engine. When some scores are given but too few,
    // the moves past them get a null class instead of "Good".
    complete(g, walk(*g), evals, best, evals.isEmpty() ? Json("Good") : Json(nullptr));
    return g->rows;
}

Json AnalysisModule::seedGame(const QString& gameId, bool hidden, int plies, int seed) {
    static const char* classes[] = {"Best Move", "Excellent", "Good", "Best Move", "Good", "Inaccuracy",
                                    "Excellent", "Mistake", "Good", "Blunder", "Brilliant", "Book Move"};
    auto g = std::make_shared<Game>();
    g->id = gameId;
    g->hidden = hidden;
    g->engine = false;
    pelvaro::BoardState board(hidden, false);
    try {
        board.loadFromFen(startOf({}, hidden), hidden);
    } catch (const std::exception&) {
        board.reset();
    }
    // The generator's sequence is fixed by the C++ standard, and the plain remainder below avoids
    // a library distribution whose results may differ, so a seed gives the same picks everywhere.
    std::mt19937 pick(quint32(seed) * 7919u + 17u);
    for (int k = 0; k < plies; ++k) {
        const pelvaro::Side side = board.isRedToMove() ? pelvaro::Side::red : pelvaro::Side::black;
        QStringList legal;
        for (const auto& [square, piece] : board.pieceEntries()) {
            if (!piece || piece->side != side) continue;
            for (const auto& to : board.legalTargetsFor(square))
                legal << QString::fromStdString(pelvaro::squareToCoordinate(square) + pelvaro::squareToCoordinate(to));
        }
        // A side without a legal move ends the game early, so there may be fewer rows than
        // `plies`.
        if (legal.isEmpty()) break;
        const QString move = legal[int(pick() % quint32(legal.size()))];
        if (!pelvaro::applyUciMove(board, move)) break;
        g->moves << move;
    }
    const Walk w = walk(*g);
    Json rows = Json::array();
    for (int i = 0; i < w.texts.size(); ++i) {
        // A swinging evaluation, from Red's side.
        const int cp = int(std::lround(180 * std::sin(i * 0.35 + seed)));
        // Steps of five through twelve labels reach each label once in twelve moves; with seed 1
        // the third move has index (2 * 5 + 1) % 12 = 11, "Book Move". The seed must be zero or
        // more, or the index could be negative.
        rows.push_back(Json{{"ply", i + 1},
                            {"move_uci", s(w.texts[i])},
                            {"quality", classes[(i * 5 + seed) % 12]},
                            {"move_score", cp}});
    }
    // detail stays empty, so a seeded game answers moves() but adds nothing to the move
    // statistics.
    g->rows = rows;
    g->classified = true;
    games_.insert(gameId, g);
    return rows;
}

QHash<QString, int> qualityCounts(const Json& rows, bool white) {
    QHash<QString, int> counts;
    if (!rows.is_array()) return counts;
    // Sides are told apart by place in the array, not by "ply": index 0 is ply 1. The rows must
    // therefore be in game order with the first side's move in front.
    for (std::size_t i = white ? 0 : 1; i < rows.size(); i += 2) {
        const Json& r = rows[i];
        if (r.is_object() && r.value("quality", Json()).is_string()) ++counts[q(r["quality"])];
    }
    return counts;
}

}  // namespace devserver

