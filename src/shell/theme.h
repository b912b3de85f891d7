#pragma once

#include "core/app_colors.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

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
