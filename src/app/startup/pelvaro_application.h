#pragma once

// The program's application object. It sets LC_NUMERIC to "C" once it exists
// (the video library refuses any other numeric locale, and QApplication takes
// the desktop's) and, once start-up installs its error hooks, catches what
// escapes an event handler, a timer or a queued call: logged at severe on the
// "Bootstrap" logger, and the app goes on.

#include <QApplication>

#include <exception>
#include <functional>

namespace pelvaro {

class PelvaroApplication : public QApplication {
    Q_OBJECT
public:
    PelvaroApplication(int& argc, char** argv);


    void setErrorHooksInstalled(bool on) { errorHooks_ = on; }

    bool notify(QObject* receiver, QEvent* event) override;

    // Receives each frame of a top-level widget (the update request, painting
    // and flush included) as its start and finish on a monotonic clock, in µs.
    using FrameSink = std::function<void(qint64 startUs, qint64 finishUs)>;
    void setFrameSink(FrameSink sink) { frameSink_ = std::move(sink); }
    qint64 framesTimed() const { return framesTimed_; }

    // The severe line of a caught error: "FrameworkError: <type> - <text>" for an
    // event handler, "ZoneError: <type> - <text>" for a timer or a queued call.
    static void reportError(std::exception_ptr error, bool fromEventHandler);

private:
    bool deliver(QObject* receiver, QEvent* event);

    FrameSink frameSink_;
    qint64 framesTimed_ = 0;
    bool videoLibraryReady_ = false;
    bool errorHooks_ = false;
};

// Sets LC_NUMERIC to "C"; false (and one console line) when that fails.
bool prepareVideoLibraryLocale();

// Sets the C allocator up for a long-running program whose large blocks
// (images) are short-lived; the application does it when it is made.
void tuneAllocator();

// Hands the allocator's free pages back to the system; a few milliseconds,
// for a moment when nothing is drawn.
void releaseFreeHeap();

}  // namespace pelvaro
