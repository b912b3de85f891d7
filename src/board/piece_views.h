#pragma once

#include "board/board_style_settings.h"
#include "board/piece_sets.h"
#include "board/piece_texture_manager.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace pelvaro {

// Move score label: "M3", "-M5", "+0.35", "-12.3", "0.00".
QString scoreLabelText(double score);
QColor scoreBadgeColor(std::optional<double> bestScore, std::optional<double> score);
// A font pixel size for text `p` draws: `wanted`, but never drawn under the
// smallest readable text however the painter is scaled (a board drawn small).
int readableTextPx(const QPainter& p, double wanted);
// Where a score label stands on its box: 2 from the top and flush right (a piece face's own), or
// flush right astride the top edge, clear of the glyph of a piece the box is centred on (the board's).
enum class ScoreLabelPlace { inside, onTopEdge };
// The label box (corner radius 4) drawn at `place` of `box`.
void paintScoreLabel(QPainter& p, const QRectF& box, double score, std::optional<double> bestScore,
                     ScoreLabelPlace place = ScoreLabelPlace::inside);

// What piece painters take from the app's board entries: the drawn-piece
// textures and the user's style (the choice behind a null piece set or skin).
struct PieceArt {
    std::shared_ptr<PieceTextureManager> textures;  // null: drawn pieces stay empty
    BoardStyleSettings style;
};
// The art of the container owning `context` (see containerOf); empty without one.
PieceArt pieceArtOf(const QObject* context);

// One code-rendered piece from `textures`, filling `box` (the texture is drawn
// at 1.6667 x the box and clipped to it). Empty while no texture exists.
void paintCodePiece(QPainter& p, PieceTextureManager* textures, const QRectF& box, const BoardStyleSettings& settings,
                    const QString& letter, bool red, bool faceDown, bool highlight);

struct PieceFaceSpec {
    QString letter;
    bool red = true;
    bool faceDown = false;
    bool highlight = false;
    double pulse = 0;  // 0..1, scales the face by 1 + 0.08 x pulse
    std::optional<double> score;
    std::optional<double> bestScore;
    const XiangqiPieceSetV3* pieceSet = nullptr;  // null: the art's style
    double horizontalScale = 1;  // reveal flip
};

// The face of a piece as its set prescribes (image or drawn), with its soft
// shadow, pulse and score label, centred on `centre` in a box of `size`.
void paintPieceFace(QPainter& p, QPointF centre, double size, const PieceFaceSpec& spec, const PieceArt& art);

// Decodes and sizes the image faces of `set` (with their shadows) for pieces
// of `size` at `dpr`, so that their first paint finds them ready; safe on any
// thread. `faces` picks some of imageFaces(set) (all when empty).
void prepareImageFaces(const XiangqiPieceSetV3& set, const QList<PieceFaceSpec>& faces, double size, double dpr);
// Whether every face prepareImageFaces would make is cached already.
bool imageFacesReady(const XiangqiPieceSetV3& set, const QList<PieceFaceSpec>& faces, double size, double dpr);
// The faces an image set draws: each piece of both sides face up, and face down.
QList<PieceFaceSpec> imageFaces(const XiangqiPieceSetV3& set);

// Scaled piece images and their shadows, cached per path and pixel size.
// Safe on any thread: a board's pieces are sized on workers before its
// first paint.
class PieceImageCache {
public:
    // Null when the asset cannot be loaded.
    QImage scaled(const QString& assetPathText, QSize pixels);
    QImage shadow(const QString& assetPathText, QSize pixels, double sigma);
    // Whether both the scaled image and its shadow are cached.
    bool sized(const QString& assetPathText, QSize pixels, double sigma);
    bool loadable(const QString& assetPathText);
    // Decodes the assets ahead of their first paint; safe on any thread.
    void decode(const QStringList& assetPathTexts);
    // Whether every one is decoded already; safe on any thread.
    bool decoded(const QStringList& assetPathTexts);

    // The sized images are kept within these budgets, the least recently
    // drawn dropped first: a board's pieces stay, while the sizes passed
    // during a resize or shown on screens since left do not pile up.
    static constexpr qsizetype kScaledBudgetKiB = 4 * 1024;
    static constexpr qsizetype kShadowBudgetKiB = 6 * 1024;
    qsizetype scaledKiB() const {
        const QMutexLocker lock(&sizedMutex_);
        return scaled_.totalCost();
    }
    qsizetype shadowKiB() const {
        const QMutexLocker lock(&sizedMutex_);
        return shadows_.totalCost();
    }

private:
    QImage original(const QString& assetPathText);
    QMutex decodedMutex_;  // originals_
    QHash<QString, QImage> originals_;
    // scaled_ and shadows_; the images are made outside it, so a paint never
    // waits for a worker's sizing.
    mutable QMutex sizedMutex_;
    QCache<QString, QImage> scaled_{kScaledBudgetKiB};
    QCache<QString, QImage> shadows_{kShadowBudgetKiB};
};

// What an image costs in a QCache counted in KiB. Capped at the budget: an
// image larger than the whole budget is still kept, alone, rather than redrawn
// on every paint.
inline qsizetype imageCostKiB(const QImage& image, qsizetype budgetKiB) {
    return std::clamp<qsizetype>(image.sizeInBytes() / 1024, 1, budgetKiB);
}

// The one image cache of the process. It stays process-wide: it holds only
// pixels decoded from the read-only assets, the same for every container.
PieceImageCache& pieceImageCache();

// Drawn piece icon (badges, clocks, previews).
class XiangqiPieceView : public QWidget {
    Q_OBJECT
public:
    XiangqiPieceView(QString letter, bool red, double size, QWidget* parent = nullptr);
    void setHighlight(bool v) { highlight_ = v; update(); }
    // Without own settings the view follows the stored style.
    void setSettings(std::optional<BoardStyleSettings> s);
    QSize sizeHint() const override;
    bool hasTexture() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BoardStyleSettings effectiveSettings() const;
    QString letter_;
    bool red_;
    double size_;
    bool faceDown_ = false;
    bool highlight_ = false;
    std::optional<BoardStyleSettings> settings_;
};

// A board or palette piece; plays the reveal flip when a covered piece turns up.
class XiangqiPieceSpriteV3 : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString letter;
        bool red = true;
        double size = 48;
        bool faceDown = false;
        bool highlight = false;
        std::optional<double> score;
        std::optional<double> bestScore;
        bool pulse = false;
        bool revealOnStart = false;
        const XiangqiPieceSetV3* pieceSet = nullptr;
    };
    explicit XiangqiPieceSpriteV3(Inputs inputs, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }
    QString shownLetter() const { return shownLetter_; }
    bool shownFaceDown() const { return shownFaceDown_; }
    bool flipping() const { return flipping_; }
    double flipScale() const;
    double pulseValue() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void startFlip();
    void showCurrent();
    Inputs inputs_;
    QString shownLetter_;
    bool shownFaceDown_ = false;
    bool flipping_ = false;
    QVariantAnimation flip_;
    QVariantAnimation pulse_;
};

// Piece icon with a count bubble that pops when the count changes.
class PieceCountBadge : public QWidget {
    Q_OBJECT
public:
    PieceCountBadge(QString letter, bool red, int count, double opacity, double scale, QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return count_; }
    bool popping() const { return pop_.state() == QAbstractAnimation::Running; }
    double popScale() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString letter_;
    bool red_;
    int count_;
    double opacity_;
    double scale_;
    QVariantAnimation pop_;
};

}  // namespace pelvaro
