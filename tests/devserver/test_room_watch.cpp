// Watchable games of the development server over real sockets: the live
// games listing, scripted and engine bot rooms, spectators, the finished-game
// history and the fault scripts the watching client is tested with.
#include "room_fixture.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// White and Black take turns here, White first. Tests that step a room count on this order: after
// two steps h9g7 is the last move made.
const QStringList kOpening = {"h2e2", "h9g7", "b0c2", "b7e7"};

// The status stays 0 if no HTTP answer came. A body that is not JSON is kept as a discarded value,
// since the parser is told not to throw.
struct Reply {
    int status = 0;
    Json body;
};

// A GET whose path goes out exactly as written (percent-encoding kept).
Reply get(devserver::DevServer& server, const QString& pathAndQuery) {
    // The manager lives for this one call and owns the reply, so everything needed is copied into
    // out before the return.
    QNetworkAccessManager network;
    // Strict parsing does not repair a malformed path, which would send something other than what
    // the test wrote.
    QNetworkRequest request(QUrl::fromEncoded((server.httpUrl() + pathAndQuery).toUtf8(), QUrl::StrictMode));
    QNetworkReply* reply = network.get(request);
    // The reply can finish only while events are processed, and the server answers from this same
    // process. After 5000 ms the code goes on, and the missing status shows up in the caller's
    // check.
    RoomTestClient::waitUntil([&] { return reply->isFinished(); }, 5000);
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray raw = reply->readAll();
    out.body = Json::parse(raw.toStdString(), nullptr, false);
    reply->deleteLater();
    return out;
}

// Builds a script from the parts the tests vary. Other settings, such as paceMs, keep their
// defaults unless the caller sets them on the returned value.
devserver::RoomModule::ScriptedGame script(int gameType = 2, QStringList moves = kOpening, QString result = {}) {
    devserver::RoomModule::ScriptedGame g;
    g.gameType = gameType;
    g.moves = std::move(moves);
    g.result = std::move(result);
    return g;
}

}  // namespace

// Rooms are set up and steered directly through f.server.rooms(), while what a watcher would see
// is mostly read back over HTTP or a socket. Scripted rooms advance either by stepRoom, one step a
// call, or by their pace on the fixture's clock.
class RoomWatchTest : public QObject {
    Q_OBJECT
private slots:
    void listingShowsPlayingRoomsWithTheirFields() {
        RoomFixture f;
        const QString a = f.server.rooms().startScriptedRoom(script(2));
        const QString b = f.server.rooms().startScriptedRoom(script(3));
        // Two steps in a and none in b give the listing figures to tell the rooms apart: a must
        // show a moveCount of 2.
        f.server.rooms().stepRoom(a);
        f.server.rooms().stepRoom(a);
        // Seats a spectator by user id alone, without a socket. The count must be 1 for room a and
        // 1 in the total over both rooms.
        f.server.rooms().watch(a, f.user("w@x"));

        const Reply all = get(f.server, "/api/spectator/active-games?page=0&pageSize=20");
        QCOMPARE(all.status, 200);
        QCOMPARE(all.body["success"], true);
        QCOMPARE(all.body["data"].size(), 2u);
        const Json& first = all.body["data"][0];
        QCOMPARE(str(first, "roomId"), a.toStdString());
        QCOMPARE(first["roomConfig"]["gameType"], 2);
        QCOMPARE(first["roomConfig"]["baseTimeMs"], 300000);
        QCOMPARE(first["roomConfig"]["bonusTimeMs"], 5000);
        QCOMPARE(first["players"].size(), 2u);
        QCOMPARE(str(first["players"][0], "name"), std::string("Bot Đỏ"));
        QCOMPARE(first["spectatorCount"], 1);
        QCOMPARE(first["gameInfo"]["moveCount"], 2);
        QVERIFY(str(first["gameInfo"], "currentFen").find('/') != std::string::npos);
        QCOMPARE(all.body["meta"]["total"], 2);
        QCOMPARE(all.body["meta"]["totalSpectators"], 1);

        // Only b was started with game type 3, so the filter must leave that one room.
        const Reply hidden = get(f.server, "/api/spectator/active-games?page=0&pageSize=20&gameType=3");
        QCOMPARE(hidden.body["data"].size(), 1u);
        QCOMPARE(str(hidden.body["data"][0], "roomId"), b.toStdString());

        // Pages count from 0. With two rooms and one to a page, page 1 holds the second and last
        // room, so hasMore is false.
        const Reply paged = get(f.server, "/api/spectator/active-games?page=1&pageSize=1");
        QCOMPARE(paged.body["data"].size(), 1u);
        QCOMPARE(paged.body["meta"]["hasMore"], false);
        // A filter that is not a number is refused with 400 instead of being dropped, which would
        // return every room.
        QCOMPARE(get(f.server, "/api/spectator/active-games?gameType=x").status, 400);
    }

    void scriptedRoomPlaysToItsResultAndLeavesAHistory() {
        RoomFixture f;
        auto& watcher = f.client(f.user("w@x"));
        auto g = script(2, kOpening, "1-0");
        // A move is due every 2000 ms from the start, so the four moves fall at 2000, 4000, 6000
        // and 8000, and the result follows one pace later at 10000.
        g.paceMs = 2000;
        const QString room = f.server.rooms().startScriptedRoom(g);
        // The watcher joins before the clock moves, so it hears every move from the first.
        watcher.send(Json{{"event", "room:join"}, {"roomId", room.toStdString()}, {"requestId", "spectate_1"}});
        const auto joined = watcher.waitFor("room:join:response");
        QVERIFY(joined);
        QCOMPARE((*joined)["ok"], true);
        QCOMPARE(str(*joined, "role"), std::string("spectator"));
        // The history is looked up by game id, not room id, so the id is taken while the room can
        // still be joined.
        const std::string gameId = str((*joined)["snapshot"]["game"], "gameId");

        f.advance(1999);
        QCOMPARE(watcher.count("room:move:broadcast"), 0);
        // The clock stood at 1999, so the rounds end at 3999, 5999, 7999 and 9999. Each passes
        // exactly one move, and the last stops 1 ms before the result is due.
        for (int i = 1; i <= 4; ++i) {
            f.advance(2000);
            QVERIFY(watcher.waitForCount("room:move:broadcast", i));
        }
        QCOMPARE(str(watcher.named("room:move:broadcast")[0], "uci"), std::string("h2e2"));
        // Not finished yet: no history.
        QCOMPARE(get(f.server, QString::fromStdString("/api/game/" + gameId + "/history")).status, 404);
        // Now at 11999, past the 10000 at which the script ends with its result.
        f.advance(2000);
        const auto result = watcher.waitFor("room:game:result");
        QVERIFY(result);
        QCOMPARE(str(*result, "result"), std::string("1-0"));

        const Reply history = get(f.server, QString::fromStdString("/api/game/" + gameId + "/history"));
        QCOMPARE(history.status, 200);
        const Json& d = history.body["data"];
        QCOMPARE(str(d, "game_id"), gameId);
        QCOMPARE(d["game_type_id"], 2);
        QCOMPARE(str(d, "result"), std::string("1-0"));
        QCOMPARE(str(d, "termination"), std::string("checkmate"));
        QCOMPARE(d["uci_moves"], Json(std::vector<std::string>{"h2e2", "h9g7", "b0c2", "b7e7"}));
        QCOMPARE(str(d["white_player"], "username"), std::string("Bot Đỏ"));
        QVERIFY(!str(d, "start_fen").empty());

        // Closed: a spectator's join is refused, the record stays.
        f.server.rooms().closeRoomNow(room);
        watcher.send(Json{{"event", "room:join"}, {"roomId", room.toStdString()}, {"requestId", "spectate_2"}});
        // The predicate passes over the accepted spectate_1 answer.
        const auto refused = watcher.waitFor("room:join:response", 5000,
                                             [](const Json& m) { return str(m, "requestId") == "spectate_2"; });
        QVERIFY(refused);
        QCOMPARE((*refused)["ok"], false);
        QCOMPARE(str(*refused, "message"), std::string("Room not found"));
        // The record belongs to the game and outlives its room.
        QCOMPARE(get(f.server, QString::fromStdString("/api/game/" + gameId + "/history")).status, 200);
    }

    // An encoded slash belongs to the id, while a plain one splits the path. So a/b is no id at
    // all and gets 404.
    void historyIdIsOnePathSegment() {
        RoomFixture f;
        const Reply unknown = get(f.server, "/api/game/nope/history");
        QCOMPARE(unknown.status, 404);
        QCOMPARE(unknown.body["success"], false);
        get(f.server, "/api/game/..%2Fx/history");
        // What matters here is the path the server received, not its answer. The request log must
        // still show %2F undecoded.
        const auto seen = f.server.requests().last();
        QCOMPARE(seen.rawPath, QStringLiteral("/api/game/..%2Fx/history"));
        QCOMPARE(get(f.server, "/api/game/a/b/history").status, 404);
    }

    void historyFieldOfWrongType() {
        RoomFixture f;
        // With a single move the script needs two steps: the first plays h2e2, the second ends the
        // game and makes its history available.
        const QString room = f.server.rooms().startScriptedRoom(script(2, {"h2e2"}, "0-1"));
        const std::string gameId = str(f.server.rooms().snapshotOf(room)["game"], "gameId");
        f.server.rooms().stepRoom(room);
        f.server.rooms().stepRoom(room);
        // The fault holds for one reply. The next history has uci_moves as a string, and the one
        // after it is an array again.
        f.server.rooms().corruptNextHistoryField("uci_moves");
        const Reply bad = get(f.server, QString::fromStdString("/api/game/" + gameId + "/history"));
        QVERIFY(bad.body["data"]["uci_moves"].is_string());
        const Reply good = get(f.server, QString::fromStdString("/api/game/" + gameId + "/history"));
        QVERIFY(good.body["data"]["uci_moves"].is_array());
    }

    void spectatorLeaveOnlyRemovesTheSpectator() {
        RoomFixture f;
        const QString room = f.server.rooms().startScriptedRoom(script());
        auto& a = f.client(f.user("a@x"));
        auto& b = f.client(f.user("b@x"));
        for (auto* c : {&a, &b}) {
            c->send(Json{{"event", "room:join"}, {"roomId", room.toStdString()}, {"requestId", "spectate_1"}});
            QVERIFY(c->waitFor("room:join:response"));
        }
        // b is seated second, so the count it waits for is 2. After a leaves, it must drop to 1.
        QVERIFY(b.waitFor("room:update:spectator_count", 5000, [](const Json& m) { return m["spectatorCount"] == 2; }));
        a.send(Json{{"event", "room:leave"}, {"roomId", room.toStdString()}, {"requestId", "leave_1"}});
        const auto left = a.waitFor("room:leave:response");
        QVERIFY(left);
        QCOMPARE((*left)["ok"], true);
        QVERIFY(b.waitFor("room:update:spectator_count", 5000, [](const Json& m) { return m["spectatorCount"] == 1; }));
        // A spectator's leave must not be taken for a player's: the game goes on and no result is
        // sent.
        QCOMPARE(str(f.server.rooms().snapshotOf(room), "status"), std::string("playing"));
        QCOMPARE(b.count("room:game:result"), 0);
    }

    void withheldBroadcastsAndUnansweredJoin() {
        RoomFixture f;
        const QString room = f.server.rooms().startScriptedRoom(script());
        const QString watcherId = f.user("w@x");
        auto& w = f.client(watcherId);
        w.send(Json{{"event", "room:join"}, {"roomId", room.toStdString()}, {"requestId", "spectate_1"}});
        QVERIFY(w.waitFor("room:join:response"));
        // Withholding stops only the messages to this user. The room itself still makes the move.
        f.server.rooms().withholdBroadcasts(watcherId, true);
        f.server.rooms().stepRoom(room);
        f.settle(50);
        QCOMPARE(w.count("room:move:broadcast"), 0);
        f.server.rooms().withholdBroadcasts(watcherId, false);
        f.server.rooms().stepRoom(room);
        QVERIFY(w.waitForCount("room:move:broadcast", 1));
        // The second move is the first one heard, so h2e2 was dropped and not sent later.
        QCOMPARE(str(w.named("room:move:broadcast")[0], "uci"), std::string("h9g7"));

        // The next join is left without an answer. The count stays at 1, which is the reply to
        // spectate_1.
        f.server.rooms().stallNextReply(devserver::RoomModule::Reply::join);
        w.send(Json{{"event", "room:join"}, {"roomId", room.toStdString()}, {"requestId", "spectate_2"}});
        f.settle(80);
        QCOMPARE(w.count("room:join:response"), 1);
    }

    void engineRoomsKeepPlaying() {
        RoomFixture f;
        f.server.rooms().setLiveRooms(3, 500, 100);
        const Reply listed = get(f.server, "/api/spectator/active-games");
        QCOMPARE(listed.body["data"].size(), 3u);
        int hidden = 0;
        // The comparison adds 1 for each room of game type 3, and exactly one of the three must
        // be.
        for (const Json& r : listed.body["data"]) hidden += r["roomConfig"]["gameType"] == 3;
        QCOMPARE(hidden, 1);
        const QString room = QString::fromStdString(str(listed.body["data"][0], "roomId"));
        // Each bot's move waits for the engine (real time), then for the pace
        // (the room clock): the clock moves on only to a paced move that is due,
        // never past a move limit while an engine still thinks.
        auto moves = [&] { return f.server.rooms().snapshotOf(room)["game"]["moveHistoryUCI"].size(); };
        QElapsedTimer waited;
        // Measured in real time, since the engine does not follow the room clock. After 60 s the
        // loop gives up and the check below fails, so a stuck engine cannot hang the test.
        waited.start();
        while (moves() < 2 && waited.elapsed() < 60000) {
            f.settle(50);
            // With the next event at 10300 and the clock at 10000, due is 300 and the clock moves
            // there. A negative value, or one above 500 such as a move limit, leaves the clock
            // alone and the loop settles again.
            const qint64 due = f.clock->nextDueMs() - f.clock->nowMs();
            if (due >= 0 && due <= 500) f.advance(due);
        }
        QVERIFY(moves() >= 2);
    }
};

QTEST_GUILESS_MAIN(RoomWatchTest)
#include "test_room_watch.moc"
