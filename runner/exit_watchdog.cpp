/*
 * Keeps the current exit step and an armed flag in atomics, since the exiting thread writes the
 * step while a detached thread sleeps out the limit, then prints it and ends the process with code
 * 0.
 */
#include "exit_watchdog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace runner {

namespace {

std::atomic<const char*> currentStep{"running"};
std::atomic<bool> armed{false};

}  // namespace

void setExitStep(const char* step) { currentStep.store(step); }

void endProcessNow(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef _WIN32
    // Past the libraries' detach handlers, where a stuck exit waits.
    TerminateProcess(GetCurrentProcess(), UINT(code));
#endif
    std::_Exit(code);
}

void armExitWatchdog(std::chrono::milliseconds limit) {
    // The exchange returns the old value, so of two simultaneous callers just one starts a thread.
    if (armed.exchange(true)) return;
    std::thread([limit] {
        std::this_thread::sleep_for(limit);
        std::printf("[AppLifecycle] Exit forced: the process still ran %lld ms after the close (at: %s)\n",
                    static_cast<long long>(limit.count()), currentStep.load());
        endProcessNow(0);
    }).detach();
}

}  // namespace runner
