// Deployment settings come from the settings file and the environment; the
// server the build was given only when neither names one.
#include "core/asset_paths.h"
#include "services/deployment_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

// Checks which source wins when deployment settings are loaded. Each case hands the loader an
// environment built by hand, which names a settings file in a temporary folder, and then compares
// the loaded values. The environment goes before the file, and the built-in server or bundled
// folder serves only when both are silent.
class DeploymentSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void sources_data() {
        QTest::addColumn<QString>("file");     // INI text, "" = no file
        QTest::addColumn<QString>("envApi");   // PELVARO_API_BASE_URL, "" = unset
        QTest::addColumn<QString>("builtIn");  // the server the build was given, "" = none
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("ws");
        QTest::addColumn<QString>("key");
        const QString file = "[server]\napi_base_url=https://api.example\nserver_key=abc\n";
        // An unset source leaves empty texts, not an error, and the settings then report no
        // server.
        QTest::newRow("nothing configured") << "" << "" << "" << "" << "" << "";
        QTest::newRow("file only") << file << "" << "" << "https://api.example" << "" << "abc";
        // Sources are merged value by value: the address comes from the environment while the key
        // still comes from the file.
        QTest::newRow("environment wins") << file << "http://127.0.0.1:18787" << ""
                                          << "http://127.0.0.1:18787" << "" << "abc";
        QTest::newRow("environment only") << "" << "http://h" << "" << "http://h" << "" << "";
        // The socket address is derived from the built-in one: the trailing slash goes, https
        // becomes wss and /ws is added.
        QTest::newRow("built-in server only") << "" << "" << "https://play.example.org/" << "https://play.example.org"
                                              << "wss://play.example.org/ws" << "";
        // With http the socket scheme is ws, and the port and the path stay in front of /ws.
        QTest::newRow("built-in with port and path") << "" << "" << "http://127.0.0.1:18787/game/"
                                                     << "http://127.0.0.1:18787/game"
                                                     << "ws://127.0.0.1:18787/game/ws" << "";
        // Once the file names a server, nothing is derived from the built-in one, so the socket
        // address stays empty.
        QTest::newRow("the file over the built-in") << file << "" << "https://play.example.org"
                                                    << "https://api.example" << "" << "abc";
        QTest::newRow("the environment over the built-in") << "" << "http://h" << "https://play.example.org"
                                                           << "http://h" << "" << "";
        QTest::newRow("a built-in that is no web address") << "" << "" << "ftp://play.example.org" << "" << "" << "";
    }
    void sources() {
        QFETCH(QString, file);
        QFETCH(QString, envApi);
        QFETCH(QString, builtIn);
        QTemporaryDir dir;
        const QString path = dir.filePath("deployment.ini");
        // Without text no file is made, yet the environment still names the path, so loading must
        // cope with a missing file.
        if (!file.isEmpty()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.toUtf8());
        }
        // Starts empty, so variables of the machine running the test cannot change the outcome.
        QProcessEnvironment env;
        env.insert("PELVARO_SETTINGS_FILE", path);
        if (!envApi.isEmpty()) env.insert("PELVARO_API_BASE_URL", envApi);
        const DeploymentSettings settings = DeploymentSettings::load(env, builtIn);
        QTEST(settings.apiBaseUrl, "api");
        QTEST(settings.wsUrl, "ws");
        QTEST(settings.serverKey, "key");
        QCOMPARE(settings.serverConfigured(), !settings.apiBaseUrl.isEmpty());
    }

    // The local engine's files: the deployment's folder, else the bundled one.
    void engineFolder() {
        QTemporaryDir dir;
        const QString path = dir.filePath("deployment.ini");
        QProcessEnvironment env;
        env.insert("PELVARO_SETTINGS_FILE", path);
        // The file does not exist yet, so this is the bundled folder.
        QCOMPARE(DeploymentSettings::load(env).engineAssetDir(), assetPath("engines"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[engine]\nengine_dir=/opt/engines\n");
        // Writes out the buffer; unlike in sources(), the file object lives on while the settings
        // are loaded.
        out.close();
        QCOMPARE(DeploymentSettings::load(env).engineAssetDir(), QString("/opt/engines"));
        env.insert("PELVARO_ENGINE_DIR", "/srv/build/engines");
        // The file still names /opt/engines here, so this shows the environment winning.
        QCOMPARE(DeploymentSettings::load(env).engineAssetDir(), QString("/srv/build/engines"));
    }
};

QTEST_GUILESS_MAIN(DeploymentSettingsTest)
#include "test_deployment_settings.moc"
