// The online game page's model: the own move shown at once and confirmed,
// refused or rolled back; server moves and reveals in hidden-piece games; a
// game joined in progress; a new game in the same room; the result stages,
// offers and the breakdown wait; the screen's rules. Own moves go to the
// development server over a real socket; server events are fed to the
// controller's own handlers where the test needs a chosen move.
#include "online/online_game_page_model.h"
#include "online/spectator/spectator_game_state.h"
#include "online/v2_controller.h"
#include "core/app_localizations.h"
#include "devserver/room_test_client.h"
// The account layer after the online one: it defines what online play reaches.
#include "account/current_user.h"

#include "page_fixture.h"

using namespace pelvaro;
using namespace page_test;
using devserver::RoomModule;
using devserver::RoomTestClient;

namespace {

// A page over a controller fed by hand (no socket): the state comes from the
// controller's own handlers.
struct Fed {
    // Declared before the page so that it is destroyed after it: the page is built on this world's
    // container and must not outlive it.
    World w;
    std::unique_ptr<PageProbe> page;
    // The language is set before a page exists, so texts made while the page starts are already in
    // it.
    explicit Fed(const QString& language = QStringLiteral("vi")) {
        w.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
    }
    OnlineGamePageModel& m() { return *page->model; }
    V2Controller& c() { return w.controller(); }
    void open(OnlineGameArgs a = argsFor(QStringLiteral("me"))) {
        // The new page is built before the assignment destroys an old one. A test that wants the
        // old page gone first has to reset it itself, as the new-match test does.
        page = std::make_unique<PageProbe>(*w.c, a);
        page->model->start();
        settle();
    }
    // Opens on room "r1" as a game joined in progress at the snapshot.
    void openJoined(const RoomSnapshot& snapshot) {
        // The snapshot goes in before the page is made, so the page finds a game already running
        // when it starts. Tests that call open() first and feed the snapshot afterwards take the
        // other path, where the page watches the game begin.
        c()._processSnapshot(snapshot);
        OnlineGameArgs a = argsFor(QStringLiteral("me"));
        a.roomId = QStringLiteral("r1");
        open(a);
    }
};

// Only "1-0" gives White +16 and Black -16. Any other text, a draw included, gives White -16 and
// Black +16, and the breakdown test relies on that when it expects 16 for Black after a draw.
RoomGameResult resultOf(const QString& text, TerminationReason reason = TerminationReason::checkmate) {
    RoomGameResult r;
    r.result = text;
    r.reason = reason;
    r.whiteEloChange = text == "1-0" ? 16 : -16;
    r.blackEloChange = text == "1-0" ? -16 : 16;
    return r;
}

// Looks at the board the page shows, which may be ahead of the server while an own move is
// pending. An empty square gives nullopt, so a test can also check that a piece has left.
std::optional<BoardPiece> at(OnlineGamePageModel& m, const char* square) { return m.board().pieceAt(sq(square)); }

}  // namespace

class OnlineGamePageModelTest : public QObject {
    Q_OBJECT
private slots:
    // ---- The own move ----

    void aSecondMoveWhileOneIsPendingIsRefused() {
        Seated g;
        QVERIFY(g.start());
        LogLines logs;
        // A move can be settled by its broadcast or by the reply to its request. Holding back both
        // keeps it pending for as long as the test needs; leaving either open would let it settle
        // in the middle of the checks.
        g.w.server.rooms().withholdBroadcasts(g.w.userId, true);
        g.w.server.rooms().stallNextReply(RoomModule::Reply::move);
        QVERIFY(g.m().onBoardMove(sq("h2"), sq("e2")));
        QCOMPARE(at(g.m(), "e2"), std::optional<BoardPiece>(BoardPiece{PieceType::cannon, Side::red}));
        QCOMPARE(g.m().pendingMoveUci(), std::optional<QString>("h2e2"));
        // Taken after the first move is shown, so the comparison below proves that the refused
        // move left that position alone, not that the board went back to the start.
        const QString shown = g.m().board().fen();
        QVERIFY(!g.m().onBoardMove(sq("b0"), sq("c2")));  // legal, but the first is unconfirmed
        QVERIFY(logs.has("Cannot make move: previous move still pending"));
        QCOMPARE(g.m().board().fen(), shown);
        // Gives a wrongly sent second request time to reach the server before the count. Exactly
        // one means the refusal happened on the page.
        settle(50);
        QCOMPARE(g.w.received("room:move:request").size(), 1);
    }

    // The connection drops while the move awaits its answer and the server
    // took it: the board keeps it, no bar calls it failed, and the room's
    // state after the reconnect confirms it.
    void aMoveKeptAcrossAReconnectIsNotReportedFailed() {
        Seated g;
        QVERIFY(g.start());
        g.w.server.rooms().withholdBroadcasts(g.w.userId, true);
        g.w.server.rooms().stallNextReply(RoomModule::Reply::move);
        QVERIFY(g.m().onBoardMove(sq("h2"), sq("e2")));
        // The server must have the move before the connection is cut. Dropped earlier, the request
        // might be lost on the way, and the test would be about a move that never arrived.
        QTRY_COMPARE(serverHistory(g.w.server, g.roomId), QStringList({"h2e2"}));
        // Switched back on for the time after the reconnect. The broadcast of h2e2 has already
        // been held back, so the confirmation has to come out of the room's state.
        g.w.server.rooms().withholdBroadcasts(g.w.userId, false);
        g.w.server.ws().dropUser(g.w.userId);
        QTRY_VERIFY(g.w.state().isReconnecting);
        // Each round moves the manual clock by 100 ms, for the reconnect timers, and gives the
        // sockets 20 ms of real time. Neither alone would get the page back. The limit of 200
        // rounds, 20 seconds on the clock, makes a page that never recovers fail below instead of
        // hanging.
        for (int i = 0; i < 200 && (g.m().pendingMoveUci() || g.w.state().isReconnecting || !g.inStepWithServer()); ++i) {
            g.w.clock->advance(100);
            settle(20);
        }
        QVERIFY(!g.m().pendingMoveUci());
        QVERIFY(g.inStepWithServer());
        // One entry, not two: the move shown early and the move in the room's state are taken as
        // the same move.
        QCOMPARE(g.m().appliedMoves(), QStringList({"h2e2"}));
        QCOMPARE(at(g.m(), "e2"), std::optional<BoardPiece>(BoardPiece{PieceType::cannon, Side::red}));
        // Looks through all the bars shown, since a failure message could have been followed by
        // another bar and be missed by a check of the last one.
        for (const auto& bar : std::as_const(g.page->bars))
            QVERIFY2(!bar.text.startsWith("Move failed"), qPrintable(bar.text));
    }

    // Unanswered: the transport gives up after 10 s ("Move timeout"); the
    // player reads it on a bar, never on the room's error overlay, and plays on
    // once the board has caught up with the server.
    void aMoveTimeoutRollsBackAndThePlayerPlaysOn() {
        Seated g;
        QVERIFY(g.start());
        const QString before = g.m().board().fen();
        g.w.server.rooms().withholdBroadcasts(g.w.userId, true);
        g.w.server.rooms().stallNextReply(RoomModule::Reply::move);
        QVERIFY(g.m().onBoardMove(sq("h2"), sq("e2")));
        // Lets the request go out before the clock moves, so the 10 seconds are spent waiting for
        // the answer.
        settle(50);
        // 9,900 ms is still inside the limit and the next 100 ms reach 10,000, so the two checks
        // pin the moment of giving up from both sides.
        g.w.clock->advance(9900);
        QVERIFY(g.m().pendingMoveUci());
        g.w.clock->advance(100);
        QTRY_VERIFY(!g.m().pendingMoveUci());
        QCOMPARE(g.m().board().fen(), before);
        QCOMPARE(g.page->lastBar(), QString("Move failed: Move timeout"));
        QCOMPARE(g.page->bars.last().ms, 3000);
        QCOMPARE(g.page->bars.last().role, MessageBarRole::error);
        // The text is in the controller's state as well, where a room error would put it. The plan
        // still shows no overlay, because the page knows this text as that of its own refused
        // move.
        QCOMPARE(g.w.state().statusMessage, std::optional<QString>("Move timeout"));
        QVERIFY(!g.m().plan().errorOverlay);
        QVERIFY(!g.m().plan().fatalScreen);

        // The server did take the move: its broadcast never came. The
        // opponent's answer does not fit the rolled-back board, so the page
        // asks for the room and catches up.
        g.w.server.rooms().withholdBroadcasts(g.w.userId, false);
        g.w.server.rooms().releaseStalled();
        // The answer is chosen from the server's history, which contains h2e2, and not from the
        // board on the page, which has taken it back. That gap is what forces the page to catch
        // up.
        QVERIFY(g.oppMove(legalMoveAfter(serverHistory(g.w.server, g.roomId))));
        QTRY_VERIFY(g.inStepWithServer());
        QTRY_VERIFY(g.w.state().isMyTurn);
        QCOMPARE(g.m().appliedMoves(), serverHistory(g.w.server, g.roomId));
        // Both the recovered own move and the opponent's answer have to be in the list, though the
        // page received no broadcast for the first.
        QCOMPARE(g.m().moveEntries().size(), 2);

        // And plays on.
        const QString next = legalMoveAfter(serverHistory(g.w.server, g.roomId));
        // A move is two squares of two characters each: "h0g2" gives h0 from left(2) and g2 from
        // mid(2, 2).
        QVERIFY(g.m().onBoardMove(parseAlgebraicSquare(next.left(2).toStdString()),
                                  parseAlgebraicSquare(next.mid(2, 2).toStdString())));
        QTRY_VERIFY(!g.m().pendingMoveUci());
        QTRY_COMPARE(serverHistory(g.w.server, g.roomId).size(), 3);
        QVERIFY(g.inStepWithServer());
        QVERIFY(!g.m().plan().errorOverlay);
    }

    // Acknowledged but never broadcast: the page's own 12 s wait. In a
    // hidden-piece game the face-down piece comes back face down.
    void twelveSecondsWithoutTheBroadcastRestoreThePosition() {
        // The 3 asks for a hidden-piece game, which the isBlindChess check confirms before
        // anything depends on it.
        Seated g(3);
        QVERIFY(g.start());
        QVERIFY(g.m().isBlindChess());
        const QString before = g.m().board().fen();
        // Only the broadcast is held back; the reply comes through. The transport is then
        // satisfied, and the wait that runs out is the page's own.
        g.w.server.rooms().withholdBroadcasts(g.w.userId, true);
        QVERIFY(g.m().onBoardMove(sq("b2"), sq("b4")));
        // Shown face down until the server names it.
        QCOMPARE(at(g.m(), "b4"), std::optional<BoardPiece>(BoardPiece{PieceType::unknown, Side::red}));
        QTRY_COMPARE(serverHistory(g.w.server, g.roomId).size(), 1);
        settle(50);
        // 11,999 ms leave the move pending and one more millisecond ends it. The check after that
        // needs no event loop, so the rollback has to happen while the clock advances.
        g.w.clock->advance(11999);
        QVERIFY(g.m().pendingMoveUci());
        g.w.clock->advance(1);
        QVERIFY(!g.m().pendingMoveUci());
        QCOMPARE(g.m().board().fen(), before);
        // The square matters as well as the position string: the piece must return as unknown,
        // since no reveal was ever received for it.
        QCOMPARE(at(g.m(), "b2"), std::optional<BoardPiece>(BoardPiece{PieceType::unknown, Side::red}));
        QCOMPARE(g.page->lastBar(), QString("The move failed - no answer from the server"));
    }

    // Follows one piece through two own moves. The first goes out face down and gets its type from
    // the broadcast; the second must already show that type before the server has answered.
    void aHiddenPieceIsRevealedByTheServerAndKeepsItsType() {
        Seated g(3);
        QVERIFY(g.start());
        QVERIFY(g.m().onBoardMove(sq("b2"), sq("b4")));
        QCOMPARE(at(g.m(), "b4"), std::optional<BoardPiece>(BoardPiece{PieceType::unknown, Side::red}));
        // The broadcast settles the move and turns the piece in one go, so once nothing is pending
        // the cannon must be there.
        QTRY_VERIFY(!g.m().pendingMoveUci());
        QCOMPARE(at(g.m(), "b4"), std::optional<BoardPiece>(BoardPiece{PieceType::cannon, Side::red}));
        QVERIFY(g.m().revealedPositions().contains(sq("b4")));
        QVERIFY(g.oppMove("a9a8"));
        QTRY_COMPARE(g.m().appliedMoves().size(), 2);
        QTRY_VERIFY(g.w.state().isMyTurn);
        // A revealed piece moves with its type.
        QVERIFY(g.m().onBoardMove(sq("b4"), sq("c4")));
        QCOMPARE(at(g.m(), "c4"), std::optional<BoardPiece>(BoardPiece{PieceType::cannon, Side::red}));
        // Reveals are remembered by square, so the mark has to travel with the piece from b4 to
        // c4. Left behind, it would apply to whatever stands on b4 next.
        QVERIFY(g.m().revealedPositions().contains(sq("c4")));
        QVERIFY(!g.m().revealedPositions().contains(sq("b4")));
        QTRY_VERIFY(!g.m().pendingMoveUci());
        QCOMPARE(at(g.m(), "c4"), std::optional<BoardPiece>(BoardPiece{PieceType::cannon, Side::red}));
        QVERIFY(g.inStepWithServer());
    }

    // "h2e2R" has the same four square characters as the pending h2e2, and the letter behind them
    // doesn't count. "h2e3" shares only the start square and must not pass for an answer.
    void theOwnEchoConfirmsAndAnotherMoveDoesNot_data() {
        QTest::addColumn<QString>("echo");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("echo with a letter") << "h2e2R" << true;
        QTest::newRow("another move") << "h2e3" << false;
    }
    void theOwnEchoConfirmsAndAnotherMoveDoesNot() {
        QFETCH(QString, echo);
        QFETCH(bool, confirms);
        Seated g;
        QVERIFY(g.start());
        LogLines logs;
        g.w.server.rooms().withholdBroadcasts(g.w.userId, true);
        g.w.server.rooms().stallNextReply(RoomModule::Reply::move);
        QVERIFY(g.m().onBoardMove(sq("h2"), sq("e2")));
        g.w.controller()._onMoveBroadcast(broadcast(echo, "b"));
        QCOMPARE(!g.m().pendingMoveUci(), confirms);
        // The wait has to stop with the confirmation, or it would later roll back a settled move.
        // In the other row it must go on, because h2e2 is still unanswered.
        QCOMPARE(g.m().isPendingTimerRunning(), !confirms);
        if (confirms) {
            QCOMPARE(g.m().board().history().size(), 1);  // not applied a second time
            QVERIFY(logs.has("Move confirmed: h2e2R (matched h2e2)"));
        } else {
            // The strange move is treated as an ordinary server move and tried on the board. The
            // shown h2e2 has already emptied h2, so there is nothing there to move and the attempt
            // fails.
            QVERIFY(logs.has("[BLIND_REVEAL] FAILED: tryMoveWithRules returned false for h2e3"));
        }
    }

    // ---- Server moves ----

    void theServersLetterRevealsTheMovedPiece_data() {
        // Upper and lower case name the same piece type, so the letter's case says nothing about
        // the side: both rows expect a red horse.
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("type");
        QTest::newRow("N") << "b0c2N" << int(PieceType::horse);
        QTest::newRow("n") << "b0c2n" << int(PieceType::horse);
        QTest::newRow("X: no reveal") << "b0c2X" << int(PieceType::unknown);
    }
    void theServersLetterRevealsTheMovedPiece() {
        QFETCH(QString, move);
        QFETCH(int, type);
        Fed f;
        OnlineGameArgs a = argsFor("me");
        a.roomId = "r1";  // resumed, so the controller keeps the fed state
        f.open(a);
        // The player is Black here, so Red's b0c2 reaches the page as the opponent's move, with no
        // own move pending that it could be mistaken for.
        f.c()._processSnapshot(hiddenSnapshot("me", "b"));
        QVERIFY(f.m().isBlindChess() && f.m().boardInitialized());
        f.c()._onMoveBroadcast(broadcast(move, "b"));
        QCOMPARE(at(f.m(), "c2"), std::optional<BoardPiece>(BoardPiece{PieceType(type), Side::red}));
        // A square counts as revealed only if the letter named a type. After "b0c2X" the piece
        // stands on c2 but is still unknown, so c2 must stay out of the set.
        QCOMPARE(f.m().revealedPositions().contains(sq("c2")), type != int(PieceType::unknown));
        QVERIFY(!at(f.m(), "b0"));
        QCOMPARE(f.m().moveEntries().size(), 1);
        QCOMPARE(f.m().board().highlightTo(), std::optional<BoardSquare>(sq("c2")));
    }

    // The player's page and a spectator read a server move's letters alike:
    // the same move record (type shown, reveal, notation) for each letter.
    void theSpectatorReadsTheLettersAlike_data() {
        // The rows cover a plain letter, two letters for pieces that other notations name
        // differently, the face-down letter in both cases and X. Only agreement between the two
        // readers is checked here, not which type a letter stands for.
        QTest::addColumn<QString>("move");
        QTest::newRow("N") << "b0c2N";
        QTest::newRow("h: horse") << "b0c2h";
        QTest::newRow("E: elephant") << "b0c2E";
        QTest::newRow("U: face-down") << "b0c2U";
        QTest::newRow("u: face-down") << "b0c2u";
        QTest::newRow("X: no letter") << "b0c2X";
    }
    void theSpectatorReadsTheLettersAlike() {
        QFETCH(QString, move);
        Fed f;
        OnlineGameArgs a = argsFor("me");
        a.roomId = "r1";
        f.open(a);
        f.c()._processSnapshot(hiddenSnapshot("me", "b"));
        f.c()._onMoveBroadcast(broadcast(move, "b"));
        // Guards the last() calls below, which need a history that isn't empty. It also shows that
        // the move was really played on the page's board.
        QCOMPARE(f.m().board().history().size(), 1);

        SpectatorGameScreenState::Deps d;
        d.clock = f.w.clock;
        SpectatorGameScreenState spectator(QStringLiteral("r1"), std::nullopt, d);
        // The spectator gets the move inside a snapshot's history, while the page got it as a
        // broadcast. The two ways in have to end in the same record.
        spectator._applySnapshot(hiddenSnapshot("other", "w", {move}));
        QCOMPARE(spectator._fullBoard().history().size(), 1);

        const MoveRecord& online = f.m().board().history().last();
        const MoveRecord& watched = spectator._fullBoard().history().last();
        QCOMPARE(watched.revealedType, online.revealedType);
        QCOMPARE(watched.notation, online.notation);
        QCOMPARE(watched.pieceType, online.pieceType);
    }

    void aPageOpenedOnAGameInProgressLoadsItsPosition() {
        Fed f;
        f.w.initialize();
        QStringList moves;
        // Each move is chosen to be legal after the ones before it, so the list can be replayed
        // from the start; i % 3 varies the choice.
        for (int i = 0; i < 20; ++i) moves << legalMoveAfter(moves, i % 3);
        RoomSnapshot s = snapshotOf("me", RoomStatus::playing, moves);
        s.game->currentFen = fenAfter(moves);
        f.openJoined(s);
        QVERIFY(f.m().boardInitialized());
        // Compares the placement of the pieces rather than the whole position strings.
        QCOMPARE(Seated::placementOf(f.m().board().fen()), Seated::placementOf(s.game->currentFen));
        QVERIFY(f.m().board().history().isEmpty());  // nothing replayed on the board
        const BoardSquare to = parseAlgebraicSquare(moves.last().mid(2, 2).toStdString());
        QCOMPARE(f.m().board().highlightTo(), std::optional<BoardSquare>(to));
        // The list still has every move.
        QCOMPARE(f.m().moveEntries().size(), 20);
        QCOMPARE(f.m().moveEntries().last().uci, std::optional<QString>(moves.last()));
        // Two moves share a number, so the entry at index 19, the twentieth move, belongs to
        // number 10.
        QCOMPARE(f.m().moveEntries().at(19).moveNumber, 10);
        // And the next server move goes on from there.
        const QString next = legalMoveAfter(moves);
        // After 20 moves Red is to move again, so once this one is played the turn passes to "b".
        f.c()._onMoveBroadcast(broadcast(next, "b"));
        QCOMPARE(f.m().moveEntries().size(), 21);
        // Shows that the loaded position can be played on from, even though the board holds no
        // history of the moves that led to it.
        QCOMPARE(Seated::placementOf(f.m().board().fen()), Seated::placementOf(fenAfter(moves + QStringList{next})));
    }

    // A start position that equals the current one is no start: the replay
    // begins at the standard start, and the log says so.
    void aSuspectStartPositionIsReplacedAndLogged() {
        Fed f;
        f.w.initialize();
        QStringList moves;
        for (int i = 0; i < 6; ++i) moves << legalMoveAfter(moves, i % 3);
        RoomSnapshot s = snapshotOf("me", RoomStatus::playing, moves);
        s.game->currentFen = fenAfter(moves);
        // Six moves have been played, so the current position can't also be the one they started
        // from. Replaying them on top of it would count them twice.
        s.game->startFen = s.game->currentFen;
        // Created before the page opens, because the lines checked below are written while it
        // loads the game.
        LogLines logs;
        f.openJoined(s);
        QVERIFY(f.m().boardInitialized());
        QCOMPARE(f.m().moveEntries().size(), 6);
        // The log lines tell which way was taken; this tells that it ended right: the six moves,
        // replayed from the standard start, lead to the server's current position.
        QCOMPARE(Seated::placementOf(f.m().board().fen()), Seated::placementOf(s.game->currentFen));
        QVERIFY(logs.has("[OnlineGamePageV2] Reconnection sync: Board empty but history has 6 moves. Board current move: "));
        QVERIFY(logs.has("[OnlineGamePageV2] startFen suspect, using initial FEN as base for replay"));
        QVERIFY(logs.has("[OnlineGamePageV2] Reloading baseFen: " + onlinepage::kStandardStartFen));
        QVERIFY(logs.has("[OnlineGamePageV2] BaseFen loaded successfully."));
        QVERIFY(logs.has("[OnlineGamePageV2] Replaying 6 moves on top of baseFen"));
    }

    // The game was lost with the server (the controller still holds it), and the
    // next search finds a game under the same id, as a restarted server may give:
    // the new page shows the new game's position, not the lost one's.
    void aNewMatchAfterALostGameStartsFromItsOwnPosition() {
        Fed f;
        f.w.initialize();
        QStringList moves;
        for (int i = 0; i < 5; ++i) moves << legalMoveAfter(moves, i % 3);
        RoomSnapshot lost = snapshotOf("me", RoomStatus::playing, moves);
        lost.game->currentFen = fenAfter(moves);
        f.openJoined(lost);
        QCOMPARE(Seated::placementOf(f.m().board().fen()), Seated::placementOf(lost.game->currentFen));
        // The old page goes first, so that the new one can know the lost game only through the
        // controller, which outlives it.
        f.page.reset();

        f.open();  // a new search
        QVERIFY(f.m().boardInitialized());  // drawn from what the controller held
        // The id is the same as before, so it can't tell the page that the game is another one.
        // The passage from finding through matchReady to playing is what separates the two games
        // here.
        f.c()._processSnapshot(snapshotOf("me", RoomStatus::finding, {}));
        f.c()._processSnapshot(snapshotOf("me", RoomStatus::matchReady, {}));
        f.c()._processSnapshot(snapshotOf("me", RoomStatus::playing, {}));
        settle();
        QCOMPARE(f.m().board().fen(), onlinepage::kStandardStartFen);
        QVERIFY(f.m().moveEntries().isEmpty());
        // The first move is played as well, because a board that only looks like the start could
        // still carry on from the lost game's moves.
        const QString first = legalMoveAfter({});
        f.c()._onMoveBroadcast(broadcast(first, "b"));
        QCOMPARE(Seated::placementOf(f.m().board().fen()), Seated::placementOf(fenAfter({first})));
    }

    void aNewGameInTheSameRoomDropsThePendingMoveAndTheStages() {
        Seated g;
        QVERIFY(g.start());
        g.w.server.rooms().withholdBroadcasts(g.w.userId, true);
        g.w.server.rooms().stallNextReply(RoomModule::Reply::move);
        QVERIFY(g.m().onBoardMove(sq("h2"), sq("e2")));
        // Now a move is unconfirmed and the result stage is open at the same time. Both belong to
        // the old game, and both must be gone when the next one starts.
        g.w.controller()._onGameResult(resultOf("1-0"));
        QVERIFY(g.m().showResultVideo());
        QVERIFY(g.m().gamesPlayedCounted());
        g.w.controller()._processSnapshot(snapshotOf(g.w.userId, RoomStatus::playing, {}, "g2"));
        // There is no wait before these checks, so the page has to clear up while the snapshot is
        // being processed. A timer left running would later roll back a move on the new game's
        // board.
        QVERIFY(!g.m().pendingMoveUci());
        QVERIFY(!g.m().isPendingTimerRunning());
        QVERIFY(!g.m().showResultVideo() && !g.m().showResultDialog() && !g.m().gamesPlayedCounted());
        QCOMPARE(g.m().board().fen(), onlinepage::kStandardStartFen);
        QVERIFY(g.m().moveEntries().isEmpty());
        QVERIFY(!g.m().board().highlightTo());
    }

    // ---- Results, offers and the breakdown ----

    void theResultStages_data() {
        // The same "0-1" appears for both colours, so the win or loss has to be worked out from
        // the player's side. A draw has no video and goes straight to the dialog.
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("video");  // -1 none, 0 lose, 1 win
        QTest::newRow("draw") << "w" << "1/2-1/2" << -1;
        QTest::newRow("0-1 as Black") << "b" << "0-1" << 1;
        QTest::newRow("0-1 as Red") << "w" << "0-1" << 0;
    }
    void theResultStages() {
        QFETCH(QString, color);
        QFETCH(QString, result);
        QFETCH(int, video);
        Fed f;
        OnlineGameArgs a = argsFor("me");
        a.roomId = "r1";
        f.open(a);
        f.c()._processSnapshot(snapshotOf("me", RoomStatus::playing, {}, "g1", color));
        // Watches from before the result, and is cleared just before the video closes, so that the
        // count further down covers the closing alone.
        QSignalSpy redraws(&f.m(), &OnlineGamePageModel::redrawRequested);
        f.c()._onGameResult(resultOf(result, result == "1/2-1/2" ? TerminationReason::drawAgreed
                                                                 : TerminationReason::checkmate));
        // The page plays the end sound only when there is no video.
        QCOMPARE(f.page->sounds.contains(SoundEffect::gameEnd), video < 0);
        if (video < 0) {
            QVERIFY(f.m().showResultDialog() && !f.m().showResultVideo());
            QVERIFY(f.m().plan().resultDialog);
            return;
        }
        QCOMPARE(f.m().resultVideoWin(), std::optional<bool>(video == 1));
        QVERIFY(!f.m().plan().resultDialog);
        redraws.clear();
        // Closed twice on purpose: the second call must change nothing, so there is one redraw and
        // the dialog stays up.
        f.m().onResultVideoClosed();
        f.m().onResultVideoClosed();
        QCOMPARE(redraws.size(), 1);
        QVERIFY(f.m().showResultDialog() && !f.m().showResultVideo());
        QVERIFY(!f.m().resultVideoWin());
    }

    void aLateBreakdownReplacesTheUnavailableState() {
        Fed f;
        OnlineGameArgs a = argsFor("me");
        a.roomId = "r1";
        f.open(a);
        f.c()._processSnapshot(snapshotOf("me", RoomStatus::playing, {}, "g1", "b"));
        f.c()._onGameResult(resultOf("1/2-1/2", TerminationReason::drawAgreed));
        GameResultSummary s = f.m().resultSummary();
        // Straight after the result the breakdown is awaited, not missing. These two flags must
        // not both be set, since the dialog shows one state or the other.
        QVERIFY(s.isAnalysisPending && !s.isAnalysisUnavailable);
        // Reaches the limit exactly, and that has to be enough to switch from pending to
        // unavailable.
        f.w.clock->advance(OnlineGamePageModel::kBreakdownWaitMs);
        QVERIFY(f.m().breakdownTimedOut());
        QVERIFY(f.m().resultSummary().isAnalysisUnavailable);
        f.w.clock->advance(2000);
        // The counts come as 7.0 and as whole numbers, and one accuracy as a plain 64. Both forms
        // of number have to be read.
        Json side = {{"counts", {{"Best Move", 7.0}, {"Blunder", 1}}}, {"accuracyPercent", 81.5}};
        Json other = {{"counts", {{"Good", 3}}}, {"accuracyPercent", 64}};
        f.c()._onGameAnalysis(Json{{"breakdown", {{"white", other}, {"black", side}}}});
        s = f.m().resultSummary();
        QVERIFY(!s.isAnalysisPending && !s.isAnalysisUnavailable && !f.m().breakdownTimedOut());
        QCOMPARE(s.myAccuracy, std::optional<double>(81.5));
        QCOMPARE(s.opponentAccuracy, std::optional<double>(64));
        // The list has its eight classes even though only three were sent; the others stand at
        // zero. In each entry the player's count comes first and the opponent's second, so Black's
        // seven best moves give {7, 0} and White's three good ones {0, 3}.
        QCOMPARE(s.moveClassCounts.size(), 8);
        QCOMPARE(s.moveClassCounts[1], (MoveClassCount{"Best Move", 7, 0}));
        QCOMPARE(s.moveClassCounts[3], (MoveClassCount{"Good", 0, 3}));
        QCOMPARE(s.moveClassCounts[7], (MoveClassCount{"Blunder", 1, 0}));
        QCOMPARE(s.myEloChange, std::optional<int>(16));  // Black's change
    }

    void theSummaryFallbacks_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("opponent");
        QTest::newRow("vi") << "vi" << "Bạn" << "Đối thủ";
        QTest::newRow("en") << "en" << "You" << "Opponent";
    }
    void theSummaryFallbacks() {
        QFETCH(QString, language);
        QFETCH(QString, me);
        QFETCH(QString, opponent);
        OnlineGameState s;
        s.phase = GamePhase::ended;
        s.result = resultOf("1-0");
        // Only one side is present and its counts are empty. Such a breakdown says nothing yet, so
        // the summary goes on waiting instead of listing zeros.
        s.analysisBreakdown = AnalysisBreakdown(Json{{"white", {{"counts", Json::object()}}}});
        const GameResultSummary sum = onlinepage::buildResultSummary(s, true, language == "vi");
        // The state carries no player names, so the words for the two sides come from the language
        // alone.
        QCOMPARE(sum.myName, me);
        QCOMPARE(sum.opponentName, opponent);
        QVERIFY(sum.isAnalysisPending && !sum.isAnalysisUnavailable && sum.moveClassCounts.isEmpty());
        QCOMPARE(sum.myEloChange, std::optional<int>(16));  // no colour counts as Red
    }

    void drawOffersGoOutOnTheOwnTurnAndARefusalIsTold_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("vi") << "vi" << "Chỉ có thể đề nghị hòa trong lượt đi của bạn";
        QTest::newRow("en") << "en" << "Draw can only be offered during your turn";
    }
    void drawOffersGoOutOnTheOwnTurnAndARefusalIsTold() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        Seated g;
        g.w.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        QVERIFY(g.start());
        QVERIFY(g.m().onBoardMove(sq("h2"), sq("e2")));
        // Both conditions matter: the turn has to have passed to the opponent, and the own move
        // has to be settled, so that the refusal below is about the turn and nothing else.
        QTRY_VERIFY(!g.w.state().isMyTurn && !g.m().pendingMoveUci());
        g.m().offerDraw();
        QCOMPARE(g.page->lastBar(), text);
        QCOMPARE(g.page->bars.last().role, MessageBarRole::tertiary);
        QCOMPARE(g.page->bars.last().ms, 2000);
        // Gives a wrongly sent offer time to arrive before its absence is checked.
        settle(50);
        QVERIFY(g.w.received("room:draw:offer").isEmpty());
        // On the own turn it goes out.
        QVERIFY(g.oppMove("h9g7"));
        QTRY_VERIFY(g.w.state().isMyTurn);
        g.m().offerDraw();
        QTRY_COMPARE(g.w.received("room:draw:offer").size(), 1);
        QCOMPARE(g.page->lastBar(), language == "vi" ? QString("Đã gửi đề nghị hòa") : QString("Draw offer sent"));
        // The opponent refuses: the one who offered is told.
        QVERIFY(g.opp->waitForCount("room:draw:offer", 1));
        g.opp->send(Json{{"event", "room:draw:response"}, {"roomId", g.roomId.toStdString()},
                         {"gameId", g.gameId().toStdString()}, {"accepted", false}});
        QTRY_COMPARE(g.page->lastBar(), language == "vi" ? QString("Đối thủ đã từ chối hòa")
                                                         : QString("Your opponent declined the draw"));
        QCOMPARE(g.page->bars.last().role, MessageBarRole::tertiary);
        // After the end nothing at all.
        const int bars = int(g.page->bars.size());
        g.w.controller()._onGameResult(resultOf("1-0"));
        g.m().offerDraw();
        QCOMPARE(g.page->bars.size(), bars);
    }

    void analyzeOpensTheAnalysisWithTheGame_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("color");
        QTest::newRow("plain as Black") << false << "b";
        QTest::newRow("hidden as Red") << true << "w";
    }
    void analyzeOpensTheAnalysisWithTheGame() {
        QFETCH(bool, hidden);
        QFETCH(QString, color);
        Fed f;
        OnlineGameArgs a = argsFor("me");
        a.roomId = "r1";
        f.open(a);
        f.c()._processSnapshot(hidden ? hiddenSnapshot("me", color) : snapshotOf("me", RoomStatus::playing, {}, "g1", color));
        f.c()._onGameResult(resultOf("1-0"));
        f.m().openAnalysis();
        QCOMPARE(f.page->navigations.size(), 1);
        const Navigation n = f.page->navigations.last();
        QCOMPARE(n.location, QString("/analytic/xiangqi"));
        QVERIFY(n.push);
        const QVariantMap extra = n.extra.toMap();
        QCOMPARE(extra.value("gameId").toString(), QString("g1"));
        // The page passes the kind of game on as a number, 3 for the hidden-piece game and 2 for
        // the plain one, and turns the board round for Black.
        QCOMPARE(extra.value("gameTypeId").toInt(), hidden ? 3 : 2);
        QCOMPARE(extra.value("flipped").toBool(), color == "b");
    }

    void resignAndLeaveAskFirst() {
        Seated g;
        QVERIFY(g.start());
        // The probe gives this answer to the popups that follow, so it has to be set before the
        // question is asked. With "no", neither a request nor a navigation may follow.
        g.page->answer = PopupResult::no;
        g.m().confirmResign();
        settle(50);
        QCOMPARE(g.page->popups.last().titleKey, QString("online_confirm_resign_title"));
        QVERIFY(g.w.received("room:resign:request").isEmpty());
        g.m().confirmLeave();
        QCOMPARE(g.page->popups.last().titleKey, QString("online_leave_title"));
        QVERIFY(g.page->navigations.isEmpty());
        g.page->answer = PopupResult::yes;
        g.m().confirmLeave();
        // Leaving a running game counts as resigning: a "yes" sends one resign request and also
        // takes the player to the start page.
        QTRY_COMPARE(g.w.received("room:resign:request").size(), 1);
        QCOMPARE(g.page->navigations.last().location, QString("/"));
        // The phase changes only when the server has answered, so the request was not just sent
        // but accepted.
        QTRY_COMPARE(g.w.state().phase, GamePhase::ended);
    }

    // ---- The screen's rules ----

    void theLayersOfAState_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("reconnecting");
        QTest::addColumn<QString>("shown");
        QTest::newRow("idle with an error") << int(GamePhase::idle) << "x" << "" << false << "connection";
        QTest::newRow("idle, auto match") << int(GamePhase::idle) << "" << "" << false << "search";
        QTest::newRow("matching") << int(GamePhase::matching) << "x" << "" << false << "search";
        QTest::newRow("ready") << int(GamePhase::ready) << "" << "" << false << "ready";
        QTest::newRow("room error") << int(GamePhase::playing) << "boom" << "" << false << "error";
        // The same phase as the room error above it, but with the text that the test hands to
        // planFor as the refused move's message. That match is what keeps the overlay away.
        QTest::newRow("refused own move") << int(GamePhase::playing) << "Move timeout" << "" << false << "";
        QTest::newRow("room gone") << int(GamePhase::playing) << "x" << "room_not_found" << false << "fatal";
        QTest::newRow("reconnecting hides the rest") << int(GamePhase::playing) << "x" << "timeout" << true
                                                     << "reconnect";
    }
    void theLayersOfAState() {
        QFETCH(int, phase);
        QFETCH(QString, status);
        QFETCH(QString, code);
        QFETCH(bool, reconnecting);
        QFETCH(QString, shown);
        OnlineGameState s;
        s.phase = GamePhase(phase);
        if (!status.isEmpty()) s.statusMessage = status;
        if (!code.isEmpty()) s.errorCode = code;
        s.isReconnecting = reconnecting;
        // The third argument is the message of the player's last refused move. A status with the
        // same text is the player's own affair, already told on a bar, and not an error of the
        // room.
        const OnlineScreenPlan p = onlinepage::planFor(s, true, QString("Move timeout"), false);
        // Collects all the layers that are on, not just the expected one, so the joined text also
        // fails when two would cover each other. An empty text means that the board is free.
        const QStringList on = [&] {
            QStringList l;
            if (p.connectionErrorScreen) l << "connection";
            if (p.searchPanel) l << "search";
            if (p.matchReady) l << "ready";
            if (p.reconnectOverlay) l << "reconnect";
            if (p.fatalScreen) l << "fatal";
            if (p.errorOverlay) l << "error";
            return l;
        }();
        QCOMPARE(on.join(','), shown);
    }
    void theBottomPromptOnlyInARunningGame() {
        // A time-out ends the game while "Need more time?" is up: it must go.
        for (const auto& [phase, shown] : {std::pair{GamePhase::playing, true}, std::pair{GamePhase::ended, false},
                                           std::pair{GamePhase::ready, false}}) {
            OnlineGameState s;
            s.phase = phase;
            s.showMoveTimeWarning = true;
            QCOMPARE(onlinepage::planFor(s, false, std::nullopt, false).actionBar, shown);
            // The two prompts are tried one at a time, so each has to obey the phase by itself and
            // neither can hide behind the other.
            s.showMoveTimeWarning = false;
            s.hasPendingDrawOffer = true;
            QCOMPARE(onlinepage::planFor(s, false, std::nullopt, false).actionBar, shown);
        }
    }

    void theCountdownsAndTheFatalTexts() {
        const qint64 now = 1'700'000'000'000;
        // Two of the five seconds have passed, so the count starts at 3.
        QCOMPARE(onlinepage::matchReadyShownNumber(onlinepage::matchReadyStartSeconds(now - 2000, now)), 3);
        // A start that lies 7 seconds ahead, as with clocks that disagree, is held at 5 so that
        // the countdown never shows more than its full length. A missing start time gives the full
        // 5 as well.
        QCOMPARE(onlinepage::matchReadyStartSeconds(now + 7000, now), 5.0);
        QCOMPARE(onlinepage::matchReadyStartSeconds(std::nullopt, now), 5.0);
        // The shown number is rounded up: with 2.1 seconds left the player still reads 3.
        QCOMPARE(onlinepage::matchReadyShownNumber(2.1), 3);
        // Rounded up too, so 1,500 ms read as 2 s. A deadline already past gives 0 and not a
        // negative number, and without a deadline the line names no time.
        QCOMPARE(onlinepage::reconnectLine(now + 1500, now), QString("Trying to reconnect... (2 s left)"));
        QCOMPARE(onlinepage::reconnectLine(now - 10, now), QString("Trying to reconnect... (0 s left)"));
        QCOMPARE(onlinepage::reconnectLine(std::nullopt, now), QString("Trying to reconnect..."));
        QCOMPARE(onlinepage::fatalLook("room_not_found").title, QString("The game has ended"));
        QVERIFY(onlinepage::fatalLook("room_not_found").orange);
        QCOMPARE(onlinepage::fatalLook("timeout").title, QString("Connecting to the server failed"));
        QVERIFY(!onlinepage::fatalLook("reconnect_timeout").orange);
    }

    void theBubblesMessages() {
        auto msg = [](const QString& id, bool spectator, qint64 ts) {
            RoomChatMessage m;
            m.userId = id;
            m.isSpectator = spectator;
            m.timestamp = ts;
            m.message = id;
            return m;
        };
        // The timestamps rise along the list, so each expected number below names exactly one
        // message. The last one has no sender.
        const QList<RoomChatMessage> list{msg("me", false, 1), msg("opp", false, 2), msg("fan", true, 3), msg("", false, 4)};
        // With a known own id, a message without a sender counts as the opponent's, so 4 wins over
        // 2. The spectator's 3 is left out.
        QCOMPARE(onlinepage::latestOpponentMessage(list, "me")->timestamp, 4);
        QCOMPARE(onlinepage::latestOwnMessage(list, "me")->timestamp, 1);
        QCOMPARE(onlinepage::latestSpectatorMessage(list)->timestamp, 3);
        // A spectator is never the opponent; with an empty own id a message
        // without a sender counts as the player's.
        QCOMPARE(onlinepage::latestOpponentMessage({msg("fan", true, 3)}, "me"), std::nullopt);
        QCOMPARE(onlinepage::latestOwnMessage(list, "")->timestamp, 4);
        // With an empty own id, the senderless message is the player's. That leaves "me" at 1 and
        // "opp" at 2 as messages from others, and the later one is taken.
        QCOMPARE(onlinepage::latestOpponentMessage(list, "")->timestamp, 2);
    }
};

QTEST_MAIN(OnlineGamePageModelTest)
#include "test_online_game_page_model.moc"
