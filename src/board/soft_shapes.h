#pragma once

#include "core/app_colors.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

namespace pelvaro {

// Gaussian-blurred discs and rings drawn as radial gradients with the exact
// blurred profile, so overlays need no offscreen pass.
void drawSoftDisc(QPainter& p, QPointF centre, double radius, double sigma, const QColor& colour);
void drawSoftRing(QPainter& p, QPointF centre, double radius, double strokeWidth, double sigma,
                  const QColor& colour);

// In-place Gaussian approximation (three box passes) of a premultiplied image.
void blurImage(QImage& image, double sigma);

// Fills (or strokes, with a pen) a path blurred by sigma: rendered to a small
// offscreen image, blurred and composited.
void drawBlurredPath(QPainter& p, const QPainterPath& path, const QBrush& fill, const QPen& pen,
                     double sigma);


// A soft-edged stroke or fill approximated by a few widening layers; cheap
// enough for shapes that change every frame (arrow shadows).
void drawSoftPath(QPainter& p, const QPainterPath& path, double strokeWidth, bool fill, double sigma,
                  const QColor& colour);

// Draws an image cached at device resolution: a plain blit at whole device
// pixels when the painter only translates, a filtered draw otherwise.
void blitImage(QPainter& p, const QRectF& target, const QImage& image);

}  // namespace pelvaro
