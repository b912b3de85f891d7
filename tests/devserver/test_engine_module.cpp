// ctest: run-serial (a best move must come within its move time + 1 s)
// The development server's engine: "engine:task" best-move tasks answered by
// fairy-stockfish, the failures it reports and the replies tests script.
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/engine_module.h"
#include "devserver/room_test_client.h"
#include "rules/position.h"
#include "test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

using devserver::EngineModule;
using devserver::Json;
using devserver::RoomTestClient;
using Reply = EngineModule::Script::Reply;

namespace {

// JSON texts in the tables are written with single quotes.
QString q(const char* text) { return QString::fromUtf8(text).replace('\'', '"'); }

// The usual opening position with Red to move, the default for tasks whose position does not
// matter.
const std::string kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// Has to be a macro, since QSKIP returns from the function it stands in. Under CI it does not
// skip, so a missing engine shows up there as failing checks in the test itself.
#define NEED_FAIRY_STOCKFISH()                                                  \
    do {                                                                        \
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi()) \
            QSKIP("fairy-stockfish is not installed");                          \
    } while (false)

// A listening server with one connected client. Replies pile up for the life of the object, so
// counts and indexes in the tests run over all the tasks sent so far. The client is declared after
// the server and is therefore destroyed first.
struct EngineServer {
    devserver::DevServer server;
    std::unique_ptr<RoomTestClient> client;
    int sent = 0;

    EngineServer() {
        // A constructor cannot report through the test macros, so a failed start ends the run.
        if (!server.listen()) qFatal("cannot listen");
        client = std::make_unique<RoomTestClient>(server, server.auth().addUser("e@x.vn", "pw"));
        if (!client->open()) qFatal("no welcome");
    }
    // Numbers the tasks t1, t2 and so on, overwriting any id the task came with. The server
    // returns the same text as "taskId", so the returned id is what replies are matched by.
    std::string send(Json task) {
        const std::string id = QString("t%1").arg(++sent).toStdString();
        task["client_task_id"] = id;
        client->send(Json{{"event", "engine:task"}, {"engineTask", task}});
        return id;
    }
    QList<Json> replies() const { return client->named("engine:response"); }
    // Everything except "running" counts as final, including a reply without a status, so
    // malformed scripted frames are not lost here.
    QList<Json> finals() const {
        QList<Json> out;
        for (const Json& r : replies())
            if (r.value("status", "") != "running") out << r;
        return out;
    }
    // The number is a total since the connection opened, not a count of new replies: after one
    // answered task, waiting for the next means passing 2.
    bool waitForFinals(int n, int timeoutMs = 20000) {
        return RoomTestClient::waitUntil([&] { return finals().size() >= n; }, timeoutMs);
    }
};

// The move time is in milliseconds. Tests add fields such as "level" or "multipv" to the returned
// object.
Json bestMove(const std::string& fen = kStart, int movetime = 200) {
    return Json{{"engine_type", "pikafish"}, {"task_type", "best_move"}, {"fen", fen}, {"movetime", movetime}};
}

// Judges a move by the project's own rules instead of trusting the engine's word. A position that
// does not load makes every move illegal.
bool legal(const std::string& fen, const std::string& move) {
    pelvaro::Position position;
    if (!position.loadFen(fen)) return false;
    for (const auto& m : position.legalMovesWith({}))
        if (m.coordinateText() == move) return true;
    return false;
}

}  // namespace

class EngineModuleTest : public QObject {
    Q_OBJECT
private slots:
    void bestMoveWithinItsMoveTime() {
        NEED_FAIRY_STOCKFISH();
        EngineServer s;
        // The first task also starts the engine program, which a loaded machine makes slow.
        s.send(bestMove(kStart, 50));
        QVERIFY(s.waitForFinals(1, 20000));
        QElapsedTimer clock;
        clock.start();
        const std::string id = s.send(bestMove(kStart, 500));
        // The 500 ms asked for plus the second of allowance; the elapsed time below is held to the
        // same sum.
        QVERIFY(s.waitForFinals(2, 1500));
        QVERIFY2(clock.elapsed() <= 1500, qPrintable(QString::number(clock.elapsed())));
        const QList<Json> replies = s.replies();
        // Replies 0 and 1 are the first task's "running" and final frames, so index 2 opens the
        // second task. Comparing the whole object also rules out extra fields.
        QCOMPARE(replies[2], (Json{{"event", "engine:response"}, {"taskId", id}, {"status", "running"}}));
        const Json done = s.finals().last();
        QCOMPARE(done["taskId"], Json(id));
        QCOMPARE(done["status"], Json("completed"));
        const std::string move = done["result"][0]["move"];
        QVERIFY2(legal(kStart, move), move.c_str());
        // The move is sent twice, inside the result and at the top level, and both must agree.
        QCOMPARE(done["bestmove"], Json(move));
        QVERIFY(done["result"][0]["ponder_moves"].is_array());
    }

    // The lowest levels stop at a shallow depth but answer after their move
    // time, like every other level.
    void shallowLevelWaitsOutItsMoveTime() {
        NEED_FAIRY_STOCKFISH();
        EngineServer s;
        s.send(bestMove(kStart, 50));
        QVERIFY(s.waitForFinals(1, 20000));
        Json task = bestMove(kStart, 400);
        // Level 1 has a search depth of 1, which is finished long before 400 ms, so the lower
        // bound below fails if the answer is sent as soon as the search ends.
        task["level"] = 1;
        QElapsedTimer clock;
        clock.start();
        s.send(task);
        QVERIFY(s.waitForFinals(2, 5000));
        QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
        const std::string move = s.finals().last()["bestmove"];
        QVERIFY2(legal(kStart, move), move.c_str());
    }

    // Tasks queue for the one engine and are answered in arrival order.
    void tasksInArrivalOrder() {
        NEED_FAIRY_STOCKFISH();
        EngineServer s;
        // Black's king on e9 is in check from the rook on e1, and d9 would face the red king on
        // the open file, so e9f9 is the one legal move. An answer meant for the opening position
        // could not pass here.
        const std::string fen = "4k4/9/9/9/9/9/9/9/4R4/3K5 b - - 0 1";
        const std::string first = s.send(bestMove(kStart, 100));
        // Sent without an engine type or move time, so this also covers a task limited by depth.
        const std::string second = s.send(Json{{"task_type", "best_move"}, {"fen", fen}, {"depth", 4}, {"level", 2}});
        QVERIFY(s.waitForFinals(2));
        QCOMPARE(s.finals()[0]["taskId"], Json(first));
        QCOMPARE(s.finals()[1]["taskId"], Json(second));
        QVERIFY(legal(fen, s.finals()[1]["bestmove"]));
    }

    void refusedTasks_data() {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("error");
        // "x" is no board either, yet the expected error names the task type, so that is what gets
        // judged first.
        QTest::newRow("unsupported task type") << q("{'task_type':'analysis','fen':'x'}")
                                               << "unsupported task_type: analysis";
        QTest::newRow("no task type") << q("{'fen':'x'}") << "unsupported task_type: ";
        // The doubled backslash leaves a JSON escape, which parses to a real line break. The
        // engine reads its commands line by line, so a fen passed on like this would end early and
        // hand it "quit" as the next command.
        QTest::newRow("fen carrying a command") << q("{'task_type':'best_move','fen':'9/9 w\\nquit'}")
                                                << "invalid fen: control characters";
        QTest::newRow("no fen") << q("{'task_type':'best_move'}") << "invalid fen: missing";
    }
    void refusedTasks() {
        QFETCH(QString, task);
        QFETCH(QString, error);
        // Needed although no search runs: without an engine the tasks would fail with the
        // unavailable error instead of these texts.
        NEED_FAIRY_STOCKFISH();
        EngineServer s;
        const std::string id = s.send(Json::parse(task.toStdString()));
        QVERIFY(s.waitForFinals(1));
        // The whole frame is compared, so a refusal carries neither a result nor a best move.
        QCOMPARE(s.finals().first(),
                 (Json{{"event", "engine:response"}, {"taskId", id}, {"status", "failed"}, {"error", error.toStdString()}}));
    }

    void badBoardIsRefusedByTheRules() {
        NEED_FAIRY_STOCKFISH();
        EngineServer s;
        // Three ranks instead of ten, with no control characters, so the refusal has to come from
        // reading the board.
        s.send(bestMove("rnbakabnr/9/9 w - - 0 1"));
        QVERIFY(s.waitForFinals(1));
        // Just the prefix is compared; the reason after it is left open.
        QVERIFY(QString::fromStdString(s.finals().first()["error"]).startsWith("invalid fen: "));
    }

    void withoutFairyStockfishEveryTaskFails() {
        EngineServer s;
        QTemporaryDir empty;
        // An empty directory as the sole place to search hides an engine installed on the machine,
        // so this test runs the same everywhere.
        s.server.engine().setSearchDirs({empty.path()});
        QVERIFY(!s.server.engine().engineAvailable());
        s.send(bestMove());
        // An unsupported type gets the unavailable error too, which shows that the engine is
        // looked for before the task type is judged.
        s.send(Json{{"task_type", "analysis"}, {"fen", kStart}});
        QVERIFY(s.waitForFinals(2));
        for (const Json& reply : s.finals()) {
            QCOMPARE(reply["status"], Json("failed"));
            QCOMPARE(reply["error"], Json(EngineModule::kEngineUnavailable));
        }
    }

    // The "finals" column says how many final replies the scripted task should cause: two for a
    // repeated one, none for a silent one. The enum travels as int and is cast back in the test.
    void scriptedReplies_data() {
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("finals");
        QTest::addColumn<QString>("check");
        QTest::newRow("failed") << int(Reply::failed) << 1 << "failed";
        QTest::newRow("malformed") << int(Reply::malformed) << 1 << "malformed";
        QTest::newRow("no id") << int(Reply::noId) << 1 << "no id";
        QTest::newRow("foreign id") << int(Reply::foreignId) << 1 << "foreign";
        QTest::newRow("repeated") << int(Reply::repeated) << 2 << "repeated";
        QTest::newRow("silent") << int(Reply::silent) << 0 << "silent";
    }
    void scriptedReplies() {
        QFETCH(int, reply);
        QFETCH(int, finals);
        QFETCH(QString, check);
        NEED_FAIRY_STOCKFISH();
        EngineServer s;
        s.server.engine().scriptNextTask({Reply(reply)});
        const std::string id = s.send(bestMove(kStart, 100));
        const std::string next = s.send(bestMove(kStart, 100));  // the script was for one task only
        // Waits for the unscripted second task instead of a number of replies, since that number
        // varies by row. Tasks are answered in order, so by then the first one has had its turn,
        // and silence can be told from slowness.
        QVERIFY(RoomTestClient::waitUntil(
            [&] {
                const QList<Json> done = s.finals();
                return std::any_of(done.begin(), done.end(), [&](const Json& r) { return r.value("taskId", "") == next; });
            },
            20000));
        // Collected by not belonging to the second task, because two of the scripts send no id or
        // a foreign one.
        QList<Json> scripted;
        for (const Json& r : s.finals())
            if (r.value("taskId", "") != next) scripted << r;
        QCOMPARE(int(scripted.size()), finals);
        // The very first frame belongs to the second task, so the silent one was not even
        // announced.
        if (check == "silent") QVERIFY(s.replies().first().value("taskId", "") == next);  // not even "running"
        if (check == "failed") QCOMPARE(scripted[0]["error"], Json("scripted failure"));
        if (check == "malformed") QVERIFY(scripted[0]["result"].is_string());
        if (check == "no id") QVERIFY(!scripted[0].contains("taskId") && scripted[0]["status"] == "completed");
        if (check == "foreign") QCOMPARE(scripted[0]["taskId"], Json("foreign-1"));
        if (check == "repeated") QCOMPARE(scripted[0], scripted[1]);
        // Applies to the failed, malformed and repeated rows, which keep the id the client sent.
        if (check != "silent" && check != "no id" && check != "foreign") QCOMPARE(scripted[0]["taskId"], Json(id));
    }

    void delayedReply() {
        EngineServer s;
        EngineModule::Script script;
        script.reply = Reply::failed;
        // The delay belongs to a scripted failure, so the test needs no engine.
        script.delayMs = 300;
        s.server.engine().scriptNextTask(script);
        QElapsedTimer clock;
        clock.start();
        s.send(bestMove());
        QVERIFY(s.waitForFinals(1));
        // Allows 20 ms under the scripted 300, as timers may fire slightly early.
        QVERIFY(clock.elapsed() >= 280);
    }

    // A scripted move is sent as the engine's, whatever it is, without the engine.
    void scriptedMoveNeedsNoEngine() {
        EngineServer s;
        // A directory that should not exist, so any answer with a move must come from the script
        // and the third task has to fail.
        s.server.engine().setSearchDirs({QDir::tempPath() + "/no-engine-here"});
        EngineModule::Script script;
        script.reply = Reply::move;
        // The king stands on e0 at the start and cannot go two squares, so the move is plainly
        // illegal and must still be passed on unchanged.
        script.move = "e0e2";
        // The second argument is how many tasks the script covers; the third one sent below falls
        // outside it.
        s.server.engine().scriptNextTask(script, 2);
        const std::string id = s.send(bestMove());
        s.send(bestMove());
        s.send(bestMove());  // the engine's own answer again: none here
        QVERIFY(s.waitForFinals(3));
        const QList<Json> done = s.finals();
        // Even a scripted move has the full shape of a completed reply, with an empty list for the
        // expected continuation.
        QCOMPARE(done[0], (Json{{"event", "engine:response"},
                                {"taskId", id},
                                {"status", "completed"},
                                {"result", Json::array({Json{{"move", "e0e2"}, {"ponder_moves", Json::array()}}})},
                                {"bestmove", "e0e2"}}));
        QCOMPARE(done[1]["bestmove"], Json("e0e2"));
        QCOMPARE(done[2]["status"], Json("failed"));
    }

    // The cap shortens what a task asks for, never lengthens it.
    void searchTimeCap() {
        NEED_FAIRY_STOCKFISH();
        EngineServer s;
        // The task below asks for 5000 ms, fifty times the cap, so a search that ignored it would
        // clearly miss the time check.
        s.server.engine().setSearchTimeCapMs(100);
        QElapsedTimer clock;
        clock.start();
        s.send(bestMove(kStart, 5000));
        QVERIFY(s.waitForFinals(1, 15000));
        // Before the 5 s asked: the cap shortened the search.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(legal(kStart, s.finals().first()["bestmove"].get<std::string>()));
    }

    // Analysis pages ask for several lines; each is a legal move of its own
    // with a score, best first, and a mate is named as one.
    void multipleLines() {
        NEED_FAIRY_STOCKFISH();
        EngineServer s;
        Json task = bestMove(kStart, 300);
        // Asking for several lines changes the shape of the result: an object with
        // "move_variations" here, where a plain task gets a list.
        task["multipv"] = 3;
        s.send(task);
        // The rook on a8 holds the rank below the black king on d9, so i0i9 mates. The other
        // rook's check on a9 would give up that rank and let the king step to d8.
        const std::string mateIn1 = "3k5/R8/9/9/9/9/9/9/9/4K3R w - - 0 1";
        Json mate = bestMove(mateIn1, 300);
        mate["multipv"] = 2;
        s.send(mate);
        // The same mate for Black: figures are Red's, so it counts against Red.
        Json blackMate = bestMove("4k3r/9/9/9/9/9/9/9/r8/3K5 b - - 0 1", 300);
        blackMate["multipv"] = 2;
        s.send(blackMate);
        QVERIFY(s.waitForFinals(3));

        // Kept in a local because finals() returns a new list on each call, and the references
        // below point into this one.
        const QList<Json> finals = s.finals();
        const Json& first = finals[0];
        QCOMPARE(first["status"], "completed");
        const Json& lines = first["result"]["move_variations"];
        QCOMPARE(lines.size(), std::size_t(3));
        std::set<std::string> moves;
        for (const Json& line : lines) {
            const std::string move = line["move"].get<std::string>();
            QVERIFY2(legal(kStart, move), move.c_str());
            QVERIFY(line["evaluation"].is_number_integer());
            // The field is absent when no mate was found, not zero or null, so its presence alone
            // tells the two cases apart.
            QVERIFY(!line.contains("mate_in"));
            // The principal variation starts with the line's own move, not with the answer to it.
            QCOMPARE(line["principal_variation"][0].get<std::string>(), move);
            moves.insert(move);
        }
        // A set drops duplicates, so three entries mean three different moves.
        QCOMPARE(moves.size(), std::size_t(3));
        QCOMPARE(first["result"]["best_move"], first["bestmove"]);
        QVERIFY(first["result"]["depth"].get<int>() > 0);

        const Json& best = finals[1]["result"]["move_variations"][0];
        QCOMPARE(best["move"], "i0i9");
        QCOMPARE(best["mate_in"], 1);
        QCOMPARE(best["evaluation"], 29999);
        // Finals come in sending order, so index 2 is Black's mate. Both the mate count and the
        // evaluation turn negative, though Black is the side to move and is winning.
        const Json& blackBest = finals[2]["result"]["move_variations"][0];
        QCOMPARE(blackBest["move"], "i9i0");
        QCOMPARE(blackBest["mate_in"], -1);
        QCOMPARE(blackBest["evaluation"], -29999);
    }

    void levelsAndLimits_data() {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("go");
        QTest::newRow("move time") << q("{'movetime':500}") << "movetime 500";
        // The depth of 30 is dropped here: an infinite task is bounded by time alone.
        QTest::newRow("infinite is capped at 10 s") << q("{'infinite':true,'depth':30}") << "movetime 10000";
        // A depth by itself could take unbounded time, so a time limit is added to it.
        QTest::newRow("depth alone ends within 10 s") << q("{'depth':8}") << "depth 8 movetime 10000";
        QTest::newRow("depth and move time") << q("{'depth':8,'movetime':200}") << "depth 8 movetime 200";
        QTest::newRow("no limit") << "{}" << "movetime 1000";
        // This field is in seconds and may be fractional, unlike the move time: 1.5 becomes 1500
        // ms.
        QTest::newRow("a time limit in seconds") << q("{'time_limit':1.5}") << "movetime 1500";
        QTest::newRow("move time before time limit") << q("{'time_limit':3,'movetime':200}") << "movetime 200";
        // Depth 999 comes down to 64 and the move time to 60000 ms, so a single task cannot hold
        // up the queue for long.
        QTest::newRow("silly numbers are clamped") << q("{'depth':999,'movetime':99999999}")
                                                   << "depth 64 movetime 60000";
        // A value of the wrong type counts as absent, which gives the same 1000 ms as the empty
        // task above.
        QTest::newRow("a move time that is no integer") << q("{'movetime':'fast'}") << "movetime 1000";
    }
    void levelsAndLimits() {
        QFETCH(QString, task);
        QTEST(EngineModule::goArguments(Json::parse(task.toStdString())), "go");
        // A task without a level plays at full skill, the same as level 20.
        QCOMPARE(EngineModule::skillForLevel(std::nullopt), 20);
        // The pinned values from level 1 to 15 rise by two per level, 2 * level - 22, so level 5
        // gives -12. Levels 19 and 20 lie above that line, with 17 and 20 instead of 16 and 18, so
        // one linear formula does not cover the whole range.
        for (const auto& [level, skill] : std::initializer_list<std::pair<int, int>>{
                 {0, -20}, {1, -20}, {2, -18}, {5, -12}, {10, -2}, {11, 0}, {15, 8}, {19, 17}, {20, 20}})
            QCOMPARE(EngineModule::skillForLevel(level), skill);
        // Checks the levels the table leaves out as well: each must be stronger than the one
        // below. It starts at 2 because levels 0 and 1 share -20.
        for (int level = 2; level <= 20; ++level)
            QVERIFY(EngineModule::skillForLevel(level) > EngineModule::skillForLevel(level - 1));
        // Levels beyond 20 stay at the top skill.
        QCOMPARE(EngineModule::skillForLevel(25), 20);
        // Low levels are also held back by search depth, such as 5 for level 4. From level 5 on
        // there is no depth limit, and a missing level has none either.
        for (const auto& [level, depth] : std::initializer_list<std::pair<std::optional<int>, std::optional<int>>>{
                 {std::nullopt, std::nullopt}, {0, 1}, {1, 1}, {2, 2}, {4, 5}, {5, std::nullopt}, {20, std::nullopt}})
            QCOMPARE(EngineModule::depthForLevel(level), depth);
    }
};

QTEST_GUILESS_MAIN(EngineModuleTest)
#include "test_engine_module.moc"
