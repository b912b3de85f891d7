/*
 * Starts jobs on the work pool and lets a scope on the starting thread finish them when it ends.
 * Each job is shared by its pool task and the scope's finish function, and the atomic claim makes
 * sure it runs once.
 */
#include "core/ahead_work.h"

#include "core/work_pool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>

namespace pelvaro {

namespace {

thread_local AheadScope* innermost = nullptr;

// Whoever claims it first runs it: a worker, or the scope that waits for it.
struct SharedJob {
    std::function<void()> run;
    std::atomic<bool> claimed{false};
    QSemaphore done;
};

}  // namespace

AheadScope::AheadScope() : outer_(innermost) { innermost = this; }

AheadScope::~AheadScope() {
    // Restored before the loop, so work joined from inside a finish function goes to the outer
    // scope and not into the vector being walked.
    innermost = outer_;
    for (const std::function<void()>& finish : finishes_) finish();
}

bool AheadScope::join(std::function<void()> finish) {
    if (!innermost) return false;
    innermost->finishes_.push_back(std::move(finish));
    return true;
}

void startAhead(std::function<void()> job) {
    auto shared = std::make_shared<SharedJob>();
    shared->run = std::move(job);
    workPool().start([shared] {
        if (shared->claimed.exchange(true)) return;
        shared->run();
        shared->done.release();
    });
    AheadScope::join([shared] {
        if (!shared->claimed.exchange(true)) shared->run();
        else shared->done.acquire();
    });
}

}  // namespace pelvaro
