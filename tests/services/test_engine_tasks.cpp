// Engine tasks over a real WebSocket session and the development server: the
// request frame, the matching of replies, time-outs and disposal; then the
// UCI wrapper in task mode against the server's engine.
#include "devserver/dev_server.h"
#include "devserver/engine_module.h"
#include "devserver/ws_module.h"
#include "core/local_store.h"
#include "core/structured_logger.h"
#include "core/timeout_exception.h"
#include "rules/position.h"
#include "rules_log_capture.h"
#include "services/app_config_service.h"
#include "services/engine_tasks.h"
#include "services/network_providers.h"
#include "services/system_event_router.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "test_env.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using devserver::DevServer;
using devserver::EngineModule;

namespace {

// JSON texts in the tables are written with single quotes.
QString q(const char* text) { return QString::fromUtf8(text).replace('\'', '"'); }

// The xiangqi start position. Tasks carry it by default, and legalAtStart() loads the same text to
// judge the engine's moves.
const std::string kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// On a developer's machine a missing engine skips the test; in CI the test goes on and fails. The
// skip returns from the function it stands in, so the macro belongs directly in a test function.
#define NEED_FAIRY_STOCKFISH()                                                  \
    do {                                                                        \
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi()) \
            QSKIP("fairy-stockfish is not installed");                          \
    } while (false)

// Hands out one token at once. It has to be the text that Session allows on the server.
class FixedToken : public AccessTokenSource {
public:
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(QString("tok-engine")); }
};

// A task without an id, so request() has to make one unless the test sets its own.
Json bestMoveTask(const std::string& fen = kStart) {
    return Json{{"engine_type", "pikafish"}, {"task_type", "best_move"}, {"fen", fen}};
}

// Waits while running the event loop, since replies and timers are handled in this same thread.
// False means that the time ran out.
template <typename T>
bool settle(const QFuture<T>& future, int timeoutMs = 3000) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// The failure's message, "" when the future completed.
QString failureOf(QFuture<Json> future) {
    // Both calls rethrow the stored failure. Waiting on an unfinished future would block the
    // thread that delivers its reply, so call this on finished ones.
    try {
        future.waitForFinished();
        future.result();
        return {};
    } catch (const TimeoutException& e) {
        // The count is in microseconds: 150000 divided by 1000 gives 150, the milliseconds passed
        // to request().
        return "timeout:" + e.message() + ":" + QString::number(e.duration().count() / 1000);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

bool legalAtStart(const QString& move) {
    // A fresh position each time, so an earlier check cannot influence this one.
    Position position;
    position.loadFen(kStart);
    for (const Move& m : position.legalMovesWith({}))
        if (QString::fromStdString(m.coordinateText()) == move) return true;
    return false;
}

// A WebSocket session to a development server, the hub and the service.
struct Session {
    // The order of these members matters, as they are destroyed from last to first: the service
    // goes before the router and the repo, the repo before its connection, config and token
    // source, and the server last.
    DevServer server;
    FixedToken tokens;
    AppConfigService config{nullptr, {}};
    std::unique_ptr<WsConnection> connection;
    std::unique_ptr<WsRepo> repo;
    SystemEventRouter router;
    std::unique_ptr<EngineTaskService> service;
    QStringList logs;  // the "EngineTask" lines
    // Read again in connectNow(), to decide whether the engine must be started first.
    bool engineAnswers_;
    LogSink previousSink;

    // The server's engine keeps quiet unless asked to answer, so tests play the server.
    explicit Session(bool engineAnswers = false) : engineAnswers_(engineAnswers) {
        // A test macro cannot end a constructor's caller, so a failed listen aborts the program.
        if (!server.listen(0)) qFatal("no port");
        server.ws().allowToken("tok-engine");
        // The silence must outlast one task, because some tests have two pending and answer them
        // by hand.
        if (!engineAnswers) server.engine().scriptNextTask({EngineModule::Script::Reply::silent}, -1);
        connection = std::make_unique<WsConnection>(server.wsUrl(), QString());
        repo = std::make_unique<WsRepo>(connection.get(), [this] { return &tokens; }, &config, [] {});
        // Replies travel from the connection through the repo and this router to the service.
        router.attach(repo.get());
        service = std::make_unique<EngineTaskService>(repo.get(), &router);
        // Keeps the text after the tag, so tests compare from "EngineTaskService:" on. The sink is
        // shared by the whole program, hence the old one is remembered.
        previousSink = setLogSink([this](const QString& line) {
            if (line.contains("[EngineTask] ")) logs << line.section("[EngineTask] ", 1);
        });
    }
    ~Session() {
        // The service goes first, so that lines it logs while ending still land here. The sink
        // refers to this session and must be replaced before the list of lines is gone.
        service.reset();
        setLogSink(previousSink);
    }
    // Connected, and an answering engine started: its start on a loaded
    // machine is no part of a task's time.
    bool connectNow() {
        // Shared, since the warm-up may call back after the wait below has given up. A silent
        // engine counts as warm from the start.
        auto warm = std::make_shared<bool>(!engineAnswers_);
        if (engineAnswers_) server.engine().warmUp([warm] { *warm = true; });
        // The outer optional tells whether the callback has come, the inner one holds an error.
        // Connected means an outer value with an empty inner one.
        std::optional<std::optional<QString>> result;
        repo->connect("tok-engine", [&](std::optional<QString> e) { result = e; });
        return QTest::qWaitFor([&] { return result.has_value() && *warm; }, 30000) && !result->has_value();
    }
    QList<Json> taskFrames() {
        QList<Json> out;
        // Built anew at each call, in the order in which the server received the frames.
        for (const auto& r : server.ws().receivedNamed("engine:task")) out << r.message;
        return out;
    }
    bool waitForFrames(int n) {
        // Frames cross a real socket, so the list can still be empty right after request()
        // returns.
        return QTest::qWaitFor([&] { return taskFrames().size() >= n; }, 3000);
    }
    // Sends a frame as the server would; the test's own session is the one client.
    void reply(const Json& message) { server.ws().sendToAll(message); }
    bool logged(const QString& text) const {
        // A part of a line is enough, so tests can leave out payloads.
        return std::any_of(logs.begin(), logs.end(), [&](const QString& l) { return l.contains(text); });
    }
    bool waitForLog(const QString& text) {
        return QTest::qWaitFor([&] { return logged(text); }, 3000);
    }
};

// Needs an id stored as text, which request() sees to; a number here would throw.
QString idOf(const Json& task) { return QString::fromStdString(task["client_task_id"].get<std::string>()); }

}  // namespace

// Tests of reply handling keep the server's engine silent and write the frames themselves with
// Session::reply(). Those of the UCI wrapper use Session(true), where the server's engine answers
// for real or follows a script. A check that something did not happen is made after a log line or
// a short wait, because before the frame arrives it would prove nothing.
class EngineTasksTest : public QObject {
    Q_OBJECT
    QTemporaryDir store_;

private slots:
    // Runs before the other tests and sends default stores to a temporary folder, away from the
    // user's own files.
    void initTestCase() { LocalStore::setDefaultDirectory(store_.path()); }

    void requestFrameIsTheTaskWithItsId() {
        Session s;
        QVERIFY(s.connectNow());
        Json task = bestMoveTask();
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        auto reply = s.service->request(task);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        // The caller's object carries the id now, the epoch milliseconds as text.
        QVERIFY(task["client_task_id"].is_string());
        const qint64 id = idOf(task).toLongLong();
        // The id lies between the two clock readings. The 5 spare leaves room for an id that runs
        // ahead of the clock because its millisecond is taken.
        QVERIFY2(id >= before && id <= after + 5, qPrintable(idOf(task)));
        QVERIFY(s.waitForFrames(1));
        const Json expected{{"event", "engine:task"},
                            {"engineTask",
                             {{"engine_type", "pikafish"},
                              {"task_type", "best_move"},
                              {"fen", kStart},
                              {"client_task_id", idOf(task).toStdString()}}}};
        // Comparing the dumps shows that nothing else is sent: the event, the caller's members and
        // the id.
        QCOMPARE(QString::fromStdString(s.taskFrames().first().dump()), QString::fromStdString(expected.dump()));
        QVERIFY(s.logged("EngineTaskService: request() called | taskId=" + idOf(task) + " | wsConnected=true"));
        QVERIFY(s.logged("EngineTaskService: Sending engine task via WebSocket | payload="));
        QVERIFY(!reply.isFinished());
    }

    void givenIdIsSentAsTextAndMatched() {
        Session s;
        QVERIFY(s.connectNow());
        Json task = bestMoveTask();
        task["client_task_id"] = 42;
        auto reply = s.service->request(task);
        // The number is turned into text in the caller's object too, so the caller compares the
        // same id as the server.
        QCOMPARE(task["client_task_id"], Json("42"));
        QVERIFY(s.waitForFrames(1));
        QCOMPARE(s.taskFrames().first()["engineTask"]["client_task_id"], Json("42"));
        // An empty result is still a result; the completed status ends the task.
        s.reply({{"event", "engine:response"}, {"taskId", "42"}, {"status", "completed"}, {"result", Json::array()}});
        QVERIFY(settle(reply));
        QCOMPARE(reply.result()["taskId"], Json("42"));
    }

    void intermediateStatusThenFinal() {
        Session s;
        QVERIFY(s.connectNow());
        Json task = bestMoveTask();
        auto reply = s.service->request(task);
        const std::string id = task["client_task_id"];
        s.reply({{"event", "engine:response"}, {"taskId", id}, {"status", "running"}});
        // Waiting for the line makes sure that the frame has been handled. Without it the next
        // check would pass simply because nothing had arrived.
        QVERIFY(s.waitForLog("EngineTaskService: Intermediate status for taskId=" + idOf(task) + " | status=running"));
        QVERIFY(!reply.isFinished());
        QCOMPARE(s.service->pendingCount(), 1);
        // The status is in capitals and must still count as final. The nested braces make a list
        // with one object in it.
        s.reply({{"event", "engine:response"},
                 {"taskId", id},
                 {"status", "COMPLETED"},
                 {"engineType", "pikafish"},
                 {"result", {{{"move", "h2e2"}}}}});
        QVERIFY(settle(reply));
        const Json got = reply.result();
        // What the caller gets is not the raw frame: members such as engineType are left out.
        QVERIFY(!got.contains("engineType"));
        QCOMPARE(got["result"][0]["move"], Json("h2e2"));
        QCOMPARE(s.service->pendingCount(), 0);
        QVERIFY(s.logged("EngineTaskService: Completing task=" + idOf(task) + " | hasResult=true"));
    }

    // Which pending task a reply completes. "T0"/"T1" stand for the ids of the
    // first and second pending task.
    void replyBinding_data() {
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("completes");  // index of the completed task, -1: none
        QTest::addColumn<QString>("log");
        // An outcome is enough: a result completes the task even if no status comes with it.
        QTest::newRow("result without status") << 1 << q("{'client_task_id':'T0','result':{'x':1}}") << 0
                                               << "Completing task=T0 | hasResult=true";
        QTest::newRow("neither status nor outcome stays pending") << 1 << q("{'client_task_id':'T0'}") << -1
                                                                  << "Intermediate status for taskId=T0 | status=";
        // With one task pending there is no doubt whom the reply is for, so an unknown id is
        // accepted.
        QTest::newRow("foreign id binds to the single task") << 1 << q("{'taskId':'other','status':'completed'}")
                                                             << 0 << "Fallback binding taskId=other to pending=T0";
        // With two pending, a guess could complete the wrong task, so the reply is dropped.
        QTest::newRow("foreign id with two pending is dropped")
            << 2 << q("{'taskId':'other','status':'completed'}") << -1 << "Unknown taskId=other with 2 pending tasks";
        // An error is an outcome too. The future then holds the failed reply as its result and
        // does not throw, which the last check of the test relies on.
        QTest::newRow("no id with an outcome binds to the single task") << 1 << q("{'status':'failed','error':'x'}")
                                                                        << 0 << "No taskId but found result/data/error";
        QTest::newRow("no id with two pending is dropped")
            << 2 << q("{'status':'failed','error':'x'}") << -1 << "engine:response missing taskId";
        // Both ids are tried: srv-9 matches nothing, T1 does. The log still shows the server's id.
        QTest::newRow("client_task_id names ours when taskId is the server's")
            << 2 << q("{'taskId':'srv-9','client_task_id':'T1','status':'done'}") << 1 << "Completing task=srv-9";
        // T0 stands without quotes, so after the replacement the id is a JSON number that has to
        // match the text id.
        QTest::newRow("status compared without case, number ids as text") << 1 << q("{'taskId':T0,'status':'Ok'}")
                                                                           << 0 << "Completing task=T0";
    }
    void replyBinding() {
        QFETCH(int, pending);
        QFETCH(QString, reply);
        QFETCH(int, completes);
        QFETCH(QString, log);
        Session s;
        QVERIFY(s.connectNow());
        QList<QFuture<Json>> futures;
        QStringList ids;
        for (int i = 0; i < pending; ++i) {
            Json task = bestMoveTask();
            futures << s.service->request(task);
            ids << idOf(task);
        }
        // The ids exist only after the requests, so the placeholders in the reply and in the
        // expected line are filled in here.
        for (int i = 0; i < ids.size(); ++i) {
            reply.replace(QString("T%1").arg(i), ids[i]);
            log.replace(QString("T%1").arg(i), ids[i]);
        }
        Json message = Json::parse(reply.toStdString());
        message["event"] = "engine:response";
        s.reply(message);
        // Also tells when a dropped reply has been handled, as no future finishes then.
        QVERIFY2(s.waitForLog(log), qPrintable(s.logs.join('\n')));
        QTest::qWait(20);
        // Checks each future both ways, so completing the wrong task fails as surely as completing
        // none.
        for (int i = 0; i < pending; ++i) QCOMPARE(futures[i].isFinished(), i == completes);
        const bool fallback = log.startsWith("Fallback") || log.startsWith("No taskId");
        if (fallback)  // bound to that task, whatever id the server wrote
            QCOMPARE(futures[completes].result()["client_task_id"], Json(ids[completes].toStdString()));
    }

    // A late or repeated reply of one of our own finished tasks never
    // completes the task that is pending now.
    void replyOfAFinishedTaskIsDropped() {
        Session s;
        QVERIFY(s.connectNow());
        Json first = bestMoveTask();
        auto a = s.service->request(first);
        const Json answer{{"event", "engine:response"}, {"taskId", first["client_task_id"]}, {"status", "completed"}};
        s.reply(answer);
        QVERIFY(settle(a));
        Json late = bestMoveTask();
        // The server stays silent, so this task ends by its 50 ms limit and its id becomes a
        // finished one.
        auto timedOut = s.service->request(late, 50);
        QVERIFY(settle(timedOut));
        Json second = bestMoveTask();
        auto b = s.service->request(second);
        // One task is pending now, which is just when a foreign id would be bound to it. Ids of
        // finished tasks must be recognised before that.
        s.reply(answer);  // repeated
        s.reply({{"event", "engine:response"}, {"taskId", late["client_task_id"]}, {"status", "completed"}});  // late
        // Frames arrive in the order sent, so once the late reply is logged, the repeated one must
        // have been logged too.
        QVERIFY(s.waitForLog("EngineTaskService: Dropping reply of finished taskId=" + idOf(late)));
        QVERIFY(s.logged("EngineTaskService: Dropping reply of finished taskId=" + idOf(first)));
        QVERIFY(!b.isFinished());
        // The dropped replies must not have harmed the pending task: its own reply still completes
        // it.
        s.reply({{"event", "engine:response"}, {"taskId", second["client_task_id"]}, {"status", "completed"}});
        QVERIFY(settle(b));
    }

    void disconnectedFailsAtOnce() {
        Session s;  // never connected
        Json task = bestMoveTask();
        auto reply = s.service->request(task);
        // Finished without a turn of the event loop; a caller does not have to wait for a
        // time-out.
        QVERIFY(reply.isFinished());
        QCOMPARE(failureOf(reply), QString("ws_not_connected"));
        QCOMPARE(s.service->pendingCount(), 0);
        // The id is made before the connection is checked, so a failed task can be found in the
        // log.
        QVERIFY(s.logged("EngineTaskService: request() called | taskId=" + idOf(task) + " | wsConnected=false"));
        QVERIFY(s.logged("EngineTaskService: WebSocket NOT connected! Cannot send engine task."));
        // Connecting afterwards shows that the refused task was not queued for later.
        QVERIFY(s.connectNow());
        QTest::qWait(50);
        QVERIFY(s.taskFrames().isEmpty());
    }

    void silenceTimesOut() {
        Session s;
        QVERIFY(s.connectNow());
        Json task = bestMoveTask();
        auto reply = s.service->request(task, 150);
        // Well inside the 150 ms, so the task must still be waiting here.
        QTest::qWait(80);
        QVERIFY(!reply.isFinished());
        QVERIFY(settle(reply, 2000));
        QCOMPARE(failureOf(reply), QString("timeout:engine_task_timeout:150"));
        QVERIFY(s.logged("EngineTaskService: Request timeout | taskId=" + idOf(task)));
        QCOMPARE(s.service->pendingCount(), 0);
    }

    void disposeFailsEveryPendingTask() {
        Session s;
        QVERIFY(s.connectNow());
        Json one = bestMoveTask(), two = bestMoveTask();
        // Limits of 100 ms, shorter than the 150 ms wait below, so that the timers run out after
        // the disposal.
        auto a = s.service->request(one, 100);
        auto b = s.service->request(two, 100);
        QVERIFY(s.service->dispose().isFinished());
        QCOMPARE(failureOf(a), QString("disposed"));
        QCOMPARE(failureOf(b), QString("disposed"));
        QCOMPARE(s.service->pendingCount(), 0);
        QTest::qWait(150);  // their timers find nothing
        Json three = bestMoveTask();
        // A disposed service refuses new tasks with the same message that ended the pending ones.
        QCOMPARE(failureOf(s.service->request(three)), QString("disposed"));
        // Cleared so that a line found below can come only from the reply sent next.
        s.logs.clear();
        s.reply({{"event", "engine:response"}, {"taskId", one["client_task_id"]}, {"status", "completed"}});
        QTest::qWait(50);
        QVERIFY(s.logs.isEmpty());  // no longer listening
    }

    void idsOfOneMillisecondDiffer() {
        Session s;
        QVERIFY(s.connectNow());
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // A clock that stands still makes both tasks ask for the same millisecond.
        s.service->setClock([now] { return now; });
        Json one = bestMoveTask(), two = bestMoveTask();
        s.service->request(one);
        s.service->request(two);
        // The second id moves on by one, so two requests in one millisecond stay apart.
        QCOMPARE(idOf(two).toLongLong(), idOf(one).toLongLong() + 1);
        QCOMPARE(s.service->pendingCount(), 2);
        // A caller's own id that is already pending would share its replies.
        Json copy = bestMoveTask();
        copy["client_task_id"] = one["client_task_id"];
        // The copy is refused, and the two tasks already pending are left as they were.
        QCOMPARE(failureOf(s.service->request(copy)), QString("task_id_in_use"));
        QCOMPARE(s.service->pendingCount(), 2);
    }

    // The app's engine: task mode over the container's service.
    void providerEngineRunsOnTasks() {
        testsupport::RulesLogCapture prints;
        auto settings = std::make_shared<DeploymentSettings>();
        // Nothing connects this session, so the address is not used for a real exchange and the
        // task fails as not connected.
        settings->wsUrl = "ws://127.0.0.1:9/ws";
        // Settings and secure storage are replaced, which keeps the machine's own settings and key
        // store out of the test.
        ProviderContainer c({deploymentSettingsProvider.overrideWithValue(settings),
                             secureStoreBackendProvider.overrideWithValue(std::make_shared<MemorySecureBackend>())});
        auto engine = c.read(chessEngineProvider);
        QVERIFY(engine->isRunning());
        QVERIFY(prints.lines.contains("WindowsChessEngine: EngineTaskService injected"));
        QVERIFY(c.read(engineTaskServiceProvider));
        QStringList lines;
        QObject::connect(engine.get(), &ChessEngineService::outputLine, [&](const QString& l) { lines << l; });
        auto wait = engine->waitFor("go movetime 500 level 3", "bestmove", 2000);
        QVERIFY(settle(wait));
        // The wait ends with a "bestmove" line although no move was found, so a caller waiting for
        // that word is released.
        QCOMPARE(wait.result(), std::optional<QString>("bestmove (none)"));
        // The reason comes before the final line, and each is told once.
        QCOMPARE(lines, QStringList({"info string API error: ws_not_connected. Falling back to local...",
                                     "bestmove (none)"}));
        QVERIFY(prints.lines.contains(
            "WindowsChessEngine: API error: ws_not_connected"));
    }

    void wrapperGetsTheServersMove() {
        NEED_FAIRY_STOCKFISH();
        Session s(true);
        QVERIFY(s.connectNow());
        WindowsChessEngine engine;
        // The session keeps owning the service, so this pointer must not delete it. The engine is
        // declared after the session and therefore goes away first.
        engine.setTaskService(std::shared_ptr<EngineTaskService>(s.service.get(), [](EngineTaskService*) {}));
        engine.sendCommand("ucinewgame");
        engine.sendCommand("position fen " + QString::fromStdString(kStart));
        auto wait = engine.waitFor("go movetime 200 level 3", "bestmove");
        QVERIFY(settle(wait, 5000));
        QVERIFY(wait.result().has_value());
        // The line reads "bestmove" and then the move; value(1) gives an empty text if the move is
        // absent, which is not legal.
        const QStringList words = wait.result()->split(' ');
        QVERIFY2(legalAtStart(words.value(1)), qPrintable(*wait.result()));
        // The numbers of the "go" command arrive as JSON numbers, and the position command
        // supplies the FEN.
        const Json sent = s.taskFrames().first()["engineTask"];
        QCOMPARE(sent["movetime"], Json(200));
        QCOMPARE(sent["level"], Json(3));
        QCOMPARE(sent["fen"], Json(kStart));
    }

    // Server replies that carry no move end the caller's wait with "bestmove (none)".
    void serverFailuresEndTheWait_data() {
        QTest::addColumn<int>("reply");
        QTest::addColumn<QStringList>("lines");
        using R = EngineModule::Script::Reply;
        QTest::newRow("failed") << int(R::failed)
                                << QStringList{"info string Engine failed: scripted failure", "bestmove (none)"};
        QTest::newRow("malformed") << int(R::malformed) << QStringList{"bestmove (none)"};
        // The time-out of 150 ms is shown in whole seconds, hence "after 0s".
        QTest::newRow("silent: the task times out")
            << int(R::silent)
            << QStringList{"info string API error: TimeoutException: engine_task_timeout after 0s. Falling back to local...",
                           "bestmove (none)"};
    }
    void serverFailuresEndTheWait() {
        QFETCH(int, reply);
        QFETCH(QStringList, lines);
        Session s(true);
        QVERIFY(s.connectNow());
        // Much shorter than the wait's own 3000 ms, so a silent server ends the wait through the
        // task's failure and not through the wait's limit.
        s.service->setDefaultTimeoutMs(150);
        s.server.engine().scriptNextTask({EngineModule::Script::Reply(reply)});
        WindowsChessEngine engine;
        engine.setTaskService(std::shared_ptr<EngineTaskService>(s.service.get(), [](EngineTaskService*) {}));
        QStringList got;
        QObject::connect(&engine, &ChessEngineService::outputLine, [&](const QString& l) { got << l; });
        auto wait = engine.waitFor("go movetime 100", "bestmove", 3000);
        QVERIFY(settle(wait, 2000));
        QCOMPARE(wait.result(), std::optional<QString>("bestmove (none)"));
        // The whole list is compared, so an extra or repeated line fails as well.
        QCOMPARE(got, lines);
    }

    // The server's odd ids still reach the one task waiting, and a repeated reply is told once.
    void serverIdsBindToTheWaitingTask_data() {
        QTest::addColumn<int>("reply");
        using R = EngineModule::Script::Reply;
        QTest::newRow("foreign id") << int(R::foreignId);
        QTest::newRow("no id") << int(R::noId);
        QTest::newRow("repeated") << int(R::repeated);
    }
    void serverIdsBindToTheWaitingTask() {
        QFETCH(int, reply);
        NEED_FAIRY_STOCKFISH();
        Session s(true);
        QVERIFY(s.connectNow());
        s.server.engine().scriptNextTask({EngineModule::Script::Reply(reply)});
        WindowsChessEngine engine;
        engine.setTaskService(std::shared_ptr<EngineTaskService>(s.service.get(), [](EngineTaskService*) {}));
        QStringList got;
        QObject::connect(&engine, &ChessEngineService::outputLine, [&](const QString& l) { got << l; });
        // Sent as a plain command, so the printed lines are all there is to judge by.
        engine.sendCommand("go movetime 100");
        QVERIFY(QTest::qWaitFor([&] { return !got.isEmpty(); }, 20000));
        // Gives the repeated reply time to arrive; without the pause a second line could come
        // after the count.
        QTest::qWait(100);
        QCOMPARE(got.size(), 1);
        QVERIFY2(legalAtStart(got.first().split(' ').value(1)), qPrintable(got.first()));
        // In the repeated case the single line must come from dropping the second reply, and the
        // log proves that it came.
        if (reply == int(EngineModule::Script::Reply::repeated))
            QVERIFY(s.logged("EngineTaskService: Dropping reply of finished taskId="));
    }
};

// Gives the tests a core application without a display: its event loop drives the sockets and
// timers used above.
QTEST_GUILESS_MAIN(EngineTasksTest)
#include "test_engine_tasks.moc"
