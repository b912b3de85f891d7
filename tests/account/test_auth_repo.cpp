// The auth repository against the development server: sign-ins and what they
// store, guest accounts, overlapping sign-ins, passwords, the profile, the
// re-sync when the server comes back, and what the logs may show.
#include "devserver/ws_module.h"
#include "account/auth_remote_data_source.h"
#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/user_storage.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/structured_logger.h"
#include "services/app_config_service.h"
#include "services/server_state.h"
#include "services/session_state.h"
#include "services/ws_providers.h"
#include "auth_fixture.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QUuid>
#include <QtTest>

using namespace pelvaro;
using namespace authtest;

namespace {

// A test that expects this pair to sign in adds the account with addUser first, since each test
// builds its own AuthWorld.
const QString kEmail = QStringLiteral("tu@example.com");
const QString kPassword = QStringLiteral("secret1");

// Returns the keys in the object's own iteration order. The request tests compare that order:
// displayName, country, avatarUrl is not alphabetical, so they pass only while Json keeps keys as
// inserted.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys << QString::fromStdString(it.key());
    return keys;
}

// A missing key and a value that is not a string both give an empty QString. A comparison with
// QString() therefore cannot tell an absent field from an empty one; use contains() where that
// matters.
QString text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Every line written to the app's log sink and through Qt's message handler while it lives.
class LogCapture {
public:
    // Qt's message handler is a plain function pointer and its lambda can capture nothing, so both
    // hooks reach the list through the static lines_. The pointer is set before either hook is
    // installed, because a line may arrive at once. The previous sink, handler and level are kept
    // for the destructor.
    LogCapture() {
        lines_ = &lines;
        previousSink_ = setLogSink([](const QString& line) { lines_->append(line); });
        previousHandler_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { lines_->append(message); });
        previousLevel_ = LogChannel::level();
        // Opens the channel level fully, so that lines a normal level would drop are captured and
        // searched too.
        LogChannel::setLevel(ChannelLevel::all);
    }
    // Puts the old sink and handler back before clearing lines_. In the other order, a line logged
    // in between would go through a null pointer.
    ~LogCapture() {
        setLogSink(previousSink_);
        qInstallMessageHandler(previousHandler_);
        LogChannel::setLevel(previousLevel_);
        lines_ = nullptr;
    }
    QStringList lines;

private:
    // One pointer for the whole process, so only one LogCapture may be alive at a time: a second
    // would redirect the lines of the first, and its destructor would leave the pointer null.
    static inline QStringList* lines_ = nullptr;
    LogSink previousSink_;
    QtMessageHandler previousHandler_;
    ChannelLevel previousLevel_;
};

}  // namespace

// Qt Test runs the private slots in declaration order, and a slot ending in _data supplies the
// rows for the slot of the same name. Each test, or each row of it, builds a fresh AuthWorld, so
// accounts, stored entries and scripted replies do not carry over from one to the next.
class AuthRepoTest : public QObject {
    Q_OBJECT
    ProviderContainer texts_;  // the default scope: its table gives the Vietnamese texts
private slots:
    // Runs once before the first test. The expected failure messages below are Vietnamese
    // literals, so they match only while this container is the default one.
    void initTestCase() {
        texts_.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        setDefaultContainer(&texts_);
    }
    // The default container is a pointer to the member texts_, so it is cleared while the test
    // object still exists.
    void cleanupTestCase() { setDefaultContainer(nullptr); }
    // Follows one successful sign-in through everything it touches: the key store, the key-value
    // store, the session handed back, the app config and the request body.
    void emailSignInStoresTokensProfileAndCredentials() {
        AuthWorld w;
        const QString id = w.auth().addUser(kEmail, kPassword, "Tú");
        w.auth().setRating(id, 2, 2, 1650);
        w.auth().setClientConfig(Json{{"min_app_version", 3}});
        const auto result = w.login(kEmail, kPassword);
        // The answer has two layers: the optional is empty if no answer came, and the Result
        // inside says whether the sign-in worked. Both are checked before value() is used.
        QVERIFY(result);
        // The message argument may be evaluated even when the check passes, so failure() is read
        // only if the result is not ok.
        QVERIFY2(result->isOk(), qPrintable(result->isOk() ? "" : result->failure().message));
        const LoginResult& r = result->value();
        QCOMPARE(r.session.id, id);
        QVERIFY(r.quests && r.checkin);

        // Tokens in the key store only, the profile under "user_profile", the credentials in the key store.
        QCOMPARE(w.secure(AuthTokenStore::kAccessKey), std::optional<QString>(r.tokens.accessToken));
        QCOMPARE(w.secure(AuthTokenStore::kRefreshKey), std::optional<QString>(r.tokens.refreshToken));
        const auto profile = w.storage().loadUserProfile();
        QVERIFY(profile);
        QCOMPARE(profile->id, id);
        QVERIFY(w.store->contains(UserStorage::kLastUpdateKey));
        const auto creds = w.secure(UserStorage::kCredentialsKey);
        QVERIFY(creds);
        const Json saved = Json::parse(creds->toStdString());
        QCOMPARE(text(saved, "loginIdentifier"), kEmail);
        QCOMPARE(text(saved, "password"), kPassword);
        QCOMPARE(saved["isGuest"].get<bool>(), false);
        // Reads every entry of the key-value store instead of a few known keys, so a token or
        // password written there under a new key is caught as well.
        const auto prefs = w.store->prefs();
        for (const QString& key : prefs->allKeys()) {
            const QString value = prefs->value(key).toString();
            QVERIFY2(!value.contains(r.tokens.accessToken) && !value.contains(r.tokens.refreshToken) &&
                         !value.contains(kPassword),
                     qPrintable("a secret in the key-value store under " + key));
        }
        QVERIFY(!w.store->contains(UserStorage::kCredentialsKey));

        // The ratings with their rank titles reach the signed-in user.
        const CurrentUser user = CurrentUser::fromSession(r.session);
        // The 1650 given to setRating above must come back as the xiangqi blitz entry, with its
        // rank title already filled in.
        const auto blitz = std::find_if(user.ratings.begin(), user.ratings.end(), [](const RatingEntry& e) {
            return e.gameKind == GameKind::xiangqi && e.timeType == TimeType::blitz;
        });
        // Checked before the iterator is dereferenced below; with no such entry it would point
        // past the end.
        QVERIFY(blitz != user.ratings.end());
        QCOMPARE(blitz->elo, 1650);
        QCOMPARE(blitz->rankTitle->name_en, QString("Advanced"));
        // No rating was set for this game kind, yet the user must have an entry for it.
        QVERIFY(std::any_of(user.ratings.begin(), user.ratings.end(),
                            [](const RatingEntry& e) { return e.gameKind == GameKind::xiangqi_hidden; }));
        // The min_app_version of 3 set on the server before the sign-in arrives in the config
        // service without a separate call from this test.
        QCOMPARE(w.c->read(appConfigServiceProvider)->minAppBuild(), 3);

        // The request: only given fields, then the device fields without a push token.
        const Json body = w.lastBody("/api/auth/login");
        // Only the first two keys are compared, because the device fields follow them and are
        // checked by name below.
        QCOMPARE(keysOf(body).mid(0, 2), QStringList({"email", "password"}));
        QVERIFY(!body.contains("country") && !body.contains("firebaseUid") && !body.contains("displayName"));
        QVERIFY(body.contains("deviceId") && body.contains("platform") && body.contains("appVersion"));
        QVERIFY(!body.contains("fcmToken") && !body.contains("deviceModel"));
        QCOMPARE(text(body, "appVersion"), QString("0.1.0"));
    }

    // The kind column picks the branch in the test body. An unknown address and a wrong password
    // expect the same text, so the message does not tell which of the two was wrong.
    void failuresGiveTheirTexts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "wrong-password"
                                        << "Email hoặc mật khẩu không đúng";
        QTest::newRow("unknown e-mail") << "unknown"
                                        << "Email hoặc mật khẩu không đúng";
        QTest::newRow("disabled account") << "disabled"
                                          << "Tài khoản đã bị vô hiệu hóa";
        QTest::newRow("address taken") << "register-taken"
                                       << "Email đã được sử dụng";
        QTest::newRow("wrong current password") << "change-wrong"
                                                << "Email hoặc mật khẩu không đúng";
    }
    // Brings about each failure in its own way, then checks all of them against one rule: kind
    // Auth and the exact localized text.
    void failuresGiveTheirTexts() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        AuthWorld w;
        const QString id = w.auth().addUser(kEmail, kPassword);
        std::optional<Failure> failure;
        if (kind == "wrong-password" || kind == "unknown" || kind == "disabled") {
            if (kind == "disabled") w.auth().setDisabled(id, true);
            const auto r =
                w.login(kind == "unknown" ? "x@example.com" : kEmail, kind == "disabled" ? kPassword : "nope");
            QVERIFY(r && !r->isOk());
            failure = r->failure();
            QVERIFY(!w.secure(AuthTokenStore::kAccessKey));  // nothing stored
            QVERIFY(!w.store->contains(UserStorage::kProfileKey));
        } else if (kind == "register-taken") {
            // The address was already added at the top of the test, so this registration collides
            // with it.
            const auto r = w.await<LoginResult>(
                [&](auto answer) { w.repo().registerAccount(kEmail, "another1", "Tú", std::nullopt, answer); });
            QVERIFY(r && !r->isOk());
            failure = r->failure();
        } else {
            // Signs in with the right password first, which leaves the wrong current password as
            // the only reason for the change to fail.
            QVERIFY(w.login(kEmail, kPassword)->isOk());
            const auto r = w.await<Unit>([&](auto answer) { w.repo().changePassword("nope", "newpass1", answer); });
            QVERIFY(r && !r->isOk());
            failure = r->failure();
        }
        QCOMPARE(failure->kind, FailureKind::Auth);
        QCOMPARE(failure->message, message);
    }

    void unreachableServerGivesTheClientsText() {
        AuthWorld w;
        w.server.reset();  // nothing listens there any more
        const auto r = w.login(kEmail, kPassword);
        QVERIFY(r && !r->isOk());
        // Only the start of the message is compared, as the rest depends on the network error. The
        // e-mail and guest paths must both give this client text, not one of their own.
        QVERIFY2(r->failure().message.startsWith("ApiException [connectionError]"), qPrintable(r->failure().message));
        const auto guest = w.guestLogin();
        QVERIFY(guest && !guest->isOk());
        QVERIFY(guest->failure().message.startsWith("ApiException [connectionError]"));
    }

    // Scripted replies take the place of the server's own. The last argument of script() is how
    // many requests get the scripted reply before normal service resumes.
    void repliesAreStoredAsTheyCome() {
        AuthWorld w;
        w.auth().addUser(kEmail, kPassword);
        // A normal sign-in first, so that there is a stored access token for the empty one to
        // delete.
        QVERIFY(w.login(kEmail, kPassword)->isOk());
        // An empty access token deletes the stored one.
        const Json emptyToken{
            {"accessToken", ""}, {"refreshToken", "rt_x"}, {"profile", {{"id", "u"}, {"username", "tu"}}}};
        w.server->script("/api/auth/login", Fault::withStatus(200, emptyToken), 1);
        QVERIFY(w.login(kEmail, kPassword)->isOk());
        QVERIFY(!w.secure(AuthTokenStore::kAccessKey));
        // The refresh token from the same reply is stored as it came, so the two tokens are
        // handled separately.
        QCOMPARE(w.secure(AuthTokenStore::kRefreshKey), std::optional<QString>("rt_x"));
        // A reply whose profile has a mistyped field is a program fault, stored nowhere.
        const Json mistyped{{"accessToken", "at_y"}, {"profile", {{"id", 42}}}};
        // Two replies are scripted because the e-mail sign-in and the guest sign-in below post to
        // the same path, one each.
        w.server->script("/api/auth/login", Fault::withStatus(200, mistyped), 2);
        const auto r = w.login(kEmail, kPassword);
        QVERIFY(r && !r->isOk());
        // The same broken reply gives a different prefix on each path: this one for the e-mail
        // sign-in, another for the guest sign-in below.
        QVERIFY2(r->failure().message.startsWith("Lỗi không xác định: "), qPrintable(r->failure().message));
        const auto guest = w.guestLogin();
        QVERIFY(guest && !guest->isOk());
        QVERIFY2(guest->failure().message.startsWith("Lỗi guest login: "), qPrintable(guest->failure().message));
        QVERIFY(!w.secure(AuthTokenStore::kAccessKey));  // the mistyped replies stored nothing
        // The value is still the one from the previous reply. The mistyped reply carried the
        // access token at_y, so a repository that stored tokens before parsing the profile would
        // fail the check above.
        QCOMPARE(w.secure(AuthTokenStore::kRefreshKey), std::optional<QString>("rt_x"));
    }

    // A guest has no password; what brings the account back is the id saved as firebaseUid. The
    // test follows that id from the first reply into the saved credentials and out again in the
    // next request.
    void guestSignInWithAStoredGuestGetsTheSameAccount() {
        AuthWorld w;
        const auto first = w.guestLogin("JP", "Khách");
        QVERIFY(first && first->isOk());
        const QString guestId = first->value().session.id;
        QVERIFY(first->value().session.isGuest);
        const Json body = w.lastBody("/api/auth/login");
        QCOMPARE(text(body, "country"), QString("JP"));
        QCOMPARE(text(body, "displayName"), QString("Khách"));
        // Nothing is stored yet, so the first request carries no id and the server makes a new
        // guest.
        QVERIFY(!body.contains("email") && !body.contains("password") && !body.contains("firebaseUid"));
        const auto creds = w.savedCredentials();
        QVERIFY(creds);
        QCOMPARE((*creds)["isGuest"].get<bool>(), true);
        // The id the server gave the guest is saved under firebaseUid, and the identifier that an
        // e-mail account would have stays empty.
        QCOMPARE(text(*creds, "firebaseUid"), guestId);
        QCOMPARE(text(*creds, "loginIdentifier"), QString());

        // The next start: no id given, the stored guest profile's id is sent back.
        w.start();
        const auto again = w.guestLogin("JP");
        QVERIFY(again && again->isOk());
        QCOMPARE(again->value().session.id, guestId);
        QCOMPARE(text(w.lastBody("/api/auth/login"), "firebaseUid"), guestId);
        // Still one guest on the server: the second sign-in found the old account and did not add
        // another.
        QCOMPARE(w.auth().guestCount(), 1);
    }

    // A guest's id is shown on its card: sent from another device, or with
    // no device at all, it gets a new guest and none of the owner's tokens;
    // from the device the guest was made on it gets the guest back.
    void aGuestIdFromAnotherDeviceCannotTakeTheGuestOver_data() {
        // The first row goes through a complete second repository. The other two send a hand-made
        // request, because the repository adds a deviceId of its own and could not leave it out or
        // empty.
        QTest::addColumn<QString>("from");
        QTest::newRow("another device") << "another device";
        QTest::newRow("no device fields") << "no device";
        QTest::newRow("a device id guessed as empty") << "empty device";
    }
    // Makes a guest on one device, presents its id from elsewhere, and then signs the owner in
    // again to show that its account was left as it was.
    void aGuestIdFromAnotherDeviceCannotTakeTheGuestOver() {
        QFETCH(QString, from);
        AuthWorld w;
        const auto owner = w.guestLogin("VN", "Owner");
        QVERIFY(owner && owner->isOk());
        const QString guestId = owner->value().session.id;
        const QString ownerDevice = text(w.lastBody("/api/auth/login"), "deviceId");
        // Without a real device id here, the later check that the two devices differ would prove
        // nothing.
        QVERIFY(!ownerDevice.isEmpty());

        // The other side: its own key store (so its own device id), the same server.
        QTemporaryDir otherDir;
        // The second container gets the same server addresses but its own key store and local
        // store, so it shares no stored state with the owner. otherDir is declared before it and
        // so is deleted after it.
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = w.server->httpUrl();
        settings->wsUrl = w.server->wsUrl();
        ProviderContainer other({deploymentSettingsProvider.overrideWithValue(settings),
                                 secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
                                 localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(otherDir.path()))});
        QString takenId;
        QStringList tokens;
        if (from == "another device") {
            // The id is passed explicitly as the third argument, since this container has no
            // stored guest to take it from.
            const auto taken = testsupport::awaitAnswer<Result<LoginResult>>(
                [&](auto done) { other.read(authRepositoryProvider)->guestLogin(QString("VN"), std::nullopt, guestId, done); },
                10000);
            QVERIFY(taken && taken->isOk());
            QCOMPARE(text(w.lastBody("/api/auth/login"), "firebaseUid"), guestId);
            QVERIFY(text(w.lastBody("/api/auth/login"), "deviceId") != ownerDevice);
            takenId = taken->value().session.id;
            tokens << taken->value().tokens.accessToken << taken->value().tokens.refreshToken;
        } else {
            // Sends the body directly through the API client, so it holds just the fields set
            // here.
            auto request = ApiClient::makeRequest("POST", "/api/auth/login");
            Json body{{"country", "VN"}, {"firebaseUid", guestId.toStdString()}};
            if (from == "empty device") body["deviceId"] = "";
            request->body = body;
            const auto reply = testsupport::awaitAnswer<ApiOutcome>(
                [&](auto done) { other.read(apiClientProvider)->send(request, done); }, 10000);
            QVERIFY(reply && reply->ok());
            const Json data = reply->response().data;
            // A missing id or token turns into an empty string here; the check on takenId below
            // then fails for a reply without an id.
            takenId = QString::fromStdString(data["profile"].value("id", std::string()));
            tokens << QString::fromStdString(data.value("accessToken", std::string()))
                   << QString::fromStdString(data.value("refreshToken", std::string()));
        }
        // Comes before the inequality, because an empty id would also differ from guestId and let
        // the test pass without an account.
        QVERIFY(!takenId.isEmpty());
        QVERIFY(takenId != guestId);
        for (const QString& token : std::as_const(tokens)) {
            const auto user = w.auth().userForToken(token);
            // A token the server does not know passes, and so does one of another user; only a
            // token that leads to the owner's account fails.
            QVERIFY(!user || user->id != guestId);
        }
        // Two guests: the owner and the new one made for the other side.
        QCOMPARE(w.auth().guestCount(), 2);

        // The owner's next start, same device: its own account again.
        w.start();
        const auto again = w.guestLogin("VN");
        QVERIFY(again && again->isOk());
        QCOMPARE(again->value().session.id, guestId);
        // The owner's return adds no third guest.
        QCOMPARE(w.auth().guestCount(), 2);
    }

    // The start-up sign-in gives up after its own time limit while its request
    // goes on; a guest sign-in started then must wait and reuse that guest.
    void overlappingGuestSignInsMakeOneAccount() {
        std::optional<Result<LoginResult>> first, second;  // outlive the world and its late answers
        AuthWorld w;
        w.server->script("/api/auth/login", Fault::delayed(800), 1);  // the first reply comes late
        w.repo().guestLogin(QString("VN"), std::nullopt, std::nullopt, [&](Result<LoginResult> r) { first = r; });
        // The first reply is held for 800 ms. After this wait of 150 ms and the next of 250 ms,
        // about 400 ms have passed, so the first request is still open when the requests are
        // counted.
        QTest::qWait(150);  // the first caller's time limit passes here
        QVERIFY(!first);
        w.repo().guestLogin(QString("VN"), std::nullopt, std::nullopt, [&](Result<LoginResult> r) { second = r; });
        QTest::qWait(250);
        QCOMPARE(w.server->requestsTo("/api/auth/login").size(), 1);  // the second waits for the first request
        QTRY_VERIFY_WITH_TIMEOUT(first && second, 10000);
        QVERIFY(first->isOk() && second->isOk());
        QCOMPARE(second->value().session.id, first->value().session.id);
        // The last request carried the first guest's id, which shows that it was built after the
        // first answer was stored and not when guestLogin was called.
        QCOMPARE(text(w.lastBody("/api/auth/login"), "firebaseUid"), first->value().session.id);
        QCOMPARE(w.auth().guestCount(), 1);
        // The second sign-in finished last, so its token is the stored one.
        QCOMPARE(w.secure(AuthTokenStore::kAccessKey), std::optional<QString>(second->value().tokens.accessToken));
    }

    // Starts three calls without waiting between them. The first reply is held for 400 ms, so
    // without a queue shared by login and registerAccount the other two could answer before it.
    void signInsRunInCallOrder() {
        // Declared before the world, because the callbacks hold a reference to it and may run as
        // long as the world exists.
        QStringList order;
        AuthWorld w;
        w.auth().addUser(kEmail, kPassword);
        w.server->script("/api/auth/login", Fault::delayed(400), 1);
        w.repo().login(kEmail, kPassword, std::nullopt, [&](Result<LoginResult>) { order << "login"; });
        w.repo().registerAccount("new@example.com", "newpass1", "New", QString("VN"),
                                 [&](Result<LoginResult>) { order << "register"; });
        w.repo().login(kEmail, "wrong", std::nullopt, [&](Result<LoginResult>) { order << "failed login"; });
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, 10000);
        QCOMPARE(order, QStringList({"login", "register", "failed login"}));
        // The last successful sign-in owns the stored session.
        QCOMPARE(w.storage().loadUserProfile()->email, QString("new@example.com"));
    }

    // Registering while signed in as a guest keeps the account id and changes its kind, so what
    // belongs to that id stays with the user.
    void registrationTurnsTheGuestIntoTheAccount() {
        AuthWorld w;
        const auto guest = w.guestLogin();
        QVERIFY(guest && guest->isOk());
        const QString guestId = guest->value().session.id;
        const auto r = w.await<LoginResult>(
            [&](auto answer) { w.repo().registerAccount("up@example.com", "upgrade1", "Tú", std::nullopt, answer); });
        QVERIFY(r && r->isOk());
        QCOMPARE(r->value().session.id, guestId);
        QVERIFY(!r->value().session.isGuest);
        // The guest was converted and not left beside a new account, so none remains.
        QCOMPARE(w.auth().guestCount(), 0);
        const Json body = w.lastBody("/api/auth/register");
        // The country was passed as nullopt and must be left out of the body, not sent as null or
        // empty.
        QCOMPARE(keysOf(body).mid(0, 3), QStringList({"email", "password", "displayName"}));
        QVERIFY(!body.contains("country"));
        const auto creds = w.savedCredentials();
        QCOMPARE(text(*creds, "loginIdentifier"), QString("up@example.com"));
        QCOMPARE((*creds)["isGuest"].get<bool>(), false);
        // The saved entry must switch fully to the e-mail form; a guest id left in it would mix
        // the two kinds of sign-in.
        QVERIFY(!creds->contains("firebaseUid"));
        QVERIFY(!w.storage().loadUserProfile()->isGuest);
    }

    // Runs the steps in the order a user meets them: unknown address, code sent, wrong code, weak
    // password, success. The two refused attempts must leave the code usable for the last one.
    void passwordRecovery() {
        AuthWorld w;
        w.auth().addUser(kEmail, kPassword);
        auto reset = [&](const QString& code, const QString& password) {
            return w.await<Unit>([&](auto answer) { w.repo().resetPassword(kEmail, password, code, answer); });
        };
        const auto unknown = w.await<Unit>([&](auto answer) { w.repo().forgotPassword("nobody@example.com", answer); });
        QVERIFY(unknown && !unknown->isOk());
        QVERIFY(unknown->failure().message.contains("404"));
        const auto sent = w.await<Unit>([&](auto answer) { w.repo().forgotPassword(kEmail, answer); });
        QVERIFY(sent && sent->isOk());
        // The code is read straight from the development server's auth module, so no mail is
        // needed.
        const QString code = w.auth().passwordResetCode(kEmail);
        QCOMPARE(code.size(), 6);
        // Picks a code that is sure to be wrong: if the real one happens to be 111111, it uses
        // 222222.
        const QString wrongCode = code == "111111" ? "222222" : "111111";
        QVERIFY(reset(wrongCode, "newpass1")->failure().message.contains("INVALID_OTP"));
        QVERIFY(reset(code, "short")->failure().message.contains("WEAK_PASSWORD"));
        QVERIFY(reset(code, "newpass1")->isOk());
        // The old password must stop working once the reset is through, and the new one must work.
        QVERIFY(!w.login(kEmail, kPassword)->isOk());
        QVERIFY(w.login(kEmail, "newpass1")->isOk());
    }

    void afterAPasswordChangeTheNextStartSignsInWithTheNewOne_data() {
        QTest::addColumn<QByteArray>("isGuest");  // written over the saved entry's flag; empty: as stored
        QTest::newRow("as stored") << QByteArray();
        // The raw string includes its quotes, so it parses to the JSON text "false" and not to the
        // boolean.
        QTest::newRow("flag written as a text") << QByteArray(R"("false")");
    }
    // A password change must also update the saved credentials, or the next start would sign in
    // with the old password. The second row checks that this still happens when the saved isGuest
    // flag has the wrong JSON type.
    void afterAPasswordChangeTheNextStartSignsInWithTheNewOne() {
        QFETCH(QByteArray, isGuest);
        AuthWorld w;
        w.auth().addUser(kEmail, kPassword);
        QVERIFY(w.login(kEmail, kPassword)->isOk());
        if (!isGuest.isEmpty()) {
            Json saved = *w.savedCredentials();
            saved["isGuest"] = Json::parse(isGuest.toStdString());
            // The write answers later, so the test waits for it. The answer is true if there was
            // no error, and value_or(false) turns a missing answer into a failure.
            QVERIFY(testsupport::awaitAnswer<bool>(
                [&](auto answer) {
                    // The whole entry is written back with one field changed, so the identifier
                    // and password stay as the sign-in stored them.
                    w.keys->write(UserStorage::kCredentialsKey, QString::fromStdString(saved.dump()),
                                  [answer](StorageError error) { answer(!error); });
                },
                10000)
                        .value_or(false));
        }
        const auto changed =
            w.await<Unit>([&](auto answer) { w.repo().changePassword(kPassword, "changed1", answer); });
        QVERIFY(changed && changed->isOk());

        // A fresh start signs in with what the saved credentials hold.
        w.start();
        const auto creds = w.savedCredentials();
        QVERIFY(creds);
        QCOMPARE(text(*creds, "password"), QString("changed1"));
        // Uses only what was read back after the restart, as a start-up sign-in would.
        const auto next = w.login(text(*creds, "loginIdentifier"), text(*creds, "password"));
        QVERIFY(next && next->isOk());
        QVERIFY(!w.login(kEmail, kPassword)->isOk());
    }

    // The change is refused for a guest, and the refused call must not write "changed1" into the
    // saved entry. The second comparison passes because text() gives an empty string when there is
    // no password.
    void guestPasswordChangeLeavesGuestCredentials() {
        AuthWorld w;
        QVERIFY(w.guestLogin()->isOk());
        const Json before = *w.savedCredentials();
        const auto changed = w.await<Unit>([&](auto answer) { w.repo().changePassword("x", "changed1", answer); });
        QVERIFY(changed && !changed->isOk());
        QCOMPARE(text(*w.savedCredentials(), "firebaseUid"), text(before, "firebaseUid"));
        QCOMPARE(text(*w.savedCredentials(), "password"), QString());
    }

    // The joiner column is what must stand between the address and the v= parameter: "?" for a
    // plain address, "&" where a query already exists. A relative path is stored unchanged.
    void updateProfileStoresWhatTheServerKeeps_data() {
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("joiner");  // empty: no cache-busting query
        QTest::newRow("absolute") << "https://h/a.png"
                                  << "?";
        QTest::newRow("with a query") << "https://h/a.png?s=1"
                                      << "&";
        QTest::newRow("relative") << "avatars/a.png"
                                  << "";
    }
    void updateProfileStoresWhatTheServerKeeps() {
        QFETCH(QString, avatar);
        QFETCH(QString, joiner);
        AuthWorld w;
        w.auth().addUser(kEmail, kPassword, "Tú");
        QVERIFY(w.login(kEmail, kPassword)->isOk());
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const auto r = w.await<UserSession>(
            [&](auto answer) { w.repo().updateProfile(QString("Tú Mới"), QString("US"), avatar, answer); });
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(r && r->isOk());
        const Json body = w.lastBody("/api/users/profile");
        // Compares the full key list: unlike the sign-in request, this one has no device fields.
        QCOMPARE(keysOf(body), QStringList({"displayName", "country", "avatarUrl"}));
        const UserProfile stored = *w.storage().loadUserProfile();
        QCOMPARE(stored.displayName, std::optional<QString>("Tú Mới"));
        QCOMPARE(stored.countryCode, QString("US"));
        // The session handed back and the stored profile must carry the same address, including
        // any added parameter.
        QCOMPARE(r->value().avatarUrl, stored.avatarUrl);
        if (joiner.isEmpty()) {
            QCOMPARE(stored.avatarUrl, std::optional<QString>(avatar));
            return;
        }
        const QString prefix = avatar + joiner + "v=";
        QVERIFY2(stored.avatarUrl->startsWith(prefix), qPrintable(*stored.avatarUrl));
        // toLongLong gives 0 if anything but a number follows the prefix, and 0 fails the lower
        // bound.
        const qint64 stamp = stored.avatarUrl->mid(prefix.size()).toLongLong();
        QVERIFY(stamp >= before && stamp <= after);
    }

    // When the server accepts a change but returns no profile, the repository has to build the new
    // one itself from the stored profile and the fields just sent.
    void updateProfileMergesAReplyWithoutProfile() {
        AuthWorld w;
        const QString id = w.auth().addUser(kEmail, kPassword, "Tú");
        // Gives the account a rating of its own, so that ratings lost in the merge would show.
        w.auth().setRating(id, 3, 2, 1444);
        QVERIFY(w.login(kEmail, kPassword)->isOk());
        QVERIFY(w.await<UserSession>([&](auto answer) {
                     w.repo().updateProfile(std::nullopt, std::nullopt, QString("https://h/old.png"), answer);
                 })->isOk());
        // Taken after the first update, so it already holds the picture address with its v=
        // parameter; the merge must keep that address exactly.
        const UserProfile before = *w.storage().loadUserProfile();
        w.auth().setProfileReplyWithoutProfile(true);
        const auto r = w.await<UserSession>(
            [&](auto answer) { w.repo().updateProfile(QString("Tên Mới"), std::nullopt, std::nullopt, answer); });
        QVERIFY(r && r->isOk());
        const UserProfile after = *w.storage().loadUserProfile();
        QCOMPARE(after.id, before.id);
        QCOMPARE(after.countryCode, before.countryCode);
        QCOMPARE(after.avatarUrl, before.avatarUrl);  // no new picture: no new query
        QCOMPARE(after.ratings, before.ratings);
        QCOMPARE(after.displayName, std::optional<QString>("Tên Mới"));  // the accepted change, not the old name
        QCOMPARE(r->value().displayName, after.displayName);
    }

    // Covers the operations that work on the stored profile: first with none stored, then after a
    // sign-in. Without a profile both syncProfile and updateProfile fail by themselves, before any
    // profile request is sent.
    void storedProfileOperations() {
        AuthWorld w;
        const auto sync = w.await<UserSession>([&](auto answer) { w.repo().syncProfile(answer); });
        QVERIFY(sync && !sync->isOk());
        QCOMPARE(sync->failure().kind, FailureKind::Server);
        QCOMPARE(sync->failure().message, QString("Không tìm thấy profile trong cache"));
        const auto update = w.await<UserSession>(
            [&](auto answer) { w.repo().updateProfile(QString("X"), std::nullopt, std::nullopt, answer); });
        QCOMPARE(update->failure().message, QString("Không tìm thấy profile để cập nhật"));
        QVERIFY(w.server->requestsTo("/api/users/profile").isEmpty());

        w.auth().addUser(kEmail, kPassword);
        QVERIFY(w.login(kEmail, kPassword)->isOk());
        // The request count is taken after the sign-in, so any difference at the end comes from
        // deleteAccount or syncProfile.
        const int requests = int(w.server->requests().size());
        const auto deleted = w.await<Unit>([&](auto answer) { w.repo().deleteAccount(answer); });
        QCOMPARE(deleted->failure().message, QString("Xóa tài khoản chưa được hỗ trợ trong phiên bản này"));
        const auto synced = w.await<UserSession>([&](auto answer) { w.repo().syncProfile(answer); });
        QVERIFY(synced && synced->isOk());
        QCOMPARE(synced->value().email, kEmail);
        QCOMPARE(int(w.server->requests().size()), requests);  // neither asks the server
        QVERIFY(w.storage().loadUserProfile().has_value());    // nothing was deleted
    }

    void serverComingBackConfirmsTheSignIn_data() {
        QTest::addColumn<bool>("storedProfile");
        QTest::newRow("stored profile") << true;
        QTest::newRow("no stored profile") << false;
    }
    // Tokens alone are not enough to confirm a sign-in: a stored profile is needed too. With one,
    // the server's return sets loginConfirmed and the socket connects; without one, neither
    // happens.
    void serverComingBackConfirmsTheSignIn() {
        QFETCH(bool, storedProfile);
        AuthWorld w;
        w.auth().addUser(kEmail, kPassword);
        QVERIFY(w.login(kEmail, kPassword)->isOk());
        if (!storedProfile) w.store->remove(UserStorage::kProfileKey);
        w.start();  // a start while the server was away: tokens kept, sign-in unconfirmed
        // Marked as away first, so that the successful health check below is a change to live and
        // not a repeat of it.
        w.c->set(serverLiveProvider, false);
        (void)w.c->read(wsAutoConnectorProvider);
        auto sync = w.c->read(serverTimeSyncProvider);
        const auto live = testsupport::awaitAnswer<bool>([&](auto answer) { sync->checkHealth(answer); }, 10000);
        QVERIFY(live && *live);
        if (!storedProfile) {
            // There is no event for something that does not happen, so this branch waits a fixed
            // time and then checks that the state is unchanged.
            QTest::qWait(300);
            QVERIFY(!w.c->read(loginConfirmedProvider));
            QCOMPARE(w.server->ws().openCount(), 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(w.c->read(loginConfirmedProvider), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.c->read(wsRepositoryProvider)->status(), WsStatus::connected, 10000);
        // Exactly one connection: the return of the server and the confirmed sign-in together must
        // not open a second.
        QCOMPARE(w.server->ws().openCount(), 1);
    }

    // Runs through guest sign-in, restart, second sign-in, socket connection and sign-out with
    // full logging, then searches every captured line for the secrets collected on the way.
    void noLogLineHoldsTheGuestIdOrAToken() {
        // Created before the world and outside its block, so the lines written while the world
        // shuts down are captured as well.
        LogCapture capture;
        QString guestId, access, refresh, secondAccess;
        {
            AuthWorld w;
            const auto first = w.guestLogin();
            QVERIFY(first && first->isOk());
            guestId = first->value().session.id;
            access = first->value().tokens.accessToken;
            refresh = first->value().tokens.refreshToken;
            w.start();
            const auto again = w.guestLogin();  // sends the stored id back
            QVERIFY(again && again->isOk());
            secondAccess = again->value().tokens.accessToken;
            (void)w.c->read(wsAutoConnectorProvider);
            // Set by hand, so that the socket connects and its log lines are part of the search.
            w.c->set(loginConfirmedProvider, true);
            w.c->read(wsAutoConnectorProvider)->ensureConnected();
            QTRY_COMPARE_WITH_TIMEOUT(w.c->read(wsRepositoryProvider)->status(), WsStatus::connected, 10000);
            const auto out = testsupport::awaitAnswer<Result<Unit>>(
                [&](auto answer) { w.repo().logout(*w.secure(AuthTokenStore::kRefreshKey), answer); }, 10000);
            QVERIFY(out && out->isOk());
        }
        // An empty string is contained in every line and a very short one could match by chance,
        // so the values are checked before they are searched for.
        QVERIFY(guestId.size() >= 8 && !access.isEmpty() && !refresh.isEmpty());
        // The run did log: requests, replies, the repository's own lines.
        QVERIFY(capture.lines.filter("api_call").size() >= 4);
        // Without proof that the run logged something, the search below would also pass on an
        // empty list.
        QVERIFY(!capture.lines.filter("Guest login successful").isEmpty());
        for (const QString& line : capture.lines) {
            for (const QString& secret : {guestId, access, refresh, secondAccess})
                QVERIFY2(!line.contains(secret), qPrintable("a secret in: " + line.left(300)));
        }
    }

    // A second process reads what the first stored, through the OS key store.
    void tokensAndCredentialsSurviveIntoTheNextProcess() {
        // A new service name for each run keeps these entries apart from the app's own and from
        // those of other runs.
        const QString service = "Pelvaro-tests-" + QUuid::createUuid().toString(QUuid::Id128);
        auto keys = std::make_shared<KeychainBackend>(service);
        // Tries a write first, as not every session has a usable key store. The result has two
        // layers: an empty probe means no answer in time, and a value inside it is the error.
        const auto probe =
            testsupport::awaitAnswer<StorageError>([&](auto answer) { keys->write("probe", "1", answer); }, 10000);
        if (!probe || *probe) {
            const QString why = probe ? **probe : QStringLiteral("no answer");
            // In CI a missing key store fails the test, so the check cannot vanish unnoticed;
            // elsewhere it is only skipped.
            if (testenv::runningInCi()) QFAIL(qPrintable("key store unavailable: " + why));
            QSKIP(qPrintable("no key store in this session: " + why));
        }
        AuthWorld w(keys);
        w.auth().addUser(kEmail, kPassword);
        const auto r = w.login(kEmail, kPassword);
        QVERIFY(r && r->isOk());
        const auto readByChild = [&](const QString& key) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {"--read-key", service, key});
            if (!child.waitForFinished(20000) || child.exitCode() != 0) return QString("<none>");
            return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(readByChild(AuthTokenStore::kAccessKey), r->value().tokens.accessToken);
        QCOMPARE(readByChild(AuthTokenStore::kRefreshKey), r->value().tokens.refreshToken);
        const Json creds = Json::parse(readByChild(UserStorage::kCredentialsKey).toStdString(), nullptr, false);
        QCOMPARE(text(creds, "password"), kPassword);

        // Signing out removes them from the key store as well.
        const auto out = testsupport::awaitAnswer<Result<Unit>>(
            [&](auto answer) { w.repo().logout(r->value().tokens.refreshToken, answer); }, 10000);
        QVERIFY(out && out->isOk());
        QCOMPARE(readByChild(AuthTokenStore::kAccessKey), QString("<none>"));
        QCOMPARE(readByChild(UserStorage::kCredentialsKey), QString("<none>"));
        // Sign-out takes care of the tokens and credentials checked above. The probe and the
        // device id are removed here by hand, so the run leaves neither behind in the system key
        // store.
        for (const char* key : {"probe", "persistent_device_id_v1"})
            (void)testsupport::awaitAnswer<StorageError>([&](auto answer) { keys->remove(key, answer); }, 10000);
    }
};

// The program has two modes: a normal test run, and a small key reader used by the key store test.
// The application object comes first because both modes need its event loop for asynchronous
// answers.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly four arguments: the program, --read-key, the service name and the key. This is
    // settled before qExec, which would not know the option and would write its own report to the
    // output the parent reads.
    if (args.size() == 4 && args[1] == "--read-key") {
        KeychainBackend keys(args[2]);
        const auto value = testsupport::awaitAnswer<std::optional<QString>>(
            [&](auto answer) { keys.read(args[3], [answer](std::optional<QString> v, StorageError) { answer(v); }); },
            10000);
        if (!value || !*value) return 1;
        // Only the value is written, as UTF-8, because the parent takes the whole output as the
        // value.
        std::fputs((**value).toUtf8().constData(), stdout);
        return 0;
    }
    AuthRepoTest test;
    // qExec returns the number of failed tests, so the exit code is 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_auth_repo.moc"
