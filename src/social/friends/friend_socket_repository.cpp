/*
 * Translates friends events from the WebSocket into Qt signals. handle() takes each socket
 * message, offers it to handleFriendEvent and, when that returns false, to handleChatEvent; an
 * exception on the way drops that one event with a log line. fetchFriendsViaRest feeds its reply
 * into handleFriendEvent as if it were a friends_list_get event, so both sources end in the same
 * signal. The received requests, sent requests and message cache persist between events, and each
 * is replaced before the signal that carries it.
 */
#include "social/friends/friend_socket_repository.h"

#include "core/structured_logger.h"
#include "services/network_providers.h"
#include "social/friends/social_json.h"

namespace pelvaro {

using namespace strictjson;

namespace {

const QString kTag = QStringLiteral("🔍 [FriendRepository] ");

// Unset is kept apart from false. Tests written as `!= true` treat a missing flag as a failure,
// while the "notification" branch refuses only an explicit false.
std::optional<bool> successOf(const Json& m) { return flag(m, {"success"}); }

// "data" when present; a value of another kind than an object is a type error.
const Json* objectData(const Json& m) {
    // The returned pointer leads into m, so it must not be used after the message is gone.
    const auto it = m.find("data");
    if (it == m.end() || it->is_null()) return nullptr;
    if (!it->is_object()) throw JsonTypeError("\"data\" is not an object");
    return &*it;
}

// A missing message gives the text "null", the same as a null one dumps to, so the log line reads
// alike in both cases.
QString messageText(const Json& m) {
    const auto it = m.find("message");
    if (it == m.end()) return QStringLiteral("null");
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

void replyFailed(const char* what, const Json& m) { consolePrint(kTag + QString::fromUtf8(what) + messageText(m)); }

// Each element of a list (a missing or null one is empty) read by `read`.
template <class T, class Read>
QList<T> listOf(const Json& object, const char* key, Read read) {
    QList<T> out;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return out;
    if (!it->is_array()) throw JsonTypeError(std::string("\"") + key + "\" is not a list");
    for (const auto& e : *it) {
        // One bad element fails the whole list here, unlike in requestsSkippingBad.
        if (!e.is_object()) throw JsonTypeError(std::string("an element of \"") + key + "\" is not an object");
        out.append(read(e));
    }
    return out;
}

// A request list whose bad elements are skipped one by one.
QList<FriendRequest> requestsSkippingBad(const Json& list, const char* what) {
    QList<FriendRequest> out;
    if (list.is_null()) return out;
    if (!list.is_array()) throw JsonTypeError("a request list is not a list");
    for (const auto& e : list) {
        // The try sits inside the loop, so of three requests with a bad second one, two are
        // returned and one line is logged. A value that is not a list at all still throws to the
        // caller.
        try {
            if (!e.is_object()) throw JsonTypeError("a request is not an object");
            out.append(FriendRequest::fromJson(e));
        } catch (const std::exception& error) {
            consolePrint(kTag + QString::fromUtf8(what) + QString::fromUtf8(error.what()));
        }
    }
    return out;
}

}  // namespace

FriendRepository::FriendRepository(WsRepo* ws, std::shared_ptr<ApiClient> client, QObject* parent)
    : QObject(parent), ws_(ws), client_(std::move(client)) {
    // Without a socket nothing is connected and send() returns false. Passing `this` as the
    // context ends the connection when this object is destroyed, so the lambda cannot run on a
    // dead repository.
    if (ws_) connect(ws_, &WsRepo::message, this, [this](const Json& m) { handle(m); });
}

// False means the frame was dropped, not queued, so the caller has to try again itself. True means
// only that it was handed to the socket, not that the server accepted it.
bool FriendRepository::send(const Json& frame) {
    if (!ws_ || !ws_->isConnected()) return false;
    ws_->send(frame);
    return true;
}

bool FriendRepository::respondToFriendRequest(const QString& requestId, const QString& action) {
    return send(Json{{"event", "friend_request_respond"},
                     {"data", {{"request_id", requestId.toStdString()}, {"action", action.toStdString()}}}});
}

void FriendRepository::fetchFriendsViaRest() {
    consolePrint(kTag + QStringLiteral("Fetching friends via REST API..."));
    if (!client_) return;
    // The reply can arrive after this object is destroyed. QPointer then reads as null, so the
    // check must stay the first thing in the callback.
    QPointer<FriendRepository> self(this);
    client_->get(
        QStringLiteral("/api/friends/list"),
        [self](const ApiOutcome& outcome) {
            if (!self) return;
            if (!outcome.ok())
                return consolePrint(QStringLiteral("❌ [FriendRepository] REST getFriends failed: ") +
                                    clientFailureText(outcome.error()));
            const Json& body = outcome.response().data;
            // The is_object test has to come first, as the key lookups after it need an object. A
            // missing "success" compares unequal to true and so counts as a failure.
            if (!body.is_object() || successOf(body) != true || !body.contains("data") || body["data"].is_null())
                return consolePrint(QStringLiteral("❌ [FriendRepository] REST getFriends failed: ") +
                                    QString::fromStdString(body.dump()));
            // This call does not pass through handle(), so its catch does not apply and a mistyped
            // friend has to be caught here.
            try {
                self->handleFriendEvent(QStringLiteral("friends_list_get"), body);
            } catch (const std::exception& e) {
                consolePrint(QStringLiteral("❌ [FriendRepository] REST getFriends failed: ") + QString::fromUtf8(e.what()));
            }
        },
        {{"page", "1"}, {"limit", "50"}});
}

void FriendRepository::fetchFriendRequestsViaRest() {
    // The requests come with the holders' own REST reloads.
    consolePrint(kTag + QStringLiteral("Fetching friend requests via REST API..."));
}

void FriendRepository::handle(const Json& message) {
    if (!message.is_object()) return;
    try {
        const auto event = text(message, {"event"});
        // A message without an event name is ignored without a log line.
        if (!event) return;
        if (socialDebugEnabled()) consolePrint(cutLine(kTag + QStringLiteral("Received event: ") + *event));
        socialDebug(kTag + QStringLiteral("Full event: "), message);
        // Friend events are tried first; the chat handler sees only names that handleFriendEvent
        // does not know.
        if (!handleFriendEvent(*event, message)) handleChatEvent(*event, message);
    } catch (const std::exception& e) {
        consolePrint(kTag + QStringLiteral("dropped an event: ") + QString::fromUtf8(e.what()));
    }
}

// The result tells whether the event name belongs here, not whether it succeeded: a failed reply
// still returns true, which keeps it from the chat handler. Wrong shapes throw, so a new caller
// needs a catch like the two existing ones.
bool FriendRepository::handleFriendEvent(const QString& event, const Json& m) {
    if (event == QLatin1String("friends_list_get")) {
        socialDebug(kTag + QStringLiteral("Handling friends_list_get response: "), m.value("data", Json()));
        const Json* data = objectData(m);
        if (successOf(m) != true || !data) {
            replyFailed("friends_list_get failed: ", m);
            return true;
        }
        emit friendsListed(FriendListPage::fromSocketData(*data));
    } else if (event == QLatin1String("friend_requests_get")) {
        const Json* data = objectData(m);
        if (successOf(m) != true || !data) {
            replyFailed("friend_requests_get failed: ", m);
            return true;
        }
        // The two lists are taken separately: a key left out keeps the list from before, and a
        // null one empties it. With 3 requests in sent_ and a reply holding only 2 pending ones,
        // friendRequestsChanged below carries 5.
        if (data->contains("pending")) {
            received_ = requestsSkippingBad((*data)["pending"], "Error parsing pending request: ");
            emit receivedRequestsChanged(received_);
        }
        if (data->contains("sent")) {
            sent_ = requestsSkippingBad((*data)["sent"], "Error parsing sent request: ");
            emit sentRequestsChanged(sent_);
        }
        emit friendRequestsChanged(received_ + sent_);
    } else if (event == QLatin1String("conversations_get") || event == QLatin1String("conversations")) {
        // This is a copy, and `items` points into it, so it has to stay in scope until the rows
        // are read. A bare array and {"conversations": [...]} are both accepted.
        const Json data = m.value("data", Json());
        if (successOf(m) != true || data.is_null()) {
            replyFailed("conversations failed: ", m);
            return true;
        }
        const Json* items = data.is_array() ? &data : nullptr;
        if (!items && data.is_object() && data.contains("conversations") && data["conversations"].is_array())
            items = &data["conversations"];
        if (!items) {
            consolePrint(cutLine(kTag + QStringLiteral("Unknown conversations data format: ") + payloadForLog(data)));
            return true;
        }
        QList<Conversation> list;
        for (const auto& row : *items) list.append(Conversation::fromJson(row));
        emit conversationsListed(list);
    } else if (event == QLatin1String("conversation_get")) {
        const Json data = m.value("data", Json());
        if (successOf(m) != true || data.is_null()) {
            replyFailed("conversation_get failed: ", m);
            return true;
        }
        const Json* items = data.is_array() ? &data : nullptr;
        if (!items && data.is_object() && data.contains("messages") && data["messages"].is_array()) items = &data["messages"];
        if (!items) {
            consolePrint(cutLine(kTag + QStringLiteral("Unknown conversation data format: ") + payloadForLog(data)));
            return true;
        }
        // Rows are read into a separate list first, so a bad one throws while cache_ still holds
        // the previous messages.
        QList<ChatMessage> next;
        for (const auto& row : *items) {
            if (!row.is_object()) throw JsonTypeError("a message is not an object");
            next.append(chatMessageFromJson(row));
        }
        // As the server ordered them; the next appended message sorts the cache.
        cache_ = next;
        emit messagesChanged(cache_);
    } else if (event == QLatin1String("notifications_get")) {
        const auto it = m.find("data");
        if (successOf(m) != true || it == m.end() || it->is_null()) {
            replyFailed("notifications_get failed: ", m);
            return true;
        }
        if (!it->is_array()) throw JsonTypeError("\"data\" is not a list");
        QList<UserNotification> list;
        // All or nothing: if one element fails to read, the exception skips the signal and
        // listeners keep the list they had.
        for (const auto& e : *it) {
            if (!e.is_object()) throw JsonTypeError("a notification is not an object");
            list.append(UserNotification::fromJson(e));
        }
        emit notificationsListed(list);
    } else if (event == QLatin1String("user_search_result")) {
        const Json* data = objectData(m);
        if (successOf(m) != true || !data) {
            replyFailed("user_search_result failed: ", m);
            // A failed search still emits an empty result, so a listener waiting for an answer
            // gets one.
            emit searchResults({});
            return true;
        }
        emit searchResults(listOf<Json>(*data, "users", [](const Json& row) { return row; }));
    } else if (event == QLatin1String("friend_request_received")) {
        // The payload is wrapped together with the event name so that a receiver can tell a friend
        // request from the events of the "notification" branch. Absent data is passed as null.
        emit notificationEvent(Json{{"event", "friend_request_received"}, {"data", m.value("data", Json())}});
        fetchFriendRequestsViaRest();
    } else if (event == QLatin1String("notification")) {
        consolePrint(kTag + QStringLiteral("Handling new notification event"));
        if (const auto success = successOf(m); success && !*success) return true;
        const auto it = m.find("data");
        // An object in "data" is sent alone; otherwise the whole message goes out, so {"event":
        // "notification", "title": "Hi"} arrives with its title.
        emit notificationEvent(it != m.end() && it->is_object() ? *it : m);
    } else if (event == QLatin1String("error")) {
        consolePrint(kTag + QStringLiteral("WebSocket Error: ") + text(m, {"code"}).value_or("null") + " - " +
                     text(m, {"message"}).value_or("null"));
    } else if (event == QLatin1String("friend_request_accepted")) {
        // This branch and the next only log, yet they are needed: without them the names would
        // fall through to the handler for chat events.
        consolePrint(kTag + QStringLiteral("Handling friend_request_accepted event"));
    } else if (event == QLatin1String("friend_online") || event == QLatin1String("friend_offline")) {
        consolePrint(kTag + QStringLiteral("Handling friend status change event"));
    } else {
        return false;
    }
    return true;
}

// Takes the repository from friendRepositoryProvider instead of building one. A second
// FriendRepository on the same socket would connect again and handle each message twice.
const Provider<RespondFriendRequestUseCase> respondFriendRequestUseCaseProvider{
    "respondFriendRequestUseCaseProvider",
    [](Ref& ref) { return std::make_shared<RespondFriendRequestUseCase>(ref.read(friendRepositoryProvider)); }};

const Provider<FetchFriendsUseCase> fetchFriendsUseCaseProvider{
    "fetchFriendsUseCaseProvider", [](Ref& ref) { return std::make_shared<FetchFriendsUseCase>(ref.read(friendRepositoryProvider)); }};

}  // namespace pelvaro

#include "moc_friend_socket_repository.cpp"
