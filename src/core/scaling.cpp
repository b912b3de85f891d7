#include "core/scaling.h"

namespace pelvaro {

namespace {
ScreenScale& currentSlot() {
    static ScreenScale scale;
    return scale;
}
}  // namespace

QSizeF ScreenScale::designSizeFor(const QSizeF& logicalSize) {
    if (logicalSize.width() > logicalSize.height() || logicalSize.width() > 600) return {1920, 1080};
    return {880, 1920};
}

ScreenScale ScreenScale::forWindow(const QSizeF& logicalSize) {
    ScreenScale s;
    s.design_ = designSizeFor(logicalSize);
    s.window_ = logicalSize;
    s.scaleW_ = logicalSize.width() / s.design_.width();
    s.scaleH_ = qMax<qreal>(logicalSize.height(), 700) / s.design_.height();
    return s;
}

const ScreenScale& ScreenScale::current() { return currentSlot(); }

void ScreenScale::setCurrent(const ScreenScale& scale) {
    if (currentSlot() == scale) return;
    currentSlot() = scale;
    emit ScreenScaleNotifier::instance().changed();
}

ScreenScaleNotifier& ScreenScaleNotifier::instance() {
    static ScreenScaleNotifier notifier;
    return notifier;
}

}  // namespace pelvaro
