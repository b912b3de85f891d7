#include "board/soft_shapes.h"

#include <QRadialGradient>

#include <array>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace pelvaro {

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

namespace {

constexpr int kStops = 28;
constexpr double kReach = 3.0;  // the profile is drawn out to radius + 3 sigma

// Coverage of a disc of radius a (in sigmas) blurred by a unit Gaussian, at
// distances d_i = i / (kStops - 1) * (a + kReach); computed by integrating the
// Gaussian over the disc in polar form and cached by a quantised radius.
const std::array<double, kStops>& discProfile(double a) {
    static std::mutex mutex;
    static std::unordered_map<int, std::array<double, kStops>> cache;
    const int key = int(std::lround(a * 20));
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const double r = key / 20.0;
    std::array<double, kStops> out{};
    const double reach = r + kReach;
    const int nr = 48, nt = 48;
    for (int i = 0; i < kStops; ++i) {
        const double d = reach * i / (kStops - 1);
        double sum = 0;
        for (int a1 = 0; a1 < nr; ++a1) {
            const double rho = r * (a1 + 0.5) / nr;
            for (int b = 0; b < nt; ++b) {
                const double th = M_PI * (b + 0.5) / nt;  // symmetric half
                const double dx = d - rho * std::cos(th);
                const double dy = rho * std::sin(th);
                sum += rho * std::exp(-(dx * dx + dy * dy) / 2);
            }
        }
        // rho step * theta step * 2 halves / (2 pi)
        out[i] = std::clamp(sum * (r / nr) * (M_PI / nt) * 2 / (2 * M_PI), 0.0, 1.0);
    }
    return cache.emplace(key, out).first->second;
}

double profileAt(double a, double d) {
    // d in sigmas; linear interpolation of the cached profile.
    const auto& prof = discProfile(a);
    const double reach = std::lround(a * 20) / 20.0 + kReach;
    const double x = d / reach * (kStops - 1);
    if (x >= kStops - 1) return 0;
    const int i = int(x);
    const double f = x - i;
    return prof[i] * (1 - f) + prof[i + 1] * f;
}

}  // namespace

void drawSoftDisc(QPainter& p, QPointF centre, double radius, double sigma, const QColor& colour) {
    if (radius <= 0 || colour.alpha() == 0) return;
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
        g.setColorAt(double(i) / (kStops - 1), withOpacity(colour, colour.alphaF() * profileAt(a, d / sigma)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, outer, outer);
}

void drawSoftRing(QPainter& p, QPointF centre, double radius, double strokeWidth, double sigma,
                  const QColor& colour) {
    if (radius <= 0 || colour.alpha() == 0) return;
    const double r1 = radius + strokeWidth / 2;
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
        const double v = profileAt(r1 / sigma, d) - (r0 > 0 ? profileAt(r0 / sigma, d) : 0.0);
        g.setColorAt(double(i) / (kStops - 1), withOpacity(colour, colour.alphaF() * std::max(0.0, v)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, outer, outer);
}

namespace {

void boxBlurPass(uint32_t* data, int w, int h, int stride, int radius, bool horizontal) {
    if (radius < 1) return;
    const int len = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    std::vector<uint32_t> line(len);
    const int div = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uint32_t& {
            return horizontal ? data[l * stride + i] : data[i * stride + l];
        };
        for (int i = 0; i < len; ++i) line[i] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= len) return;
            const uint32_t v = line[i];
            sum[0] += sign * int(v & 0xff);
            sum[1] += sign * int((v >> 8) & 0xff);
            sum[2] += sign * int((v >> 16) & 0xff);
            sum[3] += sign * int(v >> 24);
        };
        for (int i = -radius; i <= radius; ++i) add(i, 1);
        for (int i = 0; i < len; ++i) {
            at(i) = uint32_t(sum[0] / div) | (uint32_t(sum[1] / div) << 8) | (uint32_t(sum[2] / div) << 16) |
                    (uint32_t(sum[3] / div) << 24);
            add(i + radius + 1, 1);
            add(i - radius, -1);
        }
    }
}

}  // namespace

void blurImage(QImage& image, double sigma) {
    if (sigma <= 0.3 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of equal width approximate the Gaussian.
    const int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    auto* data = reinterpret_cast<uint32_t*>(image.bits());
    const int stride = int(image.bytesPerLine() / 4);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(data, image.width(), image.height(), stride, r, true);
        boxBlurPass(data, image.width(), image.height(), stride, r, false);
    }
}

void drawBlurredPath(QPainter& p, const QPainterPath& path, const QBrush& fill, const QPen& pen,
                     double sigma) {
    const QTransform t = p.worldTransform();
    const double scale = std::sqrt(std::abs(t.determinant()));
    QPainterPath devPath = t.map(path);
    const double penExtra = pen.style() == Qt::NoPen ? 0 : pen.widthF() * scale;
    const double margin = 3 * sigma * scale + penExtra + 2;
    const QRectF bounds = devPath.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QRect area = bounds.toAlignedRect();
    if (area.isEmpty() || area.width() > 8192 || area.height() > 8192) return;
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.translate(-area.topLeft());
        ip.setTransform(t, true);
        ip.setPen(pen);
        ip.setBrush(fill);
        ip.drawPath(path);
    }
    blurImage(img, sigma * scale);
    p.save();
    p.resetTransform();
    p.drawImage(area.topLeft(), img);
    p.restore();
}

}  // namespace pelvaro
