#pragma once

#include "core/provider_container.h"
#include "services/http_client.h"
#include "social/friends/friend_models.h"

#include <functional>

namespace pelvaro {

// One answer of a social REST call: the value, or the failure's text
// ("Exception: " + message for our own refusals, the client's words otherwise).
template <class T>
struct SocialReply {
    std::optional<T> value;
    QString error;
    bool ok() const { return value.has_value(); }
};
struct Done {};

// The friends REST API. Stateless; every reply completes on the event loop.
class FriendHttpRepository {
public:
    explicit FriendHttpRepository(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

    template <class T>
    using Cb = std::function<void(SocialReply<T>)>;

    void getFriends(Cb<FriendListPage> done);
    void getSentRequests(int limit, const std::optional<QString>& status, Cb<QList<FriendRequest>> done);
    void getReceivedRequests(const std::optional<QString>& status, Cb<QList<FriendRequest>> done);
    // The whole reply object; the caller reads "data"."request_id".
    void sendFriendRequest(const QString& toUserId, Cb<Json> done);
    void cancelRequest(const QString& requestId, Cb<Done> done);
    void respondToRequest(const QString& requestId, const QString& action, Cb<Done> done);
    void blockUser(const QString& userId, Cb<Done> done);
    void unblockUser(const QString& userId, Cb<Done> done);
    void searchUsers(const QString& query, Cb<QList<Json>> done);
    void removeFriend(const QString& userId, Cb<Done> done);

private:
    template <class T>
    void call(ApiRequestPtr request, const char* action, const char* failureText, bool needsData,
              std::function<T(const Json& body)> read, Cb<T> done);
    std::shared_ptr<ApiClient> client_;
};
extern const Provider<FriendHttpRepository> friendHttpRepositoryProvider;

}  // namespace pelvaro
