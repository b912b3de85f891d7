#pragma once

// The look the local game dialogs share: a warm card in the light or dark
// theme, its inks, and the filled and outlined buttons.

#include "core/theme_tokens.h"

#include <QColor>
#include <QString>

class QLabel;
class QPainter;
class QPushButton;
class QRectF;
class QWidget;

namespace pelvaro {

struct LocalDialogPalette {
    bool dark = false;
    QColor cardTop, cardBottom, border, ink, mutedInk, accent, onAccent, field, headerBand;
};
// The card's colours in the theme `context` is drawn in, each from its role (the roles below).
LocalDialogPalette localDialogPalette(const QWidget* context);
namespace LocalDialogRole {
inline constexpr ThemeToken ink = ThemeToken::sheetInk;
inline constexpr ThemeToken mutedInk = ThemeToken::woodMutedInk;
inline constexpr ThemeToken accent = ThemeToken::woodAccent;
inline constexpr ThemeToken onAccent = ThemeToken::woodOnAccent;
inline constexpr ThemeToken border = ThemeToken::woodDialogEdge;
inline constexpr ThemeToken field = ThemeToken::woodField;
inline constexpr ThemeToken headerBand = ThemeToken::woodHeaderBand;
}  // namespace LocalDialogRole

void paintLocalDialogCard(QPainter& p, const QRectF& rect, const LocalDialogPalette& palette, qreal radius = 18);
QLabel* localDialogLabel(const QString& text, ThemeToken ink, qreal pixelSize, int weight = 400);
QPushButton* localFilledButton(const QString& text, const LocalDialogPalette& palette, const QString& objectName);
QPushButton* localOutlinedButton(const QString& text, const LocalDialogPalette& palette, const QString& objectName);
// The same looks applied again to a control made earlier (after a theme change).
void setLocalLabelInk(QLabel* label, ThemeToken ink);
void styleLocalFilledButton(QPushButton* button, const LocalDialogPalette& palette);
void styleLocalOutlinedButton(QPushButton* button, const LocalDialogPalette& palette);
// A small round close button with the Material close glyph.
QPushButton* localCloseButton(const LocalDialogPalette& palette, const QString& objectName);

}  // namespace pelvaro
