#include "social/friends/conversations.h"

#include "services/network_providers.h"
#include "social/friends/social_json.h"

#include <algorithm>

namespace pelvaro {

using namespace strictjson;

Conversation Conversation::fromJson(const Json& json) {
    Conversation c;
    c.user_id = text(json, {"user_id", "userId", "peer_id"}).value_or(QString());
    c.display_name = text(json, {"display_name", "displayName", "username"}).value_or(QString());
    c.avatar_url = text(json, {"avatar_url", "avatarUrl"});
    if (json.contains("last_message") && !json["last_message"].is_null()) {
        const Json& m = json["last_message"];
        if (m.is_object()) {
            c.last_message_text = text(m, {"message_text", "body", "text"});
            c.last_message_at = instant(m, {"created_at"});
        } else {
            // The list sends the last message as its bare text, timed by the
            // conversation's own "updated_at".
            const QString bare = m.is_string() ? QString::fromStdString(m.get<std::string>()) : QString::fromStdString(m.dump());
            if (!bare.isEmpty()) {
                c.last_message_text = bare;
                c.last_message_at = instant(json, {"updated_at", "last_message_time"});
                if (!c.last_message_at) c.last_message_at = QDateTime::currentDateTimeUtc();
            }
        }
    }
    c.unread_count = integer(json, {"unread_count", "unreadCount"}).value_or(0);
    c.last_seen = instant(json, {"last_seen"});
    return c;
}

QList<Conversation> sortedConversations(QList<Conversation> list) {
    std::stable_sort(list.begin(), list.end(), [](const Conversation& a, const Conversation& b) {
        return a.user_id == "SYSTEM_ADMIN" && b.user_id != "SYSTEM_ADMIN";
    });
    return list;
}

QString conversationTimeText(const QDateTime& at, const QDateTime& now) {
    const QDateTime local = at.toLocalTime();
    if (at.secsTo(now) < 24 * 3600) return local.toString("HH:mm");
    return QStringLiteral("%1/%2").arg(local.date().day()).arg(local.date().month());
}

ConversationsNotifier::ConversationsNotifier(std::shared_ptr<ApiClient> client)
    : Notifier(AsyncValue<QList<Conversation>>::loading()), client_(std::move(client)) {}

void ConversationsNotifier::load() {
    std::weak_ptr<bool> alive = alive_;
    client_->get(
        "/api/chat/conversations",
        [this, alive](const ApiOutcome& outcome) {
            if (alive.expired()) return;
            using Value = AsyncValue<QList<Conversation>>;
            if (!outcome.ok()) return setState(Value::error(clientFailureText(outcome.error())));
            const Json& body = outcome.response().data;
            const bool ok = body.is_object() && body.value("success", Json()) == Json(true) && body.contains("data") &&
                            !body["data"].is_null();
            if (!ok) return setState(Value::error("Exception: Failed to get conversations: " + QString::fromStdString(body.dump())));
            try {
                QList<Conversation> list;
                const Json& data = body["data"];
                if (data.is_object() && data.contains("conversations") && data["conversations"].is_array())
                    for (const auto& row : data["conversations"]) list.append(Conversation::fromJson(row));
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
        if (ids.contains(c.user_id)) c.unread_count = 0;
    setState(AsyncValue<QList<Conversation>>::data(std::move(next)));
}

void ConversationsNotifier::dispose() {
    alive_.reset();
    Notifier::dispose();
}

const NotifierProvider<ConversationsNotifier> conversationsProvider{
    "conversationsProvider", [](Ref& ref) { return std::make_unique<ConversationsNotifier>(ref.read(apiClientProvider)); }};

}  // namespace pelvaro
