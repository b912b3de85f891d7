#pragma once

// What the views around an online board share: design units, the container's
// visual style and language, icon glyphs and a few drawing steps.

#include "core/visual_style.h"

#include <QColor>
#include <QFont>
#include <QGradientStops>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;
class QPainterPath;

namespace pelvaro::gameview {

// Design units of the online game screen (1920 × 1080 landscape design).
qreal u(qreal v);
// A gap that borders the window: never under the 8 px a control keeps from
// the window's edge, however small the scale makes `px`.
constexpr int edgeGap(int px) { return px < 8 ? 8 : px; }
AppVisualStyle styleOf(const QObject* view);
bool vietnamese(const QObject* view);
QString languageCode(const QObject* view);
// The visual style, brightness and language `view` is drawn in, as one key
// found with a single walk to its container (for views asked ten times a
// second whether their look changed).
QString lookKey(const QObject* view);

QColor alpha(QColor c, qreal opacity);
QFont textFont(qreal px, int weight = QFont::Normal);
void drawIcon(QPainter& p, const QRectF& box, uint codePoint, const QColor& color, qreal px = 0);
// A soft shadow under a path: a few widening strokes of the colour.
void drawSoftShadow(QPainter& p, const QPainterPath& path, const QColor& color, qreal blur, QPointF offset = {});
QLinearGradient gradientOver(const QRectF& r, const QGradientStops& stops, bool horizontal = false);

// A widget that paints itself with a function and reports taps.
class PaintedBox : public QWidget {
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    PaintedBox(Painter painter, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    void setOnTap(std::function<void()> onTap);
    // With a key the drawing is kept as a picture and redone only when the key
    // (or the size) changes. The picture is made as the box is shown (its
    // page is still being put in place), so its first frame only copies it.
    void setCacheKey(std::function<QString()> key);
    // Makes the picture now, if the box has a key and a size.
    void prepare();
    // Whether the picture of the present key and size is made.
    bool hasPicture() const;
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString pictureKey() const;
    const QPixmap& picture();

    Painter painter_;
    std::function<void()> onTap_;
    std::function<QString()> cacheKey_;
    QString cachedKey_;
    QPixmap cached_;
};

}  // namespace pelvaro::gameview
