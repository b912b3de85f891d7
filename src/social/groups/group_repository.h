#pragma once

#include "core/provider_container.h"
#include "services/http_client.h"
#include "social/groups/group_models.h"

#include <QPointer>

#include <functional>

namespace pelvaro {

// A failed group call. `text` is the technical description for logs and
// checks: "Exception: " + message for the repository's own failures, the
// client failure's message otherwise.
struct GroupError {
    QString text;
    std::optional<ApiError> api;  // set for transport faults and statuses above 399
    // The reason the server gave people ("Chỉ quản trị viên mới có quyền này"), of a refusal or a refused status.
    std::optional<QString> serverMessage;

    static GroupError own(const QString& message) { return {QStringLiteral("Exception: ") + message, std::nullopt, std::nullopt}; }
};

// What a group screen shows for a failure: the refusal's own text, else the
// failure kind's message in the app's language (never the technical text).
QString groupFailureText(const GroupError& error);

template <class T>
struct GroupReply {
    std::optional<T> value;
    GroupError error;
    bool ok() const { return value.has_value(); }
};

struct Nothing {};

// "/api/groups/" + the id as one encoded path segment.
QString groupPath(const QString& groupId);
// One path segment: "/", "?", "#" and "%" cannot leave it.
QString encodePathSegment(const QString& segment);

// The client side of "/api/groups". Stateless; replies complete on the event loop.
class GroupRepository {
public:
    explicit GroupRepository(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

    template <class T>
    using Done = std::function<void(GroupReply<T>)>;

    void getGroups(Done<QList<GroupSummary>> done);
    void createGroup(const QString& name, const std::optional<QString>& description, Done<GroupSummary> done);
    void searchGroups(const QString& query, Done<QList<GroupSummary>> done);
    void joinGroup(const QString& groupId, Done<QString> done);
    void leaveGroup(const QString& groupId, Done<Nothing> done);
    void deleteGroup(const QString& groupId, Done<Nothing> done);
    void setRequireApproval(const QString& groupId, bool value, Done<Nothing> done);
    void uploadAvatar(const QString& groupId, const QString& avatarData, Done<std::optional<QString>> done);
    void getMembers(const QString& groupId, const QString& query, Done<QList<GroupMember>> done);
    void kickMember(const QString& groupId, const QString& userId, Done<Nothing> done);
    void getJoinRequests(const QString& groupId, Done<QList<Json>> done);
    void approveRequest(const QString& groupId, const QString& userId, Done<Nothing> done);
    void rejectRequest(const QString& groupId, const QString& userId, Done<Nothing> done);
    void getMessages(const QString& groupId, const std::optional<QString>& cursor, Done<GroupMessagePage> done);

private:
    std::shared_ptr<ApiClient> client_;
};

extern const Provider<GroupRepository> groupRepositoryProvider;

}  // namespace pelvaro
