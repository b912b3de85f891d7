#pragma once

// Every log line takes one path, Qt's message handler: consolePrint,
// StructuredLogger and LogChannel write to the logging categories
// "pelvaro.console", "pelvaro.record" and "pelvaro.channel" (QT_LOGGING_RULES
// turns them off), and the handler prints their lines as they are, Qt's own
// messages (qDebug, qWarning, …) in the pattern start-up sets; every line has
// the registered secret values replaced. PELVARO_LOG_CONSOLE=0 keeps the
// console quiet (benchmarks); a sink still gets every line.
//
// The app's two kinds of log output on standard output:
// - StructuredLogger: one JSON record per line {ts, level, logger, event,
//   trace_id, route, feature, http_status, failure_type, meta}, meta masked at
//   every depth;
// - LogChannel: named plain channels printed as
//   "[time][LEVEL][channel] message" with " → error: " and " → stack: " lines.
// consolePrint is for the components' own "[Tag] ..." lines.

#include "core/enums.h"
#include "core/log_masking.h"
#include "core/provider_container.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace pelvaro {

PELVARO_ENUM(LogLevel, trace, info, warn, error)

// Where every log line goes (standard output unless replaced, e.g. by a test).
// Returns the sink it replaces; an empty function restores standard output.
using LogSink = std::function<void(const QString& line)>;
LogSink setLogSink(LogSink sink);
// Writes one line to the sink after replacing registered secret values.
void consolePrint(const QString& line);
// Installs the handler, once per process (the app does it first thing; the
// first line logged does it otherwise).
void installLogHandler();
// Called with each warning, critical or fatal message before it is printed (a
// fatal one before the process ends); a line logged from the hook is written
// at once (Qt sends a message logged inside a handler past every handler).
using SevereMessageHook = void (*)(QtMsgType type, const QString& message);
void setSevereMessageHook(SevereMessageHook hook);

// The clock of log records (replaceable in tests); empty restores the real one.
void setLogClock(std::function<QDateTime()> clock);
QDateTime logNow();

// The optional fields of a record (core/log_fields.h); kept out of this header
// because they hold a JSON value and most loggers pass none.
struct LogFields;

class StructuredLogger {
public:
    using TraceIdSource = std::function<QString()>;

    explicit StructuredLogger(QString name, TraceIdSource traceId = {});

    const QString& name() const { return name_; }
    QString traceId() const { return traceId_ ? traceId_() : QString(); }

    void log(const QString& event, LogLevel level, const LogFields& fields) const;
    void log(const QString& event, LogLevel level) const;
    void info(const QString& event, const LogFields& fields) const { log(event, LogLevel::info, fields); }
    void info(const QString& event) const { log(event, LogLevel::info); }
    void warn(const QString& event, const LogFields& fields) const { log(event, LogLevel::warn, fields); }
    void warn(const QString& event) const { log(event, LogLevel::warn); }
    void error(const QString& event, const LogFields& fields) const { log(event, LogLevel::error, fields); }
    void error(const QString& event) const { log(event, LogLevel::error); }

    // The record log() would print (none for trace), already masked.
    std::optional<Json> record(const QString& event, LogLevel level, const LogFields& fields) const;
    std::optional<Json> record(const QString& event, LogLevel level) const;

private:
    QString name_;
    TraceIdSource traceId_;
};

// Levels of the named channels, with their numeric values.
enum class ChannelLevel : int { all = 0, fine = 500, info = 800, warning = 900, severe = 1000, off = 2000 };
QString channelLevelName(ChannelLevel level);

class LogChannel {
public:
    explicit LogChannel(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    void log(ChannelLevel level, const QString& message, const std::optional<QString>& error = std::nullopt,
             const std::optional<QString>& stack = std::nullopt) const;
    void fine(const QString& message) const { log(ChannelLevel::fine, message); }
    void info(const QString& message, const std::optional<QString>& error = std::nullopt,
              const std::optional<QString>& stack = std::nullopt) const {
        log(ChannelLevel::info, message, error, stack);
    }
    void warning(const QString& message, const std::optional<QString>& error = std::nullopt,
                 const std::optional<QString>& stack = std::nullopt) const {
        log(ChannelLevel::warning, message, error, stack);
    }
    void severe(const QString& message, const std::optional<QString>& error = std::nullopt,
                const std::optional<QString>& stack = std::nullopt) const {
        log(ChannelLevel::severe, message, error, stack);
    }

    // The level below which channel records are dropped (INFO until start-up sets ALL).
    static void setLevel(ChannelLevel level);
    static ChannelLevel level();

    // "[" local time "][" LEVEL "][" channel "] " message, then
    // "\n → error: " error "\n → stack: " stack when either is present ("null" for a missing one).
    static QString format(const QDateTime& time, ChannelLevel level, const QString& channel, const QString& message,
                          const std::optional<QString>& error, const std::optional<QString>& stack);

private:
    QString name_;
};

// The client trace id, "trace_" followed by the epoch milliseconds of its
// creation; start-up overrides it and a guest sign-in replaces it.
inline const StateProvider<QString> traceIdProvider{
    "traceIdProvider",
    [](Ref&) { return QStringLiteral("trace_") + QString::number(QDateTime::currentMSecsSinceEpoch()); }};

// One logger per component name, rebuilt when the trace id changes.
inline const Family<Provider<StructuredLogger>, QString> loggerProvider{
    "loggerProvider", [](Ref& ref, const QString& name) {
        const QString traceId = ref.watch(traceIdProvider);
        return std::make_shared<StructuredLogger>(name, [traceId] { return traceId; });
    }};

}  // namespace pelvaro
