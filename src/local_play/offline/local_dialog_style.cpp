/*
 * Gives the local dialogs one look in two ways. Custom painting uses a palette of colours resolved
 * for the current theme, while labels and buttons are dressed by role through setInk() and
 * setSurface(). The functions that make filled and outlined buttons call the matching style
 * function, so a new button and a restyled one look the same.
 */
#include "local_play/offline/local_dialog_style.h"

#include "core/app_colors.h"
#include "local_play/local_look.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace pelvaro {

// The result is a snapshot: after a theme change it must be fetched again, as GameOverDialog does
// on every paint.
LocalDialogPalette localDialogPalette(const QWidget* context) {
    LocalDialogPalette p;
    p.dark = AppColors::of(context).isDark();
    auto role = [&](ThemeToken t) { return localToken(context, t); };
    // The dark card is the sheets' wood, the light one the header cards' cream.
    p.cardTop = role(p.dark ? ThemeToken::sheetFill : ThemeToken::headerCardTop);
    p.cardBottom = role(p.dark ? ThemeToken::sheetFillEnd : ThemeToken::headerCardFoot);
    p.border = role(LocalDialogRole::border);
    p.ink = role(LocalDialogRole::ink);
    p.mutedInk = role(LocalDialogRole::mutedInk);
    p.accent = role(LocalDialogRole::accent);
    p.onAccent = role(LocalDialogRole::onAccent);
    p.field = role(LocalDialogRole::field);
    p.headerBand = role(LocalDialogRole::headerBand);
    return p;
}

// Antialiasing and the border pen stay set on the painter afterwards; a caller that minds has to
// save and restore it.
void paintLocalDialogCard(QPainter& p, const QRectF& rect, const LocalDialogPalette& palette, qreal radius) {
    p.setRenderHint(QPainter::Antialiasing);
    // The 1.5 wide border reaches 0.75 beyond the path, so the inset of 1 keeps it from being cut
    // off at the edge of the rectangle.
    const QRectF r = rect.adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, palette.cardTop);
    g.setColorAt(1, palette.cardBottom);
    p.fillPath(path, g);
    p.setPen(QPen(palette.border, 1.5));
    p.drawPath(path);
}

// The label has no parent, so the caller must place it in a layout or delete it. The same holds
// for the buttons made below.
QLabel* localDialogLabel(const QString& text, ThemeToken ink, qreal pixelSize, int weight) {
    auto* label = new QLabel(text);
    label->setFont(kitTextFont(pixelSize, weight));
    label->setWordWrap(true);
    setLocalLabelInk(label, ink);
    return label;
}

void setLocalLabelInk(QLabel* label, ThemeToken ink) { setInk(label, ink); }

QPushButton* localFilledButton(const QString& text, const LocalDialogPalette& palette, const QString& objectName) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(44);
    b->setFont(kitTextFont(16, QFont::Bold));
    styleLocalFilledButton(b, palette);
    return b;
}

// The palette is not used: the colours come from the roles, so passing a different palette changes
// nothing.
void styleLocalFilledButton(QPushButton* b, const LocalDialogPalette&) {
    setInk(b, LocalDialogRole::onAccent);
    setSurface(b, {LocalDialogRole::accent, ThemeToken::gold, ThemeToken::woodAccentInk, 12, -1, -1, QMargins(16, 8, 16, 8)});
}

QPushButton* localOutlinedButton(const QString& text, const LocalDialogPalette& palette, const QString& objectName) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(44);
    b->setFont(kitTextFont(15, QFont::DemiBold));
    styleLocalOutlinedButton(b, palette);
    return b;
}

// Here too the look comes from the roles and not from the palette.
void styleLocalOutlinedButton(QPushButton* b, const LocalDialogPalette&) {
    setInk(b, LocalDialogRole::ink);
    setSurface(b, {LocalDialogRole::accent, LocalDialogRole::border, LocalDialogRole::accent, 12, 0, -1, QMargins(16, 8, 16, 8)});
}

QPushButton* localCloseButton(const LocalDialogPalette&, const QString& objectName) {
    auto* b = new QPushButton(kitIconGlyph(0xe5cd));
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(32, 32);
    b->setFont(kitIconFont(20));
    setInk(b, LocalDialogRole::mutedInk);
    // 16 is half of the fixed 32 pixel side, which makes the button round; change the two
    // together.
    setBareSurface(b, 16, LocalDialogRole::border);
    return b;
}

}  // namespace pelvaro
