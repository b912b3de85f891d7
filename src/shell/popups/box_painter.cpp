#include "shell/popups/box_painter.h"

#include <QCache>
#include <QPainterPath>
#include <QtMath>

namespace pelvaro {

namespace {

// Blur radius to sigma, as shadows are usually specified.
qreal sigmaFor(qreal blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }

void boxBlurAlpha(QImage& img, int radius) {
    if (radius < 1) return;
    const int w = img.width(), h = img.height();
    QVector<int> line(qMax(w, h));
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar& {
                return horizontal ? img.scanLine(o)[i] : img.scanLine(i)[o];
            };
            for (int i = 0; i < inner; ++i) line[i] = at(i);
            int sum = 0;
            const int span = 2 * radius + 1;
            for (int i = -radius; i <= radius; ++i) sum += line[qBound(0, i, inner - 1)];
            for (int i = 0; i < inner; ++i) {
                at(i) = uchar(sum / span);
                sum += line[qBound(0, i + radius + 1, inner - 1)] - line[qBound(0, i - radius, inner - 1)];
            }
        }
    }
}

struct SpriteKey {
    int w, h, radius, blur, spread;
    QRgb color;
    bool operator==(const SpriteKey&) const = default;
};
size_t qHash(const SpriteKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.w, k.h, k.radius, k.blur, k.spread, k.color);
}

QCache<SpriteKey, QImage>& cache() {
    static QCache<SpriteKey, QImage> sprites(64 * 1024 * 1024 / 4);  // cost in pixels
    return sprites;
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

int cachedShadowSprites() { return cache().count(); }

void paintBoxShadow(QPainter& painter, const QRectF& rect, qreal radius, const BoxShadowSpec& shadow) {
    if (shadow.color.alpha() == 0) return;
    const qreal sigma = sigmaFor(shadow.blur);
    const int pad = int(std::ceil(sigma * 3)) + 1;
    const QRectF shape = rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    if (shape.width() <= 0 || shape.height() <= 0) return;
    const SpriteKey key{int(std::ceil(shape.width())), int(std::ceil(shape.height())), qRound(radius * 4),
                        qRound(shadow.blur * 4), qRound(shadow.spread * 4), shadow.color.rgba()};
    QImage* sprite = cache().object(key);
    if (!sprite) {
        QImage mask(key.w + 2 * pad, key.h + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            const qreal r = qMax<qreal>(0, radius + shadow.spread);
            p.drawRoundedRect(QRectF(pad, pad, key.w, key.h), r, r);
        }
        const QImage alpha = blurredImage(mask, sigma);
        sprite = new QImage(alpha.size(), QImage::Format_ARGB32_Premultiplied);
        sprite->fill(shadow.color);
        {
            QPainter p(sprite);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, alpha);
        }
        cache().insert(key, sprite, sprite->width() * sprite->height());
    }
    painter.drawImage(shape.topLeft() + shadow.offset - QPointF(pad, pad), *sprite);
}

}  // namespace pelvaro
