#include "core/exit_cause.h"

#include "core/structured_logger.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace pelvaro {

namespace {

QMutex& causeMutex() {
    static QMutex mutex;
    return mutex;
}

std::optional<ExitCause>& keptCause() {
    static std::optional<ExitCause> cause;
    return cause;
}

std::terminate_handler& terminateBefore() {
    static std::terminate_handler handler = nullptr;
    return handler;
}

// The last warning before an exit that comes from inside the event loop says
// why (Qt's display connection ends the process so when the display goes).
QString& lastWarning() {
    static QString text;
    return text;
}

void noteMessage(QtMsgType type, const QString& message) {
    if (type == QtFatalMsg) {
        noteExitCause(ExitCause::fatalError, message);
        return;
    }
    QMutexLocker lock(&causeMutex());
    lastWarning() = message;
}

[[noreturn]] void onTerminate() {
    QString what = QStringLiteral("terminate called");
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            what = QStringLiteral("uncaught exception: ") + QString::fromUtf8(ex.what());
        } catch (...) {
            what = QStringLiteral("uncaught exception");
        }
    }
    noteExitCause(ExitCause::fatalError, what);
    if (std::terminate_handler next = terminateBefore()) next();
    std::abort();
}

// exit() called while the event loop runs: nothing quit the app, so nothing
// named a cause. After main returns the loop has ended and nothing is said.
// Written straight to the console: the logger's own state may be gone by now.
void onExitInsideLoop() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread()->loopLevel() == 0) return;
    QString warning;
    {
        QMutexLocker lock(&causeMutex());
        if (keptCause()) return;
        keptCause() = ExitCause::fatalError;
        warning = lastWarning();
    }
    const QByteArray line = (QStringLiteral("[AppLifecycle] Exit cause: ") + exitCauseText(ExitCause::fatalError) +
                             QStringLiteral(" (the process ended inside the event loop") +
                             (warning.isEmpty() ? QString() : QStringLiteral(" after: ") + warning) +
                             QStringLiteral(")\n"))
                                .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

}  // namespace

QString exitCauseText(ExitCause cause) {
    switch (cause) {
    case ExitCause::windowClosed: return QStringLiteral("window closed");
    case ExitCause::signOut: return QStringLiteral("sign-out");
    case ExitCause::fatalError: return QStringLiteral("fatal error");
    case ExitCause::signal: return QStringLiteral("signal");
    case ExitCause::sessionEnd: return QStringLiteral("system session ending");
    case ExitCause::unnamed: break;
    }
    return QStringLiteral("the application quit without a named cause");
}

bool noteExitCause(ExitCause cause, const QString& detail) {
    {
        QMutexLocker lock(&causeMutex());
        if (keptCause()) return false;
        keptCause() = cause;
    }
    QString line = QStringLiteral("[AppLifecycle] Exit cause: ") + exitCauseText(cause);
    if (!detail.isEmpty()) line += QStringLiteral(" (") + detail + u')';
    consolePrint(line);
    return true;
}

std::optional<ExitCause> exitCause() {
    QMutexLocker lock(&causeMutex());
    return keptCause();
}

void resetExitCause() {
    QMutexLocker lock(&causeMutex());
    keptCause().reset();
}

void installFatalExitCauses() {
    static std::once_flag once;
    std::call_once(once, [] {
        installLogHandler();
        setSevereMessageHook(noteMessage);
        terminateBefore() = std::set_terminate(onTerminate);
        // Made before the exit handler is registered, so they outlive it.
        causeMutex();
        keptCause();
        lastWarning();
        std::atexit(onExitInsideLoop);
    });
}

}  // namespace pelvaro
