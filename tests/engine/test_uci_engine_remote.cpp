// The UCI wrapper in task mode: position commands are remembered, "go" becomes
// an engine task, and the task's reply comes back as "bestmove" lines. Tasks
// go to a fake requester here; the real service and server are in
// tests/services/test_engine_tasks.cpp.
#include "engine/uci_engine.h"
#include "rules_log_capture.h"

#include <QPromise>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using Json = nlohmann::ordered_json;

namespace {

// JSON texts in the tables are written with single quotes.
QString q(const char* text) { return QString::fromUtf8(text).replace('\'', '"'); }

// The tests compare task JSON as text, so this must match the wrapper's start position to the last
// character, the two dashes and both counters included.
const QString kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// Stands where the task service would: it records each request and leaves its future open until
// the test calls reply() or fail() with the request's index. Answers can so come late, out of
// order or not at all, and no server is needed.
class FakeRequester : public EngineTaskRequester {
public:
    QList<Json> tasks;  // as the wrapper built them
    // promises[i] belongs to tasks[i]. The list also keeps unanswered promises alive, because a
    // QPromise destroyed before finish() cancels its future.
    QList<std::shared_ptr<QPromise<Json>>> promises;

    QFuture<Json> requestTask(Json& task) override {
        // The copy is taken before the id is written, so the recorded JSON has just the keys the
        // wrapper put there and can be compared with a literal.
        tasks << task;
        // The task comes in by reference, so the id lands in the caller's object. The list has
        // already grown by one here: the first task gets "1", the second "2".
        task["client_task_id"] = std::to_string(tasks.size());
        auto promise = std::make_shared<QPromise<Json>>();
        // Started before its future is handed out, so the wrapper sees a running request that has
        // no result yet.
        promise->start();
        promises << promise;
        return promise->future();
    }
    void reply(qsizetype i, const Json& reply) {
        // The result goes in before finish(), since a finished promise takes no more results.
        promises[i]->addResult(reply);
        promises[i]->finish();
    }
    void fail(qsizetype i, const std::exception& error) {
        // A new EngineStateError is built from the text. Passing the parameter itself to
        // make_exception_ptr would copy its std::exception base alone and lose the type and the
        // message.
        promises[i]->setException(std::make_exception_ptr(EngineStateError(error.what())));
        promises[i]->finish();
    }
};

// An engine in task mode with no local process, together with the fake that answers it and the
// lines it emits. Commands meant for the process therefore end in a "process not running" print,
// which several tests look for.
struct TaskEngine {
    // Declared ahead of the engine, so it is made first and destroyed last. The print about the
    // injected service, made in the constructor below, is already caught.
    testsupport::RulesLogCapture prints;
    std::shared_ptr<FakeRequester> tasks = std::make_shared<FakeRequester>();
    WindowsChessEngine engine;
    QStringList lines;

    TaskEngine() {
        engine.setTiming({200, 60, 10});
        engine.setTaskService(tasks);
        // With no context object the lambda runs directly inside the emitting call. That is why
        // positionCommandsAnswerRemotely() can compare the lines right after sendCommand(),
        // without turning the event loop.
        QObject::connect(&engine, &ChessEngineService::outputLine, [this](const QString& l) { lines << l; });
    }
    // Lines emitted from now on until `count` have come (or a short wait ran out).
    QStringList linesAfter(const std::function<void()>& act, int count, int timeoutMs = 1000) {
        // Counted before act() runs, so lines emitted during the call itself belong to the result.
        const qsizetype before = lines.size();
        act();
        (void)QTest::qWaitFor([&] { return lines.size() - before >= count; }, timeoutMs);
        // Returns all that came, which may be more or fewer than `count`. A wait that ran out is
        // not reported here; the caller's comparison shows it.
        return lines.mid(before);
    }
};

// Polls while turning the event loop, so timers and queued continuations of the engine can run. A
// plain waitForFinished() on this thread would hold them up. False means the time ran out.
template <typename T>
bool settle(const QFuture<T>& future, int timeoutMs = 2000) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// Gives the text of the exception stored in the future, or an empty string if it finished
// normally. It blocks without turning the event loop, so it suits calls that fail at once. The
// argument is evaluated outside the try: an exception thrown by the call itself, and not put in
// the future, is not caught here.
template <typename T>
QString failureOf(QFuture<T> future) {
    try {
        future.waitForFinished();
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

}  // namespace

class UciEngineRemoteTest : public QObject {
    Q_OBJECT
private slots:
    // The expected column is the exact dump. Json is an ordered_json, so the order of the keys is
    // checked along with their values: the three fixed ones first, then the options.
    void goBecomesTask_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("go");
        QTest::addColumn<QString>("task");  // without the id the service adds
        const QString head = q("{'engine_type':'pikafish','task_type':'best_move','fen':'");
        // The fen text is closed but the object is left open, so a row adds either a bare "}" or a
        // comma, its options and the brace.
        const QString start = head + kStart + "\"";
        QTest::newRow("movetime and level before any position")
            << QStringList() << "go movetime 1000 level 5" << start + q(",'movetime':1000,'level':5}");
        // The moves are dropped, not played: the task carries the fen as it stood before e0e1 and
        // e9e8.
        QTest::newRow("position with moves keeps the fen alone")
            << QStringList{"position fen 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1 moves e0e1 e9e8"} << "go"
            << head + q("4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1'}");
        QTest::newRow("a depth that is no number is left out")
            << QStringList() << "go depth x movetime 500" << start + q(",'movetime':500}");
        // The first value does not survive as a fallback. "depth 5 depth y" gives a task with no
        // depth, not one with depth 5.
        QTest::newRow("the later of two depths decides, also unparsed")
            << QStringList() << "go depth 5 depth y" << start + "}";
        QTest::newRow("key word as the last word sets nothing") << QStringList() << "go movetime" << start + "}";
        QTest::newRow("bare go has the three fixed keys") << QStringList() << "go" << start + "}";
        QTest::newRow("clock and ponder words are ignored, infinite is kept")
            << QStringList() << "go wtime 1000 btime 900 ponder infinite depth 12"
            << start + q(",'depth':12,'infinite':true}");
        // "startpos" replaces the remembered fen as a whole, and h2e2 is left out of the task like
        // the moves after a fen.
        QTest::newRow("startpos after a fen goes back to the start")
            << QStringList{"position fen 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "position startpos moves h2e2"}
            << "go depth 3" << start + q(",'depth':3}");
    }
    void goBecomesTask() {
        QFETCH(QStringList, before);
        QFETCH(QString, go);
        QFETCH(QString, task);
        TaskEngine t;
        for (const QString& command : before) t.engine.sendCommand(command);
        t.engine.sendCommand(go);
        // Checked with no wait in between: the request is made within sendCommand().
        QCOMPARE(t.tasks->tasks.size(), 1);
        QCOMPARE(QString::fromStdString(t.tasks->tasks.first().dump()), task);
        QVERIFY(t.prints.lines.contains("WindowsChessEngine: Sending to API: " + task));
        // A "go" taken over as a task must not reach the local process as well, or one command
        // could be answered twice.
        QVERIFY(!t.prints.lines.contains("WindowsChessEngine: Sent command to local: " + go));
    }

    void positionCommandsAnswerRemotely() {
        TaskEngine t;
        t.engine.sendCommand("position fen 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1 moves e0e1");
        t.engine.sendCommand("position startpos");
        // The answer names the fen without its moves, the same text that a later "go" puts in its
        // task.
        QCOMPARE(t.lines, QStringList({"info string Position set (remote): 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1",
                                       "info string Startpos set (remote)"}));
        // The second command has replaced the first fen, and "startpos" is remembered as a full
        // fen.
        QCOMPARE(t.engine.remoteFen(), std::optional<QString>(kStart));
        // They still go on to the (absent) process.
        QCOMPARE(t.prints.lines.count("WindowsChessEngine: Cannot send command to local - process not running"), 2);
    }

    // An empty list of lines means the reply must cause no output at all, not even "bestmove
    // (none)". The print column names a log line that has to appear in addition.
    void repliesBecomeLines_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("print");  // one print expected besides "API response", "" for none
        const QString none = "bestmove (none)";
        QTest::newRow("move with ponder") << q("{'status':'completed','result':[{'move':'h2e2','ponder_moves':['h9g7','b0c2']}]}")
                                          << QStringList{"bestmove h2e2 ponder h9g7"} << "";
        QTest::newRow("move without ponder") << q("{'status':'completed','result':[{'move':'b0c2','ponder_moves':[]}]}")
                                             << QStringList{"bestmove b0c2"} << "";
        // With no entry in the result list the top-level "bestmove" is used instead.
        QTest::newRow("empty result, bestmove field") << q("{'status':'completed','result':[],'bestmove':'c3c4'}")
                                                      << QStringList{"bestmove c3c4"} << "";
        QTest::newRow("no move at all") << q("{'status':'completed','result':[{'ponder_moves':[]}]}")
                                        << QStringList{none} << "";
        QTest::newRow("neither result nor bestmove") << q("{'status':'completed'}") << QStringList{none} << "";
        QTest::newRow("result not a list") << q("{'status':'completed','result':'h2e2'}") << QStringList{none}
                                           << "WindowsChessEngine: Error parsing result: result is not a list";
        QTest::newRow("move not text") << q("{'status':'completed','result':[{'move':7}]}") << QStringList{none}
                                       << "WindowsChessEngine: Error parsing result: move is not text";
        QTest::newRow("failed with error") << q("{'status':'failed','error':'x'}")
                                           << QStringList{"info string Engine failed: x", none} << "";
        QTest::newRow("failed without error") << q("{'status':'failed'}")
                                              << QStringList{"info string Engine failed: Unknown error", none} << "";
        // Of the statuses in this table "completed" alone gives a move. "success" is passed over
        // although the reply holds one.
        QTest::newRow("success says nothing") << q("{'status':'success','bestmove':'h2e2'}") << QStringList() << "";
        QTest::newRow("no status says nothing") << q("{'result':[{'move':'h2e2'}]}") << QStringList() << "";
        // Here the reply cannot be read, so it takes the same way out as a failed request: an "API
        // error" line, an attempt at the local process, then "bestmove (none)".
        QTest::newRow("status not text falls back")
            << q("{'status':3}")
            << QStringList{"info string API error: reply status is not text: 3. Falling back to local...", none}
            << "WindowsChessEngine: Cannot send command to local - process not running";
    }
    void repliesBecomeLines() {
        QFETCH(QString, reply);
        QFETCH(QStringList, lines);
        QFETCH(QString, print);
        TaskEngine t;
        t.engine.sendCommand("go movetime 100");
        const Json parsed = Json::parse(reply.toStdString());
        // One line more than expected is asked for, so the wait runs its full 60 ms and a surplus
        // line is caught. With one line expected it waits for two, and the comparison then sees
        // whatever came.
        const QStringList got = t.linesAfter([&] { t.tasks->reply(0, parsed); }, int(lines.size()) + 1, 60);
        QCOMPARE(got, lines);
        QVERIFY(t.prints.lines.contains("WindowsChessEngine: API response: " + QString::fromStdString(parsed.dump())));
        if (!print.isEmpty()) QVERIFY2(t.prints.lines.contains(print), qPrintable(t.prints.lines.join('\n')));
    }

    // A request that fails (connection down, time-out) gets its "info string"
    // line and then "bestmove (none)", so the caller's wait ends at once.
    void requestFailureEndsTheWait() {
        TaskEngine t;
        auto wait = t.engine.waitFor("go movetime 1000 level 5", "bestmove");
        QCOMPARE(t.tasks->tasks.size(), 1);
        t.tasks->fail(0, EngineStateError("ws_not_connected"));
        // The wait has to end through the "bestmove (none)" line. The last check, that no time-out
        // was printed, tells this apart from a wait that merely ran out.
        QVERIFY(settle(wait, 150));
        QCOMPARE(wait.result(), std::optional<QString>("bestmove (none)"));
        QCOMPARE(t.lines, QStringList({"info string API error: ws_not_connected. Falling back to local...",
                                       "bestmove (none)"}));
        QVERIFY(t.prints.lines.contains("WindowsChessEngine: API error: ws_not_connected"));
        QVERIFY(t.prints.lines.contains("WindowsChessEngine: Cannot send command to local - process not running"));
        QVERIFY(!t.prints.lines.contains("WindowsChessEngine: Timeout waiting for bestmove"));
    }

    void waitTakesTheFirstLineHoldingTheText() {
        TaskEngine t;
        // The answering line is emitted while the command is being sent, so waitFor() must be
        // listening before it sends.
        auto wait = t.engine.waitFor("position startpos", "Startpos");
        QVERIFY(settle(wait));
        QCOMPARE(wait.result(), std::optional<QString>("info string Startpos set (remote)"));
        // Two tasks in flight: each reply is one line, and a waiter takes whichever comes first.
        auto first = t.engine.waitFor("go depth 1", "bestmove");
        t.engine.sendCommand("go depth 2");
        // The second task is answered first. A "bestmove" line carries no task id, so the waiter
        // that sent "go depth 1" takes the move found for "go depth 2".
        t.tasks->reply(1, Json{{"status", "completed"}, {"bestmove", "a3a4"}});
        QVERIFY(settle(first));
        QCOMPARE(first.result(), std::optional<QString>("bestmove a3a4"));
    }

    void readinessAndSelfTestInTaskMode() {
        TaskEngine t;
        // An injected service is enough to count as running; no process has been started and
        // init() has not been called.
        QVERIFY(t.engine.isRunning());
        QVERIFY(t.prints.lines.contains("WindowsChessEngine: EngineTaskService injected"));
        auto init = t.engine.init();
        QVERIFY(init.isFinished());
        QVERIFY(t.prints.lines.contains("WindowsChessEngine: Using BE API mode (skipping local init)"));
        QVERIFY(!t.prints.lines.contains("WindowsChessEngine: Local initialization complete"));

        auto ready = t.engine.isReady();  // "isready" reaches no process
        // Not finished at once, unlike in an engine without a service: here the command is sent
        // and the false comes from the time-out.
        QVERIFY(!ready.isFinished());
        QVERIFY(settle(ready));
        QCOMPARE(ready.result(), false);
        QVERIFY(t.prints.lines.contains("WindowsChessEngine: Timeout waiting for readyok"));

        // Cleared so that the next comparison covers the prints of stop() alone.
        t.prints.lines.clear();
        t.engine.stop();  // only to the absent process; the task keeps running
        QCOMPARE(t.prints.lines, QStringList({"WindowsChessEngine: Processing command: stop",
                                              "WindowsChessEngine: Cannot send command to local - process not running"}));

        // An empty "bestmove" and a failed task both give no move; neither makes the future fail.
        const QList<std::pair<Json, std::optional<QString>>> answers{
            {Json{{"status", "completed"}, {"bestmove", "h2e2"}}, QString("h2e2")},
            {Json{{"status", "completed"}, {"bestmove", ""}}, std::nullopt},
            {Json{{"status", "failed"}}, std::nullopt}};
        for (const auto& [answer, move] : answers) {
            auto self = t.engine.analyzeStartPosition();
            // The task is requested before analyzeStartPosition() returns, so the newest entry is
            // its own: 0, 1 and 2 over the three rounds.
            const qsizetype task = t.tasks->tasks.size() - 1;
            QCOMPARE(t.tasks->tasks[task]["fen"].get<std::string>(), kStart.toStdString());
            QCOMPARE(t.tasks->tasks[task]["depth"].get<int>(), 10);
            t.tasks->reply(task, answer);
            QVERIFY(settle(self));
            QCOMPARE(self.result(), move);
        }
    }

    void disposeClosesTheOutput() {
        TaskEngine t;
        // Five seconds, far above the 100 ms allowed after dispose(), so an early end cannot be
        // the time-out.
        auto open = t.engine.waitFor("go", "bestmove", 5000);
        t.prints.lines.clear();
        auto disposed = t.engine.dispose();
        QVERIFY(disposed.isFinished());
        // The open wait ends now instead of at its time-out.
        QVERIFY(settle(open, 100));
        QCOMPARE(open.result(), std::nullopt);
        QCOMPARE(t.prints.lines, QStringList({"WindowsChessEngine: Error waiting for response: output closed",
                                              "WindowsChessEngine: Disposed"}));
        // A reply after dispose is handled, but its line goes nowhere.
        t.tasks->reply(0, Json{{"status", "completed"}, {"bestmove", "h2e2"}});
        // Turns the event loop so that the reply is handled before the check that no line came.
        QTest::qWait(20);
        QVERIFY(t.lines.isEmpty());
        QVERIFY(t.engine.isRunning());  // task mode still counts as running
    }

    void createdEngineWithoutServiceOrProcess() {
        testsupport::RulesLogCapture prints;
        WindowsChessEngine engine;
        QVERIFY(!engine.isRunning());
        // Without service or process stop() does not even print, whereas in task mode it is logged
        // and tried.
        engine.stop();
        QVERIFY(prints.lines.isEmpty());
        engine.sendCommand("isready");
        QCOMPARE(prints.lines, QStringList({"WindowsChessEngine: Processing command: isready",
                                            "WindowsChessEngine: Cannot send command to local - process not running"}));
        const QString notRunning = "Engine not running. Call init() first.";
        // The failure must arrive through the future. Both calls fail with the same text, while
        // isReady() below turns the same state into a plain false.
        QCOMPARE(failureOf(engine.waitFor("isready", "readyok")), notRunning);
        QCOMPARE(failureOf(engine.analyzeStartPosition()), notRunning);
        auto ready = engine.isReady();
        QVERIFY(ready.isFinished());
        QCOMPARE(ready.result(), false);
        prints.lines.clear();
        QVERIFY(engine.dispose().isFinished());
        QCOMPARE(prints.lines, QStringList({"WindowsChessEngine: Disposed"}));
    }
};

// A QCoreApplication is enough: the tests need an event loop for futures and timers but no
// widgets.
QTEST_GUILESS_MAIN(UciEngineRemoteTest)
#include "test_uci_engine_remote.moc"
