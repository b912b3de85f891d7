/*
 * Runs room tests against a real server on loopback, with room time moved by hand so that clocks
 * and limits can be tested without waiting for them. RoomFixture starts the server, makes users
 * and clients, and pairs two of them into a game. Requests go out as JSON frames with a fresh id,
 * and the reply is picked by that id, so a late answer to an earlier request is not mistaken for
 * it. Time has two sides here: the manual clock decides what the server counts, while short real
 * waits let its event loop act on it.
 */
#pragma once

// A server on loopback with a manual room clock, users and raw socket clients.
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/room_clock.h"
#include "devserver/room_module.h"
#include "devserver/room_test_client.h"
#include "devserver/ws_module.h"

#include <QtTest>

#include <memory>

using devserver::Json;
using devserver::RoomTestClient;

inline Json roomConfig(int gameType = 2, qint64 baseMs = 300000, qint64 bonusMs = 2000, qint64 moveLimitMs = 60000,
                       int timeMode = 2) {
    return Json{{"gameType", gameType},
                {"timeMode", timeMode},
                {"baseTimeMs", baseMs},
                {"bonusTimeMs", bonusMs},
                {"moveTimeLimitMs", moveLimitMs}};
}

// Gives an empty string for a frame that is no object, lacks the key or holds another type there,
// so the waiting predicates can compare any frame without an exception.
inline std::string str(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

struct RoomFixture {
    devserver::DevServer server;
    std::shared_ptr<devserver::ManualClock> clock = std::make_shared<devserver::ManualClock>();
    // Held by pointer because client() hands out references that must survive the vector growing.
    // Declared after the server, so the clients are destroyed before it.
    std::vector<std::unique_ptr<RoomTestClient>> clients;
    int requests = 0;

    RoomFixture() {
        // Clock, bot settings and seed are set before listen(), so no connection can meet the
        // server with other values.
        server.rooms().setClock(clock);
        server.rooms().setBotAfterMs(0);
        server.rooms().setBotMoveTimeMs(30);
        server.rooms().setSeed(7);
        if (!server.listen()) qFatal("cannot listen");
    }

    QString user(const QString& email) { return server.auth().addUser(email, "pw", email.section('@', 0, 0)); }

    RoomTestClient& client(const QString& userId) {
        clients.push_back(std::make_unique<RoomTestClient>(server, userId));
        auto& c = *clients.back();
        // A failed opening is only a warning, so the caller still gets a client and notices at its
        // first wait.
        if (!c.open()) qWarning("client did not get welcome");
        return c;
    }

    // Join and move ids share one counter, so the first two could be join_1700000000001 and
    // move_1700000000002, and no number repeats within a fixture.
    std::string nextId(const char* prefix) { return prefix + std::to_string(1'700'000'000'000LL + ++requests); }

    Json join(RoomTestClient& c, const Json& config = roomConfig()) {
        const std::string id = nextId("join_");
        c.send(Json{{"event", "room:join"}, {"roomConfig", config}, {"requestId", id}});
        auto reply = c.waitFor("room:join:response", 5000, [&](const Json& f) { return str(f, "requestId") == id; });
        return reply ? *reply : Json();
    }

    // Lets the server's event loop run while the clock stands still.
    static void settle(int ms = 30) { RoomTestClient::waitUntil([] { return false; }, ms); }

    // Moves the room clock, then gives the server 10 ms of real time to react before the test
    // looks.
    void advance(qint64 ms) {
        clock->advance(ms);
        settle(10);
    }

    // The player pointers are borrowed from the fixture's clients, and stay null if the game never
    // reached play.
    struct Game {
        QString roomId;
        QString gameId;
        RoomTestClient* white = nullptr;
        RoomTestClient* black = nullptr;
    };

    // Two players searching with `config`, through match-ready to play.
    Game play(RoomTestClient& a, RoomTestClient& b, const Json& config = roomConfig()) {
        Game g;
        join(a, config);
        // The room id is taken from the second join's reply; the first one's is dropped.
        const Json second = join(b, config);
        g.roomId = QString::fromStdString(str(second, "roomId"));
        a.waitFor("room:update:state");
        advance(5000);
        auto playing = a.waitFor("room:update:state", 5000, [](const Json& f) { return str(f, "newStatus") == "playing"; });
        b.waitFor("room:update:state", 5000, [](const Json& f) { return str(f, "newStatus") == "playing"; });
        // On a timeout the room id may be filled in while the game id is empty and both players
        // are null, so callers check before dereferencing them.
        if (!playing) return g;
        const Json snap = (*playing)["roomSnapshot"];
        g.gameId = QString::fromStdString(str(snap["game"], "gameId"));
        // The server decides the colours, so White is looked up by user id instead of assumed from
        // the joining order.
        const bool aWhite = snap["playerColors"][a.userId().toStdString()] == "w";
        g.white = aWhite ? &a : &b;
        g.black = aWhite ? &b : &a;
        return g;
    }

    Json move(RoomTestClient& c, const Game& g, const QString& text) {
        const std::string id = nextId("move_");
        c.send(Json{{"event", "room:move:request"},
                    {"roomId", g.roomId.toStdString()},
                    {"gameId", g.gameId.toStdString()},
                    {"move", text.toStdString()},
                    {"moveId", id},
                    {"ts", clock->nowMs()}});
        auto reply = c.waitFor("room:move:response", 5000, [&](const Json& f) { return str(f, "moveId") == id; });
        return reply ? *reply : Json();
    }

    // Takes the extra fields by copy, overwrites any "event" or "roomId" among them and returns
    // the frame as sent, without waiting for an answer.
    static Json send(RoomTestClient& c, const char* event, const QString& roomId, Json extra = Json::object()) {
        extra["event"] = event;
        extra["roomId"] = roomId.toStdString();
        c.send(extra);
        return extra;
    }
};

// Skips without fairy-stockfish, except under CI.
#define REQUIRE_ENGINE_OR_SKIP()                                                        \
    do {                                                                                \
        if (testenv::fairyStockfishPath().isEmpty()) {                                  \
            if (testenv::runningInCi()) QFAIL("fairy-stockfish is not installed");      \
            QSKIP("fairy-stockfish is not installed");                                  \
        }                                                                               \
    } while (false)
