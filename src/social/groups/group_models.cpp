/*
 * Turns the JSON of groups, messages, message pages and members into value types and writes groups
 * and messages back, with a few helpers that cut text by visible characters. Each fromJson() first
 * insists on an object, then reads field by field, handing refuseGroupRecord to the readers as the
 * way to reject a value; it throws GroupParseError. Absent fields get a default instead. Nested
 * records are parsed by their own fromJson(), so a fault inside one rejects the outer record too.
 */
#include "social/groups/group_models.h"

#include "core/date_time.h"
#include "core/json_reader.h"
#include "shell/route_table.h"

#include <QTextBoundaryFinder>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

// 100,000,000 days of 86,400,000 ms each; timestampOf() passes it as the bound on both sides of
// the epoch.
constexpr qint64 kMaxEpochMs = 8640000000000000LL;

using strictjson::field;
// Texts are read in their text form, so a number name still reads.
using strictjson::textOfAny;

// Can be [[noreturn]] because refuseGroupRecord() throws. Callers rely on that and go on to use
// the value as the type they have just checked.
[[noreturn]] void wrongType(const char* key, const char* expected) {
    refuseGroupRecord(std::string("\"") + key + "\" is not " + expected);
}

void requireObject(const Json& json, const char* what) {
    if (!json.is_object()) throw GroupParseError(std::string(what) + " is not an object");
}

QDateTime localNow() { return QDateTime::currentDateTime(); }

// Does not reject a record over its date: a value that is not a string is tried in its JSON text
// form, and whatever cannot be parsed becomes the current time.
QDateTime createdAtOf(const Json& v) {
    const QString raw = v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
    const auto parsed = tryParseDateTime(raw);
    // Bubbles show local time whatever zone the server wrote.
    return parsed ? parsed->toLocalTime() : localNow();
}

// Reads milliseconds since the epoch. An absent field gives nullopt, so the caller picks the
// fallback, while 0 is a real time, the start of 1970 in UTC.
std::optional<QDateTime> timestampOf(const Json& o) {
    const auto ms = strictjson::integer(o, {"timestamp"}, refuseGroupRecord, -kMaxEpochMs, kMaxEpochMs);
    if (!ms) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
}

GroupMessageType messageTypeOf(const Json& o) {
    const auto t = strictjson::text(o, {"type"}, refuseGroupRecord);
    return t ? enumFromName<GroupMessageType>(*t, GroupMessageType::text) : GroupMessageType::text;
}

// Keeps the key in the output with a null value instead of leaving it out.
Json nullable(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }

// Written in UTC with milliseconds, so createdAtOf() gets back the same instant and merely shows
// it in local time.
std::string isoText(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace

void refuseGroupRecord(const std::string& why) { throw GroupParseError(why); }

// The comparison is exact and case-sensitive, so "Admin" or an unknown role gives the lesser role,
// member.
GroupMemberRole groupMemberRoleFromWire(const QString& text) {
    return text == QLatin1String("admin") ? GroupMemberRole::admin : GroupMemberRole::member;
}

GroupLastMessage GroupLastMessage::fromJson(const Json& json) {
    requireObject(json, "last_message");
    GroupLastMessage m;
    m.text = textOfAny(json, {"text"}, refuseGroupRecord).value_or(QString());
    m.fromUsername = textOfAny(json, {"from_username"}, refuseGroupRecord).value_or(QString());
    const Json* at = field(json, {"created_at"}, refuseGroupRecord);
    m.createdAt = at ? createdAtOf(*at) : localNow();
    return m;
}

Json GroupLastMessage::toJson() const {
    return Json{{"text", text.toStdString()}, {"from_username", fromUsername.toStdString()},
                {"created_at", isoText(createdAt)}};
}

GroupSummary GroupSummary::fromJson(const Json& json) {
    requireObject(json, "group");
    GroupSummary g;
    g.id = strictjson::text(json, {"id"}, refuseGroupRecord).value_or(QString());
    g.name = textOfAny(json, {"name"}, refuseGroupRecord).value_or(QString());
    g.description = textOfAny(json, {"description"}, refuseGroupRecord);
    g.avatarUrl = strictjson::text(json, {"avatar_url"}, refuseGroupRecord);
    const auto type = strictjson::text(json, {"type"}, refuseGroupRecord);
    // Only the exact text "country" selects that type; a missing or unknown one ends up as
    // private_group, which toJson() then writes as "private".
    g.type = type && *type == QLatin1String("country") ? GroupChatType::country : GroupChatType::private_group;
    g.countryCode = strictjson::text(json, {"country_code"}, refuseGroupRecord);
    g.memberCount = strictjson::integer<int>(json, {"member_count"}, refuseGroupRecord).value_or(0);
    // Stays optional, unlike the counts around it, so that an absent limit is not mistaken for a
    // limit of 0.
    g.maxMembers = strictjson::integer<int>(json, {"max_members"}, refuseGroupRecord);
    g.onlineCount = strictjson::integer<int>(json, {"online_count"}, refuseGroupRecord).value_or(0);
    if (const Json* last = field(json, {"last_message"}, refuseGroupRecord)) {
        if (!last->is_object()) wrongType("last_message", "an object");
        // Shared and const, so copies of a summary, such as those from copyWithOnlineCount(),
        // point to the same last message.
        g.lastMessage = std::make_shared<const GroupLastMessage>(GroupLastMessage::fromJson(*last));
    }
    g.unreadCount = strictjson::integer<int>(json, {"unread_count"}, refuseGroupRecord).value_or(0);
    g.requireApproval = strictjson::flag(json, {"require_approval"}, refuseGroupRecord).value_or(false);
    g.pendingRequestsCount = strictjson::integer<int>(json, {"pending_requests_count"}, refuseGroupRecord).value_or(0);
    return g;
}

Json GroupSummary::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    j["description"] = nullable(description);
    j["avatar_url"] = nullable(avatarUrl);
    j["type"] = type == GroupChatType::country ? "country" : "private";
    j["country_code"] = nullable(countryCode);
    j["member_count"] = memberCount;
    j["max_members"] = maxMembers ? Json(*maxMembers) : Json(nullptr);
    j["online_count"] = onlineCount;
    j["last_message"] = lastMessage ? lastMessage->toJson() : Json(nullptr);
    j["unread_count"] = unreadCount;
    j["require_approval"] = requireApproval;
    j["pending_requests_count"] = pendingRequestsCount;
    return j;
}

GroupSummary GroupSummary::copyWithOnlineCount(int count) const {
    GroupSummary g = *this;
    g.onlineCount = count;
    return g;
}

GroupMessage GroupMessage::fromJson(const Json& json) {
    requireObject(json, "message");
    GroupMessage m;
    // "id" wins over "message_id", yet both are read each time, because the argument of value_or()
    // is evaluated before the call.
    m.id = strictjson::text(json, {"id"}, refuseGroupRecord).value_or(strictjson::text(json, {"message_id"}, refuseGroupRecord).value_or(QString()));
    m.groupId = strictjson::text(json, {"group_id"}, refuseGroupRecord).value_or(QString());
    m.fromUserId = strictjson::text(json, {"from_user_id"}, refuseGroupRecord).value_or(QString());
    m.fromUsername = textOfAny(json, {"from_username", "username"}, refuseGroupRecord).value_or(QString());
    m.fromAvatarUrl = strictjson::text(json, {"from_avatar_url"}, refuseGroupRecord);
    if (!m.fromAvatarUrl) m.fromAvatarUrl = strictjson::text(json, {"avatar_url"}, refuseGroupRecord);
    m.text = textOfAny(json, {"text"}, refuseGroupRecord).value_or(QString());
    m.type = messageTypeOf(json);
    m.isDeleted = strictjson::flag(json, {"is_deleted"}, refuseGroupRecord).value_or(false);
    // "timestamp" is consulted only when there is no "created_at". One that is present but
    // unreadable becomes the current time and does not fall back to it.
    if (const Json* at = field(json, {"created_at"}, refuseGroupRecord))
        m.createdAt = createdAtOf(*at);
    else
        m.createdAt = timestampOf(json).value_or(localNow());
    return m;
}

// Live messages use other keys than stored ones: "message_id", "username", "avatar_url" and a
// numeric "timestamp". "is_deleted" is not read, so that field keeps its initial value.
GroupMessage GroupMessage::fromSocket(const Json& json) {
    requireObject(json, "message");
    GroupMessage m;
    m.id = strictjson::text(json, {"message_id"}, refuseGroupRecord).value_or(QString());
    m.groupId = strictjson::text(json, {"group_id"}, refuseGroupRecord).value_or(QString());
    m.fromUserId = strictjson::text(json, {"from_user_id"}, refuseGroupRecord).value_or(QString());
    m.fromUsername = textOfAny(json, {"username"}, refuseGroupRecord).value_or(QString());
    m.fromAvatarUrl = strictjson::text(json, {"avatar_url"}, refuseGroupRecord);
    m.text = textOfAny(json, {"text"}, refuseGroupRecord).value_or(QString());
    m.type = messageTypeOf(json);
    m.createdAt = timestampOf(json).value_or(localNow());
    return m;
}

// Uses the key names that fromJson() looks for first, so a message written here can be read back
// by it.
Json GroupMessage::toJson() const {
    return Json{{"id", id.toStdString()},
                {"group_id", groupId.toStdString()},
                {"from_user_id", fromUserId.toStdString()},
                {"from_username", fromUsername.toStdString()},
                {"from_avatar_url", nullable(fromAvatarUrl)},
                {"text", text.toStdString()},
                {"type", enumName(type).toStdString()},
                {"is_deleted", isDeleted},
                {"created_at", isoText(createdAt)}};
}

GroupMessagePage GroupMessagePage::fromJson(const Json& json) {
    requireObject(json, "page");
    GroupMessagePage page;
    if (const Json* list = field(json, {"messages"}, refuseGroupRecord)) {
        if (!list->is_array()) wrongType("messages", "an array");
        // Keeps the server's order. A single message that is refused throws out of the loop, and
        // the whole page is lost with it.
        for (const auto& item : *list) page.messages.append(GroupMessage::fromJson(item));
    }
    page.nextCursor = strictjson::text(json, {"next_cursor"}, refuseGroupRecord);
    page.hasMore = strictjson::flag(json, {"has_more"}, refuseGroupRecord).value_or(false);
    return page;
}

GroupMember GroupMember::fromJson(const Json& json) {
    requireObject(json, "member");
    GroupMember m;
    m.userId = strictjson::text(json, {"user_id"}, refuseGroupRecord).value_or(QString());
    m.username = textOfAny(json, {"username"}, refuseGroupRecord).value_or(QString());
    m.avatarUrl = strictjson::text(json, {"avatar_url"}, refuseGroupRecord);
    const auto role = strictjson::text(json, {"role"}, refuseGroupRecord);
    m.role = role ? groupMemberRoleFromWire(*role) : GroupMemberRole::member;
    m.isOnline = strictjson::flag(json, {"is_online"}, refuseGroupRecord).value_or(false);
    return m;
}

// Counts what a reader sees as characters, not UTF-16 units. For "e" plus a combining accent plus
// "a" the boundaries are 2 and 3, then -1, so three units count as 2. Empty text gives -1 at once
// and counts 0.
int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() > 0) ++n;
    return n;
}

// The dots come on top of max. With max 3, "abcde" passes boundaries 1, 2 and 3, and the fourth
// makes n exceed max, so the text is cut at 3 to "abc...". "abc" runs out of boundaries first and
// is returned unchanged.
QString ellipsizeGraphemes(const QString& text, int max) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    qsizetype at = 0;
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        if (++n > max) return text.left(at) + QStringLiteral("...");
        at = next;
    }
}

QString groupInitial(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    // Upper-casing comes after the cut and may lengthen the result: "ß" turns into "SS". Should no
    // boundary be found, the whole name is used.
    return name.left(end > 0 ? end : name.size()).toUpper();
}

}  // namespace pelvaro
