#pragma once

// Soft shadows for the overlays, from blurred sprites kept in a cache so
// repaints only blit (boxes themselves: paintBoxDecoration of the UI kit).

#include "core/visual_style.h"
#include "shared/widgets/ornate_decorations.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace pelvaro {

// One soft shadow of a rounded rectangle.
void paintBoxShadow(QPainter& painter, const QRectF& rect, qreal radius, const BoxShadowSpec& shadow);
// A copy of an image blurred with the given sigma (three box passes).
QImage blurredImage(const QImage& image, qreal sigma);
// How many shadow sprites are cached (tests check repaints reuse them).
int cachedShadowSprites();

}  // namespace pelvaro
