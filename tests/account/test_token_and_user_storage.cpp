// Token store and user storage over secure storage and the key-value store.
#include "account/user_storage.h"
#include "core/structured_logger.h"
#include "services/auth_token_store.h"
#include "await_answer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;

namespace {

// In-memory secure store that counts reads, can refuse to decrypt one key and
// can hang (reads never answer).
class ProbeBackend : public MemorySecureBackend {
public:
    // Counts each request that reaches the backend, including those that hang or fail, so a test
    // can tell a cached answer from a fresh read.
    int reads = 0;
    QString undecryptable;
    bool hung = false;
    void read(const QString& key, ReadDone done) override {
        ++reads;
        // Drops the callback without calling it, so the caller hears neither a value nor an error.
        if (hung) return;
        if (key == undecryptable) {
            // Answers as a failed decryption does on Android: no value, plus an error text. The
            // entry itself stays in memory, so removing it is left to the code under test.
            done(std::nullopt, QStringLiteral("javax.crypto.BadPaddingException: BAD_DECRYPT"));
            return;
        }
        MemorySecureBackend::read(key, std::move(done));
    }
};

// The stored value of a key; none (outer) when the store did not answer in time.
std::optional<std::optional<QString>> readNow(SecureStorageService& s, const QString& key, int timeoutMs = 5000) {
    // The error is dropped here, so a read that fails without a value looks the same as a missing
    // key. Only a missing answer leaves the outer optional empty.
    return testsupport::awaitAnswer<std::optional<QString>>(
        [&](auto answer) { s.read(key, [answer](std::optional<QString> v, StorageError) { answer(v); }); },
        timeoutMs);
}

}  // namespace

// Each test builds its own AuthTokenStore or UserStorage over these shared layers. Keeping the
// backend at hand lets a test change or count what happens beneath the secure storage service, and
// building a second store over the same layers imitates a restart.
class TokenAndUserStorageTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::shared_ptr<ProbeBackend> backend_;
    std::shared_ptr<SecureStorageService> secure_;
    std::shared_ptr<LocalStore> store_;

private slots:
    // Qt Test calls this before every test function and every data row. The secure side starts
    // empty because its backend is new, but the directory lasts as long as the test object, so the
    // plain store has to be cleared by hand.
    void init() {
        backend_ = std::make_shared<ProbeBackend>();
        secure_ = std::make_shared<SecureStorageService>(backend_);
        store_ = std::make_shared<LocalStore>(dir_.path());
        if (auto prefs = store_->prefs()) prefs->clear();
    }

    void setTokensTellsWhetherATokenIsHeld_data() {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("held");
        QTest::newRow("both") << "at" << "rt" << true;
        // The two tokens are handled separately: the refresh token is still stored here, while the
        // reported state follows the access token alone.
        QTest::newRow("empty access token deletes it") << "" << "rt" << false;
        QTest::newRow("no refresh token") << "at" << "" << true;
    }
    void setTokensTellsWhetherATokenIsHeld() {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(bool, held);
        AuthTokenStore tokens(secure_);
        bool done = false;
        // Old values are put in place first, so an empty argument has something to remove. This
        // write must finish before the spy is attached, or its own signal would be counted below.
        tokens.setTokens("old-a", "old-r", [&](StorageError) { done = true; });
        QTRY_VERIFY(done);
        QSignalSpy changes(&tokens, &AuthTokenStore::hasTokenChanged);
        done = false;
        tokens.setTokens(access, refresh, [&](StorageError) { done = true; });
        QTRY_VERIFY(done);
        // One call touches two keys but must announce the change once, with the final state.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().toBool(), held);
        const auto storedAccess = readNow(*secure_, AuthTokenStore::kAccessKey);
        const auto storedRefresh = readNow(*secure_, AuthTokenStore::kRefreshKey);
        QVERIFY(storedAccess && storedRefresh);
        // A missing value and an empty one compare equal here, which lets one line serve both the
        // kept and the deleted rows.
        QCOMPARE(storedAccess->value_or(""), access);
        QCOMPARE(storedRefresh->value_or(""), refresh);
        // A fresh store (next start) reads what was kept.
        AuthTokenStore next(secure_);
        // The placeholder separates "not answered yet" from "answered with no token", since an
        // empty optional also differs from it and ends the wait.
        std::optional<QString> token = QString("unset");
        next.getAccessToken([&](std::optional<QString> t) { token = t; });
        QTRY_VERIFY(token != QString("unset"));
        QCOMPARE(token.value_or(""), access);
    }

    void absentTokenIsReadAgain() {
        AuthTokenStore tokens(secure_);
        int answers = 0;
        tokens.getAccessToken([&](std::optional<QString>) { ++answers; });
        tokens.getAccessToken([&](std::optional<QString>) { ++answers; });
        QTRY_COMPARE(answers, 2);
        // Both calls went to the backend, so finding no token is not remembered.
        QCOMPARE(backend_->reads, 2);
        // Written straight to the backend, behind the token store's back, so only another read can
        // discover it. That is the third read; the call after it is answered from memory, leaving
        // three reads and, as the finding call does not count itself, three answers.
        backend_->write(AuthTokenStore::kAccessKey, "at", [](StorageError) {});
        std::optional<QString> token;
        tokens.getAccessToken([&](std::optional<QString> t) { token = t; });
        QTRY_VERIFY(token.has_value());
        tokens.getAccessToken([&](std::optional<QString>) { ++answers; });
        QTRY_COMPARE(answers, 3);
        QCOMPARE(backend_->reads, 3);  // a found token is cached
    }

    void undecryptableTokenReadsAsSignedOut() {
        backend_->write(AuthTokenStore::kAccessKey, "garbled", [](StorageError) {});
        backend_->undecryptable = AuthTokenStore::kAccessKey;
        AuthTokenStore tokens(secure_);
        std::optional<std::optional<QString>> token;
        tokens.getAccessToken([&](std::optional<QString> t) { token = t; });
        QTRY_VERIFY(token.has_value());
        QVERIFY(!token->has_value());
        // With the refusal lifted, a surviving entry would now read as "garbled". Getting no value
        // therefore proves that the failed read deleted it.
        backend_->undecryptable.clear();
        const auto deleted = readNow(*secure_, AuthTokenStore::kAccessKey);
        QVERIFY(deleted);
        QVERIFY(!deleted->has_value());
        UserStorage user(store_, secure_);
        std::optional<bool> local;
        user.hasLocalData([&](bool v) { local = v; });
        QTRY_VERIFY(local.has_value());
        QVERIFY(!*local);
    }

    // Neither write is waited for, so the read is issued right behind them and must still see the
    // second value.
    void backToBackWritesKeepTheLast() {
        secure_->write("k", "first");
        secure_->write("k", "second");
        const auto kept = readNow(*secure_, "k");
        QVERIFY(kept);
        QCOMPARE(kept->value_or(""), QString("second"));
    }

    // The helper above must fail its caller on a hang, not report "no value".
    void readNowTellsAHangFromAMissingValue() {
        const auto missing = readNow(*secure_, "absent");
        QVERIFY(missing);
        QVERIFY(!missing->has_value());
        backend_->hung = true;
        // The outer optional is empty only because the 50 ms ran out; the same key answered "no
        // value" above.
        QVERIFY(!readNow(*secure_, "absent", 50));
    }

    void storedProfile_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("loaded");
        // Whether the entry is still in the store after loading. Text that cannot be parsed is
        // removed, while sound JSON of the wrong shape fails to load but stays.
        QTest::addColumn<bool>("kept");
        QTest::newRow("object") << R"({"id":"u1","username":"tu"})" << true << true;
        QTest::newRow("not JSON is removed") << "{broken" << false << false;
        QTest::newRow("a JSON list is left in place") << "[1,2]" << false << true;
        QTest::newRow("a mistyped field is left in place") << R"({"id":7,"username":"tu"})" << false << true;
        // Copying or saving such a value again would overflow the stack.
        QTest::newRow("nested past the cap is removed")
            << "{\"a\":" + QString(100000, '[') + QString(100000, ']') + "}" << false << false;
    }
    void storedProfile() {
        QFETCH(QString, stored);
        QFETCH(bool, loaded);
        QFETCH(bool, kept);
        store_->setString(UserStorage::kProfileKey, stored);
        UserStorage user(store_, secure_);
        // Loading has to come before the next check, because it is the load that removes a bad
        // entry.
        QCOMPARE(user.loadUserProfile().has_value(), loaded);
        QCOMPARE(store_->contains(UserStorage::kProfileKey), kept);
    }

    // The log lines read the profile as it is written.
    void savingAProfileLogsItsRatings() {
        QStringList lines;
        // The sink refers to the local list, so the previous one is put back once both saves are
        // done.
        const LogSink previous = setLogSink([&](const QString& line) { lines << line; });
        UserProfile p;
        p.username = "tu";
        // One rating is identified by numbers and the other by names, to cover both forms of the
        // log line: "2/2 = 1500" and "xiangqi_hidden/rapid = 1320".
        p.ratings = QList<ProfileRating>{ProfileRating{2, 2, std::nullopt, std::nullopt, 1500, std::nullopt},
                                         ProfileRating{std::nullopt, std::nullopt, QString("xiangqi_hidden"),
                                                       QString("rapid"), 1320, std::nullopt}};
        UserStorage user(store_, secure_);
        QVERIFY(user.saveUserProfile(p));
        // An absent list must be logged as "null" and not as 0, with no rating lines after it.
        p.ratings.reset();
        QVERIFY(user.saveUserProfile(p));
        setLogSink(previous);
        QCOMPARE(lines, QStringList({"[UserStorage] Saving UserProfile: tu, ELO entries: 2", "[UserStorage] ELO: 2/2 = 1500",
                                     "[UserStorage] ELO: xiangqi_hidden/rapid = 1320",
                                     "[UserStorage] Saving UserProfile: tu, ELO entries: null"}));
        // The second save replaces the whole profile, so the two ratings saved earlier must not
        // come back.
        QCOMPARE(user.loadUserProfile(), std::optional<UserProfile>(p));
    }

    void credentialsMoveOutOfPlainStorage() {
        store_->setString(UserStorage::kCredentialsKey, R"({"loginIdentifier":"a@b.c","password":"pw","isGuest":false})");
        UserStorage user(store_, secure_);
        std::optional<nlohmann::ordered_json> creds;
        // A separate flag is needed because "no credentials" is a valid answer and would leave the
        // optional empty.
        bool done = false;
        user.loadSavedCredentials([&](auto c) {
            creds = c;
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(creds.has_value());
        QCOMPARE((*creds)["password"].get<std::string>(), std::string("pw"));
        // By the time the caller has its answer, the plain copy must be gone and the secure one
        // readable.
        QVERIFY(!store_->contains(UserStorage::kCredentialsKey));
        const auto secured = readNow(*secure_, UserStorage::kCredentialsKey);
        QVERIFY(secured && secured->has_value());
    }

    void savedCredentialsRoundTrip() {
        UserStorage user(store_, secure_);
        std::optional<bool> saved;
        user.saveAuthCredentials({true, QString("VN"), std::nullopt, std::nullopt, QString(""), QString("g-1")},
                                 [&](bool ok) { saved = ok; });
        QTRY_VERIFY(saved.has_value());
        std::optional<nlohmann::ordered_json> creds;
        // An answer without credentials becomes a JSON null, so the wait still ends. A null has no
        // keys, and the comparison below then fails cleanly.
        user.loadSavedCredentials([&](auto c) { creds = c.value_or(nlohmann::ordered_json()); });
        QTRY_VERIFY(creds.has_value());
        QStringList keys;
        for (auto it = creds->begin(); it != creds->end(); ++it) keys << QString::fromStdString(it.key());
        // The ordered JSON type keeps insertion order, so this checks the order of the fields as
        // well as their names. The time of the update varies, so only its key is checked.
        QCOMPARE(keys, QStringList({"loginIdentifier", "password", "isGuest", "country", "firebaseUid", "updatedAt"}));
        QCOMPARE((*creds)["loginIdentifier"].get<std::string>(), std::string(""));
        QVERIFY(!store_->contains(UserStorage::kCredentialsKey));  // never in plain storage
    }

    // Having nothing to delete counts as success, not as a failure.
    void clearAllOnEmptyStoreSucceeds() {
        UserStorage user(store_, secure_);
        std::optional<bool> ok;
        user.clearAll([&](bool v) { ok = v; });
        QTRY_VERIFY(ok.has_value());
        QVERIFY(*ok);
    }

    void gamePreference_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");  // -1 = none
        QTest::newRow("absent") << "-" << -1;
        QTest::newRow("xiangqi") << "xiangqi" << int(GamePreference::xiangqi);
        // A value that is present but not recognised falls back to both games, whereas an absent
        // one gives no preference at all.
        QTest::newRow("unknown reads as both") << "all" << int(GamePreference::both);
    }
    void gamePreference() {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        // The dash stands for "store nothing" and is never written itself.
        if (stored != "-") store_->setString(UserStorage::kGamePreferenceKey, stored);
        UserStorage user(store_, secure_);
        const auto pref = user.loadGamePreference();
        QCOMPARE(pref ? int(*pref) : -1, expected);
    }
};

QTEST_GUILESS_MAIN(TokenAndUserStorageTest)
#include "test_token_and_user_storage.moc"
