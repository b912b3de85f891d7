#pragma once

// The one catalogue of quick-chat stickers and phrases. Both travel as an
// ordinary chat text, "tpl:" + key; every reader turns it back into the sticker
// or the phrase in their own language. Room chat, chat bubbles, the spectator
// screen and the friends chat all read this table.

#include <QList>
#include <QString>

#include <optional>

namespace pelvaro {

enum class ChatTemplateCategory { general, greeting, taunt, compliment };

struct ChatTemplate {
    QString key;
    const char* textId = nullptr;  // the phrase's text id; none for stickers
    std::optional<QString> lottieName;
    ChatTemplateCategory category = ChatTemplateCategory::general;

    // "tpl:" + key.
    static QString messageText(const ChatTemplate& entry);
    // Begins with "tpl:" exactly (case-sensitive, no trimming).
    static bool isTemplateText(const QString& text);
    // The text after "tpl:", or none for a text that is not a template.
    static std::optional<QString> keyOf(const QString& text);
    // The entry whose key equals keyOf(text) exactly; none otherwise.
    static const ChatTemplate* fromMessage(const QString& text);
    static const ChatTemplate* byKey(const QString& key);
    // The phrase in Vietnamese for "vi", in English for any other code; empty for a sticker.
    static QString textFor(const ChatTemplate& entry, const QString& languageCode);
    static bool isPhrase(const ChatTemplate& entry) { return entry.textId != nullptr; }
    // The emoji of a phrase chip (never part of a message); "💬" for other keys.
    static QString emojiFor(const QString& key);
};

// The 17 entries in display order: 8 stickers, then 9 phrases.
const QList<ChatTemplate>& chatTemplateCatalogue();

namespace Sticker {
// "assets/Lottie/" + lottieName + ".json"; none for a phrase.
std::optional<QString> lottiePath(const ChatTemplate& entry);
inline bool hasLottie(const ChatTemplate& entry) { return lottiePath(entry).has_value(); }
}  // namespace Sticker

// Catalogue entries with an animation / with a phrase, in catalogue order.
QList<const ChatTemplate*> chatStickers();
QList<const ChatTemplate*> chatPhrases();

// How a received chat text is shown: a sticker to play, a phrase in the
// reader's language, or the text unchanged.
struct ChatDisplay {
    enum class Kind { plain, sticker, phrase };
    Kind kind = Kind::plain;
    QString text;              // phrase or plain text; empty for a sticker
    QString lottiePath;        // sticker only
    const ChatTemplate* entry = nullptr;
};
ChatDisplay chatDisplayFor(const QString& message, const QString& languageCode);

}  // namespace pelvaro
