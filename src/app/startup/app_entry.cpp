/*
 * Implements the C entry table with which the host program creates the application, starts the app
 * inside a view and takes both down again. AppView joins the two sides: its constructor starts a
 * RunningApp, which it owns until the view is destroyed. The application object must exist before
 * createView, because the view picks it up from QCoreApplication::instance(), and it must be
 * destroyed after the view, since widgets need a living QApplication. Objects cross the table as
 * untyped pointers, so each function casts back to the type that its creating counterpart
 * returned.
 */
#include "app/startup/app_entry.h"

#include "app/startup/bootstrap.h"
#include "app/startup/pelvaro_application.h"
#include "core/container_scope.h"
#include "core/exit_cause.h"
#include "core/local_store.h"
#include "core/localization.h"
#include "core/provider_container.h"
#include "core/theme_storage.h"
#include "shared/media/mpv_player.h"
#include "shell/deep_link_service.h"
#include "shell/theme_mode.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace pelvaro {

namespace {

// Starts at index 0 because the project's argv already lacks the program name. A null project
// gives an empty list.
QStringList argumentsOf(const PelvaroProject* project) {
    QStringList arguments;
    if (!project) return arguments;
    for (int i = 0; i < project->argc; ++i) arguments << QString::fromUtf8(project->argv[i]);
    return arguments;
}

// The fonts every screen is drawn with; without them the app does not start.
bool hasBundledFonts(const QString& assets) {
    for (const char* file : {"fonts/NotoSans-Regular.ttf", "fonts/NotoSans-Bold.ttf"})
        if (!QFileInfo(QDir(assets).filePath(QString::fromLatin1(file))).isFile()) return false;
    return true;
}

// What the program shows: the started app, filling the window it is placed in.
class AppView : public QWidget {
public:
    // The app is begun here, but its main window comes later: RunningApp::begin only sets timers,
    // and the interface is built once the event loop runs them.
    explicit AppView(const QStringList& arguments) : arguments_(arguments) {
        setObjectName(QStringLiteral("AppView"));
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        StartAppOptions options;
        options.host = this;
        // The runner asked the running instance already (handOverToRunningInstance).
        running_ = startApp(*static_cast<PelvaroApplication*>(QCoreApplication::instance()), arguments, options);
        // startApp returns null when it has handed a link to another instance, so running_ has to
        // be checked wherever it is used.
        if (running_)
            QObject::connect(running_.get(), &RunningApp::firstFrame, this, [this] {
                // The callback is read when the signal fires, not when it is connected, so the
                // host can still set it after createView has returned.
                if (callback_) callback_(context_);
            });
    }
    ~AppView() override {
        // The app goes before the widget it fills.
        running_.reset();
    }

    void setFirstFrameCallback(void (*callback)(void*), void* context) {
        callback_ = callback;
        context_ = context;
    }
    const QStringList& arguments() const { return arguments_; }

protected:
    // Covers a view that is placed in its host after the container was built. If the move comes
    // earlier there is no container yet, and RunningApp::startUi attaches the host's window
    // itself.
    bool event(QEvent* event) override {
        // Placed in the host after start-up made its views: the host's window finds the container.
        if (event->type() == QEvent::ParentChange && window() != this && running_ && running_->container())
            attachContainer(window(), *running_->container());
        return QWidget::event(event);
    }

private:
    QStringList arguments_;
    std::unique_ptr<RunningApp> running_;
    void (*callback_)(void*) = nullptr;
    void* context_ = nullptr;
};

void* createApplication(int* argc, char** argv) {
    // It names the app and sets the numeric locale the video library needs.
    return new PelvaroApplication(*argc, argv);
}

// Returns 0 both when the arguments hold no link and when no running instance takes it; the launch
// then goes on as usual.
int handOverToRunningInstance(const PelvaroProject* project) {
    if (const auto link = LocalDeepLinkListener::linkInArguments(argumentsOf(project)))
        if (LocalDeepLinkListener::forwardToRunningInstance(*link)) return 1;
    return 0;
}

void* createView(int width, int height, const PelvaroProject* project) {
    if (!project || !project->assetsPath) return nullptr;
    const QString assets = QString::fromUtf8(project->assetsPath);
    if (!hasBundledFonts(assets)) return nullptr;
    // Has to precede the AppView, whose constructor already loads the fonts by way of
    // RunningApp::begin.
    qputenv("PELVARO_ASSETS_DIR", assets.toUtf8());
    // The view has no parent here, so the caller owns it until destroyView.
    auto* view = new AppView(argumentsOf(project));
    view->resize(width, height);
    return view;
}

int writeMessage(char* message, int size, const QString& text, int code) {
    if (message && size > 0) {
        // One byte is kept for the terminator: with size 5, "no view" is cut to the four bytes "no
        // v" and the zero goes to index 4. A null message or a size of 0 skips the text and still
        // returns the code.
        const QByteArray bytes = text.toUtf8().left(size - 1);
        std::memcpy(message, bytes.constData(), size_t(bytes.size()));
        message[bytes.size()] = '\0';
    }
    return code;
}

// Most names are only answered with a line of text, while window_size also acts on the host
// window. A null name is treated as empty and ends as an unknown plugin with code 1, the same code
// a missing view gets.
int registerPlugin(void* viewPointer, void* hostPointer, const char* namePointer, char* message, int size) {
    auto* view = static_cast<AppView*>(viewPointer);
    auto* host = static_cast<QWidget*>(hostPointer);
    const QString name = QString::fromUtf8(namePointer ? namePointer : "");
    if (!view) return writeMessage(message, size, QStringLiteral("no view"), 1);
    if (name == QLatin1String("deep_links"))
        return writeMessage(message, size, QStringLiteral("local link listener and the pelvaro scheme"), 0);
    if (name == QLatin1String("audio_player") || name == QLatin1String("video_player"))
#ifdef Q_OS_WIN
        return writeMessage(message, size, QStringLiteral("Qt Multimedia"), 0);
#else
        return writeMessage(message, size, QStringLiteral("libmpv"), 0);
#endif
    if (name == QLatin1String("window_size")) {
        if (const auto fixed = windowSizeFromArguments(view->arguments())) {
            // The size is fixed on the host window because RunningApp::startUi leaves sizing alone
            // when it is given a host. Without the argument the window stays resizable, which
            // counts as success too.
            if (host) host->setFixedSize(fixed->toSize());
            return writeMessage(message, size,
                                QStringLiteral("fixed at %1x%2").arg(fixed->toSize().width()).arg(fixed->toSize().height()), 0);
        }
        return writeMessage(message, size, QStringLiteral("free"), 0);
    }
    if (name == QLatin1String("file_selector")) return writeMessage(message, size, QStringLiteral("Qt file dialogs"), 0);
    if (name == QLatin1String("firebase_core"))
        return writeMessage(message, size, QStringLiteral("absent on this platform"), 0);
    if (name == QLatin1String("secure_storage"))
        return writeMessage(message, size, QStringLiteral("QtKeychain"), 0);
    if (name == QLatin1String("video_player_libs"))
#ifdef Q_OS_WIN
        return writeMessage(message, size, mpvClientVersion(), 0);
#else
        return writeMessage(message, size, QStringLiteral("libmpv client API ") + mpvClientVersion(), 0);
#endif
    if (name == QLatin1String("url_launcher"))
        return writeMessage(message, size, QStringLiteral("desktop services"), 0);
    return writeMessage(message, size, QStringLiteral("unknown plugin"), 1);
}

void reloadFonts(void* viewPointer) {
    // Qt reads the system fonts again when the database is asked after a change.
    if (auto* view = static_cast<QWidget*>(viewPointer)) view->update();
}

// Only the pointers are stored, so context must stay valid until the first frame or the view's
// end. A second call replaces the first.
void setFirstFrameCallback(void* viewPointer, void (*callback)(void*), void* context) {
    if (auto* view = static_cast<AppView*>(viewPointer)) view->setFirstFrameCallback(callback, context);
}

// The cast back to AppView matters: its destructor shuts the app down. A null pointer does
// nothing.
void destroyView(void* viewPointer) { delete static_cast<AppView*>(viewPointer); }

void destroyApplication(void* application) { delete static_cast<PelvaroApplication*>(application); }

// The cause arrives as a plain int, so a value outside the four known ones is still noted, as
// unnamed. A null detail becomes an empty string.
void noteExit(int cause, const char* detail) {
    ExitCause named = ExitCause::unnamed;
    switch (cause) {
    case PELVARO_EXIT_WINDOW_CLOSED: named = ExitCause::windowClosed; break;
    case PELVARO_EXIT_SIGNAL: named = ExitCause::signal; break;
    case PELVARO_EXIT_FATAL_ERROR: named = ExitCause::fatalError; break;
    case PELVARO_EXIT_SESSION_END: named = ExitCause::sessionEnd; break;
    default: break;
    }
    noteExitCause(named, detail ? QString::fromUtf8(detail) : QString());
}

// The initializers are positional and must follow the field order of PelvaroAppEntry. destroyView
// and destroyApplication share one signature, so swapping them would still compile.
const PelvaroAppEntry kEntry{
    PELVARO_APP_ENTRY_VERSION, createApplication,     handOverToRunningInstance, createView, registerPlugin,
    reloadFonts,               setFirstFrameCallback, destroyView,               destroyApplication, noteExit,
};

}  // namespace

}  // namespace pelvaro

// C linkage keeps the name unmangled, so it can be looked up as PELVARO_APP_ENTRY_SYMBOL. The
// table is static and the caller must not free it.
extern "C" const PelvaroAppEntry* pelvaro_app_entry(void) { return &pelvaro::kEntry; }
