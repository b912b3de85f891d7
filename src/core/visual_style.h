#pragma once

#include "core/app_colors.h"

#include <QColor>
#include <QGradientStops>
#include <QPointF>
#include <QVector>

#include <optional>

namespace pelvaro {

// Colour families of ornate surfaces, cards, sheets and texts.
enum class AppVisualStyle { royal, jade, classic };

QString visualStyleStorageKey(AppVisualStyle style);
std::optional<AppVisualStyle> visualStyleFromStorageKey(const QString& key);

// A shadow of a box, as colour, offset, blur radius and spread.
struct BoxShadowSpec {
    QColor color;
    QPointF offset;
    qreal blur = 0;
    qreal spread = 0;
    bool operator==(const BoxShadowSpec&) const = default;
};

// A plain description of a box; the caller paints it (see paintBoxDecoration).
// The gradient, when set, runs from the top-left to the bottom-right corner.
struct BoxDecoration {
    std::optional<QColor> fill;
    QGradientStops gradient;
    qreal radius = 0;
    qreal borderWidth = 0;
    QColor borderColor;
    QVector<BoxShadowSpec> shadows;
    bool operator==(const BoxDecoration&) const = default;
};

// The style the app shows, and so the one used where none is given:
// ThemeController fixes it when the theme loads and nothing changes it later.
inline constexpr AppVisualStyle kAppVisualStyle = AppVisualStyle::classic;

QColor stylePanelColor(qreal opacity = 0.35, std::optional<AppVisualStyle> style = {});
QColor styleSheetBackground(std::optional<AppVisualStyle> style = {});
QColor visualStyleAccentColor(qreal opacity = 0.95, std::optional<AppVisualStyle> style = {});
QColor styleCardColor(qreal opacity = 0.9, std::optional<AppVisualStyle> style = {});
QColor styleSurfaceColor(std::optional<AppVisualStyle> style = {});
QColor stylePrimaryTextColor(AppVisualStyle style);
QColor styleTitleColor(AppVisualStyle style);
QColor styleTextColor(std::optional<AppVisualStyle> style = {});
QColor styleSecondaryTextColor(std::optional<AppVisualStyle> style = {});
QColor styleAccentColor(std::optional<AppVisualStyle> style = {});
QColor styleBorderColor(AppVisualStyle style);
// Evenly spaced stops, top-left to bottom-right.
QGradientStops styleHeaderGradient(std::optional<AppVisualStyle> style = {});
// Jade and classic scale radius and border with the layout (r); royal does not.
BoxDecoration styleCardDecoration(qreal opacity = 0.7, std::optional<AppVisualStyle> style = {},
                                  qreal borderWidth = 1);

}  // namespace pelvaro
