/*
 * Paints game pieces with their shadows, highlight glow and score labels, either from glyphs or
 * from image files, and wraps that painting in three widgets. paintPieceFace takes one of the two
 * routes by the piece set, and an image piece whose file can't be loaded ends up on the glyph
 * route too. Image pieces pass through a process-wide cache in two stages, decoded originals
 * first, then scaled copies and shadows per pixel size, each stage under its own mutex.
 * prepareImageFaces fills that cache ahead of painting and imageFacesReady checks it; both need
 * the size and device pixel ratio used later for painting, or the painter misses the cache.
 */
#include "board/piece_views.h"

#include "board/easing.h"
#include "board/piece_texture_manager.h"
#include "board/soft_shapes.h"
#include "core/app_colors.h"
#include "core/asset_paths.h"
#include "core/container_scope.h"
#include "core/theme_tokens.h"

#include <QEasingCurve>
#include <QPaintEvent>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace pelvaro {

// ---- score labels ----

QString scoreLabelText(double score) {
    // Sizes above 9000 are shown as their distance from 10000, cut to a whole number: 9997 gives
    // "M3" and -9995 gives "-M5". Others get two decimals below 10 and one from there on, so 1.25
    // gives "+1.25" and 12.34 gives "+12.3". Zero carries no sign.
    const double a = std::abs(score);
    if (a > 9000) return (score > 0 ? QStringLiteral("M") : QStringLiteral("-M")) + QString::number(int(10000 - a));
    const QString digits = QString::number(a, 'f', a < 10 ? 2 : 1);
    if (score > 0) return QLatin1Char('+') + digits;
    if (score < 0) return QLatin1Char('-') + digits;
    return digits;
}

// Grades a score by its distance from the best one: with a best of 1.5, a score of 1.4 is green,
// 1.0 is amber and 0.25 is red. The order of the tests matters: a score beyond 9000 is coloured by
// its sign alone, even when no best score is known.
QColor scoreBadgeColor(std::optional<double> bestScore, std::optional<double> score) {
    auto role = [](ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); };
    const QColor grey = role(ThemeToken::scoreBadgeNone), green = role(ThemeToken::scoreBadgeGood);
    const QColor red = role(ThemeToken::danger), amber = role(ThemeToken::scoreBadgeFair);
    if (!score) return grey;
    if (std::abs(*score) > 9000) return *score > 0 ? green : red;
    if (!bestScore) return grey;
    const double d = std::abs(*bestScore - *score);
    if (d <= 0.3) return green;
    if (d <= 1.0) return amber;
    return red;
}

// Returns a font size that still measures at least 11 px after the painter's transform. At scale
// 0.5 a wanted 9 becomes 11 / 0.5 = 22; at scale 1 it becomes 11.
int readableTextPx(const QPainter& p, double wanted) {
    // The app's smallest text (AppFonts::kSmallestTextPx, docs/texts.md), out of this layer's reach.
    constexpr double kSmallestPx = 11;
    // The root of the determinant is the mean scale of both axes. It drops to 0 when a flipping
    // piece is squeezed to no width, hence the guard against dividing by zero below.
    const double scale = std::sqrt(std::abs(p.combinedTransform().determinant()));
    const double least = scale > 0 ? kSmallestPx / scale : kSmallestPx;
    // Rounds up so the text never falls below the minimum; the small subtraction keeps
    // floating-point noise such as 11.0000001 from becoming 12.
    return int(std::ceil(std::max(wanted, least) - 1e-6));
}

void paintScoreLabel(QPainter& p, const QRectF& box, double score, std::optional<double> bestScore, ScoreLabelPlace place) {
    const QColor fill = scoreBadgeColor(bestScore, score);
    QFont f = p.font();
    const int px = readableTextPx(p, 9);
    f.setPixelSize(px);
    f.setWeight(QFont::Bold);
    const QFontMetricsF fm(f);
    const QString text = scoreLabelText(score);
    const double w = fm.horizontalAdvance(text) + 6;
    const double h = px + 2;
    // The badge is aligned to the right edge of the box and grows leftwards with its text. Outside
    // placement lifts it by 0.6 of its height, so at 13 px high it stands 7.8 above the top edge
    // and overlaps the box by the rest.
    const QRectF r(box.right() - w, place == ScoreLabelPlace::inside ? box.top() + 2 : box.top() - 0.6 * h, w, h);
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawBlurredPath(p, path.translated(1, 1), withOpacity(Qt::black, 0.2), Qt::NoPen, 1);
    p.setPen(QPen(withOpacity(fill, 0.8), 1.0));
    p.setBrush(fill);
    p.drawPath(path);
    p.setFont(f);
    // White reads on the red badge only; the green and amber ones take a dark ink.
    p.setPen(contrastingTextColor(fill));
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

// ---- code pieces ----

namespace {

double devicePixelRatioOf(QPainter& p) { return p.device() ? p.device()->devicePixelRatioF() : 1.0; }

}  // namespace

// Without a container the result is an empty PieceArt. The painting functions accept its null
// texture manager and draw nothing for a glyph piece.
PieceArt pieceArtOf(const QObject* context) {
    ProviderContainer* container = containerOf(context);
    if (!container) return {};
    return {container->read(pieceTextureManagerProvider), container->read(boardStyleSettingsProvider)->state()};
}

void paintCodePiece(QPainter& p, PieceTextureManager* textures, const QRectF& box, const BoardStyleSettings& settings,
                    const QString& letter, bool red, bool faceDown, bool highlight) {
    // The letter "u" means a covered piece even if the caller left faceDown unset.
    const bool covered = faceDown || letter == QLatin1String("u");
    if (!textures || box.width() <= 0) return;
    const double dpr = devicePixelRatioOf(p);
    // The piece is requested at its size in device pixels, so it isn't resampled on a dense
    // screen: a 40 wide box at ratio 1.5 asks for 60 px.
    const int px = int(std::lround(box.width() * dpr));
    if (px <= 0 || px > 2048) return;
    QImage img = textures->pieceImage(settings, letter, red, covered, highlight, px);
    if (img.isNull()) return;
    // This changes the local copy only; the cached image keeps its own ratio because QImage
    // detaches on write.
    if (img.devicePixelRatio() != dpr) img.setDevicePixelRatio(dpr);
    blitImage(p, box, img);
}

// ---- image cache ----

PieceImageCache& pieceImageCache() {
    // Created on first use and never deleted, so no destructor runs at exit while another thread
    // may still be using it.
    static auto* cache = new PieceImageCache();  // decoded assets only; see the header
    return *cache;
}

// Returns the decoded file, reading it at most once in the usual case. A file that fails to load
// is stored as a null image, so it isn't tried again on each paint.
QImage PieceImageCache::original(const QString& path) {
    {
        const QMutexLocker lock(&decodedMutex_);
        auto it = originals_.constFind(path);
        if (it != originals_.constEnd()) return *it;
    }
    // Decoded outside the lock, so a paint never waits for a warm-up's decode.
    QImage img(assetPath(path));
    if (!img.isNull()) img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Two threads may have decoded the same path at once; the later insert then replaces an equal
    // image, which costs time but does no harm.
    const QMutexLocker lock(&decodedMutex_);
    return *originals_.insert(path, img);
}

void PieceImageCache::decode(const QStringList& paths) {
    for (const QString& path : paths) (void)original(path);
}

// Only looks, never decodes. A path whose load failed counts as decoded, and an empty list gives
// true.
bool PieceImageCache::decoded(const QStringList& paths) {
    const QMutexLocker lock(&decodedMutex_);
    return std::all_of(paths.begin(), paths.end(), [this](const QString& path) { return originals_.contains(path); });
}

// The first call for a path decodes it on the calling thread; later calls are a lookup.
bool PieceImageCache::loadable(const QString& path) { return !original(path).isNull(); }

namespace {

QString scaledKey(const QString& path, QSize px) {
    return path + QLatin1Char('@') + QString::number(px.width()) + 'x' + QString::number(px.height());
}

// Sigma is part of the key at two decimals, so blurs that differ by less than that can share one
// shadow.
QString shadowKey(const QString& path, QSize px, double sigma) {
    return path + QLatin1Char('#') + QString::number(px.width()) + 'x' + QString::number(px.height()) + 'b' +
           QString::number(sigma, 'f', 2);
}

}  // namespace

// Stretches to exactly px without keeping the proportions, so the caller has to work out a size
// that fits the artwork.
QImage PieceImageCache::scaled(const QString& path, QSize px) {
    if (px.isEmpty()) return {};
    const QString key = scaledKey(path, px);
    {
        const QMutexLocker lock(&sizedMutex_);
        if (const QImage* hit = scaled_.object(key)) return *hit;
    }
    // The lock is not held here: decoding takes the other mutex, and scaling is slow. Two threads
    // may therefore both build the same size, and the second insert wins.
    const QImage src = original(path);
    QImage out = src.isNull() ? QImage() : src.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QMutexLocker lock(&sizedMutex_);
    // QCache owns the inserted object and may delete it at any later insert, so callers get an
    // implicitly shared copy and never a pointer into the cache.
    scaled_.insert(key, new QImage(out), imageCostKiB(out, scaled_.maxCost()));
    return out;
}

// Both entries must be present, since painting needs the two. The answer can turn false again
// later when the cache drops one to stay within its budget.
bool PieceImageCache::sized(const QString& path, QSize px, double sigma) {
    const QMutexLocker lock(&sizedMutex_);
    return scaled_.contains(scaledKey(path, px)) && shadows_.contains(shadowKey(path, px, sigma));
}

QImage PieceImageCache::shadow(const QString& path, QSize px, double sigma) {
    if (px.isEmpty()) return {};
    const QString key = shadowKey(path, px, sigma);
    {
        const QMutexLocker lock(&sizedMutex_);
        if (const QImage* hit = shadows_.object(key)) return *hit;
    }
    const QImage src = original(path);
    QImage out;
    if (!src.isNull()) {
        // A Gaussian has all but faded at three sigma, so this margin keeps the blur from being
        // cut off. With sigma 2 a 40 x 40 piece gives a 52 x 52 shadow.
        const int pad = int(std::ceil(3 * sigma));
        out = QImage(px + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.drawImage(QRect(QPoint(pad, pad), px), src);  // low filter quality is enough here
        // SourceIn keeps the alpha already painted and replaces the colour, which turns the piece
        // into a flat translucent black silhouette.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), withOpacity(Qt::black, 0.34));
        // The painter has to let go of the image before its pixels are blurred.
        p.end();
        blurImage(out, sigma);
    }
    const QMutexLocker lock(&sizedMutex_);
    shadows_.insert(key, new QImage(out), imageCostKiB(out, shadows_.maxCost()));
    return out;
}

// ---- faces ----

namespace {

// Strength applies to drawn pieces only, as PieceImageCache::shadow has its own opacity. Depth
// scales the shadow offset of both kinds.
constexpr double kShadowStrength = 1.0;
constexpr double kShadowDepth = 1.5;

// Shadow of a drawn piece: its silhouette blurred, cached by look and size.
// The cache is process-wide like pieceImageCache(): every manager draws the
// same glyph assets, so a shadow is the same whichever container asked.
QImage codeShadow(PieceTextureManager& textures, const BoardStyleSettings& s, const QString& letter, bool red,
                  bool faceDown, int px, double sigma) {
    // Unlike pieceImageCache() this cache has no lock, so calls have to stay on one thread.
    static QCache<QString, QImage> cache(PieceImageCache::kShadowBudgetKiB);
    // Highlight is left out of the key because the silhouette below is painted without it.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                            .arg(int(s.pieceStyle))
                            .arg(int(s.pieceFont))
                            .arg(letter)
                            .arg(red)
                            .arg(faceDown)
                            .arg(px)
                            .arg(sigma, 0, 'f', 2);
    if (const QImage* hit = cache.object(key)) return *hit;
    if (textures.pieceImage(s, letter, red, faceDown || letter == QLatin1String("u"), false, px).isNull())
        return {};  // not cached: the glyphs may arrive later
    const int pad = int(std::ceil(3 * sigma));
    QImage out(px + 2 * pad, px + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // The target image has a device pixel ratio of 1, so the piece is painted at exactly px, the
    // size tested for null above.
    paintCodePiece(p, &textures, QRectF(pad, pad, px, px), s, letter, red, faceDown, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), withOpacity(Qt::black, 0.34 * kShadowStrength));
    p.end();
    blurImage(out, sigma);
    out.setDevicePixelRatio(1);
    cache.insert(key, new QImage(out), imageCostKiB(out, cache.maxCost()));
    return out;
}

void drawCodeFace(QPainter& p, QPointF centre, double boxSize, const PieceFaceSpec& spec,
                  const BoardStyleSettings& settings, PieceTextureManager* textures) {
    if (!textures) return;
    const double S = 0.95 * boxSize;
    const QRectF box(centre.x() - S / 2, centre.y() - S / 2, S, S);
    const double dpr = devicePixelRatioOf(p);
    // The blur grows with the piece between two limits: below about 36 it stays at 2, above about
    // 91 at 5, and a piece of 38 gets 2.09.
    const double sigma = std::clamp(0.055 * S, 2.0, 5.0);
    const int px = int(std::lround(S * dpr));
    const QImage sh = codeShadow(*textures, settings, spec.letter, spec.red, spec.faceDown, px, sigma * dpr);
    if (!sh.isNull()) {
        // Turns the shadow's margin back into painter units. For S = 38 at ratio 2, px is 76,
        // sigma 4.18 and the margin 13 px, so the shadow is 102 px wide and pad is 6.5.
        const double pad = (sh.width() - px) / 2.0 / dpr;
        // The shadow falls to the lower left: about 3.1 left and 4.3 down for S = 38.
        const QPointF off(-0.055 * S * kShadowDepth, 0.075 * S * kShadowDepth);
        QImage img = sh;
        img.setDevicePixelRatio(dpr);
        blitImage(p, QRectF(box.topLeft() + off - QPointF(pad, pad), QSizeF(sh.size()) / dpr), img);
    }
    paintCodePiece(p, textures, box, settings, spec.letter, spec.red, spec.faceDown, spec.highlight);
}

// An image face's size in the box, in pixels, and its shadow's blur.
struct ImageFaceSize {
    QSizeF size;
    QSize px;
    double sigma;  // in pixels
};

// Painting, preparing and the readiness check all take their sizes from here. Their cache keys
// match only as long as they do, so a change to the rounding or the blur belongs in this one
// place.
ImageFaceSize imageFaceSize(const XiangqiPieceSetV3& set, const PieceFaceSpec& spec, double boxSize, double dpr) {
    const QSizeF size = set.displaySize(spec.faceDown, spec.red, spec.letter, boxSize);
    const QSize px(int(std::lround(size.width() * dpr)), int(std::lround(size.height() * dpr)));
    const double sigma = std::clamp(0.055 * std::min(size.width(), size.height()), 2.0, 5.0);
    return {size, px, sigma * dpr};
}

void drawImageFace(QPainter& p, QPointF centre, double boxSize, const PieceFaceSpec& spec,
                   const XiangqiPieceSetV3& set, const PieceArt& art) {
    const QString path = set.imagePath(spec.faceDown, spec.red, spec.letter);
    auto& cache = pieceImageCache();
    if (!cache.loadable(path)) {
        // Missing artwork falls back to the drawn piece in the user's style.
        const QRectF box(centre.x() - boxSize / 2, centre.y() - boxSize / 2, boxSize, boxSize);
        paintCodePiece(p, art.textures.get(), box, art.style, spec.letter, spec.red, spec.faceDown, spec.highlight);
        return;
    }
    const double dpr = devicePixelRatioOf(p);
    const ImageFaceSize face = imageFaceSize(set, spec, boxSize, dpr);
    const QSizeF size = face.size;
    const QSize px = face.px;
    // The set's offset is a fraction of the box, so artwork keeps its relative position at every
    // board size.
    const QPointF c = centre + set.offset * boxSize;
    const QRectF target(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
    const QImage sh = cache.shadow(path, px, face.sigma);
    if (!sh.isNull()) {
        const double padX = (sh.width() - px.width()) / 2.0 / dpr;
        const double padY = (sh.height() - px.height()) / 2.0 / dpr;
        const QPointF off(-0.055 * size.width() * kShadowDepth, 0.075 * size.height() * kShadowDepth);
        QImage shadowImg = sh;
        shadowImg.setDevicePixelRatio(dpr);
        blitImage(p, QRectF(target.topLeft() + off - QPointF(padX, padY), QSizeF(sh.size()) / dpr), shadowImg);
    }
    // Drawn after the shadow and before the face, so the glow covers the shadow but only shows
    // around the piece. Alpha 0x4D is 77 of 255, about 30 percent.
    if (spec.highlight) {
        QColor glow = themeToken(Brightness::light, kAppVisualStyle, ThemeToken::pieceHighlight);
        glow.setAlpha(0x4D);
        drawSoftDisc(p, c, boxSize * 0.45, boxSize * 0.2, glow);
    }
    QImage img = cache.scaled(path, px);
    img.setDevicePixelRatio(dpr);
    blitImage(p, target, img);
}

}  // namespace

// Lists the 14 open faces, seven letters in two colours, and the two covered ones. A set that
// isn't made of image files gives an empty list.
QList<PieceFaceSpec> imageFaces(const XiangqiPieceSetV3& set) {
    QList<PieceFaceSpec> faces;
    if (set.renderMode != XiangqiPieceRenderModeV3::imageAsset) return faces;
    for (const char* letter : {"k", "a", "b", "n", "r", "c", "p"})
        for (const bool red : {true, false}) faces.append({.letter = QString::fromLatin1(letter), .red = red});
    for (const bool red : {true, false}) faces.append({.letter = QStringLiteral("u"), .red = red, .faceDown = true});
    return faces;
}

// An empty list of faces stands for the whole set. Faces without a loadable file are skipped,
// because the painter draws those from glyphs.
void prepareImageFaces(const XiangqiPieceSetV3& set, const QList<PieceFaceSpec>& faces, double size, double dpr) {
    auto& cache = pieceImageCache();
    for (const PieceFaceSpec& spec : faces.isEmpty() ? imageFaces(set) : faces) {
        const QString path = set.imagePath(spec.faceDown, spec.red, spec.letter);
        if (!cache.loadable(path)) continue;
        const ImageFaceSize face = imageFaceSize(set, spec, size, dpr);
        (void)cache.shadow(path, face.px, face.sigma);
        (void)cache.scaled(path, face.px);
    }
}

bool imageFacesReady(const XiangqiPieceSetV3& set, const QList<PieceFaceSpec>& faces, double size, double dpr) {
    auto& cache = pieceImageCache();
    const QList<PieceFaceSpec> all = faces.isEmpty() ? imageFaces(set) : faces;
    return std::all_of(all.begin(), all.end(), [&](const PieceFaceSpec& spec) {
        const QString path = set.imagePath(spec.faceDown, spec.red, spec.letter);
        // Has to come before loadable(), which would otherwise decode the file right here instead
        // of reporting that it isn't ready.
        if (!cache.decoded({path})) return false;
        if (!cache.loadable(path)) return true;  // drawn instead
        const ImageFaceSize face = imageFaceSize(set, spec, size, dpr);
        return cache.sized(path, face.px, face.sigma);
    });
}

void paintPieceFace(QPainter& p, QPointF centre, double size, const PieceFaceSpec& spec, const PieceArt& art) {
    if (size <= 0) return;
    // A set named in the spec wins over the one chosen in the style settings.
    const XiangqiPieceSetV3& set = spec.pieceSet ? *spec.pieceSet : XiangqiPieceSetV3::byId(art.style.pieceSetId);
    PieceFaceSpec s = spec;
    s.faceDown = spec.faceDown || spec.letter == QLatin1String("u");
    p.save();
    const double k = 1 + 0.08 * spec.pulse;
    // Moving the centre to the origin and back makes the piece scale about its own middle; without
    // it the piece would slide across the board as it pulses or flips. A pulse of 1 makes it 8
    // percent larger.
    p.translate(centre);
    p.scale(k * spec.horizontalScale, k);
    p.translate(-centre);
    if (set.codeRendered()) {
        // Starts from default settings, so the user's own piece style and font don't alter a drawn
        // set.
        BoardStyleSettings settings;
        settings.pieceStyle = set.pieceStyle.value_or(PieceStyle::classic);
        settings.pieceFont = PieceFont::yuji;  // drawn sets always use the yuji glyphs
        drawCodeFace(p, centre, size, s, settings, art.textures.get());
    } else {
        drawImageFace(p, centre, size, s, set, art);
    }
    // Painted under the same transform, so the label pulses and flips with the piece while
    // readableTextPx makes up for a reduced scale.
    if (spec.score) {
        const QRectF box(centre.x() - size / 2, centre.y() - size / 2, size, size);
        paintScoreLabel(p, box, *spec.score, spec.bestScore);
    }
    p.restore();
}

// ---- XiangqiPieceView ----

XiangqiPieceView::XiangqiPieceView(QString letter, bool red, double size, QWidget* parent)
    : QWidget(parent), letter_(std::move(letter)), red_(red), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    // Shared style changes matter only while the view has no settings of its own, so the handler
    // skips the repaint otherwise. Passing nullopt to setSettings goes back to the shared style.
    if (BoardStyleSettingsNotifier* style = boardStyleOf(this))
        connect(style, &BoardStyleSettingsNotifier::changed, this, [this] {
            if (!settings_) update();
        });
}

void XiangqiPieceView::setSettings(std::optional<BoardStyleSettings> s) {
    settings_ = std::move(s);
    update();
}

QSize XiangqiPieceView::sizeHint() const { return QSize(int(std::ceil(size_)), int(std::ceil(size_))); }

BoardStyleSettings XiangqiPieceView::effectiveSettings() const {
    return settings_ ? *settings_ : boardStyleSettingsOf(this);
}

// Asks for the fixed-size texture rather than the sized image that paintEvent uses; the two are
// null in the same cases.
bool XiangqiPieceView::hasTexture() const {
    const PieceArt art = pieceArtOf(this);
    return art.textures && art.textures->getTexture(effectiveSettings(), letter_, red_,
                                                    faceDown_ || letter_ == QLatin1String("u"), highlight_);
}

void XiangqiPieceView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const PieceArt art = pieceArtOf(this);
    paintCodePiece(p, art.textures.get(), QRectF(0, 0, size_, size_), settings_.value_or(art.style), letter_, red_,
                   faceDown_, highlight_);
}

// ---- XiangqiPieceSpriteV3 ----

XiangqiPieceSpriteV3::XiangqiPieceSpriteV3(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
    setAttribute(Qt::WA_TranslucentBackground);
    flip_.setDuration(400);
    flip_.setStartValue(0.0);
    flip_.setEndValue(1.0);
    connect(&flip_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Clearing flipping_ lets setInputs start a new flip again, and showCurrent picks up inputs
    // that arrived after the midpoint.
    connect(&flip_, &QVariantAnimation::finished, this, [this] {
        flipping_ = false;
        showCurrent();
        flip_.setCurrentTime(0);
        update();
    });
    // One full swell and return takes 1600 ms, because the finished handler reverses the direction
    // after each 800 ms run.
    pulse_.setDuration(800);
    pulse_.setStartValue(0.0);
    pulse_.setEndValue(1.0);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&pulse_, &QVariantAnimation::finished, this, [this] {
        // Forwards and backwards while the pulse is set.
        if (!inputs_.pulse) return;
        pulse_.setDirection(pulse_.direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                              : QAbstractAnimation::Forward);
        pulse_.start();
    });
    // The sprite first shows a covered piece and starts turning it once the event loop runs.
    // flipping_ is set at once so that a setInputs call in between only stores its values and
    // doesn't start a second flip.
    const bool reveal = inputs_.revealOnStart && !inputs_.faceDown && inputs_.letter != QLatin1String("u");
    if (reveal) {
        shownLetter_ = QStringLiteral("u");
        shownFaceDown_ = true;
        flipping_ = true;
        QTimer::singleShot(0, this, [this] {
            if (flip_.state() != QAbstractAnimation::Running) startFlip();
        });
    } else {
        showCurrent();
    }
    if (inputs_.pulse) pulse_.start();
    setFixedSize(sizeHint());
}

QSize XiangqiPieceSpriteV3::sizeHint() const {
    return QSize(int(std::ceil(inputs_.size)), int(std::ceil(inputs_.size)));
}

// Letter and covered state are held apart from the inputs so the old face can stay up for the
// first half of a flip. Colour, highlight and score are read from the inputs directly and change
// at once.
void XiangqiPieceSpriteV3::showCurrent() {
    shownLetter_ = inputs_.letter;
    shownFaceDown_ = inputs_.faceDown;
}

void XiangqiPieceSpriteV3::startFlip() {
    flipping_ = true;
    flip_.setDirection(QAbstractAnimation::Forward);
    flip_.start();
    QPointer<XiangqiPieceSpriteV3> self(this);
    // 200 ms is half the flip's 400 ms, when the piece is squeezed to no width and the change of
    // face can't be seen. Keep the two durations in step.
    QTimer::singleShot(200, this, [self] {
        if (self) {
            self->showCurrent();
            self->update();
        }
    });
}

void XiangqiPieceSpriteV3::setInputs(Inputs next) {
    const Inputs old = inputs_;
    const bool wasPulse = inputs_.pulse;
    inputs_ = std::move(next);
    if (!wasPulse && inputs_.pulse) {
        pulse_.setDirection(QAbstractAnimation::Forward);
        pulse_.start();
    } else if (wasPulse && !inputs_.pulse) {
        pulse_.stop();
        pulse_.setCurrentTime(0);
    }
    if (flip_.state() == QAbstractAnimation::Running || flipping_) {
        update();  // the midpoint and the end take the latest inputs
        return;
    }
    const bool oldCovered = old.faceDown;
    // A flip runs when a piece is uncovered, when "u" becomes a real letter, or when a face-down
    // piece gets a different real letter. Covering an open piece, or changing the letter of one,
    // shows at once.
    const bool trigger = (oldCovered && !inputs_.faceDown) ||
                         (old.letter == QLatin1String("u") && inputs_.letter != QLatin1String("u")) ||
                         (oldCovered && inputs_.letter != old.letter && inputs_.letter != QLatin1String("u"));
    if (trigger) {
        // Puts the previous face back up, since the flip has to begin with it and swaps at the
        // midpoint.
        shownLetter_ = old.letter;
        shownFaceDown_ = old.faceDown;
        startFlip();
    } else {
        showCurrent();
    }
    if (sizeHint() != size()) setFixedSize(sizeHint());
    update();
}

// The width shrinks from 1 to 0 over the first half and grows back over the second. Each half is
// stretched to its own 0 to 1 range: 0.25 and 0.75 both enter their curve at 0.5.
double XiangqiPieceSpriteV3::flipScale() const {
    if (flip_.state() != QAbstractAnimation::Running) return 1.0;
    const double v = flip_.currentValue().toDouble();
    if (v < 0.5) return 1 - kEaseInQuad(v / 0.5);
    return kEaseOutQuad((v - 0.5) / 0.5);
}

double XiangqiPieceSpriteV3::pulseValue() const {
    return pulse_.state() == QAbstractAnimation::Running ? pulse_.currentValue().toDouble() : 0.0;
}

void XiangqiPieceSpriteV3::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    PieceFaceSpec spec;
    spec.letter = shownLetter_;
    spec.red = inputs_.red;
    spec.faceDown = shownFaceDown_;
    spec.highlight = inputs_.highlight;
    spec.pulse = pulseValue();
    spec.score = inputs_.score;
    spec.bestScore = inputs_.bestScore;
    spec.pieceSet = inputs_.pieceSet;
    spec.horizontalScale = flipScale();
    paintPieceFace(p, QPointF(width() / 2.0, height() / 2.0), inputs_.size, spec, pieceArtOf(this));
}

// ---- PieceCountBadge ----

PieceCountBadge::PieceCountBadge(QString letter, bool red, int count, double opacity, double scale, QWidget* parent)
    : QWidget(parent), letter_(std::move(letter)), red_(red), count_(count), opacity_(opacity), scale_(scale) {
    setAttribute(Qt::WA_TranslucentBackground);
    pop_.setDuration(450);
    pop_.setStartValue(0.0);
    pop_.setEndValue(1.0);
    connect(&pop_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setFixedSize(sizeHint());
    QPointer<PieceCountBadge> self(this);
    // The first pop waits for the event loop, after the constructor has returned.
    QTimer::singleShot(0, this, [self] {
        if (self) self->pop_.start();
    });
}

void PieceCountBadge::setCount(int count) {
    if (count == count_) return;
    count_ = count;
    // The width depends on whether the count is at least 2, so the size has to follow before the
    // next paint.
    setFixedSize(sizeHint());
    // start() does nothing on a running animation; stopping first makes a quick second change
    // replay the pop from its beginning.
    pop_.stop();
    pop_.start();
}

// Three joined phases: up from 1.0 to 1.5 by 40 percent of the time, down to 0.9 by 70 percent,
// then an elastic settling at 1.0. Each phase begins at the value where the last one ended, so the
// badge doesn't jump.
double PieceCountBadge::popScale() const {
    if (pop_.state() != QAbstractAnimation::Running) return 1.0;
    const double v = pop_.currentValue().toDouble();
    if (v < 0.4) return 1.0 + 0.5 * CubicEase{0, 0, 0.58, 1}(v / 0.4);
    if (v < 0.7) return 1.5 - 0.6 * CubicEase{0.42, 0, 1, 1}((v - 0.4) / 0.3);
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setPeriod(0.4);
    return 0.9 + 0.1 * elastic.valueForProgress((v - 0.7) / 0.3);
}

// At scale 1 a single piece needs 28 x 24, and two or more need 31 x 24 to make room for the count
// bubble.
QSize PieceCountBadge::sizeHint() const {
    const double x = scale_;
    const double w = 22 * x + (count_ >= 2 ? 3 * x : 0) + 2 * x;
    return QSize(int(std::ceil(w + 4 * x)), int(std::ceil(22 * x + 2 * x)));
}

void PieceCountBadge::paintEvent(QPaintEvent*) {
    auto badgeRole = [](ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); };
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double x = scale_;
    const QRectF box(x, 0, 22 * x + (count_ >= 2 ? 3 * x : 0), 22 * x);
    const double s = popScale();
    p.translate(box.center());
    p.scale(s, s);
    p.translate(-box.center());
    // The glow widens and strengthens through the pop and vanishes when it ends. It is painted
    // before the opacity is set, so a faded badge still glows in full.
    if (pop_.state() == QAbstractAnimation::Running) {
        const double glow = CubicEase{0, 0, 0.58, 1}(pop_.currentValue().toDouble());
        drawSoftDisc(p, box.center(), 11 * x + 2 * glow, 8 * glow / 2,
                     withOpacity(badgeRole(red_ ? ThemeToken::countBadgeGlowOnRed : ThemeToken::countBadgeGlowOnBlack), 0.6 * glow));
    }
    p.setOpacity(opacity_);
    const PieceArt art = pieceArtOf(this);
    paintCodePiece(p, art.textures.get(), QRectF(box.left(), 0, 22 * x, 22 * x), art.style, letter_, red_,
                   letter_ == QLatin1String("u"), false);
    // The badge's opacity applies to the piece alone; the count stays fully visible.
    p.setOpacity(1);
    if (count_ > 1) {
        const double d = 13 * x;
        // The bubble sits on the lower right corner and sticks out a little. At scale 1 the piece
        // ends at 23 across and 22 down, the bubble at 25 and 23.
        const QRectF bubble(box.left() + 22 * x + 2 * x - d, 22 * x + x - d, d, d);
        p.setPen(QPen(withOpacity(Qt::white, 0.7), 0.8));
        p.setBrush(badgeRole(red_ ? ThemeToken::countBadgeOnRed : ThemeToken::countBadgeOnBlack));
        p.drawEllipse(bubble);
        QFont f = font();
        // A pixel size of 0 is invalid for QFont, and a very small scale would round to it.
        f.setPixelSize(std::max(1, int(std::lround(8 * x))));
        f.setWeight(QFont::ExtraBold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(bubble, Qt::AlignCenter, QString::number(count_));
    }
}

}  // namespace pelvaro

#include "moc_piece_views.cpp"
