#pragma once

// Why the process is ending, named once in the log beside the lifecycle
// lines: "[AppLifecycle] Exit cause: window closed", "... signal (SIGTERM)",
// "... fatal error (<message>)". The first cause wins; what follows from it
// (a signal closes the window, the close quits the app) adds nothing.

#include <QString>

#include <optional>

namespace pelvaro {

enum class ExitCause { windowClosed, signOut, fatalError, signal, sessionEnd, unnamed };

// The log's words for a cause.
QString exitCauseText(ExitCause cause);

// Logs and keeps the cause; false (and nothing logged) when one is kept already.
bool noteExitCause(ExitCause cause, const QString& detail = {});
std::optional<ExitCause> exitCause();
// For tests: forget the kept cause.
void resetExitCause();

// From here on, qFatal and an uncaught exception name themselves as the exit's
// cause before the process ends.
void installFatalExitCauses();

}  // namespace pelvaro
