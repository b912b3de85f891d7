#pragma once

#include "core/provider_container.h"
#include "social/friends/friend_repository.h"
#include "social/friends/friend_socket_repository.h"

#include <QObject>

namespace pelvaro {

// The app-wide lists the friends screens show; each reload replaces its state.
class FriendHttpController : public Notifier<AsyncValue<FriendListPage>> {
public:
    explicit FriendHttpController(std::shared_ptr<FriendHttpRepository> repo);
    // `done` runs once the list's new state is set.
    void refresh(std::function<void()> done = {});
    // Removes the friend, then reloads the list. A failed removal sets the error
    // state and reaches `done` as its text (empty when it went through).
    void removeFriend(const QString& userId, std::function<void(QString error)> done);
    // The last list the server gave, kept while a later refresh fails.
    const FriendListPage* lastLoaded() const { return lastLoaded_ ? &*lastLoaded_ : nullptr; }
    void dispose() override;

private:
    std::shared_ptr<FriendHttpRepository> repo_;
    std::optional<FriendListPage> lastLoaded_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class SentFriendRequestHttpController : public Notifier<AsyncValue<QList<FriendRequest>>> {
public:
    explicit SentFriendRequestHttpController(std::shared_ptr<FriendHttpRepository> repo);
    void refresh();
    // A request the add-friend dialog just sent goes first; only while the list holds data.
    void addSent(const FriendRequest& request);
    void removeSent(const QString& requestId);
    void dispose() override;

private:
    std::shared_ptr<FriendHttpRepository> repo_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ReceivedFriendRequestHttpController : public Notifier<AsyncValue<QList<FriendRequest>>> {
public:
    explicit ReceivedFriendRequestHttpController(std::shared_ptr<FriendHttpRepository> repo);
    void refresh();
    // done(error): empty when the answer went through; only then may callers follow it up.
    void respond(const QString& requestId, const QString& action, std::function<void(QString error)> done);
    void dispose() override;

private:
    std::shared_ptr<FriendHttpRepository> repo_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const NotifierProvider<FriendHttpController> friendHttpControllerProvider;
extern const NotifierProvider<SentFriendRequestHttpController> sentFriendRequestsProvider;
extern const NotifierProvider<ReceivedFriendRequestHttpController> receivedFriendRequestsProvider;

// The notification list the socket last sent, and the home counters raised by
// each notification event: a friend request on the requests badge, anything
// else on the notifications badge.
class NotificationsNotifier : public Notifier<AsyncValue<QList<UserNotification>>> {
public:
    NotificationsNotifier(ProviderContainer& container, std::shared_ptr<FriendRepository> repo);
    void dispose() override;

private:
    void count(const Json& event);
    ProviderContainer& container_;
    std::shared_ptr<FriendRepository> repo_;
    QObject context_;
};
extern const NotifierProvider<NotificationsNotifier> notificationsProvider;

// The friends overview refresh: the four home counters from the server, then the three lists.
namespace FriendNotice {
// `errorLine` starts the console line of a failed overview (the caller's own tag).
void refresh(ProviderContainer& container, std::function<void()> done = {}, const QString& errorLine = {});
// Reads the four overview counts into the home state; throws JsonTypeError on a mistyped count.
void applyOverview(ProviderContainer& container, const Json& data);
}  // namespace FriendNotice

}  // namespace pelvaro
