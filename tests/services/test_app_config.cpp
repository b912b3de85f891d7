// The server's client configuration: reading rules, the cache across restarts,
// and a sign-in reply from the development server.
#include "core/local_store.h"
#include "core/structured_logger.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "services/app_config_service.h"
#include "services/http_client.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

namespace {

// Tests how AppConfigService reads a JSON configuration, and how sign-in replies and the cache
// carry it from one service object to the next. Tests that need persistence open stores on one
// temporary folder, so a second service built on that folder plays the restarted app. One test
// gets its replies by signing in to a development server running in the same process. The links
// built here are the starting values the service reports until a configuration replaces them.
DeploymentSettings links() {
    DeploymentSettings d;
    d.communityGroupUrl = "https://community.example/group";
    d.supportMail = "help@example.com";
    return d;
}

}  // namespace

class AppConfigTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Each call opens a new store on the same folder, so a test can write through one object and
    // read through another.
    std::shared_ptr<LocalStore> store() { return std::make_shared<LocalStore>(dir_.path()); }

private slots:
    // Qt Test calls this before every test function and data row. The folder is shared, so a
    // configuration cached by an earlier test would otherwise leak into the next.
    void init() { store()->remove(AppConfigService::kCacheKey); }

    void minimumBuild_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<int>("minimum");
        QTest::newRow("number") << R"({"min_app_version": 57})" << 57;
        QTest::newRow("text of a number") << R"({"min_app_version": " 57 "})" << 57;
        // The 0x prefix is honoured in text: 0x1F is 16 + 15 = 31.
        QTest::newRow("hexadecimal") << R"({"min_app_version": "0x1F"})" << 31;
        QTest::newRow("the client key wins") << R"({"min_app_version": 57, "client_cfg_min_app_version": 58})" << 58;
        QTest::newRow("null client key falls back") << R"({"min_app_version": 57, "client_cfg_min_app_version": null})"
                                                    << 57;
        // A key that is present but unreadable gives 0, unlike a missing key, which keeps the
        // value already held.
        QTest::newRow("no number gives 0") << R"({"min_app_version": "abc"})" << 0;
        // 57.5 is not cut to 57; it counts as unreadable.
        QTest::newRow("a fraction is no whole number") << R"({"min_app_version": 57.5})" << 0;
        QTest::newRow("missing keeps the current value") << R"({"other": 1})" << 40;
        // Past int: still newer than any build, never wrapped round to a small one.
        QTest::newRow("beyond int") << R"({"min_app_version": 4294967297})" << 2147483647;
        // Clamped at the lower end too; keeping only the low 32 bits would give -1. The limit is
        // written as a subtraction because 2147483648 does not fit an int literal.
        QTest::newRow("text beyond int") << R"({"min_app_version": "-4294967297"})" << -2147483647 - 1;
    }
    void minimumBuild() {
        QFETCH(QString, config);
        AppConfigService service(nullptr, links());
        // Starting from 40 makes a kept value distinguishable from one reset to 0. The service has
        // no store here, so only its memory is tested.
        service.apply({{"min_app_version", 40}});
        service.apply(nlohmann::ordered_json::parse(config.toStdString()));
        QTEST(service.minAppBuild(), "minimum");
    }

    void twoRulesForMissingKeys() {
        AppConfigService service(nullptr, links());
        QCOMPARE(service.wsPingIntervalGameMs(), 3000);
        QCOMPARE(service.communityGroupUrl(), QString("https://community.example/group"));
        // links() sets no separate report link, and the service answers with the community link.
        QCOMPARE(service.groupChatReportUrl(), QString("https://community.example/group"));
        service.apply({{"ws_ping_interval_game_ms", 2500}, {"FB_group", "https://g/new"}, {"ws_client_net_weak_ms", "x"}});
        QCOMPARE(service.wsPingIntervalGameMs(), 2500);
        // Text that is no number gives the 2000 ms fallback here, not 0 as it does for the minimum
        // build.
        QCOMPARE(service.netWeakMs(), 2000);
        QCOMPARE(service.communityGroupUrl(), QString("https://g/new"));
        // Links keep their value when missing or null; millisecond values fall back.
        service.apply({{"FB_group", nullptr}, {"healthCheckIntervalSeconds", "7"}});
        QCOMPARE(service.wsPingIntervalGameMs(), 3000);
        QCOMPARE(service.communityGroupUrl(), QString("https://g/new"));
        QCOMPARE(service.healthCheckIntervalSeconds(), 7);
        QCOMPARE(service.supportMail(), QString("help@example.com"));
    }

    void cacheSurvivesRestartAndRepliesWithoutConfig() {
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        server.auth().setClientConfig({{"min_app_version", 120}, {"ws_ping_interval_game_ms", 2000}});
        ApiClient client({server.httpUrl()});
        // The post answers through a callback, so qWaitFor keeps the event loop running until
        // outcome is filled or five seconds pass. QVERIFY cannot be used in this lambda because it
        // returns without a value; qFatal ends the process instead, so no late callback can write
        // to the dead local.
        auto signIn = [&] {
            std::optional<ApiOutcome> outcome;
            client.post("/api/auth/login", {{"country", "VN"}}, [&](const ApiOutcome& o) { outcome = o; });
            if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 5000) || !outcome->ok()) qFatal("sign-in failed");
            return outcome->response().data;
        };

        {
            AppConfigService first(store(), links());
            first.applySignInReply(signIn());
            // The minimum itself is still accepted: with 120, build 119 is outdated and build 120
            // is not.
            QVERIFY(first.isBuildOutdated(119));
            QVERIFY(!first.isBuildOutdated(120));
        }
        {
            AppConfigService restarted(store(), links());
            // Constructing the service does not read the cache; the stored values appear only
            // after loadFromCache.
            QCOMPARE(restarted.minAppBuild(), 0);
            restarted.loadFromCache();
            QCOMPARE(restarted.minAppBuild(), 120);
            QCOMPARE(restarted.wsPingIntervalGameMs(), 2000);

            // A reply without clientConfig resets the heartbeat in memory only.
            server.auth().setClientConfig(nullptr);
            restarted.applySignInReply(signIn());
            QCOMPARE(restarted.wsPingIntervalGameMs(), 3000);
            QCOMPARE(restarted.minAppBuild(), 120);
        }
        // A third service shows that the cache still holds 2000 ms, although the last reply set
        // the second service back to 3000 in memory.
        AppConfigService again(store(), links());
        again.loadFromCache();
        QCOMPARE(again.minAppBuild(), 120);
        QCOMPARE(again.wsPingIntervalGameMs(), 2000);
    }

    // The second reply has no clientConfig, yet its top-level minimum replaces 10 and is also
    // written to the cache, where the restarted service finds 33.
    void topLevelMinimumIsKeptWithoutConfig() {
        AppConfigService service(store(), links());
        service.applySignInReply({{"clientConfig", {{"min_app_version", 10}}}});
        service.applySignInReply({{"client_cfg_min_app_version", 33}});
        QCOMPARE(service.minAppBuild(), 33);
        AppConfigService restarted(store(), links());
        restarted.loadFromCache();
        QCOMPARE(restarted.minAppBuild(), 33);
    }

    // Half a surrogate pair escaped in a stored text reads as U+FFFD; the rest
    // of the cache is not lost for it.
    void halfSurrogateInTheCacheIsRepaired() {
        // In the raw string the backslash stays, so the JSON parser sees an escape for a high
        // surrogate with no low one after it.
        store()->setString(AppConfigService::kCacheKey,
                           R"({"min_app_version":77,"telegram_url":"t.example/\ud83d"})");
        AppConfigService service(store(), links());
        service.loadFromCache();
        QCOMPARE(service.minAppBuild(), 77);
        QCOMPARE(service.telegramUrl(), QString("t.example/\uFFFD"));
    }

    void corruptCacheLeavesDefaults() {
        store()->setString(AppConfigService::kCacheKey, "{not json");
        QStringList lines;
        const auto previous = setLogSink([&](const QString& line) { lines << line; });
        AppConfigService service(store(), links());
        service.loadFromCache();
        // The previous sink goes back before the checks, because a failing QCOMPARE leaves the
        // function at once and the installed sink refers to the local list.
        setLogSink(previous);
        QCOMPARE(service.minAppBuild(), 0);
        QCOMPARE(service.wsPingIntervalDefaultMs(), 30000);
        QCOMPARE(lines.size(), 1);
        // Only the prefix is compared, since the rest of the line is the error's own wording.
        QVERIFY(lines.first().startsWith("[AppConfigService] loadFromCache error: "));
    }
};

QTEST_GUILESS_MAIN(AppConfigTest)
#include "test_app_config.moc"
