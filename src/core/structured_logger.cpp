/*
 * Turns structured records, channel messages and plain console prints into redacted lines and
 * passes them through Qt's logging to one output. The three kinds meet in emitLine, which hands
 * the line to Qt; messageHandler gets it back and writeLine gives it to the sink or, without one,
 * to stdout. A thread-local flag tells emitLine whether that round trip happened. Messages from
 * other Qt code enter at messageHandler, are redacted and go on to the handler that was installed
 * before.
 */
#include "core/structured_logger.h"

#include "core/log_fields.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace pelvaro {

namespace {

QMutex& sinkMutex() {
    static QMutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

std::function<QDateTime()>& currentClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

std::atomic<int> channelLevel{static_cast<int>(ChannelLevel::info)};

std::string utf8(const QString& text) { return text.toStdString(); }

Q_LOGGING_CATEGORY(consoleLines, "pelvaro.console")
Q_LOGGING_CATEGORY(recordLines, "pelvaro.record")
Q_LOGGING_CATEGORY(channelLines, "pelvaro.channel")

// Set by the handler when it printed the line being emitted on this thread.
thread_local bool lineDelivered = false;

// Set while the handler runs the hook: lines logged then go straight out.
thread_local bool inFatalHook = false;

std::atomic<SevereMessageHook>& severeHook() {
    static std::atomic<SevereMessageHook> hook{nullptr};
    return hook;
}

QtMessageHandler& handlerBefore() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The variable is read on the first call and kept, so a later change to it has no effect. Only the
// exact text "0" silences the console.
bool consoleSilenced() {
    static const bool off = qEnvironmentVariable("PELVARO_LOG_CONSOLE") == QLatin1String("0");
    return off;
}

void writeLine(const QString& clean) {
    LogSink sink;
    {
        // The lock covers only the copy. The sink runs after it is released, since a sink that
        // logs or calls setLogSink would otherwise block on this non-recursive mutex.
        QMutexLocker lock(&sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(clean);
        return;
    }
    // Silencing concerns stdout alone; a sink set through setLogSink has already received the line
    // by now.
    if (consoleSilenced()) return;
    const QByteArray bytes = clean.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !inFatalHook)
        if (SevereMessageHook hook = severeHook().load()) {
            // Raised before the hook runs, so that a warning logged inside the hook cannot start
            // the hook again. The hook comes before the category test, so this program's own
            // warning and error lines reach it too.
            inFatalHook = true;
            hook(type, redactSecretValues(message));
            inFatalHook = false;
        }
    // Our own lines come redacted (emitLine); once is enough for a long line.
    if (context.category && std::strncmp(context.category, "pelvaro.", 8) == 0) {
        lineDelivered = true;
        writeLine(message);
        return;
    }
    const QString clean = redactSecretValues(message);
    // A silenced console also holds back messages from other code, except a fatal one, which still
    // reaches the earlier handler.
    if (consoleSilenced() && type != QtFatalMsg) return;
    if (QtMessageHandler next = handlerBefore()) next(type, context, clean);
}

void emitLine(const QLoggingCategory& category, QtMsgType type, const QString& line) {
    // A line whose category is switched off for this type ends here, so the sink does not see it
    // either.
    if (!category.isEnabled(type)) return;
    installLogHandler();
    // Cleared for each line: a true left by an earlier one would suppress the fallback write
    // below.
    lineDelivered = false;
    // Redacted before any handler sees it: one installed over this one gets
    // the line as printed.
    const QString clean = redactSecretValues(line);
    // The hook runs inside messageHandler, and Qt does not re-enter a message handler on the same
    // thread, so the line is written directly.
    if (inFatalHook) {
        writeLine(clean);
        return;
    }
    // The category name in this context is what lets messageHandler recognise the line as already
    // redacted.
    const QMessageLogContext context(nullptr, 0, nullptr, category.categoryName());
    qt_message_output(type, context, clean);
    // Such a handler keeps the line to itself: the sink still gets it.
    if (!lineDelivered) writeLine(clean);
}

}  // namespace

void installLogHandler() {
    static std::once_flag once;
    // Installing twice would return messageHandler itself as the earlier handler, and messages
    // from other code would then call it without end.
    std::call_once(once, [] { handlerBefore() = qInstallMessageHandler(messageHandler); });
}

void setSevereMessageHook(SevereMessageHook hook) { severeHook().store(hook); }

// Returns the sink that was set before, so a caller can put it back; an empty sink brings stdout
// back.
LogSink setLogSink(LogSink sink) {
    QMutexLocker lock(&sinkMutex());
    return std::exchange(currentSink(), std::move(sink));
}

void consolePrint(const QString& line) { emitLine(consoleLines(), QtInfoMsg, line); }

// An empty function returns logNow to the system clock.
void setLogClock(std::function<QDateTime()> clock) { currentClock() = std::move(clock); }

QDateTime logNow() { return currentClock() ? currentClock()() : QDateTime::currentDateTime(); }

StructuredLogger::StructuredLogger(QString name, TraceIdSource traceId)
    : name_(std::move(name)), traceId_(std::move(traceId)) {}

std::optional<Json> StructuredLogger::record(const QString& event, LogLevel level, const LogFields& fields) const {
    if (level == LogLevel::trace) return std::nullopt;
    Json record = Json::object();
    record["ts"] = utf8(logNow().toUTC().toString(Qt::ISODateWithMs));
    record["level"] = utf8(enumName(level).toUpper());
    record["logger"] = utf8(name_);
    record["event"] = utf8(event);
    record["trace_id"] = utf8(traceId());
    if (fields.route) record["route"] = utf8(*fields.route);
    // The feature key is written even without a value, as null, while route, http_status and
    // failure_type are left out when unset.
    record["feature"] = fields.feature ? Json(utf8(*fields.feature)) : Json(nullptr);
    if (fields.httpStatus) record["http_status"] = *fields.httpStatus;
    if (fields.failureType) record["failure_type"] = utf8(*fields.failureType);
    Json meta = fields.meta.is_object() ? fields.meta : Json::object();
    // A bare value is wrapped to keep meta an object: 42 becomes {"value": 42}, and null adds
    // nothing.
    if (!fields.meta.is_object() && !fields.meta.is_null()) meta["value"] = fields.meta;
    // Added before the masking, so the error text passes through maskSensitive with the rest; it
    // replaces an "error" key already in meta.
    if (fields.error) meta["error"] = utf8(*fields.error);
    if (!meta.empty()) record["meta"] = maskSensitive(meta);
    return record;
}

std::optional<Json> StructuredLogger::record(const QString& event, LogLevel level) const {
    return record(event, level, LogFields{});
}

void StructuredLogger::log(const QString& event, LogLevel level, const LogFields& fields) const {
    const auto r = record(event, level, fields);
    if (!r) return;
    // Indent -1 keeps the record on one line, and the replace handler substitutes invalid UTF-8
    // where dump would otherwise throw.
    emitLine(recordLines(), level == LogLevel::error ? QtCriticalMsg : level == LogLevel::warn ? QtWarningMsg : QtInfoMsg,
             QString::fromStdString(r->dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void StructuredLogger::log(const QString& event, LogLevel level) const { log(event, level, LogFields{}); }

QString channelLevelName(ChannelLevel level) {
    switch (level) {
    case ChannelLevel::all: return QStringLiteral("ALL");
    case ChannelLevel::fine: return QStringLiteral("FINE");
    case ChannelLevel::info: return QStringLiteral("INFO");
    case ChannelLevel::warning: return QStringLiteral("WARNING");
    case ChannelLevel::severe: return QStringLiteral("SEVERE");
    case ChannelLevel::off: return QStringLiteral("OFF");
    }
    // Reached by a number cast to the enum that matches no named level; it prints as that number.
    return QString::number(static_cast<int>(level));
}

// One atomic level serves every channel in the process.
void LogChannel::setLevel(ChannelLevel level) { channelLevel = static_cast<int>(level); }

ChannelLevel LogChannel::level() { return static_cast<ChannelLevel>(channelLevel.load()); }

QString LogChannel::format(const QDateTime& time, ChannelLevel level, const QString& channel, const QString& message,
                           const std::optional<QString>& error, const std::optional<QString>& stack) {
    QString line = u'[' + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("][") +
                   channelLevelName(level) + QStringLiteral("][") + channel + QStringLiteral("] ") + message;
    // Either detail brings both lines, with "null" standing for the absent one.
    if (error || stack) {
        line += QStringLiteral("\n → error: ") + error.value_or(QStringLiteral("null"));
        line += QStringLiteral("\n → stack: ") + stack.value_or(QStringLiteral("null"));
    }
    return line;
}

void LogChannel::log(ChannelLevel level, const QString& message, const std::optional<QString>& error,
                     const std::optional<QString>& stack) const {
    // The off level works only as a threshold; a message logged at off is dropped whatever the
    // current level.
    if (level == ChannelLevel::off || static_cast<int>(level) < channelLevel.load()) return;
    // Below a warning a channel line is info: a system's rules may turn debug off.
    const QtMsgType type = level >= ChannelLevel::severe    ? QtCriticalMsg
                           : level >= ChannelLevel::warning ? QtWarningMsg
                                                            : QtInfoMsg;
    emitLine(channelLines(), type, format(logNow(), level, name_, message, error, stack));
}

}  // namespace pelvaro
