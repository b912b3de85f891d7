#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace testsupport {

// Writes the image as <name> into $PELVARO_SCREENSHOT_DIR (made when missing)
// when that is set; writes nothing otherwise. False only when a write was
// asked for and failed.
bool saveScreenshotIfAsked(const QImage& image, const QString& name);

// True when pictures are wanted: PELVARO_SCREENSHOT_DIR or the finish
// check's PELVARO_LAYOUT_CHECK is set.
bool screenshotsAsked();

// True under the finish check for a gallery row it need not draw itself: the
// check switches one screen through every variant, so rows of other languages,
// brightnesses, sizes or looks (any of `words` being "en", "dark", "royal",
// "jade" or "900x1600") only cost time.
bool layoutCheckSkips(const QStringList& words);

}  // namespace testsupport
