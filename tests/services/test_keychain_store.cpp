// The secure storage through the real OS key store: a value written by one
// process is read by the next. Runs inside the D-Bus session that
// tools/run-tests.sh provides with an unlocked key store.
#include "services/secure_storage.h"
#include "await_answer.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>
#include <QtTest>

using namespace pelvaro;

namespace {

const QString kService = QStringLiteral("Pelvaro-tests");

// The write's outcome; a key store that does not answer counts as an error.
StorageError writeAndWait(SecureStorageService& storage, const QString& key, const QString& value) {
    const auto result = testsupport::awaitAnswer<StorageError>(
        [&](auto answer) { storage.write(key, value, answer); }, 10000);
    return result ? *result : StorageError(QStringLiteral("the key store did not answer within 10 s"));
}

}  // namespace

class KeychainStoreTest : public QObject {
    Q_OBJECT
private slots:
    void valueSurvivesIntoTheNextProcess() {
        auto backend = std::make_shared<KeychainBackend>(kService);
        SecureStorageService storage(backend);
        // Probe: without a reachable key store there is nothing to test here.
        const StorageError probe = writeAndWait(storage, "probe", "1");
        if (probe) {
            if (testenv::runningInCi()) QFAIL(qPrintable("key store unavailable: " + *probe));
            QSKIP(qPrintable("no key store in this session: " + *probe));
        }

        const QString key = "persist_" + QUuid::createUuid().toString(QUuid::Id128);
        const QString value = "tök-" + QUuid::createUuid().toString(QUuid::Id128);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--write-child", key, value});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);

        std::optional<QString> read;
        StorageError readError;
        bool done = false;
        storage.read(key, [&](std::optional<QString> v, StorageError e) {
            read = v;
            readError = e;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY2(!readError, qPrintable(readError.value_or("")));
        QCOMPARE(read.value_or("<none>"), value);

        done = false;
        storage.remove(key, [&](StorageError) { done = true; });
        storage.remove("probe", [&](StorageError) {});
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        done = false;
        storage.read(key, [&](std::optional<QString> v, StorageError) {
            read = v;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!read.has_value());
    }

    // An entry an earlier version filed under its bare key is found under the
    // product's prefix afterwards, in the real store (Windows' credential
    // store under wine, the Secret Service here).
    void bareEntryMovesUnderThePrefix() {
        auto raw = std::make_shared<KeychainBackend>(kService);
        SecureStorageService plain(raw);
        const QString key = "legacy_" + QUuid::createUuid().toString(QUuid::Id128);
        const StorageError seeded = writeAndWait(plain, key, "kept");
        if (seeded) {
            if (testenv::runningInCi()) QFAIL(qPrintable("key store unavailable: " + *seeded));
            QSKIP(qPrintable("no key store in this session: " + *seeded));
        }
        const QString prefix = "Pelvaro-tests/";
        SecureStorageService prefixed(std::make_shared<NamePrefixedBackend>(raw, prefix));
        auto readFrom = [](SecureStorageService& storage, const QString& name) {
            return testsupport::awaitAnswer<std::optional<QString>>(
                [&](auto answer) { storage.read(name, [answer](std::optional<QString> v, StorageError) { answer(v); }); },
                10000);
        };
        QCOMPARE(readFrom(prefixed, key).value_or(std::nullopt).value_or("<none>"), QString("kept"));
        QCOMPARE(readFrom(plain, prefix + key).value_or(std::nullopt).value_or("<none>"), QString("kept"));
        QVERIFY(!readFrom(plain, key).value_or(std::optional<QString>("<no answer>")).has_value());
        bool removed = false;
        prefixed.remove(key, [&](StorageError) { removed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(removed, 10000);
        QVERIFY(!readFrom(plain, prefix + key).value_or(std::optional<QString>("<no answer>")).has_value());
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "--write-child") {
        SecureStorageService storage(std::make_shared<KeychainBackend>(kService));
        return writeAndWait(storage, args[2], args[3]) ? 1 : 0;
    }
    KeychainStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_keychain_store.moc"
