/*
 * Picks a design canvas to suit the window's shape and divides the window by it, which gives the
 * two factors that layouts multiply their sizes by.
 */
#include "core/scaling.h"

#include "core/container_scope.h"

namespace pelvaro {

QSizeF ScreenScale::designSizeFor(const QSizeF& logicalSize) {
    if (logicalSize.width() > logicalSize.height() || logicalSize.width() > 600) return {1920, 1080};
    return {880, 1920};
}

ScreenScale ScreenScale::forWindow(const QSizeF& logicalSize) {
    ScreenScale s;
    s.design_ = designSizeFor(logicalSize);
    s.window_ = logicalSize;
    s.scaleW_ = logicalSize.width() / s.design_.width();
    // A 1920 x 540 window counts as 700 high, so its height factor is 700 / 1080, about 0.65, not
    // 0.5.
    s.scaleH_ = qMax<qreal>(logicalSize.height(), 700) / s.design_.height();
    return s;
}

ScreenScale ScreenScale::current() {
    ProviderContainer* container = defaultContainer();
    return container ? container->read(screenScaleProvider) : ScreenScale();
}

}  // namespace pelvaro
