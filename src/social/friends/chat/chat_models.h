#pragma once

#include "services/http_client.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pelvaro {

// One direct-chat message. Each road it arrives by has its own reader.
struct ChatMessage {
    QString message_id;
    QString from_user_id;
    QString from_display_name;
    std::optional<QString> from_avatar_url;
    QString to_user_id;
    QString to_display_name;
    QString message_text;
    QString message_type = "text";
    Json metadata = Json::object();
    bool is_read = false;
    std::optional<QDateTime> read_at;
    QDateTime created_at;

    bool operator==(const ChatMessage& o) const {
        return message_id == o.message_id && from_user_id == o.from_user_id &&
               from_display_name == o.from_display_name && from_avatar_url == o.from_avatar_url &&
               to_user_id == o.to_user_id && to_display_name == o.to_display_name && message_text == o.message_text &&
               message_type == o.message_type && metadata == o.metadata && is_read == o.is_read &&
               read_at == o.read_at && created_at == o.created_at;
    }

    // The REST history's strict form; throws JsonTypeError.
    static ChatMessage fromHistoryJson(const Json& json);
    // Socket events' tolerant form; throws JsonTypeError.
    static ChatMessage fromSocketJson(const Json& json);
    // The mini chat panel's form, given the text, sender and receiver it already read.
    static ChatMessage fromMiniChatJson(const Json& json, const QString& text, const QString& from, const QString& to);
    ChatMessage asRead() const;
    Json toJson() const;
    // metadata["message_index"] as a whole number or a text holding one; -1 otherwise.
    qint64 messageIndex() const;
    bool isFromSystem() const { return from_user_id == QLatin1String("SYSTEM_ADMIN") || from_user_id == QLatin1String("SYSTEM"); }
};

// The socket reader that never fails: nothing for a message it cannot read.
std::optional<ChatMessage> parseIncomingChatMessage(const Json& json);

// The two ids sorted by code units and joined with "|".
QString conversationKey(const QString& a, const QString& b);
bool isSystemAccount(const QString& userId);

}  // namespace pelvaro
