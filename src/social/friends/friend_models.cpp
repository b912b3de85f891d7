/*
 * Turns server JSON into the friends records and back. The tolerant fromJson readers accept
 * several spellings of a key and fill gaps with defaults, while fromSentRecord takes one exact key
 * per field. A page is read in two steps: pageOf handles the friends and statistics that both
 * transports share, then fromRestData or fromSocketData adds hasMore from its own place. Nothing
 * here catches a JsonTypeError, so one bad value stops the whole record or page it sits in, and
 * the caller decides what is lost.
 */
#include "social/friends/friend_models.h"

#include "social/friends/social_json.h"

namespace pelvaro {

using namespace strictjson;

// An empty object still gives a filled Friend: empty id and name, status "accepted", both flags
// false. A caller that needs an id must therefore test friend_id for emptiness.
Friend Friend::fromJson(const Json& json) {
    Friend f;
    f.friend_id = text(json, {"friend_id", "friendId", "id"}).value_or(QString());
    f.display_name = text(json, {"display_name", "displayName", "username", "name"}).value_or(QString());
    f.avatar_url = text(json, {"avatar_url", "avatarUrl", "avatar"});
    f.country = text(json, {"country", "country_code", "countryCode"});
    f.status = text(json, {"status"}).value_or(QStringLiteral("accepted"));
    f.is_online = flag(json, {"is_online", "isOnline"}).value_or(false);
    f.is_playing = flag(json, {"is_playing", "isPlaying"}).value_or(false);
    f.current_room_id = text(json, {"current_room_id", "currentRoomId", "current_game_id"});
    f.last_seen = instant(json, {"last_seen"});
    // The struct's created_at is not optional, so a gap is filled by socialNow(). The field takes
    // part in operator==, so two reads of the same undated record may compare unequal.
    f.created_at = instant(json, {"created_at"}).value_or(socialNow());
    return f;
}

// Each key written here is one that fromJson accepts, so a renamed key has to change in both.
// Unset optionals go through textOrNull and isoOrNull, which keeps the set of keys the same for
// every friend.
Json Friend::toJson() const {
    return Json{{"friend_id", friend_id.toStdString()},
                {"display_name", display_name.toStdString()},
                {"avatar_url", textOrNull(avatar_url)},
                {"country", textOrNull(country)},
                {"status", status.toStdString()},
                {"is_online", is_online},
                {"is_playing", is_playing},
                {"current_room_id", textOrNull(current_room_id)},
                {"last_seen", isoOrNull(last_seen)},
                {"created_at", isoOrNull(created_at)}};
}

// The two names show a gap differently: from_display_name becomes an empty string, while
// to_display_name stays unset. Without a "status" the request counts as "pending", as in the
// struct's own default.
FriendRequest FriendRequest::fromJson(const Json& json) {
    FriendRequest r;
    r.request_id = text(json, {"request_id", "requestId", "id"}).value_or(QString());
    r.from_user_id = text(json, {"from_user_id", "fromUserId"}).value_or(QString());
    r.from_display_name =
        text(json, {"from_display_name", "from_username", "fromDisplayName", "fromUsername"}).value_or(QString());
    r.from_avatar_url = text(json, {"from_avatar_url", "from_avatar", "fromAvatarUrl", "fromAvatar"});
    r.from_country = text(json, {"from_country", "fromCountry"});
    r.to_user_id = text(json, {"to_user_id", "toUserId"}).value_or(QString());
    r.to_display_name = text(json, {"to_display_name", "to_username", "toDisplayName", "toUsername"});
    r.to_country = text(json, {"to_country", "toCountry"});
    r.status = text(json, {"status"}).value_or(QStringLiteral("pending"));
    r.message = text(json, {"message"});
    r.created_at = instant(json, {"created_at"}).value_or(socialNow());
    return r;
}

// Expects "from_username" where toJson writes "from_display_name", so the output of toJson cannot
// be read back here; fromJson is the reader for that.
FriendRequest FriendRequest::fromSentRecord(const Json& json) {
    FriendRequest r;
    r.request_id = requiredText(json, {"request_id"});
    r.from_user_id = requiredText(json, {"from_user_id"});
    r.from_display_name = requiredText(json, {"from_username"});
    r.from_avatar_url = text(json, {"from_avatar"});
    r.from_country = text(json, {"from_country"});
    r.to_user_id = requiredText(json, {"to_user_id"});
    r.to_display_name = text(json, {"to_username"});
    r.to_country = text(json, {"to_country"});
    r.status = requiredText(json, {"status"});
    r.message = text(json, {"message"});
    const auto when = instant(json, {"created_at"}, nullptr, Unreadable::refused);
    // There is no socialNow() fallback in this reader. missing() must not return, because the next
    // line dereferences the optional.
    if (!when) missing({"created_at"});
    r.created_at = *when;
    return r;
}

Json FriendRequest::toJson() const {
    return Json{{"request_id", request_id.toStdString()},
                {"from_user_id", from_user_id.toStdString()},
                {"from_display_name", from_display_name.toStdString()},
                {"from_avatar_url", textOrNull(from_avatar_url)},
                {"from_country", textOrNull(from_country)},
                {"to_user_id", to_user_id.toStdString()},
                {"to_display_name", textOrNull(to_display_name)},
                {"to_country", textOrNull(to_country)},
                {"status", status.toStdString()},
                {"message", textOrNull(message)},
                {"created_at", isoOrNull(created_at)}};
}

FriendStatistics FriendStatistics::fromJson(const Json& json) {
    FriendStatistics s;
    s.total = integer(json, {"total"}).value_or(0);
    s.online = integer(json, {"online"}).value_or(0);
    return s;
}

namespace {
// Throws on the first friend that is not an object or holds a mistyped field, so a partial page is
// never returned. Without "statistics" both counts stay 0. The counts are the server's own and
// need not equal page.friends.size(), as the list may be one page of several.
FriendListPage pageOf(const Json& data) {
    if (!data.is_object()) throw JsonTypeError("friends data is not an object");
    FriendListPage page;
    if (const Json* friends = list(data, {"friends"})) {
        for (const auto& f : *friends) {
            if (!f.is_object()) throw JsonTypeError("a friend is not an object");
            page.friends.append(Friend::fromJson(f));
        }
    }
    if (const Json* statistics = object(data, {"statistics"})) page.statistics = FriendStatistics::fromJson(*statistics);
    return page;
}
}  // namespace

FriendListPage FriendListPage::fromRestData(const Json& data) {
    FriendListPage page = pageOf(data);
    // A "pagination" that is missing or not an object leaves hasMore false instead of failing the
    // page.
    if (const Json* pagination = field(data, {"pagination"}); pagination && pagination->is_object())
        page.hasMore = flag(*pagination, {"hasNext"}).value_or(false);
    return page;
}

FriendListPage FriendListPage::fromSocketData(const Json& data) {
    FriendListPage page = pageOf(data);
    // The flag sits beside "friends" here: {"friends": [], "hasMore": true} gives an empty page
    // with hasMore true.
    page.hasMore = flag(data, {"hasMore"}).value_or(false);
    return page;
}

Json FriendListPage::toJson() const {
    // Starting from Json::array() makes an empty page write []; a default Json would be written as
    // null.
    Json list = Json::array();
    for (const auto& f : friends) list.push_back(f.toJson());
    return Json{{"friends", list}, {"statistics", statistics.toJson()}, {"has_more", hasMore}};
}

UserNotification UserNotification::fromJson(const Json& json) {
    UserNotification n;
    n.notification_id = text(json, {"notification_id", "notificationId"}).value_or(QString());
    n.user_id = text(json, {"user_id", "userId"}).value_or(QString());
    n.notification_type = text(json, {"notification_type", "notificationType"}).value_or(QString());
    n.title = text(json, {"title"}).value_or(QString());
    n.message = text(json, {"message"});
    // Without "metadata" the member keeps its initial empty object, so toJson writes {} and not
    // null.
    if (const Json* metadata = object(json, {"metadata"})) n.metadata = *metadata;
    n.is_read = flag(json, {"is_read", "isRead"}).value_or(false);
    // Read on its own and not matched against is_read, so a notification can be marked read and
    // still have no read_at.
    n.read_at = instant(json, {"read_at"});
    n.created_at = instant(json, {"created_at"}).value_or(socialNow());
    n.from_display_name = text(json, {"from_display_name", "from_username", "fromDisplayName", "fromUsername"});
    n.from_avatar_url = text(json, {"from_avatar_url", "from_avatar", "fromAvatarUrl", "fromAvatar"});
    return n;
}

Json UserNotification::toJson() const {
    return Json{{"notification_id", notification_id.toStdString()},
                {"user_id", user_id.toStdString()},
                {"notification_type", notification_type.toStdString()},
                {"title", title.toStdString()},
                {"message", textOrNull(message)},
                {"metadata", metadata},
                {"is_read", is_read},
                {"read_at", isoOrNull(read_at)},
                {"created_at", isoOrNull(created_at)},
                {"from_display_name", textOrNull(from_display_name)},
                {"from_avatar_url", textOrNull(from_avatar_url)}};
}

}  // namespace pelvaro
