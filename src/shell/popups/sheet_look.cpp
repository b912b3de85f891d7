#include "shell/popups/sheet_look.h"

#include "core/app_colors.h"

#include <QLinearGradient>
#include <QPainter>

namespace pelvaro {

SheetLook sheetLook(bool dark) {
    SheetLook l;
    l.dark = dark;
    if (dark) {
        l.fill = QColor(0x3A, 0x25, 0x18);
        l.fillEnd = QColor(0x22, 0x15, 0x0D);
        l.header = withOpacity(QColor(0x1A, 0x0E, 0x08), 0.95);
        l.edge = QColor(0xD4, 0xA8, 0x43);
        l.handle = QColor(0xD4, 0xA8, 0x43);
        l.title = QColor(0xF5, 0xF0, 0xE8);
        l.ink = QColor(0xF5, 0xE6, 0xC8);
        l.mutedInk = QColor(0xE8, 0xD5, 0xA8);
        l.accentInk = QColor(0xE8, 0xC9, 0x6A);
        l.closeInk = withOpacity(QColor(0xF5, 0xF0, 0xE8), 0.8);
        l.field = QColor(0, 0, 0, 71);
        l.fieldInk = QColor(0xF5, 0xE6, 0xC8);
        l.fieldBorder = QColor(0xD4, 0xA8, 0x43);
        l.placeholder = withOpacity(QColor(0xF5, 0xE6, 0xC8), 0.6);
        l.track = QColor(0, 0, 0, 71);
        return l;
    }
    // Every ink reads at 4.5:1 or more on both ends of the fill.
    l.fill = QColor(0xFF, 0xF8, 0xEC);
    l.fillEnd = QColor(0xF3, 0xE6, 0xCF);
    l.header = withOpacity(QColor(0xF6, 0xEC, 0xDA), 0.97);
    l.edge = QColor(0xB8, 0x86, 0x4B);
    l.handle = QColor(0x9B, 0x6A, 0x35);
    l.title = QColor(0x3A, 0x22, 0x14);
    l.ink = QColor(0x3A, 0x22, 0x14);
    l.mutedInk = QColor(0x6D, 0x47, 0x24);
    l.accentInk = QColor(0x8A, 0x5A, 0x14);
    l.closeInk = QColor(0x6D, 0x47, 0x24);
    l.field = QColor(0xFF, 0xFD, 0xF7);
    l.fieldInk = QColor(0x22, 0x15, 0x0D);
    l.fieldBorder = QColor(0xB8, 0x86, 0x4B);
    l.placeholder = QColor(0x7A, 0x5C, 0x44);
    l.track = withOpacity(l.edge, 0.2);
    return l;
}

SheetLook sheetLook(const QObject* context) { return sheetLook(AppColors::of(context).isDark()); }

QGradientStops pageGroundStops(bool dark) {
    if (dark) return {{0, QColor(0x22, 0x15, 0x0D)}, {1, QColor(0x1A, 0x0E, 0x08)}};
    return {{0, QColor(0xF6, 0xEC, 0xDA)}, {1, QColor(0xE9, 0xD7, 0xBA)}};
}

QLinearGradient sheetBodyGradient(const SheetLook& look, const QRectF& rect) {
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

QString pageInkStyleSheet(const SheetLook& look) {
    return QStringLiteral("QLabel { color: %1; background: transparent; }").arg(look.ink.name());
}

}  // namespace pelvaro
