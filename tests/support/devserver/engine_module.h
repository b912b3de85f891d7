#pragma once

#include "devserver/dev_server.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace devserver {

class EngineWorker;

// The server's engine: "engine:task" best-move tasks answered by
// fairy-stockfish through UciReferee on a thread of its own (one engine,
// tasks in arrival order; the server's loop never waits). Each task gets
// {"event": "engine:response", "taskId", "status": "running"} and then
// {"taskId", "status": "completed", "result": [{"move", "ponder_moves"}],
// "bestmove"}, or "status": "failed" with an "error". A task naming "multipv"
// gets {"result": {"move_variations": [...]}} with scores from Red's side.
// "level" sets the Skill Level (skillForLevel) and, for the lowest levels, a
// depth (depthForLevel); "infinite" and searches without a limit of time are
// capped at 10 s. Without fairy-stockfish every task fails with
// kEngineUnavailable, printed once.
class EngineModule : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kEngineUnavailable = "engine unavailable: fairy-stockfish is not installed";
    static constexpr int kCapMs = 10000;
    static constexpr int kDefaultMoveTimeMs = 1000;

    explicit EngineModule(DevServer& server);
    ~EngineModule() override;

    // What the next tasks get instead of, or besides, the engine's answer.
    struct Script {
        enum class Reply {
            normal,
            failed,     // "status": "failed" with `error`
            malformed,  // "completed" with a "result" that is not a list
            noId,       // the final reply carries no task id
            foreignId,  // the final reply names another task id
            repeated,   // the final reply is sent twice
            silent,     // nothing at all, not even "running"
            move,       // "completed" with `move` as the best move, the engine not asked
            olderForm,  // a "multipv" answer as the older list of {"move", "score", "ponder_moves"}
        };
        Reply reply = Reply::normal;
        int delayMs = 0;  // before the final reply
        // The final reply waits until another task's final reply has gone,
        // then delayMs: an order of replies that no machine's speed changes.
        bool afterNextReply = false;
        // The final reply waits until releaseHeldReplies(): the task runs for
        // as long as a test looks at it.
        bool held = false;
        QString error = QStringLiteral("scripted failure");
        QString move;     // for Reply::move; any text, legal or not
    };
    void scriptNextTask(const Script& script, int times = 1);  // negative: every task from now on
    void clearScripts() { scripts_.clear(); }
    // Sends the held final replies, and lets those of held tasks still
    // running through, until a held task is scripted again.
    void releaseHeldReplies();

    // Where fairy-stockfish is looked for: PATH, then /usr/games, unless set
    // (tests hide the engine with a folder that lacks it).
    void setSearchDirs(const QStringList& dirs);
    bool engineAvailable() const { return !program_.isEmpty(); }

    // Skill Level (-20..20) of an opponent level; none: full strength.
    static int skillForLevel(std::optional<int> level);
    // Depth the lowest levels stop at (their reply still waits out the move
    // time); none for the others and without a level.
    static std::optional<int> depthForLevel(std::optional<int> level);
    // What follows "go" for a task: its depth and move time ("movetime" in
    // ms, else "time_limit" in seconds), 10 s at most for "infinite" or a
    // depth alone, 1 s when it names no limit.
    static QString goArguments(const Json& task, int* budgetMs = nullptr);

    // Searches take at most this long whatever the task asks (0: no cap), so
    // games of long move times run fast in tests.
    void setSearchTimeCapMs(int ms) { searchCapMs_ = ms; }
    // How far below the server the engine runs (10 by default); benchmarks
    // that pit engines against each other run it at their own priority.
    // Takes effect with the next engine started.
    void setEngineNiceness(int niceness) { engineNiceness_ = niceness; }
    // Starts the engine on its thread now rather than with the first task
    // (loading it takes most of a second, far more on a loaded machine);
    // `started` runs on the server's thread once it has (at once without one).
    void warmUp(std::function<void()> started = {});

    int tasksReceived() const { return tasksReceived_; }

signals:
    void finalReplySent(const QString& taskId);
    // Where an engine task's time went, from its arrival: waiting for the
    // engine thread, the search as the server saw it (position to bestmove)
    // and as the engine reported it.
    void taskTimed(const QString& taskId, qint64 waitedMs, qint64 searchMs, int engineMs);

private:
    void onTask(QWebSocket* client, const Json& message);
    void finish(QPointer<QWebSocket> client, const QString& id, Json reply, const Script& script);
    Script takeScript();
    void locateEngine();

    DevServer& server_;
    QStringList searchDirs_;
    QString program_;
    std::unique_ptr<EngineWorker> worker_;
    struct Queued {
        Script script;
        int remaining;
    };
    QList<Queued> scripts_;
    int tasksReceived_ = 0;
    int foreignIds_ = 0;
    int searchCapMs_ = 0;
    int engineNiceness_ = 10;
    QList<std::function<void()>> afterNextReply_;
    QList<std::function<void()>> heldReplies_;
    bool heldReleased_ = false;
};

}  // namespace devserver
