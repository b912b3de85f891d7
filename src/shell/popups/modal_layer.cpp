/*
 * Lays a popup's content over its host's window, animates it in and out, and handles dismissal by
 * tap, drag or Escape. open() and close() grab the content into a snapshot and hide the real
 * widget; animateTo() moves progress_ between 0 and 1, and paintEvent() draws the barrier and the
 * snapshot for that progress. Once the entrance ends the live widget takes the snapshot's place.
 * contentRect() works out the resting place afresh at each call, and layoutContent() applies it
 * with the drag offset whenever the window, the content or the surface beneath changes.
 */
#include "shell/popups/modal_layer.h"
#include "shell/popups/content_height.h"

#include "core/container_scope.h"
#include "shell/popups/box_painter.h"
#include "shell/popups/toast_stack.h"
#include "shell/theme.h"

#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVariantAnimation>

#include <algorithm>
#include <optional>

namespace pelvaro {

QColor modalBarrier(qreal opacity) { return fixedRole(ThemeToken::shadow, opacity); }

PopupTiming popupTimingOf(const QObject* context) {
    // Outside any container the default timing applies.
    ProviderContainer* container = containerOf(context);
    return container ? container->read(popupTimingProvider) : PopupTiming();
}

namespace {

int layoutHeight(const QLayout* layout, int width, StackPages pages);

// Measures the height a widget would need at this width by walking its layouts, so that a scroll
// area counts with the full height of what it scrolls instead of its own small hint. The widget's
// own minimum and maximum height have the last word.
int widgetHeight(const QWidget* w, int width, StackPages pages) {
    int h = 0;
    if (const auto* scroll = qobject_cast<const QScrollArea*>(w); scroll && scroll->widget()) {
        const QMargins m = scroll->contentsMargins();
        h = m.top() + m.bottom() + widgetHeight(scroll->widget(), width - m.left() - m.right(), pages);
    } else if (const auto* stack = qobject_cast<const QStackedWidget*>(w)) {
        // StackPages::current follows the page now shown; otherwise the tallest page counts, so
        // the height stays put when pages are switched.
        if (pages == StackPages::current && stack->currentWidget()) h = widgetHeight(stack->currentWidget(), width, pages);
        else
            for (int i = 0; i < stack->count(); ++i) h = std::max(h, widgetHeight(stack->widget(i), width, pages));
    } else if (w->layout()) {
        // A frame's border (a style sheet's or its own) stands outside its layout.
        const QMargins own = w->contentsMargins();
        h = own.top() + own.bottom() + layoutHeight(w->layout(), width - own.left() - own.right(), pages);
    } else {
        h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    }
    return std::clamp(h, w->minimumHeight(), w->maximumHeight());
}

int itemHeight(QLayoutItem* item, int width, StackPages pages) {
    if (QWidget* w = item->widget()) return widgetHeight(w, width, pages);
    if (QLayout* l = item->layout()) return layoutHeight(l, width, pages);
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

// Adds up a column, or takes the tallest item of a row. A column of 40, 20 and 40 with spacing 8
// and margins of 12 above and below gives 100 + 16 + 24 = 140. Layouts that are not boxes answer
// with their own hints.
int layoutHeight(const QLayout* layout, int width, StackPages pages) {
    const auto* box = qobject_cast<const QBoxLayout*>(layout);
    if (!box) return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    const QMargins m = box->contentsMargins();
    const int inner = width - m.left() - m.right();
    const bool down = box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop;
    int h = 0, shown = 0;
    for (int i = 0; i < box->count(); ++i) {
        QLayoutItem* item = box->itemAt(i);
        // Hidden widgets report themselves empty and take no room. Spacers do so too, yet their
        // size counts, so they are let through.
        if (item->isEmpty() && !item->spacerItem()) continue;
        const int ih = itemHeight(item, inner, pages);
        h = down ? h + ih : std::max(h, ih);
        if (!item->spacerItem()) ++shown;
    }
    if (down && shown > 1) h += (shown - 1) * std::max(0, box->spacing());
    return h + m.top() + m.bottom();
}

}  // namespace

int contentHeight(const QWidget* content, int width, StackPages pages) { return widgetHeight(content, width, pages); }

int fittedHeight(const QWidget* content, int width, int tallest, StackPages pages) {
    return std::min(tallest, contentHeight(content, width, pages));
}

// The layer becomes a child of the host's window, not of the host, and so covers the whole window.
// It takes over the content, which stays hidden until the entrance has run.
ModalLayer::ModalLayer(QWidget* host, QWidget* content, Options options)
    : QWidget(host ? host->window() : nullptr), host_(host ? host->window() : nullptr), content_(content),
      options_(std::move(options)) {
    setObjectName(QStringLiteral("modalLayer:") + options_.label);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    content_->setParent(this);
    content_->hide();
    content_->installEventFilter(this);
    if (host_) {
        host_->installEventFilter(this);
        setGeometry(host_->rect());
    }
    // Opened from inside another layer: it stands on that layer's content.
    if (!options_.over)
        for (QWidget* w = host; w; w = w->parentWidget())
            if (auto* below = qobject_cast<ModalLayer*>(w)) {
                // The nearest enclosing layer wins; an `over` given in the options is left alone.
                options_.over = below->content();
                break;
            }
    if (options_.over) options_.over->installEventFilter(this);
}

ModalLayer::~ModalLayer() { restoreOver(); }

// Shows the surface beneath again only if this layer hid it, and only once, though both close()
// and the destructor call here. The destructor's call covers a layer deleted without close().
void ModalLayer::restoreOver() {
    if (!overStepped_) return;
    overStepped_ = false;
    if (options_.over) options_.over->show();
}

QRect ModalLayer::freeArea() const {
    const QRect all = rect();
    if (options_.placement != Placement::center || !parentWidget()) return all;
    // A snack bar stays readable over a centred dialog: the dialog stands above
    // it (and scrolls inside), unless that would leave it less than half the window.
    int foot = all.bottom() + 1;
    // `foot` is the first row below the free area, 8 px above the highest snack bar that counts.
    // In a window 800 high, a bar at 700 gives 692; a bar at 300 would give 292, under the half of
    // 400, and is ignored.
    for (const ToastStack* stack : parentWidget()->findChildren<ToastStack*>(Qt::FindDirectChildrenOnly)) {
        if (!stack->isVisible() || stack->height() <= 0 || stack->cards().isEmpty()) continue;
        const int top = mapFromParent(stack->geometry().topLeft()).y() - 8;
        if (top >= all.height() / 2) foot = std::min(foot, top);
    }
    return QRect(all.topLeft(), QPoint(all.right(), foot - 1));
}

namespace {
// The room a layer's content keeps from the window's edges (but a full-width
// sheet's); what is taller scrolls inside.
constexpr int kEdgeRoom = 16;

// A place of `size` within `room` beside `surface`, centred along it, trying
// below, above, after and before it in turn; none when no side has room.
std::optional<QRect> besideSurface(const QRect& surface, QSize size, const QRect& room) {
    const int gap = 12;
    // The inner max keeps the clamp's range valid when the piece is longer than the room; it then
    // starts at `lo` and fails the contains test below.
    const auto along = [](int start, int length, int lo, int hi) { return std::clamp(start, lo, std::max(lo, hi - length)); };
    const int acrossX = along(surface.center().x() - size.width() / 2, size.width(), room.left(), room.right() + 1);
    const int acrossY = along(surface.center().y() - size.height() / 2, size.height(), room.top(), room.bottom() + 1);
    const QRect places[] = {QRect(QPoint(acrossX, surface.bottom() + 1 + gap), size),
                            QRect(QPoint(acrossX, surface.top() - gap - size.height()), size),
                            QRect(QPoint(surface.right() + 1 + gap, acrossY), size),
                            QRect(QPoint(surface.left() - gap - size.width(), acrossY), size)};
    for (const QRect& place : places)
        if (room.contains(place) && !place.intersects(surface)) return place;
    return std::nullopt;
}
}  // namespace

// The content's place at rest, without the drag offset. The steps run from weak to strong: the
// window's middle, the surface beneath, the tallest state, the replaced surface, the side of
// `clearOf`, and last the snack bars. A later step overrides an earlier one, so their order
// matters.
QRect ModalLayer::contentRect() const {
    QSize wanted = content_->sizeHint();
    if (options_.fullWidth) wanted.setWidth(width());
    // Within the content's own bounds: a panel of fixed width whose layout hints wider would
    // be placed by the hint and drawn at its width, off the middle.
    wanted.setWidth(std::clamp(wanted.width(), content_->minimumWidth(), std::max(content_->minimumWidth(), content_->maximumWidth())));
    // Asked only after the width is settled, as wrapped text gets taller when narrower.
    if (content_->hasHeightForWidth()) wanted.setHeight(content_->heightForWidth(wanted.width()));
    const int side = options_.fullWidth || width() <= 2 * kEdgeRoom ? 0 : kEdgeRoom;
    if (options_.placement == Placement::bottom) {
        // A sheet as wide as the window stands on its foot; a narrower one is a
        // card, which standing there seemed to run on past the window's bottom.
        const QSize whole = wanted.boundedTo(this->size());
        // A card of 500 by 300 in a window of 1000 by 700 gets a foot of 16 and its top at 700 -
        // 16 - 300 = 384; a sheet 1000 wide gets no foot.
        const int foot = whole.width() < width() && height() > 4 * kEdgeRoom ? kEdgeRoom : 0;
        const QSize size = wanted.boundedTo(QSize(width(), height() - 2 * foot));
        return QRect(QPoint((width() - size.width()) / 2, height() - foot - size.height()), size);
    }
    const int edge = height() <= 2 * kEdgeRoom ? 0 : kEdgeRoom;
    const QRect room = rect().adjusted(side, edge, -side, -edge);
    const QSize size = wanted.boundedTo(room.size());
    QRect centred(QPoint((width() - size.width()) / 2, room.top() + (room.height() - size.height()) / 2), size);
    // A layer without a host is its own window, which the last test rules out: there is no shared
    // window to map through.
    if (options_.over && !options_.replacesOver && options_.over->window() == window() && window() != this) {
        // Centred on what shows of the surface beneath (a sheet may run past the
        // window's foot); one taller than that surface stands in the window's middle instead.
        const QRect below =
            QRect(mapFrom(window(), options_.over->mapTo(window(), QPoint(0, 0))), options_.over->size()).intersected(rect());
        // The surface must show at least 32 px more height than the content: a dialog 300 high
        // needs 332 to be centred on it. The clamps that follow keep it inside the room either
        // way.
        if (below.height() >= size.height() + 2 * kEdgeRoom) centred.moveCenter(below.center());
        centred.moveTop(std::clamp(centred.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
        centred.moveLeft(std::clamp(centred.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    }
    if (options_.tallest && !options_.over) {
        // Places the content as if it already had its tallest height, so its top stays still while
        // it grows. In a window 600 high the room is 568; content of 200 with a tallest of 400
        // starts at 16 + (568 - 400) / 2 = 100, just as it would at 400.
        const int tallest = std::clamp(options_.tallest(), size.height(), room.height());
        centred.moveTop(room.top() + (room.height() - tallest) / 2);
    }
    if (options_.replacesOver && options_.over && options_.over->window() == window() && window() != this) {
        // In the surface's place: from its top down, so what stands above it
        // (the login screen's logo) stays clear; one taller than the room below
        // rises only as far as it must to keep 16 px from the window's foot.
        const int top = mapFrom(window(), options_.over->mapTo(window(), QPoint(0, 0))).y();
        // With a window of 600 and content of 400, `spare` is 200 and the top may lie from 16 to
        // 184: a surface starting at 250 gives 184, and the content ends at 584. `spare / 2` takes
        // over only in windows too low for the 16 px.
        const int spare = std::max(0, height() - size.height()), low = std::min(kEdgeRoom, spare / 2);
        centred.moveTop(std::clamp(top, low, std::max(low, spare - kEdgeRoom)));
    }
    if (options_.clearOf && options_.clearOf->isVisible() && options_.clearOf->window() == window() && window() != this) {
        const QRect surface(mapFrom(window(), options_.clearOf->mapTo(window(), QPoint(0, 0))), options_.clearOf->size());
        // When no side has room, the place found so far stands.
        if (const std::optional<QRect> beside = besideSurface(surface, size, room)) centred = *beside;
    }
    // Moved only when a snack bar would cover it; still clear of the window's top.
    const QRect area = freeArea();
    // Without a snack bar the free area is the whole layer and this returns.
    if (centred.bottom() <= area.bottom()) return centred;
    // No room is taken off the bottom, because freeArea() already keeps 8 px above the bar. The
    // content is centred in what is left, and cut to it if taller.
    const QRect freeRoom = area.adjusted(side, edge, -side, 0);
    const QSize fitted = wanted.boundedTo(freeRoom.size());
    return QRect(QPoint((width() - fitted.width()) / 2, freeRoom.top() + (freeRoom.height() - fitted.height()) / 2), fitted);
}

// For callers whose change reaches the layer through none of the watched events. A closing layer
// is left alone, as its snapshot is already on the way out.
void ModalLayer::refit() {
    if (closing_) return;
    layoutContent();
    update();
}

void ModalLayer::layoutContent() {
    if (host_) setGeometry(host_->rect());
    QRect r = contentRect();
    r.translate(0, int(dragOffset_));
    content_->setGeometry(r);
}

// Watches three widgets: the host window, the content and the surface beneath. It only reacts and
// never swallows an event.
bool ModalLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        layoutContent();
        update();
    }
    // Content that grew or shrank (new texts after a language switch, a part
    // shown or hidden) is placed again for its new size.
    if (watched == content_ && event->type() == QEvent::LayoutRequest && host_) layoutContent();
    // The surface beneath moved (its own layer placed it again): stand on it again.
    if (watched == options_.over && !closing_ && options_.placement == Placement::center &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        layoutContent();
    return QWidget::eventFilter(watched, event);
}

void ModalLayer::setContentOffset(qreal offset) {
    // Content can be pulled down from its resting place but not pushed above it.
    dragOffset_ = qMax<qreal>(0, offset);
    layoutContent();
    update();
}

void ModalLayer::open() {
    if (options_.replacesOver && options_.over && options_.over->isVisible()) {
        QSizePolicy kept = options_.over->sizePolicy();
        // The hidden surface keeps its room in its own layout: contentRect() goes on reading its
        // position and size, and what stands around it does not jump.
        kept.setRetainSizeWhenHidden(true);
        options_.over->setSizePolicy(kept);
        options_.over->hide();
        overStepped_ = true;
    }
    // Placed before the grab below, so that the snapshot has the final size.
    layoutContent();
    show();
    raise();
    // The layer itself holds the focus during the entrance, so Escape works before the content is
    // shown.
    setFocus();
    content_->ensurePolished();
    snapshot_ = content_->grab();
    // Blurred on a worker while the entrance runs, not in the frame that first shows them.
    const QSizeF size = contentRect().size();
    for (const BoxShadowSpec& s : options_.shadows) prepareBoxShadow(size, options_.shadowRadius, s, devicePixelRatioF());
    // With a duration of zero this callback runs before open() returns.
    animateTo(1, [this] {
        snapshot_ = QPixmap();
        content_->show();
        content_->setFocus();
    });
}

// The first call decides the result; later ones are ignored. `closed` is emitted when the exit
// animation ends, not here, and the layer deletes itself right after.
void ModalLayer::close(const QVariant& result) {
    if (closing_) return;
    closing_ = true;
    snapshot_ = content_->grab();
    content_->hide();
    // Brought back before the exit runs, so the leaving content uncovers it instead of a gap.
    restoreOver();
    animateTo(0, [this, result] {
        emit closed(result);
        deleteLater();
    });
}

void ModalLayer::animateTo(qreal target, std::function<void()> done) {
    // stop() does not emit finished, so the callback of the interrupted run is dropped: a layer
    // closed while opening never shows its live content. The new run starts from the progress
    // reached so far.
    if (animation_) animation_->stop();
    delete animation_;
    const bool forward = target > progress_;
    // A negative reverseDurationMs means the way out takes as long as the way in.
    const int base = forward || options_.reverseDurationMs < 0 ? options_.durationMs : options_.reverseDurationMs;
    const int duration = int(base * popupTimingOf(this).animationScale);
    if (duration <= 0) {
        setProgress(target);
        done();
        return;
    }
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->setDuration(duration);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setProgress(v.toReal()); });
    connect(animation_, &QVariantAnimation::finished, this, [this, done] {
        // Deleted later because the animation is still emitting this very signal; the pointer is
        // cleared first so that `done` may start another run.
        animation_->deleteLater();
        animation_ = nullptr;
        done();
    });
    animation_->start();
}

void ModalLayer::setProgress(qreal value) {
    progress_ = value;
    update();
}

void ModalLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor barrier = options_.barrier;
    // The barrier fades with the progress: an alpha of 0.54 is 0.27 halfway.
    barrier.setAlphaF(barrier.alphaF() * float(qBound<qreal>(0, progress_, 1)));
    p.fillRect(rect(), barrier);
    // No snapshot means the content is at rest and paints itself. Its shadows fall outside its own
    // bounds, so the layer has to draw them.
    if (snapshot_.isNull()) {
        if (!options_.shadows.isEmpty() && content_->isVisible()) {
            for (const BoxShadowSpec& s : options_.shadows)
                paintBoxShadow(p, QRectF(content_->geometry()), options_.shadowRadius, s);
        }
        return;
    }
    const QRect target = contentRect();
    const bool forward = !closing_;
    qreal t = progress_;
    switch (options_.transition) {
    case Transition::fadeScale: {
        p.setOpacity(t);
        const qreal scale = 0.96 + 0.04 * t;
        // Moving the origin to the centre and back makes the content scale about its middle.
        p.translate(target.center());
        p.scale(scale, scale);
        p.translate(-target.center());
        for (const BoxShadowSpec& s : options_.shadows) paintBoxShadow(p, QRectF(target), options_.shadowRadius, s);
        p.drawPixmap(target, snapshot_);
        break;
    }
    case Transition::sheet: {
        // OutCubic at 0.5 is 0.875, so a sheet 400 high then stands 50 px below its place. The
        // drag offset is added so a sheet pulled closed leaves from where it was let go.
        const qreal eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
        p.drawPixmap(target.translated(0, int((1 - eased) * target.height() + dragOffset_)), snapshot_);
        break;
    }
    case Transition::slideUp: {
        const QEasingCurve curve(forward ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
        // On the way out the remaining 1 - t goes through InCubic, for a slow start: at t = 0.75,
        // v is 1 - 0.25³, about 0.98. The travel is the whole layer's height, not the content's,
        // so content resting high up also leaves the window.
        const qreal v = forward ? curve.valueForProgress(t) : 1 - curve.valueForProgress(1 - t);
        p.setOpacity(v);
        p.drawPixmap(target.translated(0, int((1 - v) * height() + dragOffset_)), snapshot_);
        break;
    }
    case Transition::fade:
        p.setOpacity(t);
        p.drawPixmap(target, snapshot_);
        break;
    case Transition::popScale: {
        const auto cubic = [](qreal x1, qreal y1, qreal x2, qreal y2) {
            QEasingCurve curve(QEasingCurve::BezierSpline);
            curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
            return curve;
        };
        // The control point at 1.275 lets the scale run past 1 and settle back.
        static const QEasingCurve overshoot = cubic(0.175, 0.885, 0.32, 1.275);
        static const QEasingCurve fadeIn = cubic(0, 0, 0.58, 1);
        const qreal clamped = qBound<qreal>(0, t, 1);
        p.setOpacity(qBound<qreal>(0, fadeIn.valueForProgress(clamped), 1));
        // Kept above zero, since a scale of 0 would give a transform that cannot be inverted.
        const qreal scale = qMax<qreal>(0.001, overshoot.valueForProgress(clamped));
        p.translate(target.center());
        p.scale(scale, scale);
        p.translate(-target.center());
        for (const BoxShadowSpec& s : options_.shadows) paintBoxShadow(p, QRectF(target), options_.shadowRadius, s);
        p.drawPixmap(target, snapshot_);
        break;
    }
    }
}

void ModalLayer::mousePressEvent(QMouseEvent* event) {
    if (closing_) return;
    if (!content_->geometry().contains(event->position().toPoint())) {
        if (options_.dismissible) close();
        // A press outside stops at the layer even when it may not close it.
        return;
    }
    if (options_.dragToDismiss) {
        dragging_ = true;
        // Measured in the layer's coordinates: the content moves under the pointer during a drag,
        // the layer does not.
        dragStart_ = event->position();
        dragLastY_ = event->position().y();
        dragLastMs_ = QDateTime::currentMSecsSinceEpoch();
        dragVelocity_ = 0;
    }
}

void ModalLayer::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    dragOffset_ = qMax<qreal>(0, event->position().y() - dragStart_.y());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Speed of the latest step in px per second: 12 px in 16 ms is 750, enough to close on
    // release. Two moves within one millisecond keep the former speed, which also avoids dividing
    // by zero.
    if (now > dragLastMs_) dragVelocity_ = (event->position().y() - dragLastY_) * 1000.0 / qreal(now - dragLastMs_);
    dragLastY_ = event->position().y();
    dragLastMs_ = now;
    layoutContent();
}

void ModalLayer::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = false;
    // Like a bottom sheet: a fast fling or more than half its height closes it.
    if (dragVelocity_ > 700 || dragOffset_ > content_->height() / 2.0) {
        // The offset is kept, as the exit of a sheet starts from it. Content 300 high closes once
        // pulled more than 150 px.
        close();
        return;
    }
    dragOffset_ = 0;
    layoutContent();
}

void ModalLayer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // escapeCloses, when set, overrides `dismissible` for this key alone. The key is accepted
        // even if nothing closes, so it does not travel on to the window.
        if (options_.escapeCloses.value_or(options_.dismissible) && !closing_) close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace pelvaro

#include "moc_modal_layer.cpp"
