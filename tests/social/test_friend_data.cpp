// The friends records, the invitation values and the notice texts, without a server.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "services/network_providers.h"
#include "core/provider_container.h"
#include "core/structured_logger.h"
#include "shell/home_state.h"
#include "social/friends/conversations.h"
#include "social/friends/friend_holders.h"
#include "social/friends/friend_models.h"
#include "social/friends/invites.h"
#include "social/friends/social_event_router.h"
#include "social/friends/social_json.h"

#include <QtTest>

using namespace pelvaro;

namespace {
// A short name for the literals below; each one is read into a Json value first, so the readers
// under test never see raw text.
Json parse(const char* text) { return Json::parse(text); }
// Fixed in UTC so that it can be compared both as a date and in its written form,
// 2026-03-01T10:00:00.000Z.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
}  // namespace

// The slots feed small literals to the readers and formatters and compare the results, with no
// event loop or server behind them. Three kinds of input are kept apart throughout: a missing or
// null value takes a default, a text that cannot be read as a date falls back, and a value of the
// wrong type throws JsonTypeError.
class TestFriendData : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and data row. Readers that find no usable date take the time
    // from this clock, so with it pinned to kNow those fallbacks can be checked exactly.
    void init() { setSocialClock([] { return kNow; }); }
    void cleanup() { setSocialClock({}); }

    void friendReadsFirstPresentKey() {
        // "id" and "username" serve when the longer key names are absent. What the record leaves
        // out gets a default: status "accepted", both flags false, last_seen unset and created_at
        // the clock's time.
        const Friend f = Friend::fromJson(parse(R"({"id": "u1", "username": "An"})"));
        QCOMPARE(f.friend_id, QString("u1"));
        QCOMPARE(f.display_name, QString("An"));
        QCOMPARE(f.status, QString("accepted"));
        QVERIFY(!f.is_online && !f.is_playing);
        QVERIFY(!f.last_seen);
        QCOMPARE(f.created_at, kNow);

        // A null counts as absent, so the search moves on from friend_id to friendId and finds
        // "u2". A date text that cannot be read is no error: last_seen stays unset, while
        // created_at, which must hold something, takes the clock's time.
        const Friend g = Friend::fromJson(parse(
            R"({"friend_id": null, "friendId": "u2", "current_game_id": "g9", "last_seen": "no date", "created_at": "x"})"));
        QCOMPARE(g.friend_id, QString("u2"));
        // The room id is also read from the key current_game_id.
        QCOMPARE(g.current_room_id, std::optional<QString>("g9"));
        QVERIFY(!g.last_seen);
        QCOMPARE(g.created_at, kNow);
    }

    // A wrong type fails the whole record instead of taking a default, so a half-read friend is
    // never returned. Compare the last row with "no date" in the test before: a text that is no
    // date is tolerated, a number is not.
    void mistypedValuesFailTheReading_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("numeric id") << R"({"id": 7})";
        QTest::newRow("flag as text") << R"({"id": "a", "is_online": "true"})";
        QTest::newRow("date as number") << R"({"id": "a", "last_seen": 5})";
    }
    void mistypedValuesFailTheReading() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Friend::fromJson(Json::parse(json.toStdString())));
    }

    void requestDefaultsAndSentRecord() {
        // The camel-case keys work as well. A missing sender name or receiver id reads as an empty
        // text, but a missing receiver name stays unset, so the caller can tell it from an empty
        // one.
        const FriendRequest r = FriendRequest::fromJson(parse(R"({"requestId": "r1", "fromUserId": "u1"})"));
        QCOMPARE(r.request_id, QString("r1"));
        QCOMPARE(r.from_display_name, QString());
        QCOMPARE(r.to_user_id, QString());
        QVERIFY(!r.to_display_name);
        QCOMPARE(r.status, QString("pending"));

        // fromSentRecord is the stricter reader: it refuses a record without a status, which
        // fromJson reads as "pending", and one whose created_at is no date. Each bad record is a
        // copy of this good one with a single change, so the exception can only come from that
        // change.
        Json record = parse(R"({"request_id": "r2", "from_user_id": "a", "from_username": "A", "to_user_id": "b",
                                "status": "pending", "created_at": "2026-01-02T03:04:05Z"})");
        QCOMPARE(FriendRequest::fromSentRecord(record).from_display_name, QString("A"));
        Json noStatus = record;
        noStatus.erase("status");
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, FriendRequest::fromSentRecord(noStatus));
        Json badDate = record;
        badDate["created_at"] = "yesterday";
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, FriendRequest::fromSentRecord(badDate));
    }

    void pageFormsDifferInTheFurtherPageFlag() {
        // The REST form takes the flag from pagination.hasNext and the socket form from the
        // top-level hasMore. Each ignores the other's key, so reading a reply with the wrong
        // function gives false without any error.
        const Json rest = parse(R"({"friends": [{"id": "a"}], "hasMore": true})");
        QCOMPARE(FriendListPage::fromRestData(rest).hasMore, false);
        QCOMPARE(FriendListPage::fromRestData(rest).statistics.total, 0);
        QCOMPARE(FriendListPage::fromRestData(parse(R"({"pagination": {"hasNext": true}})")).hasMore, true);
        QCOMPARE(FriendListPage::fromSocketData(parse(R"({"pagination": {"hasNext": true}})")).hasMore, false);
        QCOMPARE(FriendListPage::fromSocketData(rest).hasMore, true);
        // Written back with every key, optional ones as null.
        const Json out = FriendListPage::fromRestData(rest).toJson();
        // The friend "a" came with neither picture nor date: the first is written as null, the
        // second as the clock's time with milliseconds and a Z.
        QVERIFY(out["friends"][0]["avatar_url"].is_null());
        QCOMPARE(out["friends"][0]["created_at"].get<std::string>(), std::string("2026-03-01T10:00:00.000Z"));
    }

    void conversationReader() {
        // This reader is looser than the one for friends: the number 12 becomes the id "12" and
        // the text "3" the count 3. A last_message that is plain text is made into a message from
        // the other user, dated by updated_at, which also stands in for the missing last_seen.
        Conversation c = Conversation::fromJson(parse(R"({"user_id": 12, "display_name": "Lan", "last_message": "Chào",
                                                          "unread_count": "3", "updated_at": "2026-02-01T08:00:00Z"})"));
        QCOMPARE(c.user_id, QString("12"));
        QCOMPARE(c.unread_count, qint64(3));
        QVERIFY(c.last_message);
        QCOMPARE(c.last_message->message_text, QString("Chào"));
        QCOMPARE(c.last_message->from_user_id, QString("12"));
        QCOMPARE(c.last_message->from_display_name, QString("Lan"));
        QCOMPARE(c.last_message->created_at, QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC));
        QCOMPARE(c.last_seen, QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC));
        // "peer" wins when it is an object and is passed over when it is not.
        c = Conversation::fromJson(parse(R"({"peer": {"id": "p1", "username": "Peer"}, "user_id": "top", "unread_count": "x"})"));
        // The id inside the peer object beats the top-level "top". A count that is no number in
        // text form gives 0, and with no date at all last_seen is the clock's time.
        QCOMPARE(c.user_id, QString("p1"));
        QCOMPARE(c.display_name, QString("Peer"));
        QCOMPARE(c.unread_count, qint64(0));
        QCOMPARE(c.last_seen, kNow);
        QVERIFY(!c.last_message);
        // Here last_seen is present but unreadable, so the good updated_at is not tried and the
        // clock decides. The message behaves the same way: created_at "bad" shuts out the readable
        // timestamp.
        c = Conversation::fromJson(parse(R"({"peer": "p1", "userId": "top", "last_seen": "no date", "updated_at": "2026-02-01T08:00:00Z",
                                             "last_message": {"body": "x", "created_at": "bad", "timestamp": "2026-01-01T00:00:00Z"}})"));
        QCOMPARE(c.user_id, QString("top"));
        QCOMPARE(c.last_seen, kNow);  // the first date present decides
        QCOMPARE(c.last_message->created_at, kNow);
        // The tolerance ends at the type: a number in a date field throws, both in the
        // conversation itself and in the message nested in it.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Conversation::fromJson(parse(R"({"user_id": "a", "last_seen": 5})")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 Conversation::fromJson(parse(R"({"user_id": "a", "last_message": {"timestamp": 5}})")));
    }

    void overviewCountsMoveTheHomeCounters() {
        ProviderContainer c;
        // With the notifications count null, the badge gets its 4 from the announcement count.
        FriendNotice::applyOverview(c, parse(R"({"unread_notifications_count": null, "unread_system_announcement_count": 4})"));
        QCOMPARE(c.read(homeControllerProvider).unreadNotificationsCount, 4);
        // Counts left out of an overview leave their counters alone, so the 4 from the call before
        // is still there.
        FriendNotice::applyOverview(c, parse(R"({"friends_online_count": 3})"));
        QCOMPARE(c.read(homeControllerProvider).friendsOnlineCount, 3);
        QCOMPARE(c.read(homeControllerProvider).unreadNotificationsCount, 4);
        // One mistyped count changes none of them.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, FriendNotice::applyOverview(c, parse(R"({"friends_online_count": 9,
                                                                       "unread_messages_count": "3"})")));
        // The 9 was valid, yet the counter still shows 3: the counts have to be read before the
        // first of them is written.
        QCOMPARE(c.read(homeControllerProvider).friendsOnlineCount, 3);
    }

    void routerCountersAndOnlineBounds() {
        ApiClientOptions nowhere;
        // Requests that the router sets off go to a loopback port, so the test depends on no
        // server.
        nowhere.baseUrl = "http://127.0.0.1:9";
        ProviderContainer c({apiClientProvider.overrideWithValue(std::make_shared<ApiClient>(nowhere))});
        SocialEventRouter router(c, [] { return nullptr; });
        QStringList lines;
        const LogSink previous = setLogSink([&](const QString& line) { lines << line; });
        // The mistyped count does not escape from onSystemEvent as an exception; it ends as a log
        // line and the counter stays at 0.
        router.onSystemEvent(parse(R"({"event": "notification", "type": "info", "data": {"unread_messages_count": "3"}})"));
        // Restored before the checks, because a failed check returns from the function at once and
        // the sink would then hold a reference to a list that no longer exists.
        setLogSink(previous);
        QCOMPARE(c.read(homeControllerProvider).unreadMessagesCount, 0);
        QVERIFY(!lines.filter("🔔 Notification handler error: ").isEmpty());
        router.onSystemEvent(parse(R"({"event": "notification", "type": "info", "data": {"friend_requests_received_count": 2}})"));
        QCOMPARE(c.read(homeControllerProvider).friendRequestsReceivedCount, 2);
        // The second argument is the number of friends online; the ones passed as nullopt keep
        // their value. A friend going offline at 0 must leave 0, not -1.
        c.notifier(homeControllerProvider).updateCounters(std::nullopt, 0, std::nullopt, std::nullopt);
        router.onSystemEvent(parse(R"({"event": "notification", "data": {"type": "friend_notice", "event": "friend_offline"}})"));
        QCOMPARE(c.read(homeControllerProvider).friendsOnlineCount, 0);
        // The upper bound: at 1,000,000 one more friend coming online changes nothing.
        c.notifier(homeControllerProvider).updateCounters(std::nullopt, 1'000'000, std::nullopt, std::nullopt);
        router.onSystemEvent(parse(R"({"event": "notification", "data": {"type": "friend_notice", "event": "friend_online"}})"));
        QCOMPARE(c.read(homeControllerProvider).friendsOnlineCount, 1'000'000);
    }

    void inviteChoiceValues_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("bonus");
        QTest::addColumn<qint64>("baseMs");
        QTest::addColumn<qint64>("bonusMs");
        QTest::addColumn<int>("mode");
        // The key holds minutes and seconds of increment: "2_1" is 2 x 60,000 = 120,000 ms and 1 x
        // 1,000 = 1,000 ms.
        QTest::newRow("2+1") << "2_1" << false << 0.0 << 0.0 << qint64(120000) << qint64(1000) << 1;
        QTest::newRow("5+5") << "5_5" << false << 0.0 << 0.0 << qint64(300000) << qint64(5000) << 2;
        QTest::newRow("15+10") << "15_10" << false << 0.0 << 0.0 << qint64(900000) << qint64(10000) << 3;
        // Neither a preset nor custom values: the choice falls back to five minutes without
        // increment.
        QTest::newRow("no chip") << "" << false << 0.0 << 0.0 << qint64(300000) << qint64(0) << 2;
        // This row and the next pin the border between modes 3 and 4: 29 minutes is still 3, 30 is
        // already 4.
        QTest::newRow("custom 29") << "" << true << 29.0 << 0.0 << qint64(1740000) << qint64(0) << 3;
        QTest::newRow("custom 30") << "" << true << 30.0 << 0.0 << qint64(1800000) << qint64(0) << 4;
        QTest::newRow("custom 180+30") << "" << true << 180.0 << 30.0 << qint64(10800000) << qint64(30000) << 4;
    }
    void inviteChoiceValues() {
        QFETCH(QString, preset);
        QFETCH(bool, custom);
        QFETCH(double, minutes);
        QFETCH(double, bonus);
        InviteChoice choice;
        // An empty column becomes no preset at all, not a preset with an empty key.
        choice.presetKey = preset.isEmpty() ? std::nullopt : std::optional<QString>(preset);
        choice.custom = custom;
        choice.customBaseMinutes = minutes;
        choice.customBonusSeconds = bonus;
        QTEST(choice.baseTimeMs(), "baseMs");
        QTEST(choice.bonusTimeMs(), "bonusMs");
        QTEST(choice.timeMode(), "mode");
    }

    void presetLabels() {
        // The labels follow the language in force.
        ProviderContainer c;
        // invitePresets() takes no container, so the language reaches it through the default one.
        // The labels must be built anew after each language change, which is why it is called
        // twice.
        setDefaultContainer(&c);
        QStringList vi, en;
        c.set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        for (const auto& p : invitePresets()) vi << p.label;
        c.set(appLocalizationsProvider, &AppLocalizations::load("en"));
        for (const auto& p : invitePresets()) en << p.label;
        // Cleared before the checks, since a failed one returns early and the default would go on
        // pointing at a destroyed container.
        setDefaultContainer(nullptr);
        QCOMPARE(vi, (QStringList{"1 phút", "2+1", "3 phút", "5+5", "10 phút", "15+10"}));
        QCOMPARE(en, (QStringList{"1 minute", "2+1", "3 minutes", "5+5", "10 minutes", "15+10"}));
    }

    void countdown() {
        QCOMPARE(formatCountdown(0), QString("00:00"));
        // 299,000 ms are 299 s, or 4 min 59 s. The hours field appears only from 3,600,000 ms on,
        // and a negative rest counts as zero.
        QCOMPARE(formatCountdown(299'000), QString("04:59"));
        QCOMPARE(formatCountdown(3'599'000), QString("59:59"));
        QCOMPARE(formatCountdown(3'600'000), QString("1:00:00"));
        QCOMPARE(formatCountdown(-5), QString("00:00"));
    }

    void receivedInviteLines() {
        const Json m = parse(R"({"game_type": 3, "time_mode": 2, "base_time_ms": 90000})");
        QCOMPARE(inviteKindLine(m), QString("Game: Upturned Xiangqi · Mode: Blitz"));
        // 90,000 ms are 1.5 minutes and are shown as 2: halves round up, for the increment as well
        // (1,500 ms gives 2 seconds). The fraction is kept until then, so 89,999.9 ms still rounds
        // down to 1 minute.
        QCOMPARE(inviteTimeLine(m), QString("Time: 2 minutes · Increment: 0 seconds"));
        QCOMPARE(inviteKindLine(parse(R"({"game_type": 1, "time_mode": 5})")), QString("Game: Chess · Mode: Custom"));
        QCOMPARE(inviteTimeLine(parse(R"({"base_time_ms": 150000, "bonus_time_ms": 1500})")), QString("Time: 3 minutes · Increment: 2 seconds"));
        QCOMPARE(inviteTimeLine(parse(R"({"base_time_ms": 89999.9, "bonus_time_ms": 1500.2})")), QString("Time: 1 minute · Increment: 2 seconds"));
        // Null reads as zero, and a zero time is given in seconds, not as "0 minutes". A number
        // sent as text is refused.
        QCOMPARE(inviteTimeLine(parse(R"({"base_time_ms": null})")), QString("Time: 0 seconds · Increment: 0 seconds"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, inviteTimeLine(parse(R"({"base_time_ms": "90000"})")));
        // A time beyond any integer is refused, not printed as whatever the rounding gives.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, inviteTimeLine(parse(R"({"base_time_ms": 1e308})")));
    }

    void friendNoticeTextsByLanguage() {
        ProviderContainer c;
        setDefaultContainer(&c);
        c.set(appLocalizationsProvider, &AppLocalizations::load("en"));
        const Json accepted = parse(R"({"metadata": {"from_username": "Lan"}})");
        // The name in the sentence comes from the metadata, not from the top level of the notice.
        auto t = friendNoticeTexts(accepted, "friend_request_accepted");
        QCOMPARE(t.title, QString("Accepted"));
        QCOMPARE(t.text, QString("Lan accepted your friend request."));
        // Without a name the notice says "Unknown", and the message that came with it is shown as
        // the text.
        t = friendNoticeTexts(parse(R"({"message": "hi"})"), "friend_request_received");
        QCOMPARE(t.title, QString("Friend notice"));
        QCOMPARE(t.name, QString("Unknown"));
        QCOMPARE(t.text, QString("hi"));
        QCOMPARE(friendNoticeTexts(Json::object(), "friend_request_cancelled").title, QString("Friend request cancelled"));
        c.set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        t = friendNoticeTexts(accepted, "friend_request_accepted");
        QCOMPARE(t.title, QString("Đã đồng ý"));
        QCOMPARE(t.text, QString("Lan đã đồng ý lời mời kết bạn của bạn."));
        setDefaultContainer(nullptr);
    }

    void debugLinesAreMaskedAndCut() {
        // One value for each treatment: the address is masked and the body replaced by its length.
        // The 900 characters of "list" are there to keep the line above 500, so that cutLine has
        // something to cut.
        const Json payload{{"email", "lan@example.com"}, {"body", std::string(2000, 'x')}, {"list", std::string(900, 'y')}};
        const QString shown = payloadForLog(payload);
        QVERIFY(!shown.contains("lan@example.com"));
        QVERIFY(shown.contains("<2000 chars>"));
        const QString line = cutLine("🔔 prefix " + shown);
        QVERIFY(line.size() <= 500);
        QVERIFY(line.contains("… (+"));
        QCOMPARE(cutLine("short"), QString("short"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated meta-object code has to be
// included below; without it the test does not link.
QTEST_MAIN(TestFriendData)
#include "test_friend_data.moc"
