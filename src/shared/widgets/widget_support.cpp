#include "shared/widgets/widget_support.h"

#include <QMouseEvent>

#include "core/asset_paths.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QCache>
#include <algorithm>
#include <QHash>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace pelvaro {

namespace {

// Process-wide on purpose: it holds only pixels decoded from files, the same
// for every container, so sharing it costs no isolation and saves decoding.
QCache<QString, QImage>& imageCache() {
    static QCache<QString, QImage> cache(64 * 1024);  // cost in KiB
    return cache;
}

QString resolvePath(const QString& path) {
    if (path.startsWith(u':') || QFileInfo(path).isAbsolute()) return path;
    return assetPath(path);
}

}  // namespace

QImage decodedImage(const QString& path, const QSize& box) {
    if (path.isEmpty()) return {};
    const QString file = resolvePath(path);
    // Without a width the picture is not scaled, whatever the height: one entry.
    const QSize keyed = box.width() > 0 ? box : QSize();
    const QString key = file + u'@' + QString::number(keyed.width()) + u'x' + QString::number(keyed.height());
    if (QImage* hit = imageCache().object(key)) return *hit;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid() && box.width() > 0) {
        qreal scale = qreal(box.width()) / original.width();
        if (box.height() > 0) scale = std::max(scale, qreal(box.height()) / original.height());
        scale = std::min(scale, 1.0);
        reader.setScaledSize(QSize(std::max(1, qRound(original.width() * scale)), std::max(1, qRound(original.height() * scale))));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    imageCache().insert(key, new QImage(image),
                        std::clamp<qsizetype>(image.sizeInBytes() / 1024, 1, imageCache().maxCost()));
    return image;
}

QString kitIconGlyph(uint materialCodePoint) {
    // Toolkit code points of the kit's own icons that differ from the font's.
    static const QHash<uint, uint> aliases{
        {0xF63B, 0xE5CC},  // chevron_right_rounded
        {0xE156, 0xE5CA},  // check
        {0xE37A, 0xE518},  // light_mode
        {0xE1B0, 0xE51C},  // dark_mode
        {0xE44F, 0xE7F4},  // notifications
    };
    materialCodePoint = aliases.value(materialCodePoint, materialCodePoint);
    if (hasIconGlyph(materialCodePoint)) return iconGlyph(materialCodePoint);
    // Not in the app's table: taken as a code point of the bundled icon font itself.
    const char32_t cp = materialCodePoint;
    return QString::fromUcs4(&cp, 1);
}

QFont kitIconFont(qreal pixelSize) {
    AppFonts::load();
    return AppFonts::iconFont(pixelSize);
}

QFont kitTextFont(qreal pixelSize, int weight) {
    AppFonts::load();
    return AppFonts::textFont(pixelSize, weight);
}

qreal devicePixelRatioOf(const QWidget* widget) {
    if (widget) return widget->devicePixelRatioF();
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

qreal screenWidthOf(const QWidget* widget) {
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen && qGuiApp) screen = qGuiApp->primaryScreen();
    return screen ? screen->geometry().width() : 1920;
}

void useThinScrollBars(QWidget* scrollArea) {
    scrollArea->setStyleSheet(scrollArea->styleSheet() +
                              QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 6px 2px; }"
                                             "QScrollBar::handle:vertical { background: rgba(212,168,67,0.55); "
                                             "border-radius: 3px; min-height: 32px; }"
                                             "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
                                             "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
}

void useSheetControlColors(QWidget* root, const QColor& ink, const QColor& accent) {
    QPalette pal = root->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Highlight, accent);
        pal.setColor(group, QPalette::HighlightedText, QColor(0x2A, 0x1A, 0x0E));
        pal.setColor(group, QPalette::WindowText, ink);
    }
    root->setPalette(pal);
}

bool isTapInside(const QWidget* widget, const QMouseEvent* event) {
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

QLinearGradient parchmentGradient(const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xF3, 0xE8, 0xD3));
    g.setColorAt(1, QColor(0xEB, 0xDA, 0xC0));
    return g;
}

}  // namespace pelvaro
