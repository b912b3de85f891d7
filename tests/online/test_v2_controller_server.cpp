// The game controller against the development server over real sockets: a
// bot game to a rated result that the stored profile keeps, a cancelled
// search, a dropped socket while the opponent moves, a stalled move reply, a
// kick and refused handshakes in the reconnect window, and the return to an
// active room at "welcome".
#include "online/active_room_restorer.h"
#include "online/v2_controller.h"
// The account layer after the online one: it defines what online play reaches.
#include "account/account_providers.h"
#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/stored_profile.h"
#include "account/user_storage.h"
#include "devserver/room_test_client.h"
#include "rules/position.h"
#include "shell/route_table.h"
#include "shell/router.h"

#include "controller_fixture.h"

using namespace pelvaro;
using namespace controller_test;
using devserver::RoomModule;
using devserver::RoomTestClient;

namespace {

// A legal move for the side to move after the history (the `pick`th in the
// generator's order).
QString legalMoveAfter(const QStringList& history, int pick = 0) {
    // The position starts from the opening set-up and is rebuilt by replaying the history, so
    // callers pass move texts only. A history entry that matches no legal move is passed over
    // without a word.
    Position pos(false, false);
    for (const auto& uci : history)
        for (const auto& m : pos.legalMovesWith({std::nullopt, false, true}))
            if (QString::fromStdString(m.coordinateText()) == uci.left(4)) {
                // The break must follow at once, because the loop still walks the moves of the
                // position before this one.
                pos.makeMove(m);
                break;
            }
    const auto legal = pos.legalMovesWith({std::nullopt, false, true});
    // The emptiness check comes first since the modulo would divide by zero. The pick wraps round:
    // pick 5 with 3 legal moves gives index 2.
    return legal.empty() ? QString() : QString::fromStdString(legal[size_t(pick) % legal.size()].coordinateText());
}

// The server's own list of moves, read afresh on each call. The tests hold the controller's
// history against it, and the opponent picks moves from it.
QStringList serverHistory(World& w, const QString& roomId) {
    QStringList moves;
    // Held in a named variable because the loop below walks a reference into it.
    const Json snapshot = w.server.rooms().snapshotOf(roomId);
    for (const auto& m : snapshot["game"]["moveHistoryUCI"]) moves << QString::fromStdString(m.get<std::string>());
    return moves;
}

// A signed-in player seated against a raw opponent in a playing room (me
// White), and the controller resumed into it as the page does.
struct SeatedGame {
    // Declared before the opponent, so it is destroyed after it: the client goes away while the
    // server it was built on still exists.
    World w{accountProviders()};
    QString oppId;
    std::unique_ptr<RoomTestClient> opp;
    QString roomId;

    SeatedGame() {
        w.signIn();
        oppId = w.server.auth().addUser("opp@x", "pw", "opp");
        opp = std::make_unique<RoomTestClient>(w.server, oppId);
        // A constructor has no result for the test to check, so a failed set-up ends the whole run
        // here.
        if (!opp->open()) qFatal("the opponent did not get its welcome");
        roomId = w.server.rooms().seat(w.userId, oppId);
    }
    // Connects, resumes the seated room and waits up to five seconds until the game is playing
    // with White, my side, to move. A false return means that one of these did not happen, so each
    // test checks it before going on.
    [[nodiscard]] bool start() {
        if (!w.connect()) return false;
        // Only the room and its status are filled in. Players, moves and clocks are left at their
        // defaults.
        RoomSnapshot placeholder;
        placeholder.roomId = roomId;
        placeholder.status = RoomStatus::playing;
        w.initialize(placeholder, true);
        return QTest::qWaitFor([&] { return w.state().phase == GamePhase::playing && w.state().isMyTurn; }, 5000);
    }
    // Plays the first legal move from the controller's own history and is true only if the move
    // finished in time and succeeded. The result is read after the wait because reading an
    // unfinished future would block. It does not wait for the history to grow, so tests that need
    // that wait for it themselves.
    [[nodiscard]] bool myMove() {
        const auto done = w.controller().makeMove(legalMoveAfter(w.state().moveHistory));
        return QTest::qWaitFor([&] { return done.isFinished(); }, 5000) && done.result();
    }
    [[nodiscard]] bool oppMove() {
        // Taken from the server's history, since the controller may be offline or not yet have
        // seen the latest broadcast.
        const QString move = legalMoveAfter(serverHistory(w, roomId));
        // The counter is raised first, so the ids run move_opp_1, move_opp_2 and so on, and no two
        // requests of a game share one.
        const auto ack = opp->requestMove(roomId, gameId(), move, "move_opp_" + std::to_string(++oppMoves));
        // Only a refusal is logged. A missing answer leaves the ack empty and gives false without
        // a warning.
        if (ack && (*ack)["ok"] != true)
            qWarning("opponent's move %s after %s refused: %s", qPrintable(move),
                     qPrintable(serverHistory(w, roomId).join(',')), ack->dump().c_str());
        return ack && (*ack)["ok"] == true;
    }
    QString gameId() {
        const Json snapshot = w.server.rooms().snapshotOf(roomId);
        return QString::fromStdString(snapshot["game"]["gameId"].get<std::string>());
    }
    // Counts the handshakes on the server's record whose token belongs to my user, refused ones
    // included. A token that belongs to nobody falls back to a default user and so is not counted,
    // and neither are the opponent's.
    int handshakesOfMine() {
        int n = 0;
        for (const auto& h : w.server.ws().handshakes())
            if (w.server.auth()
                    .userForToken(h.query.queryItemValue("token"))
                    .value_or(devserver::AuthModule::User{})
                    .id == w.userId)
                ++n;
        return n;
    }
    int oppMoves = 0;
};

}  // namespace

// Each test builds its own World, directly or inside a SeatedGame, so accounts and rooms do not
// carry over. Two kinds of time meet here: timers move only when a test advances them, while
// messages cross real sockets and must be waited for. A check on something that arrives by socket
// therefore needs a QTRY or qWaitFor, and a check that nothing arrives needs a short settle first.
class V2ControllerServerTest : public QObject {
    Q_OBJECT
private slots:
    void aBotGameToARatedResultKeptInTheStoredProfile() {
        World w{accountProviders()};
        w.server.rooms().setBotAfterMs(5000);
        w.userId = w.server.auth().addUser("me@x", "pw", "me");
        // The ids 2 and 2 name the rating followed to the end of the test: the stored profile is
        // searched by the same ids, and the current user by xiangqi and blitz.
        w.server.auth().setRating(w.userId, 2, 2, 1500);
        const auto login = testsupport::awaitAnswer<Result<LoginResult>>(
            [&](auto done) { w.c->read(authRepositoryProvider)->login("me@x", "pw", std::nullopt, done); }, 10000);
        QVERIFY(login && login->isOk());
        w.c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(login->value().session));
        w.c->set(loginConfirmedProvider, true);
        QVERIFY(w.connect());
        w.initialize();
        V2Controller& c = w.controller();

        const auto search = c.findMatch(RoomConfig{});
        QTRY_VERIFY(search.isFinished());
        QCOMPARE(w.state().phase, GamePhase::matching);
        QVERIFY(w.state().roomId);
        w.clock->advance(7000);  // the search's own time
        // The rooms' time is moved apart from the controller's clock. These 5000 ms reach the bot
        // delay set above, while waiting_time must come out as 7, from the 7000 ms, and not as 12.
        w.advanceRooms(5000);
        QTRY_COMPARE(w.state().phase, GamePhase::ready);
        QVERIFY(w.state().matchReadyAt);
        QCOMPARE(w.lastEvent("matchmaking_success")->value("waiting_time", -1), 7);
        // Ready is a phase of its own, and the game starts only after more room time has passed.
        w.advanceRooms(5000);
        QTRY_COMPARE(w.state().phase, GamePhase::playing);
        QVERIFY(w.state().opponent && w.state().opponent->isBot);
        QCOMPARE(w.eventNames().count("game_start"), 1);
        // The colour is not fixed in this test, so it is read from the state and used later to
        // pick my side of the rating result.
        const QString me = *w.state().myColor;
        QVERIFY(c.isClockRunning());

        for (int mine = 0; mine < 3; ++mine) {
            QVERIFY2(QTest::qWaitFor([&] { return w.state().isMyTurn; }, 20000), "the bot did not move");
            // Taken before the move. The check below asks for more rather than exactly one more,
            // since the bot may already have answered: from 2 the history can be seen at 3 or at
            // 4.
            const auto before = w.state().moveHistory.size();
            const auto done = c.makeMove(legalMoveAfter(w.state().moveHistory, mine));
            QTRY_VERIFY(done.isFinished());
            QVERIFY(done.result());
            QTRY_VERIFY(w.state().moveHistory.size() > before);  // my move's broadcast
        }
        // Only my own moves count here; the bot's replies are in the history but not in this
        // number.
        QCOMPARE(c.matchTracker().moveCount(), 3);
        c.resign();
        QTRY_COMPARE(w.state().phase, GamePhase::ended);
        const RoomGameResult result = *w.state().result;
        QCOMPARE(result.reason, TerminationReason::resignation);
        QVERIFY(!c.isClockRunning());
        QCOMPARE(w.repo().pingProfile(), WsPingProfile::general);
        const int after = *result.eloAfterFor(me);
        QVERIFY(after < 1500);
        QCOMPARE(w.state().me->elo, after);
        QCOMPARE(w.server.auth().rating(w.userId, 2, 2), after);
        // Comparing the whole text pins the field names, their order and their types: moves is the
        // number 3, not a string.
        QCOMPARE(QString::fromStdString(w.lastEvent("game_finish")->dump()),
                 QString(R"({"result":"%1","moves":3})").arg(result.result));
        QVERIFY(w.eventNames().contains("move_latency_stats"));

        // The stored profile and the values read from it hold the new rating.
        UserStorage& storage = *w.c->read(userStorageProvider);
        // Gives 0 while the profile, its ratings or this entry is missing, so the QTRY below can
        // keep asking until the new rating has been written.
        const auto storedRating = [&] {
            const auto profile = storage.loadUserProfile();
            if (profile && profile->ratings)
                for (const auto& r : *profile->ratings)
                    if (r.gameTypeId == 2 && r.timeTypeId == 2) return r.elo;
            return 0;
        };
        QTRY_COMPARE(storedRating(), after);
        const auto user = w.c->read(currentUserProvider).user();
        QVERIFY(std::any_of(user->ratings.begin(), user->ratings.end(), [&](const RatingEntry& r) {
            return r.gameKind == GameKind::xiangqi && r.timeType == TimeType::blitz && r.elo == after;
        }));
        QTRY_VERIFY(w.c->read(storedProfileProvider).hasValue() &&
                    w.c->read(storedProfileProvider).value()->ratings == storage.loadUserProfile()->ratings);

        // Leaving the finished game resets the page's state.
        const auto left = c.leaveRoom();
        QTRY_VERIFY(left.isFinished());
        QVERIFY(left.result());
        QCOMPARE(w.state().phase, GamePhase::idle);
        QVERIFY(!w.state().roomId && !w.state().result);
    }

    void aSearchCancelledBeforeItsJoinReplyIsNeverSeated() {
        World w{accountProviders()};
        w.signIn();
        QVERIFY(w.connect());
        w.initialize();
        V2Controller& c = w.controller();
        // Set before the search starts, so that it is this search's join reply that is held back.
        w.server.rooms().stallNextReply(RoomModule::Reply::join);
        const auto search = c.findMatch(RoomConfig{});
        // Waiting for the request puts the cancel between the join and its reply, which is the
        // case under test.
        QTRY_COMPARE(w.received("room:join").size(), 1);
        const auto cancel = c.cancelMatch();
        QTRY_VERIFY(cancel.isFinished());
        QVERIFY(cancel.result());
        QCOMPARE(w.state().phase, GamePhase::idle);
        w.server.rooms().releaseStalled();
        // The late reply is answered with a leave and changes nothing here.
        QTRY_VERIFY(w.server.rooms().roomLog().filter(w.userId + " left").size() == 1);
        QTRY_VERIFY(search.isFinished());
        QCOMPARE(w.state().phase, GamePhase::idle);
        QVERIFY(!w.state().statusMessage && !w.state().roomId);
        QVERIFY(!w.eventNames().contains("online_matching_failure"));
        QCOMPARE(w.eventNames().count("cancel_find_match"), 1);

        // Nobody is paired with the cancelled search.
        RoomTestClient other(w.server, w.server.auth().addUser("other@x", "pw"));
        QVERIFY(other.open());
        other.send(Json{{"event", "room:join"}, {"roomConfig", RoomConfig{}.toJson()}, {"requestId", "join_o"}});
        QVERIFY(other.waitFor("room:join:response"));
        // Were the cancelled search still waiting, this player with the same room settings could
        // now be paired with it and would get a room:update:state.
        w.advanceRooms(5000);
        settle(50);
        QCOMPARE(other.count("room:update:state"), 0);
        QVERIFY(w.server.rooms().roomOf(w.userId).isEmpty());
    }

    void aSocketDroppedWhileTheOpponentMovesGoesOnFromTheServersSnapshot() {
        SeatedGame g;
        QVERIFY(g.start());
        World& w = g.w;
        QVERIFY(g.myMove());
        QTRY_COMPARE(w.state().moveHistory.size(), 1);

        // The socket is cut and cannot come back at once; the opponent moves meanwhile.
        w.server.ws().refuseHandshakes(1000);
        // The refusal above must already be in force, or the client could be back before the
        // opponent moves.
        w.server.rooms().dropUser(w.userId);
        QTRY_VERIFY(w.state().isReconnecting);
        QCOMPARE(w.state().statusMessage, std::optional<QString>(V2Controller::reconnectingText()));
        QTRY_VERIFY(w.controller().isCountdownRunning());
        QVERIFY(g.oppMove());
        settle(50);
        QCOMPARE(w.state().moveHistory.size(), 1);  // not seen
        // Kept for the comparison after the return. The opponent's move makes it White's turn, so
        // this time may have gone down by then but must not have gone up.
        const qint64 white = w.state().timeRemaining->whiteMs;
        w.server.ws().refuseHandshakes(0);
        // Moves time one second at a time, for 30 at most, until the socket is up and the
        // countdown has stopped. The loop also ends when that never happens, hence the two checks
        // after it.
        for (int s = 0; s < 30 && !(w.repo().isConnected() && !w.controller().isCountdownRunning()); ++s)
            w.advanceSeconds(1, 30);
        QVERIFY(w.repo().isConnected());
        QVERIFY(!w.controller().isCountdownRunning());
        QTRY_COMPARE(w.state().moveHistory, serverHistory(w, g.roomId));
        QCOMPARE(w.state().moveHistory.size(), 2);
        QVERIFY(w.state().isMyTurn && !w.state().isReconnecting && !w.state().errorCode);
        QVERIFY(w.state().timeRemaining->whiteMs <= white);

        // And goes on: no move lost or doubled.
        QVERIFY(g.myMove());
        QVERIFY(g.oppMove());
        QTRY_COMPARE(w.state().moveHistory.size(), 4);
        QCOMPARE(w.state().moveHistory, serverHistory(w, g.roomId));
        QVERIFY(w.state().isMyTurn);
    }

    void aReplyStalledAfterTheBroadcastLeavesNoError() {
        SeatedGame g;
        QVERIFY(g.start());
        World& w = g.w;
        w.server.rooms().stallNextReply(RoomModule::Reply::move);
        // The history is still empty, so this is the first legal move of the opening position.
        const auto move = w.controller().makeMove(legalMoveAfter({}));
        QTRY_COMPARE(w.state().moveHistory.size(), 1);
        QVERIFY(!w.controller().isMoveInFlight());  // the clocks run again
        QVERIFY(!move.isFinished());
        // Reaching the move limit ends the wait for the reply. The move must still count as made,
        // because its broadcast has already put it in the history.
        w.clock->advance(WsTransport::kMoveLimitMs);
        QTRY_VERIFY(move.isFinished());
        QVERIFY(move.result());
        QVERIFY(!w.state().statusMessage);
        // One move, counted once, although both the broadcast and the timeout dealt with it.
        QCOMPARE(w.controller().matchTracker().moveCount(), 1);
        QVERIFY(g.oppMove());
        QTRY_VERIFY(w.state().isMyTurn);
        QVERIFY(g.myMove());
    }

    // A rejoin's snapshot answer that never comes (it went with a socket lost
    // meanwhile) while the room goes on: the game is not taken for gone, its
    // clock keeps running and nothing says the room was not found.
    void anUnansweredRejoinWhileTheRoomGoesOnKeepsTheGameAndItsClock() {
        SeatedGame g;
        QVERIFY(g.start());
        World& w = g.w;
        QVERIFY(g.myMove());
        // Set after my move and right before the rejoin, so that the rejoin's snapshot is the one
        // held back.
        w.server.rooms().stallNextReply(RoomModule::Reply::snapshot);
        const auto rejoin = w.controller().reconnectToRoom(g.roomId);
        // This broadcast reaches the controller while the rejoin is still waiting, and so shows
        // that the room is alive.
        QVERIFY(g.oppMove());
        QTRY_COMPARE(w.state().moveHistory.size(), 2);
        QVERIFY(!rejoin.isFinished());
        w.clock->advance(WsTransport::kSnapshotLimitMs);
        QTRY_VERIFY(rejoin.isFinished());
        QCOMPARE(w.state().phase, GamePhase::playing);
        QVERIFY(!w.state().errorCode && !w.state().statusMessage);
        QVERIFY(w.controller().isClockRunning());
        const qint64 mine = w.state().myColor == std::optional<QString>("w") ? w.state().timeRemaining->whiteMs
                                                                            : w.state().timeRemaining->blackMs;
        // The clock is stepped by hand, so the difference can be exact: 60000 ms left would have
        // to become 59000.
        w.clock->advance(1000);
        const qint64 after = w.state().myColor == std::optional<QString>("w") ? w.state().timeRemaining->whiteMs
                                                                             : w.state().timeRemaining->blackMs;
        QCOMPARE(after, mine - 1000);
        QVERIFY(g.myMove());
    }

    // Each row is a message sent as it stands to my sockets; the test of the same name runs once
    // per row.
    void aKickInTheWindowCausesNoReconnect_data() {
        QTest::addColumn<QString>("notice");
        QTest::newRow("kicked") << R"({"event":"kicked"})";
        QTest::newRow("session terminated")
            << R"({"event":"session:notification","type":"session_terminated","message":"another device"})";
        QTest::newRow("sign-in refused") << R"({"event":"auth_error"})";
    }
    void aKickInTheWindowCausesNoReconnect() {
        QFETCH(QString, notice);
        SeatedGame g;
        QVERIFY(g.start());
        World& w = g.w;
        // Taken after the start, so the handshake that opened the game is already in it. An equal
        // number at the end means that no reconnect was even tried.
        const int before = g.handshakesOfMine();
        for (auto* socket : w.server.ws().socketsOf(w.userId))
            w.server.ws().sendTo(socket, Json::parse(notice.toStdString()));
        QTRY_VERIFY(w.controller().isCountdownRunning());
        // The rows leave different marks, a kick or a refused sign-in, and either will do.
        QVERIFY(w.repo().wasKicked() || w.repo().status() == WsStatus::authError);
        // Five seconds more than the two-minute window, so it has surely run out.
        w.advanceSeconds(125, 3);
        QCOMPARE(w.state().errorCode, std::optional<QString>("reconnect_timeout"));
        QCOMPARE(g.handshakesOfMine(), before);
        QVERIFY(!w.repo().isConnected());
    }

    void theWindowEndsAlsoWhenTheServerIsLiveButRefusesEveryHandshake() {
        SeatedGame g;
        QVERIFY(g.start());
        World& w = g.w;
        LogLines logs;
        w.server.ws().refuseHandshakes(1'000'000);
        const int before = g.handshakesOfMine();
        w.server.rooms().dropUser(w.userId);
        QTRY_VERIFY(w.controller().isCountdownRunning());
        int seconds = 0;
        // The limit of 200 keeps a window that never closes from hanging the test; the range check
        // below then fails.
        while (!w.state().errorCode && seconds < 200) {
            w.advanceSeconds(1, 5);
            ++seconds;
        }
        QCOMPARE(w.state().errorCode, std::optional<QString>("reconnect_timeout"));
        // Two minutes from the last start, which the socket's own give-up may have moved once.
        QVERIFY2(seconds >= 120 && seconds <= 130, qPrintable(QString::number(seconds)));
        // Forced reconnects every fifth second, each refused.
        QVERIFY(logs.count("Server is live but WS not connected") >= 20);
        // Two minutes with a try every fifth second make about 24, so 20 leaves some slack.
        QVERIFY(g.handshakesOfMine() - before >= 20);
        QVERIFY(!w.state().isReconnecting);
        // A refusal that comes in after the window (a handshake still on its
        // way, on a loaded machine) opens no second window.
        bool refused = false;
        w.repo().connect(QStringLiteral("late"), [&](std::optional<QString> error) { refused = error.has_value(); });
        QTRY_VERIFY(refused);
        // Longer than the five seconds between forced reconnects, so a second window would have
        // had time to show itself.
        w.advanceSeconds(6, 5);
        QVERIFY(!w.state().isReconnecting);
        QVERIFY(!w.controller().isCountdownRunning());
        QCOMPARE(w.state().errorCode, std::optional<QString>("reconnect_timeout"));
    }

    void welcomeWithAnActiveRoomOpensTheGamePageThatResumesIt() {
        World w{accountProviders()};
        w.signIn();
        const QString oppId = w.server.auth().addUser("opp@x", "pw", "opp");
        // Seated before connecting, so that the room is already active when the welcome comes.
        const QString roomId = w.server.rooms().seat(w.userId, oppId);
        // Started, like the router, before the connection, so that both are in place for the first
        // welcome.
        startOnlinePlay(*w.c);
        auto router = w.c->read(routerProvider);
        router->start("/");
        QVERIFY(w.connect());
        const QString expected = "/online-game-v2?reconnectGameId=" + roomId + "&roomId=" + roomId;
        QTRY_COMPARE(router->currentLocation(), expected);
        const OnlineGameArgs args = onlineGameArgs(*router->currentState());
        QVERIFY(args.snapshot.isValid());
        const RoomSnapshot snapshot = args.snapshot.value<RoomSnapshot>();
        QCOMPARE(snapshot.roomId, roomId);

        // The page resumes the room it was opened for.
        w.initialize(snapshot, true);
        QTRY_COMPARE(w.state().phase, GamePhase::playing);
        QCOMPARE(w.state().roomId, std::optional<QString>(roomId));
        QCOMPARE(w.state().myColor, std::optional<QString>("w"));
        QCOMPARE(w.repo().pingProfile(), WsPingProfile::onlineGame);
        QVERIFY(w.controller().isClockRunning());

        // A second welcome while the page is shown changes nothing.
        const int depth = router->depth();
        w.repo().disconnect();
        QVERIFY(w.connect());
        settle(50);
        QCOMPARE(router->currentLocation(), expected);
        QCOMPARE(router->depth(), depth);
    }
};

// Supplies main and runs the private slots as tests. The moc file is included after the class
// because a Q_OBJECT class defined in a source file needs its generated code in that same file.
QTEST_MAIN(V2ControllerServerTest)
#include "test_v2_controller_server.moc"
