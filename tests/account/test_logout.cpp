// Logout against the development server: what it tells the server, what it
// clears and what it keeps, also when the server is gone.
#include "account/custom_auth_repo.h"
#include "account/logout_use_case.h"
#include "account/push_token_service.h"
#include "account/session_controller.h"
#include "account/user_storage.h"
#include "core/analytics_startup.h"
#include "services/auth_token_store.h"
#include "services/device_identity.h"
#include "auth_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace pelvaro;
using namespace authtest;

namespace {

const QString kEmail = QStringLiteral("tu@example.com");
const QString kPassword = QStringLiteral("secret1");

// A key store that keeps values but cannot delete the tokens.
class StuckTokensKeyStore : public testfakes::WorkingKeyStore {
public:
    // Only keys that start with "secure.auth_" are refused; others are removed as usual. Saving is
    // untouched, so signing in works with this store and the trouble first shows at logout.
    void remove(const QString& key, Done done) override {
        if (key.startsWith("secure.auth_")) {
            done(QStringLiteral("Access denied by the key store"));
            // Returning here keeps done from being called a second time by the base class.
            return;
        }
        WorkingKeyStore::remove(key, std::move(done));
    }
};

// The outer optional is empty when no answer comes within 20 seconds; the Result inside tells
// whether the logout succeeded. Tests therefore check the optional before they look into it.
std::optional<Result<Unit>> logout(AuthWorld& w) {
    auto useCase = w.c->read(logoutUseCaseProvider);
    return testsupport::awaitAnswer<Result<Unit>>([&](auto answer) { useCase->call(answer); }, 20000);
}

// A signed-in user with the settings and the reminder flag a session leaves behind.
LoginResult signIn(AuthWorld& w) {
    w.auth().addUser(kEmail, kPassword);
    const auto r = w.login(kEmail, kPassword);
    // QVERIFY cannot be used here, since it returns without a value and this function has to
    // return one. qFatal ends the run instead.
    if (!r || !r->isOk()) qFatal("sign-in failed");
    // The locale is the setting that must outlive the logout; the two entries after it must be
    // gone.
    w.store->setString("settings.locale", "en");
    w.store->setString("shown_guest_rename_reminder", "true");
    w.store->setString("user_access_token", "left by an old build");
    return r->value();
}

}  // namespace

class LogoutTest : public QObject {
    Q_OBJECT
private slots:
    void logoutTellsTheServerThenClearsTheAccount() {
        AuthWorld w;
        const LoginResult session = signIn(w);
        // Checked before the logout as well, so that finding the device id afterwards shows it was
        // kept.
        QVERIFY(w.secure(DeviceIdService::kStorageKey).has_value());
        // The spy is attached before the logout, as it records only signals sent after it was
        // made.
        QSignalSpy tokenChanges(w.c->read(authTokenStoreProvider).get(), &AuthTokenStore::hasTokenChanged);
        // The sign-in has already made requests. Emptying the log lets the test expect exactly the
        // two that the logout sends.
        w.server->clearRequestLog();

        const auto result = logout(w);
        QVERIFY(result && result->isOk());

        const auto requests = w.server->requests();
        QCOMPARE(requests.size(), 2);
        // The order is fixed: the push token is deleted first, then the session is ended.
        QCOMPARE(requests[0].method, QString("DELETE"));
        QCOMPARE(requests[0].path, QString("/api/users/fcm-token"));
        QCOMPARE(requests[0].json().dump(), std::string(R"({"device_id":"unknown_device"})"));
        QCOMPARE(requests[1].path, QString("/api/auth/logout"));
        QCOMPARE(requests[1].json().dump(), "{\"refreshToken\":\"" + session.tokens.refreshToken.toStdString() + "\"}");
        for (const auto& r : requests)  // both went out before anything was cleared
            QCOMPARE(r.header("Authorization"), "Bearer " + session.tokens.accessToken.toUtf8());
        // The session is over on the server too, not just forgotten on this device.
        QVERIFY(!w.auth().refreshTokenActive(session.tokens.refreshToken));

        QVERIFY(!w.secure(AuthTokenStore::kAccessKey));
        QVERIFY(!w.secure(AuthTokenStore::kRefreshKey));
        QVERIFY(!w.secure(UserStorage::kCredentialsKey));
        for (const char* gone : {"user_profile", "user_last_update_time", "shown_guest_rename_reminder",
                                 "user_access_token", "saved_auth_credentials"})
            QVERIFY2(!w.store->contains(gone), gone);
        QVERIFY(w.secure(DeviceIdService::kStorageKey).has_value());
        QCOMPARE(w.store->getString("settings.locale"), std::optional<QString>("en"));
        QVERIFY(!tokenChanges.isEmpty());
        // Only the last signal is checked, so earlier ones may come as long as the final word is
        // that there is no token.
        QCOMPARE(tokenChanges.last().first().toBool(), false);
        // This asks the token store itself and not the key store below it, so a token still held
        // in memory would be noticed. The outer optional means an answer came, the inner one would
        // hold the token.
        const auto cached = testsupport::awaitAnswer<std::optional<QString>>(
            [&](auto answer) { w.c->read(authTokenStoreProvider)->getAccessToken(answer); });
        QVERIFY(cached && !cached->has_value());
    }

    void withoutARefreshTokenOnlyTheDeleteGoesOut() {
        AuthWorld w;
        const LoginResult session = signIn(w);
        const auto kept = testsupport::awaitAnswer<StorageError>([&](auto answer) {
            // The access token stays and only the refresh token becomes empty, so the delete can
            // still be sent while there is nothing to hand to the logout request.
            w.c->read(authTokenStoreProvider)->setTokens(session.tokens.accessToken, QString(), answer);
        });
        // A StorageError that tests false means that storing went well.
        QVERIFY(kept && !*kept);
        w.server->clearRequestLog();
        QVERIFY(logout(w)->isOk());
        QCOMPARE(w.server->requestsTo("/api/users/fcm-token").size(), 1);
        QVERIFY(w.server->requestsTo("/api/auth/logout").isEmpty());
        QVERIFY(!w.store->contains(UserStorage::kProfileKey));
    }

    void serverTroubleDoesNotStopTheLogout_data() {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("server stopped") << "stopped";
        QTest::newRow("both requests refused") << "500";
        QTest::newRow("connection dropped") << "dropped";
    }
    void serverTroubleDoesNotStopTheLogout() {
        QFETCH(QString, trouble);
        AuthWorld w;
        signIn(w);
        if (trouble == "stopped") {
            w.start();  // no connection to the old server is kept open
            w.server.reset();
        } else {
            // The fault is set for one request on each of the two paths, so both calls of the
            // logout meet it.
            const Fault fault = trouble == "500" ? Fault::withStatus(500) : Fault::dropped();
            w.server->script("/api/users/fcm-token", fault, 1);
            w.server->script("/api/auth/logout", fault, 1);
        }
        const auto result = logout(w);
        QVERIFY(result && result->isOk());
        // The local data must go although the server confirmed nothing, while the device id and
        // the locale stay as after a normal logout.
        QVERIFY(!w.secure(AuthTokenStore::kAccessKey));
        QVERIFY(!w.secure(UserStorage::kCredentialsKey));
        QVERIFY(!w.store->contains(UserStorage::kProfileKey));
        QVERIFY(w.secure(DeviceIdService::kStorageKey).has_value());
        QCOMPARE(w.store->getString("settings.locale"), std::optional<QString>("en"));
    }

    void aKeyStoreThatCannotClearIsReported() {
        AuthWorld w(std::make_shared<StuckTokensKeyStore>());
        signIn(w);
        const auto result = logout(w);
        QVERIFY(result && !result->isOk());
        QCOMPARE(result->failure().kind, FailureKind::Auth);
        // The text given by the key store reaches the caller unchanged, as a failure of kind Auth.
        QCOMPARE(result->failure().message, QString("Access denied by the key store"));
    }

    // No push messaging exists here: the use case builds all the same.
    void theUseCaseBuildsWithoutPushMessaging() {
        AuthWorld w;
        // The failed startup is put in place before signIn, so the sign-in and the logout both run
        // under it.
        w.start({firebaseStartupProvider.overrideWithValue(
            FirebaseStartupState{FirebaseStartupStatus::failed, 0, "no app"})});
        QVERIFY(w.c->read(logoutUseCaseProvider));
        QCOMPARE(PushTokenService::deviceId(), QString("unknown_device"));
        signIn(w);
        QVERIFY(logout(w)->isOk());
        QVERIFY(!w.store->contains(UserStorage::kProfileKey));
    }

    void guestLogoutForgetsTheGuest() {
        AuthWorld w;
        const auto guest = w.guestLogin();
        QVERIFY(guest && guest->isOk());
        QVERIFY(logout(w)->isOk());
        const auto next = w.guestLogin();
        QVERIFY(next && next->isOk());
        // A new session id shows that the second guest login made another guest instead of
        // returning to the first.
        QVERIFY(next->value().session.id != guest->value().session.id);  // that guest cannot be signed into again
        // This looks at the second login, which must not send an id left over from the first
        // guest.
        QVERIFY(!w.lastBody("/api/auth/login").contains("firebaseUid"));
    }

    void sessionControllerClearsToAnEmptySuccess() {
        ProviderContainer c;
        int told = 0;
        auto sub = c.listen(sessionControllerProvider, [&](const SessionState&) { ++told; });
        QVERIFY(c.read(sessionControllerProvider).isOk());
        c.notifier(sessionControllerProvider).clear();
        // The state was a success before and is one after, yet clear() must still tell listeners
        // once. Subscribing itself gives no notice, or the count would be 2.
        QCOMPARE(told, 1);
        QVERIFY(c.read(sessionControllerProvider).isOk());
        QVERIFY(!c.read(sessionControllerProvider).value().has_value());
    }
};

QTEST_GUILESS_MAIN(LogoutTest)
#include "test_logout.moc"
