#pragma once

// Program start-up: the start-up telemetry, the analytics start-up stand-in
// (bounded at 4 s), the stored theme mode and language, logging and the error
// hooks, the provider container, then the window with the root view, the
// socket's auto-connector and the start-up listeners.
//
// The program's main is:
//     pelvaro::PelvaroApplication application(argc, argv);
//     auto app = pelvaro::startApp(application, application.arguments());
//     return app ? application.exec() : 0;

#include "app/app_root.h"
#include "app/startup/pelvaro_application.h"
#include "app/startup/startup_timing.h"
#include "core/analytics_startup.h"
#include "core/provider_container.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QMainWindow;
class QTimer;

namespace pelvaro {

class AppAnalytics;
class LocalDeepLinkListener;
class LocalStore;
class StartupTelemetry;
struct CurrentUser;
struct RatingEntry;

struct FirebaseInitResult {
    bool ok = false;
    FirebaseStartupState state;
};

struct StartAppOptions {
    std::vector<Override> overrides;  // added to the container's (tests: server, key store)
    StartupTiming timing;
    AppRootSetup rootSetup;
    bool handleLinks = true;  // the per-user link server and the second-launch hand-over
    bool showWindow = true;
    // The native program's window to fill; none: start-up makes a window of its own.
    QWidget* host = nullptr;
};

// The started program: lives until the process ends (or a test drops it).
class RunningApp : public QObject {
    Q_OBJECT
public:
    RunningApp(PelvaroApplication* application, QStringList arguments, StartAppOptions options);
    ~RunningApp() override;

    // Ends the app in order, each step logged with its time: the active game
    // saved and session tracking stopped, the WebSocket closed, engine
    // searches and sounds stopped, then the views and every entry released
    // (their timers, the engine's program). Runs once; the destructor calls it.
    void shutDown();

    // Absent until the analytics start-up answered or 4 s passed.
    ProviderContainer* container() const { return container_.get(); }
    QMainWindow* window() const { return window_; }
    AppRoot* root() const { return root_; }
    StartupTelemetry& telemetry() const { return *telemetry_; }
    std::shared_ptr<LocalStore> store() const { return store_; }
    bool uiRunning() const { return root_ != nullptr; }

signals:
    void uiStarted();
    void firstFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin();
    void onFirebaseFinished(FirebaseInitResult result);
    void onFirebaseDeadline();
    void continueStart();
    void buildContainer();
    void startUi();
    void afterUiStarted();
    void applyFirebaseResult();
    void warmFirstBoard();

    QPointer<PelvaroApplication> application_;
    QStringList arguments_;
    StartAppOptions options_;
    std::shared_ptr<LocalStore> store_;
    std::shared_ptr<StartupTelemetry> telemetry_;
    std::unique_ptr<LocalDeepLinkListener> links_;
    QElapsedTimer firebaseStopwatch_;
    QTimer* firebaseDeadline_ = nullptr;
    std::optional<FirebaseInitResult> firebaseResult_;
    bool okFlag_ = false;
    bool waiting_ = true;
    std::optional<QString> storedThemeMode_;
    std::optional<QString> storedLocale_;
    std::unique_ptr<ProviderContainer> container_;
    std::vector<ProviderSubscription> listeners_;
    QMainWindow* window_ = nullptr;
    AppRoot* root_ = nullptr;
    bool firstFrameSeen_ = false;
    bool shutDown_ = false;
};

// Runs the start-up; none when this launch handed its link to a running instance.
std::unique_ptr<RunningApp> startApp(PelvaroApplication& application, const QStringList& arguments,
                                     StartAppOptions options = {});

// True for a rating of Xiangqi in blitz.
bool isXiangqiBlitzRating(const RatingEntry& rating);
// Sets the analytics user id, "user_type" and "user_elo" for a signed-in user; nothing without one.
void trackAnalyticsUser(const AppAnalytics& analytics, const std::optional<CurrentUser>& user);

}  // namespace pelvaro
