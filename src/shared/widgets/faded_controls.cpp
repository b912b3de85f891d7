/*
 * Paints a push button or a slider at a given opacity by drawing the control into a transparent
 * pixmap, then that pixmap with the painter's opacity. The setters clamp the value and ask for a
 * repaint only when it changes; paintEvent uses the base class's own painting at 1 and the pixmap
 * below that. The button's fade feeds the same setter from an animation.
 */
#include "shared/widgets/faded_controls.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>

namespace pelvaro {

namespace {

// The control's own drawing into a pixmap of its size, then that pixmap at
// `opacity`: the composition an opacity effect gives.
void paintFaded(QWidget* widget, qreal opacity, const std::function<void(QPainter&)>& paintControl) {
    // At 0 nothing is drawn, but the control stays shown and still takes input.
    if (opacity <= 0 || widget->size().isEmpty()) return;
    const qreal dpr = widget->devicePixelRatioF();
    // Sized in device pixels: 100 x 30 at ratio 2 gives 200 x 60, while the control still draws in
    // logical coordinates.
    QPixmap layer(widget->size() * dpr);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the layer is used as a source below.
        QPainter inner(&layer);
        paintControl(inner);
    }
    QPainter p(widget);
    p.setOpacity(opacity);
    p.drawPixmap(0, 0, layer);
}

qreal bounded(qreal opacity) { return std::clamp<qreal>(opacity, 0, 1); }

}  // namespace

void FadeButton::setOpacity(qreal opacity) {
    opacity = bounded(opacity);
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void FadeButton::paintEvent(QPaintEvent* event) {
    if (opacity_ >= 1) return QPushButton::paintEvent(event);
    paintFaded(this, opacity_, [this](QPainter& p) {
        QStyleOptionButton option;
        initStyleOption(&option);
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
    });
}

void FadeSlider::setOpacity(qreal opacity) {
    opacity = bounded(opacity);
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void FadeSlider::paintEvent(QPaintEvent* event) {
    if (opacity_ >= 1) return QSlider::paintEvent(event);
    paintFaded(this, opacity_, [this](QPainter& p) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        if (tickPosition() != NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &p, this);
    });
}

void FadeButton::fadeIn(int ms) {
    // Deleting a running fade drops its connections, so it can no longer set the opacity; after a
    // finished one is gone the QPointer is null and this does nothing.
    delete fade_;
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(ms);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOpacity(v.toReal()); });
    connect(fade_, &QVariantAnimation::finished, this, [this] { setOpacity(1); });
    setOpacity(0);
    fade_->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace pelvaro
