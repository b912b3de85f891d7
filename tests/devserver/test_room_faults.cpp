// The development server's fault scripts, each as a test client sees it:
// stalled and dropped replies, cut sockets, repeated and late broadcasts,
// wrongly typed fields, another room's events, replies without their ids and
// server errors.
#include "room_fixture.h"

using Reply = devserver::RoomModule::Reply;

class RoomFaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a reply kind with the event name its reply carries. The enum travels as an
    // int, which Qt's test tables store without registering a type, and is cast back in the test.
    void stalledRepliesComeOnRelease_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("event");
        QTest::newRow("join") << int(Reply::join) << "room:join:response";
        QTest::newRow("leave") << int(Reply::leave) << "room:leave:response";
        QTest::newRow("snapshot") << int(Reply::snapshot) << "room:snapshot:response";
        QTest::newRow("move") << int(Reply::move) << "room:move:response";
    }
    void stalledRepliesComeOnRelease() {
        QFETCH(int, kind);
        QFETCH(QString, event);
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb);
        f.server.rooms().stallNextReply(Reply(kind));
        // Setting up the game may already have recorded a reply of this kind, which would spoil
        // the zero count below.
        g.white->clear();
        ask(*g.white, Reply(kind), g);
        // A reply that was not held back gets 80 ms to show up. The open socket then tells a
        // stalled reply from a dropped one.
        RoomFixture::settle(80);
        QCOMPARE(g.white->count(event), 0);
        QVERIFY(g.white->isOpen());
        f.server.rooms().releaseStalled();
        QVERIFY(g.white->waitFor(event));
    }

    // Qt Test finds a test's table by the _data suffix, so this forwards to the other table and
    // both faults cover the same four kinds.
    void droppedRepliesCutTheSocket_data() { stalledRepliesComeOnRelease_data(); }
    void droppedRepliesCutTheSocket() {
        QFETCH(int, kind);
        QFETCH(QString, event);
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb);
        f.server.rooms().dropNextReply(Reply(kind));
        g.white->clear();
        ask(*g.white, Reply(kind), g);
        // The count is taken only after the socket has closed, when no reply can arrive any more.
        QVERIFY(RoomTestClient::waitUntil([&] { return !g.white->isOpen(); }, 5000));
        QCOMPARE(g.white->count(event), 0);
    }

    void droppedUserSeesTheSocketCut() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb);
        // No request is needed to trigger this one. Only the named user loses the connection; the
        // opponent stays connected.
        f.server.rooms().dropUser(g.black->userId());
        QVERIFY(RoomTestClient::waitUntil([&] { return !g.black->isOpen(); }, 5000));
        QVERIFY(g.white->isOpen());
    }

    void repeatedAndLateBroadcasts() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb);
        f.server.rooms().duplicateNextBroadcast(g.black->userId());
        QCOMPARE(f.move(*g.white, g, "h2e2")["ok"], true);
        QVERIFY(g.black->waitForCount("room:move:broadcast", 2));
        // Two copies have arrived by now; the pause gives a third one time to appear before the
        // exact count is checked.
        RoomFixture::settle(30);
        const auto twice = g.black->named("room:move:broadcast");
        QCOMPARE(twice.size(), 2);
        QCOMPARE(twice[0], twice[1]);
        // The repeat is tied to one user, so white sees its own move once.
        QCOMPARE(g.white->count("room:move:broadcast"), 1);

        // Held back, the next broadcast follows the one after it.
        f.server.rooms().delayNextBroadcast(g.white->userId());
        // Black's move is accepted and played on the server although white is not told yet. White
        // still has only the broadcast of h2e2.
        QCOMPARE(f.move(*g.black, g, "h7e7")["ok"], true);
        RoomFixture::settle(50);
        QCOMPARE(g.white->count("room:move:broadcast"), 1);
        // The server accepts this because its own game already holds h7e7. This broadcast then
        // releases the held one behind it.
        QCOMPARE(f.move(*g.white, g, "h0g2")["ok"], true);
        QVERIFY(g.white->waitForCount("room:move:broadcast", 3));
        const auto order = g.white->named("room:move:broadcast");
        // Index 0 is h2e2 from the first half of the test, so the swapped pair sits at 1 and 2.
        QCOMPARE(order[1]["uci"], "h0g2");
        QCOMPARE(order[2]["uci"], "h7e7");
    }

    void wronglyTypedField() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb);
        f.server.rooms().corruptNextField("room:move:broadcast", "nextToMove");
        QCOMPARE(f.move(*g.white, g, "h2e2")["ok"], true);
        QVERIFY(ca.waitFor("room:move:broadcast"));
        QVERIFY(cb.waitFor("room:move:broadcast"));
        // The test does not fix which member gets the damaged copy, so it counts over both
        // clients: exactly one must hold a number where a string belongs.
        int numbers = 0;
        for (RoomTestClient* c : {&ca, &cb}) numbers += c->named("room:move:broadcast").first()["nextToMove"].is_number();
        QCOMPARE(numbers, 1);
        // The fault is used up by one frame, so the next broadcast has its string back.
        f.move(*g.black, g, "h7e7");
        QVERIFY(ca.waitForCount("room:move:broadcast", 2));
        QVERIFY(ca.named("room:move:broadcast")[1]["nextToMove"].is_string());
    }

    void anotherRoomsEvents() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        auto& cc = f.client(f.user("c@x"));
        auto& cd = f.client(f.user("d@x"));
        const auto g1 = f.play(ca, cb);
        const auto g2 = f.play(cc, cd);
        // Only this one user is added to the second room's events; cb, the opponent in the first
        // room, must stay untouched.
        f.server.rooms().leakRoomTo(g2.roomId, ca.userId());
        QCOMPARE(f.move(*g2.white, g2, "b2e2")["ok"], true);
        auto foreign = ca.waitFor("room:move:broadcast");
        QVERIFY(foreign);
        QCOMPARE(QString::fromStdString(str(*foreign, "roomId")), g2.roomId);
        // Without this, the room id check above would not prove that the event is foreign.
        QVERIFY(g1.roomId != g2.roomId);
        QCOMPARE(cb.count("room:move:broadcast"), 0);
    }

    void repliesWithoutIds() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb);
        // This is a lasting switch rather than a one-time fault, so it covers both the move and
        // the snapshot request below.
        f.server.rooms().setOmitRequestIds(true);
        g.white->send(Json{{"event", "room:move:request"}, {"roomId", g.roomId.toStdString()},
                           {"gameId", g.gameId.toStdString()}, {"move", "h2e2"}, {"moveId", "move_1"}});
        auto ack = g.white->waitFor("room:move:response");
        QVERIFY(ack);
        QCOMPARE((*ack)["ok"], true);
        // The request carried move_1, yet the reply lacks it while still reporting success, so a
        // client has to match it by other means.
        QVERIFY(!ack->contains("moveId"));
        g.white->send(Json{{"event", "room:snapshot:request"}, {"roomId", g.roomId.toStdString()}, {"requestId", "snapshot_1"}});
        auto snap = g.white->waitFor("room:snapshot:response");
        QVERIFY(snap);
        QVERIFY(!snap->contains("requestId"));
        QVERIFY((*snap)["snapshot"].is_object());
    }

    void serverError() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        // The user has joined no room; a connected client is enough to receive the error.
        f.server.rooms().sendError(ca.userId(), "E_ROOM", "Room service unavailable");
        auto error = ca.waitFor("error");
        QVERIFY(error);
        QCOMPARE((*error)["code"], "E_ROOM");
        QCOMPARE((*error)["message"], "Room service unavailable");
    }

private:
    // Sends the request that provokes a reply of the given kind. For a move the client must be
    // white's and the game unplayed, since h2e2 is a white opening move. There is no default case,
    // so a new kind needs its own case here or nothing is sent.
    static void ask(RoomTestClient& c, Reply kind, const RoomFixture::Game& g) {
        const std::string room = g.roomId.toStdString();
        switch (kind) {
        case Reply::join:
            c.send(Json{{"event", "room:join"}, {"roomId", room}, {"requestId", "spectate_1"}});
            break;
        case Reply::leave:
            c.send(Json{{"event", "room:leave"}, {"roomId", room}, {"requestId", "leave_1"}});
            break;
        case Reply::snapshot:
            c.send(Json{{"event", "room:snapshot:request"}, {"roomId", room}, {"requestId", "snapshot_1"}});
            break;
        case Reply::move:
            c.send(Json{{"event", "room:move:request"}, {"roomId", room}, {"gameId", g.gameId.toStdString()},
                        {"move", "h2e2"}, {"moveId", "move_1"}});
            break;
        }
    }
};

QTEST_GUILESS_MAIN(RoomFaultsTest)
#include "test_room_faults.moc"
