// Session tracking stops, with its two lines at INFO on its channel, when the
// socket connects to the development server and when the app goes to the
// background.
#include "account/custom_auth_repo.h"  // defines the re-sync entry the connection needs
#include "await_answer.h"
#include "core/structured_logger.h"
#include "devserver/dev_server.h"
#include "devserver/ws_module.h"
#include "services/network_providers.h"
#include "services/session_state.h"
#include "services/session_tracking.h"
#include "services/ws_providers.h"
#include "shell/app_lifecycle.h"

#include <QtTest>

using namespace pelvaro;

namespace {

// Reports success before syncProfile returns, so the connection test does not depend on a real
// profile sync.
class OkProfileSync : public ProfileSync {
public:
    void syncProfile(std::function<void(Result<Unit>)> done) override { done(Result<Unit>::ok({})); }
};

const QStringList kStopLines{"[INFO][FirebaseSessionTracking] [SessionTracking] Stopping session tracking",
                             "[INFO][FirebaseSessionTracking] [SessionTracking] Session tracking stopped"};

}  // namespace

class SessionTrackingTest : public QObject {
    Q_OBJECT
    QStringList lines_;

    // The tracking lines without their time stamps.
    QStringList trackingLines() const {
        QStringList out;
        // The cut at [INFO] drops the time stamp. A tracking line at another level has no such
        // mark, so indexOf gives -1, mid keeps the whole line and the comparison fails.
        for (const QString& line : lines_)
            if (line.contains("[FirebaseSessionTracking]")) out << line.mid(line.indexOf("[INFO]"));
        return out;
    }

private slots:
    // QtTest runs this before each test, so the lines of one test are not counted in the next.
    void init() {
        lines_.clear();
        setLogSink([this](const QString& line) { lines_ << line; });
    }
    // The sink captures this object, so it is taken out again after each test.
    void cleanup() { setLogSink({}); }

    void stopClearsTheSession() {
        SessionTracking tracking;
        tracking.setSessionValue("session_id", "s1");
        tracking.stop();
        QVERIFY(tracking.session().isEmpty());
        tracking.stop();  // already stopped: the two lines again
        QCOMPARE(trackingLines(), kStopLines + kStopLines);
    }

    void stoppedWhenTheSocketConnects() {
        devserver::DevServer server;
        // Port 0 lets the system pick a free port, so the URLs can be read only after listening
        // has begun.
        QVERIFY(server.listen(0));
        server.ws().allowToken("tok-1");
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->wsUrl = server.wsUrl();
        ProviderContainer c(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<MemorySecureBackend>()),
            profileSyncProvider.overrideWithValue(std::make_shared<OkProfileSync>())});
        auto tokens = c.read(authTokenStoreProvider);
        // The token must be stored before the login is confirmed below, and it is the one the
        // server was told to allow.
        QVERIFY(testsupport::awaitAnswer<StorageError>(
            [&](auto answer) { tokens->setTokens(QString("tok-1"), QString("tok-1"), answer); }, 3000));
        (void)c.read(wsAutoConnectorProvider);
        auto backend = c.read(backendConnectionProvider);
        // Set last, once the connector exists and the token is in place, because it starts the
        // connection.
        c.set(loginConfirmedProvider, true);
        // The socket connects through the event loop, so both checks poll instead of comparing
        // once.
        QTRY_COMPARE(backend->state(), BackendConnectionType::ws);
        QTRY_COMPARE(trackingLines(), kStopLines);
    }

    void stoppedWhenTheAppGoesToTheBackground() {
        ProviderContainer c;
        AppLifecycleObserver observer(c, new QWidget);
        // The lines are compared without waiting, so the stop has to happen within setState
        // itself.
        c.read(appLifecycleProvider)->setState(AppLifecycleState::paused);
        QCOMPARE(trackingLines(), kStopLines);
    }
};

QTEST_MAIN(SessionTrackingTest)
#include "test_session_tracking.moc"
