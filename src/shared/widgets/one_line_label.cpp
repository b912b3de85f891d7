/*
 * Keeps the full text in the base label and derives the visible line from it whenever it is
 * needed. Size hints, painting and the tooltip all start from oneLine(), so they agree on what
 * counts as the text. Only painting and the cut test shorten it, to the width left inside margins
 * and frame.
 */
#include "shared/widgets/one_line_label.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QToolTip>

namespace pelvaro {

OneLineLabel::OneLineLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(false);
    // Markup in the text is shown as typed, matching paintEvent, which draws a plain string.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString OneLineLabel::oneLine(const QString& text) {
    // The plus takes a whole run, so "a\r\n\tb" becomes "a b" with one space.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t\\x{2028}\\x{2029}]+"));
    QString out = text;
    out.replace(breaks, QStringLiteral(" "));
    return out;
}

// Never negative, even when the margins exceed the label's width.
int OneLineLabel::textWidth() const { return qMax(0, contentsRect().width() - 2 * margin()); }

QString OneLineLabel::shownText() const {
    return fontMetrics().elidedText(oneLine(text()), Qt::ElideRight, textWidth());
}

QSize OneLineLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    const QFontMetrics fm = fontMetrics();
    // A few lines' worth at most: the layout gives the rest of a long text nothing.
    const int wide = qMin(fm.horizontalAdvance(oneLine(text())), 40 * fm.averageCharWidth());
    return QSize(wide + m.left() + m.right() + 2 * margin(), fm.height() + m.top() + m.bottom() + 2 * margin());
}

QSize OneLineLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    const QFontMetrics fm = fontMetrics();
    // Text shorter than "M…" asks only for its own width; longer text can shrink to about one
    // letter and the ellipsis.
    const int narrow = qMin(fm.horizontalAdvance(oneLine(text())), fm.horizontalAdvance(QStringLiteral("M…")));
    return QSize(narrow + m.left() + m.right() + 2 * margin(), fm.height() + m.top() + m.bottom() + 2 * margin());
}

void OneLineLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Mirrors left and right alignment in a right-to-left layout.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&p, r, int(align | Qt::TextSingleLine), palette(), isEnabled(), shownText(), foregroundRole());
}

void OneLineLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    update();
}

bool OneLineLabel::event(QEvent* event) {
    // A cut text shows whole on hover, unless the label has a tooltip of its own.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // The tooltip gets text() itself, with its original line breaks.
        if (isCut()) QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

}  // namespace pelvaro
