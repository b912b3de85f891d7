/*
 * Draws a name on one line, shortened at each paint to the current width, while the size hint asks
 * for the full name.
 */
#include "shared/widgets/player_name_text.h"

#include <QFontMetricsF>
#include <QPainter>

namespace pelvaro {

PlayerNameText::PlayerNameText(const QString& name, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), name_(name), color_(color) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(name);
}

void PlayerNameText::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QString PlayerNameText::shownText() const {
    // Works on a copy: name_ and the accessible name keep their line breaks.
    return QFontMetricsF(font()).elidedText(QString(name_).replace(u'\n', u' '), Qt::ElideRight, width());
}

QSize PlayerNameText::sizeHint() const {
    const QFontMetricsF m(font());
    // Rounded up with one to spare, 80.2 giving 82, so rounding does not elide a name that gets
    // its hinted width.
    return QSize(int(std::ceil(m.horizontalAdvance(name_))) + 1, int(std::ceil(m.height())));
}

QSize PlayerNameText::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void PlayerNameText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(color_);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace pelvaro

#include "moc_player_name_text.cpp"
