#include "local_play/offline/local_dialog_style.h"

#include "core/app_colors.h"
#include "shared/widgets/widget_support.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace pelvaro {

LocalDialogPalette localDialogPalette(const QWidget* context) {
    LocalDialogPalette p;
    p.dark = AppColors::of(context).isDark();
    if (p.dark) {
        p.cardTop = QColor(0x3A, 0x27, 0x1B);
        p.cardBottom = QColor(0x24, 0x17, 0x0F);
        p.border = QColor(0xB7, 0x83, 0x43, 230);
        p.ink = QColor(0xF5, 0xE6, 0xC8);
        p.mutedInk = QColor(0xC9, 0xB2, 0x8E);
        p.accent = QColor(0xD4, 0xA8, 0x43);
        p.onAccent = QColor(0x2A, 0x1A, 0x0E);
        p.field = QColor(0x1A, 0x10, 0x0A);
        p.headerBand = QColor(0x4A, 0x31, 0x20);
    } else {
        p.cardTop = QColor(0xF3, 0xE8, 0xD3);
        p.cardBottom = QColor(0xEB, 0xDA, 0xC0);
        p.border = QColor(0xB7, 0x83, 0x43, 160);
        p.ink = QColor(0x3A, 0x22, 0x14);
        p.mutedInk = QColor(0x7A, 0x5A, 0x40);
        p.accent = QColor(0x8D, 0x2F, 0x20);
        p.onAccent = QColor(0xF5, 0xE6, 0xC8);
        p.field = QColor(0xFF, 0xFA, 0xF0);
        p.headerBand = QColor(0xE2, 0xCC, 0xA8);
    }
    return p;
}

void paintLocalDialogCard(QPainter& p, const QRectF& rect, const LocalDialogPalette& palette, qreal radius) {
    p.setRenderHint(QPainter::Antialiasing);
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

QLabel* localDialogLabel(const QString& text, const QColor& ink, qreal pixelSize, int weight) {
    auto* label = new QLabel(text);
    label->setFont(kitTextFont(pixelSize, weight));
    label->setWordWrap(true);
    setLocalLabelInk(label, ink);
    return label;
}

void setLocalLabelInk(QLabel* label, const QColor& ink) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ink);
    label->setPalette(pal);
    // A palette alone is put back to the one saved at polish when the app's
    // style sheet changes with the theme; the widget's own sheet is not.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name(QColor::HexArgb)));
}

namespace {
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
}  // namespace

QPushButton* localFilledButton(const QString& text, const LocalDialogPalette& palette, const QString& objectName) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(44);
    b->setFont(kitTextFont(16, QFont::Bold));
    styleLocalFilledButton(b, palette);
    return b;
}

void styleLocalFilledButton(QPushButton* b, const LocalDialogPalette& palette) {
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid #D4AF37;border-radius:12px;"
                                    "padding:8px 16px;}QPushButton:hover{background:%3;}")
                         .arg(rgba(palette.accent), rgba(palette.onAccent), rgba(palette.accent.lighter(112))));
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

void styleLocalOutlinedButton(QPushButton* b, const LocalDialogPalette& palette) {
    QColor hover = palette.accent;
    hover.setAlpha(40);
    b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:1.5px solid %2;"
                                    "border-radius:12px;padding:8px 16px;}QPushButton:hover{background:%3;}")
                         .arg(rgba(palette.ink), rgba(palette.border), rgba(hover)));
}

QPushButton* localCloseButton(const LocalDialogPalette& palette, const QString& objectName) {
    auto* b = new QPushButton(kitIconGlyph(0xe5cd));
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(32, 32);
    b->setFont(kitIconFont(20));
    b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:none;border-radius:16px;}"
                                    "QPushButton:hover{background:rgba(128,128,128,40);}")
                         .arg(rgba(palette.mutedInk)));
    return b;
}

}  // namespace pelvaro
