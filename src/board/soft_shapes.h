#pragma once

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

QColor withOpacity(QColor c, double opacity);

}  // namespace pelvaro
