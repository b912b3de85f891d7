/*
 * Holds the friend list, the sent and received requests and the notifications as observable state.
 * The three HTTP holders start as loading, and their refresh() replaces the state with data or an
 * error; adding, removing or answering a request edits the loaded list locally instead of fetching
 * it again. The notification holder listens to repository signals and passes counts on to the home
 * controller. FriendNotice::refresh loads the overview counts first and then refreshes the three
 * HTTP holders, whether or not the overview succeeded.
 */
#include "social/friends/friend_holders.h"

#include "core/structured_logger.h"
#include "services/network_providers.h"
#include "shell/home_state.h"
#include "social/friends/social_json.h"

namespace pelvaro {

FriendHttpController::FriendHttpController(std::shared_ptr<FriendHttpRepository> repo)
    : Notifier(AsyncValue<FriendListPage>::loading()), repo_(std::move(repo)) {}

// done runs after success, failure and even disposal, and carries no result; callers that need the
// outcome must look at the state.
void FriendHttpController::refresh(std::function<void()> done) {
    std::weak_ptr<bool> alive = alive_;
    repo_->getFriends([this, alive, done](SocialReply<FriendListPage> r) {
        if (!alive.expired()) {
            // Written only on success, so the last good page remains after the state turns into an
            // error.
            if (r.ok()) lastLoaded_ = *r.value;
            setState(r.ok() ? AsyncValue<FriendListPage>::data(*r.value) : AsyncValue<FriendListPage>::error(r.error));
        }
        if (done) done();
    });
}

// done gets an empty string on success, else the error text. A failure also replaces the list in
// the state with the error. After a success the list is fetched again and done waits for that
// reply, but still gets an empty string if the fetch fails, because the removal itself went
// through.
void FriendHttpController::removeFriend(const QString& userId, std::function<void(QString)> done) {
    std::weak_ptr<bool> alive = alive_;
    repo_->removeFriend(userId, [this, alive, done](SocialReply<Done> r) {
        if (!r.ok()) {
            if (!alive.expired()) setState(AsyncValue<FriendListPage>::error(r.error));
            if (done) done(r.error);
            return;
        }
        // The server has already removed the friend, so this is reported as success; refresh() is
        // skipped because it would use members of a disposed holder.
        if (alive.expired()) {
            if (done) done(QString());
            return;
        }
        refresh([done] {
            if (done) done(QString());
        });
    });
}

void FriendHttpController::dispose() {
    // Expires the token in pending replies: they no longer set state, though their done callbacks
    // still run.
    alive_.reset();
    Notifier::dispose();
}

using RequestList = AsyncValue<QList<FriendRequest>>;

SentFriendRequestHttpController::SentFriendRequestHttpController(std::shared_ptr<FriendHttpRepository> repo)
    : Notifier(RequestList::loading()), repo_(std::move(repo)) {}

// The reply replaces the whole list, so an entry put in by addSent stays only if the server
// returns it too.
void SentFriendRequestHttpController::refresh() {
    std::weak_ptr<bool> alive = alive_;
    repo_->getSentRequests(20, std::nullopt, [this, alive](SocialReply<QList<FriendRequest>> r) {
        if (alive.expired()) return;
        setState(r.ok() ? RequestList::data(*r.value) : RequestList::error(r.error));
    });
}

void SentFriendRequestHttpController::addSent(const FriendRequest& request) {
    // With no list loaded there is nothing to extend; a list of just this request would look like
    // the complete one.
    if (!state().hasValue()) return;
    QList<FriendRequest> list = state().value();
    list.prepend(request);
    setState(RequestList::data(list));
}

void SentFriendRequestHttpController::removeSent(const QString& requestId) {
    if (!state().hasValue()) return;
    QList<FriendRequest> list = state().value();
    // Removes every entry with this id, which matters because addSent does not check for
    // duplicates. An unknown id leaves the list as it was.
    list.removeIf([&](const FriendRequest& r) { return r.request_id == requestId; });
    setState(RequestList::data(list));
}

void SentFriendRequestHttpController::dispose() {
    alive_.reset();
    Notifier::dispose();
}

ReceivedFriendRequestHttpController::ReceivedFriendRequestHttpController(std::shared_ptr<FriendHttpRepository> repo)
    : Notifier(RequestList::loading()), repo_(std::move(repo)) {}

void ReceivedFriendRequestHttpController::refresh() {
    std::weak_ptr<bool> alive = alive_;
    repo_->getReceivedRequests(std::nullopt, [this, alive](SocialReply<QList<FriendRequest>> r) {
        if (alive.expired()) return;
        setState(r.ok() ? RequestList::data(*r.value) : RequestList::error(r.error));
    });
}

// The request leaves the list only once the server has accepted the answer. On failure the list
// stays and the error goes to done alone, unlike removeFriend, which also puts it into the state.
void ReceivedFriendRequestHttpController::respond(const QString& requestId, const QString& action,
                                                  std::function<void(QString)> done) {
    std::weak_ptr<bool> alive = alive_;
    repo_->respondToRequest(requestId, action, [this, alive, requestId, done](SocialReply<Done> r) {
        if (!alive.expired() && r.ok() && state().hasValue()) {
            // Read when the reply arrives, not when the answer was sent, so a refresh that
            // finished in between is not undone.
            QList<FriendRequest> list = state().value();
            list.removeIf([&](const FriendRequest& q) { return q.request_id == requestId; });
            setState(RequestList::data(list));
        }
        if (done) done(r.ok() ? QString() : r.error);
    });
}

void ReceivedFriendRequestHttpController::dispose() {
    alive_.reset();
    Notifier::dispose();
}

// Creating a holder sends no request; it stays loading until refresh() is called on it, as
// FriendNotice::refresh does.
const NotifierProvider<FriendHttpController> friendHttpControllerProvider{
    "friendHttpControllerProvider",
    [](Ref& ref) { return std::make_unique<FriendHttpController>(ref.read(friendHttpRepositoryProvider)); }};
const NotifierProvider<SentFriendRequestHttpController> sentFriendRequestsProvider{
    "sentFriendRequestsProvider",
    [](Ref& ref) { return std::make_unique<SentFriendRequestHttpController>(ref.read(friendHttpRepositoryProvider)); }};
const NotifierProvider<ReceivedFriendRequestHttpController> receivedFriendRequestsProvider{
    "receivedFriendRequestsProvider", [](Ref& ref) {
        return std::make_unique<ReceivedFriendRequestHttpController>(ref.read(friendHttpRepositoryProvider));
    }};

NotificationsNotifier::NotificationsNotifier(ProviderContainer& container, std::shared_ptr<FriendRepository> repo)
    : Notifier(AsyncValue<QList<UserNotification>>::loading()), container_(container), repo_(std::move(repo)) {
    // context_ is the receiver of both connections, which lets dispose() cut them together without
    // a handle for each.
    QObject::connect(repo_.get(), &FriendRepository::notificationsListed, &context_,
                     [this](const QList<UserNotification>& list) {
                         if (!isDisposed()) setState(AsyncValue<QList<UserNotification>>::data(list));
                     });
    QObject::connect(repo_.get(), &FriendRepository::notificationEvent, &context_, [this](const Json& event) {
        if (!isDisposed()) count(event);
    });
}

// Adds one event to the home counters. With 2 received requests, "friend_request_received" passes
// 3 for that counter and nullopt for the rest. Every other kind, a missing one included, adds one
// to the unread notifications.
void NotificationsNotifier::count(const Json& event) {
    QString kind;
    try {
        kind = strictjson::text(event, {"event"}).value_or(QString());
    } catch (const std::exception& e) {
        // An event whose kind cannot be read is logged and changes no counter. The exception must
        // end here, since Qt does not support exceptions leaving a slot.
        return consolePrint(QStringLiteral("🔔 [NotificationsNotifier] dropped an event: ") + QString::fromUtf8(e.what()));
    }
    auto& home = container_.notifier(homeControllerProvider);
    const HomeState now = home.state();
    if (kind == QLatin1String("friend_request_received"))
        home.updateCounters(std::nullopt, std::nullopt, std::nullopt, now.friendRequestsReceivedCount + 1);
    else
        home.updateCounters(now.unreadNotificationsCount + 1, std::nullopt, std::nullopt, std::nullopt);
}

void NotificationsNotifier::dispose() {
    // The null arguments match any signal and any slot, but only for this context, so other
    // listeners of the repository stay connected.
    QObject::disconnect(repo_.get(), nullptr, &context_, nullptr);
    Notifier::dispose();
}

const NotifierProvider<NotificationsNotifier> notificationsProvider{"notificationsProvider", [](Ref& ref) {
    return std::make_unique<NotificationsNotifier>(ref.container(), ref.read(friendRepositoryProvider));
}};

namespace FriendNotice {

void applyOverview(ProviderContainer& container, const Json& data) {
    using strictjson::integer;
    // Every count is read before any is set, so one bad count changes none.
    auto unread = integer(data, {"unread_notifications_count"});
    // A substitute, not a sum: it is read only when the first count is absent. A present 0 is
    // kept, even if there are 3 announcements.
    if (!unread) unread = integer(data, {"unread_system_announcement_count"});
    const auto online = integer(data, {"friends_online_count"});
    const auto messages = integer(data, {"unread_messages_count"});
    const auto requests = integer(data, {"friend_requests_received_count"});
    // An absent count stays absent instead of becoming 0. Others are clamped before the cast: -3
    // becomes 0 and 5,000,000,000 becomes 1,000,000,000, which fits a 32-bit int.
    auto toInt = [](std::optional<qint64> v) -> std::optional<int> {
        if (!v) return std::nullopt;
        return int(std::clamp<qint64>(*v, 0, 1'000'000'000));
    };
    container.notifier(homeControllerProvider).updateCounters(toInt(unread), toInt(online), toInt(messages), toInt(requests));
}

void refresh(ProviderContainer& container, std::function<void()> done, const QString& errorLine) {
    consolePrint(QStringLiteral("🔔 [FriendNotice] Refreshing overview and lists (route-agnostic)"));
    auto client = container.read(apiClientProvider);
    ProviderContainer* c = &container;
    // The callback holds the container as a plain pointer and takes a living client as the sign
    // that it may be used. Once the client is gone, nothing below runs, not even done.
    std::weak_ptr<ApiClient> weak = client;
    const QString failed = errorLine.isEmpty() ? QStringLiteral("🔔 [FriendNotice] Overview load error: ") : errorLine;
    client->get("/api/friends/overview", [c, weak, done, failed](const ApiOutcome& outcome) {
        if (weak.expired()) return;
        try {
            // Thrown so that a failed request and a bad count end in the same catch and print one
            // line with the same prefix.
            if (!outcome.ok()) throw std::runtime_error(clientFailureText(outcome.error()).toStdString());
            const Json& body = outcome.response().data;
            socialDebug(QStringLiteral("🔔 [FriendNotice] Overview response: "), body);
            // A reply without a data object leaves the counters unchanged and is not reported as
            // an error.
            if (body.is_object() && body.contains("data") && body["data"].is_object()) applyOverview(*c, body["data"]);
        } catch (const std::exception& e) {
            consolePrint(failed + QString::fromUtf8(e.what()));
        }
        // Placed after the catch so the lists are requested even when the overview failed. done
        // follows once the three refreshes have been started; it does not wait for their replies.
        c->notifier(receivedFriendRequestsProvider).refresh();
        c->notifier(sentFriendRequestsProvider).refresh();
        c->notifier(friendHttpControllerProvider).refresh();
        if (done) done();
    });
}

}  // namespace FriendNotice

}  // namespace pelvaro
