#pragma once

// Blurred backdrops for the overlays; their soft shadows are the UI kit's
// (box_shadow.h), and boxes themselves paintBoxDecoration.

#include "shared/widgets/box_shadow.h"
#include "shared/widgets/ornate_decorations.h"

#include <QImage>
#include <QPainterPath>
#include <QPainter>
#include <QRect>
#include <QString>

class QWidget;

namespace pelvaro {

// What lies behind `widget` in its window (everything below it in the
// stacking order), blurred with `sigma`, in the widget's coordinates. A null image when the widget has no size. `area`,
// in the parent's coordinates, takes another place than the widget's own
// (a sheet still sliding in blurs what lies behind its resting place).
QImage blurredBackdrop(QWidget* widget, qreal sigma, const QRect& area = QRect());
// `image` blurred with `sigma` as blurredBackdrop blurs what it renders: for
// a caller that can paint what lies behind itself without rendering the window.
QImage blurredLikeBackdrop(const QImage& image, qreal sigma);
// The key a cached backdrop is valid for: the widget's place in its window and sizes.
QString backdropKey(QWidget* widget);
// A box rounded at its top corners only: a sheet's or a header's outline.
QPainterPath topRounded(const QRectF& r, qreal radius);

}  // namespace pelvaro
