#include "core/work_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace pelvaro {

QThreadPool& workPool() {
    // A core is left to the painting thread, but two workers at least, so a
    // long job (a sound device opening) does not hold up art wanted next.
    // Owned by the application, which waits for its jobs on the way out.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setObjectName(QStringLiteral("work"));
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount() - 1));
        return p;
    }();
    return *pool;
}

}  // namespace pelvaro
