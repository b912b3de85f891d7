#pragma once

// Soft shadows of rounded boxes. A shadow is blurred once from a box no longer
// than its corners and the blur's reach need and its middle repeated, so a
// panel of any size costs a small cached corner image and a copy.

#include "core/visual_style.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace pelvaro {

// One soft shadow of the rounded rectangle `rect` (before the shadow's spread
// and offset), at the painter's device pixel ratio.
void paintBoxShadow(QPainter& painter, const QRectF& rect, qreal radius, const BoxShadowSpec& shadow);
// Makes what paintBoxShadow needs for a box of this size ahead of its first
// paint (an overlay before its entrance), on a worker of the global pool; a
// paint that comes before it is done waits for it rather than blur the box
// again.
void prepareBoxShadow(const QSizeF& size, qreal radius, const BoxShadowSpec& shadow, qreal dpr = 1);
// The alpha of an image blurred with the given sigma (three box passes).
QImage blurredImage(const QImage& image, qreal sigma);
// How many blurred corner images are cached (tests check that panels of
// other sizes reuse them).
int cachedShadowSprites();

}  // namespace pelvaro
