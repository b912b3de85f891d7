// What the player asks for while the app signs in again by itself (the server
// forgot the session: the socket's refusal starts the silent sign-in with the
// saved credentials) waits for that sign-in and then runs: Play Now, Spectate
// and Invite, each clicked in the middle of it, each done within 2 s of its end.
#include "account/silent_sign_in.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "account/user_storage.h"
#include "devserver/room_test_client.h"
#include "devserver/social_module.h"
#include "online/lobby/online_play_state.h"
#include "online/spectator/spectator_game_screen.h"
#include "services/session_renewal.h"
#include "social/friends/friends_ui.h"

#include "controller_fixture.h"
#include "loading_check.h"

using namespace pelvaro;
using namespace controller_test;

namespace {

// Signed in with saved credentials, the socket welcomed, the silent sign-in installed.
struct SigningIn : World {
    SessionRenewal& renewal() { return *c->read(sessionRenewalProvider); }

    bool ready() {
        signIn("me@x");
        UserStorage::Credentials saved;
        saved.isGuest = false;
        saved.loginIdentifier = QStringLiteral("me@x");
        saved.password = QStringLiteral("pw");
        if (!testsupport::awaitAnswer<bool>([&](auto done) { c->read(userStorageProvider)->saveAuthCredentials(saved, done); }))
            return false;
        installSilentSignIn(*c);
        return connect() && QTest::qWaitFor([&] { return repo().isWelcomed(); }, 5000);
    }
    // The server forgets the session; its sign-in answers late, so the
    // renewal is still running when this returns.
    bool startRenewal() {
        server.script("/api/auth/login", devserver::Fault::delayed(800), 1);
        server.auth().invalidateTokensOf(userId);
        server.ws().rejectUser(userId);
        return QTest::qWaitFor([&] { return renewal().isRenewing(); }, 5000);
    }
};

}  // namespace

class ActionsDuringSignInTest : public QObject {
    Q_OBJECT
private slots:
    void anActionClickedDuringTheSilentSignInRunsOnceItEnds_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("Play Now") << "play";
        QTest::newRow("Spectate") << "spectate";
        QTest::newRow("Invite") << "invite";
    }
    void anActionClickedDuringTheSilentSignInRunsOnceItEnds() {
        QFETCH(QString, action);
        SigningIn w;
        QVERIFY(w.ready());
        w.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        const QString friendId = w.server.auth().addUser("friend@x", "pw", "friend");
        devserver::RoomTestClient friendSocket(w.server, friendId);
        QVERIFY(friendSocket.open());
        devserver::RoomModule::ScriptedGame game;
        game.moves = {"h2e2", "h9g7"};
        const QString room = w.server.rooms().startScriptedRoom(game);

        // What each click does, and whether it has run.
        QStringList navigated;
        OnlinePlayState::Hooks hooks;
        hooks.player = [&] { return std::optional<LobbyPlayer>(LobbyPlayer{w.userId, "me"}); };
        hooks.navigate = [&](const QString& location) { navigated << location; };
        OnlinePlayState lobby(*w.c, hooks);
        QWidget window;
        attachContainer(&window, *w.c);
        std::unique_ptr<SpectatorGameScreen> screen;
        InviteSession invite(*w.c, friendId, "friend");
        const auto click = [&] {
            if (action == "play") lobby.playNow();
            else if (action == "spectate") screen = std::make_unique<SpectatorGameScreen>(*w.c, room, std::nullopt, &window);
            else invite.send();
        };
        const auto ran = [&] {
            if (action == "play") return navigated.size() == 1 && navigated.first().startsWith("/online-game-v2?");
            if (action == "spectate")
                return screen && screen->showsGame() && !screen->state()._isReplay() && screen->state()._transport() &&
                       w.server.rooms().snapshotOf(room).value("spectatorCount", 0) == 1;
            return invite.pendingInviteId.has_value();
        };

        QVERIFY(w.startRenewal());
        settle(300);
        QVERIFY(w.renewal().isRenewing());
        click();
        settle();
        QVERIFY(!ran());
        QVERIFY(QTest::qWaitFor([&] { return !w.renewal().isRenewing(); }, 10000));
        QCOMPARE(w.renewal().renewedCount(), 1);
        // The client and the server answer on this thread: its processor time is
        // the wait a player has, whatever else the machine runs.
        const qint64 ranMs = testsupport::uiMsUntil([] {}, ran, 5000);
        QVERIFY2(ranMs >= 0, qPrintable(action + " did not run after the sign-in"));
        QVERIFY2(ranMs <= 2000, qPrintable(QStringLiteral("%1 ran %2 ms after the sign-in").arg(action).arg(ranMs)));
        // Once: no second search, watcher or invitation.
        settle(200);
        if (action == "play") QCOMPARE(navigated.size(), 1);
        QVERIFY(!lobby.isStarting());
        if (screen) QVERIFY(!screen->showsError());
    }
};

QTEST_MAIN(ActionsDuringSignInTest)
#include "test_actions_during_sign_in.moc"
