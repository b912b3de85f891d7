#pragma once

#include "core/enums.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

#include <nlohmann/json_fwd.hpp>

namespace pelvaro {

using Json = nlohmann::ordered_json;

PELVARO_ENUM(GroupChatType, country, private_group)
PELVARO_ENUM(GroupMemberRole, admin, member)
PELVARO_ENUM(GroupMessageType, text, image, system, game_invite)

GroupMemberRole groupMemberRoleFromWire(const QString& text);

// A group value of the wrong JSON type: the whole reply or event is refused.
class GroupParseError : public std::runtime_error {
public:
    explicit GroupParseError(const std::string& what) : std::runtime_error(what) {}
};
// The strict readers' refusal for group records: throws GroupParseError.
[[noreturn]] void refuseGroupRecord(const std::string& why);

struct GroupLastMessage {
    QString text;
    QString fromUsername;
    QDateTime createdAt;

    static GroupLastMessage fromJson(const Json& json);
    Json toJson() const;
};

struct GroupSummary {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> avatarUrl;
    GroupChatType type = GroupChatType::private_group;
    std::optional<QString> countryCode;
    int memberCount = 0;
    std::optional<int> maxMembers;
    int onlineCount = 0;
    std::shared_ptr<const GroupLastMessage> lastMessage;
    int unreadCount = 0;
    bool requireApproval = false;
    int pendingRequestsCount = 0;

    static GroupSummary fromJson(const Json& json);
    Json toJson() const;
    GroupSummary copyWithOnlineCount(int count) const;
    bool isPrivate() const { return type == GroupChatType::private_group; }
};

struct GroupMessage {
    QString id;
    QString groupId;
    QString fromUserId;
    QString fromUsername;
    std::optional<QString> fromAvatarUrl;
    QString text;
    GroupMessageType type = GroupMessageType::text;
    bool isDeleted = false;
    QDateTime createdAt;  // always local time

    static GroupMessage fromJson(const Json& json);
    static GroupMessage fromSocket(const Json& json);
    Json toJson() const;
};

struct GroupMessagePage {
    QList<GroupMessage> messages;
    std::optional<QString> nextCursor;
    bool hasMore = false;

    static GroupMessagePage fromJson(const Json& json);
};

struct GroupMember {
    QString userId;
    QString username;
    std::optional<QString> avatarUrl;
    GroupMemberRole role = GroupMemberRole::member;
    bool isOnline = false;

    static GroupMember fromJson(const Json& json);
};

// The first user-perceived character of a name in upper case, "?" for none.
QString groupInitial(const QString& name);
// Grapheme clusters, as the user counts characters.
int graphemeCount(const QString& text);
// At most `max` grapheme clusters, then "..." when cut.
QString ellipsizeGraphemes(const QString& text, int max);

}  // namespace pelvaro
