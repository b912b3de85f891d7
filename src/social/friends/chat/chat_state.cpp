#include "social/friends/chat/chat_state.h"

#include "core/json_reader.h"

#include "account/current_user.h"
#include "core/structured_logger.h"
#include "services/network_providers.h"
#include "services/ws_auto_connector.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "shell/home_state.h"
#include "social/friends/conversations.h"
#include "social/friends/social_json.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

// A summary without the count reads as none unread; a count that is no whole
// number in range leaves the counters as they are.
int totalUnreadOf(const Json& summary) {
    if (!summary.is_object()) throw std::runtime_error("the unread summary is no object");
    const auto it = summary.find("total_unread");
    if (it == summary.end()) return 0;
    if (const auto n = jsonInteger<int>(*it, "total_unread")) return *n;
    throw std::runtime_error("\"total_unread\" is no count");
}

std::optional<bool> successOf(const Json& m) {
    const auto it = m.find("success");
    if (it == m.end() || it->is_null()) return std::nullopt;
    return it->is_boolean() ? std::optional<bool>(it->get<bool>()) : std::optional<bool>(false);
}

// Message ids are numbered per conversation (and start over when the server
// does), so a message is a repeat only of one with its id between the same two players.
bool alreadyHeld(const QList<ChatMessage>& cache, const ChatMessage& message) {
    if (message.message_id.isEmpty()) return false;
    const QString pair = conversationKey(message.from_user_id, message.to_user_id);
    return std::any_of(cache.begin(), cache.end(), [&](const ChatMessage& m) {
        return m.message_id == message.message_id && conversationKey(m.from_user_id, m.to_user_id) == pair;
    });
}

}  // namespace

// ---- socket repository: the chat events

bool FriendRepository::sendMessage(const QString& toUserId, const QString& text, const QString& type) {
    return send(Json{{"event", "message_send"},
                     {"data", {{"to_user_id", toUserId.toStdString()},
                               {"message_text", text.toStdString()},
                               {"message_type", type.toStdString()}}}});
}

bool FriendRepository::sendReadUpTo(const QString& conversationId, qint64 index) {
    consolePrint(QStringLiteral("🔍 [FriendRepository] Sending messages_read_up_to conversation=%1 up_to_index=%2")
                     .arg(conversationId)
                     .arg(index));
    return send(Json{{"event", "messages_read_up_to"},
                     {"data", {{"conversation_id", conversationId.toStdString()},
                               {"conversation_user_id", conversationId.toStdString()},
                               {"up_to_index", index}}}});
}

bool FriendRepository::markMessagesRead(const QString& conversationUserId, const QStringList& ids) {
    Json list = Json::array();
    for (const auto& id : ids) list.push_back(id.toStdString());
    return send(Json{{"event", "messages_mark_read"},
                     {"data", {{"message_ids", list}, {"conversation_user_id", conversationUserId.toStdString()}}}});
}

void FriendRepository::append(const ChatMessage& message) {
    // The cache stays in time order: the new message goes after every one not
    // later than it (as a stable sort would put it), found from the newest end,
    // where it almost always belongs. Times compared as instants are costly.
    QList<ChatMessage> next = cache_;
    const qint64 at = message.created_at.toMSecsSinceEpoch();
    qsizetype i = next.size();
    while (i > 0 && std::as_const(next)[i - 1].created_at.toMSecsSinceEpoch() > at) --i;
    next.insert(i, message);
    cache_ = next;
    emit messagesChanged(cache_);
}

void FriendRepository::handleChatEvent(const QString& event, const Json& message) {
    try {
        const Json data = message.contains("data") ? message["data"] : Json();
        if (event == QLatin1String("message_send") || event == QLatin1String("message_send_ack")) {
            if (!successOf(message).value_or(true)) return;
            const Json* inner = strictjson::field(strictjson::fields(data), {"message"});
            if (inner && !inner->is_object()) inner = nullptr;
            const Json& payload = inner ? *inner : (data.is_object() ? data : message);
            const auto parsed = parseIncomingChatMessage(payload);
            if (!parsed) return;
            if (alreadyHeld(cache_, *parsed))
                consolePrint(QStringLiteral("🔍 [FriendRepository] ack duplicate message_id=%1, ignored").arg(parsed->message_id));
            else
                append(*parsed);
            QString conversation;
            if (data.is_object() && data.contains("conversation_id") && data["conversation_id"].is_string())
                conversation = QString::fromStdString(data["conversation_id"].get<std::string>());
            else if (payload.contains("conversation_id") && payload["conversation_id"].is_string())
                conversation = QString::fromStdString(payload["conversation_id"].get<std::string>());
            else if (parsed->metadata.contains("conversation_id") && parsed->metadata["conversation_id"].is_string())
                conversation = QString::fromStdString(parsed->metadata["conversation_id"].get<std::string>());
            if (!conversation.isEmpty()) emit messageAck(conversation);
        } else if (event == QLatin1String("message_received") || event == QLatin1String("chat:private")) {
            if (!successOf(message).value_or(true)) return;
            if (!data.is_null() && !data.is_object()) throw JsonTypeError("\"data\" is not an object");
            const auto parsed = parseIncomingChatMessage(data.is_object() ? data : message);
            if (!parsed) return;
            if (alreadyHeld(cache_, *parsed)) {
                consolePrint(QStringLiteral("🔍 [FriendRepository] message_received duplicate message_id=%1, ignored")
                                 .arg(parsed->message_id));
                return;
            }
            append(*parsed);
        } else if (event == QLatin1String("messages_read_up_to")) {
            if (data.is_null()) return;
            if (!data.is_object()) throw JsonTypeError("\"data\" is not an object");
            const auto index = strictjson::integer(data, {"up_to_index"});
            const auto reader = strictjson::text(data, {"reader_user_id"});
            if (!index || !reader) return;
            QList<ChatMessage> next = cache_;
            for (ChatMessage& m : next)
                if (m.to_user_id == *reader) m = m.asRead();
            cache_ = next;
            emit messagesChanged(cache_);
        } else if (event == QLatin1String("messages_read_summary")) {
            if (data.is_null()) return;
            if (!data.is_object()) throw JsonTypeError("\"data\" is not an object");
            const auto total = strictjson::integer(data, {"total_unread"});
            Json per = data.contains("per_conversation") && data["per_conversation"].is_array() ? data["per_conversation"]
                                                                                                 : Json::array();
            emit readSummary(Json{{"total_unread", total.value_or(0)}, {"per_conversation", per}});
        }
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("🔍 [FriendRepository] dropped an event: ") + QString::fromUtf8(e.what()));
    }
}

const Provider<ChatWiring> chatWiringProvider{"chatWiringProvider", [](Ref& ref) {
    ProviderContainer* c = &ref.container();
    ChatWiring w;
    w.ws = [c] { return c->read(wsRepositoryProvider).get(); };
    w.ensureConnected = [c](std::function<void()> done) { c->read(wsAutoConnectorProvider)->ensureConnected(std::move(done)); };
    return std::make_shared<ChatWiring>(std::move(w));
}};

const Provider<FriendRepository> friendRepositoryProvider{"friendRepositoryProvider", [](Ref& ref) {
    const auto wiring = ref.read(chatWiringProvider);
    return std::make_shared<FriendRepository>(wiring->ws ? wiring->ws() : nullptr, ref.read(apiClientProvider));
}};

// ---- REST history

QString conversationMessagesPath(const QString& key) {
    return QStringLiteral("/api/chat/conversations/") + pathSegment(key) + QStringLiteral("/messages");
}

void ChatHistoryApi::getMessages(const QString& key, std::function<void(std::optional<QList<ChatMessage>>, QString)> done) {
    client_->get(
        conversationMessagesPath(key),
        [done](const ApiOutcome& outcome) {
            if (!outcome.ok()) return done(std::nullopt, clientFailureText(outcome.error()));
            const Json& body = outcome.response().data;
            const bool ok = body.is_object() && body.contains("success") && body["success"] == true && body.contains("data") &&
                            !body["data"].is_null();
            if (!ok) return done(std::nullopt, QStringLiteral("Exception: Failed to get messages: ") + QString::fromStdString(body.dump()));
            try {
                QList<ChatMessage> list;
                const Json& data = body["data"];
                if (data.is_object() && data.contains("messages") && !data["messages"].is_null()) {
                    if (!data["messages"].is_array()) throw JsonTypeError("\"messages\" is not a list");
                    for (const Json& m : data["messages"]) list.append(ChatMessage::fromHistoryJson(m));
                }
                done(list, QString());
            } catch (const std::exception& e) {
                done(std::nullopt, QString::fromUtf8(e.what()));
            }
        },
        {{QStringLiteral("limit"), QStringLiteral("50")}});
}

void ChatHistoryApi::markMessagesRead(const QString& key, const QStringList& ids, std::function<void(bool)> done) {
    Json body{{"conversation_id", key.toStdString()}};
    if (!ids.isEmpty()) {
        Json list = Json::array();
        for (const auto& id : ids) list.push_back(id.toStdString());
        body["read_ids"] = list;
    }
    client_->post(QStringLiteral("/api/chat/messages/bulk-status"), body, [done](const ApiOutcome& outcome) {
        const bool ok = outcome.ok() && outcome.response().data.is_object() &&
                        outcome.response().data.value("success", Json(false)) == true;
        if (done) done(ok);
    });
}

const Provider<ChatHistoryApi> chatHistoryApiProvider{
    "chatHistoryApiProvider", [](Ref& ref) { return std::make_shared<ChatHistoryApi>(ref.read(apiClientProvider)); }};

ChatHistoryNotifier::ChatHistoryNotifier(ProviderContainer& container, std::shared_ptr<ChatHistoryApi> api)
    : Notifier(ChatList::loading()), container_(container), api_(std::move(api)) {}

void ChatHistoryNotifier::load(const QString& key) {
    loadedKey_ = key;
    setState(ChatList::loading());
    const quint64 generation = ++generation_;
    std::weak_ptr<bool> alive = alive_;
    api_->getMessages(key, [this, alive, generation](std::optional<QList<ChatMessage>> list, QString error) {
        if (alive.expired() || generation != generation_) return;
        setState(list ? ChatList::data(*list) : ChatList::error(error));
    });
}

void ChatHistoryNotifier::markReadOnServer(const QStringList& ids) {
    if (!loadedKey_ || ids.isEmpty()) return;
    try {
        container_.notifier(conversationsProvider).markConversationRead(*loadedKey_);
        container_.notifier(homeControllerProvider).decrementUnreadMessages();
        api_->markMessagesRead(*loadedKey_, ids);
    } catch (...) {
    }
}

void ChatHistoryNotifier::dispose() {
    alive_.reset();
    Notifier::dispose();
}

const Family<NotifierProvider<ChatHistoryNotifier>, QString> chatHistoryProvider{
    "chatHistoryProvider", [](Ref& ref, const QString&) {
        return std::make_unique<ChatHistoryNotifier>(ref.container(), ref.read(chatHistoryApiProvider));
    }};

// ---- live session

QString chatUserId(ProviderContainer& container) {
    const auto user = container.read(currentUserProvider).user();
    return user ? user->id : QString();
}

QString chatUserName(ProviderContainer& container) {
    const auto user = container.read(currentUserProvider).user();
    return user ? user->displayLabel() : QString();
}

ChatSessionNotifier::ChatSessionNotifier(ProviderContainer& container, QString key, std::shared_ptr<FriendRepository> repo)
    : Notifier(ChatList::loading()), container_(container), key_(std::move(key)), repo_(std::move(repo)) {
    QObject::connect(repo_.get(), &FriendRepository::messagesChanged, &context_,
                     [this](const QList<ChatMessage>& list) { onList(list); });
}

ChatSessionNotifier::~ChatSessionNotifier() = default;

void ChatSessionNotifier::onList(const QList<ChatMessage>& list) {
    if (isDisposed()) return;
    setState(ChatList::data(list));
    if (list.isEmpty()) return;
    if (container_.read(activeConversationKeyProvider) != std::optional<QString>(key_)) return;
    const QString me = chatUserId(container_);
    if (me.isEmpty()) return;
    QStringList ids;
    qint64 highest = -1;
    for (const ChatMessage& m : list) {
        if (m.to_user_id != me || m.is_read || conversationKey(m.from_user_id, m.to_user_id) != key_) continue;
        if (markedIds_.contains(m.message_id)) continue;
        if (!m.message_id.isEmpty()) ids.append(m.message_id);
        highest = std::max(highest, m.messageIndex());
    }
    if (ids.isEmpty() && highest <= 0) return;
    for (const auto& id : ids) markedIds_.insert(id);
    if (!ids.isEmpty()) markRead(key_, ids);
    if (highest > 0) sendReadUpTo(key_, highest);
}

void ChatSessionNotifier::send(const QString& toUserId, const QString& text, const QString& type,
                               std::function<void(QString)> done) {
    std::weak_ptr<bool> alive = alive_;
    // A send that did not leave puts the session in error, as any failed call; nothing was sent.
    auto finish = [this, alive, done](const QString& error) {
        if (!error.isEmpty() && !alive.expired()) setState(ChatList::error(QStringLiteral("Send failed: ") + error));
        if (done) done(error);
    };
    if (repo_->sendMessage(toUserId, text, type)) return finish(QString());
    const auto wiring = container_.read(chatWiringProvider);
    if (!wiring->ensureConnected) return finish(QStringLiteral("not connected"));
    auto repo = repo_;
    wiring->ensureConnected([alive, repo, toUserId, text, type, finish] {
        if (alive.expired()) return finish(QStringLiteral("closed"));
        finish(repo->sendMessage(toUserId, text, type) ? QString() : QStringLiteral("not connected"));
    });
}

void ChatSessionNotifier::markRead(const QString& key, const QStringList& ids) { repo_->markMessagesRead(key, ids); }

void ChatSessionNotifier::sendReadUpTo(const QString& key, qint64 index) { repo_->sendReadUpTo(key, index); }

void ChatSessionNotifier::dispose() {
    alive_.reset();
    QObject::disconnect(repo_.get(), nullptr, &context_, nullptr);
    Notifier::dispose();
}

const Family<NotifierProvider<ChatSessionNotifier>, QString> chatSessionProvider{
    "chatSessionProvider", [](Ref& ref, const QString& key) {
        return std::make_unique<ChatSessionNotifier>(ref.container(), key, ref.read(friendRepositoryProvider));
    }};

const StateProvider<std::optional<QString>> activeConversationKeyProvider{
    "activeConversationKeyProvider", [](Ref&) { return std::optional<QString>(); }};
const StateProvider<std::optional<ChatMessage>> miniChatMessageProvider{
    "miniChatMessageProvider", [](Ref&) { return std::optional<ChatMessage>(); }};

// ---- counters

UnreadSummaryNotifier::UnreadSummaryNotifier(ProviderContainer& container, std::shared_ptr<FriendRepository> repo)
    : Notifier(Json{{"total_unread", 0}, {"per_conversation", Json::array()}}), container_(container), repo_(std::move(repo)) {
    QObject::connect(repo_.get(), &FriendRepository::readSummary, &context_, [this](const Json& summary) {
        if (isDisposed()) return;
        try {
            container_.notifier(homeControllerProvider)
                .updateCounters(std::nullopt, std::nullopt, totalUnreadOf(summary), std::nullopt);
        } catch (...) {
        }
        try {
            container_.notifier(conversationsProvider).load();
        } catch (...) {
        }
        setState(summary);
    });
}

void UnreadSummaryNotifier::dispose() {
    QObject::disconnect(repo_.get(), nullptr, &context_, nullptr);
    Notifier::dispose();
}

const NotifierProvider<UnreadSummaryNotifier> unreadSummaryProvider{"unreadSummaryProvider", [](Ref& ref) {
    return std::make_unique<UnreadSummaryNotifier>(ref.container(), ref.read(friendRepositoryProvider));
}};

MessageAckController::MessageAckController(std::shared_ptr<FriendRepository> repo, QObject* parent)
    : QObject(parent), repo_(std::move(repo)) {
    connect(repo_.get(), &FriendRepository::messageAck, this, [this](const QString& conversationId) {
        ++acknowledged_;
        socialDebug(QStringLiteral("🔍 [MessageAckController] acknowledged in "), Json(conversationId.toStdString()));
    });
}

const Provider<MessageAckController> messageAckControllerProvider{"messageAckControllerProvider", [](Ref& ref) {
    return std::make_shared<MessageAckController>(ref.read(friendRepositoryProvider));
}};

}  // namespace pelvaro

#include "moc_chat_state.cpp"
