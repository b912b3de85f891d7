#pragma once

// The look the local game dialogs share: a warm card in the light or dark
// theme, its inks, and the filled and outlined buttons.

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
LocalDialogPalette localDialogPalette(const QWidget* context);

void paintLocalDialogCard(QPainter& p, const QRectF& rect, const LocalDialogPalette& palette, qreal radius = 18);
QLabel* localDialogLabel(const QString& text, const QColor& ink, qreal pixelSize, int weight = 400);
QPushButton* localFilledButton(const QString& text, const LocalDialogPalette& palette, const QString& objectName);
QPushButton* localOutlinedButton(const QString& text, const LocalDialogPalette& palette, const QString& objectName);
// The same looks applied again to a control made earlier (after a theme change).
void setLocalLabelInk(QLabel* label, const QColor& ink);
void styleLocalFilledButton(QPushButton* button, const LocalDialogPalette& palette);
void styleLocalOutlinedButton(QPushButton* button, const LocalDialogPalette& palette);
// A small round close button with the Material close glyph.
QPushButton* localCloseButton(const LocalDialogPalette& palette, const QString& objectName);

}  // namespace pelvaro
