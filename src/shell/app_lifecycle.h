#pragma once

// The app's lifecycle: Qt's application states mapped onto resumed, inactive,
// hidden, paused and detached, and the observer that saves an active game and
// stops session tracking when the app goes to the background.

#include "core/enums.h"
#include "core/provider_container.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace pelvaro {

PELVARO_ENUM(AppLifecycleState, resumed, inactive, hidden, paused, detached)

// Emits stateChanged for every change of the application's state: active →
// resumed, inactive (focus lost) → inactive, hidden → hidden, suspended →
// paused, quitting → detached.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    explicit AppLifecycle(QObject* parent = nullptr);

    static AppLifecycleState fromApplicationState(Qt::ApplicationState state);
    AppLifecycleState state() const { return state_; }

    // Entry points of the platform's notifications (and of tests).
    void handleApplicationState(Qt::ApplicationState state);
    void handleQuit();
    void setState(AppLifecycleState state);

signals:
    void stateChanged(pelvaro::AppLifecycleState state);

private:
    AppLifecycleState state_ = AppLifecycleState::resumed;
};

inline const Provider<AppLifecycle> appLifecycleProvider{"appLifecycleProvider",
                                                         [](Ref&) { return std::make_shared<AppLifecycle>(); }};

// The online game a backgrounding must save, as the online feature reports it.
struct ActiveGameRef {
    QString gameId;
    QString roomId;
};

// Filled in by the features that own the steps (online play, session tracking);
// each step may throw, which is logged and does not stop the other.
struct BackgroundingHooks {
    // The game being played (phase playing and a known game id), if any.
    std::function<std::optional<ActiveGameRef>()> activeGame;
    std::function<void()> saveActiveGame;
    std::function<void()> stopSessionTracking;
};

// Session tracking is filled in here; online play adds its own steps.
extern const Provider<BackgroundingHooks> backgroundingHooksProvider;

// Shows its child and reacts to the app's lifecycle; the app root puts it outermost.
class AppLifecycleObserver : public QWidget {
    Q_OBJECT
public:
    AppLifecycleObserver(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    ~AppLifecycleObserver() override;

    QWidget* child() const { return child_; }

    // Saves an online game that is being played, then stops session tracking.
    void handleBackgrounding();

private:
    void onStateChanged(AppLifecycleState state);

    ProviderContainer& container_;
    QPointer<AppLifecycle> lifecycle_;
    QMetaObject::Connection connection_;
    QPointer<QWidget> child_;
};

}  // namespace pelvaro
