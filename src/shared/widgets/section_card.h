#pragma once

#include <QWidget>

namespace pelvaro {

// A parchment card around one piece of content: 12 units above and below, 16
// at the sides, a vertical gradient, a thin bronze border, a soft shadow and
// 16 units of space below the card. The content is clipped to rounded corners.
class SectionCard : public QWidget {
    Q_OBJECT
public:
    explicit SectionCard(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    // The card's own rectangle (without the space below it).
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* child_;
};

}  // namespace pelvaro
