#include "core/work_pool.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace pelvaro {

namespace {

QThreadPool* thePool = nullptr;
QAtomicInt pending;

// Runs before the application drops Qt's global pool: a job still painting
// may hand pieces of a fill to that pool and wait for them, and pieces queued
// on a pool being torn down never run. After this the pool's own destructor
// (a child of the application) finds nothing left to wait for.
void finishJobsBeforeQtsPoolGoes() {
    if (thePool) thePool->waitForDone();
}

}  // namespace

QThreadPool& workPool() {
    // A core is left to the painting thread, but two workers at least, so a
    // long job (a sound device opening) does not hold up art wanted next.
    // Owned by the application, which waits for its jobs on the way out.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setObjectName(QStringLiteral("work"));
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount() - 1));
        thePool = p;
        qAddPostRoutine(&finishJobsBeforeQtsPoolGoes);
        return p;
    }();
    return *pool;
}

void addPendingWork(int delta) { pending.fetchAndAddRelaxed(delta); }

int pendingWork() { return pending.loadRelaxed(); }

}  // namespace pelvaro
