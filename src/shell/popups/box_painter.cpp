#include "shell/popups/box_painter.h"

#include <QPainterPath>

#include <QPainter>
#include <QWidget>
#include <QtMath>

namespace pelvaro {

namespace {

// Four channel averages packed back into one premultiplied ARGB pixel.
QRgb packPixel(int alpha, int red, int green, int blue) {
    return (QRgb(alpha & 0xff) << 24) | (QRgb(red & 0xff) << 16) | (QRgb(green & 0xff) << 8) | QRgb(blue & 0xff);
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
                at(i) = packPixel(sum[0] / span, sum[1] / span, sum[2] / span, sum[3] / span);
                add(line[qBound(0, i + radius + 1, inner - 1)], 1);
                add(line[qBound(0, i - radius, inner - 1)], -1);
            }
        }
    }
}

}  // namespace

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
    return blurredLikeBackdrop(image, sigma);
}

QImage blurredLikeBackdrop(const QImage& image, qreal sigma) {
    if (image.isNull()) return {};
    // Blurred at a quarter of the size: the same look for a sixteenth of the work.
    const int scale = 4;
    QImage small = image.scaled((image.width() + scale - 1) / scale, (image.height() + scale - 1) / scale,
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 3; ++i) boxBlurArgb(small, qMax(1, qRound(sigma / scale)));
    return small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPainterPath topRounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

}  // namespace pelvaro
