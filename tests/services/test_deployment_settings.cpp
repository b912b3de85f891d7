// Deployment settings come from the settings file and the environment, never from the code.
#include "core/asset_paths.h"
#include "services/deployment_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

class DeploymentSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void sources_data() {
        QTest::addColumn<QString>("file");     // INI text, "" = no file
        QTest::addColumn<QString>("envApi");   // PELVARO_API_BASE_URL, "" = unset
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("key");
        QTest::newRow("nothing configured") << "" << "" << "" << "";
        QTest::newRow("file only") << "[server]\napi_base_url=https://api.example\nserver_key=abc\n" << ""
                                   << "https://api.example" << "abc";
        QTest::newRow("environment wins") << "[server]\napi_base_url=https://api.example\nserver_key=abc\n"
                                          << "http://127.0.0.1:18787" << "http://127.0.0.1:18787" << "abc";
        QTest::newRow("environment only") << "" << "http://h" << "http://h" << "";
    }
    void sources() {
        QFETCH(QString, file);
        QFETCH(QString, envApi);
        QTemporaryDir dir;
        const QString path = dir.filePath("deployment.ini");
        if (!file.isEmpty()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.toUtf8());
        }
        QProcessEnvironment env;
        env.insert("PELVARO_SETTINGS_FILE", path);
        if (!envApi.isEmpty()) env.insert("PELVARO_API_BASE_URL", envApi);
        const DeploymentSettings settings = DeploymentSettings::load(env);
        QTEST(settings.apiBaseUrl, "api");
        QTEST(settings.serverKey, "key");
        QVERIFY(settings.wsUrl.isEmpty());
    }

    // The local engine's files: the deployment's folder, else the bundled one.
    void engineFolder() {
        QTemporaryDir dir;
        const QString path = dir.filePath("deployment.ini");
        QProcessEnvironment env;
        env.insert("PELVARO_SETTINGS_FILE", path);
        QCOMPARE(DeploymentSettings::load(env).engineAssetDir(), assetPath("engines"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[engine]\nengine_dir=/opt/engines\n");
        out.close();
        QCOMPARE(DeploymentSettings::load(env).engineAssetDir(), QString("/opt/engines"));
        env.insert("PELVARO_ENGINE_DIR", "/srv/build/engines");
        QCOMPARE(DeploymentSettings::load(env).engineAssetDir(), QString("/srv/build/engines"));
    }
};

QTEST_GUILESS_MAIN(DeploymentSettingsTest)
#include "test_deployment_settings.moc"
