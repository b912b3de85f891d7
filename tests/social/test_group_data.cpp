// Group models and the REST repository against the development server.
#include "group_fixture.h"
#include "services/http_client.h"
#include "social/friends/quick_profile.h"
#include "social/groups/group_chat_state.h"

#include <nlohmann/json.hpp>

using namespace grouptest;

class GroupDataTest : public QObject {
    Q_OBJECT
private slots:
    void summaryTypesAndStrictFields_data();
    void summaryTypesAndStrictFields();
    void messageTimesAndIds();
    void membersPagesAndRoles();
    void graphemeHelpers();

    void listsFailOnAnythingButBooleanSuccess();
    void joinStatusesAndRefusals();
    void membersQueryIsTrimmed();
    void clientFailuresPassThrough();
    void idsTravelAsOneSegment();
    void createSendsOnlyGivenFields();
    void historyPagesOfFifty();
    void quickProfilesAreFetchedOnceAtATime();
};

// Each row pairs a JSON text with either a failure or the parsed type and name. In rows that fail,
// the type and name are fillers, since the test returns before it fetches them.
void GroupDataTest::summaryTypesAndStrictFields_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("type");  // enumIndex of GroupChatType
    QTest::addColumn<QString>("name");
    // "private", "private_group" and a missing type all read as 1; "country" reads as 0.
    QTest::newRow("private") << R"({"id":"g","name":"A","type":"private"})" << false << 1 << "A";
    QTest::newRow("private_group") << R"({"id":"g","name":"A","type":"private_group"})" << false << 1 << "A";
    QTest::newRow("absent") << R"({"id":"g","name":"A"})" << false << 1 << "A";
    QTest::newRow("country") << R"({"id":"g","name":"A","type":"country"})" << false << 0 << "A";
    // The name is the lenient field: a number becomes its text and null becomes an empty string.
    // The id, counts and flags in the rows below get no such conversion.
    QTest::newRow("number name") << R"({"id":"g","name":42})" << false << 1 << "42";
    QTest::newRow("null name") << R"({"id":"g","name":null})" << false << 1 << "";
    QTest::newRow("number id") << R"({"id":5,"name":"A"})" << true << 0 << "";
    QTest::newRow("text count") << R"({"id":"g","member_count":"3"})" << true << 0 << "";
    // 3.5 is a JSON number, yet it fails: a count must be a whole number and is not rounded.
    QTest::newRow("float count") << R"({"id":"g","member_count":3.5})" << true << 0 << "";
    QTest::newRow("text flag") << R"({"id":"g","require_approval":"true"})" << true << 0 << "";
    QTest::newRow("list last message") << R"({"id":"g","last_message":[]})" << true << 0 << "";
}

// Runs once for each data row. A row that parses is also written back with toJson, so the reader
// and the writer are held to the same field table.
void GroupDataTest::summaryTypesAndStrictFields() {
    QFETCH(QString, json);
    QFETCH(bool, fails);
    // The row's text must itself be valid JSON, so a GroupParseError below can come only from the
    // model's own field checks.
    const Json j = Json::parse(json.toStdString());
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(GroupParseError, GroupSummary::fromJson(j));
        return;
    }
    const GroupSummary g = GroupSummary::fromJson(j);
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(enumIndex(g.type), type);
    QCOMPARE(g.name, name);
    // Writing back does not keep the spelling that came in: "private_group" and a missing type
    // both return as "private".
    const Json back = g.toJson();
    QCOMPARE(QString::fromStdString(back["type"].get<std::string>()), type == 0 ? "country" : "private");
    // Thirteen keys in the table's order, absent optionals as null.
    QCOMPARE(back.size(), size_t(13));
    // begin() gives the first key in the object's stored order, so this holds the order of the
    // keys and not just their presence.
    QCOMPARE(back.begin().key(), std::string("id"));
    QVERIFY(back["last_message"].is_null());
    QVERIFY(back["max_members"].is_null());
}

// Compares the two ways a message arrives, fromJson for server history and fromSocket for live
// events: they accept different keys, but must agree on the instant and on local time.
void GroupDataTest::messageTimesAndIds() {
    // As milliseconds this is 2023-11-14T22:13:20.123Z, the same instant as the created_at text
    // further down, which is why the two messages can be compared.
    const qint64 ms = 1700000000123;
    // A created_at that is no date wins over a good timestamp: the current time.
    const auto before = QDateTime::currentDateTime().addSecs(-5);
    const auto junk = GroupMessage::fromJson(Json{{"created_at", "yesterday"}, {"timestamp", ms}});
    // The bound lies five seconds before the call. Had the 2023 timestamp been used as a fallback,
    // createdAt would be far older than it.
    QVERIFY(junk.createdAt > before);
    QCOMPARE(GroupMessage::fromJson(Json{{"timestamp", ms}}).createdAt.toMSecsSinceEpoch(), ms);
    // Seconds are read as milliseconds.
    QCOMPARE(GroupMessage::fromSocket(Json{{"timestamp", 1700000000}}).createdAt.date().year(), 1970);
    // Digits in a string are not converted to a time; the timestamp must be a JSON number.
    QVERIFY_THROWS_EXCEPTION(GroupParseError, GroupMessage::fromSocket(Json{{"timestamp", "1700000000"}}));
    // This value has the right type, so it is refused for its size alone.
    QVERIFY_THROWS_EXCEPTION(GroupParseError, GroupMessage::fromSocket(Json{{"timestamp", 8640000000000001LL}}));
    // A zoned server time and the same instant live are both shown in local time.
    const auto rest = GroupMessage::fromJson(Json{{"created_at", "2023-11-14T22:13:20.123Z"}});
    const auto live = GroupMessage::fromSocket(Json{{"timestamp", ms}});
    // QDateTime compares instants whatever their zone, so equality would hold even if one side
    // stayed in UTC. The two timeSpec checks are needed as well.
    QCOMPARE(rest.createdAt, live.createdAt);
    QCOMPARE(rest.createdAt.timeSpec(), Qt::LocalTime);
    QCOMPARE(live.createdAt.timeSpec(), Qt::LocalTime);

    // With both keys present "id" wins, and "message_id" is the fallback.
    QCOMPARE(GroupMessage::fromJson(Json{{"id", "a"}, {"message_id", "b"}}).id, "a");
    QCOMPARE(GroupMessage::fromJson(Json{{"message_id", "b"}}).id, "b");
    // A live message does not read "id" at all, so the result is empty rather than "a".
    QCOMPARE(GroupMessage::fromSocket(Json{{"id", "a"}}).id, "");
    // The short keys "username" and "avatar_url" fill the sender's fields, and a type that is not
    // known falls back to text instead of failing.
    const auto names = GroupMessage::fromJson(Json{{"username", "u"}, {"avatar_url", "x"}, {"type", "weird"}});
    QCOMPARE(names.fromUsername, "u");
    QCOMPARE(names.fromAvatarUrl.value_or(""), "x");
    QCOMPARE(names.type, GroupMessageType::text);
    // A live event cannot mark its message deleted: is_deleted is ignored even when true.
    QCOMPARE(GroupMessage::fromSocket(Json{{"type", "game_invite"}, {"is_deleted", true}}).isDeleted, false);
}

// A role that is not matched exactly falls back quietly, while a flag or list of the wrong kind
// throws. The first costs a member rights at most; the second stops the whole parse.
void GroupDataTest::membersPagesAndRoles() {
    // Roles are matched with their case, so "Admin" gives no admin rights and reads as an ordinary
    // member.
    QCOMPARE(GroupMember::fromJson(Json{{"role", "Admin"}}).role, GroupMemberRole::member);
    QCOMPARE(GroupMember::fromJson(Json{{"role", "admin"}}).role, GroupMemberRole::admin);
    QVERIFY_THROWS_EXCEPTION(GroupParseError, GroupMember::fromJson(Json{{"is_online", 1}}));
    const auto page = GroupMessagePage::fromJson(Json{{"messages", Json::array({Json{{"id", "1"}}, Json{{"id", "2"}}})}});
    QCOMPARE(page.messages.size(), 2);
    QCOMPARE(page.messages[1].id, "2");
    // The JSON has no key for further pages, and its absence means there are none.
    QVERIFY(!page.hasMore);
    // One element that is no object fails the whole page; it is not skipped.
    QVERIFY_THROWS_EXCEPTION(GroupParseError, GroupMessagePage::fromJson(Json{{"messages", Json::array({3})}}));
    QVERIFY_THROWS_EXCEPTION(GroupParseError, GroupMessagePage::fromJson(Json{{"messages", 3}}));
}

// These helpers count what a reader sees as one character, not QString's UTF-16 units, so a cut
// never splits an emoji or separates a letter from its accent.
void GroupDataTest::graphemeHelpers() {
    const QString dragon = QString::fromUtf8("🐉");
    QCOMPARE(groupInitial(dragon + "Rồng"), dragon);
    // The e and its combining accent are taken as one character and upper-cased together.
    QCOMPARE(groupInitial(QString::fromUtf8("e\u0301clair")), QString::fromUtf8("E\u0301"));
    QCOMPARE(groupInitial(""), "?");
    QString hundred;
    for (int i = 0; i < 100; ++i) hundred += dragon;
    QCOMPARE(graphemeCount(hundred), 100);
    // One dragon is two UTF-16 units, so 100 characters give a size of 200.
    QCOMPARE(hundred.size(), 200);
    const QString sixtyOne = QString(61, 'a');
    // The dots come on top of the limit: 61 letters become 60 plus three dots, 63 in all, while
    // exactly 60 stay untouched.
    QCOMPARE(ellipsizeGraphemes(sixtyOne, 60), QString(60, 'a') + "...");
    QCOMPARE(ellipsizeGraphemes(QString(60, 'a'), 60), QString(60, 'a'));
    QString emoji61;
    for (int i = 0; i < 61; ++i) emoji61 += dragon;
    // Sixty dragons take 120 units, hence left(120).
    QCOMPARE(ellipsizeGraphemes(emoji61, 60), emoji61.left(120) + "...");
}

// Plants replies that all carry status 200, so each failure here is the repository's own reading
// of the body. It wants the boolean true for "success", then the expected shape under "data".
void GroupDataTest::listsFailOnAnythingButBooleanSuccess() {
    GroupWorld w;
    User& u = w.user("an", false);
    const Json text{{"success", "true"}, {"data", {{"groups", Json::array()}}}};
    w.server.script("/api/groups", Fault::withStatus(200, text));
    auto r = await<QList<GroupSummary>>([&](auto done) { u.repo->getGroups(done); });
    QVERIFY(!r.ok());
    // The message ends with the reply's JSON, which is why it goes on with a brace and can be
    // searched for the faulty field.
    QVERIFY(r.error.text.startsWith("Exception: Failed to get groups: {"));
    QVERIFY(r.error.text.contains("\"success\":\"true\""));
    // error.api is filled when the HTTP client failed. Here the request itself succeeded, so it
    // stays empty.
    QVERIFY(!r.error.api);

    // An empty "data" object counts as no groups and succeeds; the next reply lacks "data"
    // altogether and fails.
    w.server.script("/api/groups", Fault::withStatus(200, Json{{"success", true}, {"data", Json::object()}}));
    r = await<QList<GroupSummary>>([&](auto done) { u.repo->getGroups(done); });
    QVERIFY(r.ok());
    QVERIFY(r.value->isEmpty());
    w.server.script("/api/groups", Fault::withStatus(200, Json{{"success", true}}));
    QVERIFY(!await<QList<GroupSummary>>([&](auto done) { u.repo->getGroups(done); }).ok());
    // One malformed element fails the whole list.
    w.server.script("/api/groups", Fault::withStatus(200, Json{{"success", true}, {"data", {{"groups", Json::array({Json{{"id", 1}}})}}}}));
    QVERIFY(!await<QList<GroupSummary>>([&](auto done) { u.repo->getGroups(done); }).ok());

    // Requests must be an array under "data".
    const QString gid = w.privateGroup("G", {&u});
    w.server.script("/api/groups/" + gid + "/requests",
                    Fault::withStatus(200, Json{{"success", true}, {"data", {{"requests", Json::array()}}}}));
    const auto requests = await<QList<Json>>([&](auto done) { u.repo->getJoinRequests(gid, done); });
    QVERIFY(!requests.ok());
    QVERIFY2(requests.error.text.startsWith("Exception: Failed to get join requests: {"), qPrintable(requests.error.text));
    QVERIFY(requests.error.text.contains("requests"));
}

// Follows bob from joining to being removed, checking the server's records after the admin's
// steps. The order matters: bob must be in the open group before he is refused as a mere member,
// and must have asked before he can be approved.
void GroupDataTest::joinStatusesAndRefusals() {
    GroupWorld w;
    User& admin = w.user("admin", false);
    User& bob = w.user("bob", false);
    const QString open = w.privateGroup("Open", {&admin});
    // The last argument makes the group ask for approval, so joining it gives "pending" where the
    // open group gives "joined".
    const QString closed = w.privateGroup("Closed", {&admin}, true);

    auto join = [&](const QString& id) { return await<QString>([&](auto done) { bob.repo->joinGroup(id, done); }); };
    QCOMPARE(*join(open).value, "joined");
    QCOMPARE(*join(closed).value, "pending");
    QCOMPARE(w.groups().group(closed)->requests, QStringList{bob.id});
    // A success that carries no status is taken as joined.
    w.server.script("/api/groups/" + open + "/join", Fault::withStatus(200, Json{{"success", true}}));
    QCOMPARE(*join(open).value, "joined");
    // With neither a reason nor a status in the refusal, the repository falls back on its own
    // fixed text.
    w.server.script("/api/groups/" + open + "/join", Fault::withStatus(200, Json{{"success", false}}));
    QCOMPARE(join(open).error.text, "Exception: Failed to join group");

    // A member asking for an admin's action is refused with the server's text.
    auto r = await<Nothing>([&](auto done) { bob.repo->setRequireApproval(open, true, done); });
    QCOMPARE(r.error.text, QString::fromUtf8("Exception: Chỉ quản trị viên mới có quyền này"));
    QVERIFY(await<Nothing>([&](auto done) { admin.repo->setRequireApproval(open, true, done); }).ok());
    QVERIFY(w.groups().group(open)->requireApproval);

    // The admin approves the request; bob becomes a member.
    auto requests = await<QList<Json>>([&](auto done) { admin.repo->getJoinRequests(closed, done); });
    QCOMPARE(requests.value->size(), 1);
    QCOMPARE(QString::fromStdString((*requests.value)[0]["user_id"].get<std::string>()), bob.id);
    QVERIFY(await<Nothing>([&](auto done) { admin.repo->approveRequest(closed, bob.id, done); }).ok());
    QVERIFY(w.groups().group(closed)->members.contains(bob.id));
    // Kicks are the admin's; an admin cannot be kicked.
    QVERIFY(!await<Nothing>([&](auto done) { bob.repo->kickMember(closed, admin.id, done); }).ok());
    QVERIFY(await<Nothing>([&](auto done) { admin.repo->kickMember(closed, bob.id, done); }).ok());
    QVERIFY(!w.groups().group(closed)->members.contains(bob.id));

    // A non-member is told so in the server's words, refused in the reply or by its status;
    // a code in their place reads as what the status means.
    User& carol = w.user("carol", false);
    // carol never joins any group, so the first call gets the server's real refusal; the planted
    // replies that follow vary its status and its wording.
    const auto requestsOf = [&](const QString& id) {
        return await<QList<Json>>([&](auto done) { carol.repo->getJoinRequests(id, done); });
    };
    QCOMPARE(groupFailureText(requestsOf(open).error), QString::fromUtf8("Bạn không phải thành viên của nhóm"));
    const QString path = "/api/groups/" + open + "/requests";
    w.server.script(path, Fault::withStatus(403, Json{{"success", false}, {"error", "Bạn không phải thành viên"}}));
    QCOMPARE(groupFailureText(requestsOf(open).error), QString::fromUtf8("Bạn không phải thành viên"));
    // The error is a code, not a sentence, so the text comes from status 403. With the same kind
    // of code under status 200 further down, the status explains nothing and the general text is
    // used.
    w.server.script(path, Fault::withStatus(403, Json{{"success", false}, {"error", "NOT_MEMBER"}}));
    QCOMPARE(groupFailureText(requestsOf(open).error), QString("Authentication error"));
    w.server.script(path, Fault::withStatus(200, Json{{"success", false}, {"error", "GroupAccessException"}}));
    QCOMPARE(groupFailureText(requestsOf(open).error), QString("Unexpected error"));
}

// Reads the query the server received as well as the members it returned, since a wrongly padded
// search could still give a plausible list.
void GroupDataTest::membersQueryIsTrimmed() {
    GroupWorld w;
    User& an = w.user("an", false);
    User& binh = w.user("binh", false);
    const QString gid = w.privateGroup("G", {&an, &binh});
    auto members = await<QList<GroupMember>>([&](auto done) { an.repo->getMembers(gid, "  an ", done); });
    auto sent = w.server.requestsTo("/api/groups/" + gid + "/members").last().query;
    QCOMPARE(sent.queryItemValue("query"), "an");
    // The caller passes neither a limit nor an offset; getMembers adds both itself.
    QCOMPARE(sent.queryItemValue("limit"), "50");
    QCOMPARE(sent.queryItemValue("offset"), "0");
    QCOMPARE(members.value->size(), 1);
    QCOMPARE(members.value->first().role, GroupMemberRole::admin);
    members = await<QList<GroupMember>>([&](auto done) { an.repo->getMembers(gid, "   ", done); });
    // A query of blanks trims to nothing, and the parameter is then left out rather than sent
    // empty, so both members come back.
    QVERIFY(!w.server.requestsTo("/api/groups/" + gid + "/members").last().query.hasQueryItem("query"));
    QCOMPARE(members.value->size(), 2);
}

// Errors raised by the HTTP client must arrive with their response attached, so callers can still
// read the status. The repository does not put its own "Exception: " text over them.
void GroupDataTest::clientFailuresPassThrough() {
    GroupWorld w;
    User& u = w.user("an", false);
    // A 400 with an "error" is the client's failure, not the table's message.
    auto r = await<GroupSummary>([&](auto done) { u.repo->createGroup("   ", std::nullopt, done); });
    QVERIFY(!r.ok());
    QVERIFY(r.error.api.has_value());
    QCOMPARE(r.error.api->response->status, 400);
    QVERIFY(!r.error.text.startsWith("Exception: "));
    // One character above the 100 a name may have. The 400 comes from the server, so the
    // repository sends the name without checking its length.
    QString longName(101, 'x');
    r = await<GroupSummary>([&](auto done) { u.repo->createGroup(longName, std::nullopt, done); });
    QCOMPARE(r.error.api->response->status, 400);
    // An upload that is no JPEG data URL is refused and not recorded.
    const QString gid = w.privateGroup("G", {&u});
    auto up = await<std::optional<QString>>([&](auto done) {
        // The prefix says JPEG but the bytes start with a PNG signature, so the refusal rests on
        // the content and not on the declared type.
        u.repo->uploadAvatar(gid, "data:image/jpeg;base64," + QByteArray("\x89PNG....").toBase64(), done);
    });
    QCOMPARE(up.error.api->response->status, 400);
    QVERIFY(w.groups().avatarUploads().isEmpty());
    w.server.script("/api/groups/" + gid + "/avatar", Fault::withStatus(200, Json{{"success", true}, {"data", Json::object()}}));
    up = await<std::optional<QString>>([&](auto done) { u.repo->uploadAvatar(gid, "x", done); });
    QVERIFY(up.ok());
    // The outer optional says that the call succeeded, the inner one that the server gave no
    // picture address. Both have to be looked at.
    QVERIFY(!up.value->has_value());
}

// Ids go into the path percent-encoded, "/" as %2F and "?" as %3F. Left raw, "a/b?c" would split
// into two segments and a query, and the request would reach a different route.
void GroupDataTest::idsTravelAsOneSegment() {
    GroupWorld w;
    User& u = w.user("an", false);
    // The group is put into the server's store by hand, because privateGroup hands out ids of its
    // own choosing.
    devserver::GroupModule::Group g;
    g.id = "a/b?c";
    g.name = "Odd";
    w.groups().addGroup(g);
    // The last argument makes the user an admin, which the kick further down needs.
    w.groups().addMember("a/b?c", u.id, true);
    QCOMPARE(groupPath("a/b?c"), "/api/groups/a%2Fb%3Fc");
    auto page = await<GroupMessagePage>([&](auto done) { u.repo->getMessages("a/b?c", std::nullopt, done); });
    const auto last = w.server.requests().last();
    QVERIFY2(page.ok(), qPrintable(page.error.text + " " + last.rawPath));
    QCOMPARE(last.rawPath, "/api/groups/a%2Fb%3Fc/messages");
    // A raw "?" would have turned the rest of the id into a query item named "c".
    QVERIFY(!last.query.hasQueryItem("c"));
    QVERIFY(await<Nothing>([&](auto done) { u.repo->kickMember("a/b?c", "x/../y", done); }).ok());
    // The dots stay as they are, but with the slashes encoded they cannot act as a step up in the
    // path.
    QCOMPARE(w.server.requests().last().rawPath, "/api/groups/a%2Fb%3Fc/members/x%2F..%2Fy");
}

// Checks the body that was sent: a description that was not given must be missing, not null, so
// the first body has exactly one key.
void GroupDataTest::createSendsOnlyGivenFields() {
    GroupWorld w;
    User& u = w.user("an", false);
    auto r = await<GroupSummary>([&](auto done) { u.repo->createGroup(QString::fromUtf8("Cờ"), std::nullopt, done); });
    QVERIFY(r.ok());
    QCOMPARE(r.value->name, QString::fromUtf8("Cờ"));
    QCOMPARE(r.value->memberCount, 1);
    // Listing the groups uses the same path, so the body has to be read before getGroups adds a
    // later request.
    const Json body = w.server.requestsTo("/api/groups").last().json();
    QCOMPARE(body.size(), size_t(1));
    QVERIFY(body.contains("name"));
    r = await<GroupSummary>([&](auto done) { u.repo->createGroup("B", QString("d"), done); });
    QCOMPARE(QString::fromStdString(w.server.requestsTo("/api/groups").last().json()["description"].get<std::string>()), "d");
    auto list = await<QList<GroupSummary>>([&](auto done) { u.repo->getGroups(done); });
    QCOMPARE(list.value->size(), 2);
}

// Walks the seeded history from newest to oldest, 50 + 50 + 20 = 120 messages, handing each page's
// nextCursor to the next call.
void GroupDataTest::historyPagesOfFifty() {
    GroupWorld w;
    w.groups().seedCommunity();
    User& u = w.user("viewer", false);
    auto first = await<GroupMessagePage>([&](auto done) { u.repo->getMessages("country_VN", std::nullopt, done); });
    QVERIFY2(first.ok(), qPrintable(first.error.text));
    QCOMPARE(first.value->messages.size(), 50);
    QVERIFY(first.value->hasMore);
    // Within a page the messages run from oldest to newest, although the pages themselves go back
    // in time.
    QVERIFY(first.value->messages.first().createdAt < first.value->messages.last().createdAt);
    auto second = await<GroupMessagePage>([&](auto done) { u.repo->getMessages("country_VN", first.value->nextCursor, done); });
    QCOMPARE(second.value->messages.size(), 50);
    // The newest message of the second page is older than the oldest of the first, so the pages
    // neither overlap nor repeat.
    QVERIFY(second.value->messages.last().createdAt < first.value->messages.first().createdAt);
    auto third = await<GroupMessagePage>([&](auto done) { u.repo->getMessages("country_VN", second.value->nextCursor, done); });
    QCOMPARE(third.value->messages.size(), 20);
    QVERIFY(!third.value->hasMore);
    QVERIFY(!third.value->nextCursor);
    // The seeded viewer is in the VN group and two private ones, admin of the first.
    auto list = await<QList<GroupSummary>>([&](auto done) { u.repo->getGroups(done); });
    QCOMPARE(list.value->size(), 3);
    auto members = await<QList<GroupMember>>([&](auto done) { u.repo->getMembers("grp_club", "viewer", done); });
    QCOMPARE(members.value->first().role, GroupMemberRole::admin);
}

// Lookups of one user share a request while it is under way, and a good answer is kept for later
// ones. The order of the gets is what tells sharing, keeping and failing apart.
void GroupDataTest::quickProfilesAreFetchedOnceAtATime() {
    GroupWorld w;
    User& u = w.user("an", false);
    User& binh = w.user("binh", false);
    UserQuickProfileCache cache(std::make_shared<ChatApiService>(u.api));
    const QString path = quickProfilePath(binh.id);
    QCOMPARE(quickProfilePath("a/b"), "/api/users/a%2Fb/quick-profile");
    QList<std::optional<QuickProfile>> answers;
    int changes = 0;
    connect(&cache, &UserQuickProfileCache::changed, this, [&] { ++changes; });
    cache.get(binh.id, [&](auto p) { answers << p; });
    // Asked before the first reply can arrive, so it joins the waiting request: two answers, one
    // request.
    cache.get(binh.id, [&](auto p) { answers << p; });
    QTRY_COMPARE(answers.size(), 2);
    QCOMPARE(answers[0]->name, "binh");
    QVERIFY(answers[1] == answers[0]);
    QCOMPARE(int(w.server.requestsTo(path).size()), 1);
    cache.get(binh.id, [&](auto p) { answers << p; });
    // Compared without waiting: a profile already held is given to the callback inside get itself.
    QCOMPARE(answers.size(), 3);
    QCOMPARE(int(w.server.requestsTo(path).size()), 1);
    QCOMPARE(changes, 1);
    // A failure is not kept: the next lookup asks again.
    const QString other = quickProfilePath(u.id);
    // The reply reports success, but the number under "email" does not parse, so the caller gets
    // an empty optional.
    w.server.script(other, Fault::withStatus(200, Json{{"success", true}, {"data", {{"name", "x"}, {"email", 5}}}}));
    cache.get(u.id, [&](auto p) { answers << p; });
    QTRY_COMPARE(answers.size(), 4);
    QVERIFY(!answers[3]);
    cache.get(u.id, [&](auto p) { answers << p; });
    QTRY_COMPARE(answers.size(), 5);
    QCOMPARE(answers[4]->name, "an");
    // The planted reply and the real one make two requests. Had the failure been kept, there would
    // be only one.
    QCOMPARE(int(w.server.requestsTo(other).size()), 2);
}

QTEST_MAIN(GroupDataTest)
#include "test_group_data.moc"
