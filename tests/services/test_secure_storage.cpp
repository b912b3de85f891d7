// The serial queue over the secure store: call order, retries of sharing errors,
// recovery from values that no longer decrypt, and the in-memory fallback.
#include "services/secure_storage.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace pelvaro;

namespace {

// A store that answers after a per-call latency, failing calls as scripted.
class ScriptedBackend : public SecureStoreBackend {
public:
    // Starts with what the test puts in it and changes only when a write or removal succeeds, at
    // the moment its timer fires, not when the call is made.
    QHash<QString, QString> values;
    QList<int> latencies;          // per call, in call order; missing = 1 ms
    QStringList errors;            // per attempt, consumed in order; "" = succeed
    QStringList calls;             // "read:k", "write:k", "remove:k"
    // Raised when a call starts and lowered when its answer is due. The highest count reached is
    // kept in maxInFlight, which shows whether the service ever overlapped two calls.
    int inFlight = 0;
    int maxInFlight = 0;

    void read(const QString& key, ReadDone done) override {
        // The value is looked up when the timer fires, so a read sees what finished in the
        // meantime. A key that is not in the hash reads as an empty string, not as no value;
        // nullopt comes only with an error.
        start("read:" + key, [this, key, done](StorageError e) {
            done(e ? std::nullopt : std::optional<QString>(values.value(key)), e);
        });
    }
    void write(const QString& key, const QString& value, Done done) override {
        start("write:" + key, [this, key, value, done](StorageError e) {
            if (!e) values.insert(key, value);
            done(e);
        });
    }
    void remove(const QString& key, Done done) override {
        start("remove:" + key, [this, key, done](StorageError e) {
            if (!e) values.remove(key);
            done(e);
        });
    }

private:
    // Common path of the three operations: it picks the latency, logs the call, takes the next
    // scripted error and answers later through a timer. The error is fixed when the call starts,
    // and the hash is touched only in the answer.
    void start(const QString& call, std::function<void(StorageError)> answer) {
        // The index is the number of calls logged so far, so this must come before the append.
        // With latencies {60, 2, 30, 1} the first call takes 60 ms, and the fifth finds no entry
        // and takes 1 ms.
        const int latency = calls.size() < latencies.size() ? latencies[calls.size()] : 1;
        calls.append(call);
        StorageError error;
        // One entry is used up per attempt, whatever the operation, so a removal or a retry takes
        // the entry after the one that made it necessary. An empty entry, like an exhausted list,
        // leaves the error unset.
        if (!errors.isEmpty()) {
            const QString next = errors.takeFirst();
            if (!next.isEmpty()) error = next;
        }
        maxInFlight = std::max(maxInFlight, ++inFlight);
        QTimer::singleShot(latency, [this, answer, error] {
            // Lowered before the answer goes out, because the answer may start the next queued
            // call straight away. Lowered afterwards, a strictly serial queue would still be
            // counted as two calls in flight.
            --inFlight;
            answer(error);
        });
    }
};

}  // namespace

// Each test puts a SecureStorageService over a backend of its own and runs the event loop until
// the last callback has come. The callbacks write to locals by reference, so a test waits for them
// before it looks at the results.
class SecureStorageTest : public QObject {
    Q_OBJECT
private slots:
    // The latencies are chosen so that overlapping calls would finish out of order: the read of
    // "a" takes 60 ms, while the later write of "b" takes 1 ms. The last read must give 9, which
    // holds only if the write was finished before it.
    void operationsFinishInCallOrder() {
        auto backend = std::make_shared<ScriptedBackend>();
        backend->values = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
        backend->latencies = {60, 2, 30, 1};
        SecureStorageService storage(backend);
        QStringList finished;
        // The key is captured by value because the callback runs from the event loop, long after
        // the loop variable is gone.
        for (const QString key : {"a", "b", "c"})
            storage.read(key, [&, key](std::optional<QString> v, StorageError) { finished << key + "=" + v.value_or("-"); });
        storage.write("b", "9", [&](StorageError) { finished << "write b"; });
        storage.read("b", [&](std::optional<QString> v, StorageError) { finished << "b=" + v.value_or("-"); });
        QTRY_COMPARE(finished.size(), 5);
        QCOMPARE(finished, QStringList({"a=1", "b=2", "c=3", "write b", "b=9"}));
        QCOMPARE(backend->maxInFlight, 1);
    }

    // Each row scripts the errors of the attempts and lists the calls the store must see.
    // minWaitMs is a lower bound for all the pauses between attempts together, so a slow machine
    // cannot fail it.
    void retries_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("minWaitMs");
        const QString sharing = "PathAccessException: The process cannot access the file because it is being used by "
                                "another process";
        // The third entry is empty, so the third attempt succeeds and the caller gets the value
        // without hearing of the two failures.
        QTest::newRow("two sharing errors, then the value")
            << "read" << QStringList{sharing, sharing, ""} << false
            << QStringList{"read:k", "read:k", "read:k"} << 150;
        // Three attempts are the limit: the third error is handed on and there is no fourth read.
        // The wording differs from the row above, so both forms have to be recognised as worth a
        // retry.
        QTest::newRow("three sharing errors reach the caller")
            << "read" << QStringList{"errno = 32", "errno = 32", "errno = 32"} << true
            << QStringList{"read:k", "read:k", "read:k"} << 150;
        // The read is not repeated. The entry is removed and the caller gets no value and no
        // error, as if nothing had been stored. The removal succeeds because the only scripted
        // error is already used up.
        QTest::newRow("undecryptable value is dropped")
            << "read" << QStringList{"javax.crypto.BadPaddingException: BAD_DECRYPT"} << false
            << QStringList{"read:k", "remove:k"} << 0;
        QTest::newRow("other errors are not retried")
            << "read" << QStringList{"QKeychain error 4: access denied"} << true << QStringList{"read:k"} << 0;
        // Writes get the same three attempts as reads, and this text is retried too.
        QTest::newRow("write failing three times")
            << "write" << QStringList{"CryptUnprotectData failed", "CryptUnprotectData failed", "CryptUnprotectData failed"}
            << true << QStringList{"write:k", "write:k", "write:k"} << 150;
    }
    void retries() {
        QFETCH(QString, operation);
        QFETCH(QStringList, errors);
        QFETCH(bool, fails);
        QFETCH(QStringList, calls);
        QFETCH(int, minWaitMs);
        auto backend = std::make_shared<ScriptedBackend>();
        backend->values = {{"k", "secret"}, {"after", "next"}};
        backend->errors = errors;
        SecureStorageService storage(backend);
        QElapsedTimer clock;
        clock.start();
        // Two layers: the outer optional tells whether the callback has run, the inner one holds
        // the error, if there is one.
        std::optional<StorageError> outcome;
        std::optional<QString> value;
        qint64 elapsed = 0;
        if (operation == "read") {
            storage.read("k", [&](std::optional<QString> v, StorageError e) {
                value = v;
                outcome = e;
                // Taken inside the callback, so the time covers the attempts and their pauses but
                // not the operation queued behind or the polling of the wait below.
                elapsed = clock.elapsed();
            });
        } else {
            storage.write("k", "new", [&](StorageError e) {
                outcome = e;
                elapsed = clock.elapsed();
            });
        }
        // An operation queued behind a failing one still runs.
        std::optional<QString> after;
        storage.read("after", [&](std::optional<QString> v, StorageError) { after = v.value_or("none"); });
        // Waiting for the second operation is enough, because the queue finishes the first one
        // before it starts this one. The outcome is therefore set by now.
        QTRY_VERIFY(after.has_value());
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->has_value(), fails);
        QCOMPARE(*after, QString("next"));
        // The retries and the clean-up removal belong to the first operation, so they all come
        // before the queued read. The undecryptable row gives read:k, remove:k, read:after.
        calls.append("read:after");
        QCOMPARE(backend->calls, calls);
        QVERIFY2(elapsed >= minWaitMs, qPrintable(QString::number(elapsed)));
        // These checks are chosen by the beginning of the row's name, so a row and the prefix
        // tested here have to be renamed together.
        if (QByteArray(QTest::currentDataTag()).startsWith("undecryptable")) {
            QVERIFY(!value.has_value());
            QVERIFY(!backend->values.contains("k"));
        }
        if (QByteArray(QTest::currentDataTag()).startsWith("two sharing")) QCOMPARE(value.value_or(""), QString("secret"));
    }

    // The first write meets the error, and the fallback keeps the value in memory and reports
    // success to the caller. The read that follows is served from memory without asking the store
    // again.
    void noKeyStoreKeepsValuesForThisProcessOnly() {
        // A store that never answers with a value: the platform has no key store at all.
        class Absent : public SecureStoreBackend {
        public:
            int calls = 0;
            // The answer is given inside the call itself, so the fallback and the queue also have
            // to cope with a callback that runs before the call has returned.
            void read(const QString&, ReadDone done) override { ++calls, done(std::nullopt, "QKeychain error 5: no backend"); }
            void write(const QString&, const QString&, Done done) override { ++calls, done("QKeychain error 5: no backend"); }
            void remove(const QString&, Done done) override { ++calls, done("QKeychain error 5: no backend"); }
        };
        auto absent = std::make_shared<Absent>();
        int told = 0;
        auto backend = std::make_shared<FallbackSecureBackend>(absent, [&] { ++told; });
        SecureStorageService storage(backend);
        // Still true here, since the store has not been asked yet. It turns false once the first
        // call has failed.
        QVERIFY(storage.persistent());
        std::optional<StorageError> wrote;
        storage.write("secure.auth_access_token", "tok", [&](StorageError e) { wrote = e; });
        std::optional<QString> read;
        storage.read("secure.auth_access_token", [&](std::optional<QString> v, StorageError) { read = v.value_or("none"); });
        QTRY_VERIFY(read.has_value());
        // The callback ran and carried no error: falling back to memory counts as a successful
        // write for the caller.
        QVERIFY(wrote.has_value() && !wrote->has_value());
        QCOMPARE(*read, QString("tok"));
        QCOMPARE(told, 1);
        QCOMPARE(absent->calls, 1);  // asked once, then no more
        QVERIFY(!storage.persistent());
    }

    // Codes 5 and 6 mean no key store whatever text follows. Code 7 is shared by several failures,
    // so there the text decides: the two D-Bus messages count as no store, "Unknown error" does
    // not.
    void keyStoreErrorsThatMeanNone_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("none");
        QTest::newRow("no backend") << "QKeychain error 5: no backend" << true;
        QTest::newRow("not implemented") << "QKeychain error 6: x" << true;
        QTest::newRow("no session bus") << "QKeychain error 7: Cannot autolaunch D-Bus without X11 $DISPLAY" << true;
        QTest::newRow("no secrets service")
            << "QKeychain error 7: The name org.freedesktop.secrets was not provided by any .service files" << true;
        QTest::newRow("other failure") << "QKeychain error 7: Unknown error" << false;
        QTest::newRow("denied") << "QKeychain error 4: Access denied" << false;
    }
    void keyStoreErrorsThatMeanNone() {
        QFETCH(QString, error);
        QFETCH(bool, none);
        QCOMPARE(KeychainBackend::isUnavailableError(error), none);
    }

    void silentKeyStoreCountsAsNone() {
        // A locked keyring whose unlock prompt cannot be shown never answers.
        class Silent : public SecureStoreBackend {
        public:
            // Keeps the callbacks instead of calling them, so that the test can answer long after
            // the limit has passed.
            std::vector<Done> writes;
            void read(const QString&, ReadDone) override {}
            void write(const QString&, const QString&, Done done) override { writes.push_back(done); }
            void remove(const QString&, Done) override {}
        };
        auto silent = std::make_shared<Silent>();
        int told = 0;
        auto backend = std::make_shared<FallbackSecureBackend>(silent, [&] { ++told; });
        // Short enough to keep the test quick. Once 30 ms pass without an answer, the fallback
        // treats the store as absent.
        backend->setAnswerLimitMs(30);
        SecureStorageService storage(backend);
        int wrote = 0;
        // The sum tells the outcomes apart: 1 is a single success, 2 would be a second answer
        // passed on, and 100 or more means an error reached the caller.
        storage.write("secure.auth_access_token", "tok", [&](StorageError e) { wrote += e ? 100 : 1; });
        std::optional<QString> read;
        storage.read("secure.auth_access_token", [&](std::optional<QString> v, StorageError) { read = v.value_or("none"); });
        QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), 2000);
        QCOMPARE(*read, QString("tok"));
        QCOMPARE(told, 1);
        QVERIFY(!storage.persistent());
        // The store's late answer changes nothing.
        QCOMPARE(int(silent->writes.size()), 1);
        silent->writes.front()(StorageError());
        QCOMPARE(wrote, 1);
        // The held answer owns the storage that owns the store: let it go.
        silent->writes.clear();
    }

    // Entries filed under the bare key by earlier versions move under the
    // product's prefix the first time they are read, and nothing is left
    // behind under the bare key by a write or a removal.
    void prefixedNamesTakeOverBareEntries_data() {
        QTest::addColumn<QStringList>("before");  // "name=value" in the store
        QTest::addColumn<QString>("operation");   // read | write | remove, of saved_auth_credentials
        QTest::addColumn<QString>("answer");      // what the read gave ("-": none)
        QTest::addColumn<QStringList>("after");
        // The two entries carry different values, so the answer shows which of them was read.
        const QString bare = "saved_auth_credentials=old", named = "Pelvaro/saved_auth_credentials=new";
        QTest::newRow("bare entry read: moved") << QStringList{bare} << "read" << "old"
                                                << QStringList{"Pelvaro/saved_auth_credentials=old"};
        QTest::newRow("named entry read") << QStringList{named} << "read" << "new" << QStringList{named};
        QTest::newRow("no entry read") << QStringList{} << "read" << "-" << QStringList{};
        // Only the key being read is moved. Entries under other bare names are neither renamed nor
        // removed.
        QTest::newRow("other keys stay") << QStringList{"secure.auth_access_token=t"} << "read" << "-"
                                         << QStringList{"secure.auth_access_token=t"};
        // The bare entry must go as well, or its old value would stay in the store beside the new
        // one.
        QTest::newRow("write over a bare entry") << QStringList{bare} << "write" << "-"
                                                 << QStringList{"Pelvaro/saved_auth_credentials=written"};
        QTest::newRow("remove takes both") << QStringList{bare, named} << "remove" << "-" << QStringList{};
    }
    void prefixedNamesTakeOverBareEntries() {
        QFETCH(QStringList, before);
        QFETCH(QString, operation);
        QFETCH(QString, answer);
        QFETCH(QStringList, after);
        auto store = std::make_shared<MemorySecureBackend>();
        // The store is filled directly, past the prefixing layer, so the names stay exactly as the
        // row gives them. Only the first "=" separates: section from field 1 on keeps any further
        // ones in the value.
        for (const QString& entry : before) store->write(entry.section('=', 0, 0), entry.section('=', 1), [](StorageError) {});
        SecureStorageService storage(std::make_shared<NamePrefixedBackend>(store, "Pelvaro/"));
        const QString key = "saved_auth_credentials";
        std::optional<QString> got;
        bool done = false;
        if (operation == "read")
            storage.read(key, [&](std::optional<QString> v, StorageError e) { got = e ? "error" : v.value_or("-"), done = true; });
        else if (operation == "write")
            storage.write(key, "written", [&](StorageError e) { got = e ? "error" : "-", done = true; });
        else
            storage.remove(key, [&](StorageError e) { got = e ? "error" : "-", done = true; });
        QTRY_VERIFY(done);
        // A "?" would mean that the callback ran without setting an answer. Errors come out as
        // "error", which no row expects.
        QCOMPARE(got.value_or("?"), answer);
        QStringList left;
        // The names are read from the underlying store, so the prefix is visible. The callback
        // refers to the loop variable, and the list is compared right after the loop, so this
        // relies on the memory store answering inside read().
        for (const QString name : {"saved_auth_credentials", "Pelvaro/saved_auth_credentials", "secure.auth_access_token"})
            store->read(name, [&](std::optional<QString> v, StorageError) {
                if (v) left << name + "=" + *v;
            });
        // Both lists are sorted because the order of the names above need not match the order in a
        // row.
        left.sort();
        after.sort();
        QCOMPARE(left, after);
    }
};

// The timers and queued calls need an event loop but no window system, so a core application is
// enough.
QTEST_GUILESS_MAIN(SecureStorageTest)
#include "test_secure_storage.moc"
