// A lone player in the development server gets a bot after the delay; the
// bot plays fairy-stockfish's legal moves in both rule sets, declines draws
// and accepts rematches.
#include "room_fixture.h"
#include "rules/position.h"
#include "rules/square.h"
#include "test_env.h"

namespace {

// Our rules' position after the broadcast moves, to judge the bot's.
bool isLegal(pelvaro::Position& pos, const QString& text) {
    // A square takes two characters, so "b2b4" splits into b2 and b4, and whatever follows the
    // fourth character is ignored.
    const auto from = pelvaro::parseAlgebraicSquare(text.mid(0, 2).toStdString()).index();
    const auto to = pelvaro::parseAlgebraicSquare(text.mid(2, 2).toStdString()).index();
    const auto piece = pos.board().at(from);
    // A match is also played on pos, so the caller's position follows the game and the next call
    // judges from there. An empty origin or an unknown target returns false and leaves pos as it
    // was.
    for (const auto& m : pos.legalMovesFrom(from))
        if (m.to == to && piece) return pos.makeMove(m, piece->hiddenType);
    return false;
}

}  // namespace

class RoomBotTest : public QObject {
    Q_OBJECT
private slots:
    void lonePlayerPlaysTheBot_data() {
        QTest::addColumn<int>("gameType");
        QTest::newRow("xiangqi") << 2;
        QTest::newRow("hidden") << 3;
    }
    void lonePlayerPlaysTheBot() {
        REQUIRE_ENGINE_OR_SKIP();
        QFETCH(int, gameType);
        RoomFixture f;
        // Set before the join, so the 5000 ms delay already applies when the player starts to
        // wait. The two advances below bracket it: nothing at 4999 ms, match_ready at 5000.
        f.server.rooms().setBotAfterMs(5000);
        const QString a = f.user("a@x");
        auto& ca = f.client(a);
        const Json joined = f.join(ca, roomConfig(gameType));
        QCOMPARE(joined["snapshot"]["status"], "finding");
        f.advance(4999);
        QCOMPARE(ca.count("room:update:state"), 0);
        f.advance(1);
        auto ready = ca.waitFor("room:update:state");
        QVERIFY(ready);
        QCOMPARE((*ready)["newStatus"], "match_ready");
        int bots = 0;
        // Each comparison adds 0 or 1, so the sum is the number of bots among the players.
        for (const auto& p : (*ready)["players"]) bots += p["isBot"] == true;
        QCOMPARE(bots, 1);
        f.advance(5000);
        auto playing = ca.waitFor("room:update:state", 5000, [](const Json& m) { return m["newStatus"] == "playing"; });
        QVERIFY(playing);
        const std::string myColor = (*playing)["roomSnapshot"]["playerColors"][a.toStdString()];
        // The bot has no test client, so both client slots hold the human's. The side to play
        // comes from myColor, never from the slot.
        RoomFixture::Game g{QString::fromStdString(str(*playing, "roomId")),
                            QString::fromStdString(str((*playing)["roomSnapshot"]["game"], "gameId")), &ca, &ca};

        // An out-of-turn move is refused while the bot is to move.
        if (myColor == "b") {
            // For black a6a5 is an ordinary pawn step, so only the turn can be wrong: white, here
            // the bot, moves first.
            const Json early = f.move(ca, g, "a6a5");
            QCOMPARE(early["ok"], false);
            QVERIFY(!str(early, "reason").empty());
        }

        pelvaro::Position pos(gameType == 3, false);
        // The public start FEN gives its first six fields and the server's real layout becomes the
        // seventh. The local position thus knows the identities that isLegal passes to makeMove.
        if (gameType == 3) pos.loadFen(f.server.rooms().realLayoutOf(g.roomId).prepend(
                               QString::fromLatin1(pelvaro::kHiddenStartFen).section(' ', 0, 5) + ' ').toStdString(), true);
        // Counts the broadcasts already consumed, the player's own included, so an even value
        // means white is to move.
        int seen = 0;
        for (int turn = 0; turn < 8; ++turn) {
            // With seen at 1 and myColor "b", both sides are false and equal, so it is the
            // player's turn.
            const bool mine = (seen % 2 == 0) == (myColor == "w");
            if (mine) {
                const auto moves = pos.legalMovesWith({std::nullopt, false, true});
                QVERIFY(!moves.empty());
                // The modulo keeps the index in range when few moves are left: turn 6 with 4 moves
                // takes index 2.
                const QString text = QString::fromStdString(moves[turn % moves.size()].coordinateText());
                QCOMPARE(f.move(ca, g, text)["ok"], true);
            }
            QVERIFY2(ca.waitForCount("room:move:broadcast", seen + 1, 20000), "the bot did not move");
            const Json b = ca.named("room:move:broadcast")[seen++];
            const QString uci = QString::fromStdString(str(b, "uci"));
            if (gameType == 3) QVERIFY2(uci.size() >= 5, qPrintable(uci));
            // The first four characters are the squares; the hidden game's extra letters are cut
            // off. This call also advances pos, so it must run once for each broadcast.
            QVERIFY2(isLegal(pos, uci.left(4)), qPrintable(uci));
            if (ca.count("room:game:result")) break;
        }

        // Draws are declined; resigning ends the game; a rematch is accepted.
        if (!ca.count("room:game:result")) {
            RoomFixture::send(ca, "room:draw:offer", g.roomId, Json{{"gameId", g.gameId.toStdString()}});
            // The refusal comes back under the offer's own event name; only its type field tells
            // them apart.
            auto reject = ca.waitFor("room:draw:offer");
            QVERIFY(reject);
            QCOMPARE((*reject)["type"], "reject");
            RoomFixture::send(ca, "room:resign:request", g.roomId, Json{{"gameId", g.gameId.toStdString()}});
        }
        auto result = ca.waitFor("room:game:result");
        QVERIFY(result);
        RoomFixture::send(ca, "room:new_game:request", g.roomId);
        auto again = ca.waitFor("room:new_game:response");
        QVERIFY(again);
        QCOMPARE((*again)["accepted"], true);
        // The first game also sent a "playing" state, so the filter asks for the rematch's game id
        // as well.
        auto second = ca.waitFor("room:update:state", 5000, [&](const Json& m) {
            return m["newStatus"] == "playing" && m["roomSnapshot"]["game"]["gameId"] == (*again)["gameId"];
        });
        QVERIFY(second);
        QVERIFY((*second)["roomSnapshot"]["playerColors"][a.toStdString()] != myColor);
    }

    // The bot delay is never set here, and a full minute of waiting must bring no state change.
    void noBotWhenTurnedOff() {
        RoomFixture f;
        auto& ca = f.client(f.user("a@x"));
        f.join(ca);
        f.advance(60000);
        QCOMPARE(ca.count("room:update:state"), 0);
    }
};

QTEST_GUILESS_MAIN(RoomBotTest)
#include "test_room_bot.moc"
