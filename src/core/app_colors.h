#pragma once

#include <QColor>
#include <QObject>
#include <QLinearGradient>
#include <QString>

#include <array>
#include <optional>

namespace pelvaro {

enum class Brightness { light, dark };

QString brightnessName(Brightness brightness);
std::optional<Brightness> brightnessFromName(const QString& name);

// The ten colour themes, in index order.
enum class AppThemeColor { green, blue, red, purple, orange, pink, teal, indigo, coral, gold };

inline constexpr int kThemeColorCount = 10;
const std::array<AppThemeColor, kThemeColorCount>& allThemeColors();
QString themeColorDisplayName(AppThemeColor color);
// The text stored under "theme_color"; maps back with themeColorFromStorageKey.
QString themeColorStorageKey(AppThemeColor color);
std::optional<AppThemeColor> themeColorFromStorageKey(const QString& key);

// Six shades of a colour theme, darkest first.
struct ThemePalette {
    QColor deepest, deep, primary, bright, light, pale;
};

// Main, secondary and secondary-light colours of a theme; the accent gradient
// runs from main to secondary (light) or secondary light (dark).
struct BrandTrio {
    QColor main, secondary, secondaryLight;
};

const ThemePalette& themePalette(AppThemeColor color);
const BrandTrio& brandTrio(AppThemeColor color);

// A colour with its alpha replaced by opacity (0..1).
QColor withOpacity(const QColor& color, qreal opacity);
// Opacities run 0..1: an alpha byte (0..255) handed here would draw opaque.
QColor withOpacity(const QColor& color, int alpha) = delete;

// WCAG 2 relative luminance and contrast ratio.
qreal relativeLuminance(const QColor& color);
qreal contrastRatio(const QColor& a, const QColor& b);
// `ink`, darkened on a light background or lightened on a dark one until it
// reads at `ratio`:1 against it; the hue stays.
QColor legibleOn(const QColor& ink, const QColor& background, qreal ratio = 3.6);
// White or black text for a background: white when white reaches 4.5:1 or
// contrasts at least as well as black.
QColor contrastingTextColor(const QColor& background);

// The colour scheme roles of the built theme.
struct ColorScheme {
    QColor primary, onPrimary, secondary, onSecondary, tertiary, onTertiary;
    QColor error, onError, surface, onSurface, background, onBackground;
};

// Named colours of the current theme. All opaque except shadowBase.
class AppColors {
public:
    AppColors(Brightness brightness = Brightness::light, AppThemeColor themeColor = AppThemeColor::green);

    // The colours of the theme of the container owning `context` (see
    // containerOf); the defaults without one. Painters take an AppColors instead.
    static AppColors of(const QObject* context);

    Brightness brightness() const { return brightness_; }
    bool isDark() const { return brightness_ == Brightness::dark; }
    AppThemeColor themeColor() const { return themeColor_; }
    const ThemePalette& palette() const { return themePalette(themeColor_); }
    const BrandTrio& brand() const { return brandTrio(themeColor_); }

    QColor background() const;
    QColor surface() const;
    QColor cardBackground() const;
    QColor onCardBackground() const;
    QColor border() const;
    QColor outline() const;  // enabled input border; "borderStrong" elsewhere
    QColor disabled() const; // "textDisabled" elsewhere
    QColor textStrong() const;
    QColor textPrimary() const;
    QColor textSecondary() const;
    QColor textHint() const;  // "textMuted" elsewhere
    QColor success() const;
    QColor warning() const;
    QColor warningSurface() const;  // "amberSurface" elsewhere
    QColor error() const;
    QColor info() const;
    QColor accentRed() const;
    QColor secondary() const;  // end of the accent gradient; "accentGradientEnd" elsewhere
    QColor accentGradientStart() const { return brand().main; }
    // Left-to-right accent gradient over [0, width].
    // Base of component shadows: black at 0.4 (light) or 0.6 (dark).
    QColor shadowBase() const;

    ColorScheme colorScheme() const;

    bool operator==(const AppColors& other) const = default;

private:
    Brightness brightness_;
    AppThemeColor themeColor_;
};

// The app's primary (crimson in the light theme, gold in the dark one) and
// the ink on it, whatever colour theme is chosen: every primary action,
// spinner, selection and chosen control takes these.
QColor appPrimaryColor(const AppColors& colors);
QColor appOnPrimaryColor(const AppColors& colors);
// The chosen colour theme's own accent (its primary in the light theme, its
// bright in the dark one): for showing that theme, never as the app's primary.
QColor themeAccentColor(const AppColors& colors);
// Focus colour of input borders.
QColor brightnessShiftedColor(const AppColors& colors);
// Same rule as contrastingTextColor; the colour set is not used.
QColor readableTextColor(const AppColors& colors, const QColor& background);
// Top-left to bottom-right page gradient of the colour set's theme and brightness over rect.
QLinearGradient pageBackgroundGradient(const AppColors& colors, const QRectF& rect);

}  // namespace pelvaro
