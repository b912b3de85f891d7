#pragma once

#include "core/provider_container.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace pelvaro {

enum class PieceStyle { classic, wood, modern, premium, porcelain, lacquer, obsidian };
enum class PieceFont { yuji, wenkai };
enum class PieceBoardBg { bg1, bg2, bg3, bg4, bg5, bg6 };

QString pieceStyleName(PieceStyle style);
QString pieceFontName(PieceFont font);
QString pieceBoardBgName(PieceBoardBg bg);
// Exact, case-sensitive reads of the stored texts; anything else is the default.
PieceStyle pieceStyleFromStored(const std::optional<QString>& text);
PieceFont pieceFontFromStored(const std::optional<QString>& text);
PieceBoardBg pieceBoardBgFromStored(const std::optional<QString>& text);
// "images/xiangqi/boardBG.webp" and so on (relative to the assets folder).

struct BoardStyleSettings {
    PieceStyle pieceStyle = PieceStyle::classic;
    PieceFont pieceFont = PieceFont::yuji;
    PieceBoardBg boardBg = PieceBoardBg::bg1;
    QString boardSkinId = QStringLiteral("board4");
    QString pieceSetId = QStringLiteral("piece4");
};

namespace style_keys {
inline constexpr char pieceStyle[] = "settings.piece_style";
inline constexpr char pieceFont[] = "settings.piece_font";
inline constexpr char boardBg[] = "settings.piece_board_bg";
inline constexpr char skin[] = "settings.board_v3.skin";
inline constexpr char pieceSet[] = "settings.board_v3.piece_set";
inline constexpr char migrated[] = "settings.board_v3.migrated_to_celadon_terracotta";
}  // namespace style_keys

// The key-value access the style settings need. Reads yield nothing when the
// key is absent or the store is unavailable; writes answer whether the store
// took the value.
class StyleSettingsStore {
public:
    virtual ~StyleSettingsStore() = default;
    virtual std::optional<QString> getString(const QString& key) = 0;
    virtual bool setString(const QString& key, const QString& value) = 0;
    virtual std::optional<bool> getBool(const QString& key) = 0;
    virtual bool setBool(const QString& key, bool value) = 0;
};

// Holds the style record that every board and piece view of one app observes.
class BoardStyleSettingsNotifier : public QObject {
    Q_OBJECT
public:
    // Starts with the defaults and loads from the store on the next turn of the
    // event loop; a null store keeps the defaults.
    explicit BoardStyleSettingsNotifier(std::shared_ptr<StyleSettingsStore> store,
                                        QObject* parent = nullptr);

    const BoardStyleSettings& state() const { return state_; }
    bool loaded() const { return loaded_; }

    // The state changes at once; the store write follows.
    void setPieceSet(const QString& id);
    void setBoardSkin(const QString& id);

    // Runs the load now (it runs at most once).
    void loadNow();

signals:
    void changed();

private:
    std::shared_ptr<StyleSettingsStore> store_;
    BoardStyleSettings state_;
    bool loaded_ = false;
    bool loadStarted_ = false;
};

// The app's board look, kept on the container's LocalStore.
extern const Provider<BoardStyleSettingsNotifier> boardStyleSettingsProvider;

// The notifier of the container owning `context` (see containerOf); nullptr without one.
BoardStyleSettingsNotifier* boardStyleOf(const QObject* context);
// Its style record; the defaults without a container.
BoardStyleSettings boardStyleSettingsOf(const QObject* context);

}  // namespace pelvaro
