// Matchmaking in the development server: equal searches are paired through
// match-ready to play with snapshots in the room protocol's form, other
// searches are not, spectators are seated, and a search can be left.
#include "room_fixture.h"

// Each test builds its own RoomFixture, so it starts with fresh users, rooms and clock. The
// clients talk to the server in JSON events over their sockets. Waits that belong to the room
// protocol pass through f.advance, which moves the fixture's clock, so limits can be checked to
// the millisecond.
class RoomMatchmakingTest : public QObject {
    Q_OBJECT
private slots:
    // The first search waits alone as "finding". The second equal one is answered with the same
    // room id, and only then do both clients hear match_ready and, after the delay, playing.
    void equalSearchesArePaired() {
        RoomFixture f;
        // A rating set before the search gives the snapshot a known elo to show for a. For b the
        // test only asks that elo is an integer.
        f.server.auth().setRating(f.user("a@x"), 2, 2, 1333);
        // b has no display name: the others see the account's handle, never an empty name.
        const QString a = f.server.auth().userIdForEmail("a@x"), b = f.server.auth().addUser("b@x", "pw");
        auto& ca = f.client(a);
        auto& cb = f.client(b);

        const Json first = f.join(ca);
        QCOMPARE(first["ok"], true);
        QCOMPARE(first["role"], "player");
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test: "join_" further on in the id would not pass.
        QVERIFY(str(first, "requestId").rfind("join_", 0) == 0);
        QCOMPARE(first["snapshot"]["status"], "finding");
        const std::string roomId = str(first, "roomId");
        QVERIFY(!roomId.empty());
        QCOMPARE(first["snapshot"]["roomId"], roomId);

        const Json second = f.join(cb);
        QCOMPARE(second["ok"], true);
        QCOMPARE(second["roomId"], roomId);
        for (RoomTestClient* c : {&ca, &cb}) {
            auto ready = c->waitFor("room:update:state");
            QVERIFY(ready);
            QCOMPARE((*ready)["newStatus"], "match_ready");
            QCOMPARE((*ready)["roomId"], roomId);
            QCOMPARE((*ready)["players"].size(), 2u);
            QVERIFY((*ready)["timestamp"].is_number());
        }
        // 4999 + 1 ms brackets the delay of 5000 ms. One millisecond early the client still has
        // its single match_ready message, and the last millisecond starts the game.
        f.advance(4999);
        QCOMPARE(ca.count("room:update:state"), 1);
        f.advance(1);
        for (RoomTestClient* c : {&ca, &cb}) {
            // The match_ready message carries the same event name, so the predicate is needed to
            // pick the later "playing" one.
            auto playing = c->waitFor("room:update:state", 5000, [](const Json& m) { return m["newStatus"] == "playing"; });
            QVERIFY(playing);
            const Json& snap = (*playing)["roomSnapshot"];
            QCOMPARE(snap["roomId"], roomId);
            QCOMPARE(snap["status"], "playing");
            QCOMPARE(snap["room_config"], roomConfig());
            QCOMPARE(snap["spectatorCount"], 0);
            QCOMPARE(snap["players"].size(), 2u);
            // The test does not fix who gets which side. Gathering both colours and comparing the
            // set after the loop shows that they differ.
            QSet<std::string> colors;
            for (const auto& p : snap["players"]) {
                for (const char* key : {"odId", "username", "country", "color"}) QVERIFY2(p[key].is_string(), key);
                QVERIFY(p["elo"].is_number_integer());
                QCOMPARE(p["isBot"], false);
                // playerColors is keyed by odId and has to agree with the colour in the player's
                // own entry.
                QCOMPARE(snap["playerColors"][str(p, "odId")], p["color"]);
                colors.insert(str(p, "color"));
                if (p["odId"] == a.toStdString()) {
                    QCOMPARE(p["elo"], 1333);
                    QCOMPARE(p["username"], "a");
                } else {
                    QCOMPARE(p["username"], "b");
                }
            }
            QCOMPARE(colors, (QSet<std::string>{"w", "b"}));
            const Json& game = snap["game"];
            QVERIFY(!str(game, "gameId").empty());
            QCOMPARE(game["startFen"], pelvaroStartFen());
            QCOMPARE(game["currentFen"], pelvaroStartFen());
            // The clock has not moved since play began, so both sides still hold the full base
            // time, with no bonus added.
            QCOMPARE(game["timeRemaining"], (Json{{"whiteMs", 300000}, {"blackMs", 300000}}));
            QCOMPARE(game["moveHistoryUCI"], Json::array());
            // The id stands both beside the snapshot and inside it, and the two must be the same
            // game.
            QCOMPARE(str(*playing, "gameId"), str(game, "gameId"));
        }
    }

    // The rows share 2, 300000, 2000 and 60000, and each changes just one of them. "base time",
    // for example, has 600000 in place of 300000, so a failing row names the setting that was not
    // compared.
    void differentSearchesWait_data() {
        QTest::addColumn<int>("gameType");
        QTest::addColumn<qint64>("baseMs");
        QTest::addColumn<qint64>("bonusMs");
        QTest::addColumn<qint64>("limitMs");
        // The casts are needed because QtTest checks each value against its column's type, and a
        // plain literal would be an int.
        QTest::newRow("rule set") << 3 << qint64(300000) << qint64(2000) << qint64(60000);
        QTest::newRow("base time") << 2 << qint64(600000) << qint64(2000) << qint64(60000);
        QTest::newRow("bonus") << 2 << qint64(300000) << qint64(5000) << qint64(60000);
        QTest::newRow("move limit") << 2 << qint64(300000) << qint64(2000) << qint64(30000);
    }
    void differentSearchesWait() {
        QFETCH(int, gameType);
        QFETCH(qint64, baseMs);
        QFETCH(qint64, bonusMs);
        QFETCH(qint64, limitMs);
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const Json first = f.join(ca);
        // The second search is accepted like the first but gets a room of its own, where it waits
        // as well.
        const Json second = f.join(cb, roomConfig(gameType, baseMs, bonusMs, limitMs));
        QCOMPARE(second["ok"], true);
        QCOMPARE(second["snapshot"]["status"], "finding");
        QVERIFY(second["roomId"] != first["roomId"]);
        // 10000 ms is twice the delay from match_ready to playing, so a mistaken pair would have
        // shown itself by now. A count of 0 rules out match_ready too.
        f.advance(10000);
        QCOMPARE(ca.count("room:update:state"), 0);
        QCOMPARE(cb.count("room:update:state"), 0);
    }

    void onlyBothRuleSetsArePlayed() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        // Game type 1 is refused in the join response itself, with a text for the user, and no
        // waiting room is offered.
        const Json refused = f.join(ca, roomConfig(1));
        QCOMPARE(refused["ok"], false);
        QVERIFY(!str(refused, "message").empty());
    }

    void leftSearchesAreNotPaired() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const Json first = f.join(ca);
        ca.send(Json{{"event", "room:leave"}, {"roomId", first["roomId"]}, {"requestId", "leave_1"}});
        // Waiting for the answer makes sure the leave has been handled before b searches.
        // Otherwise b could still meet the open search and be paired.
        auto left = ca.waitFor("room:leave:response");
        QVERIFY(left);
        QCOMPARE((*left)["ok"], true);
        QCOMPARE((*left)["requestId"], "leave_1");
        const Json second = f.join(cb);
        QCOMPARE(second["snapshot"]["status"], "finding");
        // A count of 0 straight after the join would prove little, so a wrongly sent update gets
        // 30 ms to arrive first.
        RoomFixture::settle(30);
        QCOMPARE(cb.count("room:update:state"), 0);
    }

    // Joining with a roomId, instead of searching, asks for a seat in that room. With both player
    // seats taken, c comes in as a spectator.
    void spectatorsAreSeatedAndCounted() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        auto& cc = f.client(f.user("c@x"));
        const auto g = f.play(ca, cb);
        cc.send(Json{{"event", "room:join"}, {"roomId", g.roomId.toStdString()}, {"requestId", "spectate_1"}});
        auto watch = cc.waitFor("room:join:response");
        QVERIFY(watch);
        QCOMPARE((*watch)["ok"], true);
        QCOMPARE((*watch)["role"], "spectator");
        QCOMPARE((*watch)["requestId"], "spectate_1");
        // The count in the answer already includes the one who joined.
        QCOMPARE((*watch)["snapshot"]["spectatorCount"], 1);
        // The new count goes to both players and to the spectator who caused it.
        for (RoomTestClient* c : {&ca, &cb, &cc}) {
            auto count = c->waitFor("room:update:spectator_count");
            QVERIFY(count);
            QCOMPARE((*count)["spectatorCount"], 1);
            QCOMPARE(QString::fromStdString(str(*count, "roomId")), g.roomId);
        }
        cc.send(Json{{"event", "room:join"}, {"roomId", "room_404"}, {"requestId", "spectate_2"}});
        // The answer to spectate_1 has the same event name, so the requestId tells the two apart.
        auto missing = cc.waitFor("room:join:response", 5000, [](const Json& m) { return m["requestId"] == "spectate_2"; });
        QVERIFY(missing);
        QCOMPARE((*missing)["ok"], false);
        // On a refusal the role field carries the reason in place of a seat.
        QCOMPARE((*missing)["role"], "room_not_found");

        // Asking for the snapshot of an unknown room still brings an answer with the same
        // requestId, and its snapshot is null.
        cc.send(Json{{"event", "room:snapshot:request"}, {"roomId", "room_404"}, {"requestId", "snapshot_3"}});
        auto none = cc.waitFor("room:snapshot:response");
        QVERIFY(none);
        QVERIFY((*none)["snapshot"].is_null());
        QCOMPARE((*none)["requestId"], "snapshot_3");
    }

private:
    // Returned as Json so that both sides of QCOMPARE have the same type. The string lists ten
    // ranks of nine files, with White to move.
    static Json pelvaroStartFen() { return "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"; }
};

QTEST_GUILESS_MAIN(RoomMatchmakingTest)
#include "test_room_matchmaking.moc"
