/*
 * Builds the application's root widget and brings the app up in two stages. The constructor
 * prepares the container, fonts and theme, registers page builders and feature hooks, lays an
 * overlay over the router's navigator, applies language and theme, and starts the router last. The
 * first show schedules the rest in timed steps: the stored theme, then the listeners, then deep
 * links, server sync and session dialogs. Shared state travels through the provider container,
 * which is held by reference and so must outlive the root. After start-up, locale, theme and
 * resize events write back into the container or restyle the application.
 */
#include "app/app_root.h"
#include "online/online_game_page.h"

#include "account/current_user.h"
#include "analysis/page/xiangqi_analytic.h"
#include "analysis/share/share_game_sheet.h"
#include "analysis/statistics/metrics_analysis_page.h"
#include "analysis/statistics/statistics_services.h"
#include "online/live/live_games_tab.h"
#include "online/spectator/spectator_game_screen.h"
#include "social/friends/chat/mini_chat.h"
#include "social/community/community_screen.h"
#include "shell/route_table.h"

#include "account/login_screen.h"
#include "app/profile/history/user_game_history_page.h"
#include "app/settings/settings_screen.h"
#include "app/startup/pelvaro_application.h"
#include "board/wood_board_demo_page.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "leaderboard/leaderboard_page.h"
#include "library/library_pages.h"
#include "library/records/records_pages.h"
#include "library/library_views.h"
#include "app/settings/quick_settings_sheet.h"
#include "local_play/ai/ai_opponent_selection_screen.h"
#include "shell/review/review_prompt_service.h"
#include "local_play/offline/two_player_pages.h"
#include "local_play/studio/studio_pages.h"
#include "online/active_room_restorer.h"
#include "services/network_providers.h"
#include "services/session_dialogs.h"
#include "services/ws_providers.h"
#include "shared/widgets/fade_cover.h"
#include "shared/widgets/ui_kit_pages.h"
#include "shell/deep_link_service.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notice_demo_page.h"
#include "shell/popups/popup_controller.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/popups/notices.h"
#include "shell/popups/toast_stack.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/router_placeholder_page.h"
#include "shell/session_dialog_presenter.h"
#include "shell/theme.h"
#include "social/friends/friend_holders.h"
#include "social/friends/friends_ui.h"
#include "social/friends/social_event_router.h"
#include "social/player_card/player_profile_dialog.h"
#include "social/groups/group_repository.h"
#include "telemetry/review_debug_page.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>
#include <QLocale>
#include <QPointer>
#include <QVariantAnimation>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>

namespace pelvaro {

std::optional<QSizeF> windowSizeFromArguments(const QStringList& arguments) {
    std::optional<double> width, height;
    for (int i = 0; i < arguments.size(); ++i) {
        QString value;
        // The prefix is 14 characters long, so "--window-size=800,600" leaves "800,600". In the
        // two-argument form the value is not skipped; the next turn looks at it as an argument of
        // its own and normally passes over it.
        if (arguments[i].startsWith(QLatin1String("--window-size="))) value = arguments[i].mid(14);
        else if (arguments[i] == QLatin1String("--window-size") && i + 1 < arguments.size()) value = arguments[i + 1];
        else continue;
        const QStringList parts = value.split(QLatin1Char(','));
        // A value without exactly one comma leaves an earlier size standing, whereas one with two
        // parts replaces both numbers, even by nothing.
        if (parts.size() != 2) continue;
        width = parseDecimalNumber(parts[0]);
        height = parseDecimalNumber(parts[1]);
    }
    if (!width || !height) return std::nullopt;
    return QSizeF(*width, *height);
}

// Sets the `load` callback on the shared source object, so groups are fetched only when a sheet
// asks. The callback keeps a pointer to the container, which has to live as long as the source is
// used.
void installShareGroupsSource(ProviderContainer& container) {
    container.read(shareGroupsSourceProvider)->load = [c = &container](ShareGroupsSource::Done done) {
        c->read(groupRepositoryProvider)->getGroups([done](GroupReply<QList<GroupSummary>> reply) {
            // Checked before `reply.value` is dereferenced. A failure reports no list plus the
            // error text; a player without groups gets an empty list and no error.
            if (!reply.ok()) return done(std::nullopt, reply.error.text);
            QList<ShareGroup> groups;
            for (const GroupSummary& g : *reply.value) groups.append(ShareGroup{g.id, g.name, g.avatarUrl, g.memberCount});
            done(groups, {});
        });
    };
}

AppRoot::AppRoot(ProviderContainer& container, AppRootSetup setup, QWidget* parent)
    : QWidget(parent), container_(container), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("appRoot"));
    // Views below find the container through the widget tree; code with no
    // widget (texts, layout shortcuts) through the default scope.
    attachContainer(this, container_);
    setDefaultContainer(&container_);
    AppFonts::load();
    ThemeController& theme = *container_.read(themeControllerProvider);
    // Tests pass their own settings; otherwise the default slot is created and kept in `setup_`.
    // Nothing is read from it here: loading waits for runStartSequence.
    if (!setup_.themeSettings) setup_.themeSettings = std::make_shared<SlotTextSettings>(QStringLiteral("ThemeStorage"));
    theme.setStorage(std::make_shared<ThemeStorage>(setup_.themeSettings));

    // The shared pointers keep these three objects alive for the root's lifetime; the raw pointers
    // taken below are for plain use and for the accessors.
    themeModeHold_ = container_.read(themeModeProvider);
    localeHold_ = container_.read(localeProvider);
    routerHold_ = container_.read(routerProvider);
    themeMode_ = themeModeHold_.get();
    locale_ = localeHold_.get();
    router_ = routerHold_.get();
    // A closed screen's pictures and lists leave free pages in the heap that
    // glibc keeps; once the next screen has made its entrance they go back.
    heapRelease_ = new QTimer(this);
    heapRelease_->setSingleShot(true);
    heapRelease_->setInterval(800);
    connect(heapRelease_, &QTimer::timeout, this, &releaseFreeHeap);
    // Each navigation restarts the single-shot timer, so a quick run of page changes leads to one
    // release, 800 ms after the last. `qOverload<>` picks the start() that keeps the set interval.
    connect(router_, &AppRouter::locationChanged, heapRelease_, qOverload<>(&QTimer::start));
    binding_ = new ThemeModeBinding(themeMode_, &theme, setup_.systemBrightness, this);
    router_->setPlaceholderBuilder([this](const NavigationState& state) -> QWidget* {
        return new PlaceholderPage(state, router_, container_, themeMode_, locale_);
    });
    installUiKitPages(*router_);
    installLibraryPages(*router_, container_);
    installPersonalRecords(container_);

    router_->setBuilder(QStringLiteral("/notice-demo"),
                        [this](const NavigationState&) -> QWidget* { return new NoticeDemoPage(container_); });
    router_->setBuilder(QStringLiteral("/login"),
                        [this](const NavigationState&) -> QWidget* { return new LoginScreen(container_); });
    router_->setBuilder(QStringLiteral("/settings"),
                        [this](const NavigationState&) -> QWidget* { return new SettingsScreen(container_); });
    installHistoryPages(*router_, container_);
    router_->setBuilder(QStringLiteral("/board-v2-demo"),
                        [](const NavigationState&) -> QWidget* { return new WoodBoardDemoPage(); });
    // A watched game: the room from the path; a shared-game card adds {"gameId"}.
    router_->setBuilder(QStringLiteral("/spectator/:roomId"), [this](const NavigationState& state) -> QWidget* {
        std::optional<QString> gameId;
        // An `extra` that is not a map turns into an empty one, so a route opened by its path
        // alone simply has no game id.
        const QVariantMap extra = state.extra.toMap();
        // The type is tested because toString() would also turn a number into text.
        if (extra.value(QStringLiteral("gameId")).metaType().id() == QMetaType::QString)
            gameId = extra.value(QStringLiteral("gameId")).toString();
        return new SpectatorGameScreen(container_, spectatorRoomId(state), gameId);
    });
    // The community hub's Watch Chess tab.
    CommunityPlugins plugins = container_.read(communityPluginsProvider);
    // The entry is changed on a copy and set back whole, which keeps the plugins other code has
    // filled in.
    plugins.liveTab = [](ProviderContainer& c, QWidget* host) -> QWidget* { return new LiveGamesTab(c, host); };
    container_.set(communityPluginsProvider, plugins);
    // The user is looked up on each call, not captured, so signing in or out later is seen. An
    // empty string stands for nobody signed in.
    container_.set(spectatorUserIdProvider, std::function<QString()>([c = &container_] {
                       const auto user = c->read(currentUserProvider).user();
                       return user ? user->id : QString();
                   }));
    router_->setBuilder(QStringLiteral("/review-test"), [this](const NavigationState&) -> QWidget* {
        return new ReviewPromptDebugPage(container_, router_);
    });
    installLocalPlayPages(*router_, [c = &container_] {
        LocalPlayHooks hooks;
        // The service is read when a game is counted, not while the pages are being installed.
        hooks.countGamePlayed = [c] { c->read(reviewPromptServiceProvider)->incrementGamesPlayed(); };
        return hooks;
    });
    installStudioPages(*router_, container_);
    installAiSelectionScreen(*router_, container_);
    installAiPages(*router_);
    installAnalysisPages(*router_, container_);
    installLeaderboardPage(*router_, container_);
    // The online page's share sheet (analysis) lists the player's groups (social).
    installShareGameSheet(container_);
    installShareGroupsSource(container_);
    // The statistics: "/analytics" and the signed-in user they ask about.
    installStatisticsPages(*router_, container_);
    container_.set(statisticsUserIdProvider, std::function<QString()>([c = &container_] {
                       const auto user = c->read(currentUserProvider).user();
                       return user ? user->id : QString();
                   }));
    container_.set(quickSettingsLauncherProvider,
                   QuickSettingsLauncher{[this](QWidget* anchor) { showQuickSettingsSheet(container_, anchor); },
                                         [this](QWidget* anchor, std::function<void()> onBackToHome) {
                                             showQuickSettingsSheet(container_, anchor, true, std::move(onBackToHome));
                                         }});
    // The rated online game.
    router_->setBuilder(QStringLiteral("/online-game-v2"), [this](const NavigationState& state) -> QWidget* {
        return new OnlineGamePageV2(container_, onlineGameArgs(state));
    });

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(router_->navigator(), 0, 0);
    // Created after the navigator was added and put in the same grid cell, so it covers the whole
    // root and stacks above the pages.
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("overlayHost"));
    // Without this the full-size overlay would take the clicks meant for the pages below.
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay_->setAttribute(Qt::WA_NoSystemBackground);
    grid->addWidget(overlay_, 0, 0);

    notices_ = new NoticePresenter(this, container_.read(noticeListProvider));
    {
        // The container can outlive the root, so the callback tracks it weakly and returns null
        // once it is gone.
        QPointer<AppRoot> self(this);
        installFriends(container_, [self]() -> QWidget* { return self ? self->overlay_ : nullptr; });
    }
    installPlayerProfileDialog(container_);

    connect(locale_, &LocaleNotifier::changed, this, &AppRoot::applyLocale);
    connect(&theme, &ThemeController::changed, this, &AppRoot::applyTheme);
    applyLocale();
    applyTheme();
    // Has to follow applyLocale(): it may raise a notice at once, and that text is translated when
    // the notice is made.
    watchSecureStorage();
    container_.set(screenScaleProvider, ScreenScale::forWindow(size()));
    // The last chance to add screens or a guard before start() makes the first navigation; a
    // builder registered later would miss it.
    if (setup_.beforeRouterStart) setup_.beforeRouterStart(*router_);
    router_->start();
}

// Defined here because the header only forward-declares SessionDialogPresenter, and the unique_ptr
// needs the complete type to delete it.
AppRoot::~AppRoot() = default;

QString AppRoot::title() const { return appTitle(); }

void AppRoot::applyLocale() {
    const QString system = setup_.systemLocaleName.isEmpty() ? QLocale::system().name() : setup_.systemLocaleName;
    // The texts are replaced before applyTitle() runs, since the title is read in the language in
    // force.
    container_.set(appLocalizationsProvider, &AppLocalizations::load(resolveLanguage(locale_->locale(), system)));
    applyTitle();
}

void AppRoot::applyTitle() {
    // The root may sit inside a host window: the title belongs to the window the user sees.
    const QString text = appTitle();
    setWindowTitle(text);
    if (QWidget* top = window(); top != this) top->setWindowTitle(text);
}

// Runs from the constructor and on each theme change. The constructor's call finds the root not
// yet visible and so applies the look without a fade. Without a QApplication there is nothing to
// style.
void AppRoot::applyTheme() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    // The stored theme read at start is usually the one already shown: no
    // snapshot, no cross-fade, no repolish of every widget.
    const AppColors colors = container_.read(themeControllerProvider)->colors();
    if (AppTheme::isApplied(*app, colors)) return;
    // Cross-fade from the old look for 200 ms, linearly: the old picture over
    // the live window, fading out.
    if (isVisible() && width() > 0 && height() > 0) {
        // The picture must be taken and the cover put up before the new look is applied; otherwise
        // the snapshot would already show the new theme. The navigator fills the root without
        // margins, so the root's rectangle fits the cover although its parent is the navigator.
        const QPixmap before = grab();
        auto* cover = new FadeCover(router_->navigator(), [before](QPainter& p) { p.drawPixmap(0, 0, before); });
        cover->setGeometry(rect());
        cover->raise();
        QVariantAnimation* fade = cover->animation();
        fade->setDuration(200);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::Linear);
        AppTheme::apply(*app, colors);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    AppTheme::apply(*app, colors);
}

void AppRoot::watchSecureStorage() {
    const auto storage = container_.read(secureStorageProvider);
    // Connected before the state is checked, so both a store that is already memory-only and one
    // that fails later are reported; the flag in tellSignInNotKept() keeps it to one notice.
    connect(storage.get(), &SecureStorageService::persistenceUnavailable, this, &AppRoot::tellSignInNotKept);
    if (!storage->persistent()) tellSignInNotKept();
}

void AppRoot::tellSignInNotKept() {
    if (signInNotKeptTold_) return;
    signInNotKeptTold_ = true;
    // Notice cards show the message as given, so it goes in already translated.
    const QString message = appText(QStringLiteral("secure_storage_unavailable"));
    NoticeList::add(&container_, AppNotice::create(NoticeLevel::warning, message, QStringLiteral("notice_warning")));
}

// Does nothing on a second call. The presenter is owned here and lent to the listener as a raw
// pointer, so it must be created first. The navigation callbacks hold the root weakly and do
// nothing, or return an empty location, once it is gone.
void AppRoot::listenToSessionEvents() {
    if (sessionListener_) return;
    QPointer<AppRoot> self(this);
    sessionPresenter_ = std::make_unique<PopupSessionDialogPresenter>(
        container_.read(popupControllerProvider), [self]() -> QWidget* { return self ? self->overlay_ : nullptr; });
    SessionEventListener::Navigation navigation;
    navigation.currentLocation = [self] { return self ? self->router_->currentLocation() : QString(); };
    navigation.dismissAll = [self] {
        if (self) self->dismissAll();
    };
    navigation.go = [self](const QString& location) {
        if (self) self->router_->go(location);
    };
    sessionListener_ = new SessionEventListener(*container_.read(sessionEventServiceProvider), sessionPresenter_.get(),
                                                std::move(navigation), this);
}

void AppRoot::dismissAll() {
    QWidget* top = window() ? window() : this;
    // Searched from the top-level window, because a layer may be attached outside the root. Layers
    // close before the pages below them are popped, and popping stops at the page that cannot be
    // popped.
    for (ModalLayer* layer : top->findChildren<ModalLayer*>()) layer->close();
    while (router_->canPop()) router_->pop();
}

void AppRoot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    container_.set(screenScaleProvider, ScreenScale::forWindow(event->size()));
}

void AppRoot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Repeated on show because the root may have been placed in a host window after the
    // constructor set the title.
    applyTitle();
    // A widget can be hidden and shown again; the start sequence must run only once.
    if (startScheduled_) return;
    startScheduled_ = true;
    // After the first frame, then the next one, then 100 ms later.
    QTimer::singleShot(0, this, &AppRoot::runStartSequence);
}

void AppRoot::runStartSequence() {
    QPointer<AppRoot> self(this);
    // Loading comes after the first show, so a stored theme that differs from the visible one goes
    // through applyTheme() with its cross-fade.
    container_.read(themeControllerProvider)->load();
    // A stored light or dark mode wins over the stored brightness.
    binding_->apply();
    // A zero timer returns to the event loop before the listeners are set up, giving pending
    // paints a chance to run first.
    QTimer::singleShot(0, this, [self] {
        // The reads below whose result is dropped are made for their effect: they bring the
        // services up so that they start listening.
        if (!self) return;
        // The social listener goes first on the system stream: the invitation
        // answers reach it before the invite dialog's own handler.
        (void)self->container_.read(systemEventRouterProvider);
        (void)self->container_.read(socialEventRouterProvider);
        // The notification counts, the mini chat controller, the unread summary
        // and the acknowledgements, and the panel's overlay: all listen from here on.
        (void)self->container_.read(notificationsProvider);
        startDirectChat(self->container_, self->window());
        startOnlinePlay(self->container_);
        QTimer::singleShot(100, self, [self] {
            if (!self) return;
            self->deepLinks_ = self->container_.read(deepLinkServiceProvider).get();
            self->deepLinks_->init();
            // The server side of the session: the clock and health, the channel
            // record and the dialogs of a session that ended.
            (void)self->container_.read(serverTimeSyncProvider);
            (void)self->container_.read(backendConnectionProvider);
            self->listenToSessionEvents();
            // Emitted last, so whoever waits for it finds sessionListener() set and deep links
            // initialised.
            emit self->started();
        });
    });
}

}  // namespace pelvaro

#include "moc_app_root.cpp"
