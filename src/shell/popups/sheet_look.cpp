/*
 * Turns a brightness into the colours and gradients that sheets and pages are painted with, read
 * from theme tokens. A look is a plain value: it holds the colours of the moment it was made, so
 * it has to be fetched again after a theme change. The gradient functions spread such colours over
 * a given rectangle.
 */
#include "shell/popups/sheet_look.h"

#include "core/app_colors.h"
#include "core/theme_tokens.h"
#include "shell/theme.h"

#include <QLinearGradient>
#include <QPainter>

namespace pelvaro {

SheetLook sheetLook(bool dark) {
    const Brightness b = dark ? Brightness::dark : Brightness::light;
    // Brightness and app style are bound once here, so the fields below differ in their token
    // alone.
    auto token = [b](ThemeToken t) { return themeToken(b, kAppVisualStyle, t); };
    SheetLook l;
    l.dark = dark;
    l.fill = token(ThemeToken::sheetFill);
    l.fillEnd = token(ThemeToken::sheetFillEnd);
    l.header = token(ThemeToken::sheetHeader);
    l.edge = token(ThemeToken::sheetEdge);
    l.handle = token(ThemeToken::sheetHandle);
    l.title = token(ThemeToken::sheetTitle);
    l.ink = token(ThemeToken::sheetInk);
    l.mutedInk = token(ThemeToken::sheetMutedInk);
    l.accentInk = token(ThemeToken::sheetAccentInk);
    l.closeInk = token(ThemeToken::sheetCloseInk);
    l.field = token(ThemeToken::sheetField);
    l.fieldInk = token(ThemeToken::sheetFieldInk);
    l.fieldBorder = token(ThemeToken::sheetFieldBorder);
    l.placeholder = token(ThemeToken::sheetPlaceholder);
    l.track = token(ThemeToken::sheetTrack);
    return l;
}

SheetLook sheetLook(const QObject* context) { return sheetLook(AppColors::of(context).isDark()); }

QGradientStops pageGroundStops(bool dark) {
    const Brightness b = dark ? Brightness::dark : Brightness::light;
    return {{0, themeToken(b, kAppVisualStyle, ThemeToken::pageGroundTop)},
            {1, themeToken(b, kAppVisualStyle, ThemeToken::pageGroundFoot)}};
}

QLinearGradient sheetBodyGradient(const SheetLook& look, const QRectF& rect) {
    // Both ends share one x, so the colour changes with y only; the gradient fits just this
    // rectangle.
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, look.fill);
    g.setColorAt(1, look.fillEnd);
    return g;
}

void paintPageGround(QPainter& painter, const QRectF& rect, bool dark) {
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setStops(pageGroundStops(dark));
    painter.fillRect(rect, g);
}

QColor themedSheetGround(const QWidget* context) { return themeTokenOf(context, ThemeToken::themedSheetGround); }

AppVisualStyle sheetStyleIn(AppVisualStyle style, bool dark) {
    // Dark is tested first, so the next line sees the light theme only: royal becomes classic
    // there, while classic stays classic.
    if (dark) return AppVisualStyle::royal;
    return style == AppVisualStyle::royal ? AppVisualStyle::classic : style;
}

}  // namespace pelvaro
