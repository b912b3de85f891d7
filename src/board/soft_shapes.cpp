/*
 * Draws soft-edged discs, rings, paths and images. Discs and rings take their falloff from a
 * numerically integrated profile that is cached by radius in sigmas and turned into the stops of a
 * radial gradient. While the painter only translates, that gradient is rendered once into a cached
 * sprite and blitted; under a scale or rotation it is drawn straight to the painter. Paths are
 * either rendered to an offscreen image and box-blurred, or approximated by stacked strokes. Sizes
 * that form a cache key are rounded first and the drawing uses the rounded values, so equal keys
 * mean equal pixels.
 */
#include "board/soft_shapes.h"

#include <QHash>
#include <QRadialGradient>

#include <functional>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace pelvaro {

namespace {

// Shared by the profile samples and the gradient stops; profileAt relies on the samples being
// evenly spaced over this count.
constexpr int kStops = 28;
constexpr double kReach = 3.0;  // the profile is drawn out to radius + 3 sigma

// Exponentially scaled modified Bessel function I0(x) e^-x (x >= 0).
double besselI0e(double x) {
    // Below 3.75 the polynomial gives I0 itself, so e^-x is multiplied in afterwards.
    if (x <= 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        const double i0 = 1 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
        return i0 * std::exp(-x);
    }
    // The large-argument series already has e^x divided out, leaving only the 1 / sqrt(x) factor.
    // No large exponential is formed, so big radii do not overflow.
    const double t = 3.75 / x;
    return (0.39894228 + t * (0.01328592 + t * (0.00225319 + t * (-0.00157565 + t * (0.00916281 +
            t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))))) / std::sqrt(x);
}

// Coverage of a disc of radius a (in sigmas) blurred by a unit Gaussian, at
// distances d_i = i / (kStops - 1) * (a + kReach): the radial integral
// of rho exp(-(rho^2 + d^2) / 2) I0(rho d), cached by a quantised radius.
const std::array<double, kStops>& discProfile(double a) {
    // The lock covers lookup, integration and insertion. The returned reference stays valid after
    // it is released, because entries are never erased and a rehash of unordered_map does not move
    // its elements.
    static std::mutex mutex;
    static std::unordered_map<int, std::array<double, kStops>> cache;
    // Radii are rounded to steps of 0.05 sigma: a = 1.234 gives key 25, and the profile is
    // computed for 1.25, not for the radius passed in.
    const int key = int(std::lround(a * 20));
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const double r = key / 20.0;
    std::array<double, kStops> out{};
    const double reach = r + kReach;
    const int n = 96;  // Simpson intervals (even)
    for (int i = 0; i < kStops; ++i) {
        const double d = reach * i / (kStops - 1);
        double sum = 0;
        for (int k = 0; k <= n; ++k) {
            const double rho = r * k / n;
            // The exponentials are merged: exp(-(rho^2 + d^2) / 2) I0(rho d) equals exp(-(rho -
            // d)^2 / 2) times the scaled Bessel value. Both factors stay small where I0 alone
            // would grow huge.
            const double f = rho * std::exp(-(rho - d) * (rho - d) / 2) * besselI0e(rho * d);
            // Simpson weights 1, 4, 2, 4, ..., 4, 1, which need an even interval count.
            sum += f * (k == 0 || k == n ? 1 : (k % 2 ? 4 : 2));
        }
        // Completes Simpson's rule with a step of r / n over 3; the clamp removes small numerical
        // overshoot, so the result can serve as an opacity factor.
        out[i] = std::clamp(sum * (r / n) / 3, 0.0, 1.0);
    }
    return cache.emplace(key, out).first->second;
}

double profileAt(double a, double d) {
    // d in sigmas; linear interpolation of the cached profile.
    const auto& prof = discProfile(a);
    // The radius is rounded exactly as in discProfile, because the samples are spread over that
    // rounded reach. With a = 2 the reach is 5, so d = 2.5 gives x = 13.5, halfway between samples
    // 13 and 14.
    const double reach = std::lround(a * 20) / 20.0 + kReach;
    const double x = d / reach * (kStops - 1);
    // Past the last sample the coverage counts as zero; this also keeps prof[i + 1] inside the
    // array.
    if (x >= kStops - 1) return 0;
    const int i = int(x);
    const double f = x - i;
    return prof[i] * (1 - f) + prof[i + 1] * f;
}

}  // namespace

namespace {

// Small sprites of soft shapes, so a frame that did not change blits them.
struct SpriteCache {
    // No lock guards this map, unlike the profile cache, so sprites must be requested from one
    // thread at a time.
    QHash<QString, QImage> images;
    QImage get(const QString& key, int extent, double dpr, const std::function<void(QPainter&, QPointF)>& draw) {
        auto it = images.constFind(key);
        if (it != images.constEnd()) return *it;
        // The size is in device pixels with two spare for antialiasing: extent 10 at dpr 1.5 gives
        // 30 + 2 = 32. The shape is then centred at 32 / 2 / 1.5 logical units.
        const int px = int(std::ceil(2 * extent * dpr)) + 2;
        QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The painter has to finish before the image is tagged and shared. The scale is
            // applied by hand because the image has no device pixel ratio yet; setting that
            // earlier would scale the drawing twice.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            draw(p, QPointF(px / 2.0 / dpr, px / 2.0 / dpr));
        }
        img.setDevicePixelRatio(dpr);
        // Changing sizes or colours each add a key, so the whole map is dropped once it passes 400
        // entries. Images already handed out survive, since QImage shares its pixels by reference
        // count.
        if (images.size() > 400) images.clear();
        images.insert(key, img);
        return img;
    }
};

SpriteCache& sprites() {
    static SpriteCache cache;
    return cache;
}

// QTransform types are ordered by complexity, so this accepts the identity and pure translations
// and rejects scaling, rotation and shear.
bool translatesOnly(const QPainter& p) { return p.worldTransform().type() <= QTransform::TxTranslate; }

void drawSoftDiscDirect(QPainter& p, QPointF centre, double radius, double sigma, const QColor& colour);
void drawSoftRingDirect(QPainter& p, QPointF centre, double radius, double strokeWidth, double sigma,
                        const QColor& colour);

// Sub-pixel offset of the centre is kept by snapping the sprite's centre.
void blitSprite(QPainter& p, QPointF centre, const QImage& img) {
    // Converts the pixel size back to logical units, so blitImage finds a one-to-one match and
    // copies without resampling.
    const double dpr = img.devicePixelRatio();
    const QSizeF size(img.width() / dpr, img.height() / dpr);
    blitImage(p, QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), img);
}

}  // namespace

void drawSoftDisc(QPainter& p, QPointF centre, double radius, double sigma, const QColor& colour) {
    if (radius <= 0 || colour.alpha() == 0) return;
    if (!translatesOnly(p)) return drawSoftDiscDirect(p, centre, radius, sigma, colour);
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Sizes are keyed in eighths: a radius of 5.3 becomes 42, which is drawn as 5.25. The leading
    // letter keeps disc keys apart from ring keys.
    const QString key = QStringLiteral("d%1/%2/%3/%4").arg(std::lround(radius * 8)).arg(std::lround(sigma * 8))
                            .arg(colour.rgba(), 0, 16).arg(dpr);
    const double r = std::lround(radius * 8) / 8.0, s = std::lround(sigma * 8) / 8.0;
    // The extent covers the radius plus three sigmas, rounded up, and one more unit. The lambda
    // may capture by reference because get runs it before returning.
    const QImage img = sprites().get(key, int(std::ceil(r + kReach * s)) + 1, dpr, [&](QPainter& sp, QPointF c) {
        drawSoftDiscDirect(sp, c, r, s, colour);
    });
    blitSprite(p, centre, img);
}

void drawSoftRing(QPainter& p, QPointF centre, double radius, double strokeWidth, double sigma,
                  const QColor& colour) {
    if (radius <= 0 || colour.alpha() == 0) return;
    if (!translatesOnly(p)) return drawSoftRingDirect(p, centre, radius, strokeWidth, sigma, colour);
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double r = std::lround(radius * 8) / 8.0, w = std::lround(strokeWidth * 8) / 8.0,
                 s = std::lround(sigma * 8) / 8.0;
    const QString key = QStringLiteral("r%1/%2/%3/%4/%5").arg(r).arg(w).arg(s).arg(colour.rgba(), 0, 16).arg(dpr);
    // The outer edge lies half a stroke beyond the radius: radius 20, stroke 3 and sigma 2 need
    // 27.5, so the extent is 28 + 1 = 29.
    const QImage img = sprites().get(key, int(std::ceil(r + w / 2 + kReach * s)) + 1, dpr,
                                     [&](QPainter& sp, QPointF c) { drawSoftRingDirect(sp, c, r, w, s, colour); });
    blitSprite(p, centre, img);
}

namespace {

void drawSoftDiscDirect(QPainter& p, QPointF centre, double radius, double sigma, const QColor& colour) {
    // Nearly no blur means a plain disc, which also avoids dividing by a sigma of zero below.
    if (sigma <= 0.01) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(centre, radius, radius);
        return;
    }
    const double a = radius / sigma;
    const double outer = radius + kReach * sigma;
    QRadialGradient g(centre, outer);
    for (int i = 0; i < kStops; ++i) {
        const double d = outer * i / (kStops - 1);
        // Profile distances are in sigmas, hence d / sigma. The coverage multiplies the colour's
        // own alpha, so a translucent colour stays translucent at the centre.
        g.setColorAt(double(i) / (kStops - 1), withOpacity(colour, colour.alphaF() * profileAt(a, d / sigma)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, outer, outer);
}

void drawSoftRingDirect(QPainter& p, QPointF centre, double radius, double strokeWidth, double sigma,
                        const QColor& colour) {
    const double r1 = radius + strokeWidth / 2;
    // A stroke wider than twice the radius leaves no hole, so the inner radius stops at zero and
    // the inner profile is skipped.
    const double r0 = std::max(0.0, radius - strokeWidth / 2);
    if (sigma <= 0.01) {
        p.setPen(QPen(colour, strokeWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, radius, radius);
        return;
    }
    const double outer = r1 + kReach * sigma;
    QRadialGradient g(centre, outer);
    for (int i = 0; i < kStops; ++i) {
        const double d = outer * i / (kStops - 1) / sigma;
        // Blurring is linear, so a blurred ring is the blurred outer disc minus the blurred inner
        // one. Each radius is quantised separately, which can push the difference slightly below
        // zero; the next line clamps it.
        const double v = profileAt(r1 / sigma, d) - (r0 > 0 ? profileAt(r0 / sigma, d) : 0.0);
        g.setColorAt(double(i) / (kStops - 1), withOpacity(colour, colour.alphaF() * std::max(0.0, v)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, outer, outer);
}

}  // namespace

namespace {

// floor(sum / div) as a multiply: exact while 255 * div * div < 2^32.
struct Divider {
    // For a divisor of 3 the multiplier is 1431655766, and a sum of 10 gives 3 after the shift.
    // The widest window, 257, stays well within the limit above.
    explicit Divider(int div) : m((uint64_t(1) << 32) / uint64_t(div) + 1) {}
    uint32_t operator()(uint64_t sum) const { return uint32_t((sum * m) >> 32); }
    uint64_t m;
};

// The four channels of a pixel in 16-bit lanes, so one add moves all four:
// a window of up to 257 pixels sums to at most 255 * 257 per lane, and the
// passes add before they subtract, so no lane borrows.
constexpr int kMaxLaneRadius = 128;

// Spreads the bytes apart: 0x80402010 becomes 0x0080004000200010.
uint64_t lanes(uint32_t v) {
    const uint64_t x = v;
    return (x & 0xff) | ((x & 0xff00) << 8) | ((x & 0xff0000) << 16) | ((x & 0xff000000) << 24);
}

uint32_t packLanes(uint64_t sum, const Divider& d) {
    return d(sum & 0xffff) | (d((sum >> 16) & 0xffff) << 8) | (d((sum >> 32) & 0xffff) << 16) |
           (d(sum >> 48) << 24);
}

// One box pass along each row; pixels outside count as transparent.
void boxBlurRows(uint32_t* data, int w, int h, int stride, int radius) {
    const Divider d(2 * radius + 1);
    // The extra slot at the end stays zero and is read when the window moves past the last pixel,
    // at index w + 2 * radius.
    std::vector<uint64_t> line(size_t(w) + 2 * size_t(radius) + 1, 0);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = data + size_t(y) * size_t(stride);
        // Padded with zeros on both sides, so the window needs no bounds checks.
        for (int x = 0; x < w; ++x) line[size_t(x) + size_t(radius)] = lanes(row[x]);
        uint64_t sum = 0;
        // The first window covers padded slots 0 to 2 * radius, which are pixels -radius to radius
        // around x = 0.
        for (int i = 0; i < 2 * radius + 1; ++i) sum += line[size_t(i)];
        for (int x = 0; x < w; ++x) {
            // Writing in place is possible because the window reads from the copy in line. The
            // divisor is the full window even at the edges, so borders fade towards transparent.
            row[x] = packLanes(sum, d);
            sum += line[size_t(x) + 2 * size_t(radius) + 1];
            sum -= line[size_t(x)];
        }
    }
}

// One box pass down each column, a row at a time so memory is read in order.
void boxBlurColumns(uint32_t* data, int w, int h, int stride, int radius, std::vector<uint64_t>& source) {
    const Divider d(2 * radius + 1);
    // The rows are copied first because a row already overwritten in data is still needed,
    // unblurred, when it leaves the window. The caller owns the buffer so that later passes reuse
    // its allocation.
    source.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = data + size_t(y) * size_t(stride);
        uint64_t* out = source.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) out[x] = lanes(row[x]);
    }
    std::vector<uint64_t> sums(size_t(w), 0);
    auto addRow = [&](int y, bool add) {
        if (y < 0 || y >= h) return;
        const uint64_t* row = source.data() + size_t(y) * size_t(w);
        if (add)
            for (int x = 0; x < w; ++x) sums[size_t(x)] += row[x];
        else
            for (int x = 0; x < w; ++x) sums[size_t(x)] -= row[x];
    };
    for (int y = -radius; y <= radius; ++y) addRow(y, true);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = data + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) row[x] = packLanes(sums[size_t(x)], d);
        // The window for row y + 1 gains row y + radius + 1 and loses row y - radius; addRow
        // ignores rows outside the image.
        addRow(y + radius + 1, true);
        addRow(y - radius, false);
    }
}

}  // namespace

void blurImage(QImage& image, double sigma) {
    if (sigma <= 0.3 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of equal width approximate the Gaussian.
    const int r = std::clamp(int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)), 1, kMaxLaneRadius);
    // Taken after any format change, since that replaces the pixels. The non-const bits() detaches
    // a shared image, so other holders keep theirs unblurred.
    auto* data = reinterpret_cast<uint32_t*>(image.bits());
    const int stride = int(image.bytesPerLine() / 4);
    std::vector<uint64_t> source;
    // A box of width w has variance (w^2 - 1) / 12, so three reach sigma^2 at w = sqrt(4 sigma^2 +
    // 1), and the radius is (w - 1) / 2. Sigma 5.5 gives radius 5, a total variance of 30 against
    // 30.25.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(data, image.width(), image.height(), stride, r);
        boxBlurColumns(data, image.width(), image.height(), stride, r, source);
    }
}

void drawBlurredPath(QPainter& p, const QPainterPath& path, const QBrush& fill, const QPen& pen,
                     double sigma) {
    const QTransform t = p.worldTransform();
    // The geometric mean of the scaling in both directions, so an uneven scale is blurred by one
    // average amount.
    const double scale = std::sqrt(std::abs(t.determinant()));
    QPainterPath devPath = t.map(path);
    const double penExtra = pen.style() == Qt::NoPen ? 0 : pen.widthF() * scale;
    // Room for three sigmas of blur, the pen's full width and two pixels for antialiasing; less
    // would cut the soft edge off in a straight line.
    const double margin = 3 * sigma * scale + penExtra + 2;
    const QRectF bounds = devPath.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QRect area = bounds.toAlignedRect();
    // An empty or oversized area draws nothing, which bounds the offscreen allocation.
    if (area.isEmpty() || area.width() > 8192 || area.height() > 8192) return;
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        // The order matters: the combined transform applies t to the path first, then this shift
        // brings the result to the image's origin.
        ip.translate(-area.topLeft());
        ip.setTransform(t, true);
        ip.setPen(pen);
        ip.setBrush(fill);
        ip.drawPath(path);
    }
    blurImage(img, sigma * scale);
    p.save();
    // The image already has the transform baked in, so it is placed with none; restore gives the
    // caller's transform back.
    p.resetTransform();
    p.drawImage(area.topLeft(), img);
    p.restore();
}

void drawSoftPath(QPainter& p, const QPainterPath& path, double strokeWidth, bool fill, double sigma,
                  const QColor& colour) {
    if (colour.alpha() == 0) return;
    // Layers at growing widths; their summed coverage falls off like the blur.
    constexpr int kLayers = 4;
    // Four stacked layers of this opacity add up to the colour's alpha: 0.5 gives about 0.159
    // each, and 1 - 0.841^4 is 0.5 again.
    const double a = 1 - std::pow(1 - colour.alphaF(), 1.0 / kLayers);
    p.save();
    for (int i = 0; i < kLayers; ++i) {
        // The layers grow by -1.2, -0.4, 0.4 and 1.2 sigma, so coverage is densest inside and
        // thins outwards.
        const double grow = sigma * (-1.2 + 2.4 * i / (kLayers - 1));
        QPen pen(withOpacity(colour, a), std::max(0.5, strokeWidth + 2 * grow));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        if (fill) {
            p.setBrush(withOpacity(colour, a));
            // A fill is widened by a stroke that straddles the outline, so a pen of 2 * grow
            // reaches grow beyond it. Negative growth cannot shrink a fill, so those layers are
            // the bare shape.
            if (grow > 0) {
                pen.setWidthF(2 * grow);
                p.setPen(pen);
            } else {
                p.setPen(Qt::NoPen);
            }
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(pen);
        }
        p.drawPath(path);
    }
    p.restore();
}

void blitImage(QPainter& p, const QRectF& target, const QImage& image) {
    if (image.isNull()) return;
    const QTransform& t = p.worldTransform();
    const double dpr = image.devicePixelRatio();
    // The tolerance of about half a pixel admits targets whose size was rounded when the image was
    // made.
    if (t.type() <= QTransform::TxTranslate && std::abs(target.width() * dpr - image.width()) < 0.51 &&
        std::abs(target.height() * dpr - image.height()) < 0.51) {
        // Rounds the final position, translation included, then takes the translation off again.
        // At x = 10.3, dx = 0.4 and dpr 2, 21.4 rounds to 21, so the image starts at 10.5 after
        // translation.
        const double x = std::round((target.x() + t.dx()) * dpr) / dpr - t.dx();
        const double y = std::round((target.y() + t.dy()) * dpr) / dpr - t.dy();
        p.drawImage(QPointF(x, y), image);
        return;
    }
    p.drawImage(target, image);
}

}  // namespace pelvaro
