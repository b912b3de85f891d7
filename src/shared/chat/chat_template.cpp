/*
 * Holds the table of quick-chat entries and turns an entry into message text and back. A received
 * text goes through chatDisplayFor: the prefix is cut off, the rest is looked up in a hash over
 * the table, and the entry found decides between sticker, phrase and plain text. The hash and the
 * filtered lists hold pointers into the one static table, so they rely on that list never being
 * copied, changed or reordered after it is built.
 */
#include "shared/chat/chat_template.h"

#include "core/text_translator.h"

#include <QHash>

namespace pelvaro {

namespace {
const QString kPrefix = QStringLiteral("tpl:");

// Leaves the text id null and sets the animation name; isPhrase and hasLottie tell the two sorts
// apart by these fields alone.
ChatTemplate sticker(const char* key, const char* file) {
    return {QString::fromLatin1(key), nullptr, QString::fromLatin1(file), ChatTemplateCategory::general};
}

// The entry keeps the textId pointer, not a copy of the characters, so it must outlive the table,
// as a string literal does.
ChatTemplate phrase(const char* key, const char* textId, ChatTemplateCategory category) {
    return {QString::fromLatin1(key), textId, std::nullopt, category};
}
}  // namespace

const QList<ChatTemplate>& chatTemplateCatalogue() {
    using C = ChatTemplateCategory;
    // QT_TRID_NOOP only marks the id for the translation tools and yields it unchanged; the
    // translation is done in textFor on each call, so one table serves every language.
    static const QList<ChatTemplate> catalogue{
        sticker("e_rooter", "Rooter"),
        sticker("e_crying", "crying"),
        sticker("e_kissing", "kissing"),
        sticker("e_rage", "rage"),
        sticker("e_screaming", "screaming"),
        sticker("e_smile", "smile"),
        sticker("e_thinking", "thinking"),
        sticker("e_zipper", "zipper-face"),
        phrase("t_hello", /*% "Hello!" */ QT_TRID_NOOP("shared_chat_hello"), C::greeting),
        phrase("t_resign", /*% "Just resign already." */ QT_TRID_NOOP("shared_chat_resign"), C::taunt),
        phrase("t_thinking", /*% "Thinking too long?" */ QT_TRID_NOOP("shared_chat_thinking"), C::taunt),
        phrase("t_nice", /*% "Nice move!" */ QT_TRID_NOOP("shared_chat_nice"), C::compliment),
        phrase("t_play", /*% "Let's play again!" */ QT_TRID_NOOP("shared_chat_play"), C::general),
        phrase("t_noob", /*% "Too easy 😂" */ QT_TRID_NOOP("shared_chat_noob"), C::taunt),
        phrase("t_well", /*% "Well played!" */ QT_TRID_NOOP("shared_chat_well"), C::compliment),
        phrase("t_good", /*% "Good game!" */ QT_TRID_NOOP("shared_chat_good"), C::compliment),
        phrase("t_ouch", /*% "Oops, my bad!..." */ QT_TRID_NOOP("shared_chat_ouch"), C::general),
    };
    return catalogue;
}

QString ChatTemplate::messageText(const ChatTemplate& entry) { return kPrefix + entry.key; }

// The bare text "tpl:" passes too; its key is then empty and matches no entry.
bool ChatTemplate::isTemplateText(const QString& text) { return text.startsWith(kPrefix, Qt::CaseSensitive); }

std::optional<QString> ChatTemplate::keyOf(const QString& text) {
    if (!isTemplateText(text)) return std::nullopt;
    // "tpl:t_hello" gives "t_hello".
    return text.mid(kPrefix.size());
}

const ChatTemplate* ChatTemplate::byKey(const QString& key) {
    // Built on first use, kept for the process: the catalogue never changes.
    static const QHash<QString, const ChatTemplate*> map = [] {
        QHash<QString, const ChatTemplate*> m;
        // The loop must bind by reference, as the address of a loop copy would dangle. Keys have
        // to be unique: insert replaces, so the later of two equal keys would win.
        for (const ChatTemplate& entry : chatTemplateCatalogue()) m.insert(entry.key, &entry);
        return m;
    }();
    return map.value(key, nullptr);
}

const ChatTemplate* ChatTemplate::fromMessage(const QString& text) {
    const std::optional<QString> key = keyOf(text);
    // Null means either an ordinary text or a "tpl:" text whose key is not in the table; callers
    // cannot tell which.
    return key ? byKey(*key) : nullptr;
}

QString ChatTemplate::textFor(const ChatTemplate& entry, const QString& languageCode) {
    return entry.textId ? translatedText(entry.textId, languageCode == QLatin1String("vi")) : QString();
}

QString ChatTemplate::emojiFor(const QString& key) {
    // Phrases missing from this hash, such as t_ouch, take the fallback below.
    static const QHash<QString, QString> emoji{
        {QStringLiteral("t_hello"), QStringLiteral("👋")},
        {QStringLiteral("t_resign"), QString::fromUtf8("\xF0\x9F\x8F\xB3\xEF\xB8\x8F")},  // white flag + U+FE0F
        {QStringLiteral("t_thinking"), QStringLiteral("⏳")},
        {QStringLiteral("t_nice"), QStringLiteral("🎯")},
        {QStringLiteral("t_play"), QStringLiteral("🔄")},
        {QStringLiteral("t_well"), QStringLiteral("👏")},
        {QStringLiteral("t_good"), QStringLiteral("🤝")},
        {QStringLiteral("t_noob"), QStringLiteral("🐣")},
    };
    return emoji.value(key, QStringLiteral("💬"));
}

std::optional<QString> Sticker::lottiePath(const ChatTemplate& entry) {
    if (!entry.lottieName) return std::nullopt;
    // The file name comes from lottieName, not from the key: e_zipper gives
    // "assets/Lottie/zipper-face.json".
    return QStringLiteral("assets/Lottie/") + *entry.lottieName + QStringLiteral(".json");
}

QList<const ChatTemplate*> chatStickers() {
    QList<const ChatTemplate*> out;
    for (const ChatTemplate& entry : chatTemplateCatalogue())
        if (Sticker::hasLottie(entry)) out << &entry;
    return out;
}

QList<const ChatTemplate*> chatPhrases() {
    QList<const ChatTemplate*> out;
    for (const ChatTemplate& entry : chatTemplateCatalogue())
        if (ChatTemplate::isPhrase(entry)) out << &entry;
    return out;
}

ChatDisplay chatDisplayFor(const QString& message, const QString& languageCode) {
    ChatDisplay d;
    d.entry = ChatTemplate::fromMessage(message);
    // An unknown key lands here as well, so "tpl:xyz" is shown as it stands, prefix included, with
    // kind left at plain.
    if (!d.entry) {
        d.text = message;
        return d;
    }
    // Tested before the phrase case, so an entry with both an animation and a text would be shown
    // as a sticker.
    if (const auto path = Sticker::lottiePath(*d.entry)) {
        d.kind = ChatDisplay::Kind::sticker;
        d.lottiePath = *path;
        d.text = ChatTemplate::textFor(*d.entry, languageCode);
        return d;
    }
    d.kind = ChatDisplay::Kind::phrase;
    d.text = ChatTemplate::textFor(*d.entry, languageCode);
    return d;
}

}  // namespace pelvaro
