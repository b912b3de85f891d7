/*
 * Resolves the style, language and design scale for the views around a board and gives them shared
 * drawing steps. The lookups go to the container found from the view and, where there is none,
 * fall back to the view's visual style and the current translation table. The painted box either
 * runs its painter at each paint or, once it has a cache key, copies a stored picture. That
 * picture is remade when the key, the size or the pixel ratio differs from those it was made for.
 */
#include "online/game_view_support.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pelvaro::gameview {

qreal u(qreal v) { return sr(v); }

AppVisualStyle styleOf(const QObject* view) {
    ProviderContainer* c = containerOf(view);
    return c ? c->read(visualStyleProvider) : visualStyleOf(view);
}

QString languageCode(const QObject* view) {
    ProviderContainer* c = containerOf(view);
    const AppLocalizations* table = c ? c->read(appLocalizationsProvider) : AppLocalizations::current();
    return table ? table->languageCode() : QStringLiteral("en");
}

// Joins the style number, d or l for the brightness, and the language code: style 1 in the dark
// with Vietnamese gives 1dvi.
QString lookKey(const QObject* view) {
    ProviderContainer* c = containerOf(view);
    const AppVisualStyle style = c ? c->read(visualStyleProvider) : visualStyleOf(view);
    const ThemeController* theme = c ? c->read(themeControllerProvider).get() : nullptr;
    const bool dark = theme ? theme->colors().isDark() : AppColors().isDark();
    const AppLocalizations* table = c ? c->read(appLocalizationsProvider) : AppLocalizations::current();
    return QString::number(int(style)) + QLatin1Char(dark ? 'd' : 'l') + (table ? table->languageCode() : QStringLiteral("en"));
}

bool vietnamese(const QObject* view) { return languageCode(view) == QLatin1String("vi"); }

// Scales the alpha the colour already has: 0.5 at opacity 0.5 gives 0.25. The clamp keeps an
// opacity above 1 inside the range setAlphaF accepts.
QColor alpha(QColor c, qreal opacity) {
    c.setAlphaF(std::clamp(c.alphaF() * opacity, 0.0, 1.0));
    return c;
}

QFont textFont(qreal px, int weight) { return AppFonts::textFont(px, weight); }

void drawIcon(QPainter& p, const QRectF& box, uint codePoint, const QColor& color, qreal px) {
    p.save();
    p.setFont(AppFonts::iconFont(px > 0 ? px : std::min(box.width(), box.height())));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, iconGlyph(codePoint));
    p.restore();
}

void drawSoftShadow(QPainter& p, const QPainterPath& path, const QColor& color, qreal blur, QPointF offset) {
    if (blur <= 0 || color.alpha() == 0) return;
    p.save();
    p.translate(offset);
    const int steps = 5;
    QColor c = color;
    c.setAlphaF(color.alphaF() / steps);
    // The strokes lie on each other: with blur 10 their widths are 10, 8, 6, 4 and 2, each at a
    // fifth of the alpha, so the colour builds up towards the outline and fades outwards.
    for (int i = steps; i >= 1; --i) {
        p.setPen(QPen(c, blur * i / steps, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.fillPath(path, c);
    p.restore();
}

QLinearGradient gradientOver(const QRectF& r, const QGradientStops& stops, bool horizontal) {
    QLinearGradient g(r.topLeft(), horizontal ? r.topRight() : r.bottomRight());
    g.setStops(stops);
    return g;
}

PaintedBox::PaintedBox(Painter painter, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), painter_(std::move(painter)), onTap_(std::move(onTap)) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (onTap_) setCursor(Qt::PointingHandCursor);
}

void PaintedBox::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PaintedBox::tap() {
    if (onTap_) onTap_();
}

void PaintedBox::setCacheKey(std::function<QString()> key) {
    cacheKey_ = std::move(key);
    // Forgetting the old key forces a new picture even if the new function returns the same text
    // as the old one.
    cachedKey_.clear();
}

QString PaintedBox::pictureKey() const {
    return cacheKey_() + QStringLiteral("@%1x%2x%3").arg(width()).arg(height()).arg(devicePixelRatioF());
}

bool PaintedBox::hasPicture() const { return cacheKey_ && !cachedKey_.isEmpty() && cachedKey_ == pictureKey(); }

const QPixmap& PaintedBox::picture() {
    const qreal dpr = devicePixelRatioF();
    const QString key = pictureKey();
    if (key != cachedKey_) {
        cachedKey_ = key;
        // The pixmap is sized in device pixels: a 100 by 40 box at ratio 2 gets 200 by 80. Setting
        // the ratio lets the painter keep drawing in the widget's own units.
        cached_ = QPixmap((QSizeF(size()) * dpr).toSize());
        cached_.setDevicePixelRatio(dpr);
        cached_.fill(Qt::transparent);
        QPainter c(&cached_);
        c.setRenderHint(QPainter::Antialiasing);
        c.setRenderHint(QPainter::TextAntialiasing);
        painter_(c, QRectF(rect()));
    }
    return cached_;
}

void PaintedBox::prepare() {
    // A pixmap without a size is null and cannot be painted on, hence the size test.
    if (painter_ && cacheKey_ && !size().isEmpty()) picture();
}

void PaintedBox::paintEvent(QPaintEvent*) {
    if (!painter_) return;
    if (cacheKey_) {
        const QPixmap& shown = picture();
        QPainter p(this);
        p.drawPixmap(0, 0, shown);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    painter_(p, QRectF(rect()));
}

void PaintedBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    prepare();
}

void PaintedBox::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event)) tap();
}

}  // namespace pelvaro::gameview
