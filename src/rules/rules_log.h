#pragma once

#include <functional>

#include <QString>

namespace pelvaro {

// The one-line diagnostics of the rules facades ("[BoardState] ...",
// "[EngineBridge] ...", "[ENGINE_ERROR] ..."). They go to the console unless a
// sink is installed; tests install one to read the exact lines, and the
// structured logger can plug in here later.
using RulesLogSink = std::function<void(const QString& line)>;

void setRulesLogSink(RulesLogSink sink);  // empty: back to the console
void rulesLog(const QString& line);

// Installs a sink for the lifetime of the object.
class ScopedRulesLogSink {
public:
    explicit ScopedRulesLogSink(RulesLogSink sink) { setRulesLogSink(std::move(sink)); }
    ~ScopedRulesLogSink() { setRulesLogSink({}); }
    ScopedRulesLogSink(const ScopedRulesLogSink&) = delete;
    ScopedRulesLogSink& operator=(const ScopedRulesLogSink&) = delete;
};

// What glibc's backtrace() gives for the calling thread, one frame a line.
QString currentStackTrace();

}  // namespace pelvaro
