#pragma once

// The app's container wired to the development server, with the online
// clock, the room clock and the analytics in the test's hands, a key-value
// store in a temporary directory and tokens in memory. The game controller is
// the container's own entry.
#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/stored_profile.h"
#include "account/user_storage.h"
#include "core/app_analytics.h"
#include "core/local_store.h"
#include "core/structured_logger.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/room_clock.h"
#include "devserver/room_module.h"
#include "devserver/ws_module.h"
#include "online/online_clock.h"
#include "online/v2_controller.h"
#include "services/network_providers.h"
#include "services/secure_storage.h"
#include "services/session_state.h"
#include "services/ws_providers.h"

#include "await_answer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace controller_test {

using namespace pelvaro;

// The app's log lines while it lives.
struct LogLines {
    QStringList lines;
    LogSink previous = setLogSink([this](const QString& line) { lines << line; });
    ~LogLines() { setLogSink(previous); }
    bool has(const QString& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
    }
    int count(const QString& text) const { return int(lines.filter(text).size()); }
};

inline void settle(int ms = 20) { QTest::qWait(ms); }

// The re-sync after the server comes back, without a request.
class OkProfileSync : public ProfileSync {
public:
    void syncProfile(std::function<void(Result<Unit>)> done) override { done(Result<Unit>::ok({})); }
};

struct World {
    devserver::DevServer server;
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    std::shared_ptr<ManualOnlineClock> clock = std::make_shared<ManualOnlineClock>();
    std::shared_ptr<devserver::ManualClock> roomClock = std::make_shared<devserver::ManualClock>();
    std::shared_ptr<RecordingAnalyticsBackend> events = std::make_shared<RecordingAnalyticsBackend>();
    std::unique_ptr<ProviderContainer> c;
    QString userId;

    // `extra` goes first: the fixture's own entries replace any of it.
    explicit World(std::vector<Override> extra = {}) {
        server.rooms().setClock(roomClock);
        server.rooms().setBotAfterMs(0);
        server.rooms().setBotMoveTimeMs(30);
        server.rooms().setAnalysisEngine(false);
        server.rooms().setSeed(7);
        if (!server.listen(0)) qFatal("no port for the development server");
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->wsUrl = server.wsUrl();
        auto analytics = std::make_shared<AppAnalytics>(events);
        for (Override& o : std::vector<Override>{
                 deploymentSettingsProvider.overrideWithValue(settings),
                 secureStoreBackendProvider.overrideWithValue(std::make_shared<MemorySecureBackend>()),
                 localStoreProvider.overrideWithValue(store), onlineClockProvider.overrideWithValue(clock),
                 analyticsProvider.overrideWithValue(analytics),
                 profileSyncProvider.overrideWithValue(std::make_shared<OkProfileSync>())})
            extra.push_back(std::move(o));
        c = std::make_unique<ProviderContainer>(std::move(extra));
        repo().setRetryTiming({10, 30, 0});
        repo().connection()->setHandshakeTimeout(2000);
        c->read(wsAutoConnectorProvider)->setConnectDelayMs(0);
    }
    ~World() {
        c.reset();  // the controller lets go of its socket before the server goes
    }

    V2Controller& controller() { return c->notifier(v2ControllerProvider); }
    const OnlineGameState& state() { return controller().state(); }
    WsRepo& repo() { return *c->read(wsRepositoryProvider); }

    // A user with a token in the store and a confirmed sign-in; the socket is
    // not opened.
    QString signIn(const QString& email = QStringLiteral("me@x")) {
        userId = server.auth().addUser(email, "pw", email.section('@', 0, 0));
        const QString token = server.auth().issueToken(userId);
        auto tokens = c->read(authTokenStoreProvider);
        if (!testsupport::awaitAnswer<StorageError>([&](auto done) { tokens->setTokens(token, token, done); }, 3000))
            qFatal("the token store did not answer");
        c->set(loginConfirmedProvider, true);
        return token;
    }
    [[nodiscard]] bool connect() {
        // The connector's own first attempt (made with its start-up delay) is
        // over before the test connects, so it cannot reconnect later.
        settle(60);
        c->read(wsAutoConnectorProvider)->ensureConnected();
        return QTest::qWaitFor([&] { return repo().isConnected(); }, 5000);
    }
    // The controller started for the signed-in user without a game.
    void initialize(const std::optional<RoomSnapshot>& snapshot = std::nullopt, bool resume = false) {
        const auto started =
            controller().initialize(userId.isEmpty() ? QStringLiteral("me") : userId, QStringLiteral("me"),
                                    QStringLiteral("default_avatar.png"), 1500, snapshot, resume);
        QCoreApplication::sendPostedEvents();
        (void)started;
    }
    // Each second of the online clock, with the event loop run in between
    // (the health checks and handshakes are real).
    void advanceSeconds(int seconds, int waitMs = 5) {
        for (int i = 0; i < seconds; ++i) {
            clock->advance(1000);
            settle(waitMs);
        }
    }
    void advanceRooms(qint64 ms) {
        roomClock->advance(ms);
        settle(10);
    }
    QList<Json> received(const QString& event) {
        QList<Json> out;
        for (const auto& r : server.ws().receivedNamed(event)) out << r.message;
        return out;
    }
    QStringList eventNames() const {
        QStringList names;
        for (const auto& e : events->events) names << e.name;
        return names;
    }
    std::optional<Json> lastEvent(const QString& name) const {
        for (auto it = events->events.rbegin(); it != events->events.rend(); ++it)
            if (it->name == name) return it->parameters;
        return std::nullopt;
    }
};

// A snapshot of a room with me ("me" unless given) and an opponent.
inline RoomSnapshot snapshotOf(const QString& me, RoomStatus status, const QStringList& moves = {},
                               const QString& gameId = QStringLiteral("g1"), const QString& myColor = "w",
                               RoomConfig config = RoomConfig{}) {
    RoomSnapshot s;
    s.roomId = QStringLiteral("r1");
    s.status = status;
    s.roomConfig = config;
    RoomPlayer mine;
    mine.odId = me;
    mine.username = QStringLiteral("me");
    mine.elo = 1500;
    RoomPlayer other;
    other.odId = QStringLiteral("opp");
    other.username = QStringLiteral("opp");
    other.elo = 1480;
    s.players = {mine, other};
    s.playerColors = QMap<QString, QString>{{me, myColor}, {QStringLiteral("opp"), myColor == "w" ? "b" : "w"}};
    RoomGame game;
    game.gameId = gameId;
    game.startFen = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
    game.currentFen = game.startFen;
    game.timeRemaining = TimeRemaining{300000, 300000};
    game.moveHistoryUCI = moves;
    s.game = game;
    return s;
}

}  // namespace controller_test
