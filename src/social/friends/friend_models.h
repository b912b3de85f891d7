#pragma once

#include "services/http_client.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pelvaro {

// Readers throw JsonTypeError on a mistyped value; callers decide what fails with it.
struct Friend {
    QString friend_id;
    QString display_name;
    std::optional<QString> avatar_url;
    std::optional<QString> country;
    QString status = "accepted";
    bool is_online = false;
    bool is_playing = false;
    std::optional<QString> current_room_id;
    std::optional<QDateTime> last_seen;
    QDateTime created_at;

    bool operator==(const Friend&) const = default;
    static Friend fromJson(const Json& json);
    Json toJson() const;
};

struct FriendRequest {
    QString request_id;
    QString from_user_id;
    QString from_display_name;
    std::optional<QString> from_avatar_url;
    std::optional<QString> from_country;
    QString to_user_id;
    std::optional<QString> to_display_name;
    std::optional<QString> to_country;
    QString status = "pending";
    std::optional<QString> message;
    QDateTime created_at;

    bool operator==(const FriendRequest&) const = default;
    static FriendRequest fromJson(const Json& json);
    // The add-friend dialog's record of a request it just sent: exact keys, no defaults.
    static FriendRequest fromSentRecord(const Json& json);
    Json toJson() const;
};

struct FriendStatistics {
    qint64 total = 0;
    qint64 online = 0;
    bool operator==(const FriendStatistics&) const = default;
    static FriendStatistics fromJson(const Json& json);
    Json toJson() const { return Json{{"total", total}, {"online", online}}; }
};

struct FriendListPage {
    QList<Friend> friends;
    FriendStatistics statistics;
    bool hasMore = false;
    bool operator==(const FriendListPage&) const = default;

    // REST form: the further-page flag is "pagination"."hasNext".
    static FriendListPage fromRestData(const Json& data);
    // Socket form: "hasMore" directly in "data".
    static FriendListPage fromSocketData(const Json& data);
    Json toJson() const;
};

// One server notification; the same tolerant reading rules as the friends records.
struct UserNotification {
    QString notification_id;
    QString user_id;
    QString notification_type;
    QString title;
    std::optional<QString> message;
    Json metadata = Json::object();
    bool is_read = false;
    std::optional<QDateTime> read_at;
    QDateTime created_at;
    std::optional<QString> from_display_name;
    std::optional<QString> from_avatar_url;

    bool operator==(const UserNotification&) const = default;
    static UserNotification fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace pelvaro
