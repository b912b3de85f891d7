#include "shared/widgets/ornate_decorations.h"

#include "core/app_colors.h"
#include "core/scaling.h"

#include <algorithm>
#include <QCache>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace pelvaro {

namespace {

QColor argb(quint32 v) { return QColor::fromRgba(v); }

QColor at(quint32 v, qreal opacity) { return withOpacity(argb(v), opacity); }

// Three box-blur passes approximate a Gaussian of the given sigma (alpha only).
void blurAlpha(QImage& image, qreal sigma) {
    if (sigma <= 0.5) return;
    const int w = image.width(), h = image.height();
    const int radius = std::max(1, int(std::round(sigma * 0.94)));  // box width ≈ sigma·√(12/3)
    const int span = 2 * radius + 1;
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    // The alpha plane alone, and every pass in row order: a column walk over
    // the image's pixels cost a blurred panel tens of milliseconds.
    std::vector<uchar> alpha(size_t(w) * h), next(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(bits + y * bpl);
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = uchar(qAlpha(row[x]));
    }
    std::vector<int> sums(w);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            const uchar* in = &alpha[size_t(y) * w];
            uchar* out = &next[size_t(y) * w];
            int sum = 0;
            for (int x = -radius; x <= radius; ++x) sum += in[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                out[x] = uchar(sum / span);
                sum += in[std::min(x + radius + 1, w - 1)] - in[std::max(x - radius, 0)];
            }
        }
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = -radius; y <= radius; ++y) {
            const uchar* in = &next[size_t(std::clamp(y, 0, h - 1)) * w];
            for (int x = 0; x < w; ++x) sums[x] += in[x];
        }
        for (int y = 0; y < h; ++y) {
            uchar* out = &alpha[size_t(y) * w];
            const uchar* add = &next[size_t(std::min(y + radius + 1, h - 1)) * w];
            const uchar* drop = &next[size_t(std::max(y - radius, 0)) * w];
            for (int x = 0; x < w; ++x) {
                out[x] = uchar(sums[x] / span);
                sums[x] += add[x] - drop[x];
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + y * bpl);
        const uchar* in = &alpha[size_t(y) * w];
        for (int x = 0; x < w; ++x) row[x] = qRgba(0, 0, 0, in[x]);
    }
}

// A blurred rounded-rectangle mask, cached by its geometry.
QImage shadowMask(const QSizeF& size, qreal radius, qreal sigma, qreal dpr) {
    const QString key = QStringLiteral("%1x%2r%3s%4d%5").arg(size.width()).arg(size.height()).arg(radius).arg(sigma).arg(dpr);
    static QCache<QString, QImage> cache(8 * 1024);  // KiB
    if (QImage* hit = cache.object(key)) return *hit;
    const qreal margin = std::ceil(3 * sigma);
    QImage mask(QSize(std::max(1, qCeil((size.width() + 2 * margin) * dpr)), std::max(1, qCeil((size.height() + 2 * margin) * dpr))),
                QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(margin, margin), size), radius, radius);
    }
    blurAlpha(mask, sigma * dpr);
    // Kept as alpha only: a quarter of the bytes, so a tour of the screens'
    // panels stays in the cache instead of being blurred again.
    mask = mask.convertToFormat(QImage::Format_Alpha8);
    mask.setDevicePixelRatio(dpr);
    cache.insert(key, new QImage(mask), std::clamp<qsizetype>(mask.sizeInBytes() / 1024, 1, cache.maxCost()));
    return mask;
}

// The mask in one colour, cached too: a box repainted every frame (a fade, a
// scroll) would otherwise fill and compose a shadow-sized image per frame.
QImage tintedShadow(const QSizeF& size, qreal radius, qreal sigma, qreal dpr, const QColor& color) {
    const QString key = QStringLiteral("%1x%2r%3s%4d%5c%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(sigma)
                            .arg(dpr)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    static QCache<QString, QImage> cache(4 * 1024);  // a few panels' shadows
    if (QImage* hit = cache.object(key)) return *hit;
    const QImage mask = shadowMask(size, radius, sigma, dpr);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(dpr);
    tinted.fill(color);
    {
        QPainter tp(&tinted);
        tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tp.drawImage(0, 0, mask);
    }
    cache.insert(key, new QImage(tinted), std::max<qsizetype>(1, tinted.sizeInBytes() / 1024));
    return tinted;
}

}  // namespace

BoxDecoration ornateFrameDecoration(std::optional<AppVisualStyle> style, qreal height) {
    const AppVisualStyle s = style.value_or(kAppVisualStyle);
    BoxDecoration d;
    d.radius = height / 2;
    switch (s) {
    case AppVisualStyle::jade:
        d.borderWidth = 1.5;
        d.borderColor = argb(0xFFD9EAE0);
        d.gradient = {{0, argb(0xFF52B788)}, {1, argb(0xFF2D6A4F)}};
        d.shadows = {{at(0xFF52B788, 0.2), QPointF(0, 4), 12, 0}};
        break;
    case AppVisualStyle::classic:
        d.borderWidth = 1.5;
        d.borderColor = argb(0xFFB89F78);
        d.gradient = {{0, argb(0xFF9B6A35)}, {1, argb(0xFF775235)}};
        d.shadows = {{at(0xFF1F160F, 0.3), QPointF(0, 4), 10, 0}};
        break;
    case AppVisualStyle::royal:
        d.borderWidth = 2.5;
        d.borderColor = argb(0xFFFFE066);
        d.gradient = {{0, argb(0xFFFF8C00)}, {1, argb(0xFFC0392B)}};
        d.shadows = {{at(0xFFFFD700, 0.5), QPointF(0, 0), 24, 4},
                     {at(0xFFD35400, 0.8), QPointF(0, 8), 16, 0},
                     {at(0xFFFFFFFF, 0.5), QPointF(0, 3), 4, -2}};
        break;
    }
    return d;
}

BoxDecoration themedPanelDecoration(qreal opacity, qreal radius, qreal glow, std::optional<AppVisualStyle> style,
                                    qreal borderWidth, std::optional<qreal> scale) {
    const AppVisualStyle s = style.value_or(kAppVisualStyle);
    const qreal k = scale.value_or(ScreenScale::current().scaleMin());
    BoxDecoration d;
    switch (s) {
    case AppVisualStyle::jade:
    case AppVisualStyle::classic: {
        const bool jade = s == AppVisualStyle::jade;
        d.fill = at(jade ? 0xFFF7F4EE : 0xFFE7D9C1, opacity);
        d.radius = radius * k;
        d.borderWidth = borderWidth * k;
        d.borderColor = at(jade ? 0xFF52B788 : 0xFF9B6A35, 0.7);
        d.shadows = {{at(jade ? 0xFF52B788 : 0xFF3E2D20, glow), QPointF(0, 0), 40 * k, 4 * k},
                     {at(0xFF000000, jade ? 0.2 : 0.3), QPointF(0, 12 * k), 32 * k, 0}};
        break;
    }
    case AppVisualStyle::royal:
        d.fill = at(0xFF3A2518, opacity);
        d.radius = radius;
        d.borderWidth = borderWidth;
        d.borderColor = argb(0xFFD4A843);
        d.shadows = {{at(0xFFE8C96A, glow), QPointF(0, 0), 20, 2},
                     {at(0xFFD4A843, 0.4 * glow), QPointF(0, 0), 40, 4},
                     {at(0xFF000000, 0.4), QPointF(0, 6), 16, 0}};
        break;
    }
    return d;
}

qreal boxDecorationOverhang(const BoxDecoration& decoration) {
    qreal reach = 0;
    for (const auto& s : decoration.shadows) {
        const qreal sigma = s.blur * 0.57735 + 0.5;
        reach = std::max(reach, s.spread + 3 * sigma + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())));
    }
    return reach;
}

void paintBoxDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& d) {
    if (rect.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal radius = std::min(d.radius, std::min(rect.width(), rect.height()) / 2);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const auto& s : d.shadows) {
        if (s.color.alpha() == 0) continue;
        const QRectF box = rect.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        if (box.width() <= 0 || box.height() <= 0) continue;
        const qreal sigma = s.blur > 0 ? s.blur * 0.57735 + 0.5 : 0;  // blur radius to Gaussian sigma
        const qreal shadowRadius = std::max(0.0, radius + s.spread);
        if (sigma <= 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(s.color);
            painter.drawRoundedRect(box, shadowRadius, shadowRadius);
            continue;
        }
        const qreal margin = std::ceil(3 * sigma);
        painter.drawImage(box.topLeft() - QPointF(margin, margin), tintedShadow(box.size(), shadowRadius, sigma, dpr, s.color));
    }
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    if (!d.gradient.isEmpty()) {
        QLinearGradient g(rect.topLeft(), rect.bottomRight());
        g.setStops(d.gradient);
        painter.fillPath(shape, g);
    } else if (d.fill) {
        painter.fillPath(shape, *d.fill);
    }
    if (d.borderWidth > 0 && d.borderColor.alpha() > 0) {
        const qreal half = d.borderWidth / 2;
        QPainterPath border;
        const qreal inner = std::max(0.0, radius - half);
        border.addRoundedRect(rect.adjusted(half, half, -half, -half), inner, inner);
        painter.strokePath(border, QPen(d.borderColor, d.borderWidth));
    }
    painter.restore();
}

DecoratedBox::DecoratedBox(BoxDecoration decoration, QWidget* parent) : QWidget(parent) {
    setDecoration(std::move(decoration));
}

void DecoratedBox::setDecoration(BoxDecoration decoration) {
    decoration_ = std::move(decoration);
    // Room for the shadows, so children sit on the painted box.
    const int m = qCeil(boxDecorationOverhang(decoration_));
    setContentsMargins(m, m, m, m);
    update();
}

void DecoratedBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The shadows need room: the box is painted inset by its overhang.
    paintBoxDecoration(p, QRectF(contentsRect()), decoration_);
}

}  // namespace pelvaro

#include "moc_ornate_decorations.cpp"
