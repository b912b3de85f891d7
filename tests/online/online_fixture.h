/*
 * Runs a real client stack against a server in the same process, so tests can drive both ends.
 * OnlineFixture starts the server, adds users directly to its auth module, and hands out
 * transports or raw clients; a raw client sends the protocol's JSON itself, which lets a test
 * script an opponent. Rooms and transports use two separate manual clocks, so moving one leaves
 * the other where it was. Results arrive through the event loop, so a test waits with a helper
 * such as settle() or finishes() before it checks what was recorded.
 */
#pragma once

// The development server on loopback with manual clocks on both sides, and
// players that each have their own WebSocket repository; room clients are
// WsTransports over those repositories.
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/room_clock.h"
#include "devserver/room_module.h"
#include "devserver/room_test_client.h"
#include "devserver/ws_module.h"
#include "core/structured_logger.h"
#include "online/online_clock.h"
#include "online/ws_transport.h"
#include "services/access_token_source.h"
#include "services/app_config_service.h"
#include "services/ws_connection.h"
#include "services/ws_repo.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace online_test {

using pelvaro::Json;

class FixedToken : public pelvaro::AccessTokenSource {
public:
    QString token;
    // Answers before it returns, with whatever the field holds at that moment, so a test can
    // change the token between requests. An empty token is still passed as a present value, not a
    // missing one.
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(token); }
};

struct Player {
    QString userId;
    FixedToken tokens;
    // The repository is built on this connection and on the address of the tokens above, so the
    // member order matters: they are destroyed from the last up, repository first.
    std::unique_ptr<pelvaro::WsConnection> connection;
    std::unique_ptr<pelvaro::WsRepo> repo;
};

// Every stream of a transport, recorded in the order it fired.
class StreamRecorder : public QObject {
public:
    explicit StreamRecorder(pelvaro::WsTransport& t) {
        using T = pelvaro::WsTransport;
        // Each handler below keeps its own copy of this helper, and all copies write to one list,
        // so the names show the order across streams. Passing the recorder as context ends the
        // connections when it is destroyed.
        auto note = [this](const char* name) { fired << QString::fromLatin1(name); };
        connect(&t, &T::connectionStateStream, this, [=, this](auto s) { note("connection"); states << s; });
        connect(&t, &T::roomStateStream, this, [=, this](const auto& u) { note("roomState"); roomStates << u; });
        connect(&t, &T::moveStream, this, [=, this](const auto& m) { note("move"); moves << m; });
        connect(&t, &T::gameResultStream, this, [=, this](const auto& r) { note("gameResult"); results << r; });
        connect(&t, &T::chatStream, this, [=, this](const auto& c) { note("chat"); chats << c; });
        connect(&t, &T::drawOfferStream, this, [=](const auto&) { note("drawOffer"); });
        connect(&t, &T::moveTimeExtensionStream, this, [=](const auto&) { note("moveTimeExtension"); });
        connect(&t, &T::takebackRequestStream, this, [=](const auto&) { note("takeback"); });
        connect(&t, &T::newGameStream, this, [=, this](const auto& r) { note("newGame"); newGames << r; });
        connect(&t, &T::reconnectNotificationStream, this, [=](const auto&) { note("reconnectNotification"); });
        connect(&t, &T::playerConnectionStream, this, [=](const auto&) { note("playerConnection"); });
        connect(&t, &T::snapshotStream, this, [=, this](const auto& s) { note("snapshot"); snapshots << s; });
        connect(&t, &T::spectatorCountStream, this, [=](int) { note("spectatorCount"); });
        connect(&t, &T::gameAnalyticsStream, this, [=](const auto&) { note("gameAnalytics"); });
        connect(&t, &T::gameResumedStream, this, [=](const auto&) { note("gameResumed"); });
    }
    QStringList fired;
    QList<pelvaro::TransportConnectionState> states;
    QList<pelvaro::RoomStateUpdate> roomStates;
    QList<pelvaro::MoveBroadcast> moves;
    QList<pelvaro::RoomGameResult> results;
    QList<pelvaro::RoomChatMessage> chats;
    QList<pelvaro::RoomRequestEvent> newGames;
    QList<pelvaro::RoomSnapshot> snapshots;
};

// The app's log lines while it lives.
struct LogCapture {
    QStringList lines;
    pelvaro::LogSink previous;
    LogCapture() {
        // The sink captures this object, so it must not be copied or moved while installed. The
        // sink it replaced is put back at the end, so nested captures must end in the reverse
        // order of their start.
        previous = pelvaro::setLogSink([this](const QString& line) { lines << line; });
    }
    ~LogCapture() { pelvaro::setLogSink(previous); }
    bool has(const QString& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
    }
};

// Lets both ends' event loops run for a while.
inline void settle(int ms = 30) { devserver::RoomTestClient::waitUntil([] { return false; }, ms); }

template <class T>
bool finishes(const QFuture<T>& f, int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return f.isFinished(); }, timeoutMs);
}

// The message a failed request carries; empty when it did not fail.
template <class T>
QString failureOf(QFuture<T> f) {
    try {
        // Blocks this thread without running its event loop, so a request whose reply comes
        // through that loop must have finished first, which finishes() can wait for. A stored
        // exception is rethrown here; one that is not a RoomRequestError goes on to the caller.
        f.waitForFinished();
    } catch (const pelvaro::RoomRequestError& e) {
        return e.message();
    }
    return {};
}

struct OnlineFixture {
    // Declared first, so destroyed last: the players and raw clients below go before the server
    // they talk to.
    devserver::DevServer server;
    std::shared_ptr<devserver::ManualClock> roomClock = std::make_shared<devserver::ManualClock>();
    std::shared_ptr<pelvaro::ManualOnlineClock> clock = std::make_shared<pelvaro::ManualOnlineClock>();
    pelvaro::AppConfigService config{nullptr, {}};
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<devserver::RoomTestClient>> raw;

    OnlineFixture() {
        // Rooms get their clock and settings before listen(), so no client can reach a room that
        // still runs on the defaults.
        server.rooms().setClock(roomClock);
        server.rooms().setBotAfterMs(0);
        server.rooms().setBotMoveTimeMs(30);
        server.rooms().setAnalysisEngine(false);
        server.rooms().setSeed(7);
        if (!server.listen()) qFatal("cannot listen");
    }

    Player& player(const QString& email) {
        auto p = std::make_unique<Player>();
        p->userId = server.auth().addUser(email, "pw", email.section('@', 0, 0));
        p->tokens.token = server.auth().issueToken(p->userId);
        p->connection = std::make_unique<pelvaro::WsConnection>(server.wsUrl(), QString());
        p->connection->setHandshakeTimeout(2000);
        // The token source is passed as an address inside the Player. It stays valid when the list
        // of players grows, since the vector moves the owning pointers and not the players; the
        // reference returned at the end holds for the same reason.
        p->repo = std::make_unique<pelvaro::WsRepo>(p->connection.get(), [t = &p->tokens] { return t; }, &config,
                                                    [] {});
        p->repo->setRetryTiming({10, 30, 0});
        p->repo->connect(p->tokens.token);
        if (!QTest::qWaitFor([&] { return p->repo->isConnected(); }, 5000)) qWarning("player did not connect");
        players.push_back(std::move(p));
        return *players.back();
    }

    std::unique_ptr<pelvaro::WsTransport> transport(Player& p) {
        auto t = std::make_unique<pelvaro::WsTransport>(*p.repo, clock);
        // The id is set first, so it is in place for whatever attach() delivers. The caller owns
        // the transport and must drop it before the fixture, which owns the repository under it.
        t->setMyUserId(p.userId);
        t->attach();
        // The state attach found is delivered before the test starts listening.
        QCoreApplication::sendPostedEvents(t.get(), QEvent::MetaCall);
        return t;
    }

    devserver::RoomTestClient& rawClient(const QString& email) {
        const QString id = server.auth().addUser(email, "pw", email.section('@', 0, 0));
        raw.push_back(std::make_unique<devserver::RoomTestClient>(server, id));
        if (!raw.back()->open()) qWarning("raw client did not get welcome");
        return *raw.back();
    }

    // A frame straight from the server to every socket of the player.
    void push(const Player& p, const Json& message) {
        for (auto* socket : server.ws().socketsOf(p.userId)) server.ws().sendTo(socket, message);
    }

    QList<Json> received(const QString& event) {
        QList<Json> out;
        for (const auto& r : server.ws().receivedNamed(event)) out << r.message;
        return out;
    }

    void advanceRooms(qint64 ms) {
        roomClock->advance(ms);
        // The clock jumps at once, but frames cross the sockets through the event loop, so it gets
        // 10 ms to deliver them.
        settle(10);
    }

    // A game between two raw clients, through match-ready to play.
    struct RawGame {
        QString roomId;
        QString gameId;
        // Both pointers refer to clients owned elsewhere. They stay null when playRaw() gives up
        // early, so testing one tells whether the game began.
        devserver::RoomTestClient* white = nullptr;
        devserver::RoomTestClient* black = nullptr;
    };
    static Json rawConfig(int gameType = 2) {
        return pelvaro::RoomConfig{pelvaro::gameVariantFromId(gameType), pelvaro::TimeMode::blitz, 300000, 2000, 60000}
            .toJson();
    }
    RawGame playRaw(devserver::RoomTestClient& a, devserver::RoomTestClient& b, int gameType = 2) {
        RawGame g;
        for (auto* c : {&a, &b}) {
            const std::string id = "join_raw_" + c->userId().toStdString();
            c->send(Json{{"event", "room:join"}, {"roomConfig", rawConfig(gameType)}, {"requestId", id}});
            if (!c->waitFor("room:join:response")) return g;
        }
        advanceRooms(5000);
        const auto playing = a.waitFor("room:update:state", 5000, [](const Json& m) {
            return m.value("newStatus", std::string()) == "playing";
        });
        if (!playing) return g;
        const Json& snap = (*playing)["roomSnapshot"];
        g.roomId = QString::fromStdString(snap["roomId"].get<std::string>());
        g.gameId = QString::fromStdString(snap["game"]["gameId"].get<std::string>());
        const bool aWhite = snap["playerColors"][a.userId().toStdString()] == "w";
        g.white = aWhite ? &a : &b;
        g.black = aWhite ? &b : &a;
        return g;
    }
    // Sends a move and waits for its acknowledgement.
    bool rawMove(devserver::RoomTestClient& c, const RawGame& g, const QString& move) {
        // A fresh id for each move (move_raw_1, move_raw_2 and so on) lets the check below turn
        // down replies to other moves. No matching reply within 5 s counts as a failed move, like
        // a refusal.
        const std::string id = "move_raw_" + std::to_string(++rawMoves_);
        c.send(Json{{"event", "room:move:request"},
                    {"roomId", g.roomId.toStdString()},
                    {"gameId", g.gameId.toStdString()},
                    {"move", move.toStdString()},
                    {"moveId", id}});
        const auto ack = c.waitFor("room:move:response", 5000, [&](const Json& m) {
            return m.value("moveId", std::string()) == id;
        });
        return ack && (*ack)["ok"] == true;
    }

private:
    int rawMoves_ = 0;
};

}  // namespace online_test
