#include "shared/widgets/widget_support.h"

#include "app/asset_paths.h"

#include <QCache>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QWidget>

namespace pelvaro {

namespace {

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
    const QString key = file + u'@' + QString::number(box.width()) + u'x' + QString::number(box.height());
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
    imageCache().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

QString kitIconGlyph(uint materialCodePoint) {
    // Rounded variants of the toolkit share the glyphs of the plain font.
    const char32_t cp = materialCodePoint == 0xF63B ? 0xE5CC : materialCodePoint;
    return QString::fromUcs4(&cp, 1);
}

QFont kitIconFont(qreal pixelSize) {
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    return font;
}

QFont kitTextFont(qreal pixelSize, int weight) {
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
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

}  // namespace pelvaro
