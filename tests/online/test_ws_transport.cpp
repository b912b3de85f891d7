// The room client against the development server over real sockets: what it
// sends, how every waiting request ends (reply, limit, error, release), the
// re-sent search, the heartbeat profile, and that unreadable messages are
// dropped one by one. The transport's limits run on a manual clock.
#include "core/structured_logger.h"
#include "online/room_models.h"
#include "online/ws_transport.h"
#include "services/ws_repo.h"

#include "online_fixture.h"

#include <QRegularExpression>

using namespace pelvaro;
using namespace online_test;
using Reply = devserver::RoomModule::Reply;

namespace {

// The findMatch row below spells these values out as numbers (600000 becomes baseTimeMs, 5000
// bonusTimeMs, 0 moveTimeLimitMs), so a change here must be made there too.
const RoomConfig kConfig{GameVariant::xiangqiHide, TimeMode::rapid, 600000, 5000, 0};

// The message as sent, with request ids and instants checked and masked.
QString masked(Json m, qint64 nowMs) {
    // A move carries its id as moveId, the other requests with an id use requestId, and several
    // messages have neither; a missing key is therefore skipped, and the expected text reveals an
    // id that should have been there.
    for (const char* key : {"requestId", "moveId"}) {
        if (!m.contains(key)) continue;
        const QString id = QString::fromStdString(m[key].get<std::string>());
        // Thirteen digits fit an instant in milliseconds, so snapshot_1700000000000 passes and is
        // masked to snapshot_<ms>. The prefix survives the masking, which lets the table tell
        // join_ from spectate_ although both go out as room:join.
        static const QRegularExpression form("^(join|spectate|snapshot|leave|move)_\\d{13}$");
        if (!form.match(id).hasMatch()) return "bad id " + id;
        m[key] = id.section('_', 0, 0).toStdString() + "_<ms>";
    }
    if (m.contains("ts")) {
        // The instant can be compared exactly because the manual clock stands still between calls
        // to advance.
        if (m["ts"] != nowMs) return "bad ts";
        m["ts"] = "<ts>";
    }
    return QString::fromStdString(m.dump());
}

// Asks the server's record afresh at each call, so QTRY_COMPARE can poll it until a message has
// arrived. The cast lets the result be compared with plain int literals.
int count(OnlineFixture& f, const char* event) { return int(f.received(event).size()); }

}  // namespace

// Each test builds its own fixture, so server, clock and players start fresh. The usual pattern is
// to hold back a reply, send the request, wait until the server has counted it and then move the
// clock. Messages need the event loop and are awaited with QTRY macros; limits expire inside
// advance() and are checked directly after it.
class WsTransportTest : public QObject {
    Q_OBJECT
private slots:
    // The operation column is the key into the map of calls in the test, event is the name under
    // which the server records the message, and sent is its expected text. Of the placeholders,
    // <ms> and <ts> are put in by masked(), while <me> is replaced with the player's real id
    // before comparing.
    void requestsOnTheWire_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("sent");
        QTest::newRow("findMatch") << "findMatch" << "room:join"
                                   << R"({"event":"room:join","roomConfig":{"gameType":3,"timeMode":3,"baseTimeMs":600000,)"
                                      R"("bonusTimeMs":5000,"moveTimeLimitMs":0},"requestId":"join_<ms>"})";
        QTest::newRow("spectate") << "spectate" << "room:join"
                                  << R"({"event":"room:join","roomId":"room_x","requestId":"spectate_<ms>"})";
        QTest::newRow("requestSnapshot")
            << "requestSnapshot" << "room:snapshot:request"
            << R"({"event":"room:snapshot:request","roomId":"room_x","requestId":"snapshot_<ms>"})";
        QTest::newRow("leaveRoom") << "leaveRoom" << "room:leave"
                                   << R"({"event":"room:leave","roomId":"room_x","requestId":"leave_<ms>"})";
        // With a room known, cancelling sends the same message as leaving, down to the leave_
        // prefix of the id. What cancelling does before a room is known is tested in
        // cancelledSearch.
        QTest::newRow("cancelMatch") << "cancelMatch" << "room:leave"
                                     << R"({"event":"room:leave","roomId":"room_x","requestId":"leave_<ms>"})";
        QTest::newRow("sendMove") << "sendMove" << "room:move:request"
                                  << R"({"event":"room:move:request","roomId":"room_x","gameId":"game_x","move":"h2e2",)"
                                     R"("moveId":"move_<ms>","ts":"<ts>"})";
        QTest::newRow("offerDraw") << "offerDraw" << "room:draw:offer"
                                   << R"({"event":"room:draw:offer","roomId":"room_x","gameId":"game_x"})";
        QTest::newRow("respondToDraw")
            << "respondToDraw" << "room:draw:response"
            << R"({"event":"room:draw:response","roomId":"room_x","gameId":"game_x","accepted":true})";
        QTest::newRow("resign") << "resign" << "room:resign:request"
                                << R"({"event":"room:resign:request","roomId":"room_x","gameId":"game_x","userId":"<me>"})";
        // The colour is the one given to setMyColor in the test, not something the caller passes
        // in.
        QTest::newRow("requestMoveTimeExtension")
            << "requestMoveTimeExtension" << "room:move_time:extend:request"
            << R"({"event":"room:move_time:extend:request","roomId":"room_x","gameId":"game_x","userId":"<me>",)"
               R"("color":"b","ts":"<ts>"})";
        // Both rematch messages and the chat message name just the room, without a gameId;
        // requestsWithoutReply relies on the same difference.
        QTest::newRow("requestRematch") << "requestRematch" << "room:new_game:request"
                                        << R"({"event":"room:new_game:request","roomId":"room_x"})";
        QTest::newRow("respondToRematch")
            << "respondToRematch" << "room:new_game:response"
            << R"({"event":"room:new_game:response","roomId":"room_x","accepted":false})";
        QTest::newRow("sendChatMessage")
            << "sendChatMessage" << "room:message:request"
            << R"({"event":"room:message:request","roomId":"room_x","message":"Xin chào"})";
    }
    void requestsOnTheWire() {
        QFETCH(QString, operation);
        QFETCH(QString, event);
        QFETCH(QString, sent);
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        // A search has to start without a room, or the later check that its reply fills in the
        // room would prove nothing. The other operations need these ids: without them several
        // finish at once and send nothing, and the wait for the message would fail.
        if (operation != "findMatch") {
            t->setRoomId("room_x");
            t->setGameId("game_x");
            t->setMyColor("b");
        }
        // The lambdas drop the returned futures, since this test looks at the outgoing message
        // alone.
        const std::map<QString, std::function<void()>> ops{
            {"findMatch", [&] { t->findMatch(kConfig); }},
            {"spectate", [&] { t->spectate("room_x"); }},
            {"requestSnapshot", [&] { t->requestSnapshot("room_x"); }},
            {"leaveRoom", [&] { t->leaveRoom(); }},
            {"cancelMatch", [&] { t->cancelMatch(); }},
            {"sendMove", [&] { t->sendMove("h2e2"); }},
            {"offerDraw", [&] { t->offerDraw(); }},
            {"respondToDraw", [&] { t->respondToDraw(true); }},
            {"resign", [&] { t->resign(); }},
            {"requestMoveTimeExtension", [&] { t->requestMoveTimeExtension(); }},
            {"requestRematch", [&] { t->requestRematch(); }},
            {"respondToRematch", [&] { t->respondToRematch(false); }},
            {"sendChatMessage", [&] { t->sendChatMessage("Xin chào"); }},
        };
        // at() throws for a name that is missing from the map, so a new row without a matching
        // call fails instead of passing unnoticed.
        ops.at(operation)();
        QTRY_COMPARE(count(f, qPrintable(event)), 1);
        sent.replace("<me>", a.userId);
        QCOMPARE(masked(f.received(event).first(), f.clock->nowMs()), sent);
        if (operation == "findMatch") {
            // The clock is synchronised right before, and the reply seats the player.
            const auto all = f.server.ws().received();
            // The join is the last message received, so the one at size - 2 came directly before
            // it. The size check keeps that index from going below zero.
            QVERIFY(all.size() >= 2);
            QCOMPARE(all[all.size() - 2].event, QString("time_sync"));
            QTRY_VERIFY(t->roomId().has_value());
            QCOMPARE(t->roomConfig(), std::optional(kConfig));
        }
    }

    // Two searches overlap to show that each has its own limit of 45000 ms. The first starts at 0
    // and ends at 45000; the second starts at 10000 and ends at 55000.
    void searchTimesOut() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        // A stall holds back one reply, so it is set again before the second search.
        f.server.rooms().stallNextReply(Reply::join);
        const auto first = t->findMatch(kConfig);
        QTRY_COMPARE(count(f, "room:join"), 1);
        f.clock->advance(10000);
        f.server.rooms().stallNextReply(Reply::join);
        const auto second = t->findMatch(kConfig);
        QTRY_COMPARE(count(f, "room:join"), 2);
        QCOMPARE(t->pendingIds().size(), 2);

        // 10000 + 34999 = 44999, one millisecond short of the first search's limit. The next step
        // of 1 reaches it, when the second search is 35000 ms old and needs the 10000 advanced
        // further down.
        f.clock->advance(34999);
        QVERIFY(!first.isFinished());
        f.clock->advance(1);
        QVERIFY(first.isFinished());
        QCOMPARE(first.result(), JoinRoomResult::failed("Request timeout"));
        QCOMPARE(first.result().role, RoomRole::player);
        // The configuration belongs to the newer search and stays.
        QCOMPARE(t->roomConfig(), std::optional(kConfig));
        QCOMPARE(t->pendingIds().size(), 1);
        f.clock->advance(10000);
        QCOMPARE(second.result().message, std::optional<QString>("Request timeout"));
        // The stored configuration goes when the search it belongs to ends; the first timeout had
        // to leave it in place for the second search.
        QVERIFY(!t->roomConfig());
        QVERIFY(t->pendingIds().isEmpty());

        // The server seated the player all the same: those late replies are
        // answered by leaving, not taken.
        f.server.rooms().releaseStalled();
        const QString room = f.server.rooms().roomIds().value(0);
        QTRY_VERIFY(f.server.rooms().roomLog().contains(a.userId + " left " + room));
        QVERIFY(f.server.rooms().roomLog().contains(room + " closed"));
        // That nothing happens can be checked only after late messages have had time to arrive,
        // hence the pause before the checks.
        settle();
        QVERIFY(!t->roomId());
        QVERIFY(streams.fired.isEmpty());
    }

    // With the id, the late reply can be matched to the cancelled search directly. Without it, the
    // transport has to recognise an unwanted seat by other means, and the outcome must be the same
    // in both rows.
    void cancelledSearch_data() {
        QTest::addColumn<bool>("withId");
        QTest::newRow("reply echoes the request id") << true;
        QTest::newRow("reply without the request id") << false;
    }
    void cancelledSearch() {
        QFETCH(bool, withId);
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        f.server.rooms().setOmitRequestIds(!withId);
        f.server.rooms().stallNextReply(Reply::join);
        const auto search = t->findMatch(kConfig);
        QTRY_COMPARE(count(f, "room:join"), 1);

        // No room is known yet, so there is nothing to ask the server: the cancel finishes with
        // true inside the call, and the search ends with a normal result saying "Cancelled" rather
        // than with an error.
        const auto cancel = t->cancelMatch();
        QVERIFY(cancel.isFinished());
        QCOMPARE(cancel.result(), true);
        QVERIFY(search.isFinished());
        QCOMPARE(search.result(), JoinRoomResult::failed("Cancelled"));
        QVERIFY(!t->roomConfig());
        QVERIFY(t->pendingIds().isEmpty());
        settle();
        QCOMPARE(count(f, "room:leave"), 0);  // no room yet to leave

        // The join reply that was on its way names a room: it is left at once.
        f.server.rooms().releaseStalled();
        const QString room = f.server.rooms().roomIds().value(0);
        QTRY_VERIFY(f.server.rooms().roomLog().contains(a.userId + " left " + room));
        // The room to leave is taken from the late reply itself, as the transport holds no room id
        // at this point.
        QCOMPARE(QString::fromStdString(f.received("room:leave").first()["roomId"].get<std::string>()), room);
        QVERIFY(f.server.rooms().roomLog().contains(room + " closed"));
        // Back to normal replies, so that the second player's search below is answered with its id
        // in both rows.
        f.server.rooms().setOmitRequestIds(false);

        // Nothing later seats the transport: another searcher waits alone.
        auto& b = f.player("b@x");
        auto tb = f.transport(b);
        const auto other = tb->findMatch(kConfig);
        QVERIFY(finishes(other));
        // One player in the snapshot shows that the first player's seat was really given up; had
        // it stayed taken, this search could have been paired with it.
        QCOMPARE(other.result().snapshot->players.size(), 1);
        f.advanceRooms(10000);
        settle(50);
        QVERIFY(!t->roomId());
        QVERIFY(!t->gameId());
        QVERIFY2(streams.fired.isEmpty(), qPrintable(streams.fired.join(',')));
    }

    // Once the reply has seated the player, cancelMatch is a real leave: it waits for the server's
    // answer, so the test awaits it instead of expecting a finished future.
    void cancelAfterTheReplyLeavesTheRoom() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        const auto search = t->findMatch(kConfig);
        QVERIFY(finishes(search));
        QVERIFY(search.result().ok);
        // Copied before cancelling, because the transport clears its room id when the leave
        // succeeds and the log check still needs it.
        const QString room = *t->roomId();
        const auto cancel = t->cancelMatch();
        QVERIFY(finishes(cancel));
        QCOMPARE(cancel.result(), true);
        QVERIFY(!t->roomId());
        QVERIFY(f.server.rooms().roomLog().contains(a.userId + " left " + room));
    }

    // Watching has a limit of 30000 ms and a snapshot one of 10000 ms. Starting the snapshot 20000
    // ms later makes both run out at the same instant, so 9999 leaves both waiting and 1 more ends
    // both.
    void watchAndSnapshotLimits() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        f.server.rooms().stallNextReply(Reply::join);
        const auto watch = t->spectate("room_x");
        QTRY_COMPARE(count(f, "room:join"), 1);
        f.clock->advance(20000);
        f.server.rooms().stallNextReply(Reply::snapshot);
        const auto snapshot = t->requestSnapshot("room_x");
        QTRY_COMPARE(count(f, "room:snapshot:request"), 1);
        f.clock->advance(9999);
        QVERIFY(!watch.isFinished() && !snapshot.isFinished());
        f.clock->advance(1);
        QVERIFY(watch.isFinished() && snapshot.isFinished());
        QCOMPARE(watch.result(), JoinRoomResult::failed("Request timeout"));
        // A snapshot that runs out of time gives an empty result and no error, so the caller can't
        // tell it from a reply without a snapshot.
        QCOMPARE(snapshot.result(), std::nullopt);
        QVERIFY(t->pendingIds().isEmpty());
    }

    // Covers three ways a move fails: no room or game, a socket that is down, and silence from the
    // server. In each case the future ends with a MoveAck carrying the reason, so callers need no
    // error handling for them.
    void moveWithSocketDownAndWithoutReply() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        const auto outside = t->sendMove("h2e2");
        QVERIFY(outside.isFinished());
        QCOMPARE(outside.result(), MoveAck::failed("Not in game"));

        t->setRoomId("room_x");
        t->setGameId("game_x");
        a.repo->disconnect();
        const auto down = t->sendMove("h2e2");
        QVERIFY(down.isFinished());
        QCOMPARE(down.result(), MoveAck::failed("WS not connected"));
        // A move that could not be sent must not stay registered, or it would wait for a reply
        // that cannot come.
        QVERIFY(t->pendingIds().isEmpty());

        a.repo->connect(a.tokens.token);
        // The wait is needed because connecting takes a while; a move sent too early would fail
        // with "WS not connected" again and never reach the limit under test.
        QTRY_VERIFY(a.repo->isConnected());
        f.server.rooms().stallNextReply(Reply::move);
        const auto silent = t->sendMove("h2e2");
        QTRY_COMPARE(count(f, "room:move:request"), 1);
        // The limit of a move is 10000 ms: still waiting at 9999, ended at 10000.
        f.clock->advance(9999);
        QVERIFY(!silent.isFinished());
        f.clock->advance(1);
        QVERIFY(silent.isFinished());
        QCOMPARE(silent.result(), MoveAck::failed("Move timeout"));
        QVERIFY(t->pendingIds().isEmpty());
    }

    void leaving() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        // Without a room both calls count as done already: they finish at once with true, and the
        // check below makes sure that nothing was sent.
        for (const auto& quick : {t->leaveRoom(), t->cancelMatch()}) {
            QVERIFY(quick.isFinished());
            QCOMPARE(quick.result(), true);
        }
        settle(50);
        QCOMPARE(count(f, "room:leave"), 0);

        t->setRoomId("room_x");
        f.server.rooms().stallNextReply(Reply::leave);
        const auto unanswered = t->leaveRoom();
        QTRY_COMPARE(count(f, "room:leave"), 1);
        // A leave is given 5000 ms. When it runs out the result is false and the room id stays,
        // since the server has not confirmed anything; the caller can then try again.
        f.clock->advance(4999);
        QVERIFY(!unanswered.isFinished());
        f.clock->advance(1);
        QCOMPARE(unanswered.result(), false);
        QVERIFY(t->pendingIds().isEmpty());
        QCOMPARE(t->roomId(), std::optional<QString>("room_x"));

        // Refused by the server: still in the room.
        const auto refused = t->leaveRoom();
        QVERIFY(finishes(refused));
        QCOMPARE(refused.result(), false);
        QCOMPARE(t->roomId(), std::optional<QString>("room_x"));
    }

    void disconnectFromGameEndsWaitingRequests() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        // Sent while no room is set, and the order matters: with a known room, a playing state
        // without a snapshot makes the transport ask for one by itself, and the count of one
        // snapshot request below would no longer hold.
        f.push(a, Json{{"event", "room:update:state"}, {"newStatus", "playing"}});
        QTRY_COMPARE(a.repo->pingProfile(), WsPingProfile::onlineGame);
        t->setRoomId("room_x");
        t->setGameId("game_x");
        t->setMyColor("w");
        f.server.rooms().stallNextReply(Reply::snapshot);
        const auto snapshot = t->requestSnapshot("room_x");
        QTRY_COMPARE(count(f, "room:snapshot:request"), 1);

        t->disconnectFromGame();
        QVERIFY(snapshot.isFinished());
        // Disconnecting ends the waiting snapshot with an error, whereas running out of time gives
        // an empty result.
        QCOMPARE(failureOf(snapshot), QString("Disconnected"));
        QCOMPARE(a.repo->pingProfile(), WsPingProfile::general);
        QVERIFY(!t->roomId() && !t->gameId() && !t->myColor());
        QVERIFY(t->pendingIds().isEmpty());
        // No longer listening.
        streams.fired.clear();
        f.push(a, Json{{"event", "room:move:broadcast"}, {"uci", "h2e2"}});
        settle(50);
        QVERIFY(streams.fired.isEmpty());
    }

    void reconnectResendsTheWaitingSearch() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        // Holds back the first reply alone, so the search is still waiting when the connection
        // drops and the re-sent one is answered normally.
        f.server.rooms().stallNextReply(Reply::join);
        const auto search = t->findMatch(kConfig);
        QTRY_COMPARE(count(f, "room:join"), 1);
        const Json first = f.received("room:join").first();

        f.server.ws().dropUser(a.userId);
        QTRY_COMPARE(count(f, "room:join"), 2);
        QCOMPARE(f.received("room:join")[1], first);  // same id, same settings
        QVERIFY(streams.states.contains(TransportConnectionState::reconnecting));
        // The future returned by the original call is settled by the reply to the re-sent message;
        // the caller notices nothing of the drop.
        QVERIFY(finishes(search));
        QVERIFY(search.result().ok);
        QVERIFY(t->roomId());

        // Once in a room, a reconnect sends no search.
        f.server.ws().dropUser(a.userId);
        // The second reconnecting state is awaited before connected. Checked the other way round,
        // connected could still be the state from before the drop, and the test would go on too
        // early.
        QTRY_VERIFY(streams.states.count(TransportConnectionState::reconnecting) == 2);
        QTRY_COMPARE(t->connectionState(), TransportConnectionState::connected);
        settle(50);
        QCOMPARE(count(f, "room:join"), 2);
    }

    void cancelledSearchIsNotResent() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        f.server.rooms().stallNextReply(Reply::join);
        // The future is dropped on purpose: the transport keeps the search going without it, which
        // the arriving join confirms.
        t->findMatch(kConfig);
        QTRY_COMPARE(count(f, "room:join"), 1);
        t->cancelMatch();
        f.server.ws().dropUser(a.userId);
        // The whole list is compared, so exactly one drop and one recovery must have been seen
        // before the wait for an unwanted join begins.
        QTRY_COMPARE(streams.states, QList({TransportConnectionState::reconnecting, TransportConnectionState::connected}));
        settle(50);
        QCOMPARE(count(f, "room:join"), 1);
    }

    void roomStateAndHeartbeat() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        t->setRoomId("room_x");
        // A listener runs after the handler: it sees what the handler stored.
        std::optional<QString> seenRoom, seenGame;
        // Starts with the other value, so finding onlineGame later proves both that the listener
        // ran and that the profile had been raised by then. Looking at the repository after the
        // event would not show this order.
        WsPingProfile seenProfile = WsPingProfile::general;
        connect(t.get(), &WsTransport::snapshotStream, this, [&](const RoomSnapshot&) {
            seenRoom = t->roomId();
            seenGame = t->gameId();
            seenProfile = a.repo->pingProfile();
        });
        f.push(a, Json{{"event", "room:update:state"},
                       {"roomId", "room_x"},
                       {"newStatus", "playing"},
                       {"roomSnapshot",
                        {{"roomId", "room_x"},
                         {"status", "playing"},
                         {"playerColors", {{a.userId.toStdString(), "b"}}},
                         {"game", {{"gameId", "game_1"}}}}}});
        // One message feeds two streams, the snapshot first and the room state after it. Listeners
        // of the room state can count on the snapshot having been delivered.
        QTRY_COMPARE(streams.fired, QStringList({"snapshot", "roomState"}));
        QCOMPARE(seenRoom, std::optional<QString>("room_x"));
        QCOMPARE(seenGame, std::optional<QString>("game_1"));
        QCOMPARE(seenProfile, WsPingProfile::onlineGame);
        QCOMPARE(t->myColor(), std::optional<QString>("b"));
        QCOMPARE(streams.roomStates.first().status, RoomStatus::playing);

        // Closed by the server: the room is gone, the game heartbeat stays.
        f.push(a, Json{{"event", "room:closed"}, {"roomId", "room_x"}});
        QTRY_COMPARE(streams.roomStates.size(), 2);
        // The comparison covers the whole update, so the fields that a closed room leaves empty
        // are checked too.
        QCOMPARE(streams.roomStates[1], (RoomStateUpdate{RoomStatus::closed, std::nullopt, {}, std::nullopt}));
        QVERIFY(!t->roomId() && !t->gameId() && !t->myColor());
        QCOMPARE(a.repo->pingProfile(), WsPingProfile::onlineGame);
        // A state update to closed releases it.
        f.push(a, Json{{"event", "room:update:state"}, {"newStatus", "closed"}});
        // This message names no room and the transport no longer has one, yet it is still
        // delivered and lowers the heartbeat.
        QTRY_COMPARE(streams.roomStates.size(), 3);
        QCOMPARE(a.repo->pingProfile(), WsPingProfile::general);

        // Playing without a snapshot, with a known room: the snapshot is asked for.
        t->setRoomId("room_x");
        // The update is also understood under the name updateState, with status in place of
        // newStatus. The room id for the snapshot request comes from the transport, as the message
        // has none.
        f.push(a, Json{{"event", "updateState"}, {"status", "playing"}});
        QTRY_COMPARE(count(f, "room:snapshot:request"), 1);
        QCOMPARE(f.received("room:snapshot:request").first()["roomId"], "room_x");
    }

    // The error names no request, so the transport can't tell which one it concerns and ends all
    // those waiting. They end with an error on the future, even the join and the move, whose time
    // limits give ordinary failed results.
    void serverErrorFailsEveryWaitingRequest() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        t->setRoomId("room_x");
        t->setGameId("game_x");
        for (Reply kind : {Reply::join, Reply::snapshot, Reply::leave, Reply::move})
            f.server.rooms().stallNextReply(kind);  // one of each kind
        const auto watch = t->spectate("room_x");
        const auto snapshot = t->requestSnapshot("room_x");
        const auto leave = t->leaveRoom();
        const auto move = t->sendMove("h2e2");
        // The move was sent last over the same socket, so its arrival means the other three are
        // there as well.
        QTRY_COMPARE(count(f, "room:move:request"), 1);
        QCOMPARE(t->pendingIds().size(), 4);

        f.server.rooms().sendError(a.userId, "E_ROOM", "Room service unavailable");
        QTRY_VERIFY(move.isFinished());
        QCOMPARE(failureOf(watch), QString("Room service unavailable"));
        QCOMPARE(failureOf(snapshot), QString("Room service unavailable"));
        QCOMPARE(failureOf(leave), QString("Room service unavailable"));
        QCOMPARE(failureOf(move), QString("Room service unavailable"));
        QVERIFY(t->pendingIds().isEmpty());

        f.server.rooms().stallNextReply(Reply::snapshot);
        const auto again = t->requestSnapshot("room_x");
        QTRY_COMPARE(count(f, "room:snapshot:request"), 2);
        // Without a message text the failure falls back to "Unknown error"; the code is not used
        // in its place.
        f.push(a, Json{{"event", "error"}, {"code", 500}});
        QTRY_VERIFY(again.isFinished());
        QCOMPARE(failureOf(again), QString("Unknown error"));
    }

    // Ids are built from the clock, which stands still here, so two requests would get the same
    // id. The second takes the next number instead: after ...000 comes ...001. A shared id would
    // make one reply settle the wrong request.
    void requestsOfOneMillisecondStayApart() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        const auto one = t->requestSnapshot("room_x");
        const auto two = t->requestSnapshot("room_x");
        const QStringList ids = t->pendingIds();
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids[0] != ids[1]);
        // mid(9) skips the nine characters of "snapshot_" and leaves the number.
        QCOMPARE(ids[1].mid(9).toLongLong(), ids[0].mid(9).toLongLong() + 1);
        // Each reply settles its own request; neither waits for its limit.
        QVERIFY(finishes(one));
        QVERIFY(finishes(two));
        QCOMPARE(one.result(), std::nullopt);
        // A new manual clock starts at the same instant as the fixture's, so equality proves that
        // time never moved. The empty results above are therefore replies and not expired limits.
        QCOMPARE(f.clock->nowMs(), ManualOnlineClock().nowMs());
    }

    void requestsWithoutReply() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        // needsGame marks the operations that send nothing until a game id is set; it decides the
        // expected counts further down.
        struct Op {
            const char* event;
            bool needsGame;
            std::function<QFuture<void>()> run;
        };
        const QList<Op> ops{
            {"room:draw:offer", true, [&] { return t->offerDraw(); }},
            {"room:draw:response", true, [&] { return t->respondToDraw(false); }},
            {"room:resign:request", true, [&] { return t->resign(); }},
            {"room:move_time:extend:request", true, [&] { return t->requestMoveTimeExtension(); }},
            {"room:new_game:request", false, [&] { return t->requestRematch(); }},
            {"room:new_game:response", false, [&] { return t->respondToRematch(true); }},
            {"room:message:request", false, [&] { return t->sendChatMessage("gg"); }},
        };
        // Runs each operation in the transport's current state. The future must be finished on
        // return, as these requests wait for no reply, and failureOf gives an empty text when
        // nothing failed. A failed QVERIFY2 leaves just this lambda: the test is marked as failed,
        // but the steps after the call still run.
        auto check = [&](auto&& expect) {
            for (const auto& op : ops) {
                const auto done = op.run();
                QVERIFY2(done.isFinished(), op.event);
                expect(op, failureOf(done));
            }
        };
        // Nothing to send without the room (or game): done, nothing fails.
        t->setRoomId("room_x");
        check([&](const Op& op, const QString& failure) { QVERIFY2(failure.isEmpty(), op.event); });
        // Sent.
        t->setGameId("game_x");
        check([&](const Op& op, const QString& failure) { QVERIFY2(failure.isEmpty(), op.event); });
        // The first round had a room but no game, so the operations that need a game sent nothing
        // then and are counted once. The others were sent in both rounds and are counted twice.
        for (const auto& op : ops) QTRY_COMPARE(count(f, op.event), op.needsGame ? 1 : 2);
        // Dropped by a socket that is down: the caller hears of it.
        a.repo->disconnect();
        check([&](const Op& op, const QString& failure) {
            QVERIFY2(failure == "WS not connected", op.event);
        });
    }

    void unreadableMessagesAreDroppedOneByOne() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        LogCapture logs;
        // nextToMove is a number where text is expected, so this broadcast can't be read. The
        // valid one behind it must still come through, which shows that one bad message does not
        // stop the handling of the next.
        f.push(a, Json{{"event", "room:move:broadcast"}, {"uci", "h2e2"}, {"nextToMove", 5}});
        f.push(a, Json{{"event", "room:move:broadcast"}, {"uci", "h7e7"}, {"nextToMove", "w"}});
        QTRY_COMPARE(streams.moves.size(), 1);
        QCOMPARE(streams.moves.first().uci, QString("h7e7"));
        QVERIFY(logs.has("[WsTransport] Dropped unreadable room:move:broadcast"));

        // A reply that cannot be read settles nothing: the search ends by its limit.
        f.server.rooms().corruptNextField("room:join:response", "role");
        const auto search = t->findMatch(kConfig);
        QTRY_VERIFY(logs.has("Dropped unreadable room:join:response"));
        QVERIFY(!search.isFinished());
        QVERIFY(!t->roomId());
        // Uses the transport's own constant, so this step follows a change of the limit, while
        // searchTimesOut fixes the actual 45000 ms.
        f.clock->advance(WsTransport::kJoinLimitMs);
        QCOMPARE(search.result().message, std::optional<QString>("Request timeout"));
    }

    // Replies without an id settle every waiting request of their kind, and
    // a join reply only the kind its role names.
    void repliesWithoutIds() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        // Each stall holds the next reply of its kind.
        auto unanswered = [&](Reply kind, const char* event, auto request) {
            f.server.rooms().stallNextReply(kind);
            const int before = count(f, event);
            auto future = request();
            if (!QTest::qWaitFor([&] { return count(f, event) == before + 1; }, 5000)) qWarning("not sent");
            return future;
        };
        const auto search = unanswered(Reply::join, "room:join", [&] { return t->findMatch(kConfig); });
        const auto watch = unanswered(Reply::join, "room:join", [&] { return t->spectate("room_w"); });
        const auto snap1 = unanswered(Reply::snapshot, "room:snapshot:request", [&] { return t->requestSnapshot("room_w"); });
        const auto snap2 = unanswered(Reply::snapshot, "room:snapshot:request", [&] { return t->requestSnapshot("room_w"); });

        // The spectator role picks out the watch; the search, also waiting for a join reply, has
        // to stay open.
        f.push(a, Json{{"event", "room:join:response"}, {"ok", true}, {"role", "spectator"}, {"roomId", "room_w"}});
        QTRY_VERIFY(watch.isFinished());
        QVERIFY(watch.result().ok);
        QVERIFY(!search.isFinished());
        QCOMPARE(t->roomId(), std::optional<QString>("room_w"));
        // A null snapshot is a valid answer: it settles both requests with an empty result and
        // puts nothing on the snapshot stream.
        f.push(a, Json{{"event", "room:snapshot:response"}, {"snapshot", nullptr}});
        QTRY_VERIFY(snap1.isFinished() && snap2.isFinished());
        QCOMPARE(snap1.result(), std::nullopt);
        QVERIFY(streams.snapshots.isEmpty());

        // Another transport's reply, of another room: nothing changes.
        f.push(a, Json{{"event", "room:snapshot:response"},
                       {"requestId", "snapshot_1"},
                       {"snapshot", {{"roomId", "room_other"}, {"status", "playing"}}}});
        f.push(a, Json{{"event", "room:join:response"}, {"ok", true}, {"requestId", "join_1"}, {"roomId", "room_other"}});
        // Here the role is room_full, which names neither kind of join, and the refusal still
        // reaches the search. As messages arrive in order, seeing the search end also means the
        // two foreign replies before it have been handled, so the checks after it are meaningful.
        f.push(a, Json{{"event", "room:join:response"}, {"ok", false}, {"role", "room_full"}, {"message", "Full"}});
        QTRY_VERIFY(search.isFinished());
        QCOMPARE(search.result().message, std::optional<QString>("Full"));
        QCOMPARE(t->roomId(), std::optional<QString>("room_w"));
        QVERIFY(streams.snapshots.isEmpty());
        QVERIFY(t->pendingIds().isEmpty());

        // Moves: by id prefix when the reply names one, else all of them.
        t->setGameId("game_w");
        const auto m1 = unanswered(Reply::move, "room:move:request", [&] { return t->sendMove("h2e2"); });
        const auto m2 = unanswered(Reply::move, "room:move:request", [&] { return t->sendMove("h7e7"); });
        const auto m3 = unanswered(Reply::move, "room:move:request", [&] { return t->sendMove("b2e2"); });
        // The ids are listed in the order of sending, so ids[1] belongs to the second move. The
        // reply naming it settles that move alone; the later one without an id ends the first and
        // the third.
        const QStringList ids = t->pendingIds();
        f.push(a, Json{{"event", "room:move:response"}, {"ok", true}, {"moveId", ids[1].toStdString()}});
        QTRY_VERIFY(m2.isFinished());
        QVERIFY(!m1.isFinished() && !m3.isFinished());
        f.push(a, Json{{"event", "room:move:response"}, {"ok", false}, {"reason", "Illegal move"}});
        QTRY_VERIFY(m1.isFinished() && m3.isFinished());
        QCOMPARE(m3.result(), MoveAck::failed("Illegal move"));
    }

    void roomEventsOfTheRoom() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        // The key under which the snapshots list this player's colour; the transport finds its own
        // side by looking up its user id.
        const std::string me = a.userId.toStdString();
        // Without a room, the server's notice of a return takes the room.
        f.push(a, Json{{"event", "room:reconnect:notification"},
                       {"roomId", "room_r"},
                       {"snapshot",
                        {{"roomId", "room_r"}, {"playerColors", {{me, "w"}}}, {"game", {{"gameId", "game_r"}}}}}});
        QTRY_COMPARE(streams.fired, QStringList({"reconnectNotification"}));
        QCOMPARE(t->roomId(), std::optional<QString>("room_r"));
        QCOMPARE(t->gameId(), std::optional<QString>("game_r"));
        QCOMPARE(t->myColor(), std::optional<QString>("w"));

        const std::string room = "room_r";
        f.push(a, Json{{"event", "room:move_time:extend:response"}, {"roomId", room}, {"ok", false}, {"message", "No"}});
        f.push(a, Json{{"event", "room:moveTime:extend:update"}, {"roomId", room}, {"data", {{"remainingMs", 5}}}});
        // This reply has ok but no accepted, so it is no answer to a rematch and fires nothing.
        // The two that follow give the two newGame events, the declined one first.
        f.push(a, Json{{"event", "room:new_game:response"}, {"roomId", room}, {"ok", true}});
        f.push(a, Json{{"event", "room:new_game:response"}, {"roomId", room}, {"accepted", false}, {"fromUserId", "u2"},
                       {"gameId", "game_no"}});
        f.push(a, Json{{"event", "room:new_game:response"}, {"roomId", room}, {"accepted", true}, {"fromUserId", "u2"},
                       {"gameId", "game_2"}});
        // The snapshot within is published before the resumed event itself. It also changes this
        // player's colour from w to b, as sides can be swapped between games.
        f.push(a, Json{{"event", "room:game:resumed"}, {"roomId", room}, {"gameId", "game_2"},
                       {"snapshot", {{"roomId", room}, {"playerColors", {{me, "b"}}}}}});
        f.push(a, Json{{"event", "room:ping_warning"}, {"roomId", room}});
        // Seven messages were pushed after the notification, but the list ends at six events: some
        // of them, such as the ping warning, reach no stream.
        QTRY_COMPARE(streams.fired.size(), 6);
        QCOMPARE(streams.fired, QStringList({"reconnectNotification", "moveTimeExtension", "newGame", "newGame",
                                             "snapshot", "gameResumed"}));
        QCOMPARE(streams.newGames[0].type, std::optional<QString>("rematch_declined"));
        QCOMPARE(streams.newGames[1].type, std::optional<QString>("rematch_accepted"));
        QCOMPARE(streams.newGames[1].gameId, std::optional<QString>("game_2"));
        QCOMPARE(t->gameId(), std::optional<QString>("game_2"));
        QCOMPARE(t->myColor(), std::optional<QString>("b"));
        QCOMPARE(a.repo->pingProfile(), WsPingProfile::onlineGame);
        // Answered through the repository at once, not as a heartbeat ping.
        auto replied = [&] {
            const auto pings = f.received("PING");
            return std::any_of(pings.begin(), pings.end(), [&](const Json& ping) {
                return ping["clientTimestamp"] == f.clock->nowMs() && !ping.contains("pingIndex");
            });
        };
        QTRY_VERIFY(replied());
    }

    // Disposing differs from disconnectFromGame: it stops the listening and empties the list of
    // waiting ids, but does not end the futures already handed out. These still finish through
    // their time limit, so a caller is not left waiting for good.
    void disposedTransportHearsNothing() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto t = f.transport(a);
        StreamRecorder streams(*t);
        f.server.rooms().stallNextReply(Reply::snapshot);
        const auto snapshot = t->requestSnapshot("room_x");
        QTRY_COMPARE(count(f, "room:snapshot:request"), 1);
        f.push(a, Json{{"event", "room:move:broadcast"}, {"uci", "h2e2"}});
        // No event loop runs between the push and this call, so the broadcast is still under way
        // and has to be ignored when it comes in.
        t->dispose();  // before the broadcast arrives or is delivered
        QVERIFY(t->pendingIds().isEmpty());
        f.server.rooms().releaseStalled();
        settle(80);
        QVERIFY(streams.fired.isEmpty());
        // The released reply has had time to arrive by now, yet the request is still open, because
        // nobody was listening for it.
        QVERIFY(!snapshot.isFinished());
        f.clock->advance(WsTransport::kSnapshotLimitMs);
        QVERIFY(snapshot.isFinished());
        QCOMPARE(snapshot.result(), std::nullopt);
    }
};

// The tests need an event loop for sockets and timers but no display, so the variant without a GUI
// is enough. The class is declared in this source file, which is why the moc output is included
// below it.
QTEST_GUILESS_MAIN(WsTransportTest)
#include "test_ws_transport.moc"
