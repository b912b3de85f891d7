// A whole session with its log captured (the app's lines and Qt's own
// messages): a guest signs in, plays a game, and the server stops accepting
// the session, which is renewed with the guest's credential. None of the
// credentials that session held shows in any line, not even its first part.
#include "account/custom_auth_repo.h"
#include "account/silent_sign_in.h"
#include "account/user_storage.h"
#include "core/log_masking.h"
#include "core/structured_logger.h"
#include "devserver/room_test_client.h"
#include "online/online_game_page_model.h"
#include "services/device_identity.h"
#include "services/session_renewal.h"

#include "page_fixture.h"

using namespace pelvaro;
using namespace page_test;

namespace {

QStringList& qtMessages() {
    static QStringList lines;
    return lines;
}

void captureQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) { qtMessages() << message; }

std::optional<QString> keyStoreValue(ProviderContainer& c, const QString& key) {
    auto backend = c.read(secureStoreBackendProvider);
    const auto answer = testsupport::awaitAnswer<std::optional<QString>>(
        [&](auto done) { backend->read(key, [done](std::optional<QString> v, StorageError) { done(v); }); });
    return answer ? *answer : std::nullopt;
}

}  // namespace

class SessionLogTest : public QObject {
    Q_OBJECT
private slots:
    void noCredentialInTheLogOfAWholeSession() {
        const QtMessageHandler before = qInstallMessageHandler(captureQtMessage);
        installLogHandler();  // as the app does first thing
        QStringList secrets;
        {
            LogLines log;
            World w;
            auto auth = w.c->read(authRepositoryProvider);
            const auto guest = testsupport::awaitAnswer<Result<LoginResult>>(
                [&](auto done) { auth->guestLogin(QStringLiteral("VN"), QStringLiteral("Khách"), std::nullopt, done); },
                10000);
            QVERIFY(guest && guest->isOk());
            w.userId = guest->value().session.id;
            w.c->set(loginConfirmedProvider, true);
            installSilentSignIn(*w.c);
            const QString firstToken = guest->value().tokens.accessToken;

            // A game.
            const QString oppId = w.server.auth().addUser("opp@x", "pw", "opp");
            devserver::RoomTestClient opp(w.server, oppId);
            QVERIFY(opp.open());
            const QString roomId = w.server.rooms().seat(w.userId, oppId);
            QVERIFY(w.connect());
            OnlineGameArgs args = argsFor(w.userId);
            args.roomId = roomId;
            PageProbe page(*w.c, args);
            page.model->start();
            QTRY_VERIFY(w.state().phase == GamePhase::playing && w.state().isMyTurn && page.model->boardInitialized());
            QVERIFY(page.model->onBoardMove(sq("h2"), sq("e2")));
            QTRY_COMPARE(serverHistory(w.server, roomId), QStringList({"h2e2"}));

            // A renewal: the socket is refused, the guest signs in again.
            w.server.auth().invalidateTokensOf(w.userId);
            w.server.ws().rejectUser(w.userId);
            QTRY_VERIFY_WITH_TIMEOUT(w.repo().isConnected() && !w.server.ws().tokensOfSockets(w.userId).isEmpty() &&
                                         w.server.ws().tokensOfSockets(w.userId).first() != firstToken,
                                     8000);
            QCOMPARE(w.c->read(sessionRenewalProvider)->renewedCount(), 1);

            // What the session held: the device id, every token, the key store's values.
            const auto deviceId = testsupport::awaitAnswer<QString>(
                [&](auto done) { w.c->read(deviceIdServiceProvider)->getDeviceId(done); });
            QVERIFY(deviceId && !deviceId->isEmpty());
            secrets << *deviceId << firstToken << guest->value().tokens.refreshToken << w.userId;
            secrets << w.server.auth().tokensOf(w.userId);
            for (const QString& key : {QString(AuthTokenStore::kAccessKey), QString(AuthTokenStore::kRefreshKey),
                                       QString(DeviceIdService::kStorageKey)})
                if (const auto value = keyStoreValue(*w.c, key)) secrets << *value;
            const auto saved = keyStoreValue(*w.c, UserStorage::kCredentialsKey);
            QVERIFY(saved);
            secrets << *saved;
            const Json credentials = Json::parse(saved->toStdString());
            secrets << QString::fromStdString(credentials.value("firebaseUid", ""));
            QVERIFY(log.lines.size() > 50);  // the session did log
            qtMessages() << log.lines;
        }
        qInstallMessageHandler(before);
        secrets.removeAll(QString());
        secrets.removeDuplicates();
        QVERIFY(secrets.size() >= 6);
        for (const QString& secret : std::as_const(secrets)) {
            // Its first part too: "<id prefix>..." is as good as the id to whoever reads the log.
            const QString part = secret.left(12);
            const QStringList found = qtMessages().filter(part);
            QVERIFY2(found.isEmpty(), qPrintable(QString("%1 line(s) show %2…, e.g. %3")
                                                     .arg(found.size())
                                                     .arg(part.left(6), found.value(0).left(300))));
        }
    }
};

QTEST_MAIN(SessionLogTest)
#include "test_session_log.moc"
