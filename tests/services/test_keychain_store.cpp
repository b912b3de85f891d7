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
