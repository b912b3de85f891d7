/*
 * Turns "engine:task" messages into best-move or analysis replies, and lets tests script what a
 * task gets instead. onTask takes the next script, sends "running", checks the task and posts a
 * search to the worker. The job runs on the worker's thread and queues its answer back to the
 * module's thread, where finish shapes and times the final reply. The script queue and the two
 * lists of waiting replies are touched on the module's thread and carry no lock, so job code must
 * not reach for them directly. Refusals and scripted answers pass through finish too, so delays
 * and holds apply to them as well.
 */
#include "devserver/engine_module.h"

#include "devserver/engine_worker.h"
#include "devserver/ws_module.h"
#include "rules/position.h"
#include "test_env.h"
#include "uci_referee.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace devserver {

namespace {

// Skill Level by opponent level 0..20; the AI opponents' tuning goes here.
// Opponent levels 1..20 spread over fairy-stockfish's whole range (-20..20),
// steeper at the top where a step of skill buys less.
constexpr int kSkillByLevel[21] = {-20, -20, -18, -16, -14, -12, -10, -8, -6, -4, -2,
                                   0,   2,   4,   6,   8,   10,  12,  14,  17, 20};
// Below zero a Skill Level only picks among the four best moves of a full
// search, so levels 1 and 5 played alike (an even match over 200 plies);
// the lowest levels also stop at a shallow depth (0: none).
constexpr int kDepthByLevel[21] = {1, 1, 2, 3, 5};
// Skill for a task that names no level, equal to the table's top entry.
constexpr int kFullStrength = 20;
constexpr int kMaxDepth = 64;
// Bounds "movetime" and "time_limit"; "infinite" and a depth alone get the shorter kCapMs instead.
constexpr int kMaxMoveTimeMs = 60000;
constexpr int kMaxLines = 128;
// What a mate counts as in "evaluation", which is always an integer.
constexpr int kMateCentipawns = 30000;

// A fraction such as 1.5 or a text such as "5" counts as absent, so the caller falls back to its
// default. The clamp comes before the narrowing to int, so 5000000000 becomes 1000000 rather than
// wrapping; callers then apply their own tighter range.
std::optional<int> integerField(const Json& task, const char* key) {
    if (!task.contains(key) || !task[key].is_number_integer()) return std::nullopt;
    return int(std::clamp<qint64>(task[key].get<qint64>(), -1000000, 1000000));
}

// Replies carry the id as text whatever type the task used: "a1" stays a1, the number 7 becomes
// "7", and a missing or null id becomes an empty string.
QString idText(const Json& task) {
    if (!task.contains("client_task_id") || task["client_task_id"].is_null()) return {};
    const Json& id = task["client_task_id"];
    return id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString::fromStdString(id.dump());
}

Json failure(const QString& id, const QString& error) {
    return Json{{"event", "engine:response"},
                {"taskId", id.toStdString()},
                {"status", "failed"},
                {"error", error.toStdString()}};
}

// The FEN the engine may be given, or the reason it may not. The text reaches
// the engine's command line, so it is checked by the rules and written anew.
std::optional<std::string> engineFen(const Json& task, QString* error) {
    if (!task.contains("fen") || !task["fen"].is_string()) {
        *error = QStringLiteral("invalid fen: missing");
        return std::nullopt;
    }
    const std::string fen = task["fen"].get<std::string>();
    // A line break inside the text would end the UCI command and begin another. The cast matters
    // where char is signed: bytes of 0x80 and above would otherwise be negative and be reported as
    // control characters instead of going on to validateFen.
    if (std::any_of(fen.begin(), fen.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        *error = QStringLiteral("invalid fen: control characters");
        return std::nullopt;
    }
    pelvaro::Position position;
    if (const auto problem = position.validateFen(fen)) {
        *error = QStringLiteral("invalid fen: ") + QString::fromStdString(*problem);
        return std::nullopt;
    }
    // toFen below writes out what this call loads, so the position must be filled here even though
    // the text has already passed validateFen.
    if (!position.loadFen(fen)) {
        *error = QStringLiteral("invalid fen");
        return std::nullopt;
    }
    return position.toFen();
}

// A task that names "multipv" gets every line the engine found, best first,
// in the shape analysis pages read; "best_move" keeps it readable for a
// caller that only wants the move. Scores and mates are Red's: the engine's
// (the mover's) are turned round when Black is to move.
Json analysisReply(const QString& id, const testsupport::UciReferee::SearchResult& found, bool blackToMove) {
    // Applied to the numbers written out, not to the ranking, which has to stay in the mover's
    // view to put the mover's best line first.
    const int sign = blackToMove ? -1 : 1;
    Json lines = Json::array();
    int depth = 0;
    // Best first: a search stopped by its time leaves the lines not yet
    // searched at the last depth with older scores, out of order.
    auto rank = [](const testsupport::UciReferee::Info& info) {
        // Mates rank outside the centipawn scores, and nearer ones further out: mate in 3 ranks
        // 999997 and mate in 1 ranks 999999. Being mated in 2 (score -2) ranks -999998, below
        // being mated in 5 at -999995, so the longer defence comes first.
        if (!info.mate) return qint64(info.score);
        return info.score > 0 ? qint64(1000000 - info.score) : qint64(-1000000 - info.score);
    };
    QList<testsupport::UciReferee::Info> ordered = found.lines;
    // Stable, so lines of equal rank keep the order in which the engine gave them.
    std::stable_sort(ordered.begin(), ordered.end(), [&](const auto& a, const auto& b) { return rank(a) > rank(b); });
    for (const auto& info : ordered) {
        // Without a principal variation there is no move to name, and first() below needs a
        // non-empty list.
        if (info.pv.isEmpty()) continue;
        // The reported depth is the deepest among the lines kept; lines cut short by the clock may
        // be shallower.
        depth = std::max(depth, info.depth);
        Json pv = Json::array();
        for (const QString& move : info.pv) pv.push_back(move.toStdString());
        Json line{{"move", info.pv.first().toStdString()}};
        if (info.mate) {
            // Mate in 3 for the mover gives 30000 - 3 = 29997, and being mated in 2 gives -30000 +
            // 2 = -29998. With Black to move both signs turn, so Black mating in 3 reads -29997
            // with "mate_in" -3.
            line["evaluation"] = sign * (info.score > 0 ? kMateCentipawns - info.score : -kMateCentipawns - info.score);
            line["mate_in"] = sign * info.score;
        } else {
            line["evaluation"] = sign * info.score;
        }
        line["principal_variation"] = pv;
        lines.push_back(line);
    }
    // Comes from the engine's own bestmove and not from the first sorted line; the two can differ
    // when a lower Skill Level picks another move.
    const std::string best = found.bestMove.isEmpty() ? "(none)" : found.bestMove.toStdString();
    return Json{{"event", "engine:response"},
                {"taskId", id.toStdString()},
                {"status", "completed"},
                {"result", Json{{"best_move", best}, {"depth", depth}, {"move_variations", lines}}},
                {"bestmove", best}};
}

}  // namespace

// The first limit found wins, in the order infinite, movetime, time_limit, depth. Depth 12 with
// movetime 3000 gives "depth 12 movetime 3000" and a budget of 3000; depth 12 alone gives "depth
// 12 movetime 10000"; an empty task gives "movetime 1000". The move time is the last argument, and
// onTask relies on that when it shortens a search.
QString EngineModule::goArguments(const Json& task, int* budgetMs) {
    const auto depth = integerField(task, "depth");
    const auto movetime = integerField(task, "movetime");
    const bool infinite = task.contains("infinite") && task["infinite"] == true;
    // "time_limit" is in seconds and may be a fraction ("1.5").
    std::optional<int> limitMs;
    // The minimum is taken in double before the cast, so a huge limit cannot overflow int. 1.5
    // becomes 1500; 0.0004 becomes 0 here and is raised to 1 ms below. Zero and negative limits
    // count as absent.
    if (task.contains("time_limit") && task["time_limit"].is_number() && task["time_limit"].get<double>() > 0)
        limitMs = int(std::min(task["time_limit"].get<double>() * 1000.0, double(kMaxMoveTimeMs)));
    int ms = EngineModule::kDefaultMoveTimeMs;
    if (infinite) ms = EngineModule::kCapMs;
    else if (movetime) ms = std::clamp(*movetime, 1, kMaxMoveTimeMs);
    else if (limitMs) ms = std::max(1, *limitMs);
    else if (depth) ms = EngineModule::kCapMs;
    if (budgetMs) *budgetMs = ms;
    QString args;
    // "infinite" drops a depth named beside it, leaving just the move time.
    if (depth && !infinite) args = QStringLiteral("depth %1 ").arg(std::clamp(*depth, 1, kMaxDepth));
    return args + QStringLiteral("movetime %1").arg(ms);
}

EngineModule::EngineModule(DevServer& server) : server_(server), searchDirs_(testenv::fairyStockfishSearchDirs()) {
    // Looked for at construction, so a missing engine is reported before the first task arrives.
    locateEngine();
    server_.ws().onEvent(QStringLiteral("engine:task"),
                         [this](QWebSocket* client, const Json& message) { onTask(client, message); });
}

// The worker goes first: it waits for a running search, whose answer is then
// dropped with this object's posted events.
EngineModule::~EngineModule() { worker_.reset(); }

// Keeps the running engine when the search finds the same program again. On a change the worker is
// dropped, which waits for its running job, and the next task or warmUp makes one for the new
// program.
void EngineModule::locateEngine() {
    const QString found = testenv::findFairyStockfish(searchDirs_);
    if (found == program_ && !found.isEmpty()) return;
    program_ = found;
    worker_.reset();
    if (program_.isEmpty()) std::fprintf(stderr, "pelvaro-devserver: %s\n", kEngineUnavailable);
}

void EngineModule::setSearchDirs(const QStringList& dirs) {
    if (dirs == searchDirs_) return;
    searchDirs_ = dirs;
    // Forgetting the old path makes locateEngine replace the worker even if the new folders lead
    // to the same program.
    program_.clear();
    locateEngine();
}

int EngineModule::skillForLevel(std::optional<int> level) {
    if (!level) return kFullStrength;
    // Levels outside the table take its nearest end: 25 counts as 20 and -3 as 0. Level 10 gives
    // -2.
    return kSkillByLevel[std::clamp(*level, 0, 20)];
}

std::optional<int> EngineModule::depthForLevel(std::optional<int> level) {
    if (!level) return std::nullopt;
    // The entries after the first five are zero, so level 4 stops at depth 5 and level 5 has no
    // depth limit of its own.
    const int depth = kDepthByLevel[std::clamp(*level, 0, 20)];
    return depth > 0 ? std::optional<int>(depth) : std::nullopt;
}

void EngineModule::warmUp(std::function<void()> started) {
    if (!engineAvailable()) {
        if (started) started();
        return;
    }
    // The program and niceness are handed over at creation, so later changes to engineNiceness_ do
    // not reach a worker that already exists.
    if (!worker_) worker_ = std::make_unique<EngineWorker>(program_, engineNiceness_);
    QPointer<EngineModule> self(this);
    // The job needs no work of its own, because post starts the engine before it calls any job.
    // The referee is ignored, so `started` is also called when the engine failed to start.
    worker_->post([self, started](testsupport::UciReferee*) {
        if (started) QMetaObject::invokeMethod(self.data(), [self, started] { if (self) started(); }, Qt::QueuedConnection);
    });
}

void EngineModule::scriptNextTask(const Script& script, int times) {
    // Replies are held again from here on, even if an earlier release let them through.
    if (script.held) heldReleased_ = false;
    // Zero queues nothing. Scripts are used up in the order they were added, and a negative count
    // stays at the front until clearScripts, so scripts queued behind it wait until then.
    if (times != 0) scripts_.append({script, times});
}

EngineModule::Script EngineModule::takeScript() {
    if (scripts_.isEmpty()) return {};
    Queued& next = scripts_.first();
    // Copied before the entry may be removed, since `next` refers into the list. With times 2 the
    // first task leaves 1 and the second reaches 0 and removes it; a negative count is not
    // touched.
    const Script script = next.script;
    if (next.remaining > 0 && --next.remaining == 0) scripts_.removeFirst();
    return script;
}

void EngineModule::onTask(QWebSocket* client, const Json& message) {
    ++tasksReceived_;
    // Taken before the task is looked at, so a task that turns out invalid still uses up one turn
    // of the script.
    const Script script = takeScript();
    if (script.reply == Script::Reply::silent) return;
    const Json task = message.contains("engineTask") && message["engineTask"].is_object() ? message["engineTask"]
                                                                                            : Json::object();
    const QString id = idText(task);
    // The client may disconnect while the search runs; the pointer then becomes null and finish
    // skips the sending.
    QPointer<QWebSocket> socket(client);
    server_.ws().sendTo(client, Json{{"event", "engine:response"}, {"taskId", id.toStdString()}, {"status", "running"}});

    // Scripted answers come before the check for an engine, so tests that use them run on machines
    // without fairy-stockfish.
    if (script.reply == Script::Reply::failed) return finish(socket, id, failure(id, script.error), script);
    if (script.reply == Script::Reply::malformed)
        return finish(socket, id,
                      Json{{"event", "engine:response"},
                           {"taskId", id.toStdString()},
                           {"status", "completed"},
                           {"result", "not a list"}},
                      script);
    if (script.reply == Script::Reply::move) {
        const std::string move = script.move.toStdString();
        return finish(socket, id,
                      Json{{"event", "engine:response"},
                           {"taskId", id.toStdString()},
                           {"status", "completed"},
                           {"result", Json::array({Json{{"move", move}, {"ponder_moves", Json::array()}}})},
                           {"bestmove", move}},
                      script);
    }
    if (!engineAvailable()) return finish(socket, id, failure(id, QString::fromLatin1(kEngineUnavailable)), script);
    const std::string type = task.contains("task_type") && task["task_type"].is_string()
                                 ? task["task_type"].get<std::string>()
                                 : std::string();
    if (type != "best_move")
        return finish(socket, id, failure(id, QStringLiteral("unsupported task_type: ") + QString::fromStdString(type)),
                      script);
    QString problem;
    const auto fen = engineFen(task, &problem);
    if (!fen) return finish(socket, id, failure(id, problem), script);

    int budgetMs = 0;
    QString goArgs = goArguments(task, &budgetMs);
    // Rewrites the tail of the arguments: with a cap of 200, "depth 8 movetime 5000" is cut to
    // "depth 8 " and becomes "depth 8 movetime 200". This comes before the level's depth is added,
    // so that holdMs takes the shortened time.
    if (searchCapMs_ > 0 && budgetMs > searchCapMs_) {
        budgetMs = searchCapMs_;
        goArgs = goArgs.left(goArgs.lastIndexOf(QLatin1String("movetime "))) + QStringLiteral("movetime %1").arg(budgetMs);
    }
    const auto level = integerField(task, "level");
    const int skill = skillForLevel(level);
    // A shallow level still answers after its move time, as a full search would.
    int holdMs = 0;
    // A depth that goArguments kept from the task wins over the level's. Otherwise level 2 with
    // 1000 ms becomes "depth 2 movetime 1000", and holdMs keeps the reply back until those 1000 ms
    // are over.
    if (const auto cap = depthForLevel(level); cap && !goArgs.startsWith(QLatin1String("depth "))) {
        goArgs = QStringLiteral("depth %1 ").arg(*cap) + goArgs;
        holdMs = budgetMs;
    }
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const auto multipv = integerField(task, "multipv");
    if (!worker_) worker_ = std::make_unique<EngineWorker>(program_, engineNiceness_);
    const QString position = QString::fromStdString(*fen);
    // The module outlives every job: its destructor waits for the running one.
    worker_->post([this, socket, id, script, position, goArgs, skill, budgetMs, multipv, holdMs,
                   clock](testsupport::UciReferee* referee) {
        // Read as the job begins, so it covers the queue and, for a first job, starting the
        // engine.
        const qint64 waitedMs = clock->elapsed();
        // Stays -1 when there was no engine to report a time.
        int engineMs = -1;
        Json reply;
        if (!referee) {
            reply = failure(id, QStringLiteral("engine unavailable: fairy-stockfish could not be started"));
        } else if (multipv) {
            // The engine process is shared by all tasks and keeps its options, so the level of the
            // task before would otherwise still hold.
            referee->setOption(QStringLiteral("Skill Level"), QString::number(skill));
            const auto found =
                referee->search(position, goArgs, std::clamp(*multipv, 1, kMaxLines), {}, budgetMs + 10000);
            // The second field of a FEN is the side to move, "w" or "b".
            reply = analysisReply(id, found, position.section(QLatin1Char(' '), 1, 1) == QLatin1String("b"));
            engineMs = found.last.timeMs;
        } else {
            referee->setOption(QStringLiteral("Skill Level"), QString::number(skill));
            const auto found = referee->search(position, goArgs, 1, {}, budgetMs + 10000);
            engineMs = found.last.timeMs;
            Json ponder = Json::array();
            const QStringList& pv = found.last.pv;
            // The moves after the first are given only if this line begins with the chosen move.
            // When a weaker level picks another move, they would be answers to a move that was not
            // played.
            if (!found.bestMove.isEmpty() && !pv.isEmpty() && pv.first() == found.bestMove)
                for (qsizetype i = 1; i < pv.size(); ++i) ponder.push_back(pv[i].toStdString());
            Json result = Json::array();
            if (!found.bestMove.isEmpty())
                result.push_back(Json{{"move", found.bestMove.toStdString()}, {"ponder_moves", ponder}});
            reply = Json{{"event", "engine:response"},
                         {"taskId", id.toStdString()},
                         {"status", "completed"},
                         {"result", result},
                         {"bestmove", found.bestMove.isEmpty() ? "(none)" : found.bestMove.toStdString()}};
        }
        // Leaves out the wait measured above, so the two times add up to the time since arrival.
        const qint64 searchMs = clock->elapsed() - waitedMs;
        // Back to the module's thread, where the socket, the reply lists and the timers are used.
        QMetaObject::invokeMethod(
            this,
            [this, socket, id, reply, script, holdMs, clock, waitedMs, searchMs, engineMs] {
                emit taskTimed(id, waitedMs, searchMs, engineMs);
                // Counted from the task's arrival, so time spent queueing and searching is part of
                // it: a hold of 1000 ms with 300 gone waits 700 more.
                const qint64 left = holdMs - clock->elapsed();
                if (left <= 0) return finish(socket, id, reply, script);
                QTimer::singleShot(int(left), Qt::PreciseTimer, this,
                                   [this, socket, id, reply, script] { finish(socket, id, reply, script); });
            },
            Qt::QueuedConnection);
    });
}

// The last step of a task that gets an answer: reshape or spoil the reply as scripted, then decide
// when it goes out.
void EngineModule::finish(QPointer<QWebSocket> client, const QString& id, Json reply, const Script& script) {
    // Applies to completed "multipv" answers; failures and plain best-move lists lack
    // "move_variations" and go out unchanged.
    if (script.reply == Script::Reply::olderForm && reply.contains("result") && reply["result"].is_object() &&
        reply["result"].contains("move_variations")) {
        Json lines = Json::array();
        for (const Json& v : reply["result"]["move_variations"]) {
            Json ponder = Json::array();
            const Json& pv = v["principal_variation"];
            // Starts at 1 because the first move of the variation is the line's own "move".
            for (std::size_t i = 1; i < pv.size(); ++i) ponder.push_back(pv[i]);
            lines.push_back(Json{{"move", v["move"]}, {"score", v["evaluation"]}, {"ponder_moves", ponder}});
        }
        reply["result"] = lines;
    }
    // Changes the JSON alone; finalReplySent still reports the task's real id, so a test can
    // follow it.
    if (script.reply == Script::Reply::noId) reply.erase("taskId");
    if (script.reply == Script::Reply::foreignId) reply["taskId"] = "foreign-" + std::to_string(++foreignIds_);
    const int copies = script.reply == Script::Reply::repeated ? 2 : 1;
    auto send = [this, client, id, reply, copies] {
        for (int i = 0; i < copies; ++i)
            if (client) server_.ws().sendTo(client, reply);
        emit finalReplySent(id);
        // The list is emptied before its entries run, because each entry comes back to this lambda
        // and would otherwise find itself still waiting. If A waits and B answers, B goes out
        // first and then A, at once or after A's delay.
        for (const auto& held : std::exchange(afterNextReply_, {})) held();
    };
    auto sendInTime = [this, send, delayMs = script.delayMs] {
        // The delay begins when a waiting reply is let go, not when its search ended.
        if (delayMs > 0) QTimer::singleShot(delayMs, this, send);
        else send();
    };
    // A script with both flags is held first, and releaseHeldReplies then sends it without waiting
    // for another reply. Once released, such a task follows afterNextReply instead.
    if (script.held && !heldReleased_) heldReplies_.append(sendInTime);
    else if (script.afterNextReply) afterNextReply_.append(sendInTime);
    else sendInTime();
}

void EngineModule::releaseHeldReplies() {
    // Stays set after this call, so held tasks whose search is still running are not kept back
    // when they reach finish.
    heldReleased_ = true;
    for (const auto& send : std::exchange(heldReplies_, {})) send();
}

}  // namespace devserver

#include "moc_engine_module.cpp"
