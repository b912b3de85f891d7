/*
 * Sends the group requests under "/api/groups" and hands each outcome to the caller's callback as
 * a GroupReply. The public calls share one funnel, handle, which sorts an outcome into client
 * failure, refusal or success. Each call gives it two functions, one that words the failure and
 * one that builds the value from the body. A builder has three ways to answer: a value, an empty
 * optional for "the reply lacks what was asked", or an exception for a wrong JSON shape. The
 * repository holds nothing but the client, so calls need no order among themselves.
 * groupFailureText later turns the error into what a screen shows.
 */
#include "social/groups/group_repository.h"

#include "core/json_reader.h"
#include "services/failure_text.h"

#include "services/network_providers.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

// The replace handler swaps invalid UTF-8 for the replacement character, where the default one
// would throw. That matters because handle words a refusal outside its try block, so a throw from
// here would escape into the client.
QString bodyText(const Json& body) { return QString::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace)); }

// Only the JSON boolean true counts. A missing key, 1, the text "true" or a body that is not an
// object all make the reply a refusal.
bool succeeded(const Json& body) {
    const auto it = body.is_object() ? body.find("success") : body.end();
    return body.is_object() && it != body.end() && it->is_boolean() && it->get<bool>();
}

// Folds a missing "data" and a null one into nullptr, so builders test one case. The pointer leads
// into the body and is good only while that body lives, so builders copy out what they return.
const Json* dataOf(const Json& body) {
    const auto it = body.find("data");
    return it == body.end() || it->is_null() ? nullptr : &*it;
}

// A group reply names its reason "error", older ones "message".
std::optional<QString> reasonIn(const Json& body) {
    return humanServerReason(QByteArray::fromStdString(body.dump()), {"error", "message"});
}

// A refused status (4xx) keeps the reason its body gives people ("Bạn không phải thành viên"),
// so the screen need not fall back to what the status means; a server failure's body is not for them.
GroupError clientFailure(const ApiError& e) {
    // Stays empty when there is no response at all, as with a lost connection, or when the status
    // is 500 or above. The whole ApiError is kept next to it, because groupFailureText needs it to
    // find the failure kind when there is no reason to show.
    std::optional<QString> reason;
    if (e.response && e.response->status < 500 && e.response->data.is_object()) reason = reasonIn(e.response->data);
    return GroupError{e.message, e, reason};
}

// A refusal's reason when it is written for people (never a code or an exception's text).
std::optional<QString> refusalText(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    return reasonIn(body);
}

// Runs one call: client faults pass through, a body without "success": true
// fails with `failure(body)`, otherwise `build(body)` (which may throw a parse error).
template <class T, class Build, class Fail>
ApiCallback handle(GroupRepository::Done<T> done, Fail failure, Build build) {
    // The three functions move into the returned callback, which outlives the call that made it.
    // Each path through it ends in one call of done, so a caller waiting on the reply is released
    // whatever happened.
    return [done = std::move(done), failure = std::move(failure), build = std::move(build)](const ApiOutcome& outcome) {
        GroupReply<T> reply;
        if (!outcome.ok()) {
            reply.error = clientFailure(outcome.error());
            done(std::move(reply));
            return;
        }
        const Json& body = outcome.response().data;
        if (!succeeded(body)) {
            reply.error = GroupError::own(failure(body));
            // Has to follow the assignment above: own() builds a fresh error with an empty
            // serverMessage, and would wipe a reason stored earlier.
            reply.error.serverMessage = refusalText(body);
            done(std::move(reply));
            return;
        }
        try {
            // An empty result is worded like a refusal, though "success" was true. For getGroups,
            // {"success":true,"data":null} ends as the text: Exception: Failed to get groups:
            // {"success":true,"data":null}. No serverMessage is set here, so the screen gets the
            // general message.
            std::optional<T> value = build(body);
            if (value)
                reply.value = std::move(*value);
            else
                reply.error = GroupError::own(failure(body));
        } catch (const std::exception& e) {
            // Parse errors and any other standard exception from a builder become an ordinary
            // failed reply instead of unwinding into the client.
            reply.error = GroupError::own(QString::fromUtf8(e.what()));
        }
        // Kept outside the try block, so an exception thrown by the caller's own callback is not
        // mistaken for a parse error and done is not called again.
        done(std::move(reply));
    };
}

// Keeps the bare pointer, not a copy, and reads it when the reply arrives. Pass a string literal
// or something else that lives that long.
auto withBody(const char* prefix) {
    return [prefix](const Json& body) { return QString::fromLatin1(prefix) + bodyText(body); };
}
// Holds its pointer under the same rule as withBody, but leaves the body out of the message.
auto withError(const char* fallback) {
    // The reply's "error" when it is a text, else the fixed message.
    return [fallback](const Json& body) { return strictjson::looseText(body, {"error"}).value_or(QString::fromLatin1(fallback)); };
}

// Serves both the list and the search. No "data" is a failure, while "data" without "groups" is a
// success with an empty list. A record that throws in fromJson discards the whole list, so callers
// never get a partial one.
std::optional<QList<GroupSummary>> groupsOf(const Json& body) {
    const Json* data = dataOf(body);
    if (!data) return std::nullopt;
    if (!data->is_object()) throw GroupParseError("\"data\" is not an object");
    QList<GroupSummary> out;
    const auto it = data->find("groups");
    if (it == data->end() || it->is_null()) return out;
    if (!it->is_array()) throw GroupParseError("\"groups\" is not an array");
    for (const auto& g : *it) out.append(GroupSummary::fromJson(g));
    return out;
}

// For calls whose success carries no data: the filled optional is what makes ok() true.
std::optional<Nothing> nothing(const Json&) { return Nothing{}; }

}  // namespace

// Percent-encoding yields plain ASCII, so the Latin-1 conversion loses nothing. "a/b" becomes
// "a%2Fb" and stays one segment.
QString encodePathSegment(const QString& segment) { return QString::fromLatin1(QUrl::toPercentEncoding(segment)); }

// The server's own words win. Next comes the kind of the client failure. A failure raised by the
// repository itself has no ApiError and, without a server reason, counts as Unexpected.
QString groupFailureText(const GroupError& error) {
    if (error.serverMessage) return *error.serverMessage;
    return failureMessage(error.api ? failureKindOf(*error.api) : FailureKind::Unexpected);
}

QString groupPath(const QString& groupId) { return QStringLiteral("/api/groups/") + encodePathSegment(groupId); }

void GroupRepository::getGroups(Done<QList<GroupSummary>> done) {
    client_->get(QStringLiteral("/api/groups"), handle<QList<GroupSummary>>(std::move(done), withBody("Failed to get groups: "), groupsOf));
}

void GroupRepository::createGroup(const QString& name, const std::optional<QString>& description,
                                  Done<GroupSummary> done) {
    Json body{{"name", name.toStdString()}};
    // The key is left out when there is no description, but an empty description is still sent as
    // an empty text.
    if (description) body["description"] = description->toStdString();
    client_->post(QStringLiteral("/api/groups"), body,
                  handle<GroupSummary>(std::move(done), withBody("Failed to create group: "),
                                       [](const Json& b) -> std::optional<GroupSummary> {
                                           const Json* data = dataOf(b);
                                           if (!data) return std::nullopt;
                                           if (!data->is_object()) throw GroupParseError("\"data\" is not an object");
                                           const auto it = data->find("group");
                                           // The caller needs the new group's record, so a reply
                                           // that says success but brings no group is reported as
                                           // a failure.
                                           if (it == data->end() || it->is_null()) return std::nullopt;
                                           return GroupSummary::fromJson(*it);
                                       }));
}

void GroupRepository::searchGroups(const QString& query, Done<QList<GroupSummary>> done) {
    // Asks for one batch of at most 20 and has no way to ask for more. The query goes out as
    // given, untrimmed, unlike the one in getMembers.
    client_->get(QStringLiteral("/api/groups/search"),
                 handle<QList<GroupSummary>>(std::move(done), withBody("Failed to search groups: "), groupsOf),
                 {{QStringLiteral("q"), query}, {QStringLiteral("limit"), QStringLiteral("20")}});
}

// The value is the server's status text. With no "data" or no "status" it is "joined"; a text such
// as "pending" would pass through unchanged, so callers should not read ok() alone as membership.
void GroupRepository::joinGroup(const QString& groupId, Done<QString> done) {
    client_->post(groupPath(groupId) + "/join", Json::object(),
                  handle<QString>(std::move(done), withError("Failed to join group"),
                                  [](const Json& b) -> std::optional<QString> {
                                      const Json* data = dataOf(b);
                                      if (!data) return QStringLiteral("joined");
                                      if (!data->is_object()) throw GroupParseError("\"data\" is not an object");
                                      const auto it = data->find("status");
                                      if (it == data->end() || it->is_null()) return QStringLiteral("joined");
                                      if (!it->is_string()) throw GroupParseError("\"status\" is not a text");
                                      return QString::fromStdString(it->get<std::string>());
                                  }));
}

void GroupRepository::leaveGroup(const QString& groupId, Done<Nothing> done) {
    // Json::object() gives the body {}; a default-made Json would be null.
    client_->post(groupPath(groupId) + "/leave", Json::object(),
                  handle<Nothing>(std::move(done), withError("Failed to leave group"), nothing));
}

void GroupRepository::deleteGroup(const QString& groupId, Done<Nothing> done) {
    client_->del(groupPath(groupId), handle<Nothing>(std::move(done), withBody("Failed to delete group: "), nothing));
}

void GroupRepository::setRequireApproval(const QString& groupId, bool value, Done<Nothing> done) {
    client_->patch(groupPath(groupId) + "/settings", Json{{"require_approval", value}},
                   handle<Nothing>(std::move(done), withError("Failed to update group settings"), nothing));
}

// The reply holds an optional inside an optional. The outer one says whether the upload succeeded,
// and the inner one whether the server named a URL.
void GroupRepository::uploadAvatar(const QString& groupId, const QString& avatarData,
                                   Done<std::optional<QString>> done) {
    client_->post(groupPath(groupId) + "/avatar", Json{{"avatarData", avatarData.toStdString()}},
                  handle<std::optional<QString>>(
                      std::move(done), withError("Failed to upload group avatar"),
                      [](const Json& b) -> std::optional<std::optional<QString>> {
                          const Json* data = dataOf(b);
                          if (!data) return std::nullopt;
                          if (!data->is_object()) throw GroupParseError("\"data\" is not an object");
                          const auto it = data->find("avatar_url");
                          // The type is spelled out on purpose: returning std::nullopt here would
                          // empty the outer optional, and handle would report a finished upload as
                          // failed.
                          if (it == data->end() || it->is_null()) return std::optional<QString>();
                          if (!it->is_string()) throw GroupParseError("\"avatar_url\" is not a text");
                          return std::optional<QString>(QString::fromStdString(it->get<std::string>()));
                      }));
}

void GroupRepository::getMembers(const QString& groupId, const QString& query, Done<QList<GroupMember>> done) {
    // Offset 0 and limit 50 are fixed, so one call covers the first 50 matches and a larger group
    // is not listed in full.
    QList<QPair<QString, QString>> q{{QStringLiteral("limit"), QStringLiteral("50")},
                                     {QStringLiteral("offset"), QStringLiteral("0")}};
    const QString trimmed = query.trimmed();
    // A blank query sends no parameter, which asks for the unfiltered list; "  an " is sent as
    // "an".
    if (!trimmed.isEmpty()) q.append({QStringLiteral("query"), trimmed});
    client_->get(groupPath(groupId) + "/members",
                 handle<QList<GroupMember>>(std::move(done), withBody("Failed to get members: "),
                                            [](const Json& b) -> std::optional<QList<GroupMember>> {
                                                const Json* data = dataOf(b);
                                                if (!data) return std::nullopt;
                                                if (!data->is_object())
                                                    throw GroupParseError("\"data\" is not an object");
                                                QList<GroupMember> out;
                                                const auto it = data->find("members");
                                                if (it == data->end() || it->is_null()) return out;
                                                if (!it->is_array()) throw GroupParseError("\"members\" is not an array");
                                                for (const auto& m : *it) out.append(GroupMember::fromJson(m));
                                                return out;
                                            }),
                 q);
}

void GroupRepository::kickMember(const QString& groupId, const QString& userId, Done<Nothing> done) {
    // Each id is encoded by itself, so the slashes between the segments are the only ones in the
    // path.
    client_->del(groupPath(groupId) + "/members/" + encodePathSegment(userId),
                 handle<Nothing>(std::move(done), withError("Failed to kick member"), nothing));
}

// Requests are handed on as raw JSON. The check goes no further than each entry being an object,
// so the caller has to test the fields it reads.
void GroupRepository::getJoinRequests(const QString& groupId, Done<QList<Json>> done) {
    client_->get(groupPath(groupId) + "/requests",
                 handle<QList<Json>>(std::move(done), withBody("Failed to get join requests: "),
                                     [](const Json& b) -> std::optional<QList<Json>> {
                                         // "data" is the list itself: anything else is the table's failure, with the body.
                                         const Json* data = dataOf(b);
                                         if (!data || !data->is_array()) return std::nullopt;
                                         QList<Json> out;
                                         for (const auto& r : *data) {
                                             if (!r.is_object()) throw GroupParseError("a request is not an object");
                                             out.append(r);
                                         }
                                         return out;
                                     }));
}

void GroupRepository::approveRequest(const QString& groupId, const QString& userId, Done<Nothing> done) {
    client_->post(groupPath(groupId) + "/requests/" + encodePathSegment(userId) + "/approve", Json::object(),
                  handle<Nothing>(std::move(done), withError("Failed to approve request"), nothing));
}

void GroupRepository::rejectRequest(const QString& groupId, const QString& userId, Done<Nothing> done) {
    client_->post(groupPath(groupId) + "/requests/" + encodePathSegment(userId) + "/reject", Json::object(),
                  handle<Nothing>(std::move(done), withError("Failed to reject request"), nothing));
}

void GroupRepository::getMessages(const QString& groupId, const std::optional<QString>& cursor,
                                  Done<GroupMessagePage> done) {
    QList<QPair<QString, QString>> q;
    // A first page is asked for without a cursor; to go on, a caller can pass the nextCursor of
    // the page it has.
    if (cursor) q.append({QStringLiteral("cursor"), *cursor});
    q.append({QStringLiteral("limit"), QStringLiteral("50")});
    client_->get(groupPath(groupId) + "/messages",
                 handle<GroupMessagePage>(std::move(done), withBody("Failed to get messages: "),
                                          [](const Json& b) -> std::optional<GroupMessagePage> {
                                              const Json* data = dataOf(b);
                                              if (!data) return std::nullopt;
                                              // The shape of "data" is not tested here, unlike in
                                              // the other builders. That is left to fromJson,
                                              // whose exceptions handle turns into a failed reply.
                                              return GroupMessagePage::fromJson(*data);
                                          }),
                 q);
}

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what lets other files link to this one.
const Provider<GroupRepository> groupRepositoryProvider{
    "groupRepositoryProvider", [](Ref& ref) { return std::make_shared<GroupRepository>(ref.read(apiClientProvider)); }};

}  // namespace pelvaro
