/*
 * Runs each search on a detached thread and reports through a shared promise. A process-wide
 * registry counts the running threads and holds an epoch number; raising the epoch tells the
 * searches started under an older one to stop. Application quit uses this and then waits only
 * briefly for the count to reach zero.
 */
#include "engine/builtin_engine_worker.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>

#include "engine/builtin_engine.h"

namespace pelvaro {

namespace {

// The mutex guards the count and the two quit-hook fields. stopEpoch is atomic because searches
// poll it without the lock.
struct WorkerRegistry {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    std::atomic<quint64> stopEpoch{0};
    QPointer<QCoreApplication> watchedApp;
    bool postRoutineAdded = false;
};

// Never destroyed: detached search threads may still touch it while the
// process exits.
WorkerRegistry& registry() {
    static auto* instance = new WorkerRegistry;
    return *instance;
}

void stopOnQuit() { stopBuiltInSearches(); }

void watchApplicationQuit() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    WorkerRegistry& reg = registry();
    std::lock_guard lock(reg.mutex);
    // One connection per application object. The QPointer becomes null when that object dies, so a
    // later application is hooked up as well.
    if (reg.watchedApp == app) return;
    reg.watchedApp = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &stopOnQuit, Qt::DirectConnection);
    if (!reg.postRoutineAdded) {
        reg.postRoutineAdded = true;
        qAddPostRoutine(&stopOnQuit);
    }
}

}  // namespace

EngineSearchResult searchInWorker(const EngineSearchRequest& request, std::function<bool()> stopCheck) {
    // A new engine per request, so parallel searches share no board or search state.
    auto engine = std::make_unique<BuiltinEngine>();
    engine->loadFen(request.fen);
    if (request.excludedMoves) engine->setExcludedRootMoves(*request.excludedMoves);
    engine->setStopCheck(std::move(stopCheck));
    const int move = engine->search(request.maxDepth.value_or(kEngineMaxPly), request.timeLimitMs.value_or(0));
    if (move == 0) return {};
    return {move, engineMoveText(move)};
}

QFuture<EngineSearchResult> runBuiltInEngine(const QString& fen, std::optional<qint64> timeLimitMs,
                                             std::optional<int> maxDepth, std::optional<QStringList> excludedMoves) {
    watchApplicationQuit();
    EngineSearchRequest request{fen, maxDepth, timeLimitMs, std::move(excludedMoves)};
    QPromise<EngineSearchResult> promise;
    QFuture<EngineSearchResult> future = promise.future();
    promise.start();

    WorkerRegistry& reg = registry();
    // Read before the thread starts, so a stop that arrives in between is still noticed. A search
    // begun at epoch 3 ends once the value is 4, while one begun afterwards reads 4 and runs on.
    const quint64 epoch = reg.stopEpoch.load();
    {
        std::lock_guard lock(reg.mutex);
        // Counted before the thread exists; otherwise a stop could see zero while a search is just
        // starting.
        ++reg.running;
    }
    auto finished = [&reg] {
        {
            std::lock_guard lock(reg.mutex);
            --reg.running;
        }
        reg.idle.notify_all();
    };

    // Shared so the promise is still ours to fail if the thread cannot start.
    auto shared = std::make_shared<QPromise<EngineSearchResult>>(std::move(promise));
    try {
        std::thread([shared, request = std::move(request), epoch, finished, &reg] {
            QPromise<EngineSearchResult>& p = *shared;
            try {
                auto stop = [&p, &reg, epoch] {
                    return p.isCanceled() || reg.stopEpoch.load(std::memory_order_relaxed) != epoch;
                };
                p.addResult(searchInWorker(request, stop));
            } catch (...) {
                p.setException(std::current_exception());
            }
            // Finished before the thread is counted out, so a count of zero means the futures are
            // settled too.
            p.finish();
            finished();
        }).detach();
    } catch (...) {
        shared->setException(std::current_exception());
        shared->finish();
        // The thread body never ran, so its share of the count is taken back here.
        finished();
    }
    return future;
}

bool stopBuiltInSearches(std::chrono::milliseconds wait) {
    WorkerRegistry& reg = registry();
    reg.stopEpoch.fetch_add(1);
    std::unique_lock lock(reg.mutex);
    return reg.idle.wait_for(lock, wait, [&reg] { return reg.running == 0; });
}

int runningBuiltInSearches() {
    WorkerRegistry& reg = registry();
    std::lock_guard lock(reg.mutex);
    return reg.running;
}

}  // namespace pelvaro
