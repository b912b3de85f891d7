#pragma once

// The program's end is certain: once the window closes, a watchdog gives the
// rest of the exit (the app's ordered shutdown, the event loop's end, the
// application object, the libraries' own clean-up at process exit) a time
// limit; past it the process ends there, after one log line that names the
// step it was stuck in. Qt-free.

#include <chrono>

namespace runner {

// Names the exit step now running (a string literal).
void setExitStep(const char* step);
// Ends the process at once with `code`, the standard streams flushed: no
// library's clean-up runs (on Windows, no DLL detach handler).
[[noreturn]] void endProcessNow(int code);
// Starts the watchdog once; later calls do nothing.
void armExitWatchdog(std::chrono::milliseconds limit);

}  // namespace runner
