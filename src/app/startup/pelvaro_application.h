#pragma once

// The program's application object. It sets LC_NUMERIC to "C" once it exists
// (the video library refuses any other numeric locale, and QApplication takes
// the desktop's) and, once start-up installs its error hooks, catches what
// escapes an event handler, a timer or a queued call: logged at severe on the
// "Bootstrap" logger, and the app goes on.

#include <QApplication>

#include <exception>

namespace pelvaro {

class PelvaroApplication : public QApplication {
    Q_OBJECT
public:
    PelvaroApplication(int& argc, char** argv);

    // True once LC_NUMERIC is "C" (checked once per process).
    bool videoLibraryReady() const { return videoLibraryReady_; }

    void setErrorHooksInstalled(bool on) { errorHooks_ = on; }
    bool errorHooksInstalled() const { return errorHooks_; }

    bool notify(QObject* receiver, QEvent* event) override;

    // The severe line of a caught error: "FrameworkError: <type> - <text>" for an
    // event handler, "ZoneError: <type> - <text>" for a timer or a queued call.
    static void reportError(std::exception_ptr error, bool fromEventHandler);

private:
    bool videoLibraryReady_ = false;
    bool errorHooks_ = false;
};

// Sets LC_NUMERIC to "C"; false (and one console line) when that fails.
bool prepareVideoLibraryLocale();

}  // namespace pelvaro
