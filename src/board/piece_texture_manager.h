#pragma once

#include "board/board_style_settings.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QSvgRenderer>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace pelvaro {

struct PieceTextureKey {
    QString letter;  // as the caller gave it: "k" and "K" are different keys
    bool isRed = false;
    bool faceDown = false;
    bool highlight = false;
    PieceStyle pieceStyle = PieceStyle::classic;
    PieceFont pieceFont = PieceFont::yuji;
    friend bool operator==(const PieceTextureKey&, const PieceTextureKey&) = default;
};
size_t qHash(const PieceTextureKey& key, size_t seed = 0);

// Draws code-rendered pieces once into 300 x 300 images and keeps them
// (pieceTextureManagerProvider; tests also make their own).
class PieceTextureManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kTextureSize = 300;

    PieceTextureManager() = default;

    // Null until the glyphs are loaded, and for a face-up piece whose glyph
    // is missing. Repeated requests return the same image object.
    std::shared_ptr<const QImage> getTexture(const BoardStyleSettings& settings, const QString& letter,
                                             bool red, bool faceDown, bool highlight);

    // The same piece drawn straight into a px x px image of its box (what a
    // view shows), cached per size. Null when getTexture would be.
    QImage pieceImage(const BoardStyleSettings& settings, const QString& letter, bool red, bool faceDown,
                      bool highlight, int px);

    // Loads every glyph not yet loaded (so a failed asset is retried), then
    // draws the 56 textures of the settings' style and font, one letter per
    // event-loop turn. `done` runs when everything is drawn.
    void preload(const BoardStyleSettings& settings, std::function<void()> done = {});
    // The same, finished before returning (benchmarks, previews).
    void preloadNow(const BoardStyleSettings& settings);

    // Loads the glyphs not loaded yet (the first step of a preload).
    void loadGlyphs() { loadMissingGlyphs(); }

    // "assets/images/yuji/K.svg" for a red general of the yuji set.
    static QString glyphPath(PieceFont font, const QString& letter, bool red);

    int textureCount() const { return int(textures_.size()); }
    int glyphCount() const { return int(glyphs_.size()); }

    // Where glyph assets are read from (tests point it at a broken copy).
    void setAssetRoot(const QString& root) { assetRoot_ = root; }

    struct SizedKey {
        PieceTextureKey key;
        int px = 0;
        friend bool operator==(const SizedKey&, const SizedKey&) = default;
    };

private:
    struct Glyph {
        std::shared_ptr<QSvgRenderer> picture;  // parsed vector glyph
        QSizeF size;
    };
    void loadMissingGlyphs();
    // Null glyph with *ok set for face-down pieces; *ok false when nothing can be drawn yet.
    const Glyph* glyphFor(const PieceTextureKey& key, bool* ok) const;
    void draw(QPainter& p, const PieceTextureKey& key, const Glyph* glyph) const;
    void drawLetters(const BoardStyleSettings& settings, int index, std::function<void()> done);

    QString assetRoot_;
    QHash<QString, Glyph> glyphs_;
    QHash<PieceTextureKey, std::shared_ptr<const QImage>> textures_;
    // Pieces drawn at the sizes boards show them, the least recently drawn
    // dropped first once over this budget (KiB).
    QCache<SizedKey, QImage> sized_{4 * 1024};
};

size_t qHash(const PieceTextureManager::SizedKey& key, size_t seed = 0);

inline const Provider<PieceTextureManager> pieceTextureManagerProvider{
    "pieceTextureManagerProvider", [](Ref&) { return std::make_shared<PieceTextureManager>(); }};

}  // namespace pelvaro
