#pragma once

// The History screens' controls in the colours of a HistoryLook: the look is
// taken from the theme's roles when the screen is built, and the screen is
// rebuilt on a theme switch, so these hold plain colours and no style sheet.

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QPushButton>

class QPainter;

namespace pelvaro {

// Gives a widget's texts and glyphs one colour.
void inkWith(QWidget* widget, const QColor& colour);

// The pixels a fill of a rounded box covers whole.
QRect roundedBoxInside(const QRectF& box, qreal radius);
// As fillPath() of the rounded box: an opaque fill's inside is one plain
// rectangle and only its rim goes through the antialiased path, which over
// a list-sized box took a millisecond a frame.
void fillRoundedBox(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill);

// A push button drawn as a rounded box (fill and 1 px border, a fill of its
// own under the pointer), then its icon and text in its ink.
class HistoryButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    struct Look {
        QColor ink, fill, border, hoverFill, disabledInk;
        qreal radius = 0;
        QMargins padding;
    };
    void setLook(const Look& look);
    // The whole button at that opacity (a fade without an effect over it).
    void setOpacity(qreal opacity) {
        opacity_ = opacity;
        update();
    }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    qreal opacity_ = 1;
};

// A label on a rounded box of its own fill and 1 px border, its text inset by the padding inside the border.
class BoxLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setBox(const QColor& fill, const QColor& border, qreal radius, const QMargins& padding);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_, border_;
    qreal radius_ = 0;
};

}  // namespace pelvaro
