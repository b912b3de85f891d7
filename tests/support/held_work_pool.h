#pragma once

// Every worker of the app's work pool held until the returned release runs:
// work started meanwhile waits in the queue, so whatever is finished before
// the release was done by the calling thread itself.
#include "core/work_pool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <functional>
#include <memory>

inline std::function<void()> holdWorkPool() {
    QThreadPool& pool = pelvaro::workPool();
    auto held = std::make_shared<QSemaphore>();
    const int workers = pool.maxThreadCount();
    for (int i = 0; i < workers; ++i) pool.start([held] { held->acquire(); });
    return [held, workers] { held->release(workers); };
}
