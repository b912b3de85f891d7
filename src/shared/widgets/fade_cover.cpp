#include "shared/widgets/fade_cover.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>

namespace pelvaro {

FadeCover::FadeCover(QWidget* target, Backdrop backdrop)
    : QWidget(target->parentWidget()), target_(target), backdrop_(std::move(backdrop)),
      animation_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOpacity(v.toDouble()); });
    // The caller may hand the animation to DeleteWhenStopped: the cover goes with it.
    connect(animation_, &QObject::destroyed, this, [this] { deleteLater(); });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        // Fully shown: nothing left to cover.
        if (opacity_ >= 1) hide();
    });
    target_->installEventFilter(this);
    connect(target_, &QObject::destroyed, this, [this] {
        target_ = nullptr;
        deleteLater();
    });
    follow();
    // Right above the target, under whatever its later siblings draw.
    const QObjectList& siblings = parentWidget()->children();
    const qsizetype at = siblings.indexOf(target_);
    raise();
    for (qsizetype i = at + 1; i < siblings.size(); ++i)
        if (auto* w = qobject_cast<QWidget*>(siblings[i]); w && w != this && !w->isWindow()) {
            stackUnder(w);
            break;
        }
    setVisible(target_->isVisibleTo(parentWidget()));
}

FadeCover::~FadeCover() {
    if (animation_) animation_->disconnect(this);
}

void FadeCover::setOpacity(double opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void FadeCover::follow() {
    if (!target_) return;
    setGeometry(target_->geometry());
}

bool FadeCover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize: follow(); break;
        case QEvent::Show:
            setVisible(opacity_ < 1 || (animation_ && animation_->state() == QAbstractAnimation::Running));
            break;
        case QEvent::Hide: hide(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

const QPixmap& FadeCover::backdropPicture() {
    const qreal dpr = devicePixelRatioF();
    const QRect place(mapTo(window(), QPoint(0, 0)), size());
    if (place != cachedPlace_ || cached_.devicePixelRatio() != dpr) {
        cached_ = QPixmap(size() * dpr);
        cached_.setDevicePixelRatio(dpr);
        cached_.fill(Qt::transparent);
        QPainter b(&cached_);
        backdrop_(b);
        cachedPlace_ = place;
    }
    return cached_;
}

void FadeCover::paintEvent(QPaintEvent*) {
    if (opacity_ >= 1 || !backdrop_) return;
    // One picture, drawn at the opacity as a whole: a backdrop of several
    // strokes each drawn at it would let the lower ones show through.
    QPainter p(this);
    p.setOpacity(1 - opacity_);
    p.drawPixmap(0, 0, backdropPicture());
}

void FadeCover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown with its page, which is still being put in place: the backdrop is
    // drawn now rather than in the fade's first frame.
    if (opacity_ < 1 && backdrop_ && !size().isEmpty()) (void)backdropPicture();
}

QPixmap FadeCover::backdropBehind(QWidget* target) {
    QWidget* window = target->window();
    if (!window || window == target) return {};
    const QRect area(target->mapTo(window, QPoint(0, 0)), target->size());
    // Hidden for the grab only, its place in the layout kept and the focus given back.
    const QSizePolicy kept = target->sizePolicy();
    QSizePolicy held = kept;
    held.setRetainSizeWhenHidden(true);
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const bool wasVisible = target->isVisible();
    target->setSizePolicy(held);
    if (wasVisible) target->setVisible(false);
    const QPixmap picture = window->grab(area);
    if (wasVisible) target->setVisible(true);
    target->setSizePolicy(kept);
    if (focus && focus != QApplication::focusWidget()) focus->setFocus();
    return picture;
}

}  // namespace pelvaro

#include "moc_fade_cover.cpp"
