#pragma once

// Whether a screen shows the UI kit's waiting ring, and how much of the UI
// thread's processor time a screen takes to answer.

#include "shared/widgets/progress_ring.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>

#include <time.h>

namespace testsupport {

// A turning ring anywhere under `root`. The ring has no meta-object of its
// own, so findChildren<ProgressRing*> would match every widget.
inline bool kitRingShows(const QWidget* root) {
    if (!root) return false;
    for (auto* child : root->findChildren<QWidget*>())
        if (dynamic_cast<pelvaro::ProgressRing*>(child) && child->isVisible()) return true;
    return false;
}

// The calling thread's processor time, in ms.
inline qint64 threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + qint64(t.tv_nsec / 1000000);
}

// How much of the UI thread's processor time passes from `act` until `shown`
// holds, or -1 when it does not within `capMs` of it. The event loop spins
// without sleeping, so a wait on a timer is paid in processor time as on an
// idle machine, while the time a loaded machine keeps the thread off the
// processor is not counted: a bound on a prompt answer stays one under
// parallel suites.
template <class Act, class Shown>
qint64 uiMsUntil(Act act, Shown shown, qint64 capMs = 3000) {
    const qint64 from = threadCpuMs();
    act();
    while (!shown()) {
        if (threadCpuMs() - from > capMs) return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return threadCpuMs() - from;
}

}  // namespace testsupport
