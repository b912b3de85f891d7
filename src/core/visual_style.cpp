/*
 * Turns a visual style into the colours, gradient stops and box description for drawing its
 * surfaces, and maps styles to and from storage keys. Where the style is optional, resolve() fills
 * in the default before styleToken() looks up the theme token; some functions then apply an
 * opacity. Nothing is stored here, but styleCardDecoration() also reads the current ScreenScale,
 * so its result can vary with the layout.
 */
#include "core/visual_style.h"

#include "core/scaling.h"
#include "core/theme_tokens.h"

namespace pelvaro {

namespace {

AppVisualStyle resolve(std::optional<AppVisualStyle> style) { return style.value_or(kAppVisualStyle); }

// The style's roles are the same in both brightnesses.
QColor styleToken(AppVisualStyle style, ThemeToken t) { return themeToken(Brightness::light, style, t); }

}  // namespace

QString visualStyleStorageKey(AppVisualStyle style) {
    switch (style) {
    case AppVisualStyle::royal: return QStringLiteral("royal");
    case AppVisualStyle::jade: return QStringLiteral("jade");
    // Shares the final return, so a value outside the enumeration also yields "classic".
    case AppVisualStyle::classic: break;
    }
    return QStringLiteral("classic");
}

// Runs the forward mapping over each listed style, so the key texts live in one place; a new style
// must be added to this list too. Matching is exact: "Jade" gives nullopt, not classic, leaving
// the fallback to the caller.
std::optional<AppVisualStyle> visualStyleFromStorageKey(const QString& key) {
    for (AppVisualStyle style : {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic})
        if (visualStyleStorageKey(style) == key) return style;
    return std::nullopt;
}


QColor stylePanelColor(qreal opacity, std::optional<AppVisualStyle> style) {
    return withOpacity(styleToken(resolve(style), ThemeToken::stylePanel), opacity);
}
QColor styleSheetBackground(std::optional<AppVisualStyle> style) {
    return styleToken(resolve(style), ThemeToken::styleSheetGround);
}
QColor visualStyleAccentColor(qreal opacity, std::optional<AppVisualStyle> style) {
    return withOpacity(styleToken(resolve(style), ThemeToken::styleAccentGround), opacity);
}
QColor styleCardColor(qreal opacity, std::optional<AppVisualStyle> style) {
    return withOpacity(styleToken(resolve(style), ThemeToken::styleCard), opacity);
}
QColor styleSurfaceColor(std::optional<AppVisualStyle> style) { return styleToken(resolve(style), ThemeToken::styleSurface); }
QColor stylePrimaryTextColor(AppVisualStyle style) { return styleToken(style, ThemeToken::stylePrimaryText); }
QColor styleTitleColor(AppVisualStyle style) { return styleToken(style, ThemeToken::styleTitle); }
QColor styleTextColor(std::optional<AppVisualStyle> style) { return styleToken(resolve(style), ThemeToken::styleText); }
QColor styleSecondaryTextColor(std::optional<AppVisualStyle> style) {
    return styleToken(resolve(style), ThemeToken::styleSecondaryText);
}
QColor styleAccentColor(std::optional<AppVisualStyle> style) { return styleToken(resolve(style), ThemeToken::styleAccent); }
QColor styleBorderColor(AppVisualStyle style) { return withOpacity(styleToken(style, ThemeToken::styleBorder), 0.7); }

QGradientStops styleHeaderGradient(std::optional<AppVisualStyle> style) {
    const AppVisualStyle s = resolve(style);
    QVector<QColor> colors{styleToken(s, ThemeToken::styleHeaderStart), styleToken(s, ThemeToken::styleHeaderEnd)};
    // Royal's gold runs through its panel gold.
    if (s == AppVisualStyle::royal) colors.insert(1, styleToken(s, ThemeToken::stylePanel));
    QGradientStops stops;
    // Two colours land at 0 and 1, royal's three at 0, 0.5 and 1. The divisor needs at least two
    // colours.
    for (int i = 0; i < colors.size(); ++i) stops.append({qreal(i) / qreal(colors.size() - 1), colors[i]});
    return stops;
}

BoxDecoration styleCardDecoration(qreal opacity, std::optional<AppVisualStyle> style, qreal borderWidth) {
    BoxDecoration d;
    const AppVisualStyle s = resolve(style);
    d.fill = withOpacity(styleToken(s, ThemeToken::styleCard), opacity);
    // Fixed at half opacity; the opacity argument affects only the fill.
    d.borderColor = withOpacity(styleToken(s, ThemeToken::stylePanel), 0.5);
    // Royal returns early with an unscaled radius and border, and is the only style given a
    // shadow.
    if (s == AppVisualStyle::royal) {
        d.radius = 16;
        d.borderWidth = borderWidth;
        d.shadows = {{withOpacity(styleToken(s, ThemeToken::shadow), 0.3), QPointF(0, 4), 8, 0}};
        return d;
    }
    // With a factor of 1.5, the radius becomes 48 and a border width of 1 becomes 1.5.
    const qreal r = ScreenScale::current().r(1);
    d.radius = 32 * r;
    d.borderWidth = borderWidth * r;
    return d;
}

}  // namespace pelvaro
