#include "app/startup/bootstrap.h"
#include "shared/media/sound_service.h"

#include "account/account_providers.h"
#include "account/current_user.h"
#include "account/user_storage.h"
#include "app/home/home_screen.h"
#include "app/onboarding/onboarding_screen.h"
#include "shell/home_state.h"
#include "app/settings/sign_out_cleanup.h"
#include "app/startup/force_update_screen.h"
#include "app/startup/initializer.h"
#include "app/startup/route_guard.h"
#include "app/startup/session_expiry.h"
#include "app/startup/splash_screen.h"
#include "board/board_frames.h"
#include "board/board_style_settings.h"
#include "core/app_analytics.h"
#include "core/container_scope.h"
#include "core/exit_cause.h"
#include "core/local_store.h"
#include "core/localization.h"
#include "core/log_masking.h"
#include "core/structured_logger.h"
#include "core/theme_storage.h"
#include "engine/builtin_engine_worker.h"
#include "engine/uci_engine.h"
#include "services/engine_tasks.h"
#include "services/ws_connection.h"
#include "services/ws_repo.h"
#include "shared/media/sound_service.h"
#include "services/session_dialogs.h"
#include "services/session_state.h"
#include "services/ws_auto_connector.h"
#include "services/ws_providers.h"
#include "shell/app_lifecycle.h"
#include "shell/deep_link_service.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/shell_state.h"
#include "shell/theme.h"
#include "shell/theme_mode.h"
#include "telemetry/analytics_log_backend.h"
#include "telemetry/frame_rate_monitor.h"
#include "telemetry/startup_telemetry.h"
#include "core/work_pool.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QThreadPool>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

const LogChannel& bootstrapLog() {
    static const LogChannel channel(QStringLiteral("Bootstrap"));
    return channel;
}

void reportFirebaseFailure(qint64 ms, const QString& error) {
    consolePrint(QStringLiteral("[Firebase] Initialization failed after %1ms: %2").arg(ms).arg(error));
    bootstrapLog().warning(QStringLiteral("Firebase initialization failed: ") + error, error);
}

}  // namespace

bool isXiangqiBlitzRating(const RatingEntry& rating) {
    return rating.gameKind == GameKind::xiangqi && rating.timeType == TimeType::blitz;
}

void trackAnalyticsUser(const AppAnalytics& analytics, const std::optional<CurrentUser>& user) {
    if (!user) return;
    analytics.setUserId(user->id);
    analytics.setUserProperty(QStringLiteral("user_type"), user->isGuest ? QStringLiteral("guest")
                                                                          : QStringLiteral("official"));
    std::optional<int> elo;
    for (const RatingEntry& rating : user->ratings)
        if (isXiangqiBlitzRating(rating)) {
            elo = rating.elo;
            break;
        }
    if (!elo && !user->ratings.isEmpty()) elo = user->ratings.first().elo;
    if (elo) analytics.setUserProperty(QStringLiteral("user_elo"), QString::number(*elo));
}

std::unique_ptr<RunningApp> startApp(PelvaroApplication& application, const QStringList& arguments,
                                     StartAppOptions options) {
    if (options.handleLinks) {
        // A second launch hands its link to the running instance and leaves.
        if (const auto link = LocalDeepLinkListener::linkInArguments(arguments))
            if (LocalDeepLinkListener::forwardToRunningInstance(*link)) return nullptr;
    }
    return std::make_unique<RunningApp>(&application, arguments, std::move(options));
}

RunningApp::RunningApp(PelvaroApplication* application, QStringList arguments, StartAppOptions options)
    : application_(application), arguments_(std::move(arguments)), options_(std::move(options)) {
    begin();
}

RunningApp::~RunningApp() { shutDown(); }

void RunningApp::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    QElapsedTimer took;
    took.start();
    auto step = [&took](const char* what) {
        consolePrint(QStringLiteral("[AppLifecycle] Shutdown: %1 (%2 ms)").arg(QLatin1String(what)).arg(took.elapsed()));
    };
    // A start that never painted keeps its milestones too.
    if (telemetry_) telemetry_->holdWrites(false);
    listeners_.clear();
    if (application_) application_->setFrameSink({});
    ProviderContainer* c = container_.get();
    // The host may end the view before the application quits: what reports at
    // quit (frame rate, memory peak, session tracking) hears it now, and an
    // online game being played is saved for its resume.
    if (c) c->read(appLifecycleProvider)->handleQuit();
    step("active game saved, session tracking stopped");
    // Closed at once: the room learns of the leave from the closed socket, not
    // from a leave request whose answer could take its full time-out.
    if (c && c->exists(wsRepositoryProvider)) c->read(wsRepositoryProvider)->disconnect();
    if (c && c->exists(wsConnectionProvider)) c->read(wsConnectionProvider)->closeNow();
    step("WebSocket closed");
    stopBuiltInSearches(std::chrono::milliseconds(150));
    if (c && c->exists(chessEngineProvider)) c->read(chessEngineProvider)->stop();
    step("engine searches stopped");
    if (c && c->exists(soundServiceProvider)) c->read(soundServiceProvider)->dispose();
    step("sounds stopped");
    if (window_) {
        if (application_) application_->removeEventFilter(this);
        delete window_;
        window_ = nullptr;
    }
    // The entries' own timers, the engine's program and the remaining players
    // end with them.
    container_.reset();
    step("views, timers, engine program and players released");
}

void RunningApp::begin() {
    // Before anything logs: every line through the one handler, Qt's own
    // messages in the channels' form and without the credentials.
    qSetMessagePattern(QStringLiteral("[%{time yyyy-MM-dd HH:mm:ss.zzz}][%{type}][%{category}] %{message}"));
    installLogHandler();
    // From here a fatal message names the exit's cause before the process ends.
    installFatalExitCauses();
    // 1. Fonts come only from the bundled assets.
    AppFonts::load();
    // 2.–3. Telemetry first; the stopwatch of the analytics start-up and the store.
    store_ = std::make_shared<LocalStore>();
    telemetry_ = std::make_shared<StartupTelemetry>(store_);
    telemetry_->holdWrites(true);
    telemetry_->start();
    firebaseStopwatch_.start();
    // 4. The stand-in, one deadline that is first the soft timer, then the time-out.
    const StartupTiming timing = options_.timing;
    QPointer<RunningApp> self(this);
    QTimer::singleShot(qMax(0, timing.firebaseDelayMs), this, [self, timing] {
        if (!self) return;
        const qint64 ms = self->firebaseStopwatch_.elapsed();
        FirebaseInitResult result;
        if (timing.firebaseError) {
            reportFirebaseFailure(ms, *timing.firebaseError);
            self->telemetry_->mark(QStringLiteral("firebase_init_done"), QStringLiteral("failed"),
                                   *timing.firebaseError, ms);
            result = {false, {FirebaseStartupStatus::failed, ms, *timing.firebaseError}};
        } else {
            consolePrint(QStringLiteral("[Firebase] Initialized in %1ms").arg(ms));
            bootstrapLog().info(QStringLiteral("Firebase initialized in %1ms").arg(ms));
            self->telemetry_->mark(QStringLiteral("firebase_init_done"), QStringLiteral("ready"), std::nullopt, ms);
            result = {true, {FirebaseStartupStatus::ready, ms, std::nullopt}};
        }
        self->onFirebaseFinished(result);
    });
    firebaseDeadline_ = new QTimer(this);
    firebaseDeadline_->setSingleShot(true);
    connect(firebaseDeadline_, &QTimer::timeout, this, &RunningApp::onFirebaseDeadline);
    firebaseDeadline_->start(timing.firebaseSoftLimitMs);
    // 5. The stored theme mode and language, read while the stand-in runs.
    storedThemeMode_ = store_->getString(QStringLiteral("settings.theme_mode"));
    storedLocale_ = store_->getString(QStringLiteral("settings.locale"));
    if (storedLocale_ && storedLocale_->isEmpty()) storedLocale_.reset();
}

void RunningApp::onFirebaseFinished(FirebaseInitResult result) {
    firebaseResult_ = result;
    // 14. Once the container exists, the raw result moves the start-up state.
    if (container_) return applyFirebaseResult();
    if (waiting_) {
        okFlag_ = result.ok;
        waiting_ = false;
        // The soft timer has nothing left to do.
        firebaseDeadline_->stop();
        QTimer::singleShot(0, this, &RunningApp::continueStart);
    }
}

void RunningApp::applyFirebaseResult() {
    if (!firebaseResult_ || !container_) return;
    firebaseDeadline_->stop();
    okFlag_ = firebaseResult_->ok;
    container_->set(firebaseStartupProvider, firebaseResult_->state);
}

void RunningApp::onFirebaseDeadline() {
    const qint64 ms = firebaseStopwatch_.elapsed();
    // The soft timer.
    if (!okFlag_) {
        telemetry_->mark(QStringLiteral("firebase_init_timeout"), QStringLiteral("timed_out"), std::nullopt, ms);
        if (container_)
            container_->set(firebaseStartupProvider,
                            FirebaseStartupState{FirebaseStartupStatus::timedOut, ms, QStringLiteral("soft_timeout")});
    }
    // The time-out of the wait: the UI starts without analytics.
    if (waiting_) {
        waiting_ = false;
        reportFirebaseFailure(ms, QStringLiteral("TimeoutException after 0:00:0%1: Future not completed")
                                      .arg(QString::number(options_.timing.firebaseSoftLimitMs / 1000.0, 'f', 6)));
        continueStart();
    }
}

void RunningApp::continueStart() {
    // 6. Done waiting.
    if (okFlag_) {
        const qint64 ms = firebaseStopwatch_.elapsed();
        consolePrint(QStringLiteral("[Firebase] Initialized in %1ms").arg(ms));
        bootstrapLog().info(QStringLiteral("Firebase initialized in %1ms").arg(ms));
    }
    // 7.–9. Every channel at every level; errors escaping handlers are logged, not fatal.
    LogChannel::setLevel(ChannelLevel::all);
    if (application_) application_->setErrorHooksInstalled(true);
    buildContainer();
    startUi();
}

void RunningApp::buildContainer() {
    // 10.–11.
    auto settings = std::make_shared<LocalStoreTextSettings>(store_);
    const ThemeMode mode = themeModeFromStored(storedThemeMode_);
    const std::optional<QString> locale = storedLocale_;
    std::vector<Override> overrides{
        analyticsWithEventLog(),
        localStoreProvider.overrideWithValue(store_),
        startupTelemetryProvider.overrideWithValue(telemetry_),
        themeModeProvider.overrideWith(
            [settings, mode](Ref&) { return std::make_shared<ThemeModeNotifier>(settings, mode); }),
        localeProvider.overrideWith(
            [settings, locale](Ref&) { return std::make_shared<LocaleNotifier>(settings, locale); }),
    };
    // The account layer's implementations of what services declares, first:
    // anything after them (a test's own) replaces them.
    const std::vector<Override> account = accountProviders();
    overrides.insert(overrides.begin(), account.begin(), account.end());
    if (options_.handleLinks) {
        links_ = std::make_unique<LocalDeepLinkListener>(arguments_);
        registerUrlScheme(QCoreApplication::applicationFilePath());
        links_->listen();
        overrides.push_back(deepLinkListenerProvider.overrideWithValue(QPointer<DeepLinkListener>(links_.get())));
    }
    for (auto& o : options_.overrides) overrides.push_back(std::move(o));
    options_.overrides.clear();
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    ProviderContainer& c = *container_;
    c.set(startupTimingProvider, options_.timing);
    // 12.
    c.set(firebaseStartupProvider, FirebaseStartupState{});
    // 13. Every analytics service takes the frame-rate monitor and the pending milestones.
    auto telemetry = telemetry_;
    ProviderContainer* raw = &c;
    c.read(telemetryHooksProvider)->attachFrameRateMonitor = [raw](const AppAnalytics& analytics) {
        raw->read(frameRateMonitorProvider)->attach(analytics);
    };
    if (application_) {
        std::weak_ptr<FrameRateMonitor> monitor = c.read(frameRateMonitorProvider);
        application_->setFrameSink([monitor](qint64 startUs, qint64 finishUs) {
            if (auto m = monitor.lock()) m->onTimings({{startUs, finishUs}});
        });
    }
    c.listen(
        analyticsProvider,
        this,
        [raw, telemetry](const std::shared_ptr<AppAnalytics>& analytics) {
            if (!analytics) return;
            if (auto& attach = raw->read(telemetryHooksProvider)->attachFrameRateMonitor) attach(*analytics);
            telemetry->flushToAnalytics(*analytics);
        },
        true);
    // 14. A result that is already in.
    applyFirebaseResult();
}

void RunningApp::startUi() {
    ProviderContainer& c = *container_;
    // 15. The window; the lifecycle observer is the outermost view.
    QWidget* host = options_.host;
    window_ = new QMainWindow(host);
    // A main window is always made a window of its own; in the host it is a plain child.
    if (host) window_->setWindowFlags(Qt::Widget);
    attachContainer(window_, c);
    // Popups are laid over the whole window: the host's window finds the container too.
    if (host) attachContainer(host->window(), c);
    AppRootSetup setup = options_.rootSetup;
    auto previous = setup.beforeRouterStart;
    ProviderContainer* raw = &c;
    setup.beforeRouterStart = [raw, previous](AppRouter& router) {
        if (previous) previous(router);
        AppRouter* r = &router;
        router.setBuilder(QStringLiteral("/splash"),
                          [raw, r](const NavigationState&) -> QWidget* { return new SplashScreen(*raw, r); });
        router.setBuilder(QStringLiteral("/"), [raw, r](const NavigationState& state) -> QWidget* {
            // "/?homeTab=1&communityTab=2" (the live games link) opens that page and tab.
            const auto home = parseWholeNumber(state.queryValue(QStringLiteral("homeTab")).value_or(QString()));
            if (home && *home >= 1 && *home <= 4) raw->set(homeTabIndexProvider, int(*home));
            const auto tab = parseWholeNumber(state.queryValue(QStringLiteral("communityTab")).value_or(QString()));
            if (tab && *tab >= 0 && *tab <= 2) raw->set(communityRequestedTabProvider, std::optional<int>(int(*tab)));
            return new HomeScreen(*raw, r);
        });
        router.setBuilder(QStringLiteral("/onboarding"), [raw, r](const NavigationState&) -> QWidget* {
            return new OnboardingScreen(*raw, r);
        });
        router.setBuilder(QStringLiteral("/force-update"),
                          [raw](const NavigationState&) -> QWidget* { return new ForceUpdateScreen(*raw); });
        installRouteGuard(router, *raw);
        // Signing out drops the home's per-user state too.
        raw->read(signOutResetsProvider)->add(homeControllerProvider);
    };
    root_ = new AppRoot(c, setup);
    window_->setCentralWidget(new AppLifecycleObserver(c, root_));
    if (host) {
        // The host window has its place and size already ("--window-size" included).
        if (host->layout()) host->layout()->addWidget(window_);
    } else {
        window_->resize(1280, 720);
        window_->move(10, 10);
        // "--window-size" fixes the size, the minimum and the maximum.
        if (const auto size = windowSizeFromArguments(arguments_)) window_->setFixedSize(size->toSize());
    }
    // The first paint of any view in the window is the first frame.
    if (application_) application_->installEventFilter(this);
    if (options_.showWindow) window_->show();
    // 16.
    telemetry_->mark(QStringLiteral("run_app"));
    emit uiStarted();
    afterUiStarted();
}

void RunningApp::afterUiStarted() {
    ProviderContainer& c = *container_;
    ProviderContainer* raw = &c;
    // 17. The socket follows its conditions from now on.
    (void)c.read(wsAutoConnectorProvider);
    // 18. A session the server ended: tokens gone, nobody signed in, and the
    // next start-up decision does not sign straight back in.
    listenSessionTerminatedAtStartup(c, [raw](const nlohmann::ordered_json& message) {
        raw->read(initializerRunsProvider)->noteSessionEndedByServer();
        handleSessionTerminated(*raw, message, [raw] {
            raw->notifier(currentUserProvider).markSignedOut();
            raw->set(loginConfirmedProvider, false);
            raw->invalidate(initializerProvider);
        });
    });
    listenSystemEventsAtStartup(c);
    // A session the server stopped accepting is renewed by one silent sign-in;
    // when that is refused too, the player signs in again on the login page.
    QPointer<AppRoot> rootForExpiry(root_);
    installSessionExpiry(c, [rootForExpiry] {
        if (rootForExpiry) rootForExpiry->dismissAll();
    });
    // 19.
    c.listen(
        currentUserProvider,
        this,
        [raw](const CurrentUserState& state) {
            if (!state.hasValue()) return;
            trackAnalyticsUser(*raw->read(analyticsProvider), state.user());
        },
        true);
    // A later decision (another run after the analytics start-up changed)
    // reaches the user through the guard.
    QPointer<AppRoot> root(root_);
    c.listen(initializerProvider, this, [root](const AsyncValue<InitResult>& value) {
        if (!root || !value.hasValue()) return;
        AppRouter* router = root->router();
        if (router && !router->currentLocation().startsWith(QLatin1String("/splash"))) router->refresh();
    });
    // 20.
    if (auto& attach = c.read(telemetryHooksProvider)->attachFrameRateMonitor) attach(*c.read(analyticsProvider));
}

void RunningApp::warmFirstBoard() {
    // The splash shows for 800 ms at least: time enough to decode the chosen
    // board and pieces on a worker, so the first board only scales and blits.
    if (!container_) return;
    auto style = container_->read(boardStyleSettingsProvider);
    style->loadNow();
    const XiangqiBoardSkinV3 skin = XiangqiBoardSkinV3::byId(style->state().boardSkinId);
    const XiangqiPieceSetV3 set = XiangqiPieceSetV3::byId(style->state().pieceSetId);
    workPool().start([skin, set] { decodeBoardArt(skin, set); });
}

bool RunningApp::eventFilter(QObject* watched, QEvent* event) {
    if (!firstFrameSeen_ && event->type() == QEvent::Paint && watched->isWidgetType() && window_ &&
        (watched == window_ || window_->isAncestorOf(static_cast<QWidget*>(watched)))) {
        firstFrameSeen_ = true;
        if (application_) application_->removeEventFilter(this);
        QPointer<RunningApp> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            self->telemetry_->holdWrites(false);
            self->telemetry_->mark(QStringLiteral("first_frame"));
            self->warmFirstBoard();
            emit self->firstFrame();
        });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pelvaro

#include "moc_bootstrap.cpp"
