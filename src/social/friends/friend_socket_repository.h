#pragma once

// The socket side of friends and direct chat: one repository per app, on every
// message the socket forwards; what it learns leaves as signals.

#include "core/provider_container.h"
#include "services/http_client.h"
#include "services/ws_repo.h"
#include "social/friends/chat/chat_models.h"
#include "social/friends/conversations.h"
#include "social/friends/friend_models.h"

#include <QObject>
#include <QPointer>

namespace pelvaro {

class FriendRepository : public QObject {
    Q_OBJECT
public:
    explicit FriendRepository(WsRepo* ws, std::shared_ptr<ApiClient> client = {}, QObject* parent = nullptr);
    WsRepo* ws() const { return ws_; }
    const QList<ChatMessage>& messageCache() const { return cache_; }
    const QList<FriendRequest>& receivedRequests() const { return received_; }

    // Each returns whether a connected socket took the frame.
    bool sendMessage(const QString& toUserId, const QString& text, const QString& type);
    bool sendReadUpTo(const QString& conversationId, qint64 index);
    bool markMessagesRead(const QString& conversationUserId, const QStringList& ids);
    bool respondToFriendRequest(const QString& requestId, const QString& action);

    // The friends list over REST, delivered as a "friends_list_get" would be; failures are only logged.
    void fetchFriendsViaRest();
    void fetchFriendRequestsViaRest();

    // Handles one socket message (what WsRepo forwards). A message it cannot
    // read is logged and dropped; the next one is handled as usual.
    void handle(const Json& message);

signals:
    void messagesChanged(const QList<pelvaro::ChatMessage>& cache);
    void messageAck(const QString& conversationId);
    void readSummary(const pelvaro::Json& summary);
    void notificationsListed(const QList<pelvaro::UserNotification>& list);
    // One notification event: a "notification"'s data, or {"event": "friend_request_received", "data"}.
    void notificationEvent(const pelvaro::Json& event);
    void friendsListed(const pelvaro::FriendListPage& page);
    // Received, then sent.
    void friendRequestsChanged(const QList<pelvaro::FriendRequest>& requests);
    void receivedRequestsChanged(const QList<pelvaro::FriendRequest>& requests);
    void sentRequestsChanged(const QList<pelvaro::FriendRequest>& requests);
    void conversationsListed(const QList<pelvaro::Conversation>& list);
    void searchResults(const QList<pelvaro::Json>& rows);

private:
    bool send(const Json& frame);
    void append(const ChatMessage& message);
    // False when the event is none of the friends events.
    bool handleFriendEvent(const QString& event, const Json& message);
    // The direct-chat events.
    void handleChatEvent(const QString& event, const Json& message);

    QPointer<WsRepo> ws_;
    std::shared_ptr<ApiClient> client_;
    QList<ChatMessage> cache_;
    QList<FriendRequest> received_;
    QList<FriendRequest> sent_;
};
extern const Provider<FriendRepository> friendRepositoryProvider;

// The friends tab's socket answer to a request.
class RespondFriendRequestUseCase {
public:
    explicit RespondFriendRequestUseCase(std::shared_ptr<FriendRepository> repo) : repo_(std::move(repo)) {}
    bool call(const QString& requestId, const QString& action) { return repo_->respondToFriendRequest(requestId, action); }

private:
    std::shared_ptr<FriendRepository> repo_;
};

// The friends list through the socket repository's path (limit 50).
class FetchFriendsUseCase {
public:
    explicit FetchFriendsUseCase(std::shared_ptr<FriendRepository> repo) : repo_(std::move(repo)) {}
    void call() { repo_->fetchFriendsViaRest(); }

private:
    std::shared_ptr<FriendRepository> repo_;
};

extern const Provider<RespondFriendRequestUseCase> respondFriendRequestUseCaseProvider;
extern const Provider<FetchFriendsUseCase> fetchFriendsUseCaseProvider;

}  // namespace pelvaro
