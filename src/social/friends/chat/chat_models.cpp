#include "social/friends/chat/chat_models.h"

#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "social/friends/social_json.h"

#include <nlohmann/json.hpp>

namespace pelvaro {

using strictjson::flag;
using strictjson::text;

namespace {

bool statusRead(const Json& o) {
    const Json* status = strictjson::field(strictjson::fields(o), {"status"});
    return status && *status == Json("read");
}

void copyIfPresent(Json& into, const Json& from, const char* key) {
    if (const Json* v = strictjson::field(strictjson::fields(from), {key})) into[key] = *v;
}

// Integers: seconds up to 10^12, milliseconds above; text as ISO 8601; now otherwise.
QDateTime socketInstant(const Json& o) {
    for (const char* key : {"created_at", "timestamp", "updated_at", "time"}) {
        const Json* found = strictjson::field(strictjson::fields(o), {key});
        if (!found) continue;
        const Json& v = *found;
        if (v.is_string()) {
            const QString t = QString::fromStdString(v.get<std::string>());
            QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
            if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
            return d.isValid() ? d.toLocalTime() : socialNow();
        }
        if (v.is_number_integer()) {
            const qint64 n = v.get<qint64>();
            return (n <= 1'000'000'000'000LL ? QDateTime::fromSecsSinceEpoch(n) : QDateTime::fromMSecsSinceEpoch(n)).toLocalTime();
        }
        return socialNow();
    }
    return socialNow();
}

}  // namespace

ChatMessage ChatMessage::fromHistoryJson(const Json& json) {
    if (!json.is_object()) throw JsonTypeError("history message is not an object");
    ChatMessage m;
    m.message_id = strictjson::requiredText(json, {"message_id"});
    m.from_user_id = strictjson::requiredText(json, {"from_user_id"});
    m.from_display_name = text(json, {"from_display_name", "from_username"}).value_or(QString());
    m.from_avatar_url = text(json, {"from_avatar_url"});
    m.to_user_id = strictjson::requiredText(json, {"to_user_id"});
    m.to_display_name = text(json, {"to_display_name", "to_username"}).value_or(QString());
    m.message_text = text(json, {"body", "message_text"}).value_or(QString());
    m.message_type = text(json, {"type"}).value_or(QStringLiteral("text"));
    copyIfPresent(m.metadata, json, "message_index");
    copyIfPresent(m.metadata, json, "conversation_id");
    const bool readFlag = flag(json, {"is_read"}).value_or(false);
    m.is_read = statusRead(json) || readFlag;
    m.read_at = strictjson::instant(json, {"read_at"});
    const auto created = strictjson::instant(json, {"created_at"});
    if (!created) throw JsonTypeError("\"created_at\" is missing or unreadable");
    m.created_at = *created;
    return m;
}

ChatMessage ChatMessage::fromSocketJson(const Json& json) {
    if (!json.is_object()) throw JsonTypeError("socket message is not an object");
    ChatMessage m;
    m.message_id = text(json, {"message_id", "id"}).value_or(QString());
    m.from_user_id = text(json, {"from_user_id", "sender_id", "senderId"}).value_or(QString());
    m.from_display_name =
        text(json, {"from_display_name", "from_username", "sender_username", "senderUsername"}).value_or(QString());
    m.from_avatar_url = text(json, {"from_avatar_url", "sender_avatar_url", "senderAvatarUrl"});
    m.to_user_id = text(json, {"to_user_id", "recipient_id", "recipientId"}).value_or(QString());
    m.to_display_name =
        text(json, {"to_display_name", "to_username", "recipient_username", "recipientUsername"}).value_or(QString());
    m.message_text = text(json, {"body", "message_text", "message"}).value_or(QString());
    m.message_type = text(json, {"type", "message_type"}).value_or(QStringLiteral("text"));
    copyIfPresent(m.metadata, json, "message_index");
    copyIfPresent(m.metadata, json, "conversation_id");
    copyIfPresent(m.metadata, json, "conversationId");
    if (m.metadata.contains("conversationId")) {
        m.metadata["conversation_id"] = m.metadata["conversationId"];
        m.metadata.erase("conversationId");
    }
    if (const auto r = flag(json, {"is_read"})) m.is_read = *r;
    else m.is_read = statusRead(json);
    m.read_at = strictjson::instant(json, {"read_at"});
    m.created_at = socketInstant(json);
    return m;
}

ChatMessage ChatMessage::fromMiniChatJson(const Json& json, const QString& body, const QString& from, const QString& to) {
    ChatMessage m;
    m.message_id = text(json, {"message_id"}).value_or(QString());
    m.from_user_id = from;
    m.from_display_name = text(json, {"from_display_name", "from_username"}).value_or(QString());
    m.from_avatar_url = text(json, {"from_avatar_url"});
    m.to_user_id = to;
    m.to_display_name = text(json, {"to_display_name", "to_username"}).value_or(QString());
    m.message_text = body;
    m.message_type = text(json, {"type", "message_type"}).value_or(QStringLiteral("text"));
    copyIfPresent(m.metadata, json, "message_index");
    copyIfPresent(m.metadata, json, "conversation_id");
    m.is_read = flag(json, {"is_read"}).value_or(false);
    m.read_at = strictjson::instant(json, {"read_at"});
    m.created_at = strictjson::instant(json, {"created_at"}).value_or(socialNow());
    return m;
}

std::optional<ChatMessage> parseIncomingChatMessage(const Json& json) {
    try {
        return ChatMessage::fromSocketJson(json);
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("🔍 [FriendRepository] Failed to parse incoming message: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

ChatMessage ChatMessage::asRead() const {
    ChatMessage m = *this;
    m.is_read = true;
    return m;
}

Json ChatMessage::toJson() const {
    return Json{{"message_id", message_id.toStdString()},
                {"from_user_id", from_user_id.toStdString()},
                {"from_display_name", from_display_name.toStdString()},
                {"from_avatar_url", strictjson::textOrNull(from_avatar_url)},
                {"to_user_id", to_user_id.toStdString()},
                {"to_display_name", to_display_name.toStdString()},
                {"message_text", message_text.toStdString()},
                {"message_type", message_type.toStdString()},
                {"metadata", metadata},
                {"is_read", is_read},
                {"read_at", strictjson::isoOrNull(read_at)},
                {"created_at", strictjson::isoOrNull(created_at)}};
}

qint64 ChatMessage::messageIndex() const {
    const auto it = metadata.find("message_index");
    if (it == metadata.end()) return -1;
    if (it->is_number_integer()) return jsonInteger(*it, "message_index").value_or(-1);
    if (it->is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : -1;
    }
    return -1;
}

QString conversationKey(const QString& a, const QString& b) {
    return a < b ? a + QLatin1Char('|') + b : b + QLatin1Char('|') + a;
}

bool isSystemAccount(const QString& userId) {
    return userId == QLatin1String("SYSTEM_ADMIN") || userId == QLatin1String("SYSTEM");
}

}  // namespace pelvaro
