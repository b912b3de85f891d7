// The start-up decision over the development server: version checks before
// and after the sign-in, the choice of sign-in, its time limit, and runs that
// follow changes of the analytics start-up.
#include "account/current_user.h"
#include "account/user_storage.h"
#include "app/startup/initializer.h"
#include "app/startup/startup_timing.h"
#include "await_answer.h"
#include "core/analytics_startup.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "fake_key_stores.h"
#include "services/app_config_service.h"
#include "services/network_providers.h"
#include "services/session_state.h"
#include "telemetry/startup_telemetry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using devserver::DevServer;
using devserver::Fault;

namespace {

// Runs the start-up decision against a development server and checks the route chosen, the sign-in
// requests received and the telemetry steps recorded. World keeps the server, key store and local
// store outside the container, so start() can build a new container over the same saved data. A
// test first prepares server and storage, then calls decide(), which sets the initializer going
// and waits for its value. Further runs come from changing the analytics start-up state or
// invalidating the provider within the same container.
struct World {
    DevServer server;
    QTemporaryDir dir;
    std::shared_ptr<SecureStoreBackend> keys = std::make_shared<testfakes::WorkingKeyStore>();
    // Must stay declared after dir, whose path it uses while the members are initialised.
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    std::unique_ptr<ProviderContainer> c;
    StartupTiming timing;

    World() {
        // Port 0 asks for any free port, and start() reads the resulting addresses, so listening
        // comes first.
        if (!server.listen(0)) qFatal("no port");
        timing.signInLimitMs = 2000;
        start();
    }
    // Replaces the container but keeps keys and store, much like restarting the app. The timing is
    // copied in here, so a change to it takes effect only after another start().
    void start() {
        c.reset();
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->wsUrl = server.wsUrl();
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings), secureStoreBackendProvider.overrideWithValue(keys),
            localStoreProvider.overrideWithValue(store)});
        c->set(startupTimingProvider, timing);
    }
    // Returns the first value found, or nullopt once timeoutMs has passed. A value that is already
    // there is returned at once, so tests that wait for a later run poll with QTRY_VERIFY for the
    // result they expect.
    std::optional<InitResult> decide(int timeoutMs = 8000) {
        (void)c->read(initializerProvider);
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const auto value = c->read(initializerProvider);
            if (value.hasValue()) return value.value();
            // Replies arrive through the event loop, so the wait has to keep it running.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return std::nullopt;
    }
    QStringList steps() const {
        QStringList out;
        // Gives one entry per record, in order, such as "login_begin(ok)", so an index into this
        // list also fits records().
        for (const auto& r : c->read(startupTelemetryProvider)->records()) out << r.step + "(" + r.status + ")";
        return out;
    }
    int signIns() const { return int(server.requestsTo("/api/auth/login").size()); }
    // Needs at least one sign-in request to have arrived, since last() may not be called on an
    // empty list.
    Json lastSignInBody() const { return server.requestsTo("/api/auth/login").last().json(); }
    void saveCredentials(UserStorage::Credentials credentials) {
        // Waits for the save to report back, so the credentials are in place before a run looks
        // for them.
        QVERIFY(testsupport::awaitAnswer<bool>(
            [&](auto done) { c->read(userStorageProvider)->saveAuthCredentials(credentials, done); }, 5000));
    }
};

}  // namespace

class InitializerTest : public QObject {
    Q_OBJECT

private slots:
    void cachedMinimumAboveTheBuildStopsBeforeSigningIn() {
        World w;
        w.store->setString(AppConfigService::kCacheKey, QString::fromStdString(Json{{"min_app_version", 99999}}.dump()));
        const auto result = w.decide();
        QVERIFY(result);
        QCOMPARE(*result, (InitResult{"/force-update", false}));
        // With no request sent, the cached minimum alone must have decided the route.
        QCOMPARE(w.signIns(), 0);
        QVERIFY(!w.steps().contains("app_init_done(/force-update)"));
    }

    void minimumRaisedBySignInReplyAfterSigningIn() {
        World w;
        // Nothing is cached in this new store, so the first check passes and only the one after
        // the sign-in can see this minimum.
        w.server.auth().setClientConfig(Json{{"min_app_version", 99999}});
        const auto result = w.decide();
        QVERIFY(result);
        QCOMPARE(*result, (InitResult{"/force-update", false}));
        QCOMPARE(w.signIns(), 1);
        // Signed in all the same.
        QVERIFY(w.c->read(currentUserProvider).user().has_value());
        QVERIFY(w.c->read(loginConfirmedProvider));
    }

    void passwordSignInSlowerThanItsLimit() {
        World w;
        w.server.auth().addUser("slow@example.com", "secret1");
        w.saveCredentials({false, QString("VN"), QString("slow@example.com"), QString("secret1")});
        w.timing.signInLimitMs = 300;
        w.start();
        // The reply takes 450 ms against a limit of 300 ms, and only the first request is delayed.
        w.server.script("/api/auth/login", Fault::delayed(450), 1);
        const auto result = w.decide();
        QVERIFY(result);
        QCOMPARE(*result, (InitResult{"/login", false}));
        QStringList steps = w.steps();
        const int begin = steps.indexOf("login_begin(ok)");
        QVERIFY(begin >= 0);
        // The failure steps carry the guest name for a password sign-in too: one for the
        // exception, then one for the result it led to.
        QCOMPARE(steps.mid(begin, 3), (QStringList{"login_begin(ok)", "guest_login_failed(exception)",
                                                    "guest_login_failed(result_not_ok)"}));
        QVERIFY(steps.contains("app_init_done(/login)"));
        QVERIFY(w.c->read(startupTelemetryProvider)->records()[size_t(begin + 1)].detail->startsWith("TimeoutException"));
        QCOMPARE(w.lastSignInBody().value("email", std::string()), std::string("slow@example.com"));
        // At the time-out about 150 ms of the 450 ms delay remain, so 250 ms is enough for the
        // reply to arrive.
        QTest::qWait(250);  // the late reply changes nothing
        QCOMPARE(w.c->read(initializerProvider).value(), (InitResult{"/login", false}));
    }

    // A password sign-in needs a saved non-guest entry with both identifier and password; every
    // other row ends as a guest.
    void choiceOfSignIn_data() {
        QTest::addColumn<bool>("savedIsGuest");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expectGuest");
        QTest::newRow("password") << false << "pw@example.com" << "secret1" << false;
        QTest::newRow("no password: guest") << false << "pw@example.com" << "" << true;
        QTest::newRow("no identifier: guest") << false << "" << "secret1" << true;
        QTest::newRow("saved guest") << true << "" << "" << true;
    }
    void choiceOfSignIn() {
        QFETCH(bool, savedIsGuest);
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(bool, expectGuest);
        World w;
        w.server.auth().addUser("pw@example.com", "secret1");
        UserStorage::Credentials saved{savedIsGuest, QString("VN"), identifier, password};
        // Set in every row, so a guest fallback can be seen to reuse the saved id.
        saved.firebaseUid = QString("saved-guest-uid");
        w.saveCredentials(saved);
        const auto result = w.decide();
        QVERIFY(result);
        QCOMPARE(result->route, QString("/"));
        const Json body = w.lastSignInBody();
        QCOMPARE(body.contains("password"), !expectGuest);
        if (expectGuest) QCOMPARE(body.value("firebaseUid", std::string()), std::string("saved-guest-uid"));
        QVERIFY(w.steps().contains(expectGuest ? "guest_login_success(ok)" : "login_success(ok)"));
    }

    // No credentials are saved here, only a profile, and its id is what the guest sign-in sends.
    void storedGuestProfileSignsThatGuestIn() {
        World w;
        UserProfile guest;
        guest.id = "legacy-guest-7";
        guest.username = "guest7";
        guest.isGuest = true;
        QVERIFY(w.c->read(userStorageProvider)->saveUserProfile(guest));
        const auto result = w.decide();
        QVERIFY(result);
        QCOMPARE(w.lastSignInBody().value("firebaseUid", std::string()), std::string("legacy-guest-7"));
    }

    void runsAreSerialisedAndASuccessIsReused() {
        World w;
        // The 300 ms delay keeps the first sign-in open when the start-up state changes at about
        // 100 ms.
        w.server.script("/api/auth/login", Fault::delayed(300), 1);
        (void)w.c->read(initializerProvider);
        QTest::qWait(100);  // the first run is signing in
        w.c->set(firebaseStartupProvider, FirebaseStartupState{FirebaseStartupStatus::ready, 100, std::nullopt});
        const auto result = w.decide();
        QVERIFY(result);
        QCOMPARE(*result, (InitResult{"/", true}));
        QCOMPARE(w.signIns(), 1);
        // Both runs reach the end, yet the single request above shows that the second took over
        // the first one's sign-in.
        QCOMPARE(w.steps().count("app_init_done(home)"), 2);
        // A later change: the version checks run again, the sign-in does not.
        w.store->setString(AppConfigService::kCacheKey, QString::fromStdString(Json{{"min_app_version", 99999}}.dump()));
        w.c->set(firebaseStartupProvider, FirebaseStartupState{FirebaseStartupStatus::failed, 5, QString("x")});
        // The earlier home result may still be readable, so this waits for the new route and not
        // just for a value.
        QTRY_VERIFY(w.c->read(initializerProvider).hasValue() &&
                    w.c->read(initializerProvider).value().route == "/force-update");
        QCOMPARE(w.signIns(), 1);
    }

    void aRunAfterAFailedOneRunsInFull() {
        World w;
        // Only the first request fails, which leaves the second run free to succeed.
        w.server.script("/api/auth/login", Fault::withStatus(500), 1);
        auto result = w.decide();
        QVERIFY(result);
        QCOMPARE(*result, (InitResult{"/login", false}));
        w.c->set(firebaseStartupProvider, FirebaseStartupState{FirebaseStartupStatus::ready, 100, std::nullopt});
        QTRY_VERIFY(w.c->read(initializerProvider).hasValue() && w.c->read(initializerProvider).value().ok);
        // A failed sign-in is not reused: the second run sends its own request.
        QCOMPARE(w.signIns(), 2);
    }

    void afterTheServerEndedTheSessionOneRunSkipsTheSignIn() {
        World w;
        QCOMPARE(w.decide()->route, QString("/"));
        // The note must be made before the invalidation, as the run that follows is the one that
        // uses it up.
        w.c->read(initializerRunsProvider)->noteSessionEndedByServer();
        w.c->invalidate(initializerProvider);
        QTRY_VERIFY(w.c->read(initializerProvider).hasValue());
        QCOMPARE(w.c->read(initializerProvider).value(), (InitResult{"/login", false}));
        // The count still stands at 1 from the first decide(), so this run reached the login page
        // without asking the server.
        QCOMPARE(w.signIns(), 1);
        // The run after that signs in again.
        w.c->invalidate(initializerProvider);
        QTRY_VERIFY(w.c->read(initializerProvider).hasValue() && w.c->read(initializerProvider).value().ok);
        QCOMPARE(w.signIns(), 2);
    }
};

QTEST_MAIN(InitializerTest)
#include "test_initializer.moc"
