// The friends feature against the development server, over real sockets.
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/room_module.h"
#include "devserver/social_module.h"
#include "devserver/ws_module.h"
#include "await_answer.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/structured_logger.h"
#include "services/access_token_source.h"
#include "services/app_config_service.h"
#include "services/network_providers.h"
#include "services/system_event_router.h"
#include "services/ws_providers.h"
#include "shell/home_state.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/router.h"
#include "social/friends/friend_holders.h"
#include "social/friends/friend_repository.h"
#include "social/friends/friend_socket_repository.h"
#include "social/friends/invites.h"
#include "social/friends/social_event_router.h"
#include "fixed_bearer.h"
#include "loading_check.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Lets a Fault travel in a QtTest data table: addColumn and QFETCH need the type known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(devserver::Fault)

using namespace pelvaro;
using devserver::Fault;

namespace {

// The console lines written while it lives.
struct LogCapture {
    QStringList lines;
    LogSink previous;
    LogCapture() {
        // The sink keeps a pointer to this object, so the capture must stay where it was built
        // until the destructor puts the earlier sink back. Nested captures have to end in reverse
        // order.
        previous = setLogSink([this](const QString& line) { lines << line; });
    }
    ~LogCapture() { setLogSink(previous); }
    QString joined() const { return lines.join('\n'); }
};

// Answers at once, inside the call, with whatever token holds at that moment. The socket side asks
// it, while REST calls get the same token from an interceptor.
class FixedToken : public AccessTokenSource {
public:
    QString token;
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(token); }
};

// One signed-in player: REST client, socket, event hub, container and a window for its popups.
struct Player {
    QString id;
    QString email;
    FixedToken tokens;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<FriendHttpRepository> repo;
    // Declared before ws, which works on a raw pointer to it: members are destroyed from the last
    // to the first, so this player's reference to ws goes before the connection does.
    std::unique_ptr<WsConnection> connection;
    std::shared_ptr<WsRepo> ws;
    std::shared_ptr<SystemEventRouter> hub;
    std::shared_ptr<AppRouter> router;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<SocialEventRouter> social;

    // False when the socket is not up after five seconds. The wait runs the event loop, which the
    // server in this process needs to answer the handshake. Frames pushed to a player before this
    // has succeeded reach nobody.
    bool connect() {
        ws->connect(tokens.token);
        return QTest::qWaitFor([&] { return ws->isConnected(); }, 5000);
    }
    void disconnect() { ws->disconnect(); }
    HomeState home() const { return c->read(homeControllerProvider); }
    // An empty text stands for no popup as well as for no label of that name, so a compare against
    // the expected words fails instead of crashing on a null pointer.
    QString popupText(const char* name) const {
        auto* l = social->lastPopup ? social->lastPopup->findChild<QLabel*>(name) : nullptr;
        return l ? l->text() : QString();
    }
    // Collects the message keys of the notices shown. For the notices checked here the key is the
    // Vietnamese sentence itself.
    QStringList snacks() const {
        QStringList out;
        for (const auto& n : c->read(noticeListProvider)->notices()) out << n.messageKey;
        return out;
    }
};

// What the socket repository emitted, by stream: how often, and the last value.
struct Emitted {
    // The receiver of the connections below. It dies with this object and ends them, so a late
    // signal cannot write into members that are gone.
    QObject context;
    QHash<QString, int> count;
    FriendListPage page;
    QList<FriendRequest> requests, received, sent;
    QList<Conversation> conversations;
    QList<UserNotification> notifications;
    QList<Json> events, rows;
    QList<ChatMessage> cache;

    // Must be built before the frames are pushed, as signals sent earlier are not made up for.
    // Most streams keep just their latest value next to the count, so a test can tell a repeated
    // signal from a changed one.
    explicit Emitted(FriendRepository* r) {
        using R = FriendRepository;
        QObject::connect(r, &R::friendsListed, &context, [this](const FriendListPage& v) { ++count["friends"]; page = v; });
        QObject::connect(r, &R::friendRequestsChanged, &context, [this](const QList<FriendRequest>& v) { ++count["requests"]; requests = v; });
        QObject::connect(r, &R::receivedRequestsChanged, &context, [this](const QList<FriendRequest>& v) { ++count["received"]; received = v; });
        QObject::connect(r, &R::sentRequestsChanged, &context, [this](const QList<FriendRequest>& v) { ++count["sent"]; sent = v; });
        QObject::connect(r, &R::conversationsListed, &context, [this](const QList<Conversation>& v) { ++count["conversations"]; conversations = v; });
        QObject::connect(r, &R::notificationsListed, &context, [this](const QList<UserNotification>& v) { ++count["notifications"]; notifications = v; });
        // The events are collected one after another instead of replaced, since each one is a
        // message of its own and not a new state of a list.
        QObject::connect(r, &R::notificationEvent, &context, [this](const Json& v) { ++count["events"]; events << v; });
        QObject::connect(r, &R::searchResults, &context, [this](const QList<Json>& v) { ++count["search"]; rows = v; });
        QObject::connect(r, &R::messagesChanged, &context, [this](const QList<ChatMessage>& v) { ++count["messages"]; cache = v; });
    }
};

// Turns a callback call into a plain return value while the event loop keeps running. The caller
// has to name T, as it cannot be deduced from a lambda with an auto parameter. A refusal or
// network failure comes back as a reply with its error; only complete silence for five seconds
// ends the program.
template <class T>
SocialReply<T> await(const std::function<void(std::function<void(SocialReply<T>)>)>& call) {
    auto r = testsupport::awaitAnswer<SocialReply<T>>(call, 5000);
    if (!r) qFatal("no answer");
    return *r;
}

// The server and the players of one test. player() adds a signed-in user with its own clients, and
// push() speaks for the server, so a test can send frames the server would not produce by itself.
struct World {
    devserver::DevServer server;
    AppConfigService config{nullptr, {}};
    // Declared last so that the players go first, while the config and server they use still
    // exist. The vector holds pointers, so a Player& handed out earlier stays valid when another
    // player is added.
    std::vector<std::unique_ptr<Player>> players;

    World() {
        if (!server.listen()) qFatal("cannot listen");
    }
    devserver::SocialModule& social() { return server.social(); }
    // A frame from the server to every socket of one player.
    void push(const Player& p, const Json& frame) {
        // Goes to each open socket of the player, and does nothing at all when there is none.
        for (auto* socket : server.ws().socketsOf(p.id)) server.ws().sendTo(socket, frame);
    }
    void push(const Player& p, const char* frame) { push(p, Json::parse(frame)); }

    Player& player(const QString& name) {
        auto p = std::make_unique<Player>();
        p->email = name.toLower() + "@test.local";
        p->id = server.auth().addUser(p->email, "pw", name);
        p->tokens.token = server.auth().issueToken(p->id);
        ApiClientOptions options;
        options.baseUrl = server.httpUrl();
        // Shorter than the five seconds await() allows, which leaves room for a silent request to
        // be reported as an error.
        options.receiveTimeoutMs = 3000;
        p->api = std::make_shared<ApiClient>(options);
        p->api->addInterceptor(std::make_shared<testsupport::FixedBearer>(p->tokens.token));
        p->repo = std::make_shared<FriendHttpRepository>(p->api);
        p->connection = std::make_unique<WsConnection>(server.wsUrl(), QString());
        p->connection->setHandshakeTimeout(2000);
        // The lambda keeps the address of the token holder inside the Player. That address
        // survives the move into players below, because only the unique_ptr moves and not the
        // object.
        p->ws = std::make_shared<WsRepo>(p->connection.get(), [t = &p->tokens] { return t; }, &config, [] {});
        p->ws->setRetryTiming({10, 3, 0});
        p->hub = std::make_shared<SystemEventRouter>();
        // Attached before the socket is opened, so the first frame already finds the hub
        // listening.
        p->hub->attach(p->ws.get());
        p->router = std::make_shared<AppRouter>();
        p->window = std::make_unique<QWidget>();
        p->window->resize(900, 700);
        p->window->show();
        QWidget* host = p->window.get();
        // The overrides put this player's own objects behind the providers, so what the app code
        // does through the container can be watched from the test through the fields of Player.
        p->c = std::make_unique<ProviderContainer>(std::vector<Override>{
            apiClientProvider.overrideWithValue(p->api), wsRepositoryProvider.overrideWithValue(p->ws),
            systemEventRouterProvider.overrideWithValue(p->hub), routerProvider.overrideWithValue(p->router)});
        // Set before the social router is read in the next step, so a window for its popups is in
        // place from the start.
        p->c->set(socialNoticeHostProvider, std::function<QWidget*()>([host] { return host; }));
        p->social = p->c->read(socialEventRouterProvider);
        players.push_back(std::move(p));
        return *players.back();
    }
};

}  // namespace

// Every test builds a World of its own, so no user, request or counter passes from one to the
// next. Server and clients share the test's thread, so waiting must go through await(), QTRY_
// checks or qWait, which run the event loop; a blocking sleep would stop the server too. Most
// checks read both sides: what the client shows or logs, and which requests the server received.
class TestFriendsLive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Static because the default container is kept as a pointer and is used by the tests long
        // after this function has returned. It holds only the language, so the popups are expected
        // in Vietnamese.
        static ProviderContainer texts;
        texts.set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        setDefaultContainer(&texts);
    }

    void repositoryReadsAndRefusals() {
        World w;
        Player& a = w.player("An");
        Player& b = w.player("Binh");
        // Search by e-mail substring and by exact id; each row carries its relationship.
        auto found = await<QList<Json>>([&](auto done) { a.repo->searchUsers("binh@", done); });
        QVERIFY(found.ok());
        QCOMPARE(found.value.value().size(), 1);
        QCOMPARE(found.value.value()[0]["relationship_status"].get<std::string>(), std::string("none"));
        found = await<QList<Json>>([&](auto done) { a.repo->searchUsers(a.id, done); });
        QCOMPARE(found.value.value().size(), 1);

        auto sent = await<Json>([&](auto done) { a.repo->sendFriendRequest(b.id, done); });
        QVERIFY(sent.ok());
        // The id sits under "data" in the reply. Several steps below need it: finding, answering
        // and cancelling the request.
        const QString requestId = QString::fromStdString((*sent.value)["data"]["request_id"].get<std::string>());
        auto again = await<Json>([&](auto done) { a.repo->sendFriendRequest(b.id, done); });
        // The server's own reason is kept, behind a prefix naming the step that failed.
        QCOMPARE(again.error, QString("Exception: Failed to send friend request: Friend request already exists"));
        auto self = await<Json>([&](auto done) { a.repo->sendFriendRequest(a.id, done); });
        QVERIFY(self.error.contains("Cannot send friend request to yourself"));

        // The same search now answers differently: the row says that a request is out and carries
        // its id, so the request can be acted on from a search result.
        found = await<QList<Json>>([&](auto done) { a.repo->searchUsers(b.email, done); });
        QCOMPARE(found.value.value()[0]["relationship_status"].get<std::string>(), std::string("request_sent"));
        QCOMPARE(QString::fromStdString(found.value.value()[0]["friend_request_id"].get<std::string>()), requestId);

        auto received = await<QList<FriendRequest>>([&](auto done) { b.repo->getReceivedRequests(QString("pending"), done); });
        QCOMPARE(received.value->size(), 1);
        QCOMPARE(received.value->first().from_display_name, QString("An"));

        // Only the receiver answers; the sender's cancel of an answered request is refused.
        auto wrong = await<Done>([&](auto done) { a.repo->respondToRequest(requestId, "accept", done); });
        QVERIFY(wrong.error.contains("Friend request not found"));
        QVERIFY(await<Done>([&](auto done) { b.repo->respondToRequest(requestId, "accept", done); }).ok());
        auto late = await<Done>([&](auto done) { a.repo->cancelRequest(requestId, done); });
        QVERIFY(late.error.contains("Cannot cancel friend request"));
        auto friends = await<FriendListPage>([&](auto done) { a.repo->getFriends(done); });
        QCOMPARE(friends.value->friends.size(), 1);
        QCOMPARE(friends.value->friends[0].friend_id, b.id);

        // Block and unblock, the id as one encoded segment.
        QVERIFY(await<Done>([&](auto done) { a.repo->blockUser(b.id, done); }).ok());
        QCOMPARE(w.server.requestsTo("/api/friends/" + b.id + "/block").size(), 1);
        found = await<QList<Json>>([&](auto done) { a.repo->searchUsers(b.email, done); });
        QCOMPARE(found.value.value()[0]["relationship_status"].get<std::string>(), std::string("blocked_by_you"));
        QVERIFY(await<Done>([&](auto done) { a.repo->unblockUser(b.id, done); }).ok());
        // An id holding "/" and "?" must not change the route: sent as it is, "b" would become a
        // further path segment and "c" the query. The server sees the decoded id and refuses it as
        // unknown, while the raw path proves that it travelled as a%2Fb%3Fc.
        auto odd = await<Done>([&](auto done) { a.repo->cancelRequest("a/b?c", done); });
        QVERIFY(odd.error.contains("Friend request not found"));
        QCOMPARE(w.server.requestsTo("/api/friends/requests/a/b?c").size(), 1);
        QVERIFY(w.server.requestsTo("/api/friends/requests/a/b?c").first().rawPath.endsWith("a%2Fb%3Fc"));
    }

    void failureTexts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("expected");
        // The status is 200 and success is true, but without data there is no page to give. The
        // reply holds no reason either, hence the "null" at the end of the text.
        QTest::newRow("data null") << "/api/friends/list" << Fault::withStatus(200, Json{{"success", true}, {"data", nullptr}})
                                   << "Exception: Failed to get friends: null";
        // Only a real boolean counts as success; the text "true" is treated as a failure.
        QTest::newRow("success as text") << "/api/friends/list" << Fault::withStatus(200, Json{{"success", "true"}, {"data", Json::object()}})
                                         << "Exception: Failed to get friends: null";
        // The type error of the friend reader comes through as the answer's error. It names the
        // field friend_id, although the reply used the key "id".
        QTest::newRow("numeric id")
            << "/api/friends/list" << Fault::withStatus(200, Json{{"success", true}, {"data", {{"friends", {{{"id", 5}}}}}}})
            << "Exception: \"friend_id\" is not a text";
        // Just the start of the text for this row and the next, as the rest is not fixed by the
        // test; the check uses startsWith for that reason.
        QTest::newRow("status 500") << "/api/friends/list" << Fault::withStatus(500, Json{{"error", "boom"}}) << "HTTP 500: ";
        QTest::newRow("dropped") << "/api/friends/list" << Fault::dropped() << "Network error: ";
    }
    void failureTexts() {
        QFETCH(QString, path);
        QFETCH(Fault, fault);
        QFETCH(QString, expected);
        World w;
        Player& a = w.player("An");
        w.server.script(path, fault, 4);
        LogCapture log;
        auto r = await<FriendListPage>([&](auto done) { a.repo->getFriends(done); });
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(expected), qPrintable(r.error));
        // The failure is told twice, to the caller and in the log.
        QVERIFY(log.joined().contains("🔍 [FriendHttpRepository] Error getting friends: "));
    }

    void socketRepositoryReadsTheFriendsEvents() {
        World w;
        Player& a = w.player("An");
        QVERIFY(a.connect());
        // The repository and its listener have to exist before the first frame. The frames are
        // then sent in one go, and nothing is checked until the last one is known to have been
        // read.
        auto repo = a.c->read(friendRepositoryProvider);
        Emitted e(repo.get());
        LogCapture log;
        w.push(a, R"({"event": "friends_list_get", "success": true, "data": {"friends": [{"id": "u1", "username": "Lan",
                      "is_online": true}], "statistics": {"total": 1, "online": 1}, "hasMore": true}})");
        // A refused list gives a log line and no signal, so the count stays at 1 and the page from
        // the frame before remains.
        w.push(a, R"({"event": "friends_list_get", "success": false, "message": "not now"})");
        // A bad element is skipped; a list left out keeps the earlier one.
        w.push(a, R"({"event": "friend_requests_get", "success": true, "data": {"pending": [{"id": "r1", "from_user_id": "u1"},
                      7, {"id": 5}]}})");
        // Only the sent list arrives here, so the received signal is not repeated. The combined
        // signal fires a second time and now holds r1 from before followed by r2.
        w.push(a, R"({"event": "friend_requests_get", "success": true, "data": {"sent": [{"id": "r2", "to_user_id": "u2"}]}})");
        // The conversations may come as a bare array or inside an object under "conversations",
        // and under either event name. The third frame fits neither form: it is logged and emits
        // nothing, so the count ends at 2 with the two rows of the second frame.
        w.push(a, R"({"event": "conversations_get", "success": true, "data": [{"user_id": "u1", "display_name": "Lan"}]})");
        w.push(a, R"({"event": "conversations", "success": true, "data": {"conversations": [{"user_id": "u2"}, {"user_id": "u3"}]}})");
        w.push(a, R"({"event": "conversations", "success": true, "data": {"rows": []}})");
        // Newest first as the server sent them: kept so.
        w.push(a, R"({"event": "conversation_get", "success": true, "data": {"messages": [
                      {"message_id": "m2", "body": "b", "created_at": "2026-01-02T00:00:00Z"},
                      {"id": "m1", "message_text": "a", "is_read": false, "status": "read", "created_at": "2026-01-01T00:00:00Z"}]}})");
        // A mistyped list is dropped alone; the next message is read as usual.
        w.push(a, R"({"event": "notifications_get", "success": true, "data": {"n": 1}})");
        w.push(a, R"({"event": "notifications_get", "success": true, "data": [{"notificationId": "n1", "title": "Hi",
                      "metadata": null, "from_username": "Lan"}]})");
        // Unlike a refused friends list, a refused search does emit, with no rows, so whoever
        // waits for the result gets one.
        w.push(a, R"({"event": "user_search_result", "success": false, "message": "later"})");
        // Dropped because success is false. The next frame has no success field at all and is
        // passed on, so a missing flag does not count as a refusal.
        w.push(a, R"({"event": "notification", "success": false, "data": {"event": "x"}})");
        w.push(a, R"({"event": "notification", "data": {"event": "system_announcement", "title": "News"}})");
        // Doubles as the end mark: a socket delivers frames in order, so once this line is in the
        // log every frame before it has been handled and the counts below are final.
        w.push(a, R"({"event": "error", "code": "E42", "message": "slow down"})");
        QTRY_VERIFY(log.joined().contains("🔍 [FriendRepository] WebSocket Error: E42 - slow down"));

        QCOMPARE(e.count["friends"], 1);
        QCOMPARE(e.page.friends[0].display_name, QString("Lan"));
        QVERIFY(e.page.friends[0].is_online && e.page.hasMore);
        QCOMPARE(e.page.statistics.online, 1);
        QVERIFY(log.joined().contains("🔍 [FriendRepository] friends_list_get failed: not now"));
        QCOMPARE(e.count["received"], 1);
        QCOMPARE(e.count["sent"], 1);
        QCOMPARE(e.count["requests"], 2);
        QCOMPARE(e.requests.size(), 2);
        QCOMPARE(e.requests[0].request_id, QString("r1"));
        QCOMPARE(e.requests[1].request_id, QString("r2"));
        QCOMPARE(repo->receivedRequests().size(), 1);
        QCOMPARE(log.joined().count("Error parsing pending request: "), 2);
        QCOMPARE(e.count["conversations"], 2);
        QCOMPARE(e.conversations.size(), 2);
        QVERIFY(log.joined().contains("Unknown conversations data format: "));
        QCOMPARE(e.cache.size(), 2);
        QCOMPARE(e.cache[0].message_id, QString("m2"));
        QCOMPARE(e.cache[1].message_text, QString("a"));
        QVERIFY(!e.cache[1].is_read);  // the flag wins over "status" here
        QCOMPARE(e.count["notifications"], 1);
        QCOMPARE(e.notifications[0].notification_id, QString("n1"));
        // A null metadata becomes an empty object, so code reading keys from it needs no null
        // check.
        QCOMPARE(e.notifications[0].metadata, Json::object());
        QCOMPARE(e.notifications[0].from_display_name, std::optional<QString>("Lan"));
        QVERIFY(log.joined().contains("🔍 [FriendRepository] dropped an event: "));
        QCOMPARE(e.count["search"], 1);
        QVERIFY(e.rows.isEmpty());
        QCOMPARE(e.count["events"], 1);
        QCOMPARE(e.events[0]["title"].get<std::string>(), std::string("News"));
    }

    void notificationsCountOnTheHomeBadges() {
        World w;
        Player& a = w.player("An");
        QVERIFY(a.connect());
        // Taken before the frames are pushed, so the holder is already there when they arrive. It
        // stays in the loading state until a list has come in.
        auto& notifications = a.c->notifier(notificationsProvider);
        QVERIFY(notifications.state().isLoading());
        // The four events go to two badges: the two friend requests to the request counter, the
        // friend notice and the announcement to the unread counter.
        w.push(a, R"({"event": "friend_request_received", "data": {"from_user_id": "u9"}})");
        w.push(a, R"({"event": "friend_request_received", "data": {"from_user_id": "u8"}})");
        w.push(a, R"({"event": "notification", "data": {"event": "friend_notice"}})");
        w.push(a, R"({"event": "notification", "data": {"type": "system_announcement", "event": "system_announcement"}})");
        // Sent last, so a loaded list means the events before it have been counted. It holds one
        // notification, yet the unread badge keeps its 2: the list does not overwrite the counter.
        w.push(a, R"({"event": "notifications_get", "success": true, "data": [{"notification_id": "n1"}]})");
        QTRY_VERIFY(notifications.state().hasValue());
        QCOMPARE(notifications.state().value().size(), 1);
        QCOMPARE(a.home().friendRequestsReceivedCount, 2);
        QCOMPARE(a.home().unreadNotificationsCount, 2);
    }

    void fetchFriendsComesThroughTheFriendsSignal() {
        World w;
        Player& a = w.player("An");
        Player& b = w.player("Binh");
        // The friendship is set directly on the server, so no request or notice is involved.
        w.social().makeFriends(a.id, b.id);
        Emitted e(a.c->read(friendRepositoryProvider).get());
        // The call gives no result of its own. The list is fetched over REST, as this player's
        // socket is never opened, and shows up through the same signal the socket frames use.
        a.c->read(fetchFriendsUseCaseProvider)->call();
        QTRY_COMPARE(e.count["friends"], 1);
        QCOMPARE(e.page.friends.size(), 1);
        QCOMPARE(e.page.friends[0].friend_id, b.id);
        const auto asked = w.server.requestsTo("/api/friends/list").last().query;
        // Without arguments the use case asks for the first page of 50.
        QCOMPARE(asked.queryItemValue("page"), QString("1"));
        QCOMPARE(asked.queryItemValue("limit"), QString("50"));
        // A failure is only logged.
        w.server.script("/api/friends/list", Fault::withStatus(200, Json{{"success", true}, {"data", nullptr}}));
        LogCapture log;
        a.c->read(fetchFriendsUseCaseProvider)->call();
        QTRY_VERIFY(log.joined().contains("❌ [FriendRepository] REST getFriends failed: "));
        // Still the one signal from the successful call; the failure did not send an empty page.
        QCOMPARE(e.count["friends"], 1);
    }

    void fullEventLinesOnlyWhenAskedMaskedAndCut() {
        World w;
        Player& a = w.player("An");
        QVERIFY(a.connect());
        auto repo = a.c->read(friendRepositoryProvider);
        // Each message carries an address and a body of 3,000 characters, the two things that must
        // not reach the log in full.
        auto message = [&](const char* id) {
            return Json{{"event", "message_received"},
                        {"data", {{"message_id", id}, {"from_user_id", "u1"}, {"to_user_id", a.id.toStdString()},
                                  {"from_email", "lan@test.local"}, {"body", std::string(3000, 'x')}}}};
        };
        // The variable belongs to the whole process, so its value is kept here and put back at the
        // end.
        const QByteArray before = qgetenv("PELVARO_DEBUG_LOG");
        qunsetenv("PELVARO_DEBUG_LOG");
        {
            LogCapture log;
            w.push(a, message("m1"));
            // The cached message proves that the event was handled; without this wait the missing
            // log line would prove nothing.
            QTRY_COMPARE(repo->messageCache().size(), 1);
            QVERIFY(!log.joined().contains("Full event"));
        }
        // Set while the repository is already running: the setting has to take effect for the next
        // event, without a restart.
        qputenv("PELVARO_DEBUG_LOG", "1");
        {
            LogCapture log;
            w.push(a, message("m2"));
            QTRY_COMPARE(repo->messageCache().size(), 2);
            const QStringList lines = log.lines.filter("🔍 [FriendRepository] Full event: ");
            // Exactly one line for the new message, while the loop below holds every full line to
            // the limits. Ten x in a row would mean that part of the body was printed.
            QCOMPARE(lines.filter("\"m2\"").size(), 1);
            for (const QString& line : lines) {
                QVERIFY(line.size() <= 500);
                QVERIFY(!line.contains("lan@"));
                QVERIFY(!line.contains("xxxxxxxxxx"));
            }
        }
        // A variable that was not set comes back as a null array and has to be unset again;
        // setting it to an empty value would leave it defined.
        if (before.isNull()) qunsetenv("PELVARO_DEBUG_LOG");
        else qputenv("PELVARO_DEBUG_LOG", before);
    }

    void overviewFailureKeepsTheCountersAndStillReloads_data() {
        QTest::addColumn<Fault>("fault");
        // The 9 is valid and the "3" is not. The online counter must still keep its 2, so nothing
        // of a partly bad overview is applied.
        QTest::newRow("count as text") << Fault::withStatus(200, Json{{"success", true}, {"data", {{"friends_online_count", 9},
                                                                                              {"unread_messages_count", "3"}}}});
        QTest::newRow("status 500") << Fault::withStatus(500, Json{{"error", "down"}});
    }
    void overviewFailureKeepsTheCountersAndStillReloads() {
        QFETCH(Fault, fault);
        World w;
        Player& a = w.player("An");
        // Four different values in the order notifications, online, messages, requests, so a
        // mix-up between counters would show as well as a change.
        a.c->notifier(homeControllerProvider).updateCounters(1, 2, 3, 4);
        w.server.script("/api/friends/overview", fault, 4);
        LogCapture log;
        bool done = false;
        FriendNotice::refresh(*a.c, [&] { done = true; });
        // The callback is run after a failure too, so a caller waiting for it is not left hanging.
        QTRY_VERIFY(done);
        QVERIFY(log.joined().contains("🔔 [FriendNotice] Overview load error: "));
        const HomeState h = a.home();
        QCOMPARE((QList<int>{h.unreadNotificationsCount, h.friendsOnlineCount, h.unreadMessagesCount, h.friendRequestsReceivedCount}),
                 (QList<int>{1, 2, 3, 4}));
        // The three lists are requested even though the overview failed. Each check waits, since
        // the requests may reach the server after the callback has run.
        for (const char* path : {"/api/friends/requests/received", "/api/friends/requests/sent", "/api/friends/list"})
            QTRY_VERIFY2(!w.server.requestsTo(path).isEmpty(), path);
    }

    void inviteCancelRefusedIsAFailure() {
        World w;
        Player& a = w.player("An");
        auto api = std::make_shared<InviteApiService>(a.api);
        // The HTTP status is 200; what makes this a failure is the success flag in the body, and
        // its error text ends up in the message.
        w.server.script("/api/invites/cancel", Fault::withStatus(200, Json{{"success", false}, {"error", "too late"}}));
        auto r = await<Done>([&](auto done) { api->cancelInvite("inv_x", done); });
        QCOMPARE(r.error, QString("Exception: Cancel invite failed: too late"));
        w.server.script("/api/invites/cancel", Fault::withStatus(200, Json{{"success", true}}));
        QVERIFY(await<Done>([&](auto done) { api->cancelInvite("inv_x", done); }).ok());
        // sendInvite does not insist on the shape of "data": a text in that place is handed to the
        // caller as it came.
        w.server.script("/api/invites/send", Fault::withStatus(200, Json{{"success", true}, {"data", "text"}}));
        auto sent = await<Json>([&](auto done) { api->sendInvite("u", 2, 2, 1, 1, done); });
        QCOMPARE(sent.value->value("data", Json()), Json("text"));
    }

    void respondFailureTellsTheCaller() {
        World w;
        Player& a = w.player("An");
        Player& b = w.player("Binh");
        auto sent = await<Json>([&](auto done) { a.repo->sendFriendRequest(b.id, done); });
        const QString id = QString::fromStdString((*sent.value)["data"]["request_id"].get<std::string>());
        auto& holder = b.c->notifier(receivedFriendRequestsProvider);
        holder.refresh();
        QVERIFY(QTest::qWaitFor([&] { return holder.state().hasValue(); }, 3000));
        w.server.script("/api/friends/respond", Fault::withStatus(500, Json{{"error", "down"}}));
        // The holder reports with a text: empty for success, otherwise the reason. No value at all
        // in the optional would mean that it never called back.
        auto error = testsupport::awaitAnswer<QString>([&](auto done) { holder.respond(id, "accept", done); }, 5000);
        QVERIFY(error && error->contains("HTTP 500"));
        QCOMPARE(holder.state().value().size(), 1);  // not known to have gone through
        auto other = await<Json>([&](auto done) { w.player("Cuc").repo->sendFriendRequest(b.id, done); });
        const QString second = QString::fromStdString((*other.value)["data"]["request_id"].get<std::string>());
        holder.refresh();
        QVERIFY(QTest::qWaitFor([&] { return holder.state().hasValue() && holder.state().value().size() == 1; }, 3000));
        error = testsupport::awaitAnswer<QString>([&](auto done) { holder.respond(second, "accept", done); }, 5000);
        QVERIFY2(error && error->isEmpty(), qPrintable(error.value_or("no answer")));
        QCOMPARE(holder.state().value().size(), 0);
    }

    void noticeAnsweredElsewhereLogsAndCloses() {
        World w;
        Player& a = w.player("An");
        Player& b = w.player("Binh");
        QVERIFY(b.connect());
        auto sent = await<Json>([&](auto done) { a.repo->sendFriendRequest(b.id, done); });
        // Waits for the title, since the popup is set off by a socket event that travels apart
        // from the REST answer to A.
        QVERIFY(QTest::qWaitFor([&] { return b.social->lastPopupTitle == "Nhận được lời mời kết bạn"; }, 3000));
        QCOMPARE(b.popupText("noticeText"), QString("An đã gửi cho bạn một lời mời kết bạn."));
        // Answered from another device first.
        const QString id = QString::fromStdString((*sent.value)["data"]["request_id"].get<std::string>());
        // Sent through B's repository, past the open notice, which still offers a button for a
        // request that is no longer pending.
        QVERIFY(await<Done>([&](auto done) { b.repo->respondToRequest(id, "decline", done); }).ok());
        LogCapture log;
        // A QPointer turns null when the popup is deleted, so the last check can accept both ways
        // of closing: destroyed or just hidden.
        QPointer<QWidget> notice = b.social->lastPopup;
        QCOMPARE(notice->findChild<QPushButton*>("noticeBlock")->text(), QString("Chặn"));
        notice->findChild<QPushButton*>("noticeAccept")->click();
        QVERIFY(QTest::qWaitFor([&] { return log.joined().contains("❌ Accept friend failed: "); }, 3000));
        // The reason given by the server ends up in the log line, in Vietnamese.
        QVERIFY(log.joined().contains("Không tìm thấy lời mời phù hợp"));
        QVERIFY(QTest::qWaitFor([&] { return !notice || !notice->isVisible(); }, 3000));
    }

    void receivedInviteDismissDeclinesCancelDoesNot() {
        World w;
        Player& a = w.player("An");
        Player& b = w.player("Binh");
        QVERIFY(b.connect());
        auto api = std::make_shared<InviteApiService>(a.api);
        // A's socket is still closed here; sending and cancelling need REST only. The 90,000 ms
        // are 1.5 minutes and appear as "2 phút" in the popup.
        auto first = await<Json>([&](auto done) { api->sendInvite(b.id, 3, 2, 90000, 0, done); });
        const QString inviteId = QString::fromStdString((*first.value)["invite_id"].get<std::string>());
        QVERIFY(QTest::qWaitFor([&] { return b.social->lastPopupTitle == "Lời mời chơi"; }, 3000));
        QCOMPARE(b.popupText("inviteKind"), QString("Loại cờ: Cờ úp · Chế độ: Cờ chớp"));
        QCOMPARE(b.popupText("inviteTime"), QString("Thời gian: 2 phút · Cộng: 0 giây"));
        // The inviter withdraws: the popup closes without an automatic decline.
        QPointer<QWidget> popup = b.social->lastPopup;
        QVERIFY(await<Done>([&](auto done) { api->cancelInvite(inviteId, done); }).ok());
        QVERIFY(QTest::qWaitFor([&] { return !popup || !popup->isVisible(); }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return b.snacks().contains("Người gửi đã hủy lời mời"); }, 3000));
        // Nothing announces a request that is not made, so this pause gives a wrongly sent decline
        // time to reach the server before the zero is checked.
        QTest::qWait(100);
        QCOMPARE(w.server.requestsTo("/api/invites/respond").size(), 0);

        // A second invitation dismissed by the user is declined; the inviter hears it.
        QVERIFY(a.connect());
        auto second = await<Json>([&](auto done) { api->sendInvite(b.id, 2, 2, 300000, 5000, done); });
        // Both invitations have the same title, so the title alone would already be true for the
        // first one; the changed pointer shows that the new popup is up.
        QVERIFY(QTest::qWaitFor([&] { return b.social->lastPopupTitle == "Lời mời chơi" && b.social->lastPopup != popup; }, 3000));
        auto* layer = b.window->findChildren<QWidget*>().isEmpty() ? nullptr : b.social->lastPopup.data();
        QVERIFY(layer);
        // Emptied so that the count of one below covers only what the dismissal causes.
        w.server.clearRequestLog();
        // lastPopup is the content, and the layer that can be closed is one of its parents.
        // Closing that layer without pressing a button is what the popup takes as a dismissal.
        for (QWidget* p = layer; p; p = p->parentWidget())
            if (auto* modal = qobject_cast<ModalLayer*>(p)) {
                modal->close();
                break;
            }
        QVERIFY(QTest::qWaitFor([&] { return w.server.requestsTo("/api/invites/respond").size() == 1; }, 3000));
        QCOMPARE(w.server.requestsTo("/api/invites/respond").first().json()["action"].get<std::string>(), std::string("decline"));
        QVERIFY(QTest::qWaitFor([&] { return a.social->lastPopupTitle == "Lời mời bị từ chối"; }, 3000));
    }

    void twoPlayersBecomeFriendsAndStartAGame() {
        World w;
        Player& a = w.player("An");
        Player& b = w.player("Binh");
        QVERIFY(a.connect());
        QVERIFY(b.connect());
        // A finds B by e-mail and asks; B accepts in the notice.
        auto found = await<QList<Json>>([&](auto done) { a.repo->searchUsers(b.email, done); });
        // The id is taken from the search row, as the app would do it, and not from the test's own
        // b.id.
        const QString bId = QString::fromStdString((*found.value)[0]["user_id"].get<std::string>());
        QVERIFY(await<Json>([&](auto done) { a.repo->sendFriendRequest(bId, done); }).ok());
        QVERIFY(QTest::qWaitFor([&] { return b.social->lastPopup && b.social->lastPopup->findChild<QPushButton*>("noticeAccept"); }, 3000));
        // The badge rises with the incoming request and has to fall back to 0 once it is accepted,
        // which is checked further down.
        QVERIFY(QTest::qWaitFor([&] { return b.home().friendRequestsReceivedCount == 1; }, 3000));
        b.social->lastPopup->findChild<QPushButton*>("noticeAccept")->click();
        QVERIFY(QTest::qWaitFor([&] { return a.social->lastPopupTitle == "Đã đồng ý"; }, 3000));
        QCOMPARE(a.popupText("noticeText"), QString("Binh đã đồng ý lời mời kết bạn của bạn."));
        // Both were online before they became friends, so neither gets a "came online" event from
        // a new connection; the acceptance itself has to bring both counts to 1.
        QVERIFY(QTest::qWaitFor([&] { return a.home().friendsOnlineCount == 1 && b.home().friendsOnlineCount == 1; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return b.home().friendRequestsReceivedCount == 0; }, 3000));
        auto list = await<FriendListPage>([&](auto done) { a.repo->getFriends(done); });
        QVERIFY(list.value->friends[0].is_online);

        // A invites B to 5+5; B accepts; both ask for the room and land in the game.
        auto api = std::make_shared<InviteApiService>(a.api);
        InviteChoice choice;
        // Gives mode 2 with 300,000 ms and 5,000 ms, the numbers looked for in the room at the
        // end.
        choice.presetKey = QString("5_5");
        auto sent = await<Json>([&](auto done) {
            api->sendInvite(bId, choice.gameType(), choice.timeMode(), choice.baseTimeMs(), choice.bonusTimeMs(), done);
        });
        QVERIFY(sent.value->contains("invite_id"));
        QVERIFY(QTest::qWaitFor([&] { return b.social->lastPopupTitle == "Lời mời chơi"; }, 3000));
        // Both clients and the server answer on this thread: its processor time
        // is the wait a player has, whatever else the machine runs.
        const qint64 seatedMs = testsupport::uiMsUntil(
            [&] { b.social->lastPopup->findChild<QPushButton*>("inviteAccept")->click(); },
            [&] {
                return a.router->currentLocation().startsWith("/online-game-v2") &&
                       b.router->currentLocation().startsWith("/online-game-v2");
            });
        // A negative result fails as well as a slow one, so a game that is never reached cannot
        // pass as quick.
        QVERIFY2(seatedMs >= 0 && seatedMs < 1000, qPrintable(QString::number(seatedMs)));
        // Asked from the server, so the addresses are checked against the room that really exists
        // and not just against each other.
        const QString room = w.server.rooms().roomOf(a.id);
        QVERIFY(!room.isEmpty());
        QCOMPARE(a.router->currentLocation(), "/online-game-v2?reconnectGameId=" + room);
        QCOMPARE(b.router->currentLocation(), a.router->currentLocation());
        // The times of the invitation must have made the whole way from the choice through the
        // invite into the room.
        const Json config = w.server.rooms().snapshotOf(room)["room_config"];
        QCOMPARE(config["baseTimeMs"].get<qint64>(), qint64(300000));
        QCOMPARE(config["bonusTimeMs"].get<qint64>(), qint64(5000));
        // Requests for this room only, and one for each player: a third would mean that a client
        // entered the game twice.
        int snapshots = 0;
        for (const auto& r : w.server.ws().receivedNamed("room:snapshot:request"))
            if (r.message.value("roomId", Json()) == Json(room.toStdString())) ++snapshots;
        QCOMPARE(snapshots, 2);
        // The acceptance crossed the answer: one "accept", no automatic decline after it.
        QTest::qWait(300);
        QCOMPARE(w.server.requestsTo("/api/invites/respond").size(), 1);
        QCOMPARE(w.server.requestsTo("/api/invites/respond").first().json()["action"].get<std::string>(), std::string("accept"));

        // B quits: A's online count falls.
        b.disconnect();
        QVERIFY(QTest::qWaitFor([&] { return a.home().friendsOnlineCount == 0; }, 3000));
    }

    void acceptanceWithoutRoomNavigatesNowhere() {
        World w;
        Player& a = w.player("An");
        Player& b = w.player("Binh");
        QVERIFY(a.connect());
        QVERIFY(b.connect());
        auto api = std::make_shared<InviteApiService>(a.api);
        auto sent = await<Json>([&](auto done) { api->sendInvite(b.id, 2, 2, 300000, 0, done); });
        // Must come before the answer, as it applies to the next acceptance: A then learns that
        // the invitation was accepted but not in which room.
        w.social().acceptWithoutRoomIdNext();
        const QString inviteId = QString::fromStdString((*sent.value)["invite_id"].get<std::string>());
        // B answers through the API and leaves the popup alone, so that only A's handling of the
        // news is looked at.
        auto bApi = std::make_shared<InviteApiService>(b.api);
        QVERIFY(await<Json>([&](auto done) { bApi->respondInvite("accept", inviteId, done); }).ok());
        QVERIFY(QTest::qWaitFor([&] { return a.social->lastPopupTitle == "Lời mời được chấp nhận"; }, 3000));
        // As there is no sign for a step not taken, the pause gives a wrong navigation or snapshot
        // request time to happen. The empty location means the router has not been sent anywhere.
        QTest::qWait(400);
        QVERIFY(a.router->currentLocation().isEmpty());
        QCOMPARE(w.server.ws().receivedNamed("room:snapshot:request").size(), 0);
    }
};

// The players own real windows, which need a QApplication; this macro creates one when the test is
// built with Qt Widgets.
QTEST_MAIN(TestFriendsLive)
#include "test_friends_live.moc"
