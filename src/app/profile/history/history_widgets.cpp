/*
 * Draws the rounded controls of the history screens by hand from plain colours. A caller passes
 * colours in through setLook or setBox, which store them and ask for a repaint; the paint events
 * then read only that stored state. The box is painted first and Qt draws the icon and text over
 * it, in the ink that inkWith has put in the palette. The fill helpers split an opaque rounded box
 * into a plain middle and an antialiased rim.
 */
#include "app/profile/history/history_widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QStyleOptionButton>

#include <cmath>

namespace pelvaro {

void inkWith(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // Disabled is set too, so a disabled widget keeps this ink unless the caller overrides that
    // group afterwards, as setLook does.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

QRect roundedBoxInside(const QRectF& box, qreal radius) {
    // Insetting by the whole radius keeps clear of the corner curves, and rounding inwards drops
    // partly covered pixels. A box from 2 to 102 with radius 16 gives 18 to 86, so the last pixel
    // is 85.
    const int left = int(std::ceil(box.left() + radius)), top = int(std::ceil(box.top() + radius));
    const int right = int(std::floor(box.right() - radius)), bottom = int(std::floor(box.bottom() - radius));
    return right > left && bottom > top ? QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) : QRect();
}

void fillRoundedBox(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    const QRect inside = roundedBoxInside(box, radius);
    if (fill.alpha() < 255 || inside.isEmpty()) {
        painter.fillPath(path, fill);
        return;
    }
    painter.save();
    // The rim is the box's pixels less the inside, so no pixel is filled twice. IntersectClip
    // keeps a clip the caller has already set.
    painter.setClipRegion(QRegion(box.toAlignedRect()) - QRegion(inside), Qt::IntersectClip);
    painter.fillPath(path, fill);
    painter.restore();
    painter.fillRect(inside, fill);
}

void HistoryButton::setLook(const Look& look) {
    look_ = look;
    setAttribute(Qt::WA_Hover);
    inkWith(this, look.ink);
    // Must follow inkWith, which writes the disabled group as well and would undo this colour.
    if (look.disabledInk.isValid()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, look.disabledInk);
        setPalette(palette);
    }
    updateGeometry();
    update();
}

QSize HistoryButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int w = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    int h = metrics.height();
    if (!icon().isNull()) {
        w += iconSize().width() + (text().isEmpty() ? 0 : 4);
        h = qMax(h, iconSize().height());
    }
    // One pixel on each side. A valid but fully transparent border still counts here, though
    // paintEvent draws no line for it.
    const int border = look_.border.isValid() ? 2 : 0;
    return QSize(w + look_.padding.left() + look_.padding.right() + border,
                 h + look_.padding.top() + look_.padding.bottom() + border);
}

void HistoryButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    // The half pixel inset centres the 1 px pen on the pixels, which keeps the straight edges
    // sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = underMouse() && isEnabled() && look_.hoverFill.isValid() ? look_.hoverFill : look_.fill;
    p.setPen(look_.border.isValid() && look_.border.alpha() > 0 ? QPen(look_.border, 1) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? fill : QColor(Qt::transparent));
    p.drawRoundedRect(box, look_.radius, look_.radius);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws only the label, inside the padding, and without the focus state.
    option.rect = rect().marginsRemoved(look_.padding);
    option.state &= ~QStyle::State_HasFocus;
    style()->drawControl(QStyle::CE_PushButtonLabel, &option, &p, this);
}

void BoxLabel::setBox(const QColor& fill, const QColor& border, qreal radius, const QMargins& padding) {
    fill_ = fill;
    border_ = border;
    radius_ = radius;
    // Inside its 1 px border, drawn or not.
    setContentsMargins(padding + QMargins(1, 1, 1, 1));
    update();
}

void BoxLabel::paintEvent(QPaintEvent* event) {
    {
        // This painter must end before QLabel opens its own on the same widget, hence the inner
        // block.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(border_.isValid() && border_.alpha() > 0 ? QPen(border_, 1) : QPen(Qt::NoPen));
        p.setBrush(fill_.isValid() ? fill_ : QColor(Qt::transparent));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }
    QLabel::paintEvent(event);
}

}  // namespace pelvaro
