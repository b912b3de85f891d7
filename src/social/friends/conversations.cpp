/*
 * Parses chat replies and keeps the conversation list in a notifier. load() requests the list,
 * turns each row into a Conversation, which passes an object-shaped last message to
 * chatMessageFromJson, and publishes the result as data or error. markConversationRead edits the
 * held list locally, without a request. lastLoaded_ is written next to the state but left alone on
 * errors, so the last good list outlives a failed load. Replies check the alive_ token before
 * touching the notifier, and dispose() drops it.
 */
#include "social/friends/conversations.h"

#include "core/json_reader.h"
#include "services/network_providers.h"
#include "social/friends/social_json.h"

#include <algorithm>

namespace pelvaro {

using namespace strictjson;

ChatMessage chatMessageFromJson(const Json& json) {
    ChatMessage m;
    m.message_id = text(json, {"message_id", "messageId", "id"}).value_or(QString());
    m.from_user_id = text(json, {"from_user_id", "fromUserId", "sender_id"}).value_or(QString());
    m.from_display_name = text(json, {"from_display_name", "from_username", "sender_name"}).value_or(QString());
    m.from_avatar_url = text(json, {"from_avatar_url", "from_avatar", "sender_avatar_url"});
    m.to_user_id = text(json, {"to_user_id", "toUserId"}).value_or(QString());
    m.to_display_name = text(json, {"to_display_name", "to_username"}).value_or(QString());
    m.message_text = text(json, {"message_text", "body", "content"}).value_or(QString());
    m.message_type = text(json, {"message_type", "type"}).value_or(QStringLiteral("text"));
    // A null counts as absent. Any other non-object throws, and through load() that turns the
    // whole list into an error, not just this message.
    if (const auto it = json.find("metadata"); it != json.end() && !it->is_null()) {
        if (!it->is_object()) throw JsonTypeError("\"metadata\" is not an object");
        m.metadata = *it;
    }
    // An explicit flag beats the status: is_read false with status "read" stays unread. A missing
    // status compares unequal to "read", so it also means unread.
    if (const auto read = flag(json, {"is_read", "isRead"})) m.is_read = *read;
    else m.is_read = text(json, {"status"}) == QStringLiteral("read");
    m.read_at = instant(json, {"read_at"});
    // The first date key present decides; no fall-back when it does not parse.
    m.created_at = instant(json, {json.contains("created_at") ? "created_at" : "timestamp"}).value_or(socialNow());
    return m;
}

namespace {

// Counts are whole numbers, or written as a text; anything else counts none.
constexpr IntegerRule kLooseCount{.texts = IntegerRule::Texts::written, .forgiving = true};

}  // namespace

Conversation Conversation::fromJson(const Json& json) {
    if (!json.is_object()) throw JsonTypeError("a conversation is not an object");
    // A shared empty object lets the peer lookups below run without a special case. It is static
    // because peer refers to it rather than copying it.
    static const Json none = Json::object();
    const Json& peer = json.contains("peer") && json["peer"].is_object() ? json["peer"] : none;
    Conversation c;
    // The fall-back works field by field: a peer object with an id but no name still takes its
    // name from the top level.
    c.user_id = textOfAny(peer, {"user_id", "id"})
                    .value_or(textOfAny(json, {"other_user_id", "user_id", "userId", "friend_id"}).value_or(QString()));
    c.display_name = textOfAny(peer, {"display_name", "username", "name"})
                         .value_or(textOfAny(json, {"username", "display_name", "displayName", "friend_name"}).value_or(QString()));
    c.avatar_url = textOfAny(peer, {"avatar_url", "avatar"});
    if (!c.avatar_url) c.avatar_url = textOfAny(json, {"avatar_url", "avatarUrl", "avatar", "friend_avatar_url"});
    c.unread_count = integer(json, {"unread_count", "unreadCount"}, kLooseCount).value_or(0);
    c.last_seen = instant(json, {"last_seen", "last_activity", "updated_at"}).value_or(socialNow());
    if (const auto it = json.find("last_message"); it != json.end() && !it->is_null()) {
        // An object is parsed as a full message. Anything else becomes text: a string as it
        // stands, another value as its JSON, so 42 gives "42". An empty string leaves last_message
        // unset.
        if (it->is_object()) {
            c.last_message = chatMessageFromJson(*it);
        } else if (const QString body = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                        : QString::fromStdString(it->dump());
                   !body.isEmpty()) {
            ChatMessage m;
            m.from_user_id = c.user_id;
            m.from_display_name = c.display_name;
            m.from_avatar_url = c.avatar_url;
            m.message_text = body;
            // The flag for the last message wins; is_read of the conversation row is asked only
            // when that is absent, and unread is the default.
            const auto read = flag(json, {"last_message_read"});
            m.is_read = read ? *read : flag(json, {"is_read"}).value_or(false);
            // The presence of updated_at decides, as for created_at above: if it yields no time,
            // the current time is used and last_message_time is not tried.
            m.created_at = instant(json, {json.contains("updated_at") ? "updated_at" : "last_message_time"}).value_or(socialNow());
            c.last_message = m;
        }
    }
    return c;
}

// Only the count is cleared in the copy; last_message keeps its own is_read.
Conversation Conversation::asRead() const {
    Conversation c = *this;
    c.unread_count = 0;
    return c;
}

QList<Conversation> sortedConversations(QList<Conversation> list) {
    // Rows that are both system or both ordinary compare as equal, and the stable sort keeps their
    // order: A, SYSTEM_ADMIN, B becomes SYSTEM_ADMIN, A, B.
    std::stable_sort(list.begin(), list.end(), [](const Conversation& a, const Conversation& b) {
        return a.user_id == "SYSTEM_ADMIN" && b.user_id != "SYSTEM_ADMIN";
    });
    return list;
}

QString conversationTimeText(const QDateTime& at, const QDateTime& now) {
    const QDateTime local = at.toLocalTime();
    // The limit is elapsed time, not the calendar day: 86399 seconds still shows the time, 86400
    // shows the date, such as "5/3" for 5 March. A time later than now gives a negative difference
    // and shows the time.
    if (at.secsTo(now) < 24 * 3600) return local.toString("HH:mm");
    return QStringLiteral("%1/%2").arg(local.date().day()).arg(local.date().month());
}

ConversationsNotifier::ConversationsNotifier(std::shared_ptr<ApiClient> client)
    : Notifier(AsyncValue<QList<Conversation>>::loading()), client_(std::move(client)) {}

void ConversationsNotifier::load() {
    // The reply may arrive after dispose(), so the callback holds only a weak token and must test
    // it before using any member.
    std::weak_ptr<bool> alive = alive_;
    client_->get(
        "/api/chat/conversations",
        [this, alive](const ApiOutcome& outcome) {
            if (alive.expired()) return;
            using Value = AsyncValue<QList<Conversation>>;
            if (!outcome.ok()) return setState(Value::error(clientFailureText(outcome.error())));
            const Json& body = outcome.response().data;
            // Only a JSON true passes, not 1 or "true". The tests run left to right, so "data" is
            // looked up only in an object that has it.
            const bool ok = body.is_object() && body.value("success", Json()) == Json(true) && body.contains("data") &&
                            !body["data"].is_null();
            if (!ok) return setState(Value::error("Exception: Failed to get conversations: " + QString::fromStdString(body.dump())));
            try {
                QList<Conversation> list;
                const Json& data = body["data"];
                // Data without a "conversations" array gives an empty list, not an error. The list
                // is built aside, so a row that throws leaves lastLoaded_ as it was.
                if (data.is_object() && data.contains("conversations") && data["conversations"].is_array())
                    for (const auto& row : data["conversations"]) list.append(Conversation::fromJson(row));
                // Stored before setState, so code reacting to the new state finds the same list in
                // lastLoaded().
                lastLoaded_ = list;
                setState(Value::data(list));
            } catch (const std::exception& e) {
                setState(Value::error(QStringLiteral("Exception: ") + QString::fromUtf8(e.what())));
            }
        },
        {{"page", "1"}, {"limit", "20"}});
}

void ConversationsNotifier::markConversationRead(const QString& key) {
    if (!state().hasValue()) return;
    const QStringList ids = key.split(QLatin1Char('|'));
    QList<Conversation> next = state().value();
    for (Conversation& c : next)
        if (ids.contains(c.user_id)) c = c.asRead();
    // Kept in step with the state, so falling back to lastLoaded() after a failed load does not
    // bring the old count back. The next successful load replaces both with the server's counts.
    lastLoaded_ = next;
    setState(AsyncValue<QList<Conversation>>::data(std::move(next)));
}

void ConversationsNotifier::dispose() {
    // The notifier holds the only strong reference, so this expires the token in every pending
    // reply.
    alive_.reset();
    Notifier::dispose();
}

const NotifierProvider<ConversationsNotifier> conversationsProvider{
    "conversationsProvider", [](Ref& ref) { return std::make_unique<ConversationsNotifier>(ref.read(apiClientProvider)); }};

}  // namespace pelvaro
