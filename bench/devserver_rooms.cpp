// How long a human's move waits for its answer in the development server
// while 20 bot games think: the median time from "room:move:request" to
// "room:move:response" in a human game, first with no bots (the reference,
// measured in the same run), then with 20 bot rooms whose engines are busy.
// The goal is a median under 20 ms.
//   devserver_rooms [--moves N] [--bots N] [--movetime MS]
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/room_module.h"
#include "devserver/room_test_client.h"
#include "rules/position.h"
#include "rules/square.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

using devserver::Json;
using devserver::RoomTestClient;

namespace {

// One hour of base time and ten minutes a move, both far longer than the 10 s this bench waits for
// any one answer. Humans and bot seats join with this same config.
Json config() {
    return Json{{"gameType", 2}, {"timeMode", 2}, {"baseTimeMs", 3600000}, {"bonusTimeMs", 0}, {"moveTimeLimitMs", 600000}};
}

// Gives an empty string when j is no object, lacks the key or holds something other than a string
// there. The checks run left to right, so j[key] is read only once the key is known to exist.
std::string str(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// Plays one seat: follows the broadcasts and answers each of its turns with a
// random legal move of our rules; a finished game is followed by a rematch.
struct AutoPlayer {
    // Not owned. It must be set before attach(), which connects to it.
    RoomTestClient* client;
    std::string roomId, gameId, color;
    // Replaced by a new Position when a game starts, so no moves carry over into a rematch.
    std::unique_ptr<pelvaro::Position> pos = std::make_unique<pelvaro::Position>();
    std::mt19937 rng{42};
    // Not reset between games, so a player's move ids stay distinct across rematches.
    int seq = 0;

    // The handler captures this, so the player must stay at one address; main holds each one by
    // unique_ptr for that. The client is also the connection's context, so the connection ends
    // with the client.
    void attach() {
        QObject::connect(client, &RoomTestClient::frameReceived, client, [this](const Json& f) { onFrame(f); });
    }
    void onFrame(const Json& f) {
        const std::string event = str(f, "event");
        // A frame without newStatus yields a null Json here, which compares unequal instead of
        // throwing.
        if (event == "room:update:state" && f.value("newStatus", Json()) == "playing") {
            const Json& snap = f["roomSnapshot"];
            roomId = str(snap, "roomId");
            gameId = str(snap["game"], "gameId");
            color = snap["playerColors"][client->userId().toStdString()];
            pos = std::make_unique<pelvaro::Position>();
            // White opens the game; Black waits for the first broadcast.
            if (color == "w") moveNow();
        } else if (event == "room:move:broadcast" && str(f, "gameId") == gameId) {
            // Both sides' moves reach pos only through this branch, since moveNow sends a request
            // without touching the board. For "h2e2" the from square is "h2" and the to square
            // "e2".
            const std::string uci = str(f, "uci");
            const int from = pelvaro::parseAlgebraicSquare(uci.substr(0, 2)).index();
            const int to = pelvaro::parseAlgebraicSquare(uci.substr(2, 2)).index();
            pos->makeMoveBySquares(from, to);
            // Checked after the move is on the board, so that the reply is chosen from the new
            // position.
            if (str(f, "nextToMove") == color) moveNow();
        } else if (event == "room:game:result") {
            // The rematch begins with another "playing" update, which sets the game id, colour and
            // board again.
            client->send(Json{{"event", "room:new_game:request"}, {"roomId", roomId}});
        }
    }
    void moveNow() {
        const auto moves = pos->legalMovesWith({std::nullopt, false, true});
        // Without this return the modulo below would divide by zero.
        if (moves.empty()) return;
        const auto& m = moves[rng() % moves.size()];
        client->send(Json{{"event", "room:move:request"},
                          {"roomId", roomId},
                          {"gameId", gameId},
                          {"move", m.coordinateText()},
                          {"moveId", "move_" + std::to_string(++seq)}});
    }
};

// Median milliseconds from a human move request to its response over `moves` moves.
double humanMedianMs(devserver::DevServer& server, int moves) {
    // This function runs twice on one server, so names are drawn anew rather than fixed.
    RoomTestClient a(server, server.auth().addUser("h" + QString::number(std::rand()) + "@x", "pw"));
    RoomTestClient b(server, server.auth().addUser("h" + QString::number(std::rand()) + "@x", "pw"));
    a.open();
    b.open();
    a.send(Json{{"event", "room:join"}, {"roomConfig", config()}, {"requestId", "join_a"}});
    // The first player's join is answered before the second one asks, which keeps the order of the
    // two searches fixed.
    a.waitFor("room:join:response");
    b.send(Json{{"event", "room:join"}, {"roomConfig", config()}, {"requestId", "join_b"}});
    auto playing = a.waitFor("room:update:state", 10000, [](const Json& m) { return m["newStatus"] == "playing"; });
    if (!playing) return -1;
    const Json& snap = (*playing)["roomSnapshot"];
    std::string roomId = str(snap, "roomId"), gameId = str(snap["game"], "gameId");
    const bool aWhite = snap["playerColors"][a.userId().toStdString()] == "w";
    pelvaro::Position pos;
    // The same seed in both runs gives the same random choices, so the reference and the loaded
    // run are measured on comparable games.
    std::mt19937 rng(7);
    std::vector<double> times;
    for (int i = 0; i < moves; ++i) {
        // White moves on even i. If a is Black, i = 0 compares true with false and picks b, and i
        // = 1 compares false with false and picks a.
        RoomTestClient& mover = (i % 2 == 0) == aWhite ? a : b;
        auto legal = pos.legalMovesWith({std::nullopt, false, true});
        if (legal.empty() || pos.isGameOver()) break;
        const auto m = legal[rng() % legal.size()];
        const std::string id = "move_" + std::to_string(i);
        QElapsedTimer t;
        t.start();
        mover.send(Json{{"event", "room:move:request"}, {"roomId", roomId}, {"gameId", gameId},
                        {"move", m.coordinateText()}, {"moveId", id}});
        // Matching the move id keeps an earlier response from ending this wait. A timeout stops
        // the run without adding a sample.
        if (!mover.waitFor("room:move:response", 10000, [&](const Json& r) { return str(r, "moveId") == id; })) break;
        times.push_back(t.nsecsElapsed() / 1e6);
        // The local board advances only after the answer, outside the measured time.
        pos.makeMove(m, std::nullopt);
        if (mover.count("room:game:result")) break;
    }
    a.send(Json{{"event", "room:leave"}, {"roomId", roomId}, {"requestId", "leave_a"}});
    // The condition is never true, so this waits the full 50 ms and leaves time for the leave
    // request before both clients are destroyed.
    RoomTestClient::waitUntil([] { return false; }, 50);
    if (times.empty()) return -1;
    std::sort(times.begin(), times.end());
    // With 60 samples this is index 30, the upper of the two middle values.
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int moves = 60, bots = 20, movetime = 300;
    const QStringList args = app.arguments();
    // Options are read as pairs, so a last flag without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--moves") moves = args[i + 1].toInt();
        else if (args[i] == "--bots") bots = args[i + 1].toInt();
        else if (args[i] == "--movetime") movetime = args[i + 1].toInt();
    }
    devserver::DevServer server;
    server.rooms().setMatchReadyMs(0);
    // Zero keeps bots out while the two humans are paired with each other. It becomes 1 only while
    // the bot seats join, then returns to 0 before the second human run.
    server.rooms().setBotAfterMs(0);
    server.rooms().setBotMoveTimeMs(movetime);
    server.rooms().setAnalysisDelayMs(0);
    if (!server.listen()) return 1;

    const double reference = humanMedianMs(server, moves);

    server.rooms().setBotAfterMs(1);
    std::vector<std::unique_ptr<RoomTestClient>> clients;
    std::vector<std::unique_ptr<AutoPlayer>> players;
    for (int i = 0; i < bots; ++i) {
        clients.push_back(std::make_unique<RoomTestClient>(server, server.auth().addUser(QStringLiteral("bot%1@x").arg(i), "pw")));
        clients.back()->open();
        players.push_back(std::make_unique<AutoPlayer>());
        players.back()->client = clients.back().get();
        players.back()->attach();
        // One search at a time, so that each gets its own bot.
        clients.back()->send(Json{{"event", "room:join"}, {"roomConfig", config()}, {"requestId", "join_" + std::to_string(i)}});
        clients.back()->waitFor("room:update:state", 10000, [](const Json& m) { return m["newStatus"] == "playing"; });
    }
    server.rooms().setBotAfterMs(0);
    // Waits up to 30 s until each game has shown three moves. The outcome is not checked here; the
    // busy count below reports how many games really moved.
    RoomTestClient::waitUntil([&] {
        for (const auto& c : clients)
            if (c->count("room:move:broadcast") < 3) return false;
        return true;
    }, 30000);
    int busy = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        busy += clients[i]->count("room:move:broadcast") > 0;
        if (qEnvironmentVariableIsSet("BENCH_DEBUG"))
            std::printf("%s %s %d\n", players[i]->roomId.c_str(), players[i]->color.c_str(),
                        clients[i]->count("room:move:broadcast"));
    }
    const double loaded = humanMedianMs(server, moves);

    std::printf("bot games with moves: %d of %d (movetime %d ms)\n", busy, bots, movetime);
    std::printf("median move answer, no bots:   %.2f ms (reference)\n", reference);
    // A reference of -1 or 0 prints a ratio of 0.00 instead of dividing by it.
    std::printf("median move answer, %d bots:   %.2f ms (%.2fx the reference)\n", bots, loaded,
                reference > 0 ? loaded / reference : 0.0);
    // A failed run returns -1, which is also below 20, hence the test for zero or more. The exit
    // code uses the same condition.
    std::printf("goal: under 20 ms: %s\n", loaded >= 0 && loaded < 20 ? "met" : "NOT met");
    // Clients go before the players, because their connections call into the player objects.
    clients.clear();
    return loaded >= 0 && loaded < 20 ? 0 : 1;
}
