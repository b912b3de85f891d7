#include "shared/widgets/box_shadow.h"

#include "core/work_pool.h"

#include <algorithm>
#include <QCache>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <QWaitCondition>
#include <QThreadPool>

#include <cmath>

namespace pelvaro {

namespace {

// Blur radius to sigma, as shadows are usually specified.
qreal sigmaFor(qreal blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }

void boxBlurAlpha(QImage& img, int radius) {
    if (radius < 1) return;
    const int w = img.width(), h = img.height();
    // Raw pointers: scanLine() per pixel cost more than the blur itself.
    uchar* bits = img.bits();
    const qsizetype bpl = img.bytesPerLine();
    QVector<int> buffer(qMax(w, h));
    int* line = buffer.data();
    const int span = 2 * radius + 1;
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        const qsizetype step = horizontal ? 1 : bpl;
        for (int o = 0; o < outer; ++o) {
            uchar* first = horizontal ? bits + o * bpl : bits + o;
            for (int i = 0; i < inner; ++i) line[i] = first[i * step];
            int sum = 0;
            for (int i = -radius; i <= radius; ++i) sum += line[qBound(0, i, inner - 1)];
            for (int i = 0; i < inner; ++i) {
                first[i * step] = uchar(sum / span);
                sum += line[qBound(0, i + radius + 1, inner - 1)] - line[qBound(0, i - radius, inner - 1)];
            }
        }
    }
}

// `image` with its column `at` repeated `extraW` more times and its row `at`
// `extraH` more times.
QImage stretchedAt(const QImage& image, int at, int extraW, int extraH) {
    const int w = image.width() + extraW, h = image.height() + extraH;
    QImage out(w, h, image.format());
    if (out.isNull()) return out;
    // A side not stretched may be shorter than `at` (a bar thinner than its
    // rounding): it is copied whole.
    const int atX = std::min(at, image.width() - 1), atY = std::min(at, image.height() - 1);
    for (int y = 0; y < h; ++y) {
        const int sy = y <= atY ? y : (y > atY + extraH ? y - extraH : atY);
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::copy(src, src + atX + 1, dst);
        std::fill(dst + atX + 1, dst + atX + 1 + extraW, src[atX]);
        std::copy(src + atX + 1, src + image.width(), dst + atX + 1 + extraW);
    }
    return out;
}

// Sizes and radii in device pixels; blur and spread in quarter logical pixels.
struct SpriteKey {
    int w, h, radius, blur, spread, dpr;
    QRgb color;
    bool operator==(const SpriteKey&) const = default;
};
size_t qHash(const SpriteKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.w, k.h, k.radius, k.blur, k.spread, k.dpr, k.color);
}

// Costs in bytes. The corner masks are what a blur costs to make again, and
// alpha only: 4 MB keeps those of every screen of a tour. The shadows in
// colour, stretched, are a tint and a copy away from them.
QCache<SpriteKey, QImage>& corners() {
    static QCache<SpriteKey, QImage> images(4 * 1024 * 1024);
    return images;
}
QCache<SpriteKey, QImage>& sprites() {
    static QCache<SpriteKey, QImage> images(16 * 1024 * 1024);
    return images;
}

void insertCapped(QCache<SpriteKey, QImage>& cache, const SpriteKey& key, const QImage& image) {
    // Capped: QCache deletes at once what costs more than its budget.
    cache.insert(key, new QImage(image), std::min<qsizetype>(image.sizeInBytes(), cache.maxCost()));
}

// The caches are shared with the workers that prepare shadows ahead of an
// overlay's entrance. A sprite being made is made once: who needs it waits
// for the one making it (never longer than making it again would take).
QMutex& cacheMutex() {
    static QMutex mutex;
    return mutex;
}
QWaitCondition& spriteMade() {
    static QWaitCondition made;
    return made;
}
QSet<SpriteKey>& spritesInMaking() {
    static QSet<SpriteKey> keys;
    return keys;
}

// Where a shadow lies: the shape in logical pixels, the blur in device ones.
struct ShadowPlace {
    qreal sigma;
    int pad;  // around the shape
    QRectF shape;
    qreal dpr;
};

ShadowPlace shadowPlace(const QRectF& rect, const BoxShadowSpec& shadow, qreal dpr) {
    const qreal sigma = sigmaFor(shadow.blur) * dpr;
    return {sigma, int(std::ceil(sigma * 3)) + 1,
            rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread), dpr};
}

QImage makeSprite(const SpriteKey& key, const ShadowPlace& place, qreal r, const BoxShadowSpec& shadow) {
    const int pad = place.pad;
    // Far enough from the corners every line across the straight sides blurs
    // alike: blur a shape no longer than the corners and the blur's reach
    // need, then repeat its middle line (the same pixels).
    const int reach = pad + int(std::ceil(r)) + 1;
    const int w = qMin(key.w, 2 * reach + 1), h = qMin(key.h, 2 * reach + 1);
    SpriteKey cornerKey = key;
    cornerKey.w = w;
    cornerKey.h = h;
    cornerKey.color = 0;
    QImage corner;
    {
        const QMutexLocker lock(&cacheMutex());
        if (const QImage* hit = corners().object(cornerKey)) corner = *hit;
    }
    if (corner.isNull()) {
        QImage mask(w + 2 * pad, h + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        if (mask.isNull()) return {};
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawRoundedRect(QRectF(pad, pad, w, h), r, r);
        }
        corner = blurredImage(mask, place.sigma);
        const QMutexLocker lock(&cacheMutex());
        insertCapped(corners(), cornerKey, corner);
    }
    QImage tinted(corner.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(shadow.color);
    {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, corner);
    }
    if (key.w > w || key.h > h) tinted = stretchedAt(tinted, pad + reach, key.w - w, key.h - h);
    if (!tinted.isNull()) tinted.setDevicePixelRatio(place.dpr);
    return tinted;
}

// A paint waits for a sprite another thread is making; a job preparing it
// ahead (`ahead`) leaves it to that thread instead of holding a worker.
QImage shadowSprite(const ShadowPlace& place, qreal radius, const BoxShadowSpec& shadow, bool ahead = false) {
    const qreal r = qMax<qreal>(0, radius + shadow.spread) * place.dpr;
    const SpriteKey key{int(std::ceil(place.shape.width() * place.dpr - 1e-6)),
                        int(std::ceil(place.shape.height() * place.dpr - 1e-6)),
                        qRound(r * 4),
                        qRound(shadow.blur * 4),
                        qRound(shadow.spread * 4),
                        qRound(place.dpr * 100),
                        shadow.color.rgba()};
    {
        QMutexLocker lock(&cacheMutex());
        if (ahead && spritesInMaking().contains(key)) return {};
        while (spritesInMaking().contains(key)) spriteMade().wait(&cacheMutex());
        if (const QImage* hit = sprites().object(key)) return *hit;
        spritesInMaking().insert(key);
    }
    const QImage sprite = makeSprite(key, place, r, shadow);
    const QMutexLocker lock(&cacheMutex());
    if (!sprite.isNull()) insertCapped(sprites(), key, sprite);
    spritesInMaking().remove(key);
    spriteMade().wakeAll();
    return sprite;
}

}  // namespace

QImage blurredImage(const QImage& source, qreal sigma) {
    QImage alpha = source.convertToFormat(QImage::Format_Alpha8);
    if (sigma <= 0) return alpha;
    // Three box blurs approximate a Gaussian of this sigma.
    const int box = qMax(1, int(std::floor(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)));
    for (int i = 0; i < 3; ++i) boxBlurAlpha(alpha, box);
    return alpha;
}

int cachedShadowSprites() {
    const QMutexLocker lock(&cacheMutex());
    return corners().count();
}

void paintBoxShadow(QPainter& painter, const QRectF& rect, qreal radius, const BoxShadowSpec& shadow) {
    if (shadow.color.alpha() == 0) return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const ShadowPlace place = shadowPlace(rect, shadow, dpr);
    if (place.shape.width() <= 0 || place.shape.height() <= 0) return;
    if (place.sigma <= 0) {
        // A hard shadow is only the shape moved.
        const qreal r = qMax<qreal>(0, radius + shadow.spread);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow.color);
        painter.drawRoundedRect(place.shape.translated(shadow.offset), r, r);
        painter.restore();
        return;
    }
    const QImage sprite = shadowSprite(place, radius, shadow);
    if (!sprite.isNull())
        painter.drawImage(place.shape.topLeft() + shadow.offset - QPointF(place.pad, place.pad) / dpr, sprite);
}

void prepareBoxShadow(const QSizeF& size, qreal radius, const BoxShadowSpec& shadow, qreal dpr) {
    if (shadow.color.alpha() == 0) return;
    const ShadowPlace place = shadowPlace(QRectF(QPointF(), size), shadow, dpr);
    if (place.sigma <= 0 || place.shape.width() <= 0 || place.shape.height() <= 0) return;
    workPool().start([place, radius, shadow] { (void)shadowSprite(place, radius, shadow, true); });
}

}  // namespace pelvaro
