#pragma once

// Controls that draw themselves at an opacity of their own. A
// QGraphicsOpacityEffect would route every paint of the control through the
// effect's offscreen source; these paint the control once into a pixmap of
// its size and draw that with the painter's opacity, which composes the same
// pixels (overlapping parts do not show through each other). At opacity 1
// they paint as the plain control does.

#include <QPointer>
#include <QPushButton>
#include <QSlider>

class QVariantAnimation;

namespace pelvaro {

class FadeButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);
    // From transparent to opaque over `ms` at a linear pace; a fade already
    // running restarts.
    void fadeIn(int ms);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal opacity_ = 1;
    QPointer<QVariantAnimation> fade_;
};

class FadeSlider : public QSlider {
public:
    using QSlider::QSlider;

    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal opacity_ = 1;
};

}  // namespace pelvaro
