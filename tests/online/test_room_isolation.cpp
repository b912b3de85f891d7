// Transports that share one socket, or that are sent another room's events,
// against the development server: each takes only its own room's events and
// settles only its own requests.
#include "core/structured_logger.h"
#include "online/room_models.h"
#include "online/ws_transport.h"
#include "services/ws_repo.h"

#include "online_fixture.h"

using namespace pelvaro;
using namespace online_test;

namespace {

// Red's cannon mates in three; every move is legal in both rule sets.
const QStringList kMateLine = {"b2b4", "a9a8", "b4c4", "f9e8", "c4c9"};

}  // namespace

class RoomIsolationTest : public QObject {
    Q_OBJECT
private slots:
    void idleTransportBesideASpectator_data() {
        QTest::addColumn<bool>("withIds");
        QTest::newRow("replies echo the request id") << true;
        QTest::newRow("the join reply's id removed") << false;
    }
    void idleTransportBesideASpectator() {
        QFETCH(bool, withIds);
        OnlineFixture f;
        auto& s = f.player("s@x");
        auto idle = f.transport(s);   // the online game's, waiting for a search
        auto watch = f.transport(s);  // a watched game's, on the same socket
        StreamRecorder idleStreams(*idle);
        StreamRecorder watchStreams(*watch);
        auto& b1 = f.rawClient("b1@x");
        auto& b2 = f.rawClient("b2@x");
        const auto room = f.playRaw(b1, b2);
        QVERIFY(room.white);

        f.server.rooms().setOmitRequestIds(!withIds);
        const auto joined = watch->spectate(room.roomId);
        QVERIFY(finishes(joined));
        f.server.rooms().setOmitRequestIds(false);
        QVERIFY(joined.result().ok);
        QCOMPARE(joined.result().role, RoomRole::spectator);
        QCOMPARE(watch->roomId(), std::optional(room.roomId));
        QCOMPARE(watch->gameId(), std::optional(room.gameId));

        // Room B plays on to its end.
        for (int i = 0; i < kMateLine.size(); ++i)
            QVERIFY(f.rawMove(i % 2 == 0 ? *room.white : *room.black, room, kMateLine[i]));
        b1.send(Json{{"event", "room:message:request"}, {"roomId", room.roomId.toStdString()}, {"message", "gg"}});
        QTRY_COMPARE(watchStreams.results.size(), 1);
        QTRY_COMPARE(watchStreams.chats.size(), 1);
        QCOMPARE(watchStreams.moves.size(), kMateLine.size());
        QCOMPARE(watchStreams.results.first().result, QString("1-0"));
        f.advanceRooms(2000);  // the analysis deadline
        QTRY_VERIFY(watchStreams.fired.contains("gameAnalytics"));

        // The idle transport took none of it.
        settle(50);
        QVERIFY(!idle->roomId() && !idle->gameId() && !idle->myColor());
        QVERIFY(idle->pendingIds().isEmpty());
        QVERIFY2(idleStreams.fired.isEmpty(), qPrintable(idleStreams.fired.join(',')));

        // Its own search is still its own: the spectator's requests stay apart.
        const auto search = idle->findMatch(RoomConfig{});
        QVERIFY(finishes(search));
        QVERIFY(search.result().ok);
        QVERIFY(idle->roomId() != watch->roomId());
        QCOMPARE(watch->roomId(), std::optional(room.roomId));
    }

    void playerIgnoresAnotherRoomsEvents() {
        OnlineFixture f;
        auto& a = f.player("a@x");
        auto ta = f.transport(a);
        StreamRecorder streams(*ta);
        LogCapture logs;
        auto& opponent = f.rawClient("o@x");
        const auto search = ta->findMatch(RoomConfig{});
        QVERIFY(finishes(search));
        opponent.send(Json{{"event", "room:join"}, {"roomConfig", RoomConfig{}.toJson()}, {"requestId", "join_o"}});
        QVERIFY(opponent.waitFor("room:join:response"));
        f.advanceRooms(5000);
        QTRY_VERIFY(ta->gameId().has_value());
        const QString roomA = *ta->roomId();
        QCOMPARE(a.repo->pingProfile(), WsPingProfile::onlineGame);
        const int movesBefore = int(streams.moves.size());

        auto& b1 = f.rawClient("b1@x");
        auto& b2 = f.rawClient("b2@x");
        const auto roomB = f.playRaw(b1, b2);
        QVERIFY(roomB.white && roomB.roomId != roomA);
        f.server.rooms().leakRoomTo(roomB.roomId, a.userId);
        for (int i = 0; i < kMateLine.size(); ++i)
            QVERIFY(f.rawMove(i % 2 == 0 ? *roomB.white : *roomB.black, roomB, kMateLine[i]));
        QVERIFY(b1.waitFor("room:game:result"));
        settle(50);

        QVERIFY(logs.has("[WsTransport] Ignored room:move:broadcast of room " + roomB.roomId));
        QVERIFY(logs.has("[WsTransport] Ignored room:game:result of room " + roomB.roomId));
        QCOMPARE(streams.moves.size(), movesBefore);
        QVERIFY(streams.results.isEmpty());
        QCOMPARE(ta->roomId(), std::optional(roomA));
        // Room B's end does not end this game's heartbeat.
        QCOMPARE(a.repo->pingProfile(), WsPingProfile::onlineGame);

        // Its own room's events still come through.
        const bool white = ta->myColor() == std::optional<QString>("w");
        if (white) {
            const auto ack = ta->sendMove("h2e2");
            QVERIFY(finishes(ack));
            QCOMPARE(ack.result().ok, true);
        } else {
            const auto snap = f.server.rooms().snapshotOf(roomA);
            const QString gameId = QString::fromStdString(snap["game"]["gameId"].get<std::string>());
            QVERIFY(f.rawMove(opponent, {roomA, gameId, &opponent, &opponent}, "h2e2"));
        }
        QTRY_COMPARE(streams.moves.size(), movesBefore + 1);
        QCOMPARE(streams.moves.last().roomId, std::optional(roomA));
    }
};

QTEST_GUILESS_MAIN(RoomIsolationTest)
#include "test_room_isolation.moc"
