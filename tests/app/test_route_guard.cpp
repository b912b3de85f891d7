// The router's redirect rules, in order, over the stored session.
#include "app/startup/initializer.h"
#include "app/startup/route_guard.h"
#include "await_answer.h"
#include "core/analytics_startup.h"
#include "fake_key_stores.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"
#include "services/server_state.h"

#include <QPromise>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

// Asks guardRedirect for its answer in a table of start-up situations and compares the route with
// the expected one. Each row builds its own ProviderContainer over a temporary directory, with the
// local store, key store and initializer replaced, so no session carries over to the next row.
// Flags and stored session are put in place first, then the initializer is read and, unless the
// row keeps it running, waited for; the guard is asked last. The public locations are checked
// apart, from plain lists.
Q_DECLARE_METATYPE(std::optional<QString>)

class RouteGuardTest : public QObject {
    Q_OBJECT

private slots:
    void publicLocations() {
        // "/guest-anything" counts as public although no slash follows "/guest", while "/x/login"
        // below does not: the match is on how the location begins.
        for (const char* yes : {"/login", "/login/x", "/register", "/guest", "/guest-anything", "/splash", "/onboarding",
                                "/force-update"})
            QVERIFY2(isPublicLocation(yes), yes);
        for (const char* no : {"/", "/history", "/settings", "/x/login"}) QVERIFY2(!isPublicLocation(no), no);
    }

    void rules_data() {
        QTest::addColumn<QString>("init");  // "loading", or the decided route
        QTest::addColumn<bool>("serverLive");
        QTest::addColumn<bool>("firebaseReady");
        QTest::addColumn<QString>("stored");  // "none", "token", "token+profile"
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");  // empty: no redirect
        QTest::newRow("running: link elsewhere goes home") << "loading" << true << true << "none" << "/history" << "/";
        QTest::newRow("running: home stays") << "loading" << true << true << "none" << "/" << "";
        QTest::newRow("running: splash stays") << "loading" << true << true << "none" << "/splash" << "";
        // "/history" in the same state is sent to "/", so this row shows that a longer path under
        // "/splash" is let through as well.
        QTest::newRow("longer splash passes rule 1") << "loading" << true << true << "none" << "/splash/again" << "";
        QTest::newRow("update: login goes to update") << "/force-update" << true << true << "token+profile" << "/login"
                                                      << "/force-update";
        // With the server offline and analytics not ready the answer is still the update page, so
        // the update rule must come before both of those.
        QTest::newRow("update: home goes to update") << "/force-update" << false << false << "none" << "/"
                                                     << "/force-update";
        QTest::newRow("update: update stays") << "/force-update" << true << true << "none" << "/force-update" << "";
        // The same location without a session goes to "/login" when the server is live; here only
        // serverLive differs.
        QTest::newRow("offline: anything passes") << "/login" << false << true << "none" << "/history" << "";
        // The session is complete, so the redirect can come only from the analytics state.
        QTest::newRow("analytics not ready: history goes home") << "/" << true << false << "token+profile"
                                                                << "/history" << "/";
        QTest::newRow("analytics not ready: login stays") << "/" << true << false << "none" << "/login" << "";
        QTest::newRow("analytics not ready: onboarding stays") << "/" << true << false << "none" << "/onboarding" << "";
        QTest::newRow("no session: home to login") << "/login" << true << true << "none" << "/" << "/login";
        QTest::newRow("no session: history to login") << "/login" << true << true << "none" << "/history" << "/login";
        QTest::newRow("no session: register stays") << "/login" << true << true << "none" << "/register" << "";
        QTest::newRow("longer guest location is public") << "/login" << true << true << "none" << "/guest/x" << "";
        QTest::newRow("a token alone passes") << "/" << true << true << "token" << "/history" << "";
        QTest::newRow("session passes") << "/" << true << true << "token+profile" << "/history" << "";
    }
    void rules() {
        QFETCH(QString, init);
        QFETCH(bool, serverLive);
        QFETCH(bool, firebaseReady);
        QFETCH(QString, stored);
        QFETCH(QString, location);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        auto keys = std::make_shared<testfakes::WorkingKeyStore>();
        auto store = std::make_shared<LocalStore>(dir.path());
        auto never = std::make_shared<QPromise<InitResult>>();
        ProviderContainer c({
            localStoreProvider.overrideWithValue(store),
            secureStoreBackendProvider.overrideWithValue(keys),
            initializerProvider.overrideWith([init, never](Ref&) {
                // The promise is started but never finished, which keeps the initializer loading.
                // It is held by shared pointer because a QPromise can't be copied, and destroying
                // an unfinished one would cancel its future.
                if (init == "loading") {
                    never->start();
                    return never->future();
                }
                return QtFuture::makeReadyFuture(InitResult{init, init == "/"});
            }),
        });
        c.set(serverLiveProvider, serverLive);
        c.set(firebaseStartupProvider, FirebaseStartupState{firebaseReady ? FirebaseStartupStatus::ready
                                                                          : FirebaseStartupStatus::initializing});
        if (stored != "none") {
            QVERIFY(testsupport::awaitAnswer<bool>(
                [&](auto done) {
                    c.read(authTokenStoreProvider)->setTokens(QString("access-1"), QString("refresh-1"),
                                                              [done](StorageError) { done(true); });
                },
                5000));
        }
        // This key is the only difference between the "token" and "token+profile" rows.
        if (stored == "token+profile") store->setString("user_profile", R"({"id":"u1","username":"u"})");
        (void)c.read(initializerProvider);
        // A loading row must skip this wait, since its future never gets a value and the check
        // would time out.
        if (init != "loading") QTRY_VERIFY(c.read(initializerProvider).hasValue());

        QFuture<std::optional<QString>> answer = guardRedirect(c, location);
        // Waiting here keeps the event loop turning; result() on an unfinished future would block
        // this thread instead.
        QTRY_VERIFY(answer.isFinished());
        // No redirect arrives as nullopt and becomes a null QString, which compares equal to the
        // empty "expected" of the table.
        QCOMPARE(answer.result().value_or(QString()), expected);
    }
};

QTEST_MAIN(RouteGuardTest)
#include "test_route_guard.moc"
