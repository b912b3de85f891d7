/*
 * Draws a turning ring whose animation runs only between its show and hide events, each tick
 * storing the angle and asking for a repaint. LoadingView centres a ring in a column and recolours
 * it on palette or style changes. showBusyIn keeps no pointer: it finds its ring by object name
 * among the host's direct children and stores the host's earlier minimum height as a property of
 * the host.
 */
#include "shared/widgets/progress_ring.h"

#include "core/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace pelvaro {

ProgressRing::ProgressRing(qreal size, const QColor& colour, QWidget* parent)
    : QWidget(parent), size_(size), colour_(colour), spin_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("progressRing"));
    // Kept when a screen renames its ring: the finish check finds spinners by it.
    setProperty("busyIndicator", true);
    setFixedSize(sizeHint());
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(1000);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        angle_ = v.toReal();
        update();
    });
}

void ProgressRing::setColour(const QColor& colour) {
    if (colour_ == colour) return;
    colour_ = colour;
    update();
}

void ProgressRing::showEvent(QShowEvent*) { spin_->start(); }

void ProgressRing::hideEvent(QHideEvent*) { spin_->stop(); }

LoadingView::LoadingView(QWidget* parent, qreal ringSize, const QString& text)
    : QWidget(parent), ring_(new ProgressRing(ringSize, QColor(), this)) {
    setObjectName(QStringLiteral("loadingView"));
    auto* col = new QVBoxLayout(this);
    col->addStretch(1);
    col->addWidget(ring_, 0, Qt::AlignHCenter);
    if (!text.isEmpty()) {
        text_ = new QLabel(text, this);
        text_->setObjectName(QStringLiteral("loadingText"));
        text_->setAlignment(Qt::AlignCenter);
        text_->setWordWrap(true);
        col->addWidget(text_);
    }
    col->addStretch(1);
    applyLook();
}

void LoadingView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyLook();
}

void LoadingView::applyLook() {
    const AppColors colors = AppColors::of(this);
    ring_->setColour(appPrimaryColor(colors));
}

void showBusyIn(QWidget* host, bool busy, const QColor& colour, qreal size) {
    auto* ring = host->findChild<ProgressRing*>(QStringLiteral("progressRing"), Qt::FindDirectChildrenOnly);
    if (!busy) {
        if (ring) {
            ring->hide();
            host->setMinimumHeight(host->property("minimumHeightBeforeBusy").toInt());
        }
        return;
    }
    // Made on the first busy call, then only hidden and shown again. The new layout becomes the
    // host's own, so the host must not have one already.
    if (!ring) {
        ring = new ProgressRing(size, colour, host);
        auto* centre = new QHBoxLayout(host);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(ring, 0, Qt::AlignCenter);
        // Read once, before the height is raised below; reading it again while busy would save the
        // raised height as the original.
        host->setProperty("minimumHeightBeforeBusy", host->minimumHeight());
    }
    ring->setColour(colour);
    // With the default size of 28 the floor is 36, while a host whose own minimum was 50 keeps 50.
    host->setMinimumHeight(qMax(host->property("minimumHeightBeforeBusy").toInt(), int(size) + 8));
    ring->show();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A size of 40 gives a stroke of 4; below 20 it stays at 2. Insetting by the full width keeps
    // the outer half of the stroke inside the widget.
    const qreal w = qMax<qreal>(2, size_ / 10);
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    QColor track = colour_;
    track.setAlphaF(0.2);
    p.setPen(QPen(track, w));
    p.drawEllipse(r);
    p.setPen(QPen(colour_, w, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts sixteenths of a degree anticlockwise from three o'clock, so the minus makes
    // the arc turn clockwise: at angle 90 it starts at -1440, six o'clock.
    p.drawArc(r, int(-angle_ * 16), 100 * 16);
}

}  // namespace pelvaro
