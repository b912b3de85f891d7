// Games in the development server's rooms over real loopback sockets: moves
// checked by the rules and broadcast once to every member, mate and rated
// results, the analysis that follows, hidden identities that never leave the
// server, clocks and extensions, offers, chat and rematches.
#include "room_fixture.h"
#include "devserver/history_module.h"
#include "rules/position.h"
#include "test_env.h"

namespace {

// Red mates in three: the cannon takes the elephant on c9 behind the advisor.
const QStringList kMateLine = {"b2b4", "a9a8", "b4c4", "f9e8", "c4c9"};
// Red's a0 and a3 identities swapped: pieces the mate never moves.
const QString kDealt = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/R1P1P1P1P/1C5C1/9/PNBAKABNR";

// Field 0 is the board; in the hidden game field 6 is the layout of identities.
QStringList fenFields(const std::string& fen) { return QString::fromStdString(fen).split(' '); }

}  // namespace

// The fixture's play call decides who gets which colour, so tests go through g.white and g.black,
// and use ca or cb only where either player will do. Game time moves through f.advance, which lets
// clock limits be checked to the millisecond, while settle gives stray frames time to arrive
// before a test claims there were none.
class RoomGamesTest : public QObject {
    Q_OBJECT
private slots:
    // Both rule sets play the same five moves and differ only in the broadcast text. The hidden
    // game adds a letter for the moving piece, also when that piece moves again (b4c4c), and the
    // capturing move c4c9 adds one more.
    void scriptedMateIsRatedAndAnalysed_data() {
        QTest::addColumn<int>("gameType");
        QTest::addColumn<QStringList>("broadcast");
        QTest::newRow("xiangqi") << 2 << QStringList{"b2b4", "a9a8", "b4c4", "f9e8", "c4c9"};
        QTest::newRow("hidden") << 3 << QStringList{"b2b4c", "a9a8r", "b4c4c", "f9e8a", "c4c9cu"};
    }
    void scriptedMateIsRatedAndAnalysed() {
        QFETCH(int, gameType);
        QFETCH(QStringList, broadcast);
        RoomFixture f;
        const QString a = f.user("a@x"), b = f.user("b@x"), c = f.user("c@x");
        // Equal ratings make the result independent of who is given white: the winner gains 16 and
        // the loser drops 16, ending at 1516 and 1484.
        f.server.auth().setRating(a, gameType, 2, 1500);
        f.server.auth().setRating(b, gameType, 2, 1500);
        // The deal has to be fixed before play starts the game. It leaves the pieces of the mating
        // line with their usual identities, so the same moves work in both rule sets.
        if (gameType == 3) f.server.rooms().setNextHiddenLayout(kDealt);
        auto& ca = f.client(a);
        auto& cb = f.client(b);
        auto& cc = f.client(c);
        const auto g = f.play(ca, cb, roomConfig(gameType));
        QVERIFY(g.white && !g.gameId.isEmpty());

        // The spectator joins before the first move and so must receive the same five broadcasts
        // as the players.
        cc.send(Json{{"event", "room:join"}, {"roomId", g.roomId.toStdString()}, {"requestId", "spectate_1"}});
        const auto watch = cc.waitFor("room:join:response");
        QVERIFY(watch);
        QCOMPARE((*watch)["role"], "spectator");
        QCOMPARE((*watch)["ok"], true);
        // The player hears of the spectator as well, through a new count.
        QVERIFY(ca.waitFor("room:update:spectator_count", 5000, [](const Json& m) { return m["spectatorCount"] == 1; }));

        for (int i = 0; i < kMateLine.size(); ++i) {
            // White plays the even indexes (b2b4, b4c4, c4c9) and black the odd ones.
            RoomTestClient& mover = i % 2 == 0 ? *g.white : *g.black;
            const Json ack = f.move(mover, g, kMateLine[i]);
            QCOMPARE(ack["ok"], true);
            // The next move waits until all three members have this one, which keeps the frames in
            // step with the index.
            for (RoomTestClient* member : {g.white, g.black, &cc})
                QVERIFY2(member->waitForCount("room:move:broadcast", i + 1), qPrintable(kMateLine[i]));
        }
        // Gives a repeated broadcast time to arrive, so the exact count below proves that each
        // move was sent once.
        RoomFixture::settle(50);
        for (RoomTestClient* member : {g.white, g.black, &cc}) {
            const auto moves = member->named("room:move:broadcast");
            QCOMPARE(moves.size(), kMateLine.size());
            for (int i = 0; i < moves.size(); ++i) {
                QCOMPARE(QString::fromStdString(str(moves[i], "uci")), broadcast[i]);
                QCOMPARE(QString::fromStdString(str(moves[i], "roomId")), g.roomId);
                QCOMPARE(QString::fromStdString(str(moves[i], "gameId")), g.gameId);
                // After an even index black is next. That holds for the mating move too: index 4
                // still names "b".
                QCOMPARE(moves[i]["nextToMove"], i % 2 == 0 ? "b" : "w");
                QVERIFY(moves[i]["timeRemaining"]["whiteMs"].is_number());
            }
            // The last move takes black's elephant, written as a lower-case b, and the opening
            // move takes nothing, which is sent as null.
            QCOMPARE(moves.last()["capturedPieceInfo"], "b");
            QVERIFY(moves.first()["capturedPieceInfo"].is_null());

            const auto result = member->waitFor("room:game:result");
            QVERIFY(result);
            QCOMPARE((*result)["result"], "1-0");
            QCOMPARE((*result)["reason"], "checkmate");
            QCOMPARE((*result)["whiteEloChange"], 16);
            QCOMPARE((*result)["blackEloChange"], -16);
            // The new ratings travel as strings, while the changes above are numbers.
            QCOMPARE((*result)["whiteEloAfter"], "1516");
            QCOMPARE((*result)["blackEloAfter"], "1484");
        }
        for (RoomTestClient* member : {g.white, g.black, &cc})
            for (const auto& frame : member->frames()) {
                const std::string event = str(frame, "event");
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test; frames outside the room protocol are skipped.
                if (event.rfind("room:", 0) != 0) continue;
                // A room event must name its room, and moves and results must name their game too,
                // so that a client can sort out foreign or outdated ones.
                QVERIFY2(frame["roomId"].is_string(), frame.dump().c_str());
                if (event == "room:move:broadcast" || event == "room:game:result")
                    QCOMPARE(QString::fromStdString(str(frame, "gameId")), g.gameId);
            }
        // The stored ratings must agree with what the result frames announced.
        QCOMPARE(f.server.auth().rating(g.white->userId(), gameType, 2), 1516);
        QCOMPARE(f.server.auth().rating(g.black->userId(), gameType, 2), 1484);

        // Without the engine the breakdown comes at the deadline.
        if (testenv::fairyStockfishPath().isEmpty()) f.advance(2000);
        const auto analytic = ca.waitFor("room:game:analytic", 15000);
        QVERIFY(analytic);
        QCOMPARE(QString::fromStdString(str(*analytic, "gameId")), g.gameId);
        // Five moves were played, three by white and two by black.
        for (auto [side, moves] : {std::pair{"white", 3}, std::pair{"black", 2}}) {
            const Json& counts = (*analytic)["breakdown"][side]["counts"];
            int total = 0;
            // The class counts of a side must add up to its number of moves, so no move is left
            // out or counted twice.
            for (const auto& [cls, n] : counts.items()) total += n.get<int>();
            QCOMPARE(total, moves);
            // Both class names must be present for either side, whatever their counts.
            QVERIFY(counts.contains("Best Move") && counts.contains("Blunder"));
            QVERIFY((*analytic)["breakdown"][side]["accuracyPercent"].is_number());
        }

        if (gameType == 3) {
            // The dealt rows never travel; the public layout stands in for them.
            for (RoomTestClient* member : {g.white, g.black, &cc})
                for (const auto& frame : member->frames()) {
                    // The whole frame is searched as text, so a leak is found in whichever field
                    // it hides.
                    const std::string text = frame.dump();
                    // The swap makes both searched rows unique to the deal: the public layout has
                    // RNBAKABNR and P1P1P1P1P there, so a hit can only come from the real
                    // identities.
                    QVERIFY2(text.find("PNBAKABNR") == std::string::npos, text.c_str());
                    QVERIFY2(text.find("R1P1P1P1P") == std::string::npos, text.c_str());
                }
            const Json snap = f.server.rooms().snapshotOf(g.roomId);
            const QStringList fields = fenFields(snap["game"]["currentFen"].get<std::string>());
            // The six fields of an ordinary position are followed by the layout.
            QCOMPARE(fields.size(), 7);
            // White's back rank has not moved, so it shows only the king, with a U for each
            // face-down piece. Field 6 still ends in the standard row, although a0 was really
            // dealt a pawn.
            QVERIFY(fields[0].endsWith("/UUUUKUUUU"));
            QVERIFY(fields[6].endsWith("/RNBAKABNR"));
            QCOMPARE(QString::fromStdString(snap["game"]["startFen"].get<std::string>()),
                     QString::fromLatin1(pelvaro::kHiddenStartFen));
        }
    }

    // Each row breaks one rule. a6a5 is a sound step for black, but white is to move; a0a5 runs
    // into white's own pawn on a3; "zz" names no squares; a3a4 is a good opening move sent with
    // the wrong game id.
    void refusedMovesAreNotBroadcast_data() {
        QTest::addColumn<bool>("byWhite");
        QTest::addColumn<QString>("move");
        QTest::addColumn<bool>("oldGame");
        QTest::newRow("out of turn") << false << "a6a5" << false;
        QTest::newRow("illegal") << true << "a0a5" << false;
        QTest::newRow("malformed") << true << "zz" << false;
        QTest::newRow("old game") << true << "a3a4" << true;
    }
    void refusedMovesAreNotBroadcast() {
        QFETCH(bool, byWhite);
        QFETCH(QString, move);
        QFETCH(bool, oldGame);
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        auto g = f.play(ca, cb);
        // The room id stays right, so the refusal must come from the game id alone.
        if (oldGame) g.gameId = "game_0";
        const Json ack = f.move(byWhite ? *g.white : *g.black, g, move);
        QCOMPARE(ack["ok"], false);
        QVERIFY(!str(ack, "reason").empty());
        // The acknowledgement may overtake a wrong broadcast, so wait before counting none.
        RoomFixture::settle(50);
        QCOMPARE(ca.count("room:move:broadcast"), 0);
        QCOMPARE(cb.count("room:move:broadcast"), 0);
    }

    // The shorter of the two limits ends the game. In the first row 10 s per move runs out long
    // before the 300 s clock; in the second the 20 s clock runs out before the 60 s move limit.
    // The casts are needed because a value must have exactly its column's type.
    void clocksEndGamesByTimeOut_data() {
        QTest::addColumn<qint64>("baseMs");
        QTest::addColumn<qint64>("limitMs");
        QTest::addColumn<qint64>("idleMs");
        QTest::newRow("per-move limit") << qint64(300000) << qint64(10000) << qint64(10000);
        QTest::newRow("main clock") << qint64(20000) << qint64(60000) << qint64(20000);
    }
    void clocksEndGamesByTimeOut() {
        QFETCH(qint64, baseMs);
        QFETCH(qint64, limitMs);
        QFETCH(qint64, idleMs);
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb, roomConfig(2, baseMs, 2000, limitMs));
        // One millisecond before the limit the game must still be running.
        f.advance(idleMs - 1);
        QCOMPARE(ca.count("room:game:result"), 0);
        f.advance(1);
        const auto result = ca.waitFor("room:game:result");
        QVERIFY(result);
        QCOMPARE((*result)["reason"], "time_out");
        // Nobody has moved, so it is white's time that runs out and black wins.
        QCOMPARE((*result)["result"], "0-1");
    }

    void bonusIsAddedAfterEachMove() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb, roomConfig(2, 300000, 2000, 60000));
        // Seven seconds stay well inside the 60 s move limit, so only the main clock is affected.
        f.advance(7000);
        QCOMPARE(f.move(*g.white, g, "h2e2")["ok"], true);
        const auto moved = ca.waitFor("room:move:broadcast");
        QVERIFY(moved);
        // The time used comes off and the bonus goes on: 300000 - 7000 + 2000 = 295000. Black has
        // not been on move and keeps the full 300000.
        QCOMPARE((*moved)["timeRemaining"]["whiteMs"], 300000 - 7000 + 2000);
        QCOMPARE((*moved)["timeRemaining"]["blackMs"], 300000);
    }

    void extensionsRestartTheMoveTimerThreeTimes() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb, roomConfig(2, 300000, 2000, 10000));
        const QString white = g.white->userId();
        for (int i = 1; i <= 3; ++i) {
            // Without an extension the 10 s limit would end the game during the second wait. Three
            // waits make 24 s in total, still far from the 300 s main clock.
            f.advance(8000);
            RoomFixture::send(*g.white, "room:move_time:extend:request", g.roomId,
                              Json{{"gameId", g.gameId.toStdString()}, {"userId", white.toStdString()}, {"color", "w"}});
            // A granted extension is announced to both players, so the opponent can restart the
            // displayed timer as well.
            for (RoomTestClient* c : {g.white, g.black}) {
                QVERIFY(c->waitForCount("room:move_time:extend:response", i));
                const Json r = c->named("room:move_time:extend:response").last();
                QCOMPARE(r["ok"], true);
                QCOMPARE(r["data"]["userId"], white.toStdString());
                QCOMPARE(r["data"]["color"], "w");
                QCOMPARE(r["data"]["moveTimeRemainingMs"], 10000);
                // Three extensions are allowed, so the replies count down 2, 1, 0.
                QCOMPARE(r["data"]["extensionsRemaining"], 3 - i);
            }
        }
        QCOMPARE(ca.count("room:game:result"), 0);
        // The fourth request exceeds the allowance and must be refused with a message.
        RoomFixture::send(*g.white, "room:move_time:extend:request", g.roomId, Json{{"gameId", g.gameId.toStdString()}});
        QVERIFY(g.white->waitForCount("room:move_time:extend:response", 4));
        const Json refused = g.white->named("room:move_time:extend:response").last();
        QCOMPARE(refused["ok"], false);
        QVERIFY(!str(refused, "message").empty());
        // No time has passed since the third extension, so its full 10 s are still to run: 9999 ms
        // keep the game alive and one more ends it.
        f.advance(9999);
        QCOMPARE(ca.count("room:game:result"), 0);
        f.advance(1);
        const auto result = ca.waitFor("room:game:result");
        QVERIFY(result);
        QCOMPARE((*result)["reason"], "time_out");
    }

    void offersResignationAndRematch() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb);
        // These two names keep the colours of the first game for the whole test, even after the
        // rematch has swapped them.
        auto& w = *g.white;
        auto& b = *g.black;
        const std::string wid = w.userId().toStdString(), bid = b.userId().toStdString();

        RoomFixture::send(w, "room:draw:offer", g.roomId, Json{{"gameId", g.gameId.toStdString()}});
        auto offer = b.waitFor("room:draw:offer");
        QVERIFY(offer);
        QCOMPARE((*offer)["fromUserId"], wid);
        QCOMPARE((*offer)["type"], "request");
        RoomFixture::send(b, "room:draw:response", g.roomId, Json{{"gameId", g.gameId.toStdString()}, {"accepted", false}});
        // Offer and refusal share one event name, so the filter goes by type.
        auto reject = w.waitFor("room:draw:offer", 5000, [](const Json& m) { return m["type"] == "reject"; });
        QVERIFY(reject);
        QCOMPARE((*reject)["fromUserId"], bid);

        RoomFixture::send(b, "room:draw:offer", g.roomId, Json{{"gameId", g.gameId.toStdString()}});
        // White already holds the earlier reject under this event name; the filter makes sure a
        // fresh request is found.
        QVERIFY(w.waitFor("room:draw:offer", 5000, [](const Json& m) { return m["type"] == "request"; }));
        RoomFixture::send(w, "room:draw:response", g.roomId, Json{{"gameId", g.gameId.toStdString()}, {"accepted", true}});
        auto draw = b.waitFor("room:game:result");
        QVERIFY(draw);
        QCOMPARE((*draw)["result"], "1/2-1/2");
        QCOMPARE((*draw)["reason"], "draw_agreed");
        QCOMPARE((*draw)["whiteEloChange"], 0);

        // Declined, then accepted: the second game swaps the colours.
        RoomFixture::send(w, "room:new_game:request", g.roomId);
        auto asked = b.waitFor("room:new_game:request");
        QVERIFY(asked);
        QCOMPARE((*asked)["fromUserId"], wid);
        // Declining leaves the room usable: the same player may ask again below.
        RoomFixture::send(b, "room:new_game:response", g.roomId, Json{{"accepted", false}});
        auto declined = w.waitFor("room:new_game:response");
        QVERIFY(declined);
        QCOMPARE((*declined)["accepted"], false);
        QCOMPARE((*declined)["fromUserId"], bid);

        // Forgets the declined request and its answer, and the first game's "playing" state, which
        // would otherwise satisfy the waits below.
        w.clear();
        b.clear();
        RoomFixture::send(w, "room:new_game:request", g.roomId);
        QVERIFY(b.waitFor("room:new_game:request"));
        RoomFixture::send(b, "room:new_game:response", g.roomId, Json{{"accepted", true}});
        std::string newGameId;
        for (RoomTestClient* c : {&w, &b}) {
            auto accepted = c->waitFor("room:new_game:response");
            QVERIFY(accepted);
            QCOMPARE((*accepted)["accepted"], true);
            // Both players get the acceptance, the one who accepted included, and it names that
            // player in both copies.
            QCOMPARE((*accepted)["fromUserId"], bid);
            newGameId = str(*accepted, "gameId");
            QVERIFY(!newGameId.empty() && newGameId != g.gameId.toStdString());
            auto playing = c->waitFor("room:update:state", 5000, [](const Json& m) { return m["newStatus"] == "playing"; });
            QVERIFY(playing);
            // The state that follows must carry the id announced in the acceptance, so clients can
            // tie the two together.
            QCOMPARE((*playing)["roomSnapshot"]["game"]["gameId"], newGameId);
            QCOMPARE((*playing)["roomSnapshot"]["playerColors"][bid], "w");
            QCOMPARE((*playing)["roomSnapshot"]["playerColors"][wid], "b");
        }
        // The first game's id still names the room.
        w.send(Json{{"event", "room:snapshot:request"}, {"roomId", g.gameId.toStdString()}, {"requestId", "snapshot_9"}});
        auto snap = w.waitFor("room:snapshot:response");
        QVERIFY(snap);
        // The reply names the room by its own id, not by the game id it was asked with.
        QCOMPARE(QString::fromStdString(str((*snap)["snapshot"], "roomId")), g.roomId);
        QCOMPARE((*snap)["requestId"], "snapshot_9");

        // Moving in the old game is refused; the new one resigns.
        auto old = g;
        // In the new game b plays white and h2e2 would be a proper first move, so only the old
        // game id can cause the refusal.
        QCOMPARE(f.move(b, old, "h2e2")["ok"], false);
        RoomFixture::send(b, "room:resign:request", g.roomId, Json{{"gameId", newGameId}, {"userId", bid}});
        auto resigned = w.waitFor("room:game:result");
        QVERIFY(resigned);
        QCOMPARE((*resigned)["reason"], "resignation");
        // The player who resigns now has white, so the point goes to black.
        QCOMPARE((*resigned)["result"], "0-1");
        QCOMPARE((*resigned)["gameId"], newGameId);

        // Both games reach both players' histories, newest first, each from that player's side.
        const QList<Json> whiteGames = f.server.history().games(w.userId());
        const QList<Json> blackGames = f.server.history().games(b.userId());
        // Exactly two entries: the drawn game and the resigned one. The declined rematch leaves no
        // trace.
        QCOMPARE(whiteGames.size(), 2);
        QCOMPARE(blackGames.size(), 2);
        QCOMPARE(whiteGames[0]["game_id"], newGameId);
        QCOMPARE(whiteGames[0]["result"], "win");           // black (the first game's white) resigned
        QCOMPARE(whiteGames[0]["player_color"], "black");
        QCOMPARE(blackGames[0]["result"], "loss");
        // Index 1 is the older game, which ended in the agreed draw.
        QCOMPARE(whiteGames[1]["result"], "draw");
        QCOMPARE(whiteGames[1]["opponent"]["user_id"], bid);
    }

    void chatAndNetworkQualityReachTheOthers() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        auto& cc = f.client(f.user("c@x"));
        const auto g = f.play(ca, cb);
        // The spectator is in the room before anything is sent, so it counts among the receivers
        // of both kinds of message.
        cc.send(Json{{"event", "room:join"}, {"roomId", g.roomId.toStdString()}, {"requestId", "spectate_1"}});
        QVERIFY(cc.waitFor("room:join:response"));
        RoomFixture::send(ca, "room:message:request", g.roomId, Json{{"message", "tpl:hello"}});
        // Chat goes to the whole room, and the sender gets a copy too.
        for (RoomTestClient* c : {&ca, &cb, &cc}) {
            auto line = c->waitFor("room:message:receive");
            QVERIFY(line);
            QCOMPARE((*line)["messageType"], "chat");
            QCOMPARE((*line)["messageData"]["message"], "tpl:hello");
            QCOMPARE((*line)["messageData"]["userId"], ca.userId().toStdString());
            QCOMPARE((*line)["messageData"]["username"], "a");
            // The flag describes the sender, so it is false in the spectator's copy as well.
            QCOMPARE((*line)["messageData"]["isSpectator"], false);
            QVERIFY((*line)["messageData"]["timestamp"].is_number());
        }
        RoomFixture::send(cb, "network:quality", g.roomId, Json{{"status", "red"}, {"rtt", 900}});
        auto quality = ca.waitFor("network:quality");
        QVERIFY(quality);
        QCOMPARE((*quality)["userId"], cb.userId().toStdString());
        QCOMPARE((*quality)["status"], "red");
        QCOMPARE(QString::fromStdString(str(*quality, "roomId")), g.roomId);
        // Unlike chat, a quality report reaches the opponent and the spectator but not the player
        // it is about; the pause below gives a stray copy time to arrive.
        QVERIFY(cc.waitFor("network:quality"));
        RoomFixture::settle(30);
        QCOMPARE(cb.count("network:quality"), 0);
    }

    void leavingAGameInPlayResigns() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        auto& cb = f.client(f.user("b@x"));
        const auto g = f.play(ca, cb);
        // Leaving must do two things: confirm the request to black under its own id, and end the
        // game for white as if black had resigned.
        g.black->send(Json{{"event", "room:leave"}, {"roomId", g.roomId.toStdString()}, {"requestId", "leave_5"}});
        auto left = g.black->waitFor("room:leave:response");
        QVERIFY(left);
        QCOMPARE((*left)["ok"], true);
        QCOMPARE((*left)["requestId"], "leave_5");
        auto result = g.white->waitFor("room:game:result");
        QVERIFY(result);
        QCOMPARE((*result)["result"], "1-0");
        QCOMPARE((*result)["reason"], "resignation");
    }
};

QTEST_GUILESS_MAIN(RoomGamesTest)
#include "test_room_games.moc"
