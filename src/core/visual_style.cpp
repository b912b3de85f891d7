#include "core/visual_style.h"

#include "core/scaling.h"

namespace pelvaro {

namespace {

QColor rgb(QRgb value) { return QColor::fromRgb(value); }

AppVisualStyle resolve(std::optional<AppVisualStyle> style) { return style.value_or(kAppVisualStyle); }

QColor pick(AppVisualStyle style, QRgb royal, QRgb jade, QRgb classic) {
    switch (style) {
    case AppVisualStyle::royal: return rgb(royal);
    case AppVisualStyle::jade: return rgb(jade);
    case AppVisualStyle::classic: break;
    }
    return rgb(classic);
}

}  // namespace

QString visualStyleStorageKey(AppVisualStyle style) {
    switch (style) {
    case AppVisualStyle::royal: return QStringLiteral("royal");
    case AppVisualStyle::jade: return QStringLiteral("jade");
    case AppVisualStyle::classic: break;
    }
    return QStringLiteral("classic");
}

std::optional<AppVisualStyle> visualStyleFromStorageKey(const QString& key) {
    for (AppVisualStyle style : {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic})
        if (visualStyleStorageKey(style) == key) return style;
    return std::nullopt;
}


QColor stylePanelColor(qreal opacity, std::optional<AppVisualStyle> style) {
    return withOpacity(pick(resolve(style), 0xFFD4A843, 0xFF52B788, 0xFF9B6A35), opacity);
}
QColor styleSheetBackground(std::optional<AppVisualStyle> style) {
    return pick(resolve(style), 0xFF1A0E08, 0xFFF7F4EE, 0xFF3E2D20);
}
QColor visualStyleAccentColor(qreal opacity, std::optional<AppVisualStyle> style) {
    return withOpacity(pick(resolve(style), 0xFF1A0E08, 0xFFF0F5F1, 0xFF3E2D20), opacity);
}
QColor styleCardColor(qreal opacity, std::optional<AppVisualStyle> style) {
    return withOpacity(pick(resolve(style), 0xFF3A2518, 0xFFF7F4EE, 0xFFE7D9C1), opacity);
}
QColor styleSurfaceColor(std::optional<AppVisualStyle> style) {
    return pick(resolve(style), 0xFF1A0E08, 0xFFF7F4EE, 0xFFE7D9C1);
}
QColor stylePrimaryTextColor(AppVisualStyle style) { return pick(style, 0xFFF5F0E8, 0xFF1B4332, 0xFF3E2D20); }
QColor styleTitleColor(AppVisualStyle style) { return pick(style, 0xFF1A0E08, 0xFF1B4332, 0xFF3E2D20); }
QColor styleTextColor(std::optional<AppVisualStyle> style) {
    return pick(resolve(style), 0xFFF5F0E8, 0xFF2D6A4F, 0xFF3E2D20);
}
QColor styleSecondaryTextColor(std::optional<AppVisualStyle> style) {
    return pick(resolve(style), 0xFFD4A843, 0xFF2D6A4F, 0xFF9B6A35);
}
QColor styleAccentColor(std::optional<AppVisualStyle> style) {
    return pick(resolve(style), 0xFFE8D5A8, 0xFF52B788, 0xFF775235);
}
QColor styleBorderColor(AppVisualStyle style) {
    return withOpacity(pick(style, 0xFFF5F0E8, 0xFF74A98A, 0xFF3E2D20), 0.7);
}

QGradientStops styleHeaderGradient(std::optional<AppVisualStyle> style) {
    QVector<QColor> colors;
    switch (resolve(style)) {
    case AppVisualStyle::royal: colors = {rgb(0xFFE8C96A), rgb(0xFFD4A843), rgb(0xFFA67C2E)}; break;
    case AppVisualStyle::jade: colors = {rgb(0xFF2D6A4F), rgb(0xFF40916C)}; break;
    case AppVisualStyle::classic: colors = {rgb(0xFF522018), rgb(0xFF7A2E24)}; break;
    }
    QGradientStops stops;
    for (int i = 0; i < colors.size(); ++i) stops.append({qreal(i) / qreal(colors.size() - 1), colors[i]});
    return stops;
}

BoxDecoration styleCardDecoration(qreal opacity, std::optional<AppVisualStyle> style, qreal borderWidth) {
    BoxDecoration d;
    const qreal r = ScreenScale::current().r(1);
    switch (resolve(style)) {
    case AppVisualStyle::jade:
        d.fill = withOpacity(rgb(0xFFF7F4EE), opacity);
        d.radius = 32 * r;
        d.borderColor = withOpacity(rgb(0xFF52B788), 0.5);
        d.borderWidth = borderWidth * r;
        break;
    case AppVisualStyle::classic:
        d.fill = withOpacity(rgb(0xFFE7D9C1), opacity);
        d.radius = 32 * r;
        d.borderColor = withOpacity(rgb(0xFF9B6A35), 0.5);
        d.borderWidth = borderWidth * r;
        break;
    case AppVisualStyle::royal:
        d.fill = withOpacity(rgb(0xFF3A2518), opacity);
        d.radius = 16;
        d.borderColor = withOpacity(rgb(0xFFD4A843), 0.5);
        d.borderWidth = borderWidth;
        d.shadows = {{withOpacity(QColor(Qt::black), 0.3), QPointF(0, 4), 8, 0}};
        break;
    }
    return d;
}

}  // namespace pelvaro
