/*
 * Holds the board's look, reads it from a key-value store and announces changes to its observers.
 * Construction queues a load, which reads the stored texts, moves old default ids to new ones
 * once, and publishes the complete record through changed(). The setters go the other way, from
 * memory to signal to store. The functions at the end find the notifier through the container that
 * owns an object and fall back to defaults when there is none.
 */
#include "board/board_style_settings.h"

#include "board/board_style_store.h"
#include "core/container_scope.h"

#include <QTimer>

namespace pelvaro {

QString pieceStyleName(PieceStyle style) {
    switch (style) {
    case PieceStyle::classic: return QStringLiteral("classic");
    case PieceStyle::wood: return QStringLiteral("wood");
    case PieceStyle::modern: return QStringLiteral("modern");
    case PieceStyle::premium: return QStringLiteral("premium");
    case PieceStyle::porcelain: return QStringLiteral("porcelain");
    case PieceStyle::lacquer: return QStringLiteral("lacquer");
    case PieceStyle::obsidian: return QStringLiteral("obsidian");
    }
    return QStringLiteral("classic");
}

QString pieceFontName(PieceFont font) {
    return font == PieceFont::wenkai ? QStringLiteral("wenkai") : QStringLiteral("yuji");
}

// Enumerators count from 0 and names from 1, so the first is "bg1" and the sixth "bg6". Reordering
// the enumerators would change what stored texts mean.
QString pieceBoardBgName(PieceBoardBg bg) {
    return QStringLiteral("bg%1").arg(int(bg) + 1);
}

PieceStyle pieceStyleFromStored(const std::optional<QString>& text) {
    if (!text) return PieceStyle::classic;
    // Classic is left out because it is the fallback. A new style must be added here as well, or
    // its stored name would read back as classic.
    for (PieceStyle s : {PieceStyle::wood, PieceStyle::modern, PieceStyle::premium,
                         PieceStyle::porcelain, PieceStyle::lacquer, PieceStyle::obsidian})
        if (*text == pieceStyleName(s)) return s;
    return PieceStyle::classic;
}

PieceFont pieceFontFromStored(const std::optional<QString>& text) {
    return text && *text == QLatin1String("wenkai") ? PieceFont::wenkai : PieceFont::yuji;
}

PieceBoardBg pieceBoardBgFromStored(const std::optional<QString>& text) {
    if (!text) return PieceBoardBg::bg1;
    for (int i = 1; i < 6; ++i)
        if (*text == pieceBoardBgName(PieceBoardBg(i))) return PieceBoardBg(i);
    return PieceBoardBg::bg1;
}

BoardStyleSettingsNotifier::BoardStyleSettingsNotifier(std::shared_ptr<StyleSettingsStore> store,
                                                       QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    // The delay gives the creator time to connect to changed(). With this as context object, the
    // call is dropped if the notifier is destroyed first.
    QTimer::singleShot(0, this, [this] { loadNow(); });
}

void BoardStyleSettingsNotifier::loadNow() {
    // Covers a direct call made before the queued one, which then returns here without reading
    // again.
    if (loadStarted_) return;
    loadStarted_ = true;
    std::optional<QString> style, font, bg, skin, set;
    std::optional<bool> migrated;
    if (store_) {
        style = store_->getString(style_keys::pieceStyle);
        font = store_->getString(style_keys::pieceFont);
        bg = store_->getString(style_keys::boardBg);
        skin = store_->getString(style_keys::skin);
        set = store_->getString(style_keys::pieceSet);
        migrated = store_->getBool(style_keys::migrated);
    }
    QString skinId = skin.value_or(QStringLiteral("board4"));
    QString setId = set.value_or(QStringLiteral("piece4"));
    // An absent flag counts as not migrated, just like false. The flag is written after the ids,
    // so a run cut short is repeated; once it is set, a later choice of board1 or piece1 is kept.
    if (store_ && migrated != true) {
        if (skinId == QLatin1String("board1")) {
            store_->setString(style_keys::skin, QStringLiteral("board4"));
            skinId = QStringLiteral("board4");
        }
        if (setId == QLatin1String("piece1")) {
            store_->setString(style_keys::pieceSet, QStringLiteral("piece4"));
            setId = QStringLiteral("piece4");
        }
        store_->setBool(style_keys::migrated, true);
    }
    BoardStyleSettings next;
    next.pieceStyle = pieceStyleFromStored(style);
    next.pieceFont = pieceFontFromStored(font);
    next.boardBg = pieceBoardBgFromStored(bg);
    next.boardSkinId = skinId;
    next.pieceSetId = setId;
    // State and flag are both in place before the signal, so a slot reading them sees the loaded
    // values.
    state_ = next;
    loaded_ = true;
    emit changed();
}

// The signal goes out even when the id is unchanged, and a failed write does not undo the new
// state.
void BoardStyleSettingsNotifier::setPieceSet(const QString& id) {
    state_.pieceSetId = id;
    emit changed();
    if (store_) store_->setString(style_keys::pieceSet, id);
}

void BoardStyleSettingsNotifier::setBoardSkin(const QString& id) {
    state_.boardSkinId = id;
    emit changed();
    if (store_) store_->setString(style_keys::skin, id);
}

const Provider<BoardStyleSettingsNotifier> boardStyleSettingsProvider{"boardStyleSettingsProvider", [](Ref& ref) {
    return std::make_shared<BoardStyleSettingsNotifier>(std::make_shared<LocalStoreStyleStore>(ref.read(localStoreProvider)));
}};

BoardStyleSettingsNotifier* boardStyleOf(const QObject* context) {
    ProviderContainer* container = containerOf(context);
    return container ? container->read(boardStyleSettingsProvider).get() : nullptr;
}

// Returns a copy, so a view that must follow later changes has to connect to changed() and read
// again.
BoardStyleSettings boardStyleSettingsOf(const QObject* context) {
    const BoardStyleSettingsNotifier* notifier = boardStyleOf(context);
    return notifier ? notifier->state() : BoardStyleSettings();
}

}  // namespace pelvaro

#include "moc_board_style_settings.cpp"
