// Two hundred drops and reconnects leave sockets, timers, objects and memory
// where they started.
#include "devserver/dev_server.h"
#include "devserver/ws_module.h"
#include "services/api_interceptors.h"
#include "services/app_config_service.h"
#include "services/ws_repo.h"

#include <QFile>
#include <QTimer>
#include <QtTest>

using namespace pelvaro;

#if defined(__SANITIZE_ADDRESS__)
// The single test connects a WsRepo to a development server in the same process, drops its socket
// over and over, and waits each time until both ends agree on one open connection. Object and
// active timer counts under one root, and the resident memory, are measured after a few warm-up
// rounds and again at the end. The flag set here switches off the memory limit alone.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The nested #if is needed because a preprocessor without __has_feature cannot parse the call,
// even behind an &&.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

namespace {

class FixedToken : public AccessTokenSource {
public:
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(QString("tok-soak")); }
};

// Counts the root itself too, so an object without children gives 1.
int countObjects(const QObject* root) {
    int n = 1;
    for (const QObject* child : root->children()) n += countObjects(child);
    return n;
}

// Idle timers are left out, and so are timers that are not QTimer objects in the tree.
int countActiveTimers(const QObject* root) {
    int n = 0;
    if (auto* timer = qobject_cast<const QTimer*>(root); timer && timer->isActive()) ++n;
    for (const QObject* child : root->children()) n += countActiveTimers(child);
    return n;
}

// The second field of statm is the resident page count: 2500 pages give 10000 KiB. Where the file
// cannot be opened the result is 0, so the growth is 0 as well.
qint64 residentKb() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const auto fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4;  // pages of 4 KiB
}

}  // namespace

class WsSoakTest : public QObject {
    Q_OBJECT
private slots:
    void dropsAndReconnectsLeakNothing() {
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        server.ws().allowToken("tok-soak");
        FixedToken tokens;
        AppConfigService config(nullptr, {});
        config.apply({{"ws_ping_interval_default_ms", 50}});
        // Owns the connection and the repo. Being declared after the server, tokens and config, it
        // is destroyed before the things they point to.
        QObject root;
        auto* connection = new WsConnection(server.wsUrl(), "", &root);
        auto* repo = new WsRepo(connection, [&] { return &tokens; }, &config, [] {}, &root);
        repo->setRetryTiming({5, 30, 0});

        bool ok = false;
        repo->connect("tok-soak", [&](std::optional<QString> e) { ok = !e; });
        QTRY_VERIFY(ok);
        QTRY_VERIFY(server.ws().receivedNamed("PING").size() >= 1);

        int reconnects = 0;
        QObject::connect(repo, &WsRepo::statusChanged, [&](WsStatus st) {
            if (st == WsStatus::reconnecting) ++reconnects;
        });
        auto dropOnce = [&] {
            // Reconnects are counted by signal, as a poll of the status could miss a short
            // reconnecting phase.
            const int before = reconnects;
            server.ws().dropAll();
            QTRY_VERIFY_WITH_TIMEOUT(reconnects > before, 5000);
        };
        auto settle = [&] {
            QTRY_COMPARE_WITH_TIMEOUT(repo->status(), WsStatus::connected, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(server.ws().openCount(), 1, 5000);
            QTest::qWait(2);  // let closed sockets be deleted
        };
        settle();
        // Warm-up rounds so lazily made buffers count as the baseline.
        for (int i = 0; i < 5; ++i) {
            dropOnce();
            settle();
        }
        QTest::qWait(1200);  // closing sockets have a second to go
        const int objects = countObjects(&root);
        const int timers = countActiveTimers(&root);
        const qint64 memory = residentKb();

        for (int i = 0; i < 200; ++i) {
            dropOnce();
            settle();
        }
        QTest::qWait(1200);
        QCOMPARE(server.ws().openCount(), 1);
        // Zero after all those drops shows that a successful reconnect resets the counter.
        QCOMPARE(repo->reconnectAttempts(), 0);
        QCOMPARE(countObjects(&root), objects);
        QCOMPARE(countActiveTimers(&root), timers);
        // The limit of 20 MiB over 200 rounds allows about 102 KiB a round.
        const qint64 grown = residentKb() - memory;
        // AddressSanitizer keeps freed memory in quarantine, so the resident
        // size says nothing there; the object and timer counts still do.
        if (!kAddressSanitizer)
            QVERIFY2(grown < 20 * 1024, qPrintable(QString("resident memory grew by %1 KiB").arg(grown)));
        QVERIFY(server.ws().receivedNamed("time_sync").size() >= 200);
    }
};

QTEST_GUILESS_MAIN(WsSoakTest)
#include "test_ws_soak.moc"
