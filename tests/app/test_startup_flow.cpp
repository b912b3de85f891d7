// The whole start-up over real sockets: telemetry, first route, the socket,
// the analytics start-up's time-out, no server, a silent server, the end of a
// session by the server, the lifecycle and the error hooks.
// ctest: run-serial
#include "startup_fixture.h"

#include "account/current_user.h"
#include "account/login_screen.h"
#include "app/settings/quick_settings_sheet.h"
#include "app/startup/bootstrap.h"
#include "account/user_storage.h"
#include "services/auth_token_store.h"
#include "services/server_state.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "shell/app_lifecycle.h"
#include "shell/popups/app_popup.h"
#include "shell/popups/popup_controller.h"
#include "shell/shell_state.h"

#include <QMainWindow>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>

using namespace startuptest;

namespace {

// A layer's content may be the popup itself or a widget that holds one, so both are tried. Null
// means that no layer is open or that the last one holds no popup.
AppPopup* shownPopup(ProviderContainer& c) {
    ModalLayer* layer = c.read(popupControllerProvider)->lastLayer();
    if (!layer) return nullptr;
    if (auto* popup = qobject_cast<AppPopup*>(layer->content())) return popup;
    return layer->content()->findChild<AppPopup*>();
}

}  // namespace

class StartupFlowTest : public QObject {
    Q_OBJECT

private slots:
    // Two launches share one StartWorld and hence its folder, so the second start meets what the
    // first one stored.
    void freshInstallThenSecondStart() {
        StartWorld w;
        w.freshInstall();
        w.launch();
        // A fresh install meets the companion before the home.
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/onboarding"), 10000);
        // The socket connects on its own schedule, so the route alone does not show that it is up.
        QTRY_VERIFY_WITH_TIMEOUT(w.c().read(wsRepositoryProvider)->isConnected(), 5000);
        // The comparison is by list, so the order of the milestones is checked as well as their
        // presence.
        const QStringList expected{"bootstrap_begin(ok)",    "firebase_init_done(ready)",
                                   "run_app(ok)",            "first_frame(ok)",
                                   "app_init_phase1_done(server_live)", "guest_login_begin(ok)",
                                   "guest_login_success(ok)", "app_init_done(home)"};
        QStringList steps = w.pendingSteps(true);
        // Drops every occurrence, so this comparison says nothing about whether or where that step
        // was recorded.
        steps.removeAll("app_init_begin(ready)");
        QCOMPARE(steps, expected);
        // value_or(0) makes a missing time fail in the same way as a zero one.
        QVERIFY(w.c().read(userStorageProvider)->firstOpenTime().value_or(0) > 0);
        QCOMPARE(w.signInRequests(), 1);
        QCOMPARE(w.lastBodyIsGuest(), true);
        QVERIFY(w.c().read(currentUserProvider).user().has_value());

        // The second start: the saved (guest) credentials, no first-open bookkeeping;
        // the onboarding ended last time, so the home comes straight away.
        w.c().read(userStorageProvider)->saveFirstOpenTime(-1);
        // Written through a separate store on the same folder before the launch, so the new start
        // can read it as if left by the last session.
        LocalStore(w.dir.path()).setBool("onboarding_completed", true);
        // A fresh recorder for the second launch; the checks below read the events and the user id
        // it received.
        w.analytics = std::make_shared<RecordingAnalyticsBackend>();
        w.launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/"), 10000);
        // The count runs across both launches: one request from the first, one more from the
        // second.
        QCOMPARE(w.signInRequests(), 2);
        // The -1 stored before the launch acts as a marker: had the second start written a
        // first-open time again, it would be gone.
        QCOMPARE(w.c().read(userStorageProvider)->firstOpenTime(), std::optional<qint64>(-1));
        QVERIFY(!w.eventSent("first_open_duration"));
        // With a backend the milestones went out as events (the first run's too).
        QVERIFY(w.eventSent("startup_milestone"));
        QCOMPARE(w.analytics->userId, w.c().read(currentUserProvider).user()->id);
    }

    void analyticsStartUpSlowerThanItsLimit() {
        StartWorld w;
        // Initialization takes 900 ms against a limit of 400 ms, so the limit runs out first and
        // the result arrives later, with the interface already up.
        w.timing.firebaseSoftLimitMs = 400;
        w.timing.firebaseDelayMs = 900;
        ConsoleCapture console;
        QElapsedTimer clock;
        clock.start();
        w.launch();
        // launch() returns before the interface exists; it comes up later, from the event loop.
        QVERIFY(!w.app->uiRunning());
        QTRY_VERIFY_WITH_TIMEOUT(w.app->uiRunning(), 2000);
        const qint64 uiAt = clock.elapsed();
        // The lower bound sits 20 ms under the 400 ms limit to allow for timer rounding. The upper
        // one stays under 900 ms, which shows that the interface did not wait for the slow
        // initialization.
        QVERIFY2(uiAt >= 380 && uiAt < 850, qPrintable(QString::number(uiAt)));
        // Stored by the first frame at the latest.
        QTRY_VERIFY_WITH_TIMEOUT(w.pendingSteps(true).contains("firebase_init_timeout(timed_out)"), 2000);
        // Without the argument the steps are bare names, so this rules out a finished
        // initialization whatever its status.
        QVERIFY(!w.pendingSteps().contains("firebase_init_done"));
        // Running out of time does not end the initialization: the status stays open until the
        // real result comes in.
        QCOMPARE(w.c().read(firebaseStartupProvider).status, FirebaseStartupStatus::initializing);
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.c().read(firebaseStartupProvider).status, FirebaseStartupStatus::ready, 3000);
        QVERIFY(w.pendingSteps(true).contains("firebase_init_done(ready)"));
        // The Initializer ran again for the new state, without another sign-in.
        QTRY_COMPARE(w.pendingSteps().count("app_init_done"), 2);
        QVERIFY(w.pendingSteps(true).contains("app_init_begin(ready)"));
        // Two runs of the initializer, yet a single sign-in request: the second run keeps the user
        // the first one obtained.
        QCOMPARE(w.signInRequests(), 1);
        QCOMPARE(w.location(), QString("/"));
        QVERIFY(console.indexOf("[Firebase] Initialization failed after") >= 0);
    }

    void noServerReachesLoginSoon() {
        StartWorld w(false);
        // A port nobody listens on.
        QTcpServer probe;
        // Listening without a port number lets the system pick a free one. The number is read
        // before close(), since a closed server reports port 0, and connections to it are refused
        // from then on.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        w.apiUrl = QString("http://127.0.0.1:%1").arg(probe.serverPort());
        w.wsUrl = QString("ws://127.0.0.1:%1/ws").arg(probe.serverPort());
        probe.close();
        // The failure comes quickly here, so it is this minimum that keeps the splash up long
        // enough to be observed.
        w.timing.splashMinimumMs = 800;
        QElapsedTimer clock;
        clock.start();
        w.launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/splash"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/login"), 4000);
        // At least the 800 ms of the splash must have passed; the upper bound shows that a dead
        // server does not hold the user up much beyond that.
        QVERIFY2(clock.elapsed() >= 800 && clock.elapsed() < 3800, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(w.pendingSteps(true).contains("app_init_phase1_done(server_offline)"));
        QVERIFY(w.pendingSteps(true).contains("app_init_done(/login)"));
        QVERIFY(!w.c().read(serverLiveProvider));
    }

    // Unlike a closed port, this server lets the connection succeed and then says nothing, so no
    // error arrives and it is the time limits that must end the wait.
    void silentServerIsBoundedByTheLimits() {
        StartWorld w(false);
        QTcpServer silent;  // accepts and never answers
        QList<QTcpSocket*> held;
        // Accepted sockets are taken from the queue and kept open without a reply. They remain
        // children of the server, which deletes them.
        connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            while (QTcpSocket* s = silent.nextPendingConnection()) held << s;
        });
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        w.apiUrl = QString("http://127.0.0.1:%1").arg(silent.serverPort());
        w.wsUrl = QString("ws://127.0.0.1:%1/ws").arg(silent.serverPort());
        w.timing.healthLimitMs = 300;
        w.timing.signInLimitMs = 600;
        QElapsedTimer clock;
        clock.start();
        w.launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/login"), 5000);
        // The health check and the sign-in may each use up their limit, one after the other: 300 +
        // 600 = 900 ms. The further 1200 ms leave room for the rest of the start, 2100 ms in all.
        QVERIFY2(clock.elapsed() < 300 + 600 + 1200, qPrintable(QString::number(clock.elapsed())));
        // The failed sign-in leaves two steps, one for the exception and one for the unsuccessful
        // result, and both are expected.
        QVERIFY(w.pendingSteps(true).contains("guest_login_failed(exception)"));
        QVERIFY(w.pendingSteps(true).contains("guest_login_failed(result_not_ok)"));
        // Shows that the app did reach the server, so the failure came from the silence and not
        // from a refused connection.
        QVERIFY(!held.isEmpty());
    }

    void sessionEndedByTheServer_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::newRow("vi") << "vi" << QString::fromUtf8("Tài khoản mất kết nối");
        QTest::newRow("en") << "en" << "Account Disconnected";
    }
    // The server ends the session, the popup appears and the user is gone; after its button is
    // pressed the app passes through the splash to the login page without signing in again by
    // itself.
    void sessionEndedByTheServer() {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        StartWorld w;
        {
            // The locale is stored before the launch so that the app starts in it; the inner scope
            // closes this store before the app opens its own.
            LocalStore store(w.dir.path());
            store.setString("settings.locale", locale);
        }
        w.launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w.c().read(wsRepositoryProvider)->isConnected(), 5000);
        // The notification is sent once, so the listener has to be in place before it goes out.
        QTRY_VERIFY(w.app->root()->sessionListener());
        // Remembered here so that the end of the test can show that no further sign-in was
        // requested.
        const int requests = w.signInRequests();

        w.server->ws().sendToAll({{"event", "session:notification"},
                                  {"type", "session_terminated"},
                                  {"reason", "new_device_login"},
                                  {"message", "Signed in elsewhere"}});
        QTRY_VERIFY_WITH_TIMEOUT(shownPopup(w.c()), 5000);
        AppPopup* popup = shownPopup(w.c());
        // Compared without regard to case, so a title shown in capitals matches too.
        QCOMPARE(popup->titleText().toLower(), title.toLower());
        QVERIFY(!w.c().read(authTokenStoreProvider)->hasCachedAccessToken());
        // A value without a user means settled as signed out, as opposed to still loading or
        // failed.
        QVERIFY(w.c().read(currentUserProvider).hasValue());
        QVERIFY(!w.c().read(currentUserProvider).user().has_value());

        QTest::qWait(100);
        popup->buttonViews().first()->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/splash"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/login"), 5000);
        // An automatic guest sign-in would raise the count and take the user past the login page.
        QCOMPARE(w.signInRequests(), requests);
        // The saved credentials stay for the sign-in screen.
        auto saved = testsupport::awaitAnswer<std::optional<Json>>(
            [&](auto done) { w.c().read(userStorageProvider)->loadSavedCredentials(done); }, 5000);
        // The first half checks that an answer came within the time allowed, the second that it
        // holds credentials.
        QVERIFY(saved && saved->has_value());
    }

    // Signing out of an app switched to English from the quick settings shows
    // the login page in English (only a first start opens it in Vietnamese).
    void signingOutKeepsTheChosenLanguage() {
        StartWorld w;
        w.launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/"), 10000);
        // Sheets and pickers are searched for from the window, so it does not matter where beneath
        // it they are attached.
        QWidget* window = w.app->root()->window();
        showQuickSettingsSheet(w.c(), w.app->root());
        QuickSettingsSheet* sheet = nullptr;
        // The assignment inside the macro is intended: the lookup is repeated until it finds the
        // sheet, and the pointer is then ready for use.
        QTRY_VERIFY(sheet = window->findChild<QuickSettingsSheet*>());
        sheet->entry("language")->click();
        QRadioButton* english = nullptr;
        QTRY_VERIFY(english = window->findChild<QRadioButton*>("languageEnglish"));
        english->click();
        // Looked up again rather than reused, so the old pointer is not relied on across the
        // change of language.
        QTRY_VERIFY(sheet = window->findChild<QuickSettingsSheet*>());
        sheet->entry("logout")->click();
        AppPopup* popup = nullptr;
        QTRY_VERIFY(popup = shownPopup(w.c()));
        // The button is chosen by its result and not by its caption or position, so the language
        // just selected does not matter.
        for (auto* b : popup->buttonViews())
            if (b->button().result == PopupResult::yes) b->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/login"), 10000);
        LoginScreen* page = nullptr;
        QTRY_VERIFY(page = w.app->root()->findChild<LoginScreen*>());
        QVERIFY(!page->isVietnamese());
        QCOMPARE(page->languageChipText(), QString("EN"));
    }

    void leavingTheForegroundStopsSessionTracking() {
        StartWorld w;
        w.launch();
        QTRY_VERIFY_WITH_TIMEOUT(w.app->uiRunning(), 3000);
        int stopped = 0;
        auto hooks = w.c().read(backgroundingHooksProvider);
        // With a game reported as active, the lifecycle handler has something to save and goes on
        // to call the save hook.
        hooks->activeGame = [] { return std::optional<ActiveGameRef>(ActiveGameRef{"g1", "r1"}); };
        // The save fails on purpose: the error has to be logged and must not keep the hook after
        // it from running.
        hooks->saveActiveGame = [] { throw std::runtime_error("disk full"); };
        hooks->stopSessionTracking = [&] { ++stopped; };
        ConsoleCapture console;
        // The handler is called directly, so the test does not depend on how the platform reports
        // a loss of focus.
        w.c().read(appLifecycleProvider)->handleApplicationState(Qt::ApplicationInactive);
        QVERIFY(console.indexOf("[AppLifecycle] App lifecycle changed: AppLifecycleState.inactive") >= 0);
        QVERIFY(console.indexOf("[AppLifecycle] Error saving game state: disk full") >= 0);
        // Exactly one call, in spite of the exception thrown by the save.
        QCOMPARE(stopped, 1);
        // The observer is the window's outermost view.
        QVERIFY(qobject_cast<AppLifecycleObserver*>(w.app->window()->centralWidget()));
        w.c().read(appLifecycleProvider)->handleApplicationState(Qt::ApplicationActive);
    }

    // The live games link opens the home's community page on its Watch Chess
    // tab, which asks the server for the running games.
    void liveGamesLinkOpensTheWatchTab() {
        StartWorld w;
        w.launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/"), 10000);
        // Pins the starting tab, so that the change to 1 below is known to come from the link.
        QCOMPARE(w.c().read(homeTabIndexProvider), 2);
        w.app->root()->router()->go("/live-tv");
        QTRY_COMPARE(w.c().read(homeTabIndexProvider), 1);
        QTRY_COMPARE(w.c().read(communityTabProvider), 2);
        // The tab is carried in the route's query as well as in the provider, and the two must
        // agree.
        QCOMPARE(w.app->root()->router()->currentState()->queryValue("communityTab").value_or(""), QString("2"));
        // Seeing the request arrive at the server shows that the tab was really opened, not just
        // marked as selected.
        QTRY_VERIFY_WITH_TIMEOUT(!w.server->requestsTo("/api/spectator/active-games").isEmpty(), 5000);
    }

    void errorsEscapingHandlersAreLoggedAndTheAppGoesOn() {
        StartWorld w;
        w.launch();
        QTRY_VERIFY_WITH_TIMEOUT(w.app->uiRunning(), 3000);
        ConsoleCapture console;
        // Thrown from the event loop rather than from the test's own call stack. The QTRY_VERIFY
        // below spins that loop, which is when the timer fires.
        QTimer::singleShot(0, [] { throw std::runtime_error("timer boom"); });
        QTRY_VERIFY(console.indexOf("ZoneError: std::runtime_error - timer boom") >= 0);
        QVERIFY(console.lines[console.indexOf("ZoneError")].contains("Bootstrap"));

        // A second way for an exception to escape: out of a widget's event handler, which is
        // logged under a different heading from the timer's.
        struct Throwing : QWidget {
            void mousePressEvent(QMouseEvent*) override { throw std::logic_error("press boom"); }
        } widget;
        widget.resize(50, 50);
        widget.show();
        // The press is delivered before this call returns, so the log can be checked at once
        // without waiting.
        QTest::mousePress(&widget, Qt::LeftButton);
        QVERIFY(console.indexOf("FrameworkError: std::logic_error - press boom") >= 0);
        // A timer set after both exceptions still fires, which shows that the event loop survived
        // them.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        QTRY_VERIFY(ran);
    }
};

// QTEST_MAIN would create a plain QApplication, while these tests need the app's own class. It is
// made before the test object and so outlives it.
int main(int argc, char** argv) {
    PelvaroApplication application(argc, argv);
    StartupFlowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup_flow.moc"
