// Direct chat of the social module: messages, history, read state, shared games, announcements.
#include "devserver/social_module.h"

#include "devserver/ws_module.h"

#include <QDateTime>
#include <QUrl>
#include <QWebSocket>

namespace devserver {

namespace {

std::string s(const QString& t) { return t.toStdString(); }
// A non-object, a missing key and a value that is not a string all give an empty string, so
// callers need just one isEmpty() check for malformed input.
QString q(const Json& o, const char* key) {
    const auto it = o.is_object() ? o.find(key) : o.end();
    return o.is_object() && it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
// The same key whichever side writes: ("u2", "u1") and ("u1", "u2") both give "u1|u2". Other
// methods split it at "|", so a user id must not contain that character.
QString pairKey(const QString& a, const QString& b) { return a < b ? a + "|" + b : b + "|" + a; }
QString isoNow() { return QDateTime::fromMSecsSinceEpoch(DevServer::nowMs(), Qt::UTC).toString(Qt::ISODateWithMs); }
HttpReply unauthorized() { return HttpReply::json(401, Json{{"success", false}, {"error", "Unauthorized"}}); }

}  // namespace

// Stores the message and returns a copy of its row; it sends nothing, so delivery is up to the
// caller. Changing the returned copy leaves the history as it was.
Json SocialModule::postChat(const QString& from, const QString& to, const QString& text, const QString& type) {
    const QString key = pairKey(from, to);
    QList<Json>& list = chats_[key];
    const auto fromUser = server_.auth().user(from);
    // message_index is the row's place in its own conversation, counted from 1: with two rows
    // stored, the next gets 3. The number in message_id runs across all conversations.
    Json row{{"message_id", s(QStringLiteral("dm_%1").arg(nextChatId_++))},
             {"from_user_id", s(from)},
             {"from_display_name", s(from == "SYSTEM_ADMIN" ? QStringLiteral("Hệ thống") : nameOf(from))},
             {"from_avatar_url", fromUser && !fromUser->avatarUrl.isEmpty() ? Json(s(fromUser->avatarUrl)) : Json(nullptr)},
             {"to_user_id", s(to)},
             {"to_display_name", s(nameOf(to))},
             {"message_text", s(text)},
             {"type", s(type)},
             {"status", "sent"},
             {"is_read", false},
             {"message_index", list.size() + 1},
             {"conversation_id", s(key)},
             {"created_at", s(isoNow())}};
    list.append(row);
    return row;
}

// Unread means a status other than "read"; is_read is not consulted, so code that marks a row must
// set both.
int SocialModule::unreadChatsOf(const QString& userId) const {
    int n = 0;
    for (const auto& list : chats_)
        for (const auto& m : list)
            if (q(m, "to_user_id") == userId && q(m, "status") != "read") ++n;
    return n;
}

// Builds conversation rows from the stored messages, ordered by key and not by the latest message.
Json SocialModule::conversationRows(const QString& userId) const {
    Json rows = Json::array();
    QStringList keys = chats_.keys();
    keys.sort();
    for (const QString& key : keys) {
        const QStringList ids = key.split('|');
        // A list can be empty, because chatRead() and bulkStatus() create an entry when they look
        // up an unknown key. last() below needs at least one row.
        if (!ids.contains(userId) || chats_.value(key).isEmpty()) continue;
        const QString peer = ids.at(0) == userId ? ids.value(1) : ids.at(0);
        bool seeded = false;
        // A peer who already has a row in conversations_ is skipped, so the same conversation is
        // not listed twice.
        for (const auto& row : conversations_.value(userId)) seeded = seeded || q(row, "user_id") == peer;
        if (seeded) continue;
        const Json last = chats_.value(key).last();
        int unread = 0;
        for (const auto& m : chats_.value(key))
            if (q(m, "to_user_id") == userId && q(m, "status") != "read") ++unread;
        rows.push_back(Json{{"user_id", s(peer)},
                            {"display_name", s(peer == "SYSTEM_ADMIN" ? QStringLiteral("Hệ thống") : nameOf(peer))},
                            {"last_message", last["message_text"]},
                            {"updated_at", last["created_at"]},
                            {"unread_count", unread}});
    }
    return rows;
}

// Stores the message, acknowledges it to the sending socket, then delivers it to every socket of
// the recipient. Each chat fault is read with std::exchange, which clears it, so it acts once. A
// scripted close comes before anything is stored or answered.
void SocialModule::chatSend(QWebSocket* client, const Json& message) {
    WsModule& ws = server_.ws();
    if (std::exchange(chatFaults_.closeAtSend, false)) {
        client->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("scripted"));
        return;
    }
    const QString me = ws.userOf(client);
    const Json data = message.contains("data") ? message["data"] : Json::object();
    const QString to = q(data, "to_user_id");
    const QString text = q(data, "message_text");
    const QString type = q(data, "message_type").isEmpty() ? QStringLiteral("text") : q(data, "message_type");
    // A block in either direction refuses the message. The failAck test stands last on purpose: a
    // message refused for another reason stops the evaluation earlier and leaves that script armed
    // for the next valid one.
    if (me.isEmpty() || to.isEmpty() || text.isEmpty() || blocks_.contains(me + "|" + to) || blocks_.contains(to + "|" + me) ||
        std::exchange(chatFaults_.failAck, false)) {
        ws.sendTo(client, Json{{"event", "message_send_ack"}, {"success", false}, {"error", "Message refused"}});
        return;
    }
    Json row = postChat(me, to, text, type);
    const Json ack{{"event", "message_send_ack"},
                   {"success", true},
                   {"data", {{"message", row}, {"conversation_id", row["conversation_id"]}}}};
    const int acks = std::exchange(chatFaults_.ackTwice, false) ? 2 : 1;
    for (int i = 0; i < acks; ++i) ws.sendTo(client, ack);
    // The ack was built from the row before this change, so the sender and the history keep the
    // text id and just the delivered copy carries a number.
    if (std::exchange(chatFaults_.mistype, false)) row["message_id"] = 12345;
    const int copies = std::exchange(chatFaults_.deliverTwice, false) ? 2 : 1;
    for (int i = 0; i < copies; ++i)
        for (auto* c : ws.socketsOf(to)) ws.sendTo(c, Json{{"event", "message_received"}, {"data", row}});
}

// Conversations with nothing unread are left out, so a user who has read everything gets an empty
// list and a total of 0. The noTotal script is used up even when the user has no socket open.
void SocialModule::sendSummary(const QString& userId) {
    Json per = Json::array();
    for (auto it = chats_.cbegin(); it != chats_.cend(); ++it) {
        int n = 0;
        for (const auto& m : it.value())
            if (q(m, "to_user_id") == userId && q(m, "status") != "read") ++n;
        if (n > 0) per.push_back(Json{{"conversation_id", s(it.key())}, {"unread", n}});
    }
    Json data{{"per_conversation", per}};
    if (!std::exchange(chatFaults_.noTotal, false)) data["total_unread"] = unreadChatsOf(userId);
    for (auto* c : server_.ws().socketsOf(userId)) server_.ws().sendTo(c, Json{{"event", "messages_read_summary"}, {"data", data}});
}

// Marks messages read either up to an index in one conversation or by a list of ids, then sends
// the reader's sockets a new summary. Just the first way tells the peer. A malformed request
// returns early with no summary.
void SocialModule::chatRead(QWebSocket* client, const Json& message, bool upTo) {
    const QString me = server_.ws().userOf(client);
    const Json data = message.contains("data") ? message["data"] : Json::object();
    if (me.isEmpty() || !data.is_object()) return;
    if (upTo) {
        const QString key = q(data, "conversation_id");
        if (!key.split('|').contains(me) || !data.contains("up_to_index") || !data["up_to_index"].is_number_integer()) return;
        const qint64 index = data["up_to_index"].get<qint64>();
        // For up_to_index 3, rows 1 to 3 addressed to the reader are marked and row 4 stays
        // unread; rows the reader wrote are untouched. The comma keeps both assignments under the
        // one `if`.
        for (auto& m : chats_[key])
            if (q(m, "to_user_id") == me && m.value("message_index", 0) <= index) m["status"] = "read", m["is_read"] = true;
        const QStringList ids = key.split('|');
        // value(1) gives an empty id, where at(1) would be out of range, when the client's key has
        // no "|".
        const QString peer = ids.at(0) == me ? ids.value(1) : ids.at(0);
        for (auto* c : server_.ws().socketsOf(peer))
            server_.ws().sendTo(c, Json{{"event", "messages_read_up_to"},
                                        {"data", {{"conversation_id", s(key)}, {"up_to_index", index}, {"reader_user_id", s(me)}}}});
    } else {
        QSet<QString> ids;
        if (data.contains("message_ids") && data["message_ids"].is_array())
            for (const auto& id : data["message_ids"])
                if (id.is_string()) ids.insert(QString::fromStdString(id.get<std::string>()));
        // The ids come without a conversation, so every list is searched; the recipient check
        // keeps a user from marking messages addressed to someone else.
        for (auto& list : chats_)
            for (auto& m : list)
                if (q(m, "to_user_id") == me && ids.contains(q(m, "message_id"))) m["status"] = "read", m["is_read"] = true;
    }
    sendSummary(me);
}

// Reads its fields from the top level of the message, not from "data" as chatSend() does. The game
// travels as JSON text inside message_text, so the receiver has to parse it again. The chatFaults_
// scripts do not apply here.
void SocialModule::shareGame(QWebSocket* client, const Json& message) {
    const QString me = server_.ws().userOf(client);
    const QString to = q(message, "friend_user_id");
    if (me.isEmpty() || to.isEmpty()) return;
    Json payload{{"room_id", message.value("room_id", Json(""))},
                 {"game_id", message.value("game_id", Json(""))},
                 {"player_white", message.value("player_white", Json(""))},
                 {"player_black", message.value("player_black", Json(""))},
                 {"game_type", message.value("game_type", Json(2))},
                 {"shared_by", s(nameOf(me))}};
    const Json row = postChat(me, to, QString::fromStdString(payload.dump()), QStringLiteral("game_invite"));
    server_.ws().sendTo(client, Json{{"event", "message_send_ack"},
                                     {"success", true},
                                     {"data", {{"message", row}, {"conversation_id", row["conversation_id"]}}}});
    for (auto* c : server_.ws().socketsOf(to)) server_.ws().sendTo(c, Json{{"event", "message_received"}, {"data", row}});
}

// Reaches the users connected at this moment. Notifications go out per socket but the chat row is
// stored per user: someone with two sockets gets two notifications and one row. The title appears
// in the notification alone.
void SocialModule::announce(const QString& title, const QString& message) {
    QSet<QString> users;
    for (auto* c : server_.ws().clients()) {
        const QString uid = server_.ws().userOf(c);
        if (uid.isEmpty()) continue;
        Json data{{"type", "system_announcement"}, {"event", "system_announcement"}, {"message", s(message)}};
        if (!title.isEmpty()) data["title"] = s(title);
        server_.ws().sendTo(c, Json{{"event", "notification"}, {"data", data}});
        users.insert(uid);
    }
    for (const QString& uid : users) postChat(QStringLiteral("SYSTEM_ADMIN"), uid, message);
}

// GET /api/chat/conversations/<key>/messages: the key is one encoded segment.
HttpReply SocialModule::chatHistory(const RecordedRequest& r) {
    const auto user = bearer(r);
    if (!user) return unauthorized();
    const QString prefix = QStringLiteral("/api/chat/conversations/"), suffix = QStringLiteral("/messages");
    // The shape is checked on the raw path and the key decoded afterwards, so an encoded slash
    // stays part of the key while a plain one gives 404. "u1%7Cu2" becomes "u1|u2".
    const QString raw = r.rawPath;
    const QString segment = raw.mid(prefix.size(), raw.size() - prefix.size() - suffix.size());
    if (!raw.startsWith(prefix) || !raw.endsWith(suffix) || segment.isEmpty() || segment.contains('/'))
        return HttpReply::json(404, Json{{"success", false}, {"message", "Not found"}});
    const QString key = QUrl::fromPercentEncoding(segment.toUtf8());
    if (!key.split('|').contains(user->id)) return HttpReply::json(403, Json{{"success", false}, {"error", "Forbidden"}});
    // No limit means 50; text that is not a number converts to 0 and is raised to 1; 500 is cut to
    // 200.
    const int limit = qBound(1, r.query.queryItemValue("limit").isEmpty() ? 50 : r.query.queryItemValue("limit").toInt(), 200);
    const QList<Json> list = chats_.value(key);
    Json messages = Json::array();
    // Takes the newest rows but keeps them oldest first: with 120 stored and a limit of 50, i runs
    // from 70 to 119, which is message_index 71 to 120.
    for (qsizetype i = std::max<qsizetype>(0, list.size() - limit); i < list.size(); ++i) {
        Json m = list[i];
        m["body"] = m["message_text"];
        messages.push_back(m);
    }
    return HttpReply::json(200, Json{{"success", true}, {"data", {{"messages", messages}}}});
}

HttpReply SocialModule::bulkStatus(const RecordedRequest& r) {
    const auto user = bearer(r);
    if (!user) return unauthorized();
    const Json body = r.json();
    const QString key = q(body, "conversation_id");
    // A missing conversation_id splits into one empty part, which does not match the user's id, so
    // it ends here as 403 too.
    if (!key.split('|').contains(user->id)) return HttpReply::json(403, Json{{"success", false}, {"error", "Forbidden"}});
    QSet<QString> ids;
    if (body.contains("read_ids") && body["read_ids"].is_array())
        for (const auto& id : body["read_ids"])
            if (id.is_string()) ids.insert(QString::fromStdString(id.get<std::string>()));
    // With no usable read_ids, whether absent, not an array or without any strings, every message
    // to this user in the conversation is marked. Otherwise just the listed ones are.
    for (auto& m : chats_[key])
        if (q(m, "to_user_id") == user->id && (ids.isEmpty() || ids.contains(q(m, "message_id"))))
            m["status"] = "read", m["is_read"] = true;
    // The user's open sockets learn the new counts from here; the HTTP reply carries none, and the
    // peer is not told.
    sendSummary(user->id);
    return HttpReply::json(200, Json{{"success", true}});
}

}  // namespace devserver
