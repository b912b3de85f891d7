// pelvaro: the native program. It finds the app library in the "data"
// folder beside itself, takes its C entry table, lets it make the
// application object, opens the host window and runs the event loop.

#include "app/startup/app_entry.h"
#include "exit_watchdog.h"
#include "host_window.h"
#include "program_paths.h"

#include <QApplication>
#include <QLibrary>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include "win32/win32_support.h"
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "pelvaro: %s%s\n", what, detail.c_str());
    std::fflush(stderr);
}

bool complete(const PelvaroAppEntry* entry) {
    return entry && entry->version == PELVARO_APP_ENTRY_VERSION && entry->createApplication &&
           entry->handOverToRunningInstance && entry->createView && entry->registerPlugin && entry->reloadFonts &&
           entry->setFirstFrameCallback && entry->destroyView && entry->destroyApplication && entry->noteExitCause;
}

#ifndef Q_OS_WIN
// A termination signal asks the window to close, as the window manager's
// close button does: the app then ends normally.
int signalPipe[2] = {-1, -1};
void onSignal(int number) {
    const char byte = char(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// A crash names itself before the default action ends the process; only
// async-signal-safe calls here.
void onFatalSignal(int number) {
    const char* text = number == SIGSEGV ? "[AppLifecycle] Exit cause: fatal error (signal SIGSEGV)\n"
                       : number == SIGBUS ? "[AppLifecycle] Exit cause: fatal error (signal SIGBUS)\n"
                       : number == SIGFPE ? "[AppLifecycle] Exit cause: fatal error (signal SIGFPE)\n"
                                          : "[AppLifecycle] Exit cause: fatal error (signal SIGILL)\n";
    size_t length = 0;
    while (text[length]) ++length;
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, text, length);
    std::signal(number, SIG_DFL);
    std::raise(number);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    const win32::Console console = win32::attachConsole();
    const HRESULT com = win32::initializeCom();
    // What the manifest gave the process, before Qt sets its own.
    const std::string manifestDpi = win32::manifestDpiAwareness();
    const int dpiAwareness = win32::dpiAwareness();
    const bool dpiV2 = win32::perMonitorV2DpiAware();
    std::vector<std::string> arguments = win32::commandLineArguments();
#else
    std::vector<std::string> arguments = runner::argumentsAfterProgram(argc, argv);
#endif
    const std::string programDir = runner::programDirectory();
    const runner::ProgramLayout layout = runner::layoutBeside(programDir.empty() ? std::string(".") : programDir);

    QLibrary library(QString::fromStdString(layout.library));
    if (!library.load()) {
        fail("cannot load the app library: ", library.errorString().toStdString());
        return 1;
    }
    const auto entryFunction = reinterpret_cast<PelvaroAppEntryFunction>(library.resolve(PELVARO_APP_ENTRY_SYMBOL));
    const PelvaroAppEntry* entry = entryFunction ? entryFunction() : nullptr;
    if (!complete(entry)) {
        fail("the app library has no entry table: ", layout.library);
        return 1;
    }

    runner::EngineProject project;
    project.assetsPath = layout.assets;
    project.libraryPath = layout.library;
    project.arguments = std::move(arguments);
#ifdef Q_OS_WIN
    // Qt's GDI font engine reads a font's outline metrics without checking
    // that Windows gave any; for the bundled colour emoji it gets none and
    // then reads past a block it never filled (a crash at random, as soon as
    // an emoji is laid out). FreeType reads the font files itself.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
    void* application = entry->createApplication(&argc, argv);
#ifdef Q_OS_WIN
    runner::logLine(QStringLiteral("[Runner] console: %1; COM single-threaded apartment: result 0x%2")
                        .arg(QLatin1String(win32::consoleName(console)))
                        .arg(quint32(com), 8, 16, QLatin1Char('0')));
    runner::logLine(QStringLiteral("[Runner] dpi: manifest %1, awareness %2, per-monitor v2 context %3")
                        .arg(manifestDpi.empty() ? QStringLiteral("(none)") : QString::fromStdString(manifestDpi))
                        .arg(dpiAwareness)
                        .arg(dpiV2 ? QStringLiteral("yes")
                                   : win32::knowsPerMonitorV2() ? QStringLiteral("no")
                                                                : QStringLiteral("unknown to this system")));
#endif
    const PelvaroProject handOver = project.view();
    if (entry->handOverToRunningInstance(&handOver)) {
        entry->destroyApplication(application);
        return 0;
    }

    int code = 0;
    {
        runner::HostWindow window(entry, project);
        if (!window.create(QStringLiteral("Pelvaro"), QPoint(10, 10), QSize(1280, 720))) {
            fail("the app made no view from ", layout.assets);
            code = 1;
        } else {
            window.setQuitOnClose(true);
#ifndef Q_OS_WIN
            std::unique_ptr<QSocketNotifier> notifier;
            if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
                notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
                QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&window, entry] {
                    char byte = 0;
                    [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
                    entry->noteExitCause(PELVARO_EXIT_SIGNAL, int(byte) == SIGINT ? "SIGINT" : "SIGTERM");
                    runner::armExitWatchdog(runner::kExitLimit);
                    window.close();
                });
                std::signal(SIGTERM, onSignal);
                std::signal(SIGINT, onSignal);
            }
            for (const int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(number, onFatalSignal);
#else
            win32::logUnhandledExceptions();
#endif
            code = QApplication::exec();
        }
        runner::setExitStep("closing the window");
    }
    runner::setExitStep("ending the application object");
    entry->destroyApplication(application);
#ifdef Q_OS_WIN
    win32::uninitializeCom();
#endif
    runner::setExitStep("the libraries' clean-up at process exit");
    return code;
}
