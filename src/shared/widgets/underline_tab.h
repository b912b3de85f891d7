#pragma once

#include <QColor>
#include <QPushButton>

namespace pelvaro {

// A tab drawn as its text over a line along its foot (the chosen tab's line
// thicker or in the accent); the screen gives the ink and the line.
class UnderlineTab : public QPushButton {
public:
    explicit UnderlineTab(QWidget* parent = nullptr);
    // A line width of 0 draws no line.
    void setLook(const QColor& ink, const QColor& line, int lineWidth, int padding = 4);

protected:
    void paintEvent(QPaintEvent*) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QColor ink_, line_;
    int lineWidth_ = 0;
    int padding_ = 4;
};

}  // namespace pelvaro
