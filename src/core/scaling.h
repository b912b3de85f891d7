#pragma once

#include "core/provider_container.h"

#include <QSizeF>

namespace pelvaro {

// Design-unit scaling of layouts: sizes marked w scale with the width factor,
// h with the height factor (the window height counts as at least 700), r with
// the smaller of the two, sp is a text size (scaled like r).
class ScreenScale {
public:
    ScreenScale() = default;
    // Scaling of a window of the given logical size.
    static ScreenScale forWindow(const QSizeF& logicalSize);
    // Landscape or wide windows use 1920 x 1080, narrow portrait ones 880 x 1920.
    static QSizeF designSizeFor(const QSizeF& logicalSize);

    // The scaling of the default scope's container (screenScaleProvider), which
    // the layout shortcuts below use; the design size without one.
    static ScreenScale current();

    QSizeF designSize() const { return design_; }
    QSizeF windowSize() const { return window_; }
    qreal scaleWidth() const { return scaleW_; }
    qreal scaleMin() const { return qMin(scaleW_, scaleH_); }

    qreal w(qreal v) const { return v * scaleW_; }
    qreal h(qreal v) const { return v * scaleH_; }
    qreal r(qreal v) const { return v * scaleMin(); }
    qreal sp(qreal v) const { return v * scaleMin(); }

    bool operator==(const ScreenScale&) const = default;

private:
    QSizeF design_{1920, 1080};
    QSizeF window_{1920, 1080};
    qreal scaleW_ = 1;
    qreal scaleH_ = 1;
};

// The window's scaling; the app root replaces it on resize, views listen to it
// to redo their sizes.
inline const StateProvider<ScreenScale> screenScaleProvider{"screenScaleProvider",
                                                            [](Ref&) { return ScreenScale(); }};

// Shortcuts on the current scaling.
inline qreal sw(qreal v) { return ScreenScale::current().w(v); }
inline qreal sh(qreal v) { return ScreenScale::current().h(v); }
inline qreal sr(qreal v) { return ScreenScale::current().r(v); }
inline qreal ssp(qreal v) { return ScreenScale::current().sp(v); }

}  // namespace pelvaro
