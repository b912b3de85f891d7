#include "screenshots.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace testsupport {

bool saveScreenshotIfAsked(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("PELVARO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return true;
    const QString path = QDir(dir).filePath(name);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path);
}

}  // namespace testsupport
