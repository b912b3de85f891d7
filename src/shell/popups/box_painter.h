#pragma once

// Soft shadows for the overlays, from blurred sprites kept in a cache so
// repaints only blit (boxes themselves: paintBoxDecoration of the UI kit).

#include "core/visual_style.h"
#include "shared/widgets/ornate_decorations.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

class QWidget;

namespace pelvaro {

// One soft shadow of a rounded rectangle.
void paintBoxShadow(QPainter& painter, const QRectF& rect, qreal radius, const BoxShadowSpec& shadow);
// Makes the sprite paintBoxShadow needs for a box of this size ahead of its
// first paint (an overlay before its entrance).
void prepareBoxShadow(const QSizeF& size, qreal radius, const BoxShadowSpec& shadow);
// A copy of an image blurred with the given sigma (three box passes).
QImage blurredImage(const QImage& image, qreal sigma);
// What lies behind `widget` in its window (everything below it in the
// stacking order), blurred with `sigma`, in the widget's coordinates. A null image when the widget has no size. `area`,
// in the parent's coordinates, takes another place than the widget's own
// (a sheet still sliding in blurs what lies behind its resting place).
QImage blurredBackdrop(QWidget* widget, qreal sigma, const QRect& area = QRect());
// The key a cached backdrop is valid for: the widget's place in its window and sizes.
QString backdropKey(QWidget* widget);
// How many shadow sprites are cached (tests check repaints reuse them).
int cachedShadowSprites();

}  // namespace pelvaro
