// A session the server no longer accepts, over real sockets with the whole
// app: the socket's "auth_error" and a REST 401 on a list call each sign in
// again once, silently, and go on; both at once share that one sign-in; a
// refused second sign-in signs the player out onto the login page with the
// message in the app's language; a kick or "session_terminated" never signs
// in again; and the walk-through of a server restart that forgot every token
// ends with the player back online without a restart of the app.
#include "startup_fixture.h"

#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/login_screen.h"
#include "account/user_storage.h"
#include "app/startup/bootstrap.h"
#include "core/app_localizations.h"
#include "devserver/records_module.h"
#include "devserver/room_module.h"
#include "library/records/custom_book_repository.h"
#include "online/v2_controller.h"
#include "services/auth_token_store.h"
#include "services/session_renewal.h"
#include "services/session_state.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "account/guest_login_screen.h"
#include "account/sign_in_forms.h"
#include "shell/router_placeholder_page.h"

#include <QTcpServer>

using namespace startuptest;

namespace {

// Signed in (as the guest start-up makes) with the socket up.
struct Online {
    StartWorld w;
    QString userId;
    QString firstToken;

    explicit Online(const QString& locale = QStringLiteral("vi")) {
        {
            LocalStore store(w.dir.path());
            store.setString("settings.locale", locale);
        }
        w.launch();
    }
    [[nodiscard]] bool up() {
        if (!QTest::qWaitFor([&] { return w.location() == QLatin1String("/"); }, 10000)) return false;
        if (!QTest::qWaitFor([&] { return repo().isConnected() && w.server->ws().openCount() == 1; }, 5000))
            return false;
        const auto user = c().read(currentUserProvider).user();
        if (!user) return false;
        userId = user->id;
        firstToken = storedToken();
        return !firstToken.isEmpty();
    }
    ProviderContainer& c() { return w.c(); }
    WsRepo& repo() { return *c().read(wsRepositoryProvider); }
    SessionRenewal& renewal() { return *c().read(sessionRenewalProvider); }
    QString storedToken() {
        const auto token = testsupport::awaitAnswer<std::optional<QString>>(
            [&](auto done) { c().read(authTokenStoreProvider)->getAccessToken(done); });
        return token && *token ? **token : QString();
    }
    int signIns() const { return w.signInRequests(); }
    // The socket is open again with a token the server accepts.
    bool reconnectedWithNewToken() {
        return QTest::qWaitFor(
            [&] {
                const QStringList tokens = w.server->ws().tokensOfSockets(userId);
                return repo().isConnected() && tokens.size() == 1 && tokens.first() != firstToken &&
                       w.server->auth().userForToken(tokens.first()).has_value();
            },
            8000);
    }
    // The personal records list, through the app's own REST client.
    std::optional<RecordsOutcome<QList<CustomBook>>> listRecords() {
        CustomBookRepository records(c().read(apiClientProvider));
        return testsupport::awaitAnswer<RecordsOutcome<QList<CustomBook>>>(
            [&](auto done) { records.listBooks(done); }, 10000);
    }
    LoginScreen* loginScreen() { return w.app->root()->findChild<LoginScreen*>(); }
};

}  // namespace

class SessionRenewalTest : public QObject {
    Q_OBJECT

private slots:
    void theSocketsAuthErrorSignsInAgainOnce() {
        Online o;
        QVERIFY(o.up());
        const int before = o.signIns();
        QCOMPARE(o.w.server->auth().invalidateTokensOf(o.userId), 1);
        // The connection drops; the reconnect's token is refused.
        o.w.server->ws().dropUser(o.userId);
        QVERIFY(o.reconnectedWithNewToken());
        QCOMPARE(o.signIns(), before + 1);
        QVERIFY(o.w.lastBodyIsGuest());
        QCOMPARE(o.renewal().renewedCount(), 1);
        // The same player, still on the home page, still signed in.
        QCOMPARE(o.c().read(currentUserProvider).user()->id, o.userId);
        QVERIFY(o.c().read(loginConfirmedProvider));
        QCOMPARE(o.w.location(), QString("/"));
        QVERIFY(o.storedToken() != o.firstToken);
        QTest::qWait(300);
        QCOMPARE(o.signIns(), before + 1);
    }

    void anOpenSocketRefusedByTheServerComesBack() {
        Online o;
        QVERIFY(o.up());
        const int before = o.signIns();
        o.w.server->auth().invalidateTokensOf(o.userId);
        o.w.server->ws().rejectUser(o.userId);
        QVERIFY(o.reconnectedWithNewToken());
        QCOMPARE(o.signIns(), before + 1);
    }

    void aRest401OnAListCallIsRepeatedOnceAfterTheSignIn() {
        Online o;
        QVERIFY(o.up());
        const int before = o.signIns();
        const int calls = int(o.w.server->requestsTo("/api/custom-books").size());
        o.w.server->auth().invalidateTokensOf(o.userId);
        const auto listed = o.listRecords();
        QVERIFY(listed);
        QVERIFY2(listed->ok(), qPrintable(listed->error));
        QCOMPARE(o.signIns(), before + 1);
        const auto requests = o.w.server->requestsTo("/api/custom-books");
        QCOMPARE(requests.size(), calls + 2);
        const QByteArray first = requests[calls].header("Authorization");
        const QByteArray second = requests[calls + 1].header("Authorization");
        QCOMPARE(first, "Bearer " + o.firstToken.toUtf8());
        QCOMPARE(second, "Bearer " + o.storedToken().toUtf8());
        QVERIFY(first != second);
        // Once renewed the socket's next refusal needs no other sign-in.
        o.w.server->ws().dropUser(o.userId);
        QTRY_VERIFY_WITH_TIMEOUT(o.repo().isConnected() && o.w.server->ws().openCount() == 1, 8000);
        QCOMPARE(o.signIns(), before + 1);
    }

    void failuresAtTheSameMomentShareOneSignIn() {
        Online o;
        QVERIFY(o.up());
        const int before = o.signIns();
        o.w.server->auth().invalidateTokensOf(o.userId);
        // A slow sign-in, so that every refusal comes while it runs.
        o.w.server->script("/api/auth/login", Fault::delayed(400), 1);
        CustomBookRepository records(o.c().read(apiClientProvider));
        QList<RecordsOutcome<QList<CustomBook>>> answers;
        for (int i = 0; i < 3; ++i) records.listBooks([&](RecordsOutcome<QList<CustomBook>> r) { answers << r; });
        o.w.server->ws().rejectUser(o.userId);
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 3, 10000);
        for (const auto& a : answers) QVERIFY2(a.ok(), qPrintable(a.error));
        QVERIFY(o.reconnectedWithNewToken());
        QCOMPARE(o.signIns(), before + 1);
        QCOMPARE(o.renewal().signInCount(), 1);
    }

    void aRefusedSecondSignInEndsOnTheLoginPage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("email");
        QTest::addColumn<QString>("message");
        QTest::newRow("guest vi") << "vi" << false
                                  << QString::fromUtf8("Phiên đăng nhập của bạn đã hết hạn. Vui lòng đăng nhập lại để tiếp tục sử dụng ứng dụng.");
        QTest::newRow("email en") << "en" << true << "Your login session has expired. Please log in again to continue using the app.";
    }
    void aRefusedSecondSignInEndsOnTheLoginPage() {
        QFETCH(QString, locale);
        QFETCH(bool, email);
        QFETCH(QString, message);
        Online o(locale);
        QVERIFY(o.up());
        QString userId = o.userId;
        if (email) {
            // The player signs in with an e-mail account (its credentials are saved).
            userId = o.w.server->auth().addUser("ana@x.test", "secret1", "Ana");
            const auto signedIn = testsupport::awaitAnswer<Result<LoginResult>>([&](auto done) {
                o.c().read(authRepositoryProvider)->login("ana@x.test", "secret1", std::nullopt, done);
            });
            QVERIFY(signedIn && signedIn->isOk());
            // Then the password is changed elsewhere.
            o.w.server->auth().setPassword(userId, "changed9");
        } else {
            o.w.server->auth().setDisabled(userId, true);
        }
        const int before = o.signIns();
        o.w.server->auth().invalidateTokensOf(userId);
        const auto listed = o.listRecords();
        QVERIFY(listed);
        QVERIFY(!listed->ok());
        QCOMPARE(o.signIns(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(o.w.location(), QString("/login"), 8000);
        QTRY_VERIFY(o.loginScreen());
        QCOMPARE(o.loginScreen()->errorMessage(), std::optional<QString>(message));
        QVERIFY(!o.c().read(authTokenStoreProvider)->hasCachedAccessToken());
        QVERIFY(!o.c().read(currentUserProvider).user().has_value());
        QVERIFY(!o.c().read(loginConfirmedProvider));
        QTRY_VERIFY_WITH_TIMEOUT(!o.repo().isConnected(), 5000);
        const auto saved = testsupport::awaitAnswer<std::optional<Json>>(
            [&](auto done) { o.c().read(userStorageProvider)->loadSavedCredentials(done); });
        QVERIFY(saved && !saved->has_value());
        // Nothing signs in by itself afterwards.
        QTest::qWait(500);
        QCOMPARE(o.signIns(), before + 1);
        QCOMPARE(o.w.location(), QString("/login"));
    }

    void aKickNeverSignsInAgain_data() {
        QTest::addColumn<QString>("event");
        QTest::newRow("session_terminated") << "session_terminated";
        QTest::newRow("kicked") << "kicked";
    }
    void aKickNeverSignsInAgain() {
        QFETCH(QString, event);
        Online o;
        QVERIFY(o.up());
        const int before = o.signIns();
        if (event == QLatin1String("session_terminated"))
            o.w.server->ws().sendToAll({{"event", "session:notification"},
                                        {"type", "session_terminated"},
                                        {"reason", "admin"},
                                        {"message", "Ended by an administrator"}});
        else
            o.w.server->ws().sendToAll({{"event", "kicked"}});
        QTRY_VERIFY_WITH_TIMEOUT(o.renewal().sessionEnded(), 5000);
        // Whatever is refused afterwards, nothing signs in.
        o.w.server->auth().invalidateTokensOf(o.userId);
        o.w.server->ws().closeAll(QWebSocketProtocol::CloseCodeNormal, "bye");
        const auto listed = o.listRecords();
        QVERIFY(listed && !listed->ok());
        QTest::qWait(500);
        QCOMPARE(o.signIns(), before);
        QCOMPARE(o.renewal().signInCount(), 0);
        QVERIFY(!o.repo().isConnected());
    }

    // No server at all: the start-up ends on the login page, a guest is made
    // on the device, and the pages that need no server work as before (the
    // AI opponents, two players at one screen, the Studio).
    void aStartWithoutAServerStillPlaysOffline() {
        StartWorld w(false);
        QTcpServer probe;  // a port nobody listens on
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        w.apiUrl = QString("http://127.0.0.1:%1").arg(probe.serverPort());
        w.wsUrl = QString("ws://127.0.0.1:%1/ws").arg(probe.serverPort());
        probe.close();
        w.launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/login"), 20000);  // a loaded machine: refused connections still take their turns
        auto* login = w.app->root()->findChild<LoginScreen*>();
        QVERIFY(login);
        login->openGuest();
        GuestLoginScreen* guest = nullptr;
        QTRY_VERIFY((guest = w.app->root()->window()->findChild<GuestLoginScreen*>()) != nullptr);
        QTRY_VERIFY(guest->countryRow()->country());
        guest->submit();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/"), 5000);
        const auto user = w.c().read(currentUserProvider).user();
        QVERIFY(user && user->isGuest && user->id.startsWith("guest_"));
        QVERIFY(!w.c().read(loginConfirmedProvider));
        for (const QString route : {"/ai-opponent-selection", "/offline/xiangqi", "/offline/xiangqi-hidden",
                                     "/create-board/xiangqi"}) {
            w.app->root()->router()->go(route);
            QTRY_COMPARE_WITH_TIMEOUT(w.location(), route, 5000);
            QTest::qWait(50);
            for (auto* placeholder : w.app->root()->findChildren<PlaceholderPage*>())
                QVERIFY2(!placeholder->isVisible(), qPrintable(route));
        }
        // Nothing tried to sign in or renew a session that does not exist.
        QCOMPARE(w.c().read(sessionRenewalProvider)->signInCount(), 0);
    }

    // The walk-through: a guest plays, the server restarts and no longer
    // knows the session's token; the player is back online without a restart.
    void aServerRestartThatForgotTheTokenEndsBackOnline() {
        Online o;
        QVERIFY(o.up());
        const quint16 port = o.w.server->port();
        o.w.server.reset();
        o.w.server = std::make_unique<DevServer>();
        o.w.server->rooms().setBotAfterMs(0);
        QVERIFY(o.w.server->listen(port));
        // The reconnect series meets the new server, which refuses the token.
        QTRY_VERIFY_WITH_TIMEOUT(o.repo().isConnected() && o.w.server->ws().openCount() == 1, 15000);
        QCOMPARE(o.w.server->ws().tokensOfSockets(o.userId).size(), 1);
        QCOMPARE(o.signIns(), 1);
        QCOMPARE(o.c().read(currentUserProvider).user()->id, o.userId);
        QCOMPARE(o.w.location(), QString("/"));
        // The records page loads.
        const auto listed = o.listRecords();
        QVERIFY(listed);
        QVERIFY2(listed->ok(), qPrintable(listed->error));
        // "Play now" finds a search.
        V2Controller& game = o.c().notifier(v2ControllerProvider);
        (void)game.initialize(o.userId, "guest", "default_avatar.png", 1200);
        (void)game.findMatch(RoomConfig{});
        QTRY_COMPARE_WITH_TIMEOUT(game.state().phase, GamePhase::matching, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!o.w.server->rooms().roomOf(o.userId).isEmpty(), 5000);
        (void)game.cancelMatch();
    }
};

int main(int argc, char** argv) {
    PelvaroApplication application(argc, argv);
    SessionRenewalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_session_renewal.moc"
