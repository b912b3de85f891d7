/*
 * Paints a rounded box from the roles it was built with, looking the colours up at paint time.
 */
#include "shared/widgets/surface_box.h"

#include "shared/widgets/widget_support.h"

#include <QPainter>

namespace pelvaro {

SurfaceBox::SurfaceBox(const SurfaceRoles& roles, QWidget* parent) : QWidget(parent), roles_(roles) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void SurfaceBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Just 0 removes the edge; a negative opacity still draws one.
    const bool edge = roles_.borderOpacity != 0;
    p.setPen(edge ? QPen(roleColour(this, roles_.border, roles_.borderOpacity), 1) : QPen(Qt::NoPen));
    p.setBrush(roleColour(this, roles_.fill, roles_.fillOpacity));
    // The half-pixel inset puts the 1-wide line on whole pixels, inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), roles_.radius, roles_.radius);
}

}  // namespace pelvaro
