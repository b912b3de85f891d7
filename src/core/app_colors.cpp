#include "core/app_colors.h"

#include "core/theme_controller.h"

#include <QtMath>

#include <algorithm>

namespace pelvaro {

namespace {

QColor rgb(QRgb value) { return QColor::fromRgb(value); }

struct ThemeRow {
    const char* key;
    const char* displayName;
    ThemePalette palette;
    BrandTrio brand;
};

const std::array<ThemeRow, kThemeColorCount>& themeRows() {
    static const std::array<ThemeRow, kThemeColorCount> rows{{
        {"green", "Green",
         {rgb(0xFF063F2F), rgb(0xFF084E39), rgb(0xFF0B6E4F), rgb(0xFF4FAE8A), rgb(0xFF79C1A7), rgb(0xFF9FD3C1)},
         {rgb(0xFF0B6E4F), rgb(0xFF8BC34A), rgb(0xFFAED581)}},
        {"blue", "Blue",
         {rgb(0xFF0A3A7A), rgb(0xFF0D47A1), rgb(0xFF1976D2), rgb(0xFF42A5F5), rgb(0xFF64B5F6), rgb(0xFF90CAF9)},
         {rgb(0xFF1976D2), rgb(0xFF00BCD4), rgb(0xFF4DD0E1)}},
        {"red", "Red",
         {rgb(0xFF8D1A1A), rgb(0xFFB71C1C), rgb(0xFFD32F2F), rgb(0xFFEF5350), rgb(0xFFE57373), rgb(0xFFEF9A9A)},
         {rgb(0xFFD32F2F), rgb(0xFFFF9800), rgb(0xFFFFB74D)}},
        {"purple", "Purple",
         {rgb(0xFF3A0E6B), rgb(0xFF4A148C), rgb(0xFF7B1FA2), rgb(0xFFAB47BC), rgb(0xFFBA68C8), rgb(0xFFCE93D8)},
         {rgb(0xFF7B1FA2), rgb(0xFFE91E63), rgb(0xFFF48FB1)}},
        {"orange", "Orange",
         {rgb(0xFFBF360C), rgb(0xFFE65100), rgb(0xFFFF9800), rgb(0xFFFFA726), rgb(0xFFFFB74D), rgb(0xFFFFCC80)},
         {rgb(0xFFFF9800), rgb(0xFFFFEB3B), rgb(0xFFFFF176)}},
        {"pink", "Pink",
         {rgb(0xFF6A0A3D), rgb(0xFF880E4F), rgb(0xFFC2185B), rgb(0xFFEC407A), rgb(0xFFF06292), rgb(0xFFF48FB1)},
         {rgb(0xFFC2185B), rgb(0xFF9C27B0), rgb(0xFFCE93D8)}},
        {"teal", "Teal",
         {rgb(0xFF002A20), rgb(0xFF003A2F), rgb(0xFF00695C), rgb(0xFF26A69A), rgb(0xFF4DB6AC), rgb(0xFF80CBC4)},
         {rgb(0xFF00695C), rgb(0xFF00E5FF), rgb(0xFF84FFFF)}},
        {"indigo", "Indigo",
         {rgb(0xFF1A237E), rgb(0xFF283593), rgb(0xFF3F51B5), rgb(0xFF5C6BC0), rgb(0xFF7986CB), rgb(0xFF9FA8DA)},
         {rgb(0xFF3F51B5), rgb(0xFF9C27B0), rgb(0xFFB39DDB)}},
        {"coral", "Coral",
         {rgb(0xFFBA2B2B), rgb(0xFFD14040), rgb(0xFFFF6B6B), rgb(0xFFFF8E53), rgb(0xFFFF9C84), rgb(0xFFFFB8A8)},
         {rgb(0xFFFF6B6B), rgb(0xFFFF5722), rgb(0xFFFF8A65)}},
        {"gold", "Gold",
         {rgb(0xFF5D4037), rgb(0xFF996515), rgb(0xFFD4AF37), rgb(0xFFFDD835), rgb(0xFFFFEE58), rgb(0xFFFFF176)},
         {rgb(0xFFD4AF37), rgb(0xFF8D6E63), rgb(0xFFA1887F)}},
    }};
    return rows;
}

const ThemeRow& row(AppThemeColor color) { return themeRows()[static_cast<size_t>(color)]; }

qreal linearChannel(qreal c) {
    return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

QString brightnessName(Brightness brightness) {
    return brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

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

std::optional<AppThemeColor> themeColorFromStorageKey(const QString& key) {
    for (AppThemeColor color : allThemeColors())
        if (themeColorStorageKey(color) == key) return color;
    return std::nullopt;
}

const ThemePalette& themePalette(AppThemeColor color) { return row(color).palette; }
const BrandTrio& brandTrio(AppThemeColor color) { return row(color).brand; }

QColor withOpacity(const QColor& color, qreal opacity) {
    QColor out = color;
    out.setAlphaF(float(qBound<qreal>(0.0, opacity, 1.0)));
    return out;
}

qreal relativeLuminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * linearChannel(c.redF()) + 0.7152 * linearChannel(c.greenF()) +
           0.0722 * linearChannel(c.blueF());
}

qreal contrastRatio(const QColor& a, const QColor& b) {
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor legibleOn(const QColor& ink, const QColor& background, qreal ratio) {
    QColor c = ink.toHsl();
    const bool darken = relativeLuminance(background) > 0.18;
    for (int i = 0; i < 40 && contrastRatio(c, background) < ratio; ++i) {
        const float l = float(c.lightnessF()) + (darken ? -0.025f : 0.025f);
        c.setHslF(c.hslHueF(), c.hslSaturationF(), std::clamp(l, 0.0f, 1.0f), ink.alphaF());
    }
    return c.toRgb();
}

QColor contrastingTextColor(const QColor& background) {
    const QColor white(Qt::white), black(Qt::black);
    const qreal againstWhite = contrastRatio(background, white);
    const qreal againstBlack = contrastRatio(background, black);
    return (againstWhite >= 4.5 || againstWhite >= againstBlack) ? white : black;
}

AppColors::AppColors(Brightness brightness, AppThemeColor themeColor)
    : brightness_(brightness), themeColor_(themeColor) {}

AppColors AppColors::of(const QObject* context) {
    const ThemeController* theme = themeControllerOf(context);
    return theme ? theme->colors() : AppColors();
}

#define PELVARO_PICK(darkValue, lightValue) rgb(isDark() ? (darkValue) : (lightValue))

QColor AppColors::background() const { return PELVARO_PICK(0xFF22272D, 0xFFF6F7F8); }
QColor AppColors::surface() const { return PELVARO_PICK(0xFF343C44, 0xFFF6F7F8); }
QColor AppColors::cardBackground() const { return PELVARO_PICK(0xFF343C44, 0xFFEBEEF0); }
QColor AppColors::onCardBackground() const { return contrastingTextColor(cardBackground()); }
QColor AppColors::border() const { return PELVARO_PICK(0xFF4C5560, 0xFFD7DCE0); }
QColor AppColors::outline() const { return PELVARO_PICK(0xFF6A7580, 0xFFB8C0C6); }
QColor AppColors::disabled() const { return PELVARO_PICK(0xFFB8C0C6, 0xFF909AA3); }
QColor AppColors::textStrong() const { return PELVARO_PICK(0xFFF6F7F8, 0xFF22272D); }
QColor AppColors::textPrimary() const { return PELVARO_PICK(0xFFEBEEF0, 0xFF343C44); }
QColor AppColors::textSecondary() const { return PELVARO_PICK(0xFFB8C0C6, 0xFF6A7580); }
QColor AppColors::textHint() const { return PELVARO_PICK(0xFF909AA3, 0xFF6A7580); }
QColor AppColors::success() const { return PELVARO_PICK(0xFF194D1C, 0xFF2E7D32); }
QColor AppColors::warning() const { return PELVARO_PICK(0xFF6A4C0A, 0xFFF9A825); }
QColor AppColors::warningSurface() const { return PELVARO_PICK(0xFF4D3C12, 0xFFFFF1CC); }
QColor AppColors::error() const { return PELVARO_PICK(0xFF5C0F10, 0xFFC62828); }
QColor AppColors::info() const { return PELVARO_PICK(0xFF0D3C69, 0xFF1976D2); }
QColor AppColors::accentRed() const { return rgb(0xFFC62828); }

#undef PELVARO_PICK

QColor AppColors::secondary() const { return isDark() ? brand().secondaryLight : brand().secondary; }

QColor AppColors::shadowBase() const { return isDark() ? QColor(0, 0, 0, 153) : QColor(0, 0, 0, 102); }

ColorScheme AppColors::colorScheme() const {
    const QColor white(Qt::white);
    ColorScheme s;
    s.primary = isDark() ? rgb(0xFF4FAE8A) : rgb(0xFF0B6E4F);
    s.onPrimary = white;
    s.secondary = rgb(0xFF1976D2);
    s.onSecondary = white;
    s.tertiary = rgb(0xFF2E7D32);
    s.onTertiary = white;
    s.error = rgb(0xFFC62828);
    s.onError = white;
    s.surface = isDark() ? rgb(0xFF343C44) : white;
    s.onSurface = isDark() ? rgb(0xFFEBEEF0) : rgb(0xFF343C44);
    s.background = isDark() ? rgb(0xFF22272D) : rgb(0xFFF6F7F8);
    s.onBackground = s.onSurface;
    return s;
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
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setSpread(QGradient::PadSpread);
    if (brightness == Brightness::dark) {
        gradient.setColorAt(0.0, p.deepest);
        gradient.setColorAt(1.0, p.deep);
    } else {
        gradient.setColorAt(0.0, withOpacity(p.light, 0.8));
        gradient.setColorAt(1.0, withOpacity(p.pale, 0.6));
    }
    return gradient;
}

}  // namespace pelvaro
