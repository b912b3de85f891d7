// The installed build against the server's minimum.
#include "core/local_store.h"
#include "services/app_config_service.h"
#include "services/app_version.h"

#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;

// Checks what the running build says of itself and how a build is judged against the minimum in
// the app config. The first test compares the package info read directly with the one the provider
// delivers. The second is table driven: each row starts from a config on an empty temporary store
// and applies a minimum only when the row has one.
class AppVersionTest : public QObject {
    Q_OBJECT
private slots:
    void packageOfThisBuild() {
        const PackageInfo p = PackageInfo::current();
        QCOMPARE(p.version, QString("0.1.0"));
        QVERIFY(AppVersionCheck::buildNumberOf(p) >= 1);
        ProviderContainer c;
        (void)c.read(appVersionProvider);
        // The value need not be there at the first read, so the event loop runs until it is.
        QTRY_VERIFY(c.read(appVersionProvider).hasValue());
        QCOMPARE(c.read(appVersionProvider).value(), p);
    }

    void supportedAgainstTheMinimum_data() {
        QTest::addColumn<QString>("build");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<bool>("supported");
        // A minimum of -1 is the table's mark for a config to which nothing is applied.
        QTest::newRow("no minimum yet") << "1" << -1 << true;
        QTest::newRow("equal") << "5" << 5 << true;
        QTest::newRow("newer") << "6" << 5 << true;
        QTest::newRow("older") << "4" << 5 << false;
        // Text that is not a whole number becomes 0, and 0 is below 1.
        QTest::newRow("unparsable counts as 0") << "1.2b" << 1 << false;
        QTest::newRow("unparsable against no minimum") << "dev" << -1 << true;
    }
    void supportedAgainstTheMinimum() {
        QFETCH(QString, build);
        QFETCH(int, minimum);
        QFETCH(bool, supported);
        QTemporaryDir dir;
        AppConfigService config(std::make_shared<LocalStore>(dir.path()), DeploymentSettings{});
        if (minimum >= 0) config.apply(nlohmann::ordered_json{{"client_cfg_min_app_version", minimum}});
        QCOMPARE(AppVersionCheck::isSupported(config, PackageInfo{"0.1.0", build}), supported);
    }
};

QTEST_GUILESS_MAIN(AppVersionTest)
#include "test_app_version.moc"
