#include "social/groups/group_models.h"

#include "core/date_time.h"
#include "core/json_reader.h"
#include "shell/route_table.h"

#include <QTextBoundaryFinder>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

constexpr qint64 kMaxEpochMs = 8640000000000000LL;

const Json* field(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw GroupParseError(std::string("\"") + key + "\" is not " + expected);
}

void requireObject(const Json& json, const char* what) {
    if (!json.is_object()) throw GroupParseError(std::string(what) + " is not an object");
}

std::optional<QString> optText(const Json& o, const char* key) {
    const Json* v = field(o, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(key, "a text");
    return QString::fromStdString(v->get<std::string>());
}

QString textOf(const Json& o, const char* key) { return optText(o, key).value_or(QString()); }

// The text form of any value, so a number name still reads.
std::optional<QString> optRepaired(const Json& o, const char* key) {
    const Json* v = field(o, key);
    if (!v) return std::nullopt;
    const QString raw = v->is_string() ? QString::fromStdString(v->get<std::string>())
                                       : QString::fromStdString(v->dump());
    return repairUtf16(raw);
}

QString repaired(const Json& o, const char* key) { return optRepaired(o, key).value_or(QString()); }

std::optional<int> optInt(const Json& o, const char* key) {
    const Json* v = field(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number_integer()) wrongType(key, "an integer");
    const auto n = jsonInteger<int>(*v, key);
    if (!n) wrongType(key, "an integer in range");
    return n;
}

bool flag(const Json& o, const char* key) {
    const Json* v = field(o, key);
    if (!v) return false;
    if (!v->is_boolean()) wrongType(key, "a boolean");
    return v->get<bool>();
}

QDateTime localNow() { return QDateTime::currentDateTime(); }

QDateTime createdAtOf(const Json& v) {
    const QString raw = v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
    const auto parsed = tryParseDateTime(raw);
    // Bubbles show local time whatever zone the server wrote.
    return parsed ? parsed->toLocalTime() : localNow();
}

std::optional<QDateTime> timestampOf(const Json& o) {
    const Json* v = field(o, "timestamp");
    if (!v) return std::nullopt;
    if (!v->is_number_integer()) wrongType("timestamp", "an integer");
    const auto ms = jsonInteger(*v, "timestamp", -kMaxEpochMs, kMaxEpochMs);
    if (!ms) throw GroupParseError("\"timestamp\" is out of range");
    return QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
}

GroupMessageType messageTypeOf(const Json& o) {
    const auto t = optText(o, "type");
    return t ? enumFromName<GroupMessageType>(*t, GroupMessageType::text) : GroupMessageType::text;
}

Json nullable(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }

std::string isoText(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace

GroupMemberRole groupMemberRoleFromWire(const QString& text) {
    return text == QLatin1String("admin") ? GroupMemberRole::admin : GroupMemberRole::member;
}

GroupLastMessage GroupLastMessage::fromJson(const Json& json) {
    requireObject(json, "last_message");
    GroupLastMessage m;
    m.text = repaired(json, "text");
    m.fromUsername = repaired(json, "from_username");
    const Json* at = field(json, "created_at");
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
    g.id = textOf(json, "id");
    g.name = repaired(json, "name");
    g.description = optRepaired(json, "description");
    g.avatarUrl = optText(json, "avatar_url");
    const auto type = optText(json, "type");
    g.type = type && *type == QLatin1String("country") ? GroupChatType::country : GroupChatType::private_group;
    g.countryCode = optText(json, "country_code");
    g.memberCount = optInt(json, "member_count").value_or(0);
    g.maxMembers = optInt(json, "max_members");
    g.onlineCount = optInt(json, "online_count").value_or(0);
    if (const Json* last = field(json, "last_message")) {
        if (!last->is_object()) wrongType("last_message", "an object");
        g.lastMessage = std::make_shared<const GroupLastMessage>(GroupLastMessage::fromJson(*last));
    }
    g.unreadCount = optInt(json, "unread_count").value_or(0);
    g.requireApproval = flag(json, "require_approval");
    g.pendingRequestsCount = optInt(json, "pending_requests_count").value_or(0);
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
    m.id = optText(json, "id").value_or(textOf(json, "message_id"));
    m.groupId = textOf(json, "group_id");
    m.fromUserId = textOf(json, "from_user_id");
    m.fromUsername = optRepaired(json, "from_username").value_or(repaired(json, "username"));
    m.fromAvatarUrl = optText(json, "from_avatar_url");
    if (!m.fromAvatarUrl) m.fromAvatarUrl = optText(json, "avatar_url");
    m.text = repaired(json, "text");
    m.type = messageTypeOf(json);
    m.isDeleted = flag(json, "is_deleted");
    if (const Json* at = field(json, "created_at"))
        m.createdAt = createdAtOf(*at);
    else
        m.createdAt = timestampOf(json).value_or(localNow());
    return m;
}

GroupMessage GroupMessage::fromSocket(const Json& json) {
    requireObject(json, "message");
    GroupMessage m;
    m.id = textOf(json, "message_id");
    m.groupId = textOf(json, "group_id");
    m.fromUserId = textOf(json, "from_user_id");
    m.fromUsername = repaired(json, "username");
    m.fromAvatarUrl = optText(json, "avatar_url");
    m.text = repaired(json, "text");
    m.type = messageTypeOf(json);
    m.createdAt = timestampOf(json).value_or(localNow());
    return m;
}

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
    if (const Json* list = field(json, "messages")) {
        if (!list->is_array()) wrongType("messages", "an array");
        for (const auto& item : *list) page.messages.append(GroupMessage::fromJson(item));
    }
    page.nextCursor = optText(json, "next_cursor");
    page.hasMore = flag(json, "has_more");
    return page;
}

GroupMember GroupMember::fromJson(const Json& json) {
    requireObject(json, "member");
    GroupMember m;
    m.userId = textOf(json, "user_id");
    m.username = repaired(json, "username");
    m.avatarUrl = optText(json, "avatar_url");
    const auto role = optText(json, "role");
    m.role = role ? groupMemberRoleFromWire(*role) : GroupMemberRole::member;
    m.isOnline = flag(json, "is_online");
    return m;
}

int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() > 0) ++n;
    return n;
}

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
    return name.left(end > 0 ? end : name.size()).toUpper();
}

}  // namespace pelvaro
