#pragma once

#include "core/provider_container.h"
#include "services/http_client.h"

#include <QDateTime>
#include <QList>

namespace pelvaro {

// One direct conversation as the friends tab lists it.
struct Conversation {
    QString user_id;
    QString display_name;
    std::optional<QString> avatar_url;
    std::optional<QString> last_message_text;
    std::optional<QDateTime> last_message_at;
    qint64 unread_count = 0;
    std::optional<QDateTime> last_seen;
    bool operator==(const Conversation&) const = default;
    static Conversation fromJson(const Json& json);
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
    void dispose() override;

private:
    std::shared_ptr<ApiClient> client_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
extern const NotifierProvider<ConversationsNotifier> conversationsProvider;

}  // namespace pelvaro
