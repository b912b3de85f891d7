#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace testsupport {
class UciReferee;
}

namespace devserver {

// One fairy-stockfish process on its own thread. Jobs run there in order;
// a job hands its answer back to the caller's thread itself (through
// QMetaObject::invokeMethod on a context object), so the event loop that
// posts never waits for the engine. The engine starts with the first job.
class EngineWorker {
public:
    // `program`: the engine to run (empty: the one testenv finds), started
    // `niceness` steps below the server so a search leaves it the processor.
    explicit EngineWorker(QString program = {}, int niceness = 10);
    ~EngineWorker();  // waits for the running job, then stops the engine
    EngineWorker(const EngineWorker&) = delete;
    EngineWorker& operator=(const EngineWorker&) = delete;

    // The referee is null when the engine could not be started.
    using Job = std::function<void(testsupport::UciReferee* referee)>;
    void post(Job job);

private:
    QString program_;
    int niceness_;
    QThread* thread_;
    QObject* inThread_;
    std::shared_ptr<std::unique_ptr<testsupport::UciReferee>> referee_;
    std::shared_ptr<bool> failed_;
};

}  // namespace devserver
