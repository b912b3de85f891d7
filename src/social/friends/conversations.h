#pragma once

#include "core/provider_container.h"
#include "services/http_client.h"
#include "social/friends/chat/chat_models.h"

#include <QDateTime>
#include <QList>

namespace pelvaro {

// The tolerant reader of conversation replies and their last messages; throws JsonTypeError.
ChatMessage chatMessageFromJson(const Json& json);

// The signed-in user's conversation with one other user, the peer.
struct Conversation {
    QString user_id;
    QString display_name;
    std::optional<QString> avatar_url;
    std::optional<ChatMessage> last_message;
    qint64 unread_count = 0;
    QDateTime last_seen;
    bool operator==(const Conversation&) const = default;
    // The peer's fields from "peer" when it is an object, else from the top level;
    // a last message given as text becomes a message from the peer.
    static Conversation fromJson(const Json& json);
    Conversation asRead() const;
};

// The system conversation first; the others keep the server's order.
QList<Conversation> sortedConversations(QList<Conversation> list);
// Under one whole day: "HH:mm"; else "d/M".
QString conversationTimeText(const QDateTime& at, const QDateTime& now);

class ConversationsNotifier : public Notifier<AsyncValue<QList<Conversation>>> {
public:
    explicit ConversationsNotifier(std::shared_ptr<ApiClient> client);
    void load();
    // Zeroes the unread count of the conversation whose peer is one of the key's two ids; data only.
    void markConversationRead(const QString& key);
    // The last list the server gave, kept while a later load fails.
    const QList<Conversation>* lastLoaded() const { return lastLoaded_ ? &*lastLoaded_ : nullptr; }
    void dispose() override;

private:
    std::shared_ptr<ApiClient> client_;
    std::optional<QList<Conversation>> lastLoaded_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
extern const NotifierProvider<ConversationsNotifier> conversationsProvider;

}  // namespace pelvaro
