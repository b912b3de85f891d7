/*
 * Slides a row of widgets sideways by one fractional page number, which the controller holds and
 * the view turns into geometry. Animation frames, jumps and swipes all go through setPage, which
 * has the view place its pages and then announces the move. The view attaches itself in setPages;
 * until then animateToPage and jumpToPage do nothing. A page change is announced separately, once
 * a jump or an animation has come to its end.
 */
#include "app/home/home_page_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace pelvaro {

HomePageController::HomePageController(int initialPage, QObject* parent)
    : QObject(parent), page_(initialPage), settled_(initialPage) {}

QEasingCurve HomePageController::moveCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
    return curve;
}

void HomePageController::setPage(qreal page) {
    if (view_) page = qBound<qreal>(0, page, view_->count() - 1);
    page_ = page;
    if (view_) view_->place();
    emit pageMoved();
}

// Compares with the last settled page, so a swipe that springs back to where it began announces
// nothing.
void HomePageController::settle() {
    const int index = nearestPage();
    if (index == settled_) return;
    settled_ = index;
    emit pageChanged(index);
}

void HomePageController::animateToPage(int index) {
    if (!view_) return;
    index = qBound(0, index, view_->count() - 1);
    if (animation_) animation_->stop();
    if (moveMs_ <= 0) {
        jumpToPage(index);
        return;
    }
    auto* a = new QPropertyAnimation(this, "page", this);
    a->setDuration(moveMs_);
    a->setStartValue(page_);
    a->setEndValue(qreal(index));
    a->setEasingCurve(moveCurve());
    // A stop midway does not emit finished, so a move cut short by a newer one or by a drag never
    // settles on a page in between.
    connect(a, &QPropertyAnimation::finished, this, [this] { settle(); });
    animation_ = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void HomePageController::jumpToPage(int index) {
    if (!view_) return;
    if (animation_) animation_->stop();
    setPage(index);
    settle();
}

DeferredHomePage::DeferredHomePage(std::function<QWidget*(QWidget*)> build, QWidget* parent)
    : QWidget(parent), build_(std::move(build)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void DeferredHomePage::ensureBuilt() {
    if (!build_) return;
    // The builder is taken out and cleared before it runs, so a nested call during the build
    // returns at once and the content is made only once.
    const auto build = std::move(build_);
    build_ = nullptr;
    if (QWidget* content = build(this)) layout()->addWidget(content);
}

void DeferredHomePage::setVisible(bool visible) {
    if (visible) ensureBuilt();
    QWidget::setVisible(visible);
}

HomePageView::HomePageView(HomePageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("homePageView"));
    // Swipes start on any child; the filter sees them before the child does.
    qApp->installEventFilter(this);
}

void HomePageView::setPages(QList<QWidget*> pages) {
    pages_ = std::move(pages);
    for (QWidget* p : pages_)
        if (p->parentWidget() != this) p->setParent(this);
    // Attach first: setPage clamps and places only with a view, and this call fits the initial
    // page to the real page count.
    controller_->view_ = this;
    controller_->setPage(controller_->page_);
}

HomePageView::~HomePageView() {
    qApp->removeEventFilter(this);
    // The animation belongs to the controller, which can outlive the view.
    if (controller_ && controller_->animation_) controller_->animation_->stop();
}

void HomePageView::place() {
    const qreal page = controller_ ? controller_->page() : 0;
    for (int i = 0; i < pages_.size(); ++i) {
        // At page 1.25 and width 400, page 1 sits at -100 and page 2 at 300.
        pages_[i]->setGeometry(qRound((i - page) * width()), 0, width(), height());
        // Pages out of sight get no input and no painting.
        pages_[i]->setVisible(qAbs(i - page) < 1.0);
    }
}

void HomePageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool HomePageView::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !controller_ || width() <= 0 || (widget != this && !isAncestorOf(widget))) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Global coordinates keep the drag distance the same whichever child receives the event.
    const QPointF pos = mapFromGlobal(mouse->globalPosition());
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        pressed_ = true;
        dragging_ = false;
        pressPos_ = pos;
        pressPage_ = controller_->page();
        return false;
    }
    if (!pressed_) return false;
    const QPointF delta = pos - pressPos_;
    if (type == QEvent::MouseMove) {
        // Up to 16 pixels, or while the movement is mainly vertical, the child keeps receiving the
        // moves, so taps and vertical drags still work.
        if (!dragging_ && qAbs(delta.x()) > 16 && qAbs(delta.x()) > qAbs(delta.y())) {
            dragging_ = true;
            if (controller_->animation_) controller_->animation_->stop();
        }
        if (dragging_) controller_->setPage(pressPage_ - delta.x() / width());
        return dragging_;
    }
    // Release: a drag past a fifth of the width goes on to the next page.
    pressed_ = false;
    if (!dragging_) return false;
    dragging_ = false;
    int target = qRound(pressPage_);
    // With width 400 the limit is 80: from page 1, a drag of -100 goes to page 2 and one of -60
    // returns to page 1. animateToPage clamps a target beyond either end.
    if (delta.x() < -width() * 0.2) target += 1;
    else if (delta.x() > width() * 0.2) target -= 1;
    controller_->animateToPage(target);
    return true;  // the child under the finger gets no tap
}

}  // namespace pelvaro

#include "moc_home_page_view.cpp"
