// A player's socket dropping mid-game in the development server: the others
// are told with the forfeit instant, the absent clock keeps running, a return
// in time resumes the game with every move made meanwhile, and no return
// forfeits it.
#include "room_fixture.h"

// A drop is made with dropUser on the room module, and the 60000 ms of grace pass on the fixture's
// clock. One test returns within that time and plays on, the other lets it run out.
class RoomReconnectTest : public QObject {
    Q_OBJECT
private slots:
    void returnInTimeResumes() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        // The move limit of 120000 ms is longer than the 30000 + 31000 ms that pass below, so it
        // cannot end the game in place of the forfeit.
        const auto g = f.play(ca, cb, roomConfig(2, 300000, 2000, 120000));
        // White moves first so that it is Black's turn, and Black's clock is running, when Black
        // drops.
        QCOMPARE(f.move(*g.white, g, "h2e2")["ok"], true);
        const QString black = g.black->userId();
        const qint64 droppedAt = f.clock->nowMs();
        f.server.rooms().dropUser(black);

        auto gone = g.white->waitFor("room:player:disconnected");
        QVERIFY(gone);
        QCOMPARE((*gone)["userId"], black.toStdString());
        QCOMPARE((*gone)["forfeitAt"], droppedAt + 60000);
        auto countdown = g.white->waitFor("room:message:receive");
        QVERIFY(countdown);
        QCOMPARE((*countdown)["messageType"], "system");
        QCOMPARE((*countdown)["messageData"]["dataType"], "disconnect_countdown");
        QCOMPARE((*countdown)["messageData"]["remainingSeconds"], 60);

        // Black's clock runs while away: 30 s pass, then White waits for Black.
        f.advance(30000);
        const Json snapAway = f.server.rooms().snapshotOf(g.roomId);
        // The snapshot works out the time at the moment it is asked for: 300000 - 30000 leaves
        // 270000 ms, though Black has made no move.
        QCOMPARE(snapAway["game"]["timeRemaining"]["blackMs"], 300000 - 30000);

        RoomTestClient back(f.server, black);
        QVERIFY(back.open());
        // Read without waiting, so the welcome must have come by the time open() returns.
        const Json welcome = back.named("welcome").first();
        QCOMPARE(QString::fromStdString(str(welcome["activeRoom"], "roomId")), g.roomId);
        auto notice = back.waitFor("room:reconnect:notification");
        QVERIFY(notice);
        QCOMPARE(QString::fromStdString(str(*notice, "roomId")), g.roomId);
        QCOMPARE((*notice)["snapshot"]["game"]["moveHistoryUCI"], Json::array({"h2e2"}));
        auto returned = g.white->waitFor("room:player:reconnected");
        QVERIFY(returned);
        QCOMPARE((*returned)["userId"], black.toStdString());
        // The countdown was a room:message:receive as well, so the predicate looks for the message
        // by its dataType.
        QVERIFY(g.white->waitFor("room:message:receive", 5000,
                                 [](const Json& m) { return m["messageData"]["dataType"] == "reconnect_success"; }));
        // g.black is still the dropped client. Black's side is now heard through back.
        for (RoomTestClient* c : {g.white, &back}) {
            auto resumed = c->waitFor("room:game:resumed");
            QVERIFY(resumed);
            QCOMPARE(QString::fromStdString(str(*resumed, "gameId")), g.gameId);
            QCOMPARE((*resumed)["snapshot"]["game"]["moveHistoryUCI"], Json::array({"h2e2"}));
        }
        // 30000 + 31000 = 61000 ms since the drop, past the forfeit instant at 60000. No result
        // shows that the return cancelled it.
        f.advance(31000);
        QCOMPARE(g.white->count("room:game:result"), 0);
        QCOMPARE(back.count("room:game:result"), 0);
        // The new socket plays on.
        auto game = g;
        QCOMPARE(f.move(back, game, "h7e7")["ok"], true);
        // White's h2e2 was the first broadcast, so Black's reply is the second.
        QVERIFY(g.white->waitForCount("room:move:broadcast", 2));
    }

    void absenceForfeits() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        // With 600000 ms of base time and 120000 ms a move, neither clock can run out within the
        // 60000 ms of this test. Only the absence can end the game.
        const auto g = f.play(ca, cb, roomConfig(2, 600000, 2000, 120000));
        f.server.rooms().dropUser(g.white->userId());
        QVERIFY(g.black->waitFor("room:player:disconnected"));
        // 59999 + 1 ms brackets the forfeit: nothing is decided one millisecond early.
        f.advance(59999);
        QCOMPARE(g.black->count("room:game:result"), 0);
        f.advance(1);
        auto result = g.black->waitFor("room:game:result");
        QVERIFY(result);
        QCOMPARE((*result)["reason"], "disconnection");
        // White was the one dropped, so the win goes to Black.
        QCOMPARE((*result)["result"], "0-1");
    }
};

QTEST_GUILESS_MAIN(RoomReconnectTest)
#include "test_room_reconnect.moc"
