// The live group chat over real sockets: subscriptions, merges by id, drops,
// offline starts, refused sends, blocked notices and the groups list's events.
#include "group_fixture.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "services/http_client.h"
#include "services/ws_repo.h"
#include "social/groups/group_chat_state.h"

#include <nlohmann/json.hpp>

using namespace grouptest;

namespace {

// Counts by text rather than id, so a message that slipped in twice under any id shows up as 2,
// and 0 means it never reached the list.
int countId(const GroupChatState& s, const QString& text) {
    return int(std::count_if(s.messages.begin(), s.messages.end(), [&](const GroupMessage& m) { return m.text == text; }));
}

// Opens a chat the way a screen would: building it starts the notifier, destroying it destroys the
// notifier. The notifier gets a raw pointer to the user's socket, so a Chat is declared after its
// GroupWorld and goes away first.
struct Chat {
    std::unique_ptr<GroupChatNotifier> n;
    // Any script, refusal or armed event meant for the first load has to be set up before this
    // runs, since start() is called right here. Without an ensure function the notifier is handed
    // an empty one.
    Chat(User& u, const QString& gid, GroupChatNotifier::EnsureConnected ensure = {}) {
        n = std::make_unique<GroupChatNotifier>(gid, u.repo, u.ws.get(), std::move(ensure));
        n->start();
    }
    const GroupChatState& s() const { return n->state(); }
    // Also becomes true when the first load fails; the error cases below wait on it before reading
    // the error.
    bool loaded() const { return !s().isLoading; }
};

}  // namespace

class GroupChatLiveTest : public QObject {
    Q_OBJECT
    ProviderContainer texts_;  // the default scope: its table gives the Vietnamese texts
private slots:
    // The tests compare exact Vietnamese texts, so the table must be in place before the first of
    // them. The default container is a plain pointer to a member, which is why cleanupTestCase
    // resets it before this object is destroyed.
    void initTestCase() {
        texts_.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        setDefaultContainer(&texts_);
    }
    void cleanupTestCase() { setDefaultContainer(nullptr); }
    void liveMessagesAreMergedById();
    void sendTrimsAndBlockedNotices();
    void messagePostedAfterFirstPageAppearsOnce();
    void messagePostedDuringDropAppearsAfterReconnect();
    void chatOpenedOfflineHearsOnceConnected();
    void closingDuringFirstLoadLeavesNoSubscription();
    void refusedReconnectSendsNothing();
    void historyErrorsAndOlderPages();
    void listFollowsOnlineAndListEvents();
};

void GroupChatLiveTest::liveMessagesAreMergedById() {
    GroupWorld w;
    User& an = w.user("an");
    User& binh = w.user("binh", false);
    const QString gid = w.privateGroup("G", {&an, &binh});
    QVERIFY(an.connect());
    Chat chat(an, gid);
    QTRY_VERIFY(chat.loaded());
    // The first page and the subscription finish independently. Posting before the server counts
    // the subscriber could leave the message to the history page instead of the live path under
    // test.
    QTRY_COMPARE(w.groups().subscriberCount(gid), 1);

    w.groups().duplicateNextEvent();
    w.groups().post(gid, binh.id, "twice");
    // Passes as soon as one copy is there; a second copy arriving later is caught by the total
    // size check at the end of the test.
    QTRY_COMPARE(countId(chat.s(), "twice"), 1);
    // A mistyped event is dropped; the next one still arrives.
    w.groups().mistypeNextField("group_id");
    w.groups().post(gid, binh.id, "mistyped");
    // Acts as a fence: once this later message is shown, the mistyped event has had its turn, so
    // its absence can be checked without waiting.
    w.groups().post(gid, binh.id, "after");
    QTRY_COMPARE(countId(chat.s(), "after"), 1);
    QCOMPARE(countId(chat.s(), "mistyped"), 0);
    // Another group's messages stay out.
    const QString other = w.privateGroup("H", {&an, &binh});
    // Both chats listen on an's one socket, so events of both groups reach it and only the group
    // id keeps them apart.
    Chat second(an, other);
    QTRY_VERIFY(second.loaded());
    QTRY_COMPARE(w.groups().subscriberCount(other), 1);
    w.groups().post(other, binh.id, "elsewhere");
    QTRY_COMPARE(countId(second.s(), "elsewhere"), 1);
    QCOMPARE(countId(chat.s(), "elsewhere"), 0);
    // "twice" and "after" make 2; a surviving duplicate, the mistyped message or the other group's
    // message would make it 3 or more.
    QCOMPARE(chat.s().messages.size(), 2);
}

void GroupChatLiveTest::sendTrimsAndBlockedNotices() {
    GroupWorld w;
    User& an = w.user("an");
    const QString gid = w.privateGroup("G", {&an});
    QVERIFY(an.connect());
    Chat chat(an, gid);
    QTRY_VERIFY(chat.loaded());
    std::optional<GroupSendOutcome> outcome;
    chat.n->sendText("   ", [&](GroupSendOutcome o) { outcome = o; });
    // Read without waiting: on a connected socket the outcome callback has already run when
    // sendText returns.
    QCOMPARE(*outcome, GroupSendOutcome::empty);
    chat.n->sendText("  hi  ", [&](GroupSendOutcome o) { outcome = o; });
    QCOMPARE(*outcome, GroupSendOutcome::sent);
    QTRY_COMPARE(w.server.ws().receivedNamed("group:message:send").size(), 1);
    const Json sent = w.server.ws().receivedNamed("group:message:send").first().message;
    // Comparing the whole dump also rules out extra fields, and "  hi  " must have gone out as
    // "hi".
    QCOMPARE(QString::fromStdString(sent.dump()),
             QString::fromStdString(Json{{"event", "group:message:send"}, {"group_id", gid.toStdString()}, {"text", "hi"}, {"type", "text"}}.dump()));
    // Own messages come back through the broadcast, once.
    QTRY_COMPARE(countId(chat.s(), "hi"), 1);

    chat.n->sendText("buy spam now");
    QTRY_COMPARE(chat.s().blockedNotice.value_or(""), QString::fromUtf8("Tin nhắn chứa từ bị cấm"));
    // A refused text is not shown even to its sender, since own messages enter the list through
    // the broadcast.
    QCOMPARE(countId(chat.s(), "buy spam now"), 0);
    chat.n->sendText("ok");
    // The next send clears the old notice at once, before any answer from the server.
    QVERIFY(!chat.s().blockedNotice);
    w.groups().blockNextWithoutReason();
    chat.n->sendText("spam again");
    // With no reason given, the notice falls back to a general text from the table set in
    // initTestCase.
    QTRY_COMPARE(chat.s().blockedNotice.value_or(""), QString::fromUtf8("Tin nhắn của bạn đã bị chặn"));
    chat.n->clearBlockedNotice();
    QVERIFY(!chat.s().blockedNotice);
}

void GroupChatLiveTest::messagePostedAfterFirstPageAppearsOnce() {
    GroupWorld w;
    User& an = w.user("an");
    User& binh = w.user("binh", false);
    const QString gid = w.privateGroup("G", {&an, &binh});
    w.groups().post(gid, binh.id, "old");
    QVERIFY(an.connect());
    // Armed before the chat opens, because the constructor requests the first page. The page then
    // holds only "old", and the new message has to come in by another path.
    w.groups().postAfterNextHistoryReply(gid, binh.id, "right after");
    Chat chat(an, gid);
    QTRY_COMPARE(countId(chat.s(), "right after"), 1);
    // The check above stops at the first copy; this pause gives a second one time to arrive before
    // counting again.
    settle();
    QCOMPARE(countId(chat.s(), "right after"), 1);
    QCOMPARE(chat.s().messages.first().text, "old");
}

void GroupChatLiveTest::messagePostedDuringDropAppearsAfterReconnect() {
    GroupWorld w;
    User& an = w.user("an");
    User& binh = w.user("binh", false);
    const QString gid = w.privateGroup("G", {&an, &binh});
    QVERIFY(an.connect());
    Chat chat(an, gid);
    QTRY_VERIFY(chat.loaded());
    QTRY_COMPARE(w.groups().subscriberCount(gid), 1);
    w.groups().post(gid, binh.id, "before");
    QTRY_COMPARE(countId(chat.s(), "before"), 1);

    // Set before the drop, so the client can't reconnect before "while away" is posted.
    w.server.ws().refuseHandshakes(2);
    w.server.ws().dropUser(an.id);
    QTRY_VERIFY(!an.ws->isConnected());
    // With no subscriber left, the message posted next can't reach this chat live.
    QCOMPARE(w.groups().subscriberCount(gid), 0);
    w.groups().post(gid, binh.id, "while away");
    // The new socket subscribes again and the newest page brings what was missed.
    QTRY_VERIFY_WITH_TIMEOUT(an.ws->isConnected(), 5000);
    QTRY_COMPARE(w.groups().subscriberCount(gid), 1);
    QTRY_COMPARE(countId(chat.s(), "while away"), 1);
    w.groups().post(gid, binh.id, "live again");
    QTRY_COMPARE(countId(chat.s(), "live again"), 1);
    // The reloaded page overlaps what the chat already holds, so "before" is delivered twice but
    // must be merged into one entry: three messages in all.
    QCOMPARE(countId(chat.s(), "while away"), 1);
    QCOMPARE(countId(chat.s(), "before"), 1);
    QCOMPARE(chat.s().messages.size(), 3);
}

void GroupChatLiveTest::chatOpenedOfflineHearsOnceConnected() {
    GroupWorld w;
    User& an = w.user("an");
    User& binh = w.user("binh", false);
    const QString gid = w.privateGroup("G", {&an, &binh});
    Chat chat(an, gid);
    // History comes over HTTP, so loading ends even though the socket was never opened.
    QTRY_VERIFY(chat.loaded());
    QCOMPARE(w.groups().subscriberCount(gid), 0);
    QVERIFY(an.connect());
    QTRY_COMPARE(w.groups().subscriberCount(gid), 1);
    w.groups().post(gid, binh.id, "hello");
    QTRY_COMPARE(countId(chat.s(), "hello"), 1);
    // Opening offline sent no subscribe, and connecting sent exactly one.
    QCOMPARE(w.server.ws().receivedNamed("group:subscribe").size(), 1);
}

void GroupChatLiveTest::closingDuringFirstLoadLeavesNoSubscription() {
    GroupWorld w;
    User& an = w.user("an");
    const QString gid = w.privateGroup("G", {&an});
    QVERIFY(an.connect());
    // Holds the first page back for 300 ms, long enough to subscribe and close while the load is
    // still running.
    w.server.script("/api/groups/" + gid + "/messages", Fault::delayed(300));
    auto chat = std::make_unique<Chat>(an, gid);
    QTRY_COMPARE(w.groups().subscriberCount(gid), 1);
    QVERIFY(chat->s().isLoading);
    // The request is still out when the notifier dies. The 400 ms wait at the end outlasts the 300
    // ms delay, so the reply arrives during the test, when a callback still using the notifier
    // would do its damage.
    chat.reset();
    QTRY_COMPARE(w.groups().subscriberCount(gid), 0);
    QCOMPARE(w.server.ws().receivedNamed("group:unsubscribe").size(), 1);
    // The late page lands nowhere.
    QTest::qWait(400);
}

void GroupChatLiveTest::refusedReconnectSendsNothing() {
    GroupWorld w;
    User& an = w.user("an");
    const QString gid = w.privateGroup("G", {&an});
    // Calls done whether or not connecting worked and drops the error, so the notifier has to look
    // at the socket itself to tell the outcome.
    Chat chat(an, gid, [&](std::function<void()> done) {
        an.ws->connect(an.tokens.token, [done](std::optional<QString>) { done(); });
    });
    QTRY_VERIFY(chat.loaded());
    w.server.ws().refuseHandshakes(100);
    std::optional<GroupSendOutcome> outcome;
    chat.n->sendText("are you there", [&](GroupSendOutcome o) { outcome = o; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 5000);
    QCOMPARE(*outcome, GroupSendOutcome::notConnected);
    QVERIFY(w.server.ws().receivedNamed("group:message:send").isEmpty());
    // Without this the test would also pass if no connection had ever been tried.
    QVERIFY(!w.server.ws().handshakes().isEmpty());
    // With the server accepting again, one attempt is enough.
    w.server.ws().refuseHandshakes(0);
    an.ws->disconnect();
    // The wait below would otherwise succeed at once on the previous outcome.
    outcome.reset();
    chat.n->sendText("now", [&](GroupSendOutcome o) { outcome = o; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 5000);
    QCOMPARE(*outcome, GroupSendOutcome::sent);
    // One message in total: the refused text was not queued and sent along after the reconnect.
    QTRY_COMPARE(w.server.ws().receivedNamed("group:message:send").size(), 1);
}

void GroupChatLiveTest::historyErrorsAndOlderPages() {
    GroupWorld w;
    w.groups().seedCommunity();
    User& an = w.user("an");
    const QString path = "/api/groups/country_VN/messages";
    struct Case {
        Fault fault;
        QString error;
    };
    const QList<Case> cases = {
        // A refusal's reason written for people is shown, "error" before "message"; a server failure,
        // a code or a bare status reads as what it means.
        {Fault::withStatus(500, Json{{"message", "boom"}}), QString::fromUtf8("Lỗi máy chủ")},
        {Fault::withStatus(500, Json{{"error", "bad"}, {"message", "boom"}}), QString::fromUtf8("Lỗi máy chủ")},
        {Fault::withStatus(409, Json{{"error", "Nhóm đang bảo trì"}, {"message", "maintenance"}}),
         QString::fromUtf8("Nhóm đang bảo trì")},
        {Fault::withStatus(403, Json{{"success", false}, {"error", "Bạn không phải thành viên"}}),
         QString::fromUtf8("Bạn không phải thành viên")},
        {Fault::withStatus(403, Json{{"success", false}, {"error", "java.lang.IllegalStateException: no member"}}),
         QString::fromUtf8("Lỗi xác thực")},
        {Fault::withStatus(404, Json::object()), QString::fromUtf8("Không tìm thấy tài nguyên")},
        {Fault::withStatus(200, Json{{"success", false}}), QString::fromUtf8("Không thể lấy tin nhắn. Vui lòng thử lại sau.")},
        {Fault::withStatus(200, Json{{"success", false}, {"error", "Nhóm đã bị khóa"}}),
         QString::fromUtf8("Đã có lỗi xảy ra: Nhóm đã bị khóa")},
        {Fault::withStatus(200, Json{{"success", false}, {"error", "GROUP_LOCKED"}}),
         QString::fromUtf8("Không thể lấy tin nhắn. Vui lòng thử lại sau.")},
    };
    for (const auto& c : cases) {
        // A scripted fault is used up by one request: the chat opened after the loop gets a real
        // page without any reset.
        w.server.script(path, c.fault);
        Chat chat(an, "country_VN");
        QTRY_VERIFY(chat.loaded());
        QCOMPARE(chat.s().error.value_or(""), c.error);
    }
    Chat chat(an, "country_VN");
    QTRY_VERIFY(chat.loaded());
    // The seeded group is read in pages of 50: the size goes 50, 100, 120, and the short last page
    // of 20 leaves hasMore false.
    QCOMPARE(chat.s().messages.size(), 50);
    QVERIFY(chat.s().hasMore);
    const QString newest = chat.s().messages.last().id;
    bool done = false;
    chat.n->loadMessages(true, [&] { done = true; });
    chat.n->loadMessages(true);  // ignored while loading
    QTRY_VERIFY(done);
    QCOMPARE(chat.s().messages.size(), 100);
    chat.n->loadMessages(true);
    QTRY_COMPARE(chat.s().messages.size(), 120);
    QTRY_VERIFY(chat.loaded());
    QVERIFY(!chat.s().hasMore);
    // Older pages go in front, so the newest message stays last.
    QCOMPARE(chat.s().messages.last().id, newest);
    for (int i = 1; i < chat.s().messages.size(); ++i)
        QVERIFY(chat.s().messages[i - 1].createdAt <= chat.s().messages[i].createdAt);
    const int requests = int(w.server.requestsTo(path).size());
    chat.n->loadMessages(true);
    QCOMPARE(int(w.server.requestsTo(path).size()), requests);
}

void GroupChatLiveTest::listFollowsOnlineAndListEvents() {
    GroupWorld w;
    User& an = w.user("an");
    User& binh = w.user("binh");
    const QString gid = w.privateGroup("G", {&an, &binh});
    // The list provider now loads through an's repository, so its requests carry an's account.
    ProviderContainer c({groupRepositoryProvider.overrideWithValue(an.repo)});
    QTRY_VERIFY(c.read(groupsListProvider).groups.has_value());
    QCOMPARE(c.read(groupsListProvider).groups->first().onlineCount, 0);
    QVERIFY(an.connect());
    // Must exist before binh connects, since it is what passes socket events on to the list.
    GroupsLiveUpdater updater(c, an.ws.get());
    QVERIFY(binh.connect());
    QTRY_COMPARE(c.read(groupsListProvider).groups->first().onlineCount, 2);
    // A change to an's groups reloads the list, which stays shown meanwhile.
    const int before = int(w.server.requestsTo("/api/groups").size());
    bool sawEmpty = false;
    // Uses |= so that even a brief state without groups is remembered. The subscription is kept in
    // a variable to stay active until the test ends.
    auto sub = c.listen(groupsListProvider, [&](const GroupsListState& s) { sawEmpty |= !s.groups.has_value(); });
    // Created through the repository, not the list's notifier, so the list can learn of the new
    // group only from the event.
    auto created = await<GroupSummary>([&](auto done) { an.repo->createGroup("New", std::nullopt, done); });
    QVERIFY(created.ok());
    QTRY_COMPARE(c.read(groupsListProvider).groups->size(), 2);
    QVERIFY(!sawEmpty);
    QCOMPARE(int(w.server.requestsTo("/api/groups").size()), before + 2);  // the create and one reload
    // An online update for an unknown group, or without a count, changes nothing.
    c.notifier(groupsListProvider).updateOnlineCount("nope", 9);
    QCOMPARE(c.read(groupsListProvider).groups->first().onlineCount, 2);
}

QTEST_MAIN(GroupChatLiveTest)
#include "test_group_chat_live.moc"
