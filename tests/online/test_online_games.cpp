// Whole games through the room client: two players find each other on the
// development server and play to mate in both rule sets, and a lone player
// gets the bot and plays it to a rated result.
#include "online/room_models.h"
#include "online/ws_transport.h"
#include "rules/position.h"
#include "services/ws_repo.h"

#include "online_fixture.h"

using namespace pelvaro;
using namespace online_test;

namespace {

// Red mates in three: the cannon takes the elephant on c9 behind the advisor.
const QStringList kMateLine = {"b2b4", "a9a8", "b4c4", "f9e8", "c4c9"};
// Red's a0 and a3 identities swapped: pieces the mate never moves.
const QString kDealt = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/R1P1P1P1P/1C5C1/9/PNBAKABNR";

// Looks through every snapshot recorded so far, not just the latest, so it stays true once one
// playing snapshot has arrived. A snapshot with the playing status but no game attached does not
// count, because the tests read colours and game ids right after this.
bool isPlaying(const StreamRecorder& r) {
    return std::any_of(r.snapshots.begin(), r.snapshots.end(),
                       [](const RoomSnapshot& s) { return s.status == RoomStatus::playing && s.game; });
}

}  // namespace

class OnlineGamesTest : public QObject {
    Q_OBJECT
private slots:
    // Both rows send the same five moves from kMateLine. Only the text the server broadcasts back
    // differs, so the column holds what the players should receive, not what they send.
    void twoPlayersPlayToMate_data() {
        QTest::addColumn<int>("gameType");
        QTest::addColumn<QStringList>("broadcast");
        QTest::newRow("xiangqi") << 2 << kMateLine;
        // Every move of the hidden-piece game carries the letter it reveals.
        QTest::newRow("hidden") << 3 << QStringList{"b2b4c", "a9a8r", "b4c4c", "f9e8a", "c4c9cu"};
    }
    void twoPlayersPlayToMate() {
        QFETCH(int, gameType);
        QFETCH(QStringList, broadcast);
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto& b = f.player("b@x");
        // Equal ratings make the expected Elo figures the same whichever player is given Red: the
        // winner gains 16 and ends on 1516, the loser drops 16 and ends on 1484.
        for (const auto& p : {a.userId, b.userId}) f.server.auth().setRating(p, gameType, 2, 1500);
        // The layout is fixed before either player searches, so the letters revealed in the hidden
        // game can be compared exactly with the broadcast column.
        if (gameType == 3) f.server.rooms().setNextHiddenLayout(kDealt);
        auto ta = f.transport(a);
        auto tb = f.transport(b);
        // The recorders are attached before the first search, because the checks below read the
        // first room state and the full list of moves. One attached later could miss the
        // beginning.
        StreamRecorder sa(*ta), sb(*tb);

        const RoomConfig config{gameVariantFromId(gameType), TimeMode::blitz, 300000, 2000, 60000};
        const auto ja = ta->findMatch(config);
        QVERIFY(finishes(ja));
        const auto jb = tb->findMatch(config);
        QVERIFY(finishes(jb));
        QVERIFY(ja.result().ok && jb.result().ok);
        QCOMPARE(ta->roomId(), tb->roomId());
        QTRY_VERIFY(!sa.roomStates.isEmpty());
        QCOMPARE(sa.roomStates.first().status, RoomStatus::matchReady);
        QCOMPARE(a.repo->pingProfile(), WsPingProfile::onlineGame);

        // Moving the server's rooms forward by hand takes the match from matchReady to playing, so
        // the test does not have to sit through the countdown.
        f.advanceRooms(5000);
        QTRY_VERIFY(isPlaying(sa) && isPlaying(sb));
        // The game id is tested for presence before the comparison, since two empty optionals
        // would compare equal and hide a game that never started. The colours are checked in the
        // same way.
        QVERIFY(ta->gameId() && ta->gameId() == tb->gameId());
        QVERIFY(ta->myColor() && tb->myColor() && ta->myColor() != tb->myColor());
        // The server decides who plays which colour, so the two transports are sorted by role
        // here. Black's recorder is picked along with them because only that one will hold the
        // duplicated broadcast. If ta is "w", then white is ta, black is tb and blackStreams is
        // sb.
        WsTransport* white = ta->myColor() == std::optional<QString>("w") ? ta.get() : tb.get();
        WsTransport* black = white == ta.get() ? tb.get() : ta.get();
        StreamRecorder& blackStreams = black == ta.get() ? sa : sb;
        const QString blackUser = *black->myUserId();
        QCOMPARE(sa.snapshots.last().roomConfig, config);

        // The first broadcast reaches Black twice: both copies are passed on.
        f.server.rooms().duplicateNextBroadcast(blackUser);
        // Even indexes are Red's moves and odd ones Black's, so the fifth move, index 4, is Red's
        // mate. Waiting for each acknowledgement keeps the moves in order, as the next sender may
        // only move once the previous move has been accepted.
        for (int i = 0; i < kMateLine.size(); ++i) {
            const auto ack = (i % 2 == 0 ? white : black)->sendMove(kMateLine[i]);
            QVERIFY(finishes(ack));
            QVERIFY2(ack.result().ok, qPrintable(ack.result().reason.value_or(kMateLine[i])));
        }
        QTRY_COMPARE(sa.results.size(), 1);
        QTRY_COMPARE(sb.results.size(), 1);
        // Five moves plus one repeat give Black six entries, with the repeat directly behind the
        // first.
        QCOMPARE(blackStreams.moves.size(), kMateLine.size() + 1);
        QCOMPARE(blackStreams.moves[0], blackStreams.moves[1]);
        for (StreamRecorder* r : {&sa, &sb}) {
            // Works on a copy so that dropping Black's repeated entry leaves the recorder alone.
            // Without the removal every later index would be off by one, and both the text and the
            // side to move would be compared with the wrong row.
            QList<MoveBroadcast> moves = r->moves;
            if (r == &blackStreams) moves.removeAt(1);
            QCOMPARE(moves.size(), broadcast.size());
            for (int i = 0; i < moves.size(); ++i) {
                QCOMPARE(moves[i].uci, broadcast[i]);
                QCOMPARE(moves[i].nextToMove, QString(i % 2 == 0 ? "b" : "w"));
                QCOMPARE(moves[i].roomId, ta->roomId());
                QVERIFY(moves[i].timeRemaining);
            }
            // The mating capture lands on c9, where both the usual setup and kDealt have the
            // letter "b" as the third piece of the top rank.
            QCOMPARE(moves.last().capturedPieceInfo, std::optional<QString>("b"));
            const RoomGameResult& result = r->results.first();
            QCOMPARE(result.result, QString("1-0"));
            QCOMPARE(result.reason, TerminationReason::checkmate);
            QCOMPARE(result.eloChangeFor("w"), std::optional(16));
            QCOMPARE(result.eloChangeFor("b"), std::optional(-16));
            QCOMPARE(result.eloAfterFor("w"), std::optional(1516));
            QCOMPARE(result.eloAfterFor("b"), std::optional(1484));
        }
        // The game's end gives the heartbeat back.
        QCOMPARE(a.repo->pingProfile(), WsPingProfile::general);
        QCOMPARE(b.repo->pingProfile(), WsPingProfile::general);
    }

    void lonePlayerPlaysTheBot() {
        OnlineFixture f;
        // The bot is due after the same 5000 that the rooms are advanced by below, so a single
        // step is enough to bring it in.
        f.server.rooms().setBotAfterMs(5000);
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        const auto search = t->findMatch(RoomConfig{});
        QVERIFY(finishes(search));
        // The search answers at once with a room that is still finding an opponent. The later
        // change to matchReady comes through the room state stream instead, which is why the two
        // are read from different places.
        QCOMPARE(search.result().snapshot->status, RoomStatus::finding);
        f.advanceRooms(5000);
        QTRY_VERIFY(!streams.roomStates.isEmpty());
        const auto& ready = streams.roomStates.first();
        QCOMPARE(ready.status, RoomStatus::matchReady);
        QCOMPARE(std::count_if(ready.players.begin(), ready.players.end(), [](const RoomPlayer& p) { return p.isBot; }),
                 1);
        f.advanceRooms(5000);
        QTRY_VERIFY(isPlaying(streams));
        const QString me = *t->myColor();

        // Legal moves of our own rules, a few of each side; then resign.
        Position pos(false, false);
        int seen = 0;
        // Each pass consumes exactly one broadcast, whoever made the move, and only the player's
        // own accepted moves count towards the three. As White the loop ends with seen at 5 (own
        // moves at 0, 2 and 4), as Black with seen at 6.
        for (int myMoves = 0; myMoves < 3;) {
            const bool myTurn = (seen % 2 == 0) == (me == "w");
            if (myTurn) {
                const auto legal = pos.legalMovesWith({std::nullopt, false, true});
                QVERIFY(!legal.empty());
                // Taking the index modulo the number of legal moves varies the choice from turn to
                // turn but keeps it repeatable for the same position.
                const auto ack = t->sendMove(QString::fromStdString(legal[seen % legal.size()].coordinateText()));
                QVERIFY(finishes(ack));
                QVERIFY(ack.result().ok);
                ++myMoves;
            }
            QVERIFY2(QTest::qWaitFor([&] { return streams.moves.size() > seen; }, 20000), "no move came");
            const QString uci = streams.moves[seen++].uci;
            // The local position advances only from broadcasts, including the player's own moves,
            // so it cannot run ahead of the server. A broadcast that matches none of the legal
            // moves leaves applied false and fails with the move's text.
            bool applied = false;
            for (const auto& m : pos.legalMovesWith({std::nullopt, false, true}))
                if (QString::fromStdString(m.coordinateText()) == uci) applied = pos.makeMove(m);
            QVERIFY2(applied, qPrintable(uci));
        }
        QVERIFY(finishes(t->resign()));
        QTRY_COMPARE(streams.results.size(), 1);
        const RoomGameResult& result = streams.results.first();
        QCOMPARE(result.reason, TerminationReason::resignation);
        // The side that resigns loses, so a resigning White gives "0-1". Only the sign of the
        // rating change is checked below, since the bot's rating is not fixed by this test.
        QCOMPARE(result.result, QString(me == "w" ? "0-1" : "1-0"));
        QVERIFY(result.whiteEloChange && result.blackEloChange);
        QVERIFY(*result.eloChangeFor(me) < 0);
        QVERIFY(result.eloAfterFor("w") && result.eloAfterFor("b"));
    }
};

QTEST_GUILESS_MAIN(OnlineGamesTest)
#include "test_online_games.moc"
