// The room protocol's records as the server's messages are read: defaults,
// alias keys, lenient enumerations, strict types, the writers' key order and
// the helpers the online game reads.
#include "online/room_models.h"
#include "shell/route_table.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;

namespace {

// Bad JSON in a literal throws the library's own parse error and not RoomReadError, so failureOf
// does not mistake a typo for a refused message.
Json parse(const char* text) { return Json::parse(text); }

// Returns the message of the RoomReadError that read throws, or an empty string when it succeeds.
// Other exceptions pass through, so a test cannot count them as the expected refusal.
template <class Read>
QString failureOf(Read read) {
    try {
        read();
    } catch (const RoomReadError& e) {
        return e.message();
    }
    // Callers test for emptiness alone, so an error without a message would look like a successful
    // read.
    return {};
}

}  // namespace

// Feeds JSON to the fromJson readers and checks the records that come out; some are written back
// with toJson. An absent or null field takes a default, and an alias key counts only when the
// names before it are absent or null. A present value of the wrong type throws for the strict
// fields, while the lenient ones turn it into a default, a text or no value. Which way a field
// goes is part of the protocol, so the tables hold both sorts. The tests share no state and can
// run in any order.
class RoomModelsTest : public QObject {
    Q_OBJECT
private slots:
    void statusTexts_data() {
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<int>("status");
        QTest::newRow("missing") << R"({})" << int(RoomStatus::finding);
        QTest::newRow("null") << R"({"status": null})" << int(RoomStatus::finding);
        QTest::newRow("finding") << R"({"status": "finding"})" << int(RoomStatus::finding);
        QTest::newRow("match_ready") << R"({"status": "match_ready"})" << int(RoomStatus::matchReady);
        QTest::newRow("ready") << R"({"status": "ready"})" << int(RoomStatus::playing);
        QTest::newRow("do_b") << R"({"status": "do_b"})" << int(RoomStatus::playing);
        QTest::newRow("rb") << R"({"status": "rb"})" << int(RoomStatus::ended);
        QTest::newRow("end") << R"({"status": "end"})" << int(RoomStatus::ended);
        QTest::newRow("closed") << R"({"status": "closed"})" << int(RoomStatus::closed);
        // Missing and unknown are different cases: no status at all reads as finding, but a text
        // the reader does not know reads as playing.
        QTest::newRow("paused") << R"({"status": "paused"})" << int(RoomStatus::playing);
        // The text is not folded to lower case, so this one is unknown and must not end the game.
        QTest::newRow("case matters") << R"({"status": "Ended"})" << int(RoomStatus::playing);
    }
    void statusTexts() {
        QFETCH(QString, snapshot);
        QFETCH(int, status);
        QCOMPARE(int(RoomSnapshot::fromJson(Json::parse(snapshot.toStdString())).status), status);
    }

    void snapshotDefaultsAndAliases() {
        // An empty object is a valid snapshot: no field is required, and the optional parts stay
        // unset.
        const RoomSnapshot bare = RoomSnapshot::fromJson(parse("{}"));
        QCOMPARE(bare.roomId, QString());
        // The reader's defaults must agree with a default-built RoomConfig. The lines below pin
        // the values: five minutes each, two seconds of bonus and sixty seconds for a move.
        QCOMPARE(bare.roomConfig, RoomConfig{});
        QCOMPARE(bare.roomConfig.gameType, GameVariant::xiangqi);
        QCOMPARE(bare.roomConfig.timeMode, TimeMode::blitz);
        QCOMPARE(bare.roomConfig.baseTimeMs, 300000);
        QCOMPARE(bare.roomConfig.bonusTimeMs, 2000);
        QCOMPARE(bare.roomConfig.moveTimeLimitMs, 60000);
        QVERIFY(!bare.playerColors && !bare.game && bare.players.isEmpty());

        // For roomId the reader tries gameId before id, so x is used only in the second case.
        QCOMPARE(RoomSnapshot::fromJson(parse(R"({"gameId": "g1", "id": "x"})")).roomId, QString("g1"));
        QCOMPARE(RoomSnapshot::fromJson(parse(R"({"id": "x"})")).roomId, QString("x"));
        // The first present key decides even when another would read.
        QVERIFY(!failureOf([] { RoomSnapshot::fromJson(parse(R"({"roomId": 5, "gameId": "g"})")); }).isEmpty());

        // With both spellings present, room_config is read and the number under roomConfig does no
        // harm. Game type 7 and time mode 9 are of the right type but unknown, so they fall back
        // to xiangqi and blitz instead of throwing.
        const RoomSnapshot odd =
            RoomSnapshot::fromJson(parse(R"({"room_config": {"gameType": 7, "timeMode": 9}, "roomConfig": 1})"));
        QCOMPARE(odd.roomConfig.gameType, GameVariant::xiangqi);
        QCOMPARE(odd.roomConfig.timeMode, TimeMode::blitz);
        // Known numbers are mapped, so the fallback above is not simply what the reader always
        // returns.
        const RoomConfig ids = RoomSnapshot::fromJson(parse(R"({"room_config": {"gameType": 1, "timeMode": 5}})")).roomConfig;
        QCOMPARE(ids.gameType, GameVariant::chess);
        QCOMPARE(ids.timeMode, TimeMode::custom);

        // The second player gives its id as userId instead of odId, u3 has a number for a colour,
        // the clock lacks blackMs and one move is a number. The snapshot must still read.
        const RoomSnapshot full = RoomSnapshot::fromJson(parse(R"({
            "roomId": "r1", "status": "playing", "spectatorCount": 2,
            "players": [{"odId": "u1", "username": "An", "elo": 1500, "color": "w"},
                        {"userId": "u2", "gender": "unknown"}],
            "playerColors": {"u1": "w", "u2": "b", "u3": 7},
            "game": {"gameId": "g9", "currentFen": "F", "timeRemaining": {"whiteMs": 1000},
                     "moveHistoryUCI": ["h2e2", 12]},
            "disconnectedPlayers": [], "lastMessageIndex": 4, "gameStartServerMs": 17})"));
        QCOMPARE(full.players.size(), 2);
        QCOMPARE(full.players[1].odId, QString("u2"));
        QCOMPARE(full.colorOf("u2"), std::optional<QString>("b"));
        // Colour values are turned into text and not checked, so a colour from this map can be
        // something other than w or b.
        QCOMPARE(full.colorOf("u3"), std::optional<QString>("7"));
        // No value comes back both for an id outside the map and, as in bare, when there is no map
        // at all.
        QCOMPARE(full.colorOf("nobody"), std::nullopt);
        QCOMPARE(bare.colorOf("u1"), std::nullopt);
        QCOMPARE(full.playerOf("u2")->odId, QString("u2"));
        QCOMPARE(full.opponentOf("u2")->odId, QString("u1"));
        // An id that is not among the players gives nothing, so test the result before
        // dereferencing it.
        QVERIFY(!full.playerOf("u9"));
        // A missing clock reads as 0, so it cannot be told from one that has run out.
        QCOMPARE(full.game->timeRemaining, (TimeRemaining{1000, 0}));
        // A move that is not text is converted and not dropped, which keeps the length of the
        // history and the place of each move.
        QCOMPARE(full.game->moveHistoryUCI, QStringList({"h2e2", "12"}));
    }

    // A player without a name is Unknown and one without a rating gets 1000. An explicit isBot
    // decides; when it is absent, the gender text "unknown" marks a bot.
    void players_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("elo");
        QTest::addColumn<bool>("isBot");
        QTest::newRow("empty") << "{}" << "Unknown" << 1000 << false;
        QTest::newRow("gender unknown, no isBot") << R"({"gender": "unknown"})" << "Unknown" << 1000 << true;
        QTest::newRow("isBot wins over gender") << R"({"gender": "unknown", "isBot": false})" << "Unknown" << 1000
                                                << false;
        QTest::newRow("other gender") << R"({"gender": "male"})" << "Unknown" << 1000 << false;
        // Gender is lenient: a number neither throws nor marks a bot, whereas an elo given as text
        // refuses the whole message.
        QTest::newRow("gender of another type") << R"({"gender": 0})" << "Unknown" << 1000 << false;
        QTest::newRow("named") << R"({"username": "Bình", "elo": 1420, "rank": 3})" << "Bình" << 1420 << false;
    }
    // QTEST fetches the expected column by its name, so only the input needs QFETCH.
    void players() {
        QFETCH(QString, json);
        const RoomPlayer p = RoomPlayer::fromJson(Json::parse(json.toStdString()));
        QTEST(p.username, "username");
        QTEST(p.elo, "elo");
        QTEST(p.isBot, "isBot");
    }

    void playerCopyAndWriter() {
        const RoomPlayer p = RoomPlayer::fromJson(parse(R"({"odId": "u1", "username": "An", "elo": 1200, "country": "VN"})"));
        // The argument names just the fields to change. Designated initialisers must follow the
        // order of declaration, so color stays before elo here and isDisconnected before forfeitAt
        // below.
        const RoomPlayer q = p.copyWith({.color = "b", .elo = 1216});
        QCOMPARE(q.color, std::optional<QString>("b"));
        QCOMPARE(q.elo, 1216);
        QCOMPARE(q.username, p.username);
        QCOMPARE(q.isDisconnected, false);
        QCOMPARE(q.copyWith({.isDisconnected = true, .forfeitAt = 99}).forfeitAt, std::optional<qint64>(99));
        // An empty change set gives an equal record: fields left out are kept and not reset to
        // defaults.
        QCOMPARE(q.copyWith({}), q);
        // The text is compared whole, so the key order counts, and so does writing unset values as
        // null instead of leaving them out.
        QCOMPARE(QString::fromStdString(p.toJson().dump()),
                 QString(R"({"odId":"u1","username":"An","avatar":null,"country":"VN","elo":1200,"rank":0,)"
                         R"("color":null,"isDisconnected":false,"forfeitAt":null,"isBot":false})"));
        // Null reads as missing, so the nulls just written come back as unset and the two records
        // are equal.
        QCOMPARE(RoomPlayer::fromJson(p.toJson()), p);
        const TimeRemaining t{5000, 7000};
        // An empty argument keeps the old clock: from 5000 and 7000, setting only the second gives
        // 5000 and 100.
        QCOMPARE(t.copyWith(std::nullopt, 100), (TimeRemaining{5000, 100}));
        QCOMPARE(t.copyWith(1, std::nullopt), (TimeRemaining{1, 7000}));
        QCOMPARE(QString::fromStdString(t.toJson().dump()), QString(R"({"whiteMs":5000,"blackMs":7000})"));
    }

    // A JSON type that sorts its keys would put baseTimeMs first, so these comparisons also hold
    // the writers to a type that keeps insertion order.
    void writersKeepTheirKeyOrder() {
        // The variant and the time mode go out as numbers, here 3 and 3, and the reader has to
        // turn the same numbers back.
        const RoomConfig c{GameVariant::xiangqiHide, TimeMode::rapid, 600000, 5000, 0};
        QCOMPARE(QString::fromStdString(c.toJson().dump()),
                 QString(R"({"gameType":3,"timeMode":3,"baseTimeMs":600000,"bonusTimeMs":5000,"moveTimeLimitMs":0})"));
        QCOMPARE(RoomConfig::fromJson(c.toJson()), c);
        // Only two fields are set. nextToMove goes out with its default w, and the unset ones go
        // out as null.
        MoveBroadcast b;
        b.uci = "h2e2";
        b.timestamp = 5;
        QCOMPARE(QString::fromStdString(b.toJson().dump()),
                 QString(R"({"uci":"h2e2","nextToMove":"w","timeRemaining":null,"timestamp":5,"roomId":null,)"
                         R"("gameId":null,"capturedPieceInfo":null})"));
        QCOMPARE(MoveBroadcast::fromJson(b.toJson()), b);
        // ts is an alias that counts when timestamp is absent. With 8 and 9 both present,
        // timestamp's 8 wins.
        QCOMPARE(MoveBroadcast::fromJson(parse(R"({"ts": 9})")).timestamp, std::optional<qint64>(9));
        QCOMPARE(MoveBroadcast::fromJson(parse(R"({"timestamp": 8, "ts": 9})")).timestamp, std::optional<qint64>(8));
    }

    // The ok field is not simply copied. An already_joined reply that brings a snapshot counts as
    // success even when it says false; the same reply without one stays a failure.
    void joinResults_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("message");
        QTest::newRow("already joined with snapshot")
            << R"({"ok": false, "role": "already_joined", "snapshot": {"roomId": "r"}})" << true
            << int(RoomRole::alreadyJoined) << "";
        QTest::newRow("already joined without snapshot") << R"({"ok": false, "role": "already_joined"})" << false
                                                         << int(RoomRole::alreadyJoined) << "";
        // A missing or unknown role reads as player, so the role alone does not show that the join
        // worked; ok must be checked too.
        QTest::newRow("missing ok and role") << R"({})" << false << int(RoomRole::player) << "";
        QTest::newRow("unknown role") << R"({"ok": true, "role": "referee"})" << true << int(RoomRole::player) << "";
        QTest::newRow("reason as message") << R"({"role": "room_full", "reason": "Full"})" << false
                                           << int(RoomRole::roomFull) << "Full";
        // reason fills the message only when message itself is absent.
        QTest::newRow("message before reason") << R"({"role": "room_not_found", "message": "M", "reason": "R"})"
                                               << false << int(RoomRole::roomNotFound) << "M";
        QTest::newRow("spectator") << R"({"ok": true, "role": "spectator", "roomId": "r"})" << true
                                   << int(RoomRole::spectator) << "";
    }
    void joinResults() {
        QFETCH(QString, json);
        const JoinRoomResult r = JoinRoomResult::fromJson(Json::parse(json.toStdString()));
        QTEST(r.ok, "ok");
        QTEST(int(r.role), "role");
        // An absent message and an empty one look the same here, so the blank columns do not tell
        // which of them the reader gave.
        QTEST(r.message.value_or(QString()), "message");
    }

    // The rating fields accept whole numbers and whole-number text. Fractions, blanks, letters and
    // values beyond int give no value and no error. A missing result reads as a draw, and a
    // missing or unknown reason as checkmate.
    void gameResults_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QVariant>("whiteChange");  // invalid: none
        QTest::addColumn<QVariant>("blackAfter");
        const QVariant none;
        QTest::newRow("text change") << R"({"result": "1-0", "reason": "resignation", "whiteEloChange": "-8"})"
                                     << "1-0" << int(TerminationReason::resignation) << QVariant(-8) << none;
        QTest::newRow("signed text") << R"({"whiteEloChange": "+12"})" << "1/2-1/2" << int(TerminationReason::checkmate)
                                     << QVariant(12) << none;
        // A fraction is refused and not cut to 7, unlike the move times further down, where
        // 15000.7 becomes 15000.
        QTest::newRow("fraction") << R"({"whiteEloChange": 7.5})" << "1/2-1/2" << int(TerminationReason::checkmate)
                                  << none << none;
        QTest::newRow("not a number") << R"({"whiteEloChange": "12a", "blackEloAfter": "x"})" << "1/2-1/2"
                                      << int(TerminationReason::checkmate) << none << none;
        // 3000000000 is above the largest 32-bit int, 2147483647, so it must be dropped before a
        // conversion could wrap it into a wrong rating.
        QTest::newRow("change beyond int") << R"({"whiteEloChange": 3000000000, "blackEloAfter": "3000000000"})" << "1/2-1/2"
                                           << int(TerminationReason::checkmate) << none << none;
        // The whole text must be the number: a leading blank spoils it just as the trailing letter
        // in 12a does.
        QTest::newRow("text change with blanks") << R"({"whiteEloChange": " 8", "blackEloAfter": " 1490"})" << "1/2-1/2"
                                                 << int(TerminationReason::checkmate) << none << none;
        // The known spelling is time_out. Without the underscore the reason is unknown and falls
        // back to checkmate.
        QTest::newRow("no result, reason without underscore") << R"({"reason": "timeout"})" << "1/2-1/2"
                                                              << int(TerminationReason::checkmate) << none << none;
        QTest::newRow("time_out") << R"({"result": "0-1", "reason": "time_out", "whiteEloChange": -16,)"
                                     R"( "blackEloAfter": "1516"})"
                                  << "0-1" << int(TerminationReason::timeOut) << QVariant(-16) << QVariant(1516);
        QTest::newRow("rating after as a number") << R"({"reason": "draw_agreed", "blackEloAfter": 1490})" << "1/2-1/2"
                                                  << int(TerminationReason::drawAgreed) << none << QVariant(1490);
    }
    void gameResults() {
        QFETCH(QString, json);
        QFETCH(QVariant, whiteChange);
        QFETCH(QVariant, blackAfter);
        const RoomGameResult r = RoomGameResult::fromJson(Json::parse(json.toStdString()));
        QTEST(r.result, "result");
        QTEST(int(r.reason), "reason");
        // toInt on an invalid QVariant gives 0, so validity is tested first; otherwise an expected
        // "none" would be compared as a change of 0.
        QCOMPARE(r.eloChangeFor("w"), whiteChange.isValid() ? std::optional<int>(whiteChange.toInt()) : std::nullopt);
        QCOMPARE(r.eloAfterFor("b"), blackAfter.isValid() ? std::optional<int>(blackAfter.toInt()) : std::nullopt);
    }

    void resultHelpersByColour() {
        const RoomGameResult r = RoomGameResult::fromJson(
            parse(R"({"whiteEloChange": 16, "blackEloChange": -16, "whiteEloAfter": "1516", "blackEloAfter": 1484})"));
        QCOMPARE(r.eloChangeFor("b"), std::optional<int>(-16));
        // An unknown colour is answered with black's figures and not with an empty value, so
        // callers cannot use these helpers to detect a bad colour.
        QCOMPARE(r.eloChangeFor("anything"), std::optional<int>(-16));
        QCOMPARE(r.eloAfterFor("w"), std::optional<int>(1516));
        // The ratings after the game are kept as text, so the number 1484 is stored as "1484", and
        // eloAfterFor turns such text back into an int.
        QCOMPARE(r.blackEloAfter, std::optional<QString>("1484"));
    }

    // The time is lenient: a number is cut to whole milliseconds, and text or a value out of range
    // reads as 0. An unusable count of extensions gives no value instead, so it is not taken for
    // zero extensions left.
    void moveTimeUpdates_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("extensions");  // -1: none
        QTest::addColumn<QString>("color");
        QTest::newRow("data object, fractions cut")
            << R"({"data": {"remaining_ms": 15000.7, "extensions_remaining": 2}})" << qint64(15000) << 2 << "";
        QTest::newRow("text time reads 0") << R"({"timeMs": "15000"})" << qint64(0) << -1 << "";
        // The first name is present, so it decides with 0 although its value is text. The usable
        // 9000 under the second name is not tried.
        QTest::newRow("first present key wins") << R"({"moveTimeRemainingMs": "x", "remainingMs": 9000})" << qint64(0)
                                                << -1 << "";
        // The fraction is cut and not rounded down, which would give -3. A negative time is also
        // passed on and not raised to 0.
        QTest::newRow("negative fraction toward zero") << R"({"time_ms": -2.9})" << qint64(-2) << -1 << "";
        QTest::newRow("extensions not a number") << R"({"remainingMs": 1, "extensionsRemaining": "2"})" << qint64(1)
                                                 << -1 << "";
        // 1e308 is a valid double far beyond a 64-bit integer. Converting it directly is undefined
        // in C++, so the range has to be checked before the cast.
        QTest::newRow("out of range reads 0, extensions beyond int none")
            << R"({"remainingMs": 1e308, "extensionsRemaining": 3000000000})" << qint64(0) << -1 << "";
        // Without a data object the fields are read from the message itself. The text under
        // usedExtensions must not make the read fail.
        QTest::newRow("top level when no data") << R"({"moveTimeRemainingMs": 60000, "extensionsRemaining": 1,)"
                                                   R"( "playerColor": "b", "usedExtensions": "any"})"
                                                << qint64(60000) << 1 << "b";
    }
    void moveTimeUpdates() {
        QFETCH(QString, json);
        QFETCH(int, extensions);
        const auto u = MoveTimeExtensionUpdate::fromJson(Json::parse(json.toStdString()));
        QTEST(u.moveTimeRemainingMs, "ms");
        // The table uses -1 for no value, so an expected count of 0 would still be compared as a
        // real 0.
        QCOMPARE(u.extensionsRemaining, extensions < 0 ? std::nullopt : std::optional<int>(extensions));
        QTEST(u.color, "color");
    }

    void chatMessages() {
        // Here odId and text stand in for the user id and the message, both inside messageData.
        // The second argument is the time to use when the message carries none.
        const auto inside = RoomChatMessage::fromJson(
            parse(R"({"messageData": {"odId": "u1", "text": "hi", "messageType": "system"}})"), 4242);
        QCOMPARE(inside.messageType, QString("chat"));  // read from the envelope only
        QCOMPARE(inside.userId, QString("u1"));
        QCOMPARE(inside.message, QString("hi"));
        QCOMPARE(inside.timestamp, 4242);
        QCOMPARE(inside.username, QString("Unknown"));
        // messageType now stands on the envelope, so this one is a system message, while the
        // countdown is still read from messageData. Its own timestamp 7 wins over the 0 passed in.
        const auto system = RoomChatMessage::fromJson(
            parse(R"({"messageType": "system", "messageData": {"message": "gone", "timestamp": 7,)"
                  R"( "dataType": "disconnect_countdown", "remainingSeconds": 60}})"),
            0);
        QVERIFY(system.isSystem());
        QCOMPARE(system.timestamp, 7);
        QCOMPARE(system.remainingSeconds, std::optional<int>(60));
        // An unpaired surrogate in a name is shown as a replacement character.
        const auto broken = RoomChatMessage::fromJson(Json{{"username", "a\xED\xA0\x80" "b"}}, 0);
        // How many replacement characters appear is left open. The letters at both ends must
        // survive, at least one replacement must be there, and no surrogate may remain.
        QVERIFY(broken.username.startsWith('a') && broken.username.endsWith('b'));
        QVERIFY(broken.username.contains(QChar(0xFFFD)));
        for (const QChar c : broken.username) QVERIFY(!c.isSurrogate());
    }

    // Whether the player is connected comes from the second argument and not from the JSON, so the
    // caller must pass the flag that fits the event.
    void connectionEvents() {
        const auto gone = PlayerConnectionEvent::fromJson(parse(R"({"disconnectedPlayerId": "u2", "forfeitAt": 9})"), false);
        QCOMPARE(gone.userId, QString("u2"));
        QCOMPARE(gone.forfeitAt, std::optional<qint64>(9));
        QVERIFY(!gone.connected);
        // A reconnection drops forfeitAt even though the message carries 9, so no forfeit time is
        // left on a player who is back.
        const auto back = PlayerConnectionEvent::fromJson(parse(R"({"reconnectedPlayerId": "u2", "forfeitAt": 9})"), true);
        QCOMPARE(back.userId, QString("u2"));
        QVERIFY(back.connected && !back.forfeitAt);
        // odId comes before the event's own id field when both are present.
        QCOMPARE(PlayerConnectionEvent::fromJson(parse(R"({"odId": "a", "disconnectedPlayerId": "b"})"), false).userId,
                 QString("a"));
    }

    // A present field of another type makes the whole message unreadable.
    void wrongTypesFail_data() {
        // kind names the reader to call, as chosen by the chain of ifs in the test.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        // Counts are strict: 1.5 is refused here, while a move time with a fraction is cut.
        QTest::newRow("fraction for an integer") << "snapshot" << R"({"spectatorCount": 1.5})";
        QTest::newRow("text for an integer") << "snapshot" << R"({"room_config": {"baseTimeMs": "300000"}})";
        QTest::newRow("non-object room_config") << "snapshot" << R"({"room_config": [1]})";
        QTest::newRow("player not an object") << "snapshot" << R"({"players": ["u1"]})";
        QTest::newRow("players not a list") << "snapshot" << R"({"players": {"odId": "u1"}})";
        // One bad field deep inside refuses the whole snapshot; the player is not skipped or given
        // the default rating.
        QTest::newRow("deep: a player's elo") << "snapshot" << R"({"players": [{"elo": "1200"}]})";
        QTest::newRow("ignored field still typed") << "snapshot" << R"({"lastMessageIndex": "3"})";
        QTest::newRow("number for a text") << "broadcast" << R"({"uci": "h2e2", "nextToMove": 5})";
        QTest::newRow("non-object clocks") << "broadcast" << R"({"timeRemaining": 300000})";
        QTest::newRow("text for a bool") << "join" << R"({"ok": "true"})";
        QTest::newRow("snapshot not an object") << "join" << R"({"ok": true, "snapshot": "r1"})";
        QTest::newRow("ignored timestamp") << "request" << R"({"fromUserId": "u", "timestamp": "now"})";
        // result is strict although the rating changes beside it in the same message are lenient.
        QTest::newRow("result as number") << "result" << R"({"result": 1})";
        QTest::newRow("chat data not an object") << "chat" << R"({"messageData": "hi"})";
        QTest::newRow("move-time data not an object") << "moveTime" << R"({"data": 5})";
    }
    void wrongTypesFail() {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        const Json m = Json::parse(json.toStdString());
        const QString failure = failureOf([&] {
            // A misspelt kind matches none of these, so nothing is read, the failure stays empty
            // and the row fails instead of passing unnoticed.
            if (kind == "snapshot") RoomSnapshot::fromJson(m);
            if (kind == "broadcast") MoveBroadcast::fromJson(m);
            if (kind == "join") JoinRoomResult::fromJson(m);
            if (kind == "request") RoomRequestEvent::fromJson(m);
            if (kind == "result") RoomGameResult::fromJson(m);
            if (kind == "chat") RoomChatMessage::fromJson(m, 0);
            if (kind == "moveTime") MoveTimeExtensionUpdate::fromJson(m);
        });
        QVERIFY2(!failure.isEmpty(), qPrintable(json));
        QVERIFY2(failure.contains('"'), qPrintable(failure));  // names the field
    }

    // A null roomId lets the search go on to gameId, whereas a present value of the wrong type,
    // such as the 5 earlier, throws. Null is also accepted where a list or an object is expected.
    void nullCountsAsMissing() {
        const RoomSnapshot s = RoomSnapshot::fromJson(
            parse(R"({"roomId": null, "gameId": "g", "status": null, "players": null, "game": null, "room_config": null})"));
        QCOMPARE(s.roomId, QString("g"));
        QCOMPARE(s.status, RoomStatus::finding);
        QVERIFY(!s.game);
        QCOMPARE(MoveBroadcast::fromJson(parse(R"({"nextToMove": null})")).nextToMove, QString("w"));
    }

    // The snapshot travels to the route as a QVariant and must come out equal, while a payload of
    // another type must leave the snapshot argument unset.
    void routeHandsOverASnapshot() {
        RoomSnapshot snap;
        snap.roomId = "room_7";
        snap.status = RoomStatus::playing;
        // QCOMPARE compares C strings by content. The name includes the namespace, so moving or
        // renaming the type shows up here.
        QCOMPARE(QMetaType::fromType<RoomSnapshot>().name(), "pelvaro::RoomSnapshot");
        const auto state = navigationStateFor("/online-game-v2?roomId=room_7", QVariant::fromValue(snap));
        QVERIFY(state);
        const OnlineGameArgs args = onlineGameArgs(*state);
        QVERIFY(args.snapshot.isValid());
        // value() returns a default-built record when the type does not match, so comparing with a
        // filled snapshot proves that the content arrived.
        QCOMPARE(args.snapshot.value<RoomSnapshot>(), snap);
        // A RoomConfig makes a valid QVariant too, so being valid is not enough: the route has to
        // look at the type it was handed.
        const auto other = navigationStateFor("/online-game-v2", QVariant::fromValue(snap.roomConfig));
        QVERIFY(!onlineGameArgs(*other).snapshot.isValid());
    }
};

// This main starts a QCoreApplication without a GUI, so a test that creates widgets cannot be
// added to this class as it stands.
QTEST_GUILESS_MAIN(RoomModelsTest)
#include "test_room_models.moc"
