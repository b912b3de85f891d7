/*
 * Matches replies from a shared event stream to the callers waiting for them. A request registers
 * its id with a promise, sends the task and arms a timer; whichever comes first of a final reply,
 * the timer and disposal takes the entry off the pending list and settles its promise. The ids of
 * tasks ended this way go into a bounded memory, which is consulted before a reply with an unknown
 * id may be bound to the sole pending task. The lists have no lock, only the auto id counter is
 * atomic, so calls and events belong on one thread.
 */
#include "services/engine_tasks.h"

#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "core/timeout_exception.h"
#include "services/network_providers.h"
#include "services/system_event_router.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"

#include <QDateTime>
#include <QPromise>
#include <QTimer>

#include <atomic>
#include <chrono>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

using Json = nlohmann::ordered_json;

const LogChannel& taskLog() {
    static const LogChannel channel(QStringLiteral("EngineTask"));
    return channel;
}

// Bounds the memory of ended tasks. Past this count the oldest id is forgotten, and a late reply
// to it is treated as unknown again.
constexpr int kFinishedIdsKept = 1024;

// The replace handler substitutes invalid UTF-8, where dump() would throw by default, so logging a
// message cannot break its handling.
QString textOf(const Json& value) {
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}


// Only the presence of a key counts: "result": null is an outcome too.
bool hasOutcome(const Json& message) {
    return message.contains("result") || message.contains("data") || message.contains("error");
}

// Expects lower-case text. Failure words are final as well, so a task the server reports as failed
// reaches the caller as a reply, not as an exception.
bool isFinalStatus(const QString& status) {
    static const QSet<QString> finals{"completed", "success", "ok", "done", "failed", "error"};
    return finals.contains(status);
}

// The exception has to be set before finish(), because a finished promise accepts nothing more.
void failWith(QPromise<Json>& promise, std::exception_ptr error) {
    promise.setException(std::move(error));
    promise.finish();
}

// Auto ids of every service in the process: the clock's millisecond, or the
// next one not yet handed out, so two tasks of one millisecond never share one.
std::atomic<qint64>& lastAutoId() {
    static std::atomic<qint64> last{0};
    return last;
}

}  // namespace

EngineTaskService::EngineTaskService(WsRepo* repo, SystemEventRouter* router, QObject* parent)
    : QObject(parent), repo_(repo) {
    // Without a router nothing is subscribed, and a sent task can end only by time-out or
    // disposal.
    if (router)
        subscription_ = connect(router, &SystemEventRouter::engineEvent, this, &EngineTaskService::onEngineEvent);
}

// Callers still waiting get "disposed" instead of a future that never finishes; after an earlier
// dispose() this changes nothing.
EngineTaskService::~EngineTaskService() { dispose(); }

// With 1000 handed out last, a clock at 1000, or set back to 990, gives 1001. A failed exchange
// reloads `previous`, so `next` must be worked out again inside the loop.
QString EngineTaskService::newTaskId() {
    const qint64 now = clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
    auto& last = lastAutoId();
    qint64 previous = last.load();
    qint64 next;
    do {
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return QString::number(next);
}

// An empty id is never pending, which lets onEngineEvent pass an id field that the reply did not
// carry.
bool EngineTaskService::isPending(const QString& id) const {
    if (id.isEmpty()) return false;
    return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.id == id; });
}

// Whoever takes the entry settles the promise; a null return means that the task has already
// ended. The shared pointer keeps the promise alive after its entry is gone.
std::shared_ptr<QPromise<Json>> EngineTaskService::take(const QString& id) {
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        if (pending_[i].id != id) continue;
        auto promise = pending_[i].promise;
        pending_.removeAt(i);
        return promise;
    }
    return nullptr;
}

// The set and the queue must hold the same ids. Without the early return an id could be queued
// twice, and dequeuing its first copy would drop it from the set while the second was still
// queued.
void EngineTaskService::rememberFinished(const QString& id) {
    if (finished_.contains(id)) return;
    finished_.insert(id);
    finishedOrder_.enqueue(id);
    while (finishedOrder_.size() > kFinishedIdsKept) finished_.remove(finishedOrder_.dequeue());
}

// Every failure is reported through the returned future. The id is written into the caller's task
// before the disposed and duplicate checks, so a refused task carries one too.
QFuture<Json> EngineTaskService::request(Json& task, std::optional<int> timeoutMs) {
    auto promise = std::make_shared<QPromise<Json>>();
    promise->start();
    QFuture<Json> future = promise->future();
    if (!task.is_object()) {
        failWith(*promise, std::make_exception_ptr(EngineStateError(QStringLiteral("engine task is not an object"))));
        return future;
    }
    const QString given = strictjson::textOfAny(strictjson::fields(task), {"client_task_id"}).value_or(QString());
    const QString id = given.isEmpty() ? newTaskId() : given;
    task["client_task_id"] = id.toStdString();
    if (disposed_) {
        failWith(*promise, std::make_exception_ptr(EngineStateError(QStringLiteral("disposed"))));
        return future;
    }
    // One entry per id: a second task under a pending id would take the first one's reply.
    if (isPending(id)) {
        taskLog().warning(QStringLiteral("EngineTaskService: taskId=") + id + QStringLiteral(" is already pending"));
        failWith(*promise, std::make_exception_ptr(EngineStateError(QStringLiteral("task_id_in_use"))));
        return future;
    }
    // Built after the id was written, because the message holds a copy of the task.
    const Json message{{"event", "engine:task"}, {"engineTask", task}};
    // Registered before send(), so that a reply can find its entry however soon it arrives.
    pending_.append({id, promise});
    const bool connected = repo_ && repo_->isConnected();
    taskLog().info(QStringLiteral("EngineTaskService: request() called | taskId=") + id +
                   QStringLiteral(" | wsConnected=") + (connected ? QStringLiteral("true") : QStringLiteral("false")) +
                   QStringLiteral(" | taskData=") + textOf(task));
    if (!connected) {
        taskLog().warning(QStringLiteral("EngineTaskService: WebSocket NOT connected! Cannot send engine task."));
        // Withdrawn without being remembered as finished: nothing was sent, so no late reply can
        // follow.
        take(id);
        failWith(*promise, std::make_exception_ptr(EngineStateError(QStringLiteral("ws_not_connected"))));
        return future;
    }
    taskLog().info(QStringLiteral("EngineTaskService: Sending engine task via WebSocket | payload=") + textOf(message));
    repo_->send(message);
    const int timeout = timeoutMs.value_or(defaultTimeoutMs_);
    // The timer is not stopped when a reply arrives; it fires, finds no entry and returns. Passing
    // `this` as context drops the callback if the service is destroyed first. The captured promise
    // stays alive until then, so no later task's promise can have the same address.
    QTimer::singleShot(timeout, this, [this, id, promise, timeout] {
        // Only this task's own entry: the id may have been taken by a later task since.
        const bool mine = std::any_of(pending_.begin(), pending_.end(),
                                      [&](const Pending& p) { return p.id == id && p.promise == promise; });
        if (!mine) return;
        // The lists are brought up to date before the promise fails, since a continuation can run
        // inside finish() and send a new task at once.
        take(id);
        rememberFinished(id);
        taskLog().warning(QStringLiteral("EngineTaskService: Request timeout | taskId=") + id);
        failWith(*promise, std::make_exception_ptr(TimeoutException(QStringLiteral("engine_task_timeout"),
                                                                    std::chrono::milliseconds(timeout))));
    });
    return future;
}

// The interface has no time-out argument, so the default one applies.
QFuture<Json> EngineTaskService::requestTask(Json& task) { return request(task); }

// Looks for the task in a fixed order: a pending id, then a finished id, which drops the reply,
// then the sole pending task. With only "7" pending, a reply for an unknown "x9" goes to "7", but
// not if "x9" is a task that ended earlier.
void EngineTaskService::onEngineEvent(const Json& incoming) {
    taskLog().info(QStringLiteral("EngineTaskService: _onEngineEvent received | msg=") + textOf(incoming));
    if (!incoming.is_object()) return;
    Json message = incoming;
    const QString taskId = strictjson::textOfAny(strictjson::fields(message), {"taskId"}).value_or(QString());
    const QString clientId = strictjson::textOfAny(strictjson::fields(message), {"client_task_id"}).value_or(QString());
    const QString replyId = taskId.isEmpty() ? clientId : taskId;

    if (replyId.isEmpty()) {
        // Without an id the status is not consulted; an outcome and exactly one waiting task are
        // required.
        if (pending_.size() == 1 && hasOutcome(message)) {
            taskLog().warning(
                QStringLiteral("EngineTaskService: No taskId but found result/data/error, binding to pending task"));
            const QString entry = pending_.first().id;
            message["client_task_id"] = entry.toStdString();
            complete(entry, entry, std::move(message));
        } else {
            taskLog().warning(QStringLiteral("EngineTaskService: engine:response missing taskId | msg=") +
                              textOf(message));
        }
        return;
    }

    // Both fields are tried, as a reply may carry an unknown "taskId" beside a "client_task_id"
    // that is pending.
    QString entry = isPending(taskId) ? taskId : isPending(clientId) ? clientId : QString();
    if (entry.isEmpty()) {
        // A late or repeated reply of one of our own tasks belongs to no other task.
        if (finished_.contains(taskId) || finished_.contains(clientId)) {
            taskLog().warning(QStringLiteral("EngineTaskService: Dropping reply of finished taskId=") + replyId);
            return;
        }
        // With several tasks waiting the right one cannot be told, and with none there is nobody
        // to answer.
        if (pending_.size() != 1) {
            taskLog().warning(QStringLiteral("EngineTaskService: Unknown taskId=") + replyId + QStringLiteral(" with ") +
                              QString::number(pending_.size()) + QStringLiteral(" pending tasks"));
            return;
        }
        entry = pending_.first().id;
        message["client_task_id"] = entry.toStdString();
        taskLog().info(QStringLiteral("EngineTaskService: Fallback binding taskId=") + replyId +
                       QStringLiteral(" to pending=") + entry);
    }
    const QString status = strictjson::textOfAny(strictjson::fields(message), {"status"}).value_or(QString()).toLower();
    // An explicit status outweighs the content: "running" with "data" leaves the task pending,
    // while "data" without a status completes it. An intermediate reply does not extend the
    // time-out.
    if (isFinalStatus(status) || (status.isEmpty() && hasOutcome(message))) {
        complete(replyId, entry, std::move(message));
    } else {
        taskLog().info(QStringLiteral("EngineTaskService: Intermediate status for taskId=") + replyId +
                       QStringLiteral(" | status=") + status);
    }
}

// `entryId` selects the pending task; `replyId`, the id the server used, serves the log only.
void EngineTaskService::complete(const QString& replyId, const QString& entryId, Json message) {
    message.erase("engineType");
    auto promise = take(entryId);
    if (!promise) return;
    rememberFinished(entryId);
    taskLog().info(QStringLiteral("EngineTaskService: Completing task=") + replyId + QStringLiteral(" | hasResult=") +
                   (message.contains("result") ? QStringLiteral("true") : QStringLiteral("false")));
    promise->addResult(std::move(message));
    promise->finish();
}

// The flag is set and the list emptied before any promise fails, so a continuation that calls
// request() is refused and cannot alter the list being walked. Later calls skip the block; the
// returned future is already finished.
QFuture<void> EngineTaskService::dispose() {
    if (!disposed_) {
        disposed_ = true;
        disconnect(subscription_);
        const QList<Pending> open = std::exchange(pending_, {});
        for (const Pending& p : open) {
            rememberFinished(p.id);
            failWith(*p.promise, std::make_exception_ptr(EngineStateError(QStringLiteral("disposed"))));
        }
    }
    QPromise<void> done;
    done.start();
    done.finish();
    return done.future();
}

const Provider<EngineTaskService> engineTaskServiceProvider{"engineTaskServiceProvider", [](Ref& ref) {
    auto repo = ref.read(wsRepositoryProvider);
    auto router = ref.read(systemEventRouterProvider);
    // The constructor takes bare pointers that own nothing, hence the shared copies captured
    // below.
    auto service = std::make_shared<EngineTaskService>(repo.get(), router.get());
    // The service keeps its repository for as long as it lives.
    ref.onDispose([service, repo, router] { service->dispose(); });
    return service;
}};

const Provider<ChessEngineService> chessEngineProvider{
    "chessEngineProvider", [](Ref& ref) -> std::shared_ptr<ChessEngineService> {
        const auto settings = ref.read(deploymentSettingsProvider);
        auto engine = std::make_shared<WindowsChessEngine>(settings->engineAssetDir());
        engine->setTaskService(ref.read(engineTaskServiceProvider));
        return engine;
    }};

}  // namespace pelvaro

#include "moc_engine_tasks.cpp"
