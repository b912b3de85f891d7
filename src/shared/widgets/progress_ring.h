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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
    QColor colour_;
    qreal angle_ = 0;
    QVariantAnimation* spin_;
};

}  // namespace pelvaro
