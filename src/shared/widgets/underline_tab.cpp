/*
 * A push button that draws itself as text above a line along its bottom edge. setLook() stores
 * colours and sizes that paintEvent() and sizeHint() both use, so a change asks for new geometry
 * as well as a repaint.
 */
#include "shared/widgets/underline_tab.h"

#include <QPainter>

namespace pelvaro {

UnderlineTab::UnderlineTab(QWidget* parent) : QPushButton(parent) {}

void UnderlineTab::setLook(const QColor& ink, const QColor& line, int lineWidth, int padding) {
    if (ink_ == ink && line_ == line && lineWidth_ == lineWidth && padding_ == padding) return;
    ink_ = ink;
    line_ = line;
    lineWidth_ = lineWidth;
    padding_ = padding;
    updateGeometry();
    update();
}

void UnderlineTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    // Until a valid ink is set, the palette's button text colour is used.
    p.setPen(ink_.isValid() ? ink_ : palette().color(QPalette::ButtonText));
    // Leaves the line's height free below, so the text is centred above it.
    p.drawText(rect().adjusted(padding_, padding_, -padding_, -padding_ - lineWidth_), Qt::AlignCenter, text());
    if (lineWidth_ > 0) p.fillRect(QRect(0, height() - lineWidth_, width(), lineWidth_), line_);
}

QSize UnderlineTab::sizeHint() const {
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(text()) + 2 * padding_, fm.height() + 2 * padding_ + lineWidth_);
}

}  // namespace pelvaro
