/*
 * Answers the friend, invitation, conversation-list and report calls of a development server and
 * pushes the matching notices over WebSockets. The constructor binds HTTP routes and socket
 * events; friends() and invites() then identify the caller through bearer(), change the in-memory
 * lists and tell the users concerned through notify(). Rows for the client are built from those
 * lists on demand. Online state is not stored here: it is read from the sockets WsModule holds at
 * that moment. The one-shot fault scripts for notices take effect inside notify(), so a frame sent
 * another way escapes them.
 */
#include "devserver/social_module.h"

#include "devserver/auth_module.h"
#include "devserver/room_module.h"
#include "devserver/ws_module.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

namespace devserver {

namespace {

std::string s(const QString& t) { return t.toStdString(); }

// A null argument leaves the "data" key out altogether, so ok() yields just {"success": true}.
Json ok(const Json& data = nullptr) {
    Json j{{"success", true}};
    if (!data.is_null()) j["data"] = data;
    return j;
}
// A refusal by the rules of the game is still HTTP 200; the client has to look at "success". The
// codes 400, 401 and 404 are kept for bad actions, a missing login and unknown paths.
HttpReply refuse(const char* error) { return HttpReply::json(200, Json{{"success", false}, {"error", error}}); }

QString isoOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// A missing key, a value that is not a string and a body that is not an object all read as an
// empty string, so callers need no checks of their own. find() on a non-object returns end(),
// which is why it may run before the is_object() test.
QString textField(const Json& o, const char* key) {
    const auto it = o.find(key);
    return o.is_object() && it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Both argument orders give the same key: ("u2", "u1") and ("u1", "u2") become "u1|u2".
// friendsOf() splits the key at '|' again, so a user id must not contain that character.
QString pairKey(const QString& a, const QString& b) { return a < b ? a + "|" + b : b + "|" + a; }

}  // namespace

std::optional<AuthModule::User> SocialModule::bearer(const RecordedRequest& r) const {
    // The scheme is matched with its trailing space and exact case; the token is what follows
    // those 7 characters. Any other header counts as not signed in.
    const QByteArray header = r.header("Authorization");
    if (!header.startsWith("Bearer ")) return std::nullopt;
    return server_.auth().userForToken(QString::fromUtf8(header.mid(7)));
}

SocialModule::SocialModule(DevServer& server) : server_(server) {
    // The three verbs share one handler, which tells them apart by r.method together with the
    // path.
    for (const char* method : {"GET", "POST", "DELETE"})
        server.route(method, "/api/friends/*", [this](const RecordedRequest& r) { return friends(r); });
    server.route("POST", "/api/invites/*", [this](const RecordedRequest& r) { return invites(r); });
    server.route("GET", "/api/chat/conversations", [this](const RecordedRequest& r) {
        const auto user = bearer(r);
        if (!user) return HttpReply::json(401, Json{{"success", false}, {"error", "Unauthorized"}});
        Json list = Json::array();
        // Rows planted with addConversation() come first, then the rows computed by
        // conversationRows(); the two sets are not merged or checked for duplicates.
        for (const auto& row : conversations_.value(user->id)) list.push_back(row);
        for (const auto& row : conversationRows(user->id)) list.push_back(row);
        return HttpReply::json(200, ok(Json{{"conversations", list}}));
    });
    server.route("GET", "/api/chat/conversations/*", [this](const RecordedRequest& r) { return chatHistory(r); });
    server.route("POST", "/api/chat/messages/bulk-status", [this](const RecordedRequest& r) { return bulkStatus(r); });
    server.route("POST", "/api/reports", [this](const RecordedRequest& r) {
        const auto user = bearer(r);
        if (!user) return HttpReply::json(401, Json{{"success", false}, {"error", "Unauthorized"}});
        // The body is kept as it came, without validation. The id is taken from the list size
        // after the append, so the first report is rep_1.
        Json report = r.json();
        reports_.append(report);
        return HttpReply::json(201, ok(Json{{"report_id", QStringLiteral("rep_%1").arg(reports_.size()).toStdString()}}));
    });
    WsModule& ws = server.ws();
    // Recorded by the socket module; the REST call carries the answer.
    ws.onEvent("friend_request_respond", [](QWebSocket*, const Json&) {});
    ws.onEvent("message_send", [this](QWebSocket* c, const Json& m) { chatSend(c, m); });
    // Both read events share chatRead(); the last argument tells it whether the message means "up
    // to here" or names messages to mark.
    ws.onEvent("messages_read_up_to", [this](QWebSocket* c, const Json& m) { chatRead(c, m, true); });
    ws.onEvent("messages_mark_read", [this](QWebSocket* c, const Json& m) { chatRead(c, m, false); });
    ws.onEvent("game:share:friend", [this](QWebSocket* c, const Json& m) { shareGame(c, m); });
    // Seed friendships are made before the online notices go out, so a seed friend who is
    // connected already hears of this very sign-in. Repeating this on a later connection changes
    // nothing, because friendships are a set.
    connect(&ws, &WsModule::clientConnected, this, [this](QWebSocket* c) {
        const QString uid = server_.ws().userOf(c);
        if (uid.isEmpty()) return;
        for (const auto& email : seedFriends_) {
            const QString other = server_.auth().userIdForEmail(email);
            if (!other.isEmpty() && other != uid) makeFriends(uid, other);
        }
        // The new socket is already counted here, so size 1 means the user has just come online. A
        // second tab makes it 2 and announces nothing.
        if (server_.ws().socketsOf(uid).size() != 1) return;
        for (const auto& f : friendsOf(uid)) friendNotice(f, "friend_online", uid);
    });
    // WsModule takes the closed socket off its list before it emits this signal. An empty
    // socketsOf() therefore means the last one is gone, and closing one of two tabs stays silent.
    connect(&ws, &WsModule::clientDisconnected, this, [this](QWebSocket*, const QString& uid) {
        if (uid.isEmpty() || !server_.ws().socketsOf(uid).isEmpty()) return;
        for (const auto& f : friendsOf(uid)) friendNotice(f, "friend_offline", uid);
    });
}

SocialModule::~SocialModule() = default;

// Adding a pair twice, or with the users swapped, leaves one entry. Blocks and pending requests
// between the two are not touched; that is up to the caller.
void SocialModule::makeFriends(const QString& a, const QString& b) { friendships_.insert(pairKey(a, b)); }
bool SocialModule::areFriends(const QString& a, const QString& b) const { return friendships_.contains(pairKey(a, b)); }

// Scans the whole set and picks the other half of each key that holds the user. The sort matters
// because QSet has no stable order, and replies and notices would otherwise come in a varying
// sequence.
QStringList SocialModule::friendsOf(const QString& userId) const {
    QStringList out;
    for (const auto& k : friendships_) {
        const QString a = k.section('|', 0, 0), b = k.section('|', 1, 1);
        if (a == userId) out << b;
        else if (b == userId) out << a;
    }
    out.sort();
    return out;
}

// Stores the request without any check or notice; the "request" route does both around this call.
// The counter is shared with invites, so after frq_1 the next invite is inv_2.
QString SocialModule::addRequest(const QString& from, const QString& to) {
    Request q;
    q.id = QStringLiteral("frq_%1").arg(nextId_++);
    q.from = from;
    q.to = to;
    q.atMs = DevServer::nowMs();
    requests_.append(q);
    return q.id;
}

// Hands out a copy, which stays valid, but also stays as it was, when the stored request changes
// later.
std::optional<SocialModule::Request> SocialModule::request(const QString& id) const {
    for (const auto& q : requests_)
        if (q.id == id) return q;
    return std::nullopt;
}

std::optional<SocialModule::Invite> SocialModule::invite(const QString& id) const {
    for (const auto& i : invites_)
        if (i.id == id) return i;
    return std::nullopt;
}

// The pointer leads into invites_ and lets the caller change the stored invite. Do not keep it
// across an append to the list, which may move the elements.
SocialModule::Invite* SocialModule::findInvite(const QString& id) {
    for (auto& i : invites_)
        if (i.id == id) return &i;
    return nullptr;
}

// An unknown id gets a fixed guest name. A known user without a display name is shown by the part
// of the e-mail before '@'.
QString SocialModule::nameOf(const QString& userId) const {
    const auto u = server_.auth().user(userId);
    if (!u) return QStringLiteral("Khách");
    return u->displayName.isEmpty() ? u->email.section('@', 0, 0) : u->displayName;
}

bool SocialModule::online(const QString& userId) const { return !server_.ws().socketsOf(userId).isEmpty(); }

// Friendships carry no timestamp, so "created_at" is the time of the reply and differs from one
// call to the next. An unknown user still gets a row, with null for avatar and country.
Json SocialModule::friendRow(const QString& userId) const {
    const auto u = server_.auth().user(userId);
    return Json{{"friend_id", s(userId)},
                {"display_name", s(nameOf(userId))},
                {"avatar_url", u && !u->avatarUrl.isEmpty() ? Json(s(u->avatarUrl)) : Json(nullptr)},
                {"country", u ? Json(s(u->country)) : Json(nullptr)},
                {"status", "accepted"},
                {"is_online", online(userId)},
                {"is_playing", false},
                {"created_at", s(isoOf(DevServer::nowMs()))}};
}

// Names, avatars and countries are looked up at the time of the call, so a renamed user shows the
// new name on old requests. Status and time come from the request itself.
Json SocialModule::requestRow(const Request& q) const {
    const auto from = server_.auth().user(q.from);
    const auto to = server_.auth().user(q.to);
    return Json{{"request_id", s(q.id)},
                {"from_user_id", s(q.from)},
                {"from_username", s(nameOf(q.from))},
                {"from_avatar", from && !from->avatarUrl.isEmpty() ? Json(s(from->avatarUrl)) : Json(nullptr)},
                {"from_country", from ? Json(s(from->country)) : Json(nullptr)},
                {"to_user_id", s(q.to)},
                {"to_username", s(nameOf(q.to))},
                {"to_country", to ? Json(s(to->country)) : Json(nullptr)},
                {"status", s(q.status)},
                {"created_at", s(isoOf(q.atMs))}};
}

// The order of the checks decides when several facts hold: friendship wins over a block, and a
// block over a pending request. A block on a friend shows only once the friendship is removed, as
// the block route does. requestId is written for "request_sent" alone and otherwise left as the
// caller passed it.
QString SocialModule::relationship(const QString& viewer, const QString& other, QString* requestId) const {
    if (areFriends(viewer, other)) return "friend";
    if (blocks_.contains(viewer + "|" + other)) return "blocked_by_you";
    if (blocks_.contains(other + "|" + viewer)) return "blocked_you";
    for (const auto& q : requests_) {
        // Settled requests stay in the list as history and must not count, or a declined request
        // would bar a new one for good.
        if (q.status != "pending") continue;
        if (q.from == viewer && q.to == other) {
            *requestId = q.id;
            return "request_sent";
        }
        if (q.from == other && q.to == viewer) return "request_received";
    }
    return "none";
}

QString SocialModule::profileStatus(const QString& viewer, const QString& other) const {
    QString requestId;
    const QString rel = relationship(viewer, other, &requestId);
    // The profile uses other words than the search rows for the two block states; the remaining
    // values pass through unchanged.
    if (rel == "blocked_by_you") return "blocked";
    if (rel == "blocked_you") return "blocked_by_user";
    return rel;
}

Json SocialModule::userRow(const QString& viewer, const QString& userId) const {
    const auto u = server_.auth().user(userId);
    QString requestId;
    const QString rel = relationship(viewer, userId, &requestId);
    Json row{{"user_id", s(userId)},
             {"username", s(nameOf(userId))},
             {"email", u ? Json(s(u->email)) : Json(nullptr)},
             {"avatar_url", u && !u->avatarUrl.isEmpty() ? Json(s(u->avatarUrl)) : Json(nullptr)},
             {"country", u ? Json(s(u->country)) : Json(nullptr)},
             {"is_online", online(userId)},
             {"relationship_status", s(rel)}};
    // relationship() fills the id for a request the viewer sent, so the key is absent in the other
    // cases.
    if (!requestId.isEmpty()) row["friend_request_id"] = s(requestId);
    return row;
}

// The two unread counts are whatever the setters stored, 0 if unset. Friends online and requests
// received are counted afresh, so they follow the current state without upkeep.
Json SocialModule::counters(const QString& userId) const {
    int online = 0;
    // The local counter hides the method of the same name, hence this->.
    for (const auto& f : friendsOf(userId))
        if (this->online(f)) ++online;
    int received = 0;
    for (const auto& q : requests_)
        if (q.to == userId && q.status == "pending") ++received;
    return Json{{"unread_notifications_count", unreadNotifications_.value(userId)},
                {"friends_online_count", online},
                {"unread_messages_count", unreadMessages_.value(userId)},
                {"friend_requests_received_count", received}};
}

// Goes straight to the sockets and bypasses notify(), so drop, double, delay and mistype scripts
// do not act on it. Here "type" sits beside "data", while notify() puts it inside.
void SocialModule::pushCounters(const QString& userId) {
    const Json m{{"event", "notification"}, {"type", "info"}, {"data", counters(userId)}};
    for (auto* c : server_.ws().socketsOf(userId)) server_.ws().sendTo(c, m);
}

// Builds one notification and sends it to each socket the user has. Scripts are looked up by kind,
// whoever the receiver is, and are used up even if that user has no socket open.
void SocialModule::notify(const QString& userId, const QString& type, const QString& kind, Json metadata,
                          const QString& title, const QString& message) {
    // Dropping comes first and returns, so other scripts for this kind stay armed for the next
    // notice that gets through. With dropNext(kind, 2) two notices vanish and the third is sent.
    if (drop_.value(kind) > 0) {
        --drop_[kind];
        return;
    }
    // take() removes the script as it reads it, so one notice is affected. The number replaces the
    // value already under that key, or adds the key if it was not there.
    if (mistype_.contains(kind)) metadata[s(mistype_.take(kind))] = 12345;
    Json data{{"type", s(type)}, {"event", s(kind)}, {"metadata", metadata}};
    if (!title.isEmpty()) data["title"] = s(title);
    if (!message.isEmpty()) data["message"] = s(message);
    const Json m{{"event", "notification"}, {"data", data}};
    // remove() reports whether the kind was in the set, which tests and clears the script in one
    // step.
    const int copies = double_.remove(kind) ? 2 : 1;
    // Everything is captured by value because the lambda may run after notify() has returned.
    // Sockets are looked up on delivery: someone who reconnects during the delay still receives
    // the notice, on the new socket.
    auto deliver = [this, userId, m, copies] {
        for (int i = 0; i < copies; ++i)
            for (auto* c : server_.ws().socketsOf(userId)) server_.ws().sendTo(c, m);
    };
    // take() yields 0 for a kind without a script, which means immediate delivery. With this as
    // context object the timer does not fire once the module is gone.
    if (const int ms = delay_.take(kind); ms > 0)
        QTimer::singleShot(ms, this, deliver);
    else
        deliver();
}

// The metadata describes the user who acted, not the one who is told: for an accepted request,
// from is the person who accepted.
void SocialModule::friendNotice(const QString& to, const QString& kind, const QString& from) {
    const auto u = server_.auth().user(from);
    notify(to, "friend_notice", kind,
           Json{{"from_user_id", s(from)},
                {"from_username", s(nameOf(from))},
                {"from_email", u ? Json(s(u->email)) : Json(nullptr)},
                {"from_country", u ? Json(s(u->country)) : Json(nullptr)}});
}

HttpReply SocialModule::friends(const RecordedRequest& r) {
    const auto user = bearer(r);
    if (!user) return HttpReply::json(401, Json{{"success", false}, {"error", "Unauthorized"}});
    const QString me = user->id;
    QStringList seg;
    // The path is split before it is decoded, so an escaped slash inside an id stays part of that
    // id. "/api/friends/requests/frq_1" ends up as {"requests", "frq_1"}.
    for (const auto& part : r.rawPath.split('/', Qt::SkipEmptyParts)) seg << QUrl::fromPercentEncoding(part.toUtf8());
    seg = seg.mid(2);  // after api, friends
    const Json body = r.json();
    if (r.method == "GET" && seg == QStringList{"list"}) {
        Json list = Json::array();
        int on = 0;
        for (const auto& f : friendsOf(me)) {
            list.push_back(friendRow(f));
            if (online(f)) ++on;
        }
        return HttpReply::json(200, ok(Json{{"friends", list},
                                            {"statistics", {{"total", list.size()}, {"online", on}}},
                                            {"pagination", {{"page", 1}, {"hasNext", false}}}}));
    }
    if (r.method == "GET" && seg.size() == 2 && seg[0] == "requests" && (seg[1] == "sent" || seg[1] == "received")) {
        const bool sent = seg[1] == "sent";
        // The filter is compared as plain text, so a status no request has gives an empty list,
        // not an error.
        const QString status = r.query.hasQueryItem("status") ? r.query.queryItemValue("status") : "pending";
        Json list = Json::array();
        // Requests are appended as they are made, so walking backwards lists the newest first.
        for (auto it = requests_.crbegin(); it != requests_.crend(); ++it)
            if ((sent ? it->from : it->to) == me && it->status == status) list.push_back(requestRow(*it));
        return HttpReply::json(200, ok(Json{{"requests", list}}));
    }
    if (r.method == "GET" && seg == QStringList{"overview"}) return HttpReply::json(200, ok(counters(me)));
    if (r.method == "GET" && seg == QStringList{"search"}) {
        const QString q = r.query.queryItemValue("q", QUrl::FullyDecoded).trimmed();
        Json list = Json::array();
        // Every e-mail contains the empty string, so without this test a blank search would list
        // all registered users. An id must match exactly, an e-mail in part and in any case.
        if (!q.isEmpty())
            for (const auto& u : server_.auth().users())
                if (!u.isGuest && (u.id == q || u.email.contains(q, Qt::CaseInsensitive))) list.push_back(userRow(me, u.id));
        return HttpReply::json(200, ok(Json{{"users", list}}));
    }
    if (r.method == "POST" && seg == QStringList{"request"}) {
        const QString to = textField(body, "to_user_id");
        if (to == me) return refuse("Cannot send friend request to yourself");
        if (!server_.auth().user(to)) return refuse("User not found");
        // Tested ahead of relationship() so that a block in either direction gets its own message
        // and not "already exists".
        if (blocks_.contains(me + "|" + to) || blocks_.contains(to + "|" + me)) return refuse("User is blocked");
        QString dummy;
        // Friendship and a pending request in either direction both stop a new one. A declined or
        // cancelled request reads as "none", so asking again is allowed.
        if (relationship(me, to, &dummy) != "none") return refuse("Friend request already exists");
        const QString id = addRequest(me, to);
        friendNotice(to, "friend_request_received", me);
        // addRequest() has just stored this id, so the lookup finds it and can be dereferenced.
        return HttpReply::json(200, ok(requestRow(*request(id))));
    }
    if (r.method == "DELETE" && seg.size() == 2 && seg[0] == "requests") {
        for (auto& q : requests_) {
            if (q.id != seg[1]) continue;
            // The sender alone can withdraw a request, and only while it is pending; the receiver
            // uses "respond".
            if (q.from != me || q.status != "pending") return refuse("Cannot cancel friend request");
            q.status = "cancelled";
            friendNotice(q.to, "friend_request_cancelled", me);
            return HttpReply::json(200, ok());
        }
        return refuse("Friend request not found");
    }
    if (r.method == "POST" && seg == QStringList{"respond"}) {
        const QString id = textField(body, "request_id");
        const QString action = textField(body, "action");
        for (auto& q : requests_) {
            // A request that is not addressed to the caller, or is already settled, is passed
            // over. A second answer to the same request therefore ends in "not found".
            if (q.id != id || q.to != me || q.status != "pending") continue;
            if (action == "accept") {
                q.status = "accepted";
                makeFriends(q.from, q.to);
                friendNotice(q.from, "friend_request_accepted", me);
            } else if (action == "decline") {
                q.status = "declined";
                friendNotice(q.from, "friend_request_declined", me);
            } else if (action == "block") {
                // Recorded as declined, but unlike a plain decline the sender gets no notice.
                q.status = "declined";
                block(me, q.from);
            } else {
                // Nothing has been changed at this point, so the request stays pending and can
                // still be answered.
                return HttpReply::json(400, Json{{"success", false}, {"error", "Invalid action"}});
            }
            return HttpReply::json(200, ok());
        }
        return refuse("Friend request not found");
    }
    if (seg.size() == 2 && seg[1] == "block") {
        const QString other = seg[0];
        if (!server_.auth().user(other)) return refuse("User not found");
        if (r.method == "POST") {
            // A block also ends the friendship and cancels pending requests both ways, without
            // notices. If the friendship stayed, relationship() would go on reporting "friend".
            block(me, other);
            friendships_.remove(pairKey(me, other));
            for (auto& q : requests_)
                if (q.status == "pending" && ((q.from == me && q.to == other) || (q.from == other && q.to == me)))
                    q.status = "cancelled";
        } else {
            // Lifts the caller's own block; one set by the other user remains. The former
            // friendship does not come back.
            blocks_.remove(me + "|" + other);
        }
        return HttpReply::json(200, ok());
    }
    // A single segment is the friend's user id. remove() returns false if the pair was not
    // friends; on success the other side is not notified.
    if (r.method == "DELETE" && seg.size() == 1) {
        if (!friendships_.remove(pairKey(me, seg[0]))) return refuse("Friend not found");
        return HttpReply::json(200, ok());
    }
    return HttpReply::json(404, Json{{"success", false}, {"error", "Not found"}});
}

HttpReply SocialModule::invites(const RecordedRequest& r) {
    const auto user = bearer(r);
    if (!user) return HttpReply::json(401, Json{{"success", false}, {"error", "Unauthorized"}});
    const QString me = user->id;
    // The leading slash makes section 0 empty: "/api/invites/send" splits into "", "api",
    // "invites", "send", so the action is section 3.
    const QString action = r.rawPath.section('/', 3, 3);
    const Json body = r.json();
    if (action == "send") {
        Invite inv;
        inv.id = QStringLiteral("inv_%1").arg(nextId_++);
        inv.from = me;
        inv.to = textField(body, "to_user_id");
        if (!server_.auth().user(inv.to) || inv.to == me) return refuse("User not found");
        // A value that is missing or not an integer falls back to the default: "600000" sent as a
        // string gives 300000. Range and sign are not checked.
        auto num = [&](const char* k, qint64 def) {
            return body.contains(k) && body[k].is_number_integer() ? body[k].get<qint64>() : def;
        };
        inv.gameType = int(num("game_type", 2));
        inv.timeMode = int(num("time_mode", 2));
        inv.baseMs = num("base_time_ms", 300000);
        inv.bonusMs = num("bonus_time_ms", 0);
        // The receiver counts as busy with a pending invite in either direction. This has to run
        // before the append, since the new invite is itself pending and would match.
        bool busy = false;
        for (const auto& o : invites_)
            if (o.status == "pending" && (o.to == inv.to || o.from == inv.to)) busy = true;
        invites_.append(inv);
        // The sender still gets success and an invite id here; the failure arrives as a notice.
        // The status is set through findInvite() because inv is a copy of the stored entry.
        if (!online(inv.to) || busy) {
            findInvite(inv.id)->status = "failed";
            notify(me, "game_invite", "game_invite_failed", Json{{"to_user_id", s(inv.to)}});
        } else {
            const auto from = server_.auth().user(me);
            notify(inv.to, "game_invite", "game_invite_received",
                   Json{{"invite_id", s(inv.id)},
                        {"from_user", {{"user_id", s(me)},
                                       {"username", s(nameOf(me))},
                                       {"email", s(from->email)},
                                       {"avatar_url", s(from->avatarUrl)},
                                       {"country", s(from->country)}}},
                        {"game_type", inv.gameType},
                        {"time_mode", inv.timeMode},
                        {"base_time_ms", inv.baseMs},
                        {"bonus_time_ms", inv.bonusMs}});
            // The timer keeps the id and not a pointer, as the list may grow before it fires. The
            // time to live is read now, so a later setInviteTtlMs() does not affect this invite.
            const QString id = inv.id;
            QTimer::singleShot(inviteTtlMs_, this, [this, id] { expire(id); });
        }
        return HttpReply::json(200, ok(Json{{"invite_id", s(inv.id)}}));
    }
    // The lookup precedes the choice of action, so an unknown action without a valid invite is
    // answered "Invite not found" and not 404.
    Invite* inv = findInvite(textField(body, "invite_id"));
    if (!inv) return refuse("Invite not found");
    if (action == "cancel") {
        // The flag is cleared as it is read and ahead of the state check, so the next cancel of a
        // known invite uses it up, whoever sends it.
        if (std::exchange(refuseCancel_, false)) return refuse("Cancel failed, try again");
        if (inv->from != me || inv->status != "pending") return refuse("Invite is no longer pending");
        inv->status = "cancelled";
        const QString id = inv->id, to = inv->to;
        notify(to, "game_invite", "game_invite_cancelled", Json{{"invite_id", s(id)}});
        notify(me, "game_invite", "game_invite_cancelled_confirm", Json{{"invite_id", s(id)}});
        return HttpReply::json(200, ok());
    }
    if (action == "respond") {
        if (inv->to != me || inv->status != "pending") return refuse("Invite is no longer pending");
        const QString answer = textField(body, "action");
        const Invite copy = *inv;
        if (answer == "accept") {
            // Leaving "pending" is what disarms the expiry timer: it still fires, but expire()
            // then does nothing.
            inv->status = "accepted";
            inv->roomId = server_.rooms().seatWith(copy.from, copy.to,
                                                   Json{{"gameType", copy.gameType},
                                                        {"timeMode", copy.timeMode},
                                                        {"baseTimeMs", copy.baseMs},
                                                        {"bonusTimeMs", copy.bonusMs},
                                                        {"moveTimeLimitMs", 60000}});
            Json meta{{"invite_id", s(copy.id)}, {"start_in_ms", 5000}};
            // The script is used up once and the same metadata goes to both players, so both
            // notices lack the room. The HTTP reply below still names it.
            if (!std::exchange(noRoomId_, false)) meta["room_id"] = s(inv->roomId);
            notify(copy.from, "game_invite", "game_invite_accepted", meta);
            notify(copy.to, "game_invite", "game_invite_accepted", meta);
            return HttpReply::json(200, ok(Json{{"invite_id", s(copy.id)}, {"room_id", s(inv->roomId)}}));
        }
        if (answer == "decline") {
            inv->status = "declined";
            notify(copy.from, "game_invite", "game_invite_declined", Json{{"invite_id", s(copy.id)}});
            return HttpReply::json(200, ok(Json{{"invite_id", s(copy.id)}}));
        }
        // The invite is still pending here, so the receiver may send a valid answer until it
        // expires.
        return HttpReply::json(400, Json{{"success", false}, {"error", "Invalid action"}});
    }
    return HttpReply::json(404, Json{{"success", false}, {"error", "Not found"}});
}

// Timers are not stopped when an invite is answered or cancelled, so the status test is what keeps
// a settled invite unchanged. The notice goes to the sender, with empty metadata.
void SocialModule::expire(const QString& inviteId) {
    Invite* inv = findInvite(inviteId);
    if (!inv || inv->status != "pending") return;
    inv->status = "expired";
    notify(inv->from, "game_invite", "game_invite_expired", Json::object());
}

}  // namespace devserver

#include "moc_social_module.cpp"
