#include "shell/popups/box_painter.h"

#include <algorithm>
#include <QCache>
#include <QPainterPath>
#include <QWidget>
#include <QtMath>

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
    for (int y = 0; y < h; ++y) {
        const int sy = y <= at ? y : (y > at + extraH ? y - extraH : at);
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::copy(src, src + at + 1, dst);
        std::fill(dst + at + 1, dst + at + 1 + extraW, src[at]);
        std::copy(src + at + 1, src + image.width(), dst + at + 1 + extraW);
    }
    return out;
}

// One horizontal and one vertical box pass over every channel of a
// premultiplied image.
void boxBlurArgb(QImage& img, int radius) {
    if (radius < 1 || img.isNull()) return;
    const int w = img.width(), h = img.height();
    QVector<QRgb> line(qMax(w, h));
    const int span = 2 * radius + 1;
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(o))[i] : reinterpret_cast<QRgb*>(img.scanLine(i))[o];
            };
            for (int i = 0; i < inner; ++i) line[i] = at(i);
            int sum[4] = {0, 0, 0, 0};
            auto add = [&](QRgb c, int sign) {
                sum[0] += sign * qAlpha(c);
                sum[1] += sign * qRed(c);
                sum[2] += sign * qGreen(c);
                sum[3] += sign * qBlue(c);
            };
            for (int i = -radius; i <= radius; ++i) add(line[qBound(0, i, inner - 1)], 1);
            for (int i = 0; i < inner; ++i) {
                at(i) = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
                add(line[qBound(0, i + radius + 1, inner - 1)], 1);
                add(line[qBound(0, i - radius, inner - 1)], -1);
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
    // Cost in pixels: 16 MB, the shadows of the screens shown lately. A
    // modal's window-wide shadow takes a few MB and outlives its popup here.
    static QCache<SpriteKey, QImage> sprites(16 * 1024 * 1024 / 4);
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

QString backdropKey(QWidget* widget) {
    if (!widget) return {};
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return QStringLiteral("%1,%2:%3x%4:%5x%6:%7")
        .arg(at.x())
        .arg(at.y())
        .arg(widget->width())
        .arg(widget->height())
        .arg(widget->window()->width())
        .arg(widget->window()->height())
        .arg(widget->devicePixelRatioF());
}

namespace {

// Paints into `image` what of `root` lies below `target` in the stacking
// order, over the window area `area`: root's own painting, then its children
// below target (whole), then, through the child that holds target, the same
// one level down. Nothing at or above target is drawn, so no paint recurses.
void renderBelow(QImage& image, QWidget* root, QWidget* target, const QRect& area) {
    QWidget* window = target->window();
    auto draw = [&](QWidget* w, QWidget::RenderFlags flags) {
        const QRect full(w->mapFrom(window, area.topLeft()), area.size());
        const QRect source = full & w->rect();
        if (source.isEmpty()) return;
        w->render(&image, source.topLeft() - full.topLeft(), QRegion(source), flags);
    };
    draw(root, root->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    for (QObject* o : root->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isWindow() || !child->isVisible()) continue;
        if (child == target) return;
        if (child->isAncestorOf(target)) {
            renderBelow(image, child, target, area);
            return;
        }
        draw(child, QWidget::DrawChildren);
    }
}

}  // namespace

QImage blurredBackdrop(QWidget* widget, qreal sigma, const QRect& area) {
    if (!widget || !widget->parentWidget()) return {};
    const QRect place = area.isValid() ? area : widget->geometry();
    if (place.width() < 1 || place.height() < 1) return {};
    QWidget* window = widget->window();
    const QRect inWindow(widget->parentWidget()->mapTo(window, place.topLeft()), place.size());
    QImage image(place.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    renderBelow(image, window, widget, inWindow);
    // Blurred at a quarter of the size: the same look for a sixteenth of the work.
    const int scale = 4;
    QImage small = image.scaled((place.width() + scale - 1) / scale, (place.height() + scale - 1) / scale,
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 3; ++i) boxBlurArgb(small, qMax(1, qRound(sigma / scale)));
    return small.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

struct ShadowPlace {
    qreal sigma;
    int pad;
    QRectF shape;
};

ShadowPlace shadowPlace(const QRectF& rect, const BoxShadowSpec& shadow) {
    const qreal sigma = sigmaFor(shadow.blur);
    return {sigma, int(std::ceil(sigma * 3)) + 1,
            rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread)};
}

const QImage* shadowSprite(const ShadowPlace& place, qreal radius, const BoxShadowSpec& shadow) {
    const qreal sigma = place.sigma;
    const int pad = place.pad;
    const QRectF& shape = place.shape;
    const SpriteKey key{int(std::ceil(shape.width())), int(std::ceil(shape.height())), qRound(radius * 4),
                        qRound(shadow.blur * 4), qRound(shadow.spread * 4), shadow.color.rgba()};
    QImage* sprite = cache().object(key);
    if (!sprite) {
        // Far enough from the corners every line across the straight sides
        // blurs alike: blur a shape no longer than the corners and the blur
        // reach need, then repeat its middle line (same pixels, a fraction of
        // the work for a window-wide sheet).
        const int reach = pad + int(std::ceil(qMax<qreal>(0, radius + shadow.spread))) + 1;
        const int w = qMin(key.w, 2 * reach + 1), h = qMin(key.h, 2 * reach + 1);
        QImage mask(w + 2 * pad, h + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            const qreal r = qMax<qreal>(0, radius + shadow.spread);
            p.drawRoundedRect(QRectF(pad, pad, w, h), r, r);
        }
        const QImage alpha = blurredImage(mask, sigma);
        QImage small(alpha.size(), QImage::Format_ARGB32_Premultiplied);
        small.fill(shadow.color);
        {
            QPainter p(&small);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, alpha);
        }
        if (key.w > w || key.h > h) small = stretchedAt(small, pad + reach, key.w - w, key.h - h);
        sprite = new QImage(std::move(small));
        // Capped: QCache deletes at once what costs more than its budget.
        cache().insert(key, sprite, std::min<qsizetype>(qsizetype(sprite->width()) * sprite->height(), cache().maxCost()));
    }
    return sprite;
}

}  // namespace

void paintBoxShadow(QPainter& painter, const QRectF& rect, qreal radius, const BoxShadowSpec& shadow) {
    if (shadow.color.alpha() == 0) return;
    const ShadowPlace place = shadowPlace(rect, shadow);
    if (place.shape.width() <= 0 || place.shape.height() <= 0) return;
    if (const QImage* sprite = shadowSprite(place, radius, shadow))
        painter.drawImage(place.shape.topLeft() + shadow.offset - QPointF(place.pad, place.pad), *sprite);
}

void prepareBoxShadow(const QSizeF& size, qreal radius, const BoxShadowSpec& shadow) {
    if (shadow.color.alpha() == 0) return;
    const ShadowPlace place = shadowPlace(QRectF(QPointF(), size), shadow);
    if (place.shape.width() <= 0 || place.shape.height() <= 0) return;
    shadowSprite(place, radius, shadow);
}

}  // namespace pelvaro
