// The online game controller driven event by event: its phases, snapshots,
// turn, clocks and move timer, extensions, network quality, the reconnect
// window, matchmaking, the rating update and the restore of an active room.
// The socket, where one is needed, is the development server's; the online
// clock is manual, so the two-minute window runs in no time.
#include "online/active_room_restorer.h"
#include "online/v2_controller.h"
// The account layer after the online one: it defines what online play reaches.
#include "account/account_providers.h"
#include "account/current_user.h"
#include "account/stored_profile.h"
#include "account/user_storage.h"
#include "shell/route_table.h"

#include "controller_fixture.h"

using namespace pelvaro;
using namespace controller_test;

namespace {

// The user's id in tests that run without signing in; snapshotJson spells the same id out in its
// players and colours, so the two must change together. Tests that sign in take w.userId instead,
// since the controller tells its own seat from the opponent's by this id.
const QString kMe = QStringLiteral("me");

// Names room r1, the room the broadcasts and the network reports below also carry. A test about
// another room has to build its own event.
RoomStateUpdate roomState(RoomStatus status) { return RoomStateUpdate{status, QStringLiteral("r1"), {}, std::nullopt}; }

// A move as the room reports it. The next argument is the side to move afterwards, so a move by
// white passes "b". The clock figures are fixed at 290000 and 295000 ms and replace whatever the
// controller had counted down, so a test that sends a broadcast must not expect its earlier clock
// values to survive.
MoveBroadcast broadcast(const QString& uci, const QString& next, std::optional<QString> captured = std::nullopt) {
    MoveBroadcast m;
    m.uci = uci;
    m.nextToMove = next;
    m.timeRemaining = TimeRemaining{290000, 295000};
    m.roomId = QStringLiteral("r1");
    m.capturedPieceInfo = std::move(captured);
    return m;
}

// A notice that comes through the chat channel but concerns the opponent's connection. The sender
// is always "opp", so it is never taken for an event of the user's own seat.
RoomChatMessage systemNotice(const QString& dataType, std::optional<int> remaining) {
    RoomChatMessage m;
    m.userId = QStringLiteral("opp");
    m.messageType = QStringLiteral("system");
    m.dataType = dataType;
    m.remainingSeconds = remaining;
    return m;
}

// The snapshot in its wire form, for tests that go through the JSON reader rather than a ready
// RoomSnapshot. The position "x w" is no real board: just its side-to-move field has meaning here.
// The opponent is sent without a username, which the reader has to accept.
Json snapshotJson(const QString& roomId, const QStringList& moves) {
    Json history = Json::array();
    for (const auto& m : moves) history.push_back(m.toStdString());
    return Json{{"roomId", roomId.toStdString()},
                {"status", "playing"},
                {"room_config", RoomConfig{}.toJson()},
                {"players", Json::array({Json{{"odId", "me"}, {"username", "me"}}, Json{{"odId", "opp"}}})},
                {"playerColors", Json{{"me", "w"}, {"opp", "b"}}},
                {"game",
                 {{"gameId", "g1"},
                  {"currentFen", "x w"},
                  {"timeRemaining", {{"whiteMs", 1000}, {"blackMs", 1000}}},
                  {"moveHistoryUCI", history}}}};
}

// Brings the controller into a phase through the room's own events.
void reach(V2Controller& c, GamePhase phase) {
    // Each case uses an event that leads to its phase from a fresh controller. A new phase needs a
    // case here, as the transition test starts from every value of the enum and first checks that
    // it got there.
    switch (phase) {
    case GamePhase::idle: c._onRoomStateUpdate(roomState(RoomStatus::closed)); break;
    case GamePhase::matching: c._onRoomStateUpdate(roomState(RoomStatus::finding)); break;
    case GamePhase::ready: c._onRoomStateUpdate(roomState(RoomStatus::matchReady)); break;
    case GamePhase::playing: c._processSnapshot(snapshotOf(kMe, RoomStatus::playing)); break;
    // The game is started before it is ended, so that the ended phase has a room and a game behind
    // it, as after real play, and not just the phase value.
    case GamePhase::ended:
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing));
        c._onRoomStateUpdate(roomState(RoomStatus::ended));
        break;
    }
}

// A profile stored on the device, with two ratings.
UserProfile storedProfile(const QString& id) {
    // Both entries share time type 2 and differ in the game type, so an update that matched on the
    // time type alone would hit the wrong one. The order counts too: the rating test finds the
    // untouched entry by its index, 0 for game type 2 and 1 for game type 3.
    UserProfile p;
    p.id = id;
    p.username = QStringLiteral("me");
    p.email = QStringLiteral("me@x");
    ProfileRating blitz;
    blitz.gameTypeId = 2;
    blitz.timeTypeId = 2;
    blitz.elo = 1400;
    ProfileRating hidden;
    hidden.gameTypeId = 3;
    hidden.timeTypeId = 2;
    hidden.elo = 1300;
    p.ratings = QList<ProfileRating>{blitz, hidden};
    return p;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data feeds the rows to the slot
// of the same name. Each test builds its own World, so no state passes between them. Most call
// initialize first, because events before the user is known are dropped; then they call the
// controller's handlers directly and read the state back. Waiting macros and settle appear where a
// socket, a request or background work has to catch up.
class V2ControllerTest : public QObject {
    Q_OBJECT
private slots:
    // ---- Phases and snapshots ----

    void phaseTransitions_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("to");
        // The phase each trigger must lead to, with no mention of where it started: the target
        // depends on the event alone. An ended room can therefore go straight back to playing, and
        // a closed one can be found again.
        const QList<QPair<QString, GamePhase>> triggers{{"state finding", GamePhase::matching},
                                                        {"state matchReady", GamePhase::ready},
                                                        {"state playing", GamePhase::playing},
                                                        {"state ended", GamePhase::ended},
                                                        {"state closed", GamePhase::idle},
                                                        {"snapshot finding", GamePhase::matching},
                                                        {"snapshot matchReady", GamePhase::ready},
                                                        {"snapshot playing", GamePhase::playing},
                                                        {"snapshot ended", GamePhase::ended},
                                                        {"snapshot closed", GamePhase::idle},
                                                        {"result", GamePhase::ended}};
        // Crosses every starting phase with the eleven triggers. With the five phases that reach
        // handles this gives 55 rows, each named after its start and its trigger, for example
        // "idle / state finding".
        for (const GamePhase from : enumValues<GamePhase>())
            for (const auto& [trigger, to] : triggers)
                QTest::newRow(qPrintable(enumName(from) + " / " + trigger)) << int(from) << trigger << int(to);
    }
    void phaseTransitions() {
        QFETCH(int, from);
        QFETCH(QString, trigger);
        QFETCH(int, to);
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        reach(c, GamePhase(from));
        // Checks the starting phase before the trigger fires, so a failed set-up is not mistaken
        // for a wrong transition.
        QCOMPARE(int(w.state().phase), from);
        // Takes the text after the first space, so "snapshot ended" gives "ended". The row
        // "result" has no such part, and its branch below does not use the status at all.
        const RoomStatus status = enumFromName(trigger.section(' ', 1), RoomStatus::playing);
        if (trigger.startsWith("state"))
            c._onRoomStateUpdate(roomState(status));
        else if (trigger.startsWith("snapshot"))
            c._processSnapshot(snapshotOf(kMe, status));
        else
            c._onGameResult(RoomGameResult{});
        QCOMPARE(int(w.state().phase), to);
        // The clock must run in play and stand still once the game has ended or the room is
        // closed. For matching and ready nothing is asserted about it.
        if (GamePhase(to) == GamePhase::playing) QVERIFY(c.isClockRunning());
        if (GamePhase(to) == GamePhase::ended || GamePhase(to) == GamePhase::idle) QVERIFY(!c.isClockRunning());
        // Closing the room has to drop both ids, also when it comes in the middle of a game; an id
        // left behind would tie later events to a room that is gone.
        if (trigger == "state closed") QVERIFY(!w.state().roomId && !w.state().gameId);
    }

    // What a snapshot keeps depends on its game id. For the same id, the extension count, the
    // revealed pieces and the analysis stay while the pending request flags go. For a new id all
    // of these start afresh. The test fills each of them first, since an empty state could not
    // show the difference.
    void snapshotsOfTheSameAndOfANewGame() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        // As the room sends it: the snapshot with the update that starts play.
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing));
        // The snapshot and this update both say that play is on. Together they must count as one
        // start, or each game would be reported twice.
        c._onRoomStateUpdate(roomState(RoomStatus::playing));
        QCOMPARE(w.eventNames().count("game_start"), 1);
        // The last figure is the number of extensions left, so my count falls from 3 to 1. The
        // later checks rely on a value that differs from the starting 3.
        c._onMoveTimeExtensionUpdate(MoveTimeExtensionUpdate{kMe, "w", 30000, 1});
        // This move has a sixth character, so its captured piece is recorded: "xr" is kept as "r"
        // under the whole move text "c4c9cu".
        c._onMoveBroadcast(broadcast("c4c9cu", "b", "xr"));
        c._onMoveBroadcast(broadcast("h9g7c", "w", "n"));  // five characters: nothing revealed
        // A draw event without a type counts as an offer.
        c._onDrawUpdate(RoomRequestEvent{"opp", std::nullopt, std::nullopt});
        c._onGameAnalysis(Json{{"breakdown", {{"white", 91}, {"black", 88}}}});
        c._onRoomStateUpdate(roomState(RoomStatus::playing));  // play goes on: no new start
        QCOMPARE(w.state().extensionsRemaining, 1);
        QCOMPARE(w.eventNames().count("game_start"), 1);
        QCOMPARE(w.state().revealedPieces, (QMap<QString, QString>{{"c4c9cu", "r"}}));
        QVERIFY(w.state().hasPendingDrawOffer && w.state().analysisBreakdown);

        // The same game id g1, now with the moves the broadcasts already brought, as after a
        // resync during play.
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing, {"c4c9cu", "h9g7c"}));
        const OnlineGameState same = w.state();
        QCOMPARE(same.extensionsRemaining, 1);
        QCOMPARE(same.revealedPieces.size(), 1);
        QVERIFY(same.analysisBreakdown);
        QVERIFY(!same.hasPendingDrawOffer);  // the request flags go with every snapshot
        // The snapshot leaves the move timer at 60000 ms, not at the 30000 ms that the extension
        // event gave earlier.
        QCOMPARE(same.moveTimeRemainingMs, std::optional<qint64>(60000));

        // The result comes before the new game's snapshot so that there is something to clear: the
        // next checks want neither the old result nor the old analysis in g2.
        c._onGameResult(RoomGameResult{});
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing, {}, "g2"));
        const OnlineGameState next = w.state();
        QCOMPARE(next.gameId, std::optional<QString>("g2"));
        QCOMPARE(next.extensionsRemaining, 3);
        QVERIFY(next.revealedPieces.isEmpty());
        QVERIFY(!next.result && !next.analysisBreakdown);
        QVERIFY(next.moveHistory.isEmpty());
    }

    // A snapshot may say that play is on and yet carry no game. The state then keeps its game id,
    // position and clock figures but loses the move list and the turn, while the transport drops
    // its game id and keeps the room. The two game ids can therefore differ, and one must not be
    // read in place of the other.
    void snapshotWithoutAGameKeepsThePositionAndClearsTheTransportGame() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing, {"b2e2"}));
        RoomSnapshot bare = snapshotOf(kMe, RoomStatus::playing);
        // Takes away just the game part, so that any change in the state comes from its absence
        // and not from another field.
        bare.game.reset();
        c._processSnapshot(bare);
        QVERIFY(w.state().moveHistory.isEmpty());
        QCOMPARE(w.state().gameId, std::optional<QString>("g1"));
        QVERIFY(w.state().currentFen && w.state().timeRemaining);
        QVERIFY(!w.state().isMyTurn);
        QVERIFY(!c.transport()->gameId());
        QCOMPARE(c.transport()->roomId(), std::optional<QString>("r1"));
    }

    void aRepeatedBroadcastIsIgnored() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing));
        int changes = 0;
        // Starts counting after the snapshot, so the total of 1 below is the first broadcast
        // alone. The repeat must not even notify listeners, let alone add a second move to the
        // history.
        auto sub = w.c->listen(v2ControllerProvider, [&](const OnlineGameState&) { ++changes; });
        c._onMoveBroadcast(broadcast("b2e2", "b"));
        c._onMoveBroadcast(broadcast("b2e2", "b"));
        QCOMPARE(w.state().moveHistory, QStringList{"b2e2"});
        QCOMPARE(changes, 1);
        // The broadcast named "b" as next and the user plays white, so the turn has passed on.
        QCOMPARE(w.state().isMyTurn, false);
        QCOMPARE(w.state().timeRemaining, std::optional<TimeRemaining>(TimeRemaining{290000, 295000}));
    }

    // Two sources for the turn. With moves in the history their number decides and the position
    // text is ignored: after four moves white is to move, although the text says b. With no moves
    // the text's second field decides, and if it is missing the turn is not given to the user.
    void turnFromTheSnapshot_data() {
        QTest::addColumn<QString>("myColor");
        QTest::addColumn<int>("moves");
        QTest::addColumn<QString>("fen");
        QTest::addColumn<bool>("myTurn");
        QTest::newRow("four moves, w") << "w" << 4 << "x b" << true;
        QTest::newRow("five moves, w") << "w" << 5 << "x w" << false;
        QTest::newRow("five moves, b") << "b" << 5 << "x w" << true;
        QTest::newRow("no moves, fen w") << "w" << 0 << "rnbakabnr/9 w - - 0 1" << true;
        QTest::newRow("no moves, fen b") << "w" << 0 << "rnbakabnr/9 b - - 0 1" << false;
        QTest::newRow("no moves, fen without a side") << "w" << 0 << "rnbakabnr/9" << false;
    }
    void turnFromTheSnapshot() {
        QFETCH(QString, myColor);
        QFETCH(int, moves);
        QFETCH(QString, fen);
        QFETCH(bool, myTurn);
        World w{accountProviders()};
        w.initialize();
        QStringList history;
        // The same move over and over will do, because just the length of the list matters here. A
        // snapshot's history is taken as it comes, without the check for repeats that broadcasts
        // go through.
        for (int i = 0; i < moves; ++i) history << QStringLiteral("a0a1");
        RoomSnapshot s = snapshotOf(kMe, RoomStatus::playing, history, "g1", myColor);
        s.game->currentFen = fen;
        w.controller()._processSnapshot(s);
        QCOMPARE(w.state().isMyTurn, myTurn);
        QCOMPARE(w.state().myColor, std::optional<QString>(myColor));
        QCOMPARE(w.state().opponent->color, std::optional<QString>(myColor == "w" ? "b" : "w"));
    }

    // Without initialize the controller does not know which seat is the user's, so it can work out
    // neither colour nor turn. The whole state is compared with a fresh one, which catches any
    // field set too early.
    void aSnapshotBeforeTheUserIsKnownChangesNothing() {
        World w{accountProviders()};
        w.controller()._processSnapshot(snapshotOf(kMe, RoomStatus::playing));
        QCOMPARE(w.state(), OnlineGameState{});
    }

    // ---- Clocks, move timer, extensions ----

    void aTickChargesTheSideToMove_data() {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("after");
        // The clock is charged for the time that passed: 1000 - 250 = 750. With 100 ms left the
        // same charge would give -150, and the result must stop at 0.
        QTest::newRow("1,000 ms") << qint64(1000) << qint64(750);
        QTest::newRow("100 ms") << qint64(100) << qint64(0);
    }
    void aTickChargesTheSideToMove() {
        QFETCH(qint64, left);
        QFETCH(qint64, after);
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        RoomSnapshot s = snapshotOf(kMe, RoomStatus::playing);
        s.game->timeRemaining = TimeRemaining{left, 5000};
        c._processSnapshot(s);
        QVERIFY(w.state().isMyTurn);
        // Stopping comes before the advance, because a running timer would fire during those 250
        // ms and split the charge into several ticks. The charge is measured from the clock's
        // start, so the single tick still takes the full 250 ms.
        c._stopClock();  // one tick by hand, 250 ms after the start
        w.clock->advance(250);
        c._onClockTick();
        // Only white, the side to move, is charged; black keeps its 5000 ms. The move timer falls
        // by the same 250 ms.
        QCOMPARE(w.state().timeRemaining, std::optional<TimeRemaining>(TimeRemaining{after, 5000}));
        QCOMPARE(w.state().moveTimeRemainingMs, std::optional<qint64>(60000 - 250));
    }

    // The time of an outage is left out, not charged later in one piece. After 100 ms of play,
    // 3000 ms offline and another 100 ms of play the clock reads 299800; charging the gap would
    // give 296800. The moment of the last charge therefore has to move forward on reconnecting.
    void noTimeIsChargedWhileReconnecting() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing));
        w.clock->advance(100);
        QCOMPARE(w.state().timeRemaining->whiteMs, 299900);
        c._handleConnectionLost();
        w.clock->advance(3000);
        QCOMPARE(w.state().timeRemaining->whiteMs, 299900);
        c._onConnectionStateChanged(TransportConnectionState::connected);
        w.clock->advance(100);
        QCOMPARE(w.state().timeRemaining->whiteMs, 299800);
    }

    // While a move waits for the room's answer, neither the game clock nor the move timer runs.
    // This needs a real connection, so that the server can hold its reply back and keep the move
    // open. When the answer is a refusal the clock goes on, again without charging the wait.
    void noTimeIsChargedWhileMyMoveIsInFlight() {
        World w{accountProviders()};
        w.signIn();
        QVERIFY(w.connect());
        w.initialize();
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(w.userId, RoomStatus::playing));
        w.server.rooms().stallNextReply(devserver::RoomModule::Reply::move);
        const auto move = c.makeMove("b0c2");
        // The mark must be set as soon as makeMove returns, before the event loop runs, or the
        // advance that follows would still be charged.
        QVERIFY(c.isMoveInFlight());
        w.clock->advance(3000);
        QCOMPARE(w.state().timeRemaining->whiteMs, 300000);
        QCOMPARE(w.state().moveTimeRemainingMs, std::optional<qint64>(60000));
        // Waits until the request has reached the server, so that there is a held reply to let go.
        QTRY_COMPARE(w.received("room:move:request").size(), 1);
        w.server.rooms().releaseStalled();  // the room does not exist: refused
        QTRY_VERIFY(move.isFinished());
        QCOMPARE(move.result(), false);
        QCOMPARE(w.state().statusMessage, std::optional<QString>("Room not found"));
        w.clock->advance(100);
        // 100 ms after the refusal the clock has lost just those 100 ms; the 3000 ms of waiting do
        // not come back as one late charge.
        QCOMPARE(w.state().timeRemaining->whiteMs, 299900);

        // The failure's text goes with the next move.
        const auto again = c.makeMove("b0c2");
        // The text is cleared inside the call itself, before the room can answer. That is why it
        // can be seen empty here and filled again once the second refusal is in.
        QVERIFY(!w.state().statusMessage);
        QTRY_VERIFY(again.isFinished());
        QCOMPARE(w.state().statusMessage, std::optional<QString>("Room not found"));

        // The failure's text goes with the next move broadcast.
        c._onMoveBroadcast(broadcast("h9g7", "w"));
        QVERIFY(!w.state().statusMessage);
    }

    void theMoveTimeWarning_data() {
        QTest::addColumn<qint64>("moveTime");
        QTest::addColumn<int>("extensions");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("raised");
        // The clock ticks after 100 ms, so 10100 becomes exactly 10000 and raises the warning,
        // while 10101 becomes 10001 and does not. The limit itself is included.
        QTest::newRow("exactly 10,000 ms") << qint64(10100) << 3 << qint64(60000) << true;
        QTest::newRow("10,001 ms") << qint64(10101) << 3 << qint64(60000) << false;
        QTest::newRow("no extension left") << qint64(10100) << 0 << qint64(60000) << false;
        QTest::newRow("no move limit") << qint64(10100) << 3 << qint64(0) << false;
    }
    // The warning needs three things at once: at most 10000 ms left for the move, an extension
    // still to spend, and a game with a move limit. Each row breaks one of them, except the first.
    void theMoveTimeWarning() {
        QFETCH(qint64, moveTime);
        QFETCH(int, extensions);
        QFETCH(qint64, limit);
        QFETCH(bool, raised);
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        RoomConfig config;
        config.moveTimeLimitMs = limit;
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing, {}, "g1", "w", config));
        // The server's own figures (for the other player: my count stays).
        c._onMoveTimeExtensionUpdate(MoveTimeExtensionUpdate{"opp", "b", moveTime, 1});
        QCOMPARE(w.state().extensionsRemaining, 3);
        // A second event, this time naming my seat, is needed to bring my count to 0, as events
        // for the other player leave it alone.
        if (extensions == 0) c._onMoveTimeExtensionUpdate(MoveTimeExtensionUpdate{kMe, "w", moveTime, 0});
        w.clock->advance(100);
        QCOMPARE(w.state().showMoveTimeWarning, raised);
        // With a limit of 0 the move timer does not run, so the figure from the server stays as it
        // was even though 100 ms have passed.
        QCOMPARE(w.state().moveTimeRemainingMs, std::optional<qint64>(limit ? moveTime - 100 : moveTime));
        if (!raised) return;

        // Once per move: not again after a dismissal, again in my next move.
        c.dismissMoveTimeWarning();
        QVERIFY(!w.state().showMoveTimeWarning);
        // About 8000 ms are left now, well under the threshold, so only the memory of the
        // dismissal keeps the warning away.
        w.clock->advance(2000);
        QVERIFY(!w.state().showMoveTimeWarning);
        // My move and the opponent's reply make a new turn of mine, which allows the warning
        // again. The extension event then puts the timer back to 10100 ms, so that the next 100 ms
        // reach the threshold.
        c._onMoveBroadcast(broadcast("b0c2", "b"));
        c._onMoveBroadcast(broadcast("h9g7", "w"));
        c._onMoveTimeExtensionUpdate(MoveTimeExtensionUpdate{"opp", "b", 10100, std::nullopt});
        w.clock->advance(100);
        QVERIFY(w.state().showMoveTimeWarning);
    }

    // The count is taken down when the request is made, not when it is answered, and one request
    // may be open at a time. The server's silence frees the mark after 5 s but gives nothing back.
    // With the count at 0 a further request is turned down on the device, so the server sees three
    // requests and no fourth.
    void threeExtensionsAndNoFourth() {
        World w{accountProviders()};
        w.signIn();
        QVERIFY(w.connect());
        w.initialize();
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(w.userId, RoomStatus::playing));
        for (int left = 2; left >= 0; --left) {
            c.requestMoveTimeExtension();
            QCOMPARE(w.state().extensionsRemaining, left);
            QVERIFY(w.state().isExtensionPending);
            c.requestMoveTimeExtension();  // one at a time
            QCOMPARE(w.state().extensionsRemaining, left);
            // Lets the request go out to the server before the clock moves on; the number of
            // requests received is checked at the end.
            settle();
            // No answer and no move: the mark clears after 5 s, the count stays.
            w.clock->advance(4999);
            QVERIFY(w.state().isExtensionPending);
            w.clock->advance(1);
            QVERIFY(!w.state().isExtensionPending);
        }
        c.requestMoveTimeExtension();
        QCOMPARE(w.state().extensionsRemaining, 0);
        QVERIFY(!w.state().isExtensionPending);
        settle();
        QCOMPARE(w.received("room:move_time:extend:request").size(), 3);

        // A move before the 5 s leaves the mark to the server's events.
        c._onMoveTimeExtensionUpdate(MoveTimeExtensionUpdate{w.userId, "w", 60000, 1});
        c.requestMoveTimeExtension();
        settle();
        c._onMoveBroadcast(broadcast("b0c2", "b"));
        c._onMoveBroadcast(broadcast("h9g7", "w"));
        QVERIFY(!w.state().isExtensionPending);
    }

    // Nobody is signed in, so there is no socket to send on. The extension taken at the request
    // then has to return to the count and the mark has to clear, or the player would pay for a
    // request that never left. Giving it back may need a later turn of the event loop, hence the
    // wait.
    void anExtensionThatCannotBeSentIsGivenBack() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing));
        c.requestMoveTimeExtension();
        QTRY_COMPARE(w.state().extensionsRemaining, 3);
        QVERIFY(!w.state().isExtensionPending);
    }

    // The device may notice that time is up but must not end the game; the server's result does
    // that. From 150 ms, ticks of 100 ms leave 50, then 0, then 0 twice more. The timeout is thus
    // seen on three of the four ticks, and each report is ignored while the phase stays playing.
    void theLocalTimeoutIsReportedUntilTheServerEndsTheGame() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        RoomSnapshot s = snapshotOf(kMe, RoomStatus::playing);
        s.game->timeRemaining = TimeRemaining{150, 5000};
        c._processSnapshot(s);
        LogLines logs;
        w.clock->advance(400);
        QCOMPARE(w.state().timeRemaining->whiteMs, 0);
        QCOMPARE(w.state().phase, GamePhase::playing);
        QCOMPARE(logs.count("White timeout detected locally"), 3);
        QCOMPARE(logs.count("reportGameEnd(tw) ignored"), 3);
        c._onGameResult(RoomGameResult{"0-1", TerminationReason::timeOut});
        // After the result the clock has stopped, so four more ticks' worth of time adds no line
        // to the log.
        w.clock->advance(400);
        QCOMPARE(logs.count("White timeout detected locally"), 3);
    }

    // ---- Network quality ----

    void myConnectionQualityIsReported_data() {
        QTest::addColumn<qint64>("rtt");
        QTest::addColumn<QString>("sent");
        // Reports begin at a round trip of 2000 ms as yellow and turn red at 3000 ms, both limits
        // included. Below that nothing is sent.
        QTest::newRow("1,999 ms") << qint64(1999) << QString();
        QTest::newRow("2,000 ms") << qint64(2000)
                                  << R"({"event":"network:quality","roomId":"r1","status":"yellow","rtt":2000})";
        QTest::newRow("3,000 ms") << qint64(3000)
                                  << R"({"event":"network:quality","roomId":"r1","status":"red","rtt":3000})";
    }
    void myConnectionQualityIsReported() {
        QFETCH(qint64, rtt);
        QFETCH(QString, sent);
        World w{accountProviders()};
        w.signIn();
        QVERIFY(w.connect());
        w.initialize();
        V2Controller& c = w.controller();
        // A slow sample before there is a room has no room id to report under and must send
        // nothing. If it did, the count of one message below would be two.
        c._onPingSample(WsPingSample{0, rtt});  // no room yet
        c._processSnapshot(snapshotOf(w.userId, RoomStatus::playing));
        c._onPingSample(WsPingSample{0, rtt});
        // A fixed pause, because the first row expects silence and there is no arrival to wait
        // for.
        settle(50);
        const auto got = w.received("network:quality");
        if (sent.isEmpty()) {
            QVERIFY(got.isEmpty());
        } else {
            QCOMPARE(got.size(), 1);
            // Compares the whole text, so the order of the keys counts as well as their values.
            QCOMPARE(QString::fromStdString(got.first().dump()), sent);
        }
    }

    // A weak report is shown for 10 s from the latest one and then disappears by itself. With a
    // second report after 5 s it stays until 15 s after the first. A green report removes the
    // entry at once instead of storing "green".
    void anotherPlayersWeakConnectionIsHeldTenSeconds() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing));
        auto quality = [&](const char* status, Json room = "r1") {
            Json m{{"event", "network:quality"}, {"userId", "opp"}, {"status", status}};
            // Passing nullptr leaves the roomId key out altogether, which is how a report naming
            // no room is made.
            if (!room.is_null()) m["roomId"] = room;
            c._onRawMessage(m);
        };
        // A user without an entry gives an empty string, so the empty comparisons below mean that
        // the entry is gone.
        auto shown = [&] { return w.state().networkStatusByUser.value("opp"); };
        quality("red");
        QCOMPARE(shown(), QString("red"));
        w.clock->advance(9999);
        QCOMPARE(shown(), QString("red"));
        w.clock->advance(1);
        QCOMPARE(shown(), QString());

        // Held from the last report.
        quality("red");
        w.clock->advance(5000);
        quality("red");
        w.clock->advance(9999);
        QCOMPARE(shown(), QString("red"));
        w.clock->advance(1);
        QCOMPARE(shown(), QString());

        quality("yellow");
        quality("green");
        QVERIFY(w.state().networkStatusByUser.isEmpty());

        quality("red", "r2");  // another room's report on the shared socket
        QVERIFY(w.state().networkStatusByUser.isEmpty());
        quality("red", nullptr);  // a report naming no room
        QCOMPARE(shown(), QString("red"));
        // A report without a status changes nothing: the red from the line before stays.
        c._onRawMessage(Json{{"event", "network:quality"}, {"userId", "opp"}});
        QCOMPARE(shown(), QString("red"));
    }

    // ---- Opponent's connection and the reconnect window ----

    void theOpponentsDisconnectCountdown() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing));
        // Without a number of seconds the countdown falls back to 60 s.
        c._onChatMessage(systemNotice("disconnect_countdown", std::nullopt));
        // The manual clock has not moved since the notice, so the deadline can be compared to the
        // exact millisecond. It is kept both in the state and on the opponent's entry, and the two
        // have to agree.
        const qint64 expected = w.clock->nowMs() + 60000;
        QCOMPARE(w.state().opponentForfeitAt, std::optional<qint64>(expected));
        QVERIFY(w.state().opponentDisconnected && w.state().opponent->isDisconnected);
        QCOMPARE(w.state().opponent->forfeitAt, std::optional<qint64>(expected));
        // A later notice replaces the deadline, here with a nearer one: 20 s from now instead of
        // 60.
        c._onChatMessage(systemNotice("disconnect_countdown", 20));
        QCOMPARE(w.state().opponentForfeitAt, std::optional<qint64>(w.clock->nowMs() + 20000));
        c._onChatMessage(systemNotice("reconnect_success", std::nullopt));
        QVERIFY(!w.state().opponentDisconnected && !w.state().opponentForfeitAt);
        QVERIFY(!w.state().opponent->forfeitAt);
        QVERIFY(w.state().chatMessages.isEmpty());  // notices never enter the chat
        // My own seat's events change nothing.
        c._onPlayerConnection(PlayerConnectionEvent{kMe, false, 5});
        QVERIFY(!w.state().opponentDisconnected);
    }

    // The user's own message joins the list but is not counted as unread, so three messages leave
    // a count of two.
    void chatCountsOthersMessagesOnly() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        RoomChatMessage mine;
        mine.userId = kMe;
        RoomChatMessage theirs;
        theirs.userId = "opp";
        c._onChatMessage(theirs);
        c._onChatMessage(mine);
        c._onChatMessage(theirs);
        QCOMPARE(w.state().chatMessages.size(), 3);
        QCOMPARE(w.state().unreadChatCount, 2);
        c.markChatRead();
        QCOMPARE(w.state().unreadChatCount, 0);
    }

    // The window lasts 120 s and ticks once a second, and each fifth tick asks the server's health
    // address. Tick 120 ends the window with an error instead of checking again, which leaves 23
    // checks. Requests travel over a real connection, so their arrival is waited for, while the
    // manual clock decides when they are sent.
    void theWindowGivesUpAfterTwoMinutesWithAHealthCheckEveryFifthTick() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing));
        const qint64 start = w.clock->nowMs();
        c._onConnectionStateChanged(TransportConnectionState::disconnected);
        QVERIFY(c.isCountdownRunning());
        QVERIFY(w.state().isReconnecting);
        QCOMPARE(w.state().reconnectDeadlineMs, std::optional<qint64>(start + 120000));
        auto checks = [&] { return int(w.server.requestsTo("/health").size()); };
        w.advanceSeconds(4);
        QCOMPARE(checks(), 0);
        w.advanceSeconds(1);
        QTRY_COMPARE(checks(), 1);
        w.advanceSeconds(4);
        QCOMPARE(checks(), 1);
        // The window's own state changes do not move its deadline.
        c._onConnectionStateChanged(TransportConnectionState::reconnecting);
        c._onConnectionStateChanged(TransportConnectionState::disconnected);
        QCOMPARE(w.state().reconnectDeadlineMs, std::optional<qint64>(start + 120000));
        w.advanceSeconds(1);
        QTRY_COMPARE(checks(), 2);
        // Goes from second 10 to second 119, one step short of the deadline, so that the next
        // second alone brings the timeout.
        for (int second = 10; second < 119; ++second) w.advanceSeconds(1, 1);
        QVERIFY(!w.state().errorCode);
        w.advanceSeconds(1);
        QCOMPARE(w.state().errorCode, std::optional<QString>("reconnect_timeout"));
        QVERIFY(!w.state().isReconnecting);
        QVERIFY(!c.isCountdownRunning());
        QTRY_COMPARE(checks(), 23);  // ticks 5, 10, … 115
    }

    // Once the game is over a lost connection is not reported as a disconnect. The notice appears
    // at once, but the countdown starts 15 s later and only if the connection has not come back;
    // during those seconds the transport may still recover by itself.
    void aLostConnectionAfterTheGameShowsTheNoticeOnly() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        reach(c, GamePhase::ended);
        c._onRawMessage(Json{{"event", "network_error"}, {"type", "pong_timeout"}});
        QCOMPARE(w.state().statusMessage, std::optional<QString>(V2Controller::reconnectingText()));
        QVERIFY(w.state().isReconnecting);
        QVERIFY(!w.eventNames().contains("socket_disconnect"));
        QVERIFY(!c.isCountdownRunning());
        w.clock->advance(14999);
        QVERIFY(!c.isCountdownRunning());
        w.clock->advance(1);
        QVERIFY(c.isCountdownRunning());
    }

    // Repeated errors within one outage give one disconnect event. Each error starts the 15 s
    // fallback anew: with errors at 0 and 10 s the countdown begins at 25 s, not at 15. Being
    // connected again closes the outage, so the next error counts as a second one.
    void oneDisconnectEventPerOutage() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        reach(c, GamePhase::playing);
        c._onRawMessage(Json{{"event", "network_error"}, {"type", "connection_lost"}});
        w.clock->advance(10000);
        c._onRawMessage(Json{{"event", "network_error"}, {"type", "connection_lost"}});  // re-arms the fallback
        QCOMPARE(w.eventNames().count("socket_disconnect"), 1);
        // The text is compared as a whole, so a new field, another order or another wording in
        // this event fails here.
        QCOMPARE(QString::fromStdString(w.lastEvent("socket_disconnect")->dump()),
                 QString(R"({"network_type":"connection_lost","disconnect_type":"unexpected_retrying",)"
                         R"("app_lifecycle":"resumed","game_phase":"playing","retry_attempted":1})"));
        w.clock->advance(14999);
        QVERIFY(!c.isCountdownRunning());
        w.clock->advance(1);
        QVERIFY(c.isCountdownRunning());
        c._onConnectionStateChanged(TransportConnectionState::connected);
        c._onRawMessage(Json{{"event", "network_error"}, {"type", "pong_timeout"}});
        QCOMPARE(w.eventNames().count("socket_disconnect"), 2);
        // Nothing from the background.
        c._onConnectionStateChanged(TransportConnectionState::connected);
        c.onAppLifecycleChanged(AppLifecycleState::paused);
        c._onRawMessage(Json{{"event", "network_error"}, {"type", "pong_timeout"}});
        QCOMPARE(w.eventNames().count("socket_disconnect"), 2);
    }

    // Several rooms can share the socket, so a resumed game must be matched by its room id before
    // its snapshot is used. Both events carry the same two moves, and just the one for r1 may fill
    // the history.
    void resumedEventsOfOtherRoomsAreLeftAlone() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        reach(c, GamePhase::playing);
        c._onRawMessage(Json{{"event", "room:game:resumed"},
                             {"roomId", "r2"},
                             {"gameId", "g9"},
                             {"snapshot", snapshotJson("r2", {"b2e2", "h9g7"})}});
        QVERIFY(w.state().moveHistory.isEmpty());
        QCOMPARE(w.state().roomId, std::optional<QString>("r1"));
        c._onRawMessage(Json{{"event", "room:game:resumed"},
                             {"roomId", "r1"},
                             {"gameId", "g1"},
                             {"snapshot", snapshotJson("r1", {"b2e2", "h9g7"})}});
        QCOMPARE(w.state().moveHistory, (QStringList{"b2e2", "h9g7"}));
    }

    // The heartbeat stops while the app is hidden, inactive or paused and starts again on
    // resuming, with a profile that suits the phase: general while a match is being found this
    // way, onlineGame during play. activeTimerCount tells whether it runs.
    void theHeartbeatFollowsTheApp() {
        World w{accountProviders()};
        w.signIn();
        QVERIFY(w.connect());
        w.initialize();
        V2Controller& c = w.controller();
        WsRepo& repo = w.repo();
        QCOMPARE(repo.activeTimerCount(), 1);
        c._onRoomStateUpdate(roomState(RoomStatus::finding));
        c.onAppLifecycleChanged(AppLifecycleState::hidden);
        QCOMPARE(repo.activeTimerCount(), 0);
        c.onAppLifecycleChanged(AppLifecycleState::resumed);
        QCOMPARE(repo.activeTimerCount(), 1);
        QCOMPARE(repo.pingProfile(), WsPingProfile::general);
        c._processSnapshot(snapshotOf(w.userId, RoomStatus::playing));
        c.onAppLifecycleChanged(AppLifecycleState::inactive);
        QCOMPARE(repo.activeTimerCount(), 0);
        c.onAppLifecycleChanged(AppLifecycleState::resumed);
        QCOMPARE(repo.pingProfile(), WsPingProfile::onlineGame);
        // Disposal never leaves the heartbeat paused, nor a timer behind.
        c.onAppLifecycleChanged(AppLifecycleState::paused);
        QCOMPARE(repo.activeTimerCount(), 0);
        // Holds the repository and the clock on their own, so that both can still be asked once
        // the controller is gone.
        auto repoHeld = w.c->read(wsRepositoryProvider);
        auto clock = w.clock;
        w.c->invalidate(v2ControllerProvider);
        QCOMPARE(repoHeld->activeTimerCount(), 1);
        // The heartbeat that goes on is not among the manual clock's pending timers, so a zero
        // here means that the controller has left no tick, fallback or hold timer behind.
        QCOMPARE(clock->pendingCount(), 0);
    }

    // ---- Start, resume and matchmaking ----

    void aResumeWhoseSocketStaysDownTimesOut() {
        // Nobody signs in, so the socket cannot come up and the resume waits out its full 5 s
        // before it reports a timeout. The phase ends as idle, although the placeholder said that
        // a game was being played.
        World w{accountProviders()};
        QVERIFY(w.store->setString("game_playing", "{}"));
        RoomSnapshot placeholder;
        placeholder.roomId = "r1";
        placeholder.status = RoomStatus::playing;
        w.initialize(placeholder, true);
        // Lets the start run up to its wait before the clock is moved; time that passes earlier
        // would not count towards it.
        settle();
        w.clock->advance(4999);
        QVERIFY(!w.state().errorCode);
        w.clock->advance(1);
        QCOMPARE(w.state().errorCode, std::optional<QString>("timeout"));
        QCOMPARE(w.state().statusMessage,
                 std::optional<QString>(V2Controller::resumeTimeoutText()));
        // The old builds' resume record goes with an impossible resume.
        QVERIFY(!w.store->getString("game_playing"));
        QCOMPARE(w.state().phase, GamePhase::idle);
    }

    // Here the server can answer and says that it has no such room. The verdict comes from that
    // answer, with no need to move the clock, and it carries its own error code, apart from the
    // timeout. The stored record goes in both cases, since neither resume can succeed.
    void aResumeOfARoomTheServerDoesNotKnow() {
        World w{accountProviders()};
        w.signIn();
        QVERIFY(w.connect());
        QVERIFY(w.store->setString("game_playing", "{}"));
        RoomSnapshot placeholder;
        placeholder.roomId = "gone";
        placeholder.status = RoomStatus::playing;
        w.initialize(placeholder, true);
        QTRY_COMPARE(w.state().errorCode, std::optional<QString>("room_not_found"));
        QCOMPARE(w.state().statusMessage, std::optional<QString>(V2Controller::roomNotFoundText()));
        QVERIFY(!w.store->getString("game_playing"));
        QVERIFY(!w.state().isReconnecting);
    }

    // Each start has to ignore what an earlier one still has under way. The old request is held
    // back and then runs into its time limit after the page was opened anew; its failure may not
    // set an error, change the phase or delete the stored record, as it says nothing about the new
    // start.
    void aNewPageStartDropsTheAnswersOfTheOldOne() {
        World w{accountProviders()};
        w.signIn();
        QVERIFY(w.connect());
        w.server.rooms().stallNextReply(devserver::RoomModule::Reply::snapshot);
        QVERIFY(w.store->setString("game_playing", "{}"));
        LogLines logs;
        RoomSnapshot placeholder;
        placeholder.roomId = "r1";
        placeholder.status = RoomStatus::playing;
        w.initialize(placeholder, true);
        // Makes sure the first request is really out before the second start; otherwise there
        // would be no old answer to drop.
        QTRY_COMPARE(w.received("room:snapshot:request").size(), 1);
        w.initialize();  // the page is opened anew before the answer
        settle();
        w.clock->advance(WsTransport::kSnapshotLimitMs);
        settle();
        QVERIFY(!w.state().errorCode && !w.state().statusMessage);
        QCOMPARE(w.state().phase, GamePhase::idle);
        // The old start's unanswered request is no verdict on the room.
        QVERIFY(!logs.has("Reconnect failed: no snapshot returned"));
        QVERIFY(w.store->getString("game_playing"));
    }

    // The hooks are an object that outlives the controller, which fills in their functions. When
    // one controller is replaced, the going one must not clear what the new one has set, or the
    // app would find no active game when it moves to the background.
    void theBackgroundingHooksSeeTheGameAndSaveNothing() {
        World w{accountProviders()};
        w.initialize();
        V2Controller& c = w.controller();
        const auto hooks = w.c->read(backgroundingHooksProvider);
        // The first half checks that the function has been set, the second that it returns nothing
        // while no game is on.
        QVERIFY(hooks->activeGame && !hooks->activeGame());
        reach(c, GamePhase::playing);
        const auto game = hooks->activeGame();
        QVERIFY(game);
        QCOMPARE(game->gameId, QString("g1"));
        QCOMPARE(game->roomId, QString("r1"));
        LogLines logs;
        hooks->saveActiveGame();
        QVERIFY(logs.has("[V2Controller] Skip saving match locally; active room is restored from WS welcome."));
        // A new controller fills them in; the old one's disposal leaves them to it.
        w.c->invalidate(v2ControllerProvider);
        QVERIFY(hooks->activeGame && !hooks->activeGame());
        w.initialize();
        reach(w.controller(), GamePhase::playing);
        QVERIFY(hooks->activeGame());
    }

    // Without a sign-in there is no token and the socket cannot open. The search tries twice, and
    // one second after the retry it gives up, returns to idle and shows why. No find_match event
    // is sent, because the search never reached the server.
    void withoutATokenTheSearchGivesUpAfterTwoAttempts() {
        World w{accountProviders()};
        w.initialize();
        LogLines logs;
        V2Controller& c = w.controller();
        const auto search = c.findMatch(RoomConfig{});
        QCOMPARE(w.state().phase, GamePhase::matching);
        settle();
        QCOMPARE(logs.count("Re-attempting WS connection (retry 1)..."), 1);
        // Called while the first search is still waiting. It is refused because the phase is no
        // longer idle, so the two attempts belong to one search.
        c.findMatch(RoomConfig{});  // not while a search runs
        QVERIFY(logs.has("Cannot find match: not in idle phase"));
        w.clock->advance(999);
        settle();
        QCOMPARE(w.state().phase, GamePhase::matching);
        w.clock->advance(1);
        settle();
        QCOMPARE(w.state().phase, GamePhase::idle);
        QCOMPARE(w.state().statusMessage, std::optional<QString>(V2Controller::socketDownText()));
        QVERIFY(search.isFinished());
        QVERIFY(w.events->events.empty());
    }

    // The two base times lie on either side of the limit: 180000 ms still counts as fast, 180001
    // ms as normal. Running both in one World also shows that a cancelled search leaves the
    // controller ready for the next.
    void theSearchReportsItsTimeClass() {
        World w{accountProviders()};
        w.signIn();
        QVERIFY(w.connect());
        w.initialize();
        V2Controller& c = w.controller();
        for (const qint64 base : {qint64(180000), qint64(180001)}) {
            RoomConfig config;
            config.baseTimeMs = base;
            const auto search = c.findMatch(config);
            QTRY_VERIFY(search.isFinished());
            QCOMPARE(w.state().phase, GamePhase::matching);
            QCOMPARE(w.repo().pingProfile(), WsPingProfile::onlineGame);
            QCOMPARE(QString::fromStdString(w.lastEvent("find_match")->dump()),
                     QString(R"({"mode":"standard","type":"%1"})").arg(base > 180000 ? "normal" : "fast"));
            // 12.7 s of searching are reported as 12, so the duration is cut to whole seconds and
            // not rounded. A missing field would read as -1 and fail.
            w.clock->advance(12700);
            const auto cancel = c.cancelMatch();
            QTRY_VERIFY(cancel.isFinished());
            QVERIFY(cancel.result());
            QCOMPARE(w.state().phase, GamePhase::idle);
            QCOMPARE(w.lastEvent("cancel_find_match")->value("duration", -1), 12);
            // A search that is over keeps no game heartbeat.
            QCOMPARE(w.repo().pingProfile(), WsPingProfile::general);
        }
    }

    // ---- Rating after a game ----

    void theRatingAfterAGame_data() {
        // The kind and time type name the entry on the signed-in user; the two ids name the
        // matching entry in the stored profile. The last column shows whether that entry was
        // changed, leaving 2, or added, making 3.
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("timeMode");
        QTest::addColumn<QString>("myColor");
        QTest::addColumn<QString>("resultJson");
        QTest::addColumn<int>("mine");
        QTest::addColumn<int>("theirs");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("timeType");
        QTest::addColumn<int>("gameTypeId");
        QTest::addColumn<int>("timeTypeId");
        QTest::addColumn<int>("stored");  // entries afterwards
        using V = GameVariant;
        using M = TimeMode;
        // The cards start at 1500 and 1480, so +12 and -12 give 1512 and 1468. The stored entry of
        // 1400 also becomes 1512: it takes the new rating as it is and does not add the change to
        // its old value.
        QTest::newRow("changes only") << int(V::xiangqi) << int(M::blitz) << "w"
                                      << R"({"result":"1-0","whiteEloChange":12,"blackEloChange":-12})" << 1512 << 1468
                                      << int(GameKind::xiangqi) << int(TimeType::blitz) << 2 << 2 << 2;
        // If the result carries a rating after the game, that wins over the change: 1530 and not
        // 1500 + 12. It arrives as text and has to be read as a number.
        QTest::newRow("the server's rating after wins")
            << int(V::xiangqi) << int(M::blitz) << "w"
            << R"({"result":"1-0","whiteEloChange":12,"whiteEloAfter":"1530","blackEloChange":-12})" << 1530 << 1468
            << int(GameKind::xiangqi) << int(TimeType::blitz) << 2 << 2 << 2;
        // Playing black means reading the black figures: 1500 + 8 = 1508 for me and 1480 - 8 =
        // 1472 for the opponent. A custom time is rated as blitz, so the stored hidden-piece entry
        // is the one that changes.
        QTest::newRow("hidden pieces, custom time")
            << int(V::xiangqiHide) << int(M::custom) << "b"
            << R"({"result":"0-1","whiteEloChange":-8,"blackEloChange":8})" << 1508 << 1472
            << int(GameKind::xiangqi_hidden) << int(TimeType::blitz) << 3 << 2 << 2;
        // The profile has no entry for this game type with rapid time, so one is added and the
        // blitz entry of the same game type stays as it was. The result has no black figures,
        // which leaves the opponent at 1480.
        QTest::newRow("hidden pieces, rapid: appended")
            << int(V::xiangqiHide) << int(M::rapid) << "w"
            << R"({"result":"1-0","whiteEloChange":5})" << 1505 << 1480 << int(GameKind::xiangqi_hidden)
            << int(TimeType::rapid) << 3 << 3 << 3;
        // One side comes as a change, 1500 - 9 = 1491, and the other as a final rating, 1490. Each
        // side is worked out from whatever figure it has.
        QTest::newRow("chess") << int(V::chess) << int(M::blitz) << "w"
                               << R"({"result":"0-1","whiteEloChange":-9,"blackEloAfter":"1490"})" << 1491 << 1490
                               << int(GameKind::chess) << int(TimeType::blitz) << 1 << 2 << 3;
    }
    void theRatingAfterAGame() {
        QFETCH(int, variant);
        QFETCH(int, timeMode);
        QFETCH(QString, myColor);
        QFETCH(QString, resultJson);
        QFETCH(int, mine);
        QFETCH(int, theirs);
        QFETCH(int, kind);
        QFETCH(int, timeType);
        QFETCH(int, gameTypeId);
        QFETCH(int, timeTypeId);
        QFETCH(int, stored);
        World w{accountProviders()};
        UserStorage& storage = *w.c->read(userStorageProvider);
        // The profile is saved before its provider is first read and waited for, so that the
        // update after the game has a loaded profile with its two ratings to work on.
        QVERIFY(storage.saveUserProfile(storedProfile(kMe)));
        w.c->notifier(currentUserProvider).setUser(CurrentUser::fromStoredProfile(storedProfile(kMe)));
        QTRY_VERIFY(w.c->read(storedProfileProvider).hasValue());
        w.initialize();
        LogLines logs;
        V2Controller& c = w.controller();
        const RoomConfig config{GameVariant(variant), TimeMode(timeMode), 300000, 2000, 60000};
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing, {}, "g1", myColor, config));
        c._onGameResult(RoomGameResult::fromJson(Json::parse(resultJson.toStdString())));
        // The cards first, synchronously.
        QCOMPARE(w.state().me->elo, mine);
        QCOMPARE(w.state().opponent->elo, theirs);
        const auto user = w.c->read(currentUserProvider).user();
        QVERIFY(user);
        const auto entry = std::find_if(user->ratings.begin(), user->ratings.end(), [&](const RatingEntry& r) {
            return r.gameKind == GameKind(kind) && r.timeType == TimeType(timeType);
        });
        QVERIFY(entry != user->ratings.end());
        QCOMPARE(entry->elo, mine);
        // Then the stored profile, in the background.
        QCOMPARE(storage.loadUserProfile()->ratings, storedProfile(kMe).ratings);
        QTRY_VERIFY(logs.has("[V2Controller] Saved updated profile to UserStorage"));
        QCOMPARE(storage.loadUserProfile()->ratings->size(), stored);
        const auto ratings = *storage.loadUserProfile()->ratings;
        int matches = 0;
        for (const auto& r : ratings) {
            // Both ids have to match. In the rapid row a check of the game type alone would also
            // catch the blitz entry.
            if (r.gameTypeId == gameTypeId && r.timeTypeId == timeTypeId) {
                ++matches;
                QCOMPARE(r.elo, mine);
            } else {
                // Every other entry as it was.
                QVERIFY(r == storedProfile(kMe).ratings->at(r.gameTypeId == 2 ? 0 : 1));
            }
        }
        // Exactly one entry for this pair: an update must not leave the old entry beside a new
        // one.
        QCOMPARE(matches, 1);
        // The stored profile's values are read again.
        QTRY_VERIFY(w.c->read(storedProfileProvider).hasValue() &&
                    w.c->read(storedProfileProvider).value()->ratings == storage.loadUserProfile()->ratings);
    }

    // If the result has no figure for my own side, nothing is changed, not even the opponent's
    // card, although the -12 for black is known.
    void noRatingChangeWithoutMyFigures() {
        World w{accountProviders()};
        w.initialize();
        LogLines logs;
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing));
        c._onGameResult(RoomGameResult::fromJson(Json{{"result", "1-0"}, {"blackEloChange", -12}}));
        QCOMPARE(w.state().me->elo, 1500);
        QCOMPARE(w.state().opponent->elo, 1480);
        QVERIFY(logs.has("[V2Controller] No ELO info for me"));
        // A repeated result is rated once.
        const auto result = RoomGameResult::fromJson(Json{{"result", "1-0"}, {"whiteEloChange", 10}});
        c._processSnapshot(snapshotOf(kMe, RoomStatus::playing, {}, "g2"));
        c._onGameResult(result);
        // The same result may arrive twice. The rating then goes up once, to 1510 and not 1520,
        // and the finish is reported once per game, which makes two events for g1 and g2 together.
        c._onGameResult(result);
        QCOMPARE(w.state().me->elo, 1510);
        QCOMPARE(w.eventNames().count("game_finish"), 2);
    }

    // ---- Offers and rematches ----

    void offersAndRematches() {
        // Signed in but not yet connected: the test first needs a rematch request that cannot be
        // sent, and opens the socket later.
        World w{accountProviders()};
        w.signIn();
        w.initialize();
        V2Controller& c = w.controller();
        c._processSnapshot(snapshotOf(w.userId, RoomStatus::playing));
        // The room sends requests to both players, so the user's own come back as well. They have
        // to be told apart by the user id, or players would be asked to answer their own offers.
        c._onDrawUpdate(RoomRequestEvent{w.userId, "request", std::nullopt});
        QVERIFY(!w.state().hasPendingDrawOffer);
        c._onDrawUpdate(RoomRequestEvent{"opp", "request", std::nullopt});
        QVERIFY(w.state().hasPendingDrawOffer);
        c._onDrawUpdate(RoomRequestEvent{"opp", "reject", std::nullopt});
        QVERIFY(!w.state().hasPendingDrawOffer);
        c._onTakebackRequest(RoomRequestEvent{w.userId, std::nullopt, std::nullopt});
        QVERIFY(!w.state().hasTakebackRequest);
        c._onTakebackRequest(RoomRequestEvent{"opp", std::nullopt, std::nullopt});
        QVERIFY(w.state().hasTakebackRequest);

        c._onGameResult(RoomGameResult{});
        c.requestRematch();  // the socket is down: the request is not sent
        QVERIFY(!w.state().isWaitingForRematchResponse);
        // A refusal counts only while an answer is awaited. No request went out, so this event
        // does not mark the rematch as declined.
        c._onNewGameEvent(RoomRequestEvent{"opp", "rematch_declined", std::nullopt});
        QVERIFY(!w.state().rematchDeclined);  // my own refusal echoed
        QVERIFY(w.connect());
        c.requestRematch();
        QVERIFY(w.state().isWaitingForRematchResponse);
        c._onNewGameEvent(RoomRequestEvent{"opp", "rematch_declined", std::nullopt});
        QVERIFY(w.state().rematchDeclined && !w.state().isWaitingForRematchResponse);
        c._onNewGameEvent(RoomRequestEvent{w.userId, std::nullopt, std::nullopt});
        QVERIFY(!w.state().hasRematchRequest);
        c._onNewGameEvent(RoomRequestEvent{"opp", std::nullopt, std::nullopt});
        QVERIFY(w.state().hasRematchRequest);
        c.requestRematch();
        // Acceptance clears all three rematch flags at once, whichever side had asked, and its
        // last field names the room to load next.
        c._onNewGameEvent(RoomRequestEvent{"opp", "rematch_accepted", "g2"});
        QVERIFY(!w.state().hasRematchRequest && !w.state().rematchDeclined && !w.state().isWaitingForRematchResponse);
        // Accepted: the new game's room is asked for.
        QTRY_COMPARE(w.received("room:snapshot:request").size(), 1);
        QCOMPARE(w.received("room:snapshot:request").first().value("roomId", std::string()), std::string("g2"));
    }

    // ---- Restore of an active room at "welcome" ----

    void welcomeWithAnActiveRoom_data() {
        // An empty wentTo means that no navigation may take place. withSnapshot tells whether a
        // room snapshot has to go along with it.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("activeRoom");
        QTest::addColumn<QString>("wentTo");
        QTest::addColumn<bool>("withSnapshot");
        const QString snap = QString::fromStdString(snapshotJson("R", {}).dump());
        const QString location = "/online-game-v2?reconnectGameId=R&roomId=R";
        QTest::newRow("nested snapshot") << "/"
                                         << R"({"roomId":"R","snapshot":)" + snap + "}" << location << true;
        QTest::newRow("the room itself") << "/profile" << snap << location << true;
        // The room id can still be read, so the user is taken to the room, but without a snapshot
        // the page has to fetch its own.
        QTest::newRow("unreadable snapshot") << "/"
                                             << R"({"roomId":"R","snapshot":{"status":5}})" << location << false;
        // The ids go into a query string, so & and = become %26 and %3D. Encoding them twice would
        // give %2526 and a room that does not exist. A snapshot goes along here too, holding just
        // the id.
        QTest::newRow("ids encoded once") << "/"
                                          << R"({"roomId":"a&b=c"})"
                                          << "/online-game-v2?reconnectGameId=a%26b%3Dc&roomId=a%26b%3Dc" << true;
        // The page is recognised by its path, whatever its query says, so a game already open is
        // not replaced by another room.
        QTest::newRow("already on the page") << "/online-game-v2?roomId=X" << snap << QString() << false;
        QTest::newRow("no room id") << "/"
                                    << R"({"roomId":""})" << QString() << false;
        QTest::newRow("no active room") << "/"
                                        << "null" << QString() << false;
    }
    void welcomeWithAnActiveRoom() {
        QFETCH(QString, current);
        QFETCH(QString, activeRoom);
        QFETCH(QString, wentTo);
        QFETCH(bool, withSnapshot);
        QStringList went;
        QVariant extra;
        // The current location and the navigation are passed in as functions, so the restorer can
        // be tested without a router or any page.
        ActiveRoomRestorer restorer(
            nullptr, [&] { return current; },
            [&](const QString& location, const QVariant& e) {
                went << location;
                extra = e;
            });
        restorer._restoreActiveRoom(Json{{"event", "welcome"}, {"activeRoom", Json::parse(activeRoom.toStdString())}});
        QCOMPARE(went, wentTo.isEmpty() ? QStringList() : QStringList{wentTo});
        QCOMPARE(extra.canConvert<RoomSnapshot>() && extra.isValid(), withSnapshot);
        // The room id named in the location is the one the snapshot holds.
        if (withSnapshot) QVERIFY(wentTo.contains(encodeLocationComponent(extra.value<RoomSnapshot>().roomId)));
    }
};

// The main function without a GUI still gives the tests an event loop, which the sockets, the
// waiting macros and settle depend on.
QTEST_GUILESS_MAIN(V2ControllerTest)
#include "test_v2_controller.moc"
