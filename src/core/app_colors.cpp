/*
 * Turns a brightness and a colour theme into the colours the app paints with, and holds the
 * contrast arithmetic behind readable text. An AppColors carries just those two values and looks
 * each colour up when asked. Named colours come from the token table by brightness, while the
 * palette, the brand colours and what is built on them follow the chosen theme. Luminance feeds
 * the contrast ratio, which in turn decides between white and black text and drives the stepwise
 * adjustment of an ink.
 */
#include "core/app_colors.h"

#include "core/theme_controller.h"
#include "core/theme_tokens.h"

#include <QtMath>

#include <algorithm>

namespace pelvaro {

namespace {

struct ThemeRow {
    const char* key;
    const char* displayName;
};

// Rows must stand in the order of AppThemeColor, because row() uses the enum's number as the
// index. A new theme needs a row here, an entry in allThemeColors() and a higher kThemeColorCount;
// with the count raised alone, the missing row would hold null pointers.
const std::array<ThemeRow, kThemeColorCount>& themeRows() {
    static const std::array<ThemeRow, kThemeColorCount> rows{{
        {"green", "Green"},
        {"blue", "Blue"},
        {"red", "Red"},
        {"purple", "Purple"},
        {"orange", "Orange"},
        {"pink", "Pink"},
        {"teal", "Teal"},
        {"indigo", "Indigo"},
        {"coral", "Coral"},
        {"gold", "Gold"},
    }};
    return rows;
}

const ThemeRow& row(AppThemeColor color) { return themeRows()[static_cast<size_t>(color)]; }

// Undoes the sRGB transfer curve for one channel in 0..1, with a straight segment near black and a
// power curve above it. For example, 0.5 becomes about 0.214.
qreal linearChannel(qreal c) {
    return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

QString brightnessName(Brightness brightness) {
    return brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// The match is exact and case-sensitive, so "Dark" or an empty string gives nullopt and the caller
// picks the fallback.
std::optional<Brightness> brightnessFromName(const QString& name) {
    if (name == QLatin1String("dark")) return Brightness::dark;
    if (name == QLatin1String("light")) return Brightness::light;
    return std::nullopt;
}

const std::array<AppThemeColor, kThemeColorCount>& allThemeColors() {
    static const std::array<AppThemeColor, kThemeColorCount> all{
        AppThemeColor::green, AppThemeColor::blue,  AppThemeColor::red,    AppThemeColor::purple,
        AppThemeColor::orange, AppThemeColor::pink, AppThemeColor::teal,   AppThemeColor::indigo,
        AppThemeColor::coral, AppThemeColor::gold};
    return all;
}

QString themeColorDisplayName(AppThemeColor color) { return QString::fromLatin1(row(color).displayName); }
QString themeColorStorageKey(AppThemeColor color) { return QString::fromLatin1(row(color).key); }

// Compares against each theme's key rather than its display name: "teal" is found, "Teal" is not.
std::optional<AppThemeColor> themeColorFromStorageKey(const QString& key) {
    for (AppThemeColor color : allThemeColors())
        if (themeColorStorageKey(color) == key) return color;
    return std::nullopt;
}

const ThemePalette& themePalette(AppThemeColor color) { return themeTones(color); }
const BrandTrio& brandTrio(AppThemeColor color) { return themeBrand(color); }

// Replaces the alpha instead of multiplying it, so a half-transparent colour given 0.8 ends at
// 0.8. Values outside 0..1 are clamped first.
QColor withOpacity(const QColor& color, qreal opacity) {
    QColor out = color;
    out.setAlphaF(float(qBound<qreal>(0.0, opacity, 1.0)));
    return out;
}

// The weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part: a translucent
// colour is measured as if opaque.
qreal relativeLuminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * linearChannel(c.redF()) + 0.7152 * linearChannel(c.greenF()) +
           0.0722 * linearChannel(c.blueF());
}

qreal contrastRatio(const QColor& a, const QColor& b) {
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    // Putting the lighter colour on top makes the argument order irrelevant and the result at
    // least 1. The 0.05 terms also keep the division defined for black: white on black is 1.05 /
    // 0.05 = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor legibleOn(const QColor& ink, const QColor& background, qreal ratio) {
    QColor c = ink.toHsl();
    // Around luminance 0.18 black and white contrast about equally, (0.18 + 0.05) / 0.05 = 4.6
    // against 1.05 / 0.23 = 4.57, so the direction chosen here can reach the default 3.6.
    const bool darken = relativeLuminance(background) > 0.18;
    // Forty steps of 0.025 cover the whole lightness range, so the loop ends even when the ratio
    // can't be reached; the ink is then close to black or white. An ink that already reads well
    // takes no step.
    for (int i = 0; i < 40 && contrastRatio(c, background) < ratio; ++i) {
        const float l = float(c.lightnessF()) + (darken ? -0.025f : 0.025f);
        // The clamp is needed because setHslF accepts lightness only within 0..1. Alpha is taken
        // from the original ink, so it survives the steps.
        c.setHslF(c.hslHueF(), c.hslSaturationF(), std::clamp(l, 0.0f, 1.0f), ink.alphaF());
    }
    return c.toRgb();
}

QColor contrastingTextColor(const QColor& background) {
    const QColor white(Qt::white), black(Qt::black);
    const qreal againstWhite = contrastRatio(background, white);
    const qreal againstBlack = contrastRatio(background, black);
    // White wins as soon as it reaches 4.5, even where black would contrast slightly more: at
    // luminance 0.18 white has 4.57 and black 4.6, and white is returned.
    return (againstWhite >= 4.5 || againstWhite >= againstBlack) ? white : black;
}

AppColors::AppColors(Brightness brightness, AppThemeColor themeColor)
    : brightness_(brightness), themeColor_(themeColor) {}

AppColors AppColors::of(const QObject* context) {
    const ThemeController* theme = themeControllerOf(context);
    return theme ? theme->colors() : AppColors();
}

namespace {
// The theme colour isn't an input, so getters built on this change with brightness alone.
QColor namedToken(Brightness brightness, ThemeToken t) { return themeToken(brightness, kAppVisualStyle, t); }
}  // namespace

QColor AppColors::background() const { return namedToken(brightness_, ThemeToken::background); }
QColor AppColors::surface() const { return namedToken(brightness_, ThemeToken::surface); }
QColor AppColors::cardBackground() const { return namedToken(brightness_, ThemeToken::cardBackground); }
// Derived from the card colour, so it stays readable if that token changes.
QColor AppColors::onCardBackground() const { return contrastingTextColor(cardBackground()); }
QColor AppColors::border() const { return namedToken(brightness_, ThemeToken::border); }
QColor AppColors::outline() const { return namedToken(brightness_, ThemeToken::outline); }
QColor AppColors::disabled() const { return namedToken(brightness_, ThemeToken::textDisabled); }
QColor AppColors::textStrong() const { return namedToken(brightness_, ThemeToken::textStrong); }
QColor AppColors::textPrimary() const { return namedToken(brightness_, ThemeToken::textPrimary); }
QColor AppColors::textSecondary() const { return namedToken(brightness_, ThemeToken::textSecondary); }
QColor AppColors::textHint() const { return namedToken(brightness_, ThemeToken::textMuted); }
QColor AppColors::success() const { return namedToken(brightness_, ThemeToken::success); }
QColor AppColors::warning() const { return namedToken(brightness_, ThemeToken::warning); }
QColor AppColors::warningSurface() const { return namedToken(brightness_, ThemeToken::warningSurface); }
QColor AppColors::error() const { return namedToken(brightness_, ThemeToken::error); }
QColor AppColors::info() const { return namedToken(brightness_, ThemeToken::info); }
QColor AppColors::accentRed() const { return namedToken(brightness_, ThemeToken::accentRed); }


// Unlike the token getters around it, this one follows the chosen colour theme as well as the
// brightness.
QColor AppColors::secondary() const { return isDark() ? brand().secondaryLight : brand().secondary; }

QColor AppColors::shadowBase() const { return namedToken(brightness_, ThemeToken::shadowBase); }

// Primary, secondary, tertiary and error share one ink, so a change to onScheme must suit all
// four. The surface role reads schemeSurface, a separate token from the one behind surface().
ColorScheme AppColors::colorScheme() const {
    const QColor on = namedToken(brightness_, ThemeToken::onScheme);
    ColorScheme s;
    s.primary = namedToken(brightness_, ThemeToken::schemePrimary);
    s.onPrimary = on;
    s.secondary = namedToken(brightness_, ThemeToken::schemeSecondary);
    s.onSecondary = on;
    s.tertiary = namedToken(brightness_, ThemeToken::schemeTertiary);
    s.onTertiary = on;
    s.error = namedToken(brightness_, ThemeToken::schemeError);
    s.onError = on;
    s.surface = namedToken(brightness_, ThemeToken::schemeSurface);
    s.onSurface = namedToken(brightness_, ThemeToken::textPrimary);
    s.background = namedToken(brightness_, ThemeToken::background);
    s.onBackground = s.onSurface;
    return s;
}

QColor appPrimaryColor(const AppColors& colors) {
    return themeToken(colors.brightness(), kAppVisualStyle, ThemeToken::woodAccent);
}

QColor appOnPrimaryColor(const AppColors& colors) {
    return themeToken(colors.brightness(), kAppVisualStyle, ThemeToken::woodOnAccent);
}

QColor themeAccentColor(const AppColors& colors) {
    return colors.isDark() ? colors.palette().bright : colors.palette().primary;
}

QColor brightnessShiftedColor(const AppColors& colors) {
    // In dark mode the focus colour is the tint that takes the second stop of
    // the light page gradient.
    return colors.isDark() ? colors.palette().pale : colors.palette().bright;
}

QColor readableTextColor(const AppColors&, const QColor& background) { return contrastingTextColor(background); }

QLinearGradient pageBackgroundGradient(const AppColors& colors, const QRectF& rect) {
    const Brightness brightness = colors.brightness();
    const ThemePalette& p = colors.palette();
    // The end points are in the coordinates of rect, so the painter must use the same coordinate
    // system. Beyond them the pad spread continues the end colours.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setSpread(QGradient::PadSpread);
    if (brightness == Brightness::dark) {
        gradient.setColorAt(0.0, p.deepest);
        gradient.setColorAt(1.0, p.deep);
    } else {
        // The light stops are translucent, so whatever is painted beneath shows through and
        // affects the result; the dark stops use the palette colours as they are.
        gradient.setColorAt(0.0, withOpacity(p.light, 0.8));
        gradient.setColorAt(1.0, withOpacity(p.pale, 0.6));
    }
    return gradient;
}

}  // namespace pelvaro
