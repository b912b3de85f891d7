/*
 * Plays the server side of group chat in memory: HTTP calls list, create, join and manage groups,
 * and WebSocket events carry subscriptions and messages. Group requests pass through dispatch,
 * which checks the bearer token and hands calls on one group to perGroup. Chat from sockets, the
 * chatter timer and the after-history hook meet in post, which stores a message and then
 * broadcasts it to subscribed sockets. groups_ holds the data and order_ its listing order, so
 * adding or deleting a group must change both. Once the community is seeded, a user is placed in
 * its groups on first contact.
 */
#include "devserver/group_module.h"

#include "devserver/auth_module.h"
#include "devserver/profile_module.h"
#include "devserver/ws_module.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

namespace devserver {

namespace {

const char* kAdminOnly = "Chỉ quản trị viên mới có quyền này";

// Null leaves "data" out altogether, while an empty list is still sent as "data": [].
Json ok(const Json& data = nullptr) {
    Json j{{"success", true}};
    if (!data.is_null()) j["data"] = data;
    return j;
}

// A refusal by the group's rules answers 200 with "success" false, so callers must look at the
// body; bad() is for malformed requests and carries an HTTP error status.
HttpReply refuse(const char* error) { return HttpReply::json(200, Json{{"success", false}, {"error", error}}); }
HttpReply bad(int status, const char* error) { return HttpReply::json(status, Json{{"success", false}, {"error", error}}); }

// UTC with milliseconds, so 0 reads 1970-01-01T00:00:00.000Z.
QString isoOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

std::string s(const QString& t) { return t.toStdString(); }

// A missing field and one of another type both read as empty, which callers treat as not given.
QString textField(const Json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// UTF-16 units of a trimmed name, as the client's own limit counts them.
bool validName(const QString& name) { return !name.trimmed().isEmpty() && name.trimmed().size() <= 100; }

// The order matters to seedCommunity: the first 15 go to the VN group, the next 7 to US and the
// last 8 to CN. It reads 30 entries, so the list must not get shorter.
const QStringList kNames = {
    "Nguyễn An", "Trần Bình", "Lê Chi", "Phạm Dũng", "Hoàng Em", "Vũ Giang", "Đặng Hà", "Bùi Khang",
    "Đỗ Lan", "Hồ Minh", "Ngô Nam", "Dương Oanh", "Lý Phúc", "Mai Quân", "Tô Rạng", "Alice Carter",
    "Bob Miller", "Cindy Reyes", "Dan O'Neil", "Eve Stone", "Frank Wu", "Grace Lin", "Wang Lei", "Li Na",
    "Zhang Wei", "Chen Jing", "Liu Yang", "Huang Min", "Zhao Xin", "Sun Yue"};

const QStringList kChatter = {"Chào cả nhà!", "Có ai làm một ván cờ nhanh không?", "Khai cuộc pháo đầu hay quá",
                              "Tối nay có giải không mọi người?", "Nước này mình nghĩ mã nhảy là đẹp nhất",
                              "gg", "Ai biết thế cờ tàn này giải sao không?", "Mình vừa lên 1500 elo 🎉"};

}  // namespace

GroupModule::GroupModule(DevServer& server) : server_(server) {
    // The plain path and the wildcard share one handler, so the token is checked in one place for
    // all group calls.
    server.route("GET", "/api/groups", [this](const RecordedRequest& r) { return dispatch(r); });
    server.route("POST", "/api/groups", [this](const RecordedRequest& r) { return dispatch(r); });
    for (const char* method : {"GET", "POST", "PATCH", "DELETE"})
        server.route(method, "/api/groups/*", [this](const RecordedRequest& r) { return dispatch(r); });
    server.route("GET", "/static/group-avatars/*", [this](const RecordedRequest& r) {
        // For /static/group-avatars/grp_1.jpg section 3 is "grp_1.jpg", and dropping four
        // characters leaves the group id. The decoding undoes the encoding used when the avatar's
        // address was built. This route asks for no token.
        const QString id = QUrl::fromPercentEncoding(r.rawPath.section('/', 3, 3).toUtf8()).chopped(4);
        HttpReply reply;
        if (!avatarFiles_.contains(id)) return HttpReply::json(404, Json{{"success", false}});
        reply.body = avatarFiles_.value(id);
        reply.contentType = "image/jpeg";
        return reply;
    });
    // Quick profiles of players (the chat views' names and avatars).
    server.route("GET", "/api/users/*", [this](const RecordedRequest& r) {
        const QStringList parts = r.rawPath.split('/', Qt::SkipEmptyParts);
        // The full profile shares the prefix.
        if (parts.size() == 4 && parts[3] == "profile") return server_.profiles().profile(r);
        if (parts.size() != 4 || parts[3] != "quick-profile") return HttpReply::json(404, Json{{"success", false}});
        const auto u = server_.auth().user(QUrl::fromPercentEncoding(parts[2].toUtf8()));
        if (!u) return HttpReply::json(404, Json{{"success", false}, {"error", "User not found"}});
        return HttpReply::json(200, ok(Json{{"name", s(nameOf(u->id))},
                                            {"avatar_url", u->avatarUrl.isEmpty() ? Json(nullptr) : Json(s(u->avatarUrl))},
                                            {"country", s(u->country)}}));
    });
    WsModule& ws = server.ws();
    ws.onEvent("group:subscribe", [this](QWebSocket* c, const Json& m) {
        const QString gid = textField(m, "group_id");
        const QString uid = server_.ws().userOf(c);
        // Comes before the membership test, so a new user's seeded groups already count.
        ensureSeededUser(uid);
        // A subscription by someone outside the group is dropped without an answer. contains()
        // goes first because groups_[gid] would create an empty group for an unknown id.
        if (groups_.contains(gid) && groups_[gid].members.contains(uid)) subs_[c].insert(gid);
    });
    ws.onEvent("group:unsubscribe", [this](QWebSocket* c, const Json& m) { subs_[c].remove(textField(m, "group_id")); });
    ws.onEvent("group:message:send", [this](QWebSocket* c, const Json& m) { onSend(c, m); });
    // A new connection can change the online count of the user's groups, so their members are
    // told.
    connect(&ws, &WsModule::clientConnected, this, [this](QWebSocket* c) {
        const QString uid = server_.ws().userOf(c);
        ensureSeededUser(uid);
        sendOnlineUpdates(uid);
    });
    connect(&ws, &WsModule::clientDisconnected, this, [this](QWebSocket* c, const QString& uid) {
        // The socket is the key, so its entry has to go before a broadcast could use a pointer to
        // a closed connection.
        subs_.remove(c);
        sendOnlineUpdates(uid);
    });
}

GroupModule::~GroupModule() = default;

QString GroupModule::addGroup(const Group& group) {
    Group g = group;
    // Ids given by the caller are kept. Adding an id that exists replaces the group but leaves its
    // place in the list.
    if (g.id.isEmpty()) g.id = QStringLiteral("grp_%1").arg(nextId_++);
    groups_.insert(g.id, g);
    if (!order_.contains(g.id)) order_.append(g.id);
    return g.id;
}

std::optional<GroupModule::Group> GroupModule::group(const QString& id) const {
    if (!groups_.contains(id)) return std::nullopt;
    // A copy, so changing it does not change the stored group.
    return groups_.value(id);
}

// Places a user directly, without the member limit, approval or any event. Repeating it adds no
// second entry, and passing admin as false does not take the role from someone who has it.
void GroupModule::addMember(const QString& groupId, const QString& userId, bool admin) {
    if (!groups_.contains(groupId)) return;
    Group& g = groups_[groupId];
    if (!g.members.contains(userId)) g.members.append(userId);
    if (admin) g.admins.insert(userId);
}

QString GroupModule::nameOf(const QString& userId) const {
    const auto u = server_.auth().user(userId);
    if (!u) return QStringLiteral("Khách");
    return u->displayName.isEmpty() ? u->email.section('@', 0, 0) : u->displayName;
}

// Counts people, not connections: a member with two open sockets adds one.
int GroupModule::onlineCount(const Group& g) const {
    int n = 0;
    for (const auto& uid : g.members)
        if (!server_.ws().socketsOf(uid).isEmpty()) ++n;
    return n;
}

// Counts sockets, so one user subscribed on two connections adds two.
int GroupModule::subscriberCount(const QString& groupId) const {
    int n = 0;
    for (auto it = subs_.begin(); it != subs_.end(); ++it)
        if (it.value().contains(groupId)) ++n;
    return n;
}

// The view of one user: the unread count depends on what they have read, and the number of pending
// requests is shown to admins and is 0 for others.
Json GroupModule::summaryOf(const Group& g, const QString& userId) const {
    Json j{{"id", s(g.id)},
           {"name", s(g.name)},
           {"description", g.description.isEmpty() ? Json(nullptr) : Json(s(g.description))},
           {"avatar_url", g.avatarUrl.isEmpty() ? Json(nullptr) : Json(s(g.avatarUrl))},
           {"type", g.country ? "country" : "private"},
           {"country_code", g.countryCode.isEmpty() ? Json(nullptr) : Json(s(g.countryCode))},
           {"member_count", g.members.size()},
           {"max_members", g.country ? Json(nullptr) : Json(g.maxMembers)},
           {"online_count", onlineCount(g)},
           {"last_message", nullptr},
           {"unread_count", 0},
           {"require_approval", g.requireApproval},
           {"pending_requests_count", g.admins.contains(userId) ? int(g.requests.size()) : 0}};
    if (!g.messages.isEmpty()) {
        const Message& last = g.messages.last();
        j["last_message"] = Json{{"text", s(last.text)}, {"from_username", s(last.username)}, {"created_at", s(isoOf(last.atMs))}};
        // A user who has not opened the history has no entry, so 0 makes all messages from others
        // unread. The key must match the one perGroup writes when it serves messages.
        const qint64 read = lastRead_.value(userId + '|' + g.id, 0);
        int unread = 0;
        for (const auto& m : g.messages)
            if (m.atMs > read && m.fromUserId != userId) ++unread;
        j["unread_count"] = unread;
    }
    return j;
}

// The form used in history pages. The live event in broadcastNew names the same things
// differently: "message_id" for "id", and "timestamp" in milliseconds for the "created_at" text.
Json GroupModule::messageJson(const Message& m, const QString& groupId) const {
    return Json{{"id", s(m.id)},
                {"group_id", s(groupId)},
                {"from_user_id", s(m.fromUserId)},
                {"from_username", s(m.username)},
                {"from_avatar_url", m.avatarUrl.isEmpty() ? Json(nullptr) : Json(s(m.avatarUrl))},
                {"text", s(m.text)},
                {"type", s(m.type)},
                {"is_deleted", false},
                {"created_at", s(isoOf(m.atMs))}};
}

Json GroupModule::memberJson(const QString& userId, const Group& g) const {
    const auto u = server_.auth().user(userId);
    return Json{{"user_id", s(userId)},
                {"username", s(nameOf(userId))},
                {"avatar_url", u && !u->avatarUrl.isEmpty() ? Json(s(u->avatarUrl)) : Json(nullptr)},
                {"role", g.admins.contains(userId) ? "admin" : "member"},
                {"is_online", !server_.ws().socketsOf(userId).isEmpty()}};
}

HttpReply GroupModule::dispatch(const RecordedRequest& request) {
    const QByteArray header = request.header("Authorization");
    // "Bearer " is seven characters long, and what follows is the token.
    const auto user = header.startsWith("Bearer ") ? server_.auth().userForToken(QString::fromUtf8(header.mid(7)))
                                                   : std::nullopt;
    if (!user) return HttpReply::json(401, Json{{"success", false}, {"error", "Unauthorized"}});
    // Done before routing, so even a user's first call to list groups shows the seeded ones.
    ensureSeededUser(user->id);
    QStringList segments;
    // Split first and decoded afterwards, so an encoded slash inside an id stays within its
    // segment.
    for (const auto& part : request.rawPath.split('/', Qt::SkipEmptyParts))
        segments << QUrl::fromPercentEncoding(part.toUtf8());
    // segments: api, groups, ...
    if (segments.size() == 2) {
        if (request.method == "GET") return listGroups(user->id);
        if (request.method == "POST") return createGroup(user->id, request);
    }
    // Must come before the call below, which would take "search" for a group id.
    if (segments.size() == 3 && segments[2] == "search" && request.method == "GET") return search(user->id, request);
    // Drops "api" and "groups": /api/groups/grp_1/requests/u5/approve arrives as grp_1, requests,
    // u5, approve.
    if (segments.size() >= 3) return perGroup(user->id, request, segments.mid(2));
    return HttpReply::json(404, Json{{"success", false}});
}

HttpReply GroupModule::listGroups(const QString& userId) {
    Json list = Json::array();
    for (const auto& id : order_)
        if (groups_[id].members.contains(userId)) list.push_back(summaryOf(groups_[id], userId));
    return HttpReply::json(200, ok(Json{{"groups", list}}));
}

HttpReply GroupModule::createGroup(const QString& userId, const RecordedRequest& request) {
    const Json body = request.json();
    // A body that is no JSON object gives an empty name and so ends in the 400 below.
    const QString name = body.is_object() ? textField(body, "name") : QString();
    if (!validName(name)) return bad(400, "Tên nhóm không hợp lệ");
    Group g;
    g.name = name.trimmed();
    g.description = textField(body, "description");
    // The creator is both member and admin; the management calls test the two separately.
    g.members << userId;
    g.admins << userId;
    const QString id = addGroup(g);
    // Reaches the creator's open sockets, including those on other devices.
    notifyListChanged({userId});
    return HttpReply::json(200, ok(Json{{"group", summaryOf(groups_[id], userId)}}));
}

HttpReply GroupModule::search(const QString& userId, const RecordedRequest& request) {
    const QString q = request.query.queryItemValue("q", QUrl::FullyDecoded).trimmed();
    Json list = Json::array();
    for (const auto& id : order_) {
        const Group& g = groups_[id];
        // Search offers groups to join, so those the user is in are left out.
        if (g.members.contains(userId)) continue;
        // An id must match exactly, a name in part and in any case. The test for an empty query is
        // needed because an empty string is contained in every name.
        if (g.id == q || (!q.isEmpty() && g.name.contains(q, Qt::CaseInsensitive))) list.push_back(summaryOf(g, userId));
        if (list.size() >= 20) break;
    }
    return HttpReply::json(200, ok(Json{{"groups", list}}));
}

// Joining is handled before the membership test, since the caller is still outside. Everything
// after that test may assume a member, and the admin actions check the role themselves. `g` refers
// into groups_, so it is valid only while the group stays there.
HttpReply GroupModule::perGroup(const QString& userId, const RecordedRequest& request, const QStringList& seg) {
    const QString gid = seg[0];
    if (!groups_.contains(gid)) return HttpReply::json(404, Json{{"success", false}, {"error", "Không tìm thấy nhóm"}});
    Group& g = groups_[gid];
    const QString method = request.method;
    const QString action = seg.value(1);
    const bool member = g.members.contains(userId);
    const bool admin = g.admins.contains(userId);

    if (action == "join" && method == "POST") {
        // Joining twice succeeds and changes nothing.
        if (member) return HttpReply::json(200, ok(Json{{"status", "joined"}}));
        // Comes before approval, so a full group takes no new requests. Country groups have no
        // limit.
        if (!g.country && g.members.size() >= g.maxMembers) return refuse("Nhóm đã đầy");
        if (g.requireApproval) {
            // Asking again leaves a single request.
            if (!g.requests.contains(userId)) g.requests << userId;
            // The admins' summaries show the number of requests, so they are told rather than the
            // applicant.
            notifyListChanged(QStringList(g.admins.begin(), g.admins.end()));
            return HttpReply::json(200, ok(Json{{"status", "pending"}}));
        }
        g.members << userId;
        notifyListChanged({userId});
        // Follows the insertion, so the newcomer is counted and gets the event too.
        sendOnlineUpdates(userId);
        return HttpReply::json(200, ok(Json{{"status", "joined"}}));
    }
    if (!member) return refuse("Bạn không phải thành viên của nhóm");
    if (action == "leave" && method == "POST") {
        if (g.country) return refuse("Không thể rời nhóm quốc gia");
        g.members.removeAll(userId);
        g.admins.remove(userId);
        // Membership is tested when subscribing, not when broadcasting, so the leaver's
        // subscriptions must be removed on all their sockets or messages would keep coming.
        for (auto it = subs_.begin(); it != subs_.end(); ++it)
            if (server_.ws().userOf(it.key()) == userId) it.value().remove(gid);
        notifyListChanged({userId});
        return HttpReply::json(200, ok());
    }
    if (action.isEmpty() && method == "DELETE") {
        if (g.country || !admin) return refuse(kAdminOnly);
        // Copied because removing the group destroys what `g` refers to, and the former members
        // still have to be told afterwards.
        const QStringList members = g.members;
        groups_.remove(gid);
        order_.removeAll(gid);
        for (auto it = subs_.begin(); it != subs_.end(); ++it) it.value().remove(gid);
        notifyListChanged(members);
        return HttpReply::json(200, ok());
    }
    if (action == "settings" && method == "PATCH") {
        if (g.country || !admin) return refuse(kAdminOnly);
        const Json body = request.json();
        const auto it = body.is_object() ? body.find("require_approval") : body.end();
        if (it == body.end() || !it->is_boolean()) return bad(400, "require_approval must be a boolean");
        // Requests already waiting stay when approval is switched off; an admin can still settle
        // them.
        g.requireApproval = it->get<bool>();
        return HttpReply::json(200, ok(Json{{"require_approval", g.requireApproval}}));
    }
    if (action == "avatar" && method == "POST") {
        if (g.country || !admin) return refuse(kAdminOnly);
        const Json body = request.json();
        const QString data = body.is_object() ? textField(body, "avatarData") : QString();
        static const QString prefix = QStringLiteral("data:image/jpeg;base64,");
        if (!data.startsWith(prefix)) return bad(400, "avatarData must be a JPEG data URL");
        // Strict decoding: a character outside the alphabet fails the upload instead of being
        // skipped.
        const auto decoded = QByteArray::fromBase64Encoding(data.mid(prefix.size()).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        // JPEG data begins with these three bytes, so other content under a JPEG label is turned
        // away.
        if (!decoded || !decoded.decoded.startsWith("\xFF\xD8\xFF")) return bad(400, "avatarData is no JPEG");
        uploads_.append({gid, decoded.decoded});
        avatarFiles_.insert(gid, decoded.decoded);
        // The upload just recorded is counted in v, so each new picture gets a new address (v=1,
        // then v=2) and a cached old one is not shown. The count runs over all groups.
        g.avatarUrl = server_.httpUrl() + "/static/group-avatars/" + QString::fromLatin1(QUrl::toPercentEncoding(gid)) +
                      ".jpg?v=" + QString::number(uploads_.size());
        notifyListChanged(g.members);
        return HttpReply::json(200, ok(Json{{"avatar_url", s(g.avatarUrl)}}));
    }
    if (action == "members" && method == "GET" && seg.size() == 2) {
        const QString q = request.query.queryItemValue("query", QUrl::FullyDecoded);
        // A page holds 1 to 50 members, and a negative offset counts as 0.
        const int limit = qBound(1, request.query.queryItemValue("limit").toInt(), 50);
        const int offset = qMax(0, request.query.queryItemValue("offset").toInt());
        Json list = Json::array();
        int skipped = 0;
        for (const auto& uid : g.members) {
            if (!q.isEmpty() && !nameOf(uid).contains(q, Qt::CaseInsensitive)) continue;
            // The offset counts matches, not members: with five matches, offset 2 and limit 2, the
            // third and fourth are returned.
            if (skipped++ < offset) continue;
            if (int(list.size()) >= limit) break;
            list.push_back(memberJson(uid, g));
        }
        return HttpReply::json(200, ok(Json{{"members", list}}));
    }
    if (action == "members" && method == "DELETE" && seg.size() == 3) {
        if (g.country || !admin) return refuse(kAdminOnly);
        const QString target = seg[2];
        // Holds for all admins of the group, including the caller.
        if (g.admins.contains(target)) return refuse("Không thể xóa quản trị viên");
        g.members.removeAll(target);
        notifyListChanged({target});
        return HttpReply::json(200, ok());
    }
    if (action == "requests" && method == "GET" && seg.size() == 2) {
        if (!admin) return refuse(kAdminOnly);
        Json list = Json::array();
        for (const auto& uid : g.requests) {
            const auto u = server_.auth().user(uid);
            list.push_back(Json{{"user_id", s(uid)},
                                {"username", s(nameOf(uid))},
                                {"avatar_url", u && !u->avatarUrl.isEmpty() ? Json(s(u->avatarUrl)) : Json(nullptr)}});
        }
        return HttpReply::json(200, ok(list));
    }
    if (action == "requests" && method == "POST" && seg.size() == 4) {
        if (!admin) return refuse(kAdminOnly);
        const QString target = seg[2];
        // Guards against settling a request twice, as when two admins act on it.
        if (!g.requests.contains(target)) return refuse("Không có yêu cầu này");
        g.requests.removeAll(target);
        if (seg[3] == "approve") {
            // The applicant may have become a member by another way, and the list must not hold
            // them twice.
            if (!g.members.contains(target)) g.members << target;
        } else if (seg[3] != "reject") {
            return HttpReply::json(404, Json{{"success", false}});
        }
        notifyListChanged({target});
        return HttpReply::json(200, ok());
    }
    if (action == "messages" && method == "GET") {
        const QString cursor = request.query.queryItemValue("cursor", QUrl::FullyDecoded);
        const int limit = qBound(1, request.query.hasQueryItem("limit") ? request.query.queryItemValue("limit").toInt() : 50, 50);
        int end = int(g.messages.size());
        // The cursor is the id of the oldest message the client has, and the page ends just before
        // it. An unknown cursor leaves `end` at 0 and gives an empty page.
        if (!cursor.isEmpty()) {
            end = 0;
            for (int i = 0; i < g.messages.size(); ++i)
                if (g.messages[i].id == cursor) end = i;
        }
        // With 120 messages and a limit of 50 the pages cover indexes 70 to 119, 20 to 69 and 0 to
        // 19. The last starts at 0, so it has no next cursor.
        const int start = qMax(0, end - limit);
        Json list = Json::array();
        for (int i = start; i < end; ++i) list.push_back(messageJson(g.messages[i], gid));
        const bool more = start > 0;
        // Reading a page, even an old one, marks the whole group as read up to its newest message.
        if (!g.messages.isEmpty()) lastRead_[userId + '|' + gid] = g.messages.last().atMs;
        Json data{{"messages", list}, {"next_cursor", more ? Json(s(g.messages[start].id)) : Json(nullptr)}, {"has_more", more}};
        if (afterHistory_.contains(gid)) {
            const QStringList what = afterHistory_.take(gid);
            // Taken once and posted from the event loop after this handler has returned, so the
            // message is not in the page just built. It lets a test have one arrive right behind
            // the history.
            QTimer::singleShot(0, this, [this, gid, what] { post(gid, what[0], what[1]); });
        }
        return HttpReply::json(200, ok(data));
    }
    return HttpReply::json(404, Json{{"success", false}});
}

// Does not ask whether the sender is a member; onSend does that for messages from clients.
GroupModule::Message GroupModule::post(const QString& groupId, const QString& userId, const QString& text,
                                       const QString& type) {
    Message m;
    m.id = QStringLiteral("msg_%1").arg(nextMessage_++);
    m.fromUserId = userId;
    // Name and avatar are copied into the message, so later profile changes do not alter old ones.
    m.username = nameOf(userId);
    if (const auto u = server_.auth().user(userId)) m.avatarUrl = u->avatarUrl;
    m.text = text;
    m.type = type;
    m.atMs = DevServer::nowMs();
    // For an unknown group the message is handed back but neither stored nor sent.
    if (!groups_.contains(groupId)) return m;
    // Keep times strictly increasing so pages sort the same way everywhere.
    if (!groups_[groupId].messages.isEmpty()) m.atMs = qMax(m.atMs, groups_[groupId].messages.last().atMs + 1);
    groups_[groupId].messages.append(m);
    broadcastNew(groupId, m);
    return m;
}

void GroupModule::broadcastNew(const QString& groupId, const Message& m) {
    Json event{{"event", "group:message:new"},   {"group_id", s(groupId)}, {"message_id", s(m.id)},
               {"from_user_id", s(m.fromUserId)}, {"username", s(m.username)},
               {"avatar_url", m.avatarUrl.isEmpty() ? Json(nullptr) : Json(s(m.avatarUrl))},
               {"text", s(m.text)},              {"type", s(m.type)},      {"timestamp", m.atMs}};
    // A one-time fault for tests: the named field carries a number in the next broadcast, whatever
    // its usual type.
    if (!mistypeKey_.isEmpty()) {
        event[s(mistypeKey_)] = 5;
        mistypeKey_.clear();
    }
    // Reading the flag also clears it, so one broadcast is doubled.
    const int copies = std::exchange(duplicateNext_, false) ? 2 : 1;
    // A copy of the keys, so the loop does not depend on subs_ staying unchanged while it sends.
    const auto sockets = subs_.keys();
    for (QWebSocket* socket : sockets) {
        if (!subs_.value(socket).contains(groupId)) continue;
        const QString uid = server_.ws().userOf(socket);
        // The count falls once for each subscribed socket passed over, so a user with two of them
        // uses up two per message. The message stays in the history, where the client can still
        // find it.
        if (withhold_.value(uid) > 0) {
            if (--withhold_[uid] == 0) withhold_.remove(uid);
            continue;
        }
        for (int i = 0; i < copies; ++i) server_.ws().sendTo(socket, event);
    }
}

void GroupModule::onSend(QWebSocket* client, const Json& message) {
    const QString uid = server_.ws().userOf(client);
    const QString gid = textField(message, "group_id");
    const QString text = textField(message, "text").trimmed();
    // Unknown groups, senders outside the group and blank texts are dropped without an answer.
    if (!groups_.contains(gid) || !groups_[gid].members.contains(uid) || text.isEmpty()) return;
    // Matches anywhere and in any case, so "SPAMMER" is blocked as well. The text is not stored,
    // and only the sender hears of it.
    if (text.contains(QLatin1String("spam"), Qt::CaseInsensitive)) {
        Json blocked{{"event", "group:message:blocked"}, {"group_id", s(gid)}};
        if (!std::exchange(blockWithoutReason_, false)) blocked["reason"] = "Tin nhắn chứa từ bị cấm";
        server_.ws().sendTo(client, blocked);
        return;
    }
    post(gid, uid, text);
}

void GroupModule::sendOnlineUpdates(const QString& userId) {
    if (userId.isEmpty()) return;
    for (const auto& id : order_) {
        const Group& g = groups_[id];
        if (!g.members.contains(userId)) continue;
        // Built once per group and sent to all its members' sockets, subscribed or not, since
        // group lists show the count too.
        const Json event{{"event", "group:online:update"}, {"group_id", s(id)}, {"online_count", onlineCount(g)}};
        for (const auto& uid : g.members)
            for (QWebSocket* socket : server_.ws().socketsOf(uid)) server_.ws().sendTo(socket, event);
    }
}

void GroupModule::notifyListChanged(const QStringList& userIds) {
    const Json event{{"event", "group:list:update"}};
    for (const auto& uid : userIds)
        for (QWebSocket* socket : server_.ws().socketsOf(uid)) server_.ws().sendTo(socket, event);
}

void GroupModule::postAfterNextHistoryReply(const QString& groupId, const QString& userId, const QString& text) {
    // One message waits per group; a second call before the history is read replaces the first.
    afterHistory_.insert(groupId, {userId, text});
}

void GroupModule::ensureSeededUser(const QString& userId) {
    if (!seeded_ || userId.isEmpty() || seededUsers_.contains(userId)) return;
    // Marked once and for good, so a user who leaves a seeded group is not put back by the next
    // request.
    seededUsers_.insert(userId);
    const auto u = server_.auth().user(userId);
    // Countries without a seeded group, and unknown users, go to the VN group.
    const QString country = u && QStringList{"VN", "US", "CN"}.contains(u->country) ? u->country : QStringLiteral("VN");
    addMember(QStringLiteral("country_") + country, userId);
    // Made admin here, so a person trying the server can use the admin functions, while in the
    // approval group they are a plain member.
    addMember(QStringLiteral("grp_club"), userId, true);
    addMember(QStringLiteral("grp_approval"), userId);
}

void GroupModule::seedCommunity() {
    if (seeded_) return;
    QStringList ids;
    for (int i = 1; i <= 30; ++i) {
        const QString email = QStringLiteral("p%1@dev.local").arg(i, 2, 10, QLatin1Char('0'));
        QString id = server_.auth().userIdForEmail(email);
        if (id.isEmpty()) id = server_.auth().addUser(email, QStringLiteral("dev123"), kNames[i - 1]);
        server_.auth().setCountry(id, i <= 15 ? "VN" : (i <= 22 ? "US" : "CN"));
        ids << id;
        // Marked as placed already, so that ensureSeededUser does not later make these players
        // club admins.
        seededUsers_.insert(id);
    }
    const QList<QPair<QString, QString>> countries = {{"VN", "Cộng đồng Việt Nam"}, {"US", "United States community"},
                                                      {"CN", "中国象棋社区"}};
    for (const auto& [code, name] : countries) {
        Group g;
        g.id = "country_" + code;
        g.name = name;
        g.country = true;
        g.countryCode = code;
        g.description = code == "VN" ? "Nơi kỳ thủ Việt Nam giao lưu" : QString();
        addGroup(g);
    }
    // The same borders as above, counted from 0 here: indexes 0 to 14, 15 to 21 and 22 to 29.
    for (int i = 0; i < 30; ++i) addMember("country_" + QString(i < 15 ? "VN" : (i < 22 ? "US" : "CN")), ids[i]);

    Group club;
    club.id = "grp_club";
    club.name = "Câu lạc bộ Cờ Tướng Hà Nội";
    club.description = "Giao lưu mỗi tối thứ Sáu";
    club.maxMembers = 50;
    addGroup(club);
    // Twelve members, the first of them admin.
    for (int i = 0; i < 12; ++i) addMember(club.id, ids[i], i == 0);

    Group approval;
    approval.id = "grp_approval";
    approval.name = "Cao thủ khai cuộc";
    approval.description = "Chỉ dành cho người chơi trên 1800";
    approval.requireApproval = true;
    addGroup(approval);
    for (int i = 0; i < 6; ++i) addMember(approval.id, ids[i], i == 1);
    // The 21st and 26th players are not among the six members, so their requests are there to
    // approve or reject.
    groups_[approval.id].requests = {ids[20], ids[25]};

    Group emoji;
    emoji.id = "grp_emoji";
    emoji.name = "🐉 Rồng Lửa 🔥";
    emoji.description = "";
    addGroup(emoji);
    for (int i = 3; i < 9; ++i) addMember(emoji.id, ids[i], i == 3);

    // 120 messages in the VN group, oldest an hour ago.
    Group& vn = groups_["country_VN"];
    // At 25 seconds apart the last message falls 2975 seconds after this, about ten minutes before
    // now, so new posts sort after the seeded ones. They are appended directly instead of through
    // post, which would stamp them with the present and broadcast them.
    const qint64 start = DevServer::nowMs() - 3600 * 1000;
    for (int k = 0; k < 120; ++k) {
        Message m;
        m.id = QStringLiteral("msg_%1").arg(nextMessage_++);
        // Runs of one sender, so the chat shows grouped bubbles.
        const int sender = (k / 3) % 15;
        m.fromUserId = ids[sender];
        m.username = kNames[sender];
        m.atMs = start + k * 25 * 1000;
        // Hits k = 7, 27, 47 and so on up to 107. At k = 7 the sender is index 2 and the invited
        // player index 6; both appear as mentions with name and id.
        if (k % 20 == 7) {
            m.type = "system";
            const int other = (sender + 4) % 15;
            m.text = QStringLiteral("@[%1](user:%2) đã mời @[%3](user:%4) vào nhóm")
                         .arg(kNames[sender], ids[sender], kNames[other], ids[other]);
        } else if (k == 110) {
            m.type = "game_invite";
            // An invitation carries its details as JSON inside the text, so clients have to parse
            // it by the message's type.
            m.text = QString::fromStdString(Json{{"room_id", "room_live_demo"},
                                                 {"game_id", "game_live_demo"},
                                                 {"player_white", s(kNames[0])},
                                                 {"player_black", s(kNames[1])},
                                                 {"game_type", 1},
                                                 {"shared_by", s(kNames[sender])}}
                                                .dump());
        } else {
            m.text = kChatter[k % kChatter.size()];
        }
        vn.messages.append(m);
    }
    // Set last, so ensureSeededUser does nothing until the groups it fills exist.
    seeded_ = true;
}

void GroupModule::setChatterMs(int ms) {
    // The timer is made and connected once; connecting on each call would post several messages
    // per tick.
    if (!chatter_) {
        chatter_ = new QTimer(this);
        connect(chatter_, &QTimer::timeout, this, [this] {
            // The group may have been deleted or never seeded while the timer runs.
            if (!groups_.contains("country_VN") || groups_["country_VN"].members.isEmpty()) return;
            const QStringList& members = groups_["country_VN"].members;
            const int i = chatterIndex_++;
            // Steps of 7 among the first 15 members give 0, 7, 14, 6, 13 and so on, reaching all
            // 15 before repeating because 7 and 15 share no factor. With fewer members the step
            // wraps at their number.
            post("country_VN", members[(i * 7) % qMin<qsizetype>(members.size(), 15)], kChatter[i % kChatter.size()]);
        });
    }
    // Zero or less leaves it stopped. A new interval begins afresh, while chatterIndex_ carries on
    // where it was.
    chatter_->stop();
    if (ms > 0) chatter_->start(ms);
}

}  // namespace devserver

#include "moc_group_module.cpp"
