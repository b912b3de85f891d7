// A game in progress while the server stops accepting the session: the
// socket's refusal signs in again with the saved credentials (the account
// layer's silent sign-in), the socket comes back with the new token and the
// game resumes through the room snapshot at the position the server holds,
// with no move lost or played twice; the player plays on.
#include "account/custom_auth_repo.h"
#include "account/silent_sign_in.h"
#include "account/user_storage.h"
#include "devserver/room_test_client.h"
#include "online/online_game_page_model.h"
#include "online/v2_controller.h"
#include "services/session_renewal.h"

#include "page_fixture.h"

using namespace pelvaro;
using namespace page_test;
using devserver::RoomTestClient;

namespace {

// Seated with the saved credentials a silent sign-in reads.
struct Game : Seated {
    QString firstToken;

    Game() {
        firstToken = token;
        UserStorage::Credentials saved;
        saved.isGuest = false;
        saved.loginIdentifier = QStringLiteral("me@x");
        saved.password = QStringLiteral("pw");
        if (!testsupport::awaitAnswer<bool>(
                [&](auto done) { w.c->read(userStorageProvider)->saveAuthCredentials(saved, done); }))
            qFatal("credentials not saved");
        installSilentSignIn(*w.c);
    }
    [[nodiscard]] bool myMove(const QString& uci) {
        if (!m().onBoardMove(sq(uci.left(2).toUtf8().constData()), sq(uci.mid(2, 2).toUtf8().constData())))
            return false;
        return QTest::qWaitFor([&] { return !m().pendingMoveUci() && serverHistory(w.server, roomId).endsWith(uci); },
                               5000);
    }
    bool inStepWithServer() {
        return Seated::inStepWithServer() && m().appliedMoves() == serverHistory(w.server, roomId);
    }
    bool backWithNewToken() {
        return QTest::qWaitFor(
            [&] {
                const QStringList tokens = w.server.ws().tokensOfSockets(w.userId);
                return w.repo().isConnected() && tokens.size() == 1 && tokens.first() != firstToken;
            },
            8000);
    }
    // The controller's own time moves on in small steps (its reconnect
    // window ticks each second) until the page is in step with the server.
    bool resumes() {
        for (int i = 0; i < 100; ++i) {
            if (inStepWithServer() && w.state().phase == GamePhase::playing && !w.state().isReconnecting) return true;
            w.clock->advance(100);
            settle(30);
        }
        return false;
    }
};

}  // namespace

class SessionRenewalGameTest : public QObject {
    Q_OBJECT
private slots:
    void theGameResumesAtTheSamePositionAfterTheNewSignIn_data() {
        QTest::addColumn<bool>("openSocket");
        // The server refuses the open socket, or the socket drops and its reconnect is refused.
        QTest::newRow("refused while open") << true;
        QTest::newRow("refused on reconnect") << false;
    }
    void theGameResumesAtTheSamePositionAfterTheNewSignIn() {
        QFETCH(bool, openSocket);
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.myMove("h2e2"));
        QVERIFY(g.oppMove("h9g7"));
        QTRY_VERIFY(g.inStepWithServer());
        const int logins = int(g.w.server.requestsTo("/api/auth/login").size());

        g.w.server.auth().invalidateTokensOf(g.w.userId);
        if (openSocket)
            g.w.server.ws().rejectUser(g.w.userId);
        else
            g.w.server.ws().dropUser(g.w.userId);
        QVERIFY(g.backWithNewToken());
        QCOMPARE(int(g.w.server.requestsTo("/api/auth/login").size()), logins + 1);
        QCOMPARE(g.w.c->read(sessionRenewalProvider)->renewedCount(), 1);

        // Resumed through the snapshot, at the server's position.
        QVERIFY(g.resumes());
        QCOMPARE(serverHistory(g.w.server, g.roomId), QStringList({"h2e2", "h9g7"}));
        QVERIFY(g.w.state().isMyTurn);
        // And plays on: no move lost, none twice.
        QVERIFY(g.myMove("b0c2"));
        QVERIFY(g.oppMove("b9c7"));
        QTRY_VERIFY(g.inStepWithServer());
        QCOMPARE(serverHistory(g.w.server, g.roomId), QStringList({"h2e2", "h9g7", "b0c2", "b9c7"}));
        QCOMPARE(g.m().moveEntries().size(), 4);
        QVERIFY(!g.m().plan().errorOverlay);
    }

    // The opponent's move comes while the player's socket is refused: it
    // arrives with the resumed room, once.
    void aMoveMadeWhileTheSessionWasRefusedArrivesOnce() {
        Game g;
        QVERIFY(g.start());
        QVERIFY(g.myMove("h2e2"));
        QTRY_VERIFY(!g.w.state().isMyTurn);
        g.w.server.auth().invalidateTokensOf(g.w.userId);
        g.w.server.script("/api/auth/login", devserver::Fault::delayed(300), 1);
        g.w.server.ws().rejectUser(g.w.userId);
        QTRY_VERIFY(g.w.server.ws().socketsOf(g.w.userId).isEmpty());
        QVERIFY(g.oppMove("h9g7"));
        QVERIFY(g.backWithNewToken());
        QVERIFY(g.resumes());
        QCOMPARE(g.m().appliedMoves(), QStringList({"h2e2", "h9g7"}));
        QCOMPARE(g.m().moveEntries().size(), 2);
        QVERIFY(g.w.state().isMyTurn);
        QVERIFY(g.myMove("b0c2"));
        QTRY_VERIFY(g.inStepWithServer());
    }
};

QTEST_MAIN(SessionRenewalGameTest)
#include "test_session_renewal_game.moc"
