#pragma once

#include "core/app_colors.h"
#include "core/theme_tokens.h"

#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QString>

#include <optional>

class QApplication;
class QWidget;

namespace pelvaro {

// The look of the widgets for a colour theme and brightness: a palette for
// the Fusion style plus a style sheet for buttons, inputs, chips and dividers.
namespace AppTheme {

QPalette palette(const AppColors& colors);
QString styleSheet(const AppColors& colors);
// Applies the theme of a colour set (ThemeController::colors()) to the application.
void apply(QApplication& app, const AppColors& colors);
// Whether the application already shows exactly that theme.
bool isApplied(const QApplication& app, const AppColors& colors);

}  // namespace AppTheme

// The role of a widget's text and glyphs: the theme in force gives its
// colour, and a theme switch (AppTheme::apply) gives the new one, so the
// widget's code names a role and never a colour or a style sheet.
void setInk(QWidget* widget, ThemeToken ink, qreal opacity = 1);
// Opacities run 0..1: an alpha byte (0..255) handed here would draw opaque.
void setInk(QWidget* widget, ThemeToken ink, int alpha) = delete;

// A role drawn alike in both themes (the covers, the cards' shadows, fixed marks).
inline QColor fixedRole(ThemeToken role, qreal opacity = 1) {
    QColor c = themeToken(Brightness::light, kAppVisualStyle, role);
    if (opacity < 1) c.setAlphaF(float(opacity));
    return c;
}
QColor fixedRole(ThemeToken role, int alpha) = delete;

// The roles of a widget's box: its fill and 1 px border (each at the role's
// own opacity unless one is given), the border while hovered, and corners.
struct SurfaceRoles {
    ThemeToken fill;
    ThemeToken border;
    std::optional<ThemeToken> hoverBorder;
    qreal radius = 0;
    qreal fillOpacity = -1;
    qreal borderOpacity = -1;  // 0: no border
    // Room around a button's text or a label's contents.
    QMargins padding;
    // The fill under the pointer and while pressed (a button held down), each
    // at the role's own opacity unless one is given; unset: the fill stays.
    std::optional<ThemeToken> hoverFill = std::nullopt;
    qreal hoverFillOpacity = -1;
    std::optional<ThemeToken> pressedFill = std::nullopt;
    qreal pressedFillOpacity = -1;
};
// Gives a widget (a button, or a plain widget, which then paints its box)
// that surface, drawn in the theme in force.
void setSurface(QWidget* widget, const SurfaceRoles& roles);

// Colours a screen works out from its data (a move's quality colour), drawn
// in place of the surface's fill and border roles (set with setSurface
// first); an invalid colour leaves that part to its role. They stay across a
// theme switch: a colour that differs by theme is given again by its screen.
struct SurfaceColours {
    QColor fill;
    QColor hoverFill = QColor();
    QColor pressedFill = QColor();
    QColor border = QColor();
};
void setSurfaceColours(QWidget* widget, const SurfaceColours& colours);

// The app's filled primary (appPrimaryColor under appOnPrimaryColor's ink):
// every filled main action takes this, so a theme has one primary whatever
// sheet, dialog or style it stands on.
void setPrimaryLook(QWidget* button, qreal radius, const QMargins& padding = {});

// Kinds of page whose labels, cards (property "card"), buttons (property
// "accent" for the leading one) and fields share one look.
enum class PageLook {
    // The library's paper: cream cards with brown rims on the page ground,
    // walnut cards with cream ink in the dark theme.
    library,
    // The library's look with the famous players' sheet cards, rows
    // ("famousCard", "famousItem") and paging buttons ("famousPaging").
    libraryFamous,
};
// Gives a page that look in a theme; a page calls it again when the theme changes.
void setPageLook(QWidget* page, PageLook look, const AppColors& colors);
// The personal records' sheets and dialogs (drawn over any page): their panels, fields and buttons by kind
// (property "recordsKind": "dialog", "editDialog", "field", "ornate", "tab" (checked when shown), "outline",
// "row" ("on" while saving there), "tile", "text", "primary", "wide", "cardMenu", "menu"). The library's
// page looks carry the same kinds. Call again when the theme changes; after a kind changes, repolish.
void setRecordsLook(QWidget* root, const AppColors& colors);
// Gives a widget a records kind and redraws it in that kind's look.
void setRecordsKind(QWidget* widget, const char* kind);

// A role's colour in the theme and visual style a widget is drawn in (its
// container's, else the app's): what a paintEvent draws with.
QColor themeTokenOf(const QWidget* widget, ThemeToken token);

// A bare icon button: its glyph in an ink role, a faint round tint of that ink
// under the pointer, corners of `radius`; in the widget's theme at the call.
void setIconButtonLook(QWidget* button, ThemeToken ink, qreal radius);

// The bundled fonts, loaded from assets/fonts/ only.
namespace AppFonts {

// Loads every bundled font once; answers false when one is missing.
bool load();
QString textFamily();   // "Noto Sans": full Vietnamese coverage
QString cjkFamily();    // Chinese characters
QString iconFamily();   // Material Icons
QString emojiFamily();  // colour emoji
QString monoFamily();   // "Roboto Mono": clocks and timers
QFont monoFont(qreal pixelSize, int weight = QFont::Bold);
// The smallest text the app draws, in pixels (docs/texts.md).
inline constexpr int kSmallestTextPx = 11;
// The app's text font (text family with CJK and emoji fallbacks) at a pixel
// size, never under kSmallestTextPx.
QFont textFont(qreal pixelSize, int weight = QFont::Normal);
QFont iconFont(qreal pixelSize);

}  // namespace AppFonts

}  // namespace pelvaro
