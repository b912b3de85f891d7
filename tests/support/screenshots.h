#pragma once

#include <QImage>
#include <QString>

namespace testsupport {

// Writes the image as <name> into $PELVARO_SCREENSHOT_DIR (made when missing)
// when that is set; writes nothing otherwise. False only when a write was
// asked for and failed.
bool saveScreenshotIfAsked(const QImage& image, const QString& name);

}  // namespace testsupport
