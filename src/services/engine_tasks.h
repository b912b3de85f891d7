#pragma once

// Engine work for the server's engine: tasks go out as {"event": "engine:task",
// "engineTask": {...}} over the app's WebSocket and each caller gets the final
// reply that arrives on the hub's engine stream.

#include "core/provider_container.h"
#include "engine/uci_engine.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

template <typename T>
class QPromise;

namespace pelvaro {

class SystemEventRouter;
class WsRepo;

class EngineTaskService : public QObject, public EngineTaskRequester {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 60000;

    // Subscribes to the router's engine stream at once.
    EngineTaskService(WsRepo* repo, SystemEventRouter* router, QObject* parent = nullptr);
    ~EngineTaskService() override;

    // Sends `task`, which gains "client_task_id" (its own id as text, else a
    // new one from the millisecond clock). The future carries the final reply
    // without "engineType", or fails with EngineStateError "ws_not_connected"
    // (at once, nothing sent), TimeoutException "engine_task_timeout" (no final
    // reply within the time-out, 60 s unless given) or EngineStateError "disposed".
    QFuture<nlohmann::ordered_json> request(nlohmann::ordered_json& task, std::optional<int> timeoutMs = std::nullopt);
    QFuture<nlohmann::ordered_json> requestTask(nlohmann::ordered_json& task) override;

    // Ends the subscription and fails every pending task with "disposed".
    QFuture<void> dispose();

    int pendingCount() const { return int(pending_.size()); }
    void setDefaultTimeoutMs(int ms) { defaultTimeoutMs_ = ms; }
    // The millisecond clock of new task ids (tests).
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

private:
    struct Pending {
        QString id;
        std::shared_ptr<QPromise<nlohmann::ordered_json>> promise;
    };

    void onEngineEvent(const nlohmann::ordered_json& message);
    void complete(const QString& replyId, const QString& entryId, nlohmann::ordered_json message);
    std::shared_ptr<QPromise<nlohmann::ordered_json>> take(const QString& id);
    bool isPending(const QString& id) const;
    void rememberFinished(const QString& id);
    QString newTaskId();

    WsRepo* repo_;
    QMetaObject::Connection subscription_;
    QList<Pending> pending_;  // in the order the tasks were sent
    // Ids of our own tasks that ended, so a late or repeated reply of one
    // cannot complete another task.
    QSet<QString> finished_;
    QQueue<QString> finishedOrder_;
    int defaultTimeoutMs_ = kDefaultTimeoutMs;
    std::function<qint64()> clock_;
    bool disposed_ = false;
};

extern const Provider<EngineTaskService> engineTaskServiceProvider;
// The app's engine: always in task mode, so it runs on the server's engine.
// Never disposed; it lives as long as the container.
extern const Provider<ChessEngineService> chessEngineProvider;

}  // namespace pelvaro
