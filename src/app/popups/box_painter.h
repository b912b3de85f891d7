#pragma once

#include "app/visual_style.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace pelvaro {

// Paints a BoxDecoration: shadows (blurred sprites kept in a cache, so
// repaints only blit), then fill or gradient, then border.
void paintBoxDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& decoration);
// One soft shadow of a rounded rectangle.
void paintBoxShadow(QPainter& painter, const QRectF& rect, qreal radius, const BoxShadowSpec& shadow);
// A copy of an image blurred with the given sigma (three box passes).
QImage blurredImage(const QImage& image, qreal sigma);
// How many shadow sprites are cached (tests check repaints reuse them).
int cachedShadowSprites();

}  // namespace pelvaro
