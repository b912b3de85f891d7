#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace pelvaro {

// The art a page starts for its first paint while it is built. While a scope
// lives on this thread, work started through startAhead() (or joined to it)
// is waited for when the scope ends, and a job no worker has begun runs on
// this thread then: a page laid out inside the navigation call finishes its
// pictures there, in parallel on the pool, and its first frame only copies
// them (the frame follows the navigation within milliseconds, too soon for
// the workers alone).
class AheadScope {
public:
    AheadScope();
    ~AheadScope();
    AheadScope(const AheadScope&) = delete;
    AheadScope& operator=(const AheadScope&) = delete;

    // Adds what finishes work already on its way (it waits for it, or does
    // it) to this thread's innermost scope; false without one.
    static bool join(std::function<void()> finish);

private:
    AheadScope* outer_;
    std::vector<std::function<void()>> finishes_;
};

// Runs `job` on the work pool, joined to this thread's scope if there is one.
void startAhead(std::function<void()> job);

}  // namespace pelvaro
