/*
 * Turns Qt's application state and quit signals into one lifecycle state and runs the
 * backgrounding steps when that state calls for them. AppLifecycle listens to the application
 * object and emits only real changes; AppLifecycleObserver, which shares it through the provider
 * container, answers them. The steps themselves come from the hooks provider, so this code needs
 * to know nothing about how a game is saved.
 */
#include "shell/app_lifecycle.h"

#include "core/exit_cause.h"
#include "core/structured_logger.h"
#include "services/session_tracking.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace pelvaro {

const Provider<BackgroundingHooks> backgroundingHooksProvider{
    "backgroundingHooksProvider", [](Ref& ref) {
        auto hooks = std::make_shared<BackgroundingHooks>();
        // The hook keeps a plain pointer to the container, so it must not run after the container
        // is gone. Session tracking is looked up when the hook runs, not when the hooks are made.
        ProviderContainer* container = &ref.container();
        hooks->stopSessionTracking = [container] { container->read(sessionTrackingProvider)->stop(); };
        return hooks;
    }};

namespace {

QString describe(std::exception_ptr e) {
    try {
        // Rethrowing is the way to get at the exception's type; the pointer must not be null, so
        // call this from a catch block with current_exception.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

AppLifecycle::AppLifecycle(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The starting state is taken over without a signal. Under a plain QCoreApplication it
        // stays resumed, and only quitting is heard.
        state_ = fromApplicationState(app->applicationState());
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::handleApplicationState);
    }
    if (auto* core = QCoreApplication::instance()) connect(core, &QCoreApplication::aboutToQuit, this, &AppLifecycle::handleQuit);
    // Qt quits by itself when the last window that may end the app closes.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::lastWindowClosed, this,
                [] { noteExitCause(ExitCause::windowClosed, QStringLiteral("the last window closed")); });
}

AppLifecycleState AppLifecycle::fromApplicationState(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive: return AppLifecycleState::resumed;
    case Qt::ApplicationInactive: return AppLifecycleState::inactive;
    case Qt::ApplicationHidden: return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended: return AppLifecycleState::paused;
    }
    return AppLifecycleState::resumed;
}

void AppLifecycle::handleApplicationState(Qt::ApplicationState state) { setState(fromApplicationState(state)); }

void AppLifecycle::handleQuit() {
    // Whatever ends the app and has not named itself is still a line here.
    noteExitCause(ExitCause::unnamed);
    setState(AppLifecycleState::detached);
}

void AppLifecycle::setState(AppLifecycleState state) {
    if (state == state_) return;
    // Stored before the signal goes out, so a slot that calls state() sees the new value, and one
    // that sets the same state again ends at the check above.
    state_ = state;
    emit stateChanged(state);
}

AppLifecycleObserver::AppLifecycleObserver(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), container_(container), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    // The first read of the provider may be what creates the AppLifecycle. The container is held
    // by reference and must outlive this widget.
    lifecycle_ = container_.read(appLifecycleProvider).get();
    connection_ = connect(lifecycle_.data(), &AppLifecycle::stateChanged, this, &AppLifecycleObserver::onStateChanged);
}

AppLifecycleObserver::~AppLifecycleObserver() {
    // Stop observing before anything else is released.
    disconnect(connection_);
}

void AppLifecycleObserver::onStateChanged(AppLifecycleState state) {
    consolePrint(QStringLiteral("[AppLifecycle] App lifecycle changed: ") + enumText(state));
    // Hidden alone triggers nothing. Going through inactive, paused and detached runs the steps
    // three times, so each hook must bear being repeated.
    if (state == AppLifecycleState::detached || state == AppLifecycleState::paused ||
        state == AppLifecycleState::inactive)
        handleBackgrounding();
}

void AppLifecycleObserver::handleBackgrounding() {
    const auto hooks = container_.read(backgroundingHooksProvider);
    try {
        // An unset hook counts as no game, and so does a game with an empty id; then only session
        // tracking is stopped.
        const std::optional<ActiveGameRef> game = hooks->activeGame ? hooks->activeGame() : std::nullopt;
        if (game && !game->gameId.isEmpty()) {
            consolePrint(QStringLiteral("[AppLifecycle] App closing during active game → saving game state for resume"));
            if (hooks->saveActiveGame) hooks->saveActiveGame();
            consolePrint(QStringLiteral("[AppLifecycle] Game state saved: gameId=") + game->gameId +
                         QStringLiteral(", roomId=") + game->roomId);
        }
    } catch (...) {
        consolePrint(QStringLiteral("[AppLifecycle] Error saving game state: ") + describe(std::current_exception()));
    }
    consolePrint(QStringLiteral("[AppLifecycle] App closing/backgrounding → stopping session tracking"));
    // A separate try from the one above: a failed save must still let session tracking stop.
    try {
        if (hooks->stopSessionTracking) hooks->stopSessionTracking();
        consolePrint(QStringLiteral("[AppLifecycle] Session tracking stopped"));
    } catch (...) {
        consolePrint(QStringLiteral("[AppLifecycle] Error stopping session tracking: ") +
                     describe(std::current_exception()));
    }
}

}  // namespace pelvaro

#include "moc_app_lifecycle.cpp"
