/*
 * Decides from two environment variables, read afresh on each call, whether a picture is written
 * and which gallery rows are drawn.
 */
#include "screenshots.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace testsupport {

bool saveScreenshotIfAsked(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("PELVARO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return true;
    const QString path = QDir(dir).filePath(name);
    // The name may hold subfolders, as in "home/light.png": mkpath makes them first, since save
    // creates no folders and would fail.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path);
}

bool layoutCheckSkips(const QStringList& words) {
    if (qEnvironmentVariableIsEmpty("PELVARO_LAYOUT_CHECK")) return false;
    static const QStringList other{"en", "dark", "royal", "jade", "900x1600"};
    for (const QString& w : words)
        if (other.contains(w)) return true;
    return false;
}

bool screenshotsAsked() {
    return !qEnvironmentVariableIsEmpty("PELVARO_SCREENSHOT_DIR") || !qEnvironmentVariableIsEmpty("PELVARO_LAYOUT_CHECK");
}

}  // namespace testsupport
