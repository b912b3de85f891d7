#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace pelvaro {

// An indeterminate progress indicator: an arc turning once a second.
class ProgressRing : public QWidget {
public:
    ProgressRing(qreal size, const QColor& colour, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {int(size_), int(size_)}; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A hidden ring stops turning: screens keep theirs for the next load.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal size_;
    QColor colour_;
    qreal angle_ = 0;
    QVariantAnimation* spin_;
};

// Turns a ring centred in `host` (a label or button that shows no text
// meanwhile) on or off; the host keeps at least the ring's height.
void showBusyIn(QWidget* host, bool busy, const QColor& colour, qreal size = 28);

}  // namespace pelvaro
