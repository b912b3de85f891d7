#include "core/exit_cause.h"

#include "core/structured_logger.h"

#include <QMutex>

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

void noteFatalMessage(const QString& message) { noteExitCause(ExitCause::fatalError, message); }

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
        setFatalMessageHook(noteFatalMessage);
        terminateBefore() = std::set_terminate(onTerminate);
    });
}

}  // namespace pelvaro
