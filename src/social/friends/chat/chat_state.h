#pragma once

// Direct chat over the socket and the REST history: the chat events of the
// socket repository and its message cache, one history and one live session per conversation, the
// open conversation, the mini chat slot and the two background counters.

#include "core/provider_container.h"
#include "services/http_client.h"
#include "services/ws_repo.h"
#include "social/friends/chat/chat_models.h"
#include "social/friends/friend_socket_repository.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace pelvaro {

// The REST calls of direct chat.
class ChatHistoryApi {
public:
    explicit ChatHistoryApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // done(list, error): the history in the reply's order, else the failure's text.
    void getMessages(const QString& key, std::function<void(std::optional<QList<ChatMessage>>, QString)> done);
    void markMessagesRead(const QString& key, const QStringList& ids, std::function<void(bool ok)> done = {});

private:
    std::shared_ptr<ApiClient> client_;
};
extern const Provider<ChatHistoryApi> chatHistoryApiProvider;

// "/api/chat/conversations/" + the key as one encoded segment + "/messages".
QString conversationMessagesPath(const QString& key);

using ChatList = AsyncValue<QList<ChatMessage>>;

class ChatHistoryNotifier : public Notifier<ChatList> {
public:
    ChatHistoryNotifier(ProviderContainer& container, std::shared_ptr<ChatHistoryApi> api);
    void load(const QString& key);
    // Lowers the local counters first, then tells the server; never fails.
    void markReadOnServer(const QStringList& ids);
    void dispose() override;

private:
    ProviderContainer& container_;
    std::shared_ptr<ChatHistoryApi> api_;
    std::optional<QString> loadedKey_;
    quint64 generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
extern const Family<NotifierProvider<ChatHistoryNotifier>, QString> chatHistoryProvider;

// How the chat reaches the socket in this container; tests hand in their own.
struct ChatWiring {
    std::function<WsRepo*()> ws;
    // One connect attempt; done runs when it ended either way.
    std::function<void(std::function<void()> done)> ensureConnected;
};
extern const Provider<ChatWiring> chatWiringProvider;

// The live messages of every conversation, as the repository last emitted them.
class ChatSessionNotifier : public Notifier<ChatList> {
public:
    ChatSessionNotifier(ProviderContainer& container, QString key, std::shared_ptr<FriendRepository> repo);
    ~ChatSessionNotifier() override;
    const QString& key() const { return key_; }

    // Sends only on a connected socket, after one connect attempt when needed;
    // done(error) with an empty error once the frame left.
    void send(const QString& toUserId, const QString& text, const QString& type,
              std::function<void(QString error)> done = {});
    void markRead(const QString& key, const QStringList& ids);
    void sendReadUpTo(const QString& key, qint64 index);
    void dispose() override;

private:
    void onList(const QList<ChatMessage>& list);
    ProviderContainer& container_;
    QString key_;
    std::shared_ptr<FriendRepository> repo_;
    QSet<QString> markedIds_;
    QObject context_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
extern const Family<NotifierProvider<ChatSessionNotifier>, QString> chatSessionProvider;

// The key of the conversation whose sheet is open.
extern const StateProvider<std::optional<QString>> activeConversationKeyProvider;
// The message the mini chat panel shows.
extern const StateProvider<std::optional<ChatMessage>> miniChatMessageProvider;

// Sets the home's unread messages from each read summary and reloads the conversations.
class UnreadSummaryNotifier : public Notifier<Json> {
public:
    UnreadSummaryNotifier(ProviderContainer& container, std::shared_ptr<FriendRepository> repo);
    void dispose() override;

private:
    ProviderContainer& container_;
    std::shared_ptr<FriendRepository> repo_;
    QObject context_;
};
extern const NotifierProvider<UnreadSummaryNotifier> unreadSummaryProvider;

// Logs the acknowledgements of one's own messages. It leaves the badge alone:
// an own message is no unread one (the server's summary keeps the count).
class MessageAckController : public QObject {
    Q_OBJECT
public:
    MessageAckController(std::shared_ptr<FriendRepository> repo, QObject* parent = nullptr);
    int acknowledged() const { return acknowledged_; }

private:
    std::shared_ptr<FriendRepository> repo_;
    int acknowledged_ = 0;
};
extern const Provider<MessageAckController> messageAckControllerProvider;

// The signed-in user's id and name, empty while none.
QString chatUserId(ProviderContainer& container);
QString chatUserName(ProviderContainer& container);

}  // namespace pelvaro
