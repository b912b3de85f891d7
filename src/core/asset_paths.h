#pragma once

#include <QString>

namespace pelvaro {

// The directory holding the app's assets (images, fonts, sounds, data).
// Looked up in order: $PELVARO_ASSETS_DIR, "data/assets" and "assets" beside
// the program, then the source tree the program was built from.
QString assetsDir();

// Absolute path of an asset given relative to the assets directory, such as
// "images/yuji/K.svg". Leading "assets/" is accepted and dropped.
QString assetPath(const QString& relative);

}  // namespace pelvaro
