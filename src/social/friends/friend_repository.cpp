/*
 * Runs the friends REST calls and turns each answer into one SocialReply. A public method logs
 * what it asks for, builds the request with request() and passes it to call(), along with the
 * wording for failures, whether "data" is needed and a reader for the body. call() sends it,
 * checks the envelope with succeeded(), runs the reader and hands the result to the callback. The
 * calls share only the client, so ordering them, such as a reload after a removal, is up to the
 * caller.
 */
#include "social/friends/friend_repository.h"

#include "core/structured_logger.h"
#include "services/network_providers.h"
#include "social/friends/social_json.h"

namespace pelvaro {

namespace {
const QString kTag = QStringLiteral("🔍 [FriendHttpRepository] ");

// "success" must be the boolean true; a 1 or the string "true" counts as a failure. needsData asks
// only that "data" is there and not null: {"success": true, "data": []} passes, so a reader must
// still check the kind itself.
bool succeeded(const Json& body, bool needsData) {
    if (!body.is_object()) return false;
    const auto it = body.find("success");
    if (it == body.end() || !it->is_boolean() || !it->get<bool>()) return false;
    if (!needsData) return true;
    const auto d = body.find("data");
    return d != body.end() && !d->is_null();
}

// Relies on succeeded(body, true) having passed, because indexing a const Json by a key it lacks
// is undefined. A missing or null "requests" is an empty list, but one bad element throws and
// fails the whole list.
QList<FriendRequest> requestsOf(const Json& body) {
    QList<FriendRequest> out;
    const Json& data = body["data"];
    if (!data.is_object()) throw JsonTypeError("\"data\" is not an object");
    const auto it = data.find("requests");
    if (it == data.end() || it->is_null()) return out;
    if (!it->is_array()) throw JsonTypeError("\"requests\" is not a list");
    for (const auto& r : *it) {
        if (!r.is_object()) throw JsonTypeError("a request is not an object");
        out.append(FriendRequest::fromJson(r));
    }
    return out;
}

// A body left out stays std::nullopt, which is distinct from sending an empty JSON object.
ApiRequestPtr request(const char* method, const QString& path, QList<QPair<QString, QString>> query = {},
                      std::optional<Json> body = std::nullopt) {
    auto r = ApiClient::makeRequest(method, path);
    r->query = std::move(query);
    r->body = std::move(body);
    return r;
}
}  // namespace

// Three kinds of failure end in reply.error: the client's own, a body refused by succeeded(), and
// an exception from `read`. In each of them value stays unset, which is what ok() tests. The reply
// handler captures copies and uses no member, so it does not itself depend on this repository
// still existing.
template <class T>
void FriendHttpRepository::call(ApiRequestPtr req, const char* action, const char* failureText, bool needsData,
                                std::function<T(const Json& body)> read, Cb<T> done) {
    const QString actionText = QString::fromUtf8(action);
    const QString failure = QString::fromUtf8(failureText);
    client_->send(req, [=](const ApiOutcome& outcome) {
        SocialReply<T> reply;
        if (!outcome.ok()) {
            reply.error = clientFailureText(outcome.error());
        } else {
            const Json& body = outcome.response().data;
            socialDebug(kTag + QStringLiteral("Response: "), body);
            if (!succeeded(body, needsData)) {
                // A string error is used as it is and anything else is dumped as JSON. With no
                // "error" key the text ends in "null", for example "Exception: Failed to get
                // friends: null".
                const Json err = body.is_object() && body.contains("error") ? body["error"] : Json(nullptr);
                const QString errText = err.is_string() ? QString::fromStdString(err.get<std::string>())
                                                        : QString::fromStdString(err.dump());
                reply.error = QStringLiteral("Exception: ") + failure + errText;
            } else {
                // Readers report a wrong shape by throwing. Without this catch the exception would
                // leave through the client's callback and `done` would not run.
                try {
                    reply.value = read(body);
                } catch (const std::exception& e) {
                    reply.error = QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
                }
            }
        }
        if (!reply.ok()) consolePrint(kTag + QStringLiteral("Error ") + actionText + QStringLiteral(": ") + reply.error);
        // Called outside the try block, so an exception thrown by the caller's callback is not
        // reported as a failed read.
        done(std::move(reply));
    });
}

// Asks for the first 20 friends only; a longer list shows up as hasMore in the page, not as
// further requests.
void FriendHttpRepository::getFriends(Cb<FriendListPage> done) {
    consolePrint(kTag + QStringLiteral("Requesting friends list: page=1, limit=20"));
    call<FriendListPage>(request("GET", "/api/friends/list", {{"page", "1"}, {"limit", "20"}}), "getting friends",
                         "Failed to get friends: ", true,
                         [](const Json& b) { return FriendListPage::fromRestData(b["data"]); }, std::move(done));
}

void FriendHttpRepository::getSentRequests(int limit, const std::optional<QString>& status,
                                           Cb<QList<FriendRequest>> done) {
    QList<QPair<QString, QString>> q{{"page", "1"}, {"limit", QString::number(limit)}};
    // An unset status leaves the filter out of the query altogether, which differs from sending an
    // empty one. The limit above is sent without a range check.
    if (status) q.append({"status", *status});
    consolePrint(kTag + QStringLiteral("Requesting sent friend requests: limit=%1").arg(limit));
    call<QList<FriendRequest>>(request("GET", "/api/friends/requests/sent", q), "getting sent friend requests",
                               "Failed to get sent friend requests: ", true, requestsOf, std::move(done));
}

void FriendHttpRepository::getReceivedRequests(const std::optional<QString>& status, Cb<QList<FriendRequest>> done) {
    // The page size is fixed at 20 here, whereas getSentRequests lets its caller choose.
    QList<QPair<QString, QString>> q{{"page", "1"}, {"limit", "20"}};
    if (status) q.append({"status", *status});
    consolePrint(kTag + QStringLiteral("Requesting received friend requests"));
    call<QList<FriendRequest>>(request("GET", "/api/friends/requests/received", q),
                               "getting received friend requests", "Failed to get received friend requests: ", true,
                               requestsOf, std::move(done));
}

// needsData is false, so an ok reply may have no "data" at all; the caller has to check for it
// before reading the new request's id.
void FriendHttpRepository::sendFriendRequest(const QString& toUserId, Cb<Json> done) {
    consolePrint(kTag + QStringLiteral("Sending friend request to: ") + toUserId);
    call<Json>(request("POST", "/api/friends/request", {}, Json{{"to_user_id", toUserId.toStdString()}}),
               "sending friend request", "Failed to send friend request: ", false, [](const Json& b) { return b; },
               std::move(done));
}

// The reader ignores the body and returns Done{}, so ok() is the whole answer. The other calls
// that reply with Done work the same way.
void FriendHttpRepository::cancelRequest(const QString& requestId, Cb<Done> done) {
    consolePrint(kTag + QStringLiteral("Cancelling friend request: ") + requestId);
    call<Done>(request("DELETE", "/api/friends/requests/" + pathSegment(requestId)), "cancelling friend request",
               "Failed to cancel friend request: ", false, [](const Json&) { return Done{}; }, std::move(done));
}

// The action text is passed on unchecked, so a wrong word comes back only as the server's refusal.
void FriendHttpRepository::respondToRequest(const QString& requestId, const QString& action, Cb<Done> done) {
    consolePrint(kTag + QStringLiteral("Responding to friend request: ") + requestId + ", action=" + action);
    call<Done>(request("POST", "/api/friends/respond", {},
                       Json{{"request_id", requestId.toStdString()}, {"action", action.toStdString()}}),
               "responding to friend request", "Failed to respond to friend request: ", false,
               [](const Json&) { return Done{}; }, std::move(done));
}

// Blocking and unblocking share one path; the method decides, POST to set the block and DELETE to
// lift it.
void FriendHttpRepository::blockUser(const QString& userId, Cb<Done> done) {
    consolePrint(kTag + QStringLiteral("Blocking user: ") + userId);
    call<Done>(request("POST", "/api/friends/" + pathSegment(userId) + "/block"), "blocking user",
               "Failed to block user: ", false, [](const Json&) { return Done{}; }, std::move(done));
}

void FriendHttpRepository::unblockUser(const QString& userId, Cb<Done> done) {
    consolePrint(kTag + QStringLiteral("Unblocking user: ") + userId);
    call<Done>(request("DELETE", "/api/friends/" + pathSegment(userId) + "/block"), "unblocking user",
               "Failed to unblock user: ", false, [](const Json&) { return Done{}; }, std::move(done));
}

void FriendHttpRepository::searchUsers(const QString& query, Cb<QList<Json>> done) {
    // Logs the length of the query and not its text, so what the user typed stays out of this
    // line.
    consolePrint(kTag + QStringLiteral("Searching users: <%1 chars>").arg(query.size()));
    call<QList<Json>>(request("GET", "/api/friends/search", {{"q", query}, {"page", "1"}, {"limit", "20"}}),
                      "searching users", "Failed to search users: ", true,
                      [](const Json& b) {
                          QList<Json> out;
                          const Json& data = b["data"];
                          if (!data.is_object()) throw JsonTypeError("\"data\" is not an object");
                          const auto it = data.find("users");
                          if (it == data.end() || it->is_null()) return out;
                          if (!it->is_array()) throw JsonTypeError("\"users\" is not a list");
                          for (const auto& u : *it) {
                              if (!u.is_object()) throw JsonTypeError("a user is not an object");
                              // Rows stay raw Json and are checked only for being objects, so the
                              // caller must check each field it reads.
                              out.append(u);
                          }
                          return out;
                      },
                      std::move(done));
}

// The reply carries no updated list, so a caller showing friends has to reload after success.
void FriendHttpRepository::removeFriend(const QString& userId, Cb<Done> done) {
    consolePrint(kTag + QStringLiteral("Removing friend: ") + userId);
    call<Done>(request("DELETE", "/api/friends/" + pathSegment(userId)), "removing friend",
               "Failed to remove friend: ", false, [](const Json&) { return Done{}; }, std::move(done));
}

// The client from apiClientProvider goes in through the constructor and is held by shared_ptr, so
// it lives at least as long as the repository.
const Provider<FriendHttpRepository> friendHttpRepositoryProvider{
    "friendHttpRepositoryProvider",
    [](Ref& ref) { return std::make_shared<FriendHttpRepository>(ref.read(apiClientProvider)); }};

}  // namespace pelvaro
