/*
 * Sends diagnostic lines to one process-wide sink, or to stdout when that sink is empty, and
 * renders the calling thread's stack as text.
 */
#include "rules/rules_log.h"

#include <cstdio>
#include <cstdlib>

#include <QStringList>

#if defined(__GLIBC__)
#include <execinfo.h>
#endif

namespace pelvaro {

namespace {
// Built on first use, so a line logged during static initialisation still finds a constructed
// sink.
RulesLogSink& sink() {
    static RulesLogSink s;
    return s;
}
}  // namespace

void setRulesLogSink(RulesLogSink s) { sink() = std::move(s); }

void rulesLog(const QString& line) {
    if (sink()) {
        sink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stdout, "%s\n", bytes.constData());
    std::fflush(stdout);
}

QString currentStackTrace() {
#if defined(__GLIBC__)
    void* frames[64];
    const int n = backtrace(frames, 64);
    if (n > 0) {
        char** symbols = backtrace_symbols(frames, n);
        if (symbols) {
            QStringList lines;
            for (int i = 0; i < n; ++i) lines << QString::fromLocal8Bit(symbols[i]);
            // The array and its strings are one allocation: one free, after copying.
            std::free(symbols);
            return lines.join('\n');
        }
    }
#endif
    return QStringLiteral("<no stack trace available>");
}

}  // namespace pelvaro
