#include "shared/widgets/coach_mark_overlay.h"

#include "core/theme_tokens.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"

#include "core/app_localizations.h"
#include "core/text_translator.h"
#include "shell/keep_translated.h"
#include "board/easing.h"
#include "shared/widgets/companion_chat_bubble.h"
#include "shell/theme_icons.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace pelvaro {

namespace {

// How much of `view` shows through its scrolling ancestors, in `into` coordinates.
QRectF visiblePart(QWidget* view, QWidget* into) {
    QRectF r(view->mapTo(view->window(), QPoint(0, 0)), view->size());
    for (QWidget* w = view->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            QWidget* port = area->viewport();
            r &= QRectF(port->mapTo(view->window(), QPoint(0, 0)), port->size());
        }
        if (w->isWindow()) break;
    }
    const QPoint origin = into->mapTo(into->window(), QPoint(0, 0));
    return r.translated(-origin);
}

}  // namespace

CoachMarkOverlay::CoachMarkOverlay(CoachClock& clock, CoachMarkConfig config, QList<CoachMarkStep> steps,
                                   std::function<void()> onFinish, QWidget* host, QAbstractScrollArea* scroll)
    : QWidget(host),
      clock_(clock),
      config_(std::move(config)),
      steps_(std::move(steps)),
      onFinish_(std::move(onFinish)),
      host_(host),
      scroll_(scroll),
      advanceTimer_(clock, this),
      scrollTimer_(clock, this) {
    setObjectName(QStringLiteral("coachMarkOverlay"));
    // A veil: the page under it is dimmed on purpose, not there to be read.
    setProperty("dimsBehind", true);
    setAttribute(Qt::WA_NoSystemBackground);
    if (host) {
        // The layer lets taps through to the pages; while a tour runs it takes them all.
        hostWasTransparent_ = host->testAttribute(Qt::WA_TransparentForMouseEvents);
        host->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
    ticker_ = std::make_unique<CoachTicker>(clock_, this, 16, [this] {
        if (scrollRun_ && scroll_) {
            const qreal t = clamp01(qreal(clock_.now() - scrollRun_->start) / scrollMs);
            const int value = scrollRun_->from + int(std::lround((scrollRun_->to - scrollRun_->from) * kEaseInOut(t)));
            scroll_->verticalScrollBar()->setValue(value);
            placeHint();
            if (t >= 1) scrollRun_.reset();
        }
        if (swipeStart_ >= 0) {
            // Only the hand moves: its old and new places are repainted.
            const QRect now = swipeHandRect().toAlignedRect().adjusted(-2, -2, 2, 2);
            update(QRegion(now) + handPainted_);
            handPainted_ = now;
        }
        if (!scrollRun_ && swipeStart_ < 0) ticker_->stop();
    });
    if (steps_.isEmpty()) {
        // Nothing to explain: nothing shown, nothing caught.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        return;
    }
    skip_ = new QPushButton(/*% "Skip" */ qtTrId("common_skip"), this);
    skip_->setObjectName(QStringLiteral("coachMarkSkip"));
    skip_->setCursor(Qt::PointingHandCursor);
    QFont skipFont = kitTextFont(14, QFont::Bold);
    skipFont.setUnderline(true);
    skip_->setFont(skipFont);
    setInk(skip_, ThemeToken::onScheme);
    // A light rim: on the dark theme's veil the dark pill alone read as bare text.
    setSurface(skip_, {ThemeToken::shadow, ThemeToken::onScheme, std::nullopt, 18, 115 / 255.0, 0.45, QMargins(18, 8, 18, 8)});
    connect(skip_, &QPushButton::clicked, this, [this] {
        if (onFinish_) onFinish_();
    });
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("coachMarkHint"));
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->setAlignment(Qt::AlignCenter);
    // On its own pill: the hint sits over the tab bar's labels.
    QFont hintFont = kitTextFont(14, QFont::Medium);
    hintFont.setItalic(true);
    hint_->setFont(hintFont);
    setInk(hint_, ThemeToken::onScheme, 200 / 255.0);
    setSurface(hint_, {ThemeToken::shadow, ThemeToken::shadow, std::nullopt, 14, 150 / 255.0, 0, QMargins(16, 4, 16, 4)});
    bubble_ = new CompanionChatBubble(clock_, this);
    bubble_->setOnTextComplete([this] { onTextComplete(); });
    showStep();
    runStepMotion();
    raise();
    show();
}

CoachMarkOverlay::~CoachMarkOverlay() {
    if (host_) {
        host_->removeEventFilter(this);
        bool others = false;
        for (auto* o : host_->findChildren<CoachMarkOverlay*>(Qt::FindDirectChildrenOnly))
            if (o != this) others = true;
        if (!others) host_->setAttribute(Qt::WA_TransparentForMouseEvents, hostWasTransparent_);
    }
}

CoachMarkOverlay* CoachMarkOverlay::home(CoachClock& clock, const HomeTutorialTargets& targets,
                                         const std::function<QList<HomeTutorialStep>(bool vietnamese)>& stepsFor,
                                         std::function<void()> onFinish, QWidget* host) {
    const auto vietnamese = [] {
        const AppLocalizations* table = AppLocalizations::current();
        return table && table->isVietnamese();
    };
    QList<CoachMarkStep> marks;
    const HomeTutorialTargets* t = &targets;
    for (const auto& s : stepsFor(vietnamese())) {
        const HomeTutorialTarget target = s.target;
        marks.append({[t, target] { return t->view(target); }, s.text, BubbleTailDirection::left, false});
    }
    auto* overlay = new CoachMarkOverlay(clock, CoachMarkConfig::home(), marks, std::move(onFinish), host);
    keepTranslated(overlay, [overlay, stepsFor, vietnamese] {
        QStringList texts;
        for (const auto& s : stepsFor(vietnamese())) texts << s.text;
        overlay->retranslate(texts);
    });
    return overlay;
}

QRectF CoachMarkOverlay::targetRect() const {
    if (steps_.isEmpty()) return {};
    const CoachMarkStep& step = steps_[index_];
    if (!step.target || step.swipeHint) return {};
    const QRectF fallback(width() / 2.0 - 50, height() / 2.0 - 50, 100, 100);
    QWidget* view = step.target();
    if (!view || !view->isVisible() || view->width() <= 0 || view->height() <= 0) return fallback;
    const QRectF shown = visiblePart(view, const_cast<CoachMarkOverlay*>(this));
    if (shown.isEmpty() || !shown.intersects(QRectF(rect()))) return fallback;
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    return QRectF(view->mapTo(view->window(), QPoint(0, 0)) - origin, view->size());
}

void CoachMarkOverlay::revealTarget(QWidget* target) {
    for (QWidget* w = target->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(target, 0, 0);
            break;
        }
        if (w->isWindow()) break;
    }
}

void CoachMarkOverlay::retranslate(const QStringList& stepTexts) {
    if (steps_.isEmpty() || !bubble_) return;
    for (qsizetype i = 0; i < steps_.size() && i < stepTexts.size(); ++i) steps_[i].text = stepTexts[i];
    skip_->setText(/*% "Skip" */ qtTrId("common_skip"));
    const CoachMarkStep& step = steps_[index_];
    const bool swipe = config_.swipeSteps && step.swipeHint;
    hint_->setText(swipe ? /*% "Tap to finish" */ qtTrId("shared_tap_finish")
                         : /*% "Tap the screen to continue" */ qtTrId("shared_tap_screen_continue"));
    layoutStep();
    update();
}

void CoachMarkOverlay::showStep() {
    const CoachMarkStep& step = steps_[index_];
    const bool swipe = config_.swipeSteps && step.swipeHint;
    if (!swipe && step.target)
        if (QWidget* view = step.target()) revealTarget(view);
    hint_->setText(swipe ? /*% "Tap to finish" */ qtTrId("shared_tap_finish") : /*% "Tap the screen to continue" */ qtTrId("shared_tap_screen_continue"));
    layoutStep();
    update();
}

void CoachMarkOverlay::layoutStep() {
    if (steps_.isEmpty() || !bubble_) return;
    const CoachMarkStep& step = steps_[index_];
    const bool swipe = config_.swipeSteps && step.swipeHint;
    CompanionChatBubble::Params params;
    params.key = config_.keyPrefix + QString::number(index_);
    params.text = step.text;
    params.showAvatar = true;
    params.isTyping = false;
    params.showFullText = fullText_;
    const QRectF target = targetRect();
    const qreal w = width(), h = height();
    bool alignRight = false;
    if (swipe) {
        params.tailDirection = step.tailDirection;
        params.tailOffset = 0.5;
    } else {
        alignRight = target.center().x() > w / 2;
        params.tailDirection = alignRight ? BubbleTailDirection::left : BubbleTailDirection::right;
        params.tailOffset = 0.25;
    }
    bubble_->setMaxBubbleWidth(std::min(w * 0.8, 560.0));
    bubble_->setParams(params);
    const int avail = std::max(0, int(w) - 32);
    const int bw = std::min(avail, bubble_->sizeHint().width());
    const int bh = bubble_->heightForWidth(bw);
    int x = 16, y = 0;
    if (swipe) {
        x = int((w - bw) / 2);
        y = int(h * 0.2);
    } else {
        x = alignRight ? int(w) - 16 - bw : 16;
        y = target.center().y() < h / 2.2 ? int(target.bottom() + 12) : int(target.top() - 12 - bh);
        y = std::clamp(y, 8, std::max(8, int(h) - bh - 8));
    }
    bubble_->setGeometry(x, y, bw, bh);
    skip_->adjustSize();
    skip_->move(skipPlace(QRect(QPoint(int(w) - 16 - skip_->width(), 16), skip_->size())));
    placeHint();
    skip_->raise();
}

namespace {
// The room the tour's pills keep from any of the page's controls: nearer, a
// pill reads as part of the control (Skip beside a settings gear).
constexpr int kPillRoom = 16;
bool tooNear(const QRect& control, const QRect& pill) {
    return control.intersects(pill.adjusted(-kPillRoom, -kPillRoom, kPillRoom, kPillRoom));
}
}  // namespace

QList<QRect> CoachMarkOverlay::pageControls() const {
    QList<QRect> controls;
    for (QWidget* b : window()->findChildren<QWidget*>())
        // A navigation bar is a row of buttons however its items are made.
        if ((qobject_cast<QAbstractButton*>(b) || qobject_cast<QLineEdit*>(b) || qobject_cast<QComboBox*>(b) ||
             b->property("navigationBar").toBool()) &&
            b->isVisible() && !isAncestorOf(b) && b->window() == window())
            if (const QRect shown = visiblePart(b, const_cast<CoachMarkOverlay*>(this)).toAlignedRect(); !shown.isEmpty())
                controls << shown;
    return controls;
}

void CoachMarkOverlay::placeHint() {
    // At the foot, but never over one of the page's buttons: a button cut
    // under the pill reads as the pill's own. Above them, as they scroll by.
    const int hintW = std::min(width() - 16, hint_->sizeHint().width());
    const int hintH = hint_->sizeHint().height();
    QRect at(int(width() - hintW) / 2, height() - 24 - hintH, hintW, hintH);
    const QList<QRect> controls = pageControls();
    for (int round = 0, moved = 1; moved && round < 8; ++round) {
        moved = 0;
        for (const QRect& c : controls)
            if (tooNear(c, at) && c.top() - kPillRoom - hintH >= 8) {
                at.moveBottom(c.top() - kPillRoom - 1);
                moved = 1;
            }
    }
    hint_->setGeometry(at);
}

QPoint CoachMarkOverlay::skipPlace(QRect at) const {
    // The window's corner on every page, the tour's own place: the top one, or
    // the foot's where the page's controls hold the top (a settings gear). Beside
    // them, in the page's header, the pill would read as the page's.
    const QList<QRect> controls = pageControls();
    // Whether a corner is taken is judged at the pill's widest text, so both languages place it alike.
    const QFontMetrics metrics(skip_->font());
    const int frame = at.width() - metrics.horizontalAdvance(skip_->text());
    int widest = at.width();
    for (const bool vietnamese : {true, false})
        widest = std::max(widest, frame + metrics.horizontalAdvance(translatedText(
                                              /*% "Skip" */ QT_TRID_NOOP("common_skip"), vietnamese)));
    const auto taken = [&](const QRect& pill) {
        const QRect corner(pill.right() + 1 - widest, pill.top(), widest, pill.height());
        return std::any_of(controls.begin(), controls.end(), [&](const QRect& c) { return tooNear(c, corner); });
    };
    if (!taken(at)) return at.topLeft();
    QRect foot = at;
    foot.moveBottom(height() - 16 - 1);
    if (!taken(foot)) return foot.topLeft();
    // Both corners held: below the top one's controls, off every control.
    for (int round = 0, moved = 1; moved && round < 8; ++round) {
        moved = 0;
        for (const QRect& c : controls)
            if (tooNear(c, at) && c.bottom() + kPillRoom < height() - at.height()) {
                at.moveTop(c.bottom() + kPillRoom + 1);
                moved = 1;
            }
    }
    return at.topLeft();
}

void CoachMarkOverlay::runStepMotion() {
    if (!config_.swipeSteps || steps_.isEmpty()) return;
    const CoachMarkStep& step = steps_[index_];
    if (!step.swipeHint) {
        swipeStart_ = -1;
        scrollTimer_.cancel();
        update();
        return;
    }
    swipeStart_ = clock_.now();
    ticker_->start();
    QPointer<CoachMarkOverlay> self(this);
    scrollTimer_.start(scrollDelayMs, [this] {
        if (!scroll_ || !scroll_->isVisible()) return;
        scrollRun_ = ScrollRun{clock_.now(), scroll_->verticalScrollBar()->value(), config_.swipeScrollTo};
        ticker_->start();
    });
}

qreal CoachMarkOverlay::swipeOffset() const {
    if (swipeStart_ < 0) return 0;
    const qreal v = qreal((clock_.now() - swipeStart_) % swipeCycleMs) / swipeCycleMs;
    return 150 * kEaseInOut(v);
}

qreal CoachMarkOverlay::swipeOpacity() const { return std::clamp(1 - swipeOffset() / 150, 0.0, 1.0); }

void CoachMarkOverlay::tap() {
    if (steps_.isEmpty()) return;
    if (!ready_) {
        fullText_ = true;
        ready_ = true;
        layoutStep();
        return;
    }
    advance();
}

void CoachMarkOverlay::advance() {
    advanceTimer_.cancel();
    if (index_ + 1 < steps_.size()) {
        ++index_;
        ready_ = false;
        fullText_ = false;
        showStep();
        runStepMotion();
        return;
    }
    if (onFinish_) onFinish_();
}

void CoachMarkOverlay::onTextComplete() {
    QPointer<CoachMarkOverlay> self(this);
    const int step = index_;
    clock_.schedule(0, this, [this, step] {
        if (ready_ || step != index_) return;
        ready_ = true;
        advanceTimer_.start(autoAdvanceMs, [this, step] {
            if (index_ == step && ready_) advance();
        });
    });
}

void CoachMarkOverlay::mousePressEvent(QMouseEvent* e) { e->accept(); }

void CoachMarkOverlay::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (rect().contains(e->position().toPoint())) tap();
}

bool CoachMarkOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        setGeometry(host_->rect());
        layoutStep();
        // The pages below may be laid out after the host (a sibling in the
        // root's grid): placed again once they have, or the bubble stays where
        // the target was before the resize, over it.
        QMetaObject::invokeMethod(this, [this] { layoutStep(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

QRectF CoachMarkOverlay::swipeHandRect() const {
    const qreal bottom = height() * 0.7 - swipeOffset();
    return {width() / 2.0 - 40, bottom - 80, 80, 80};
}

const QPixmap& CoachMarkOverlay::spotlight() {
    const CoachMarkStep& step = steps_[index_];
    const bool swipe = config_.swipeSteps && step.swipeHint;
    TutorialSpotlightPainter painter;
    painter.target = swipe ? QRectF() : targetRect();
    painter.variant = config_.variant;
    const auto hole = swipe ? std::nullopt : painter.hole();
    // The hole with its outline and soft edge; the rest is an even fill.
    const QRect area = hole ? hole->toAlignedRect().adjusted(-3, -3, 3, 3) & rect() : QRect();
    const SpotlightKey key{size(), painter.target, area, devicePixelRatioF()};
    if (key == spotlightKey_) return spotlight_;
    spotlightKey_ = key;
    spotlight_ = QPixmap();
    if (area.isEmpty()) return spotlight_;
    spotlight_ = QPixmap((QSizeF(area.size()) * key.dpr).toSize());
    spotlight_.setDevicePixelRatio(key.dpr);
    spotlight_.fill(Qt::transparent);
    QPainter p(&spotlight_);
    p.translate(-area.topLeft());
    painter.paint(p, size());
    return spotlight_;
}

void CoachMarkOverlay::paintEvent(QPaintEvent* e) {
    if (steps_.isEmpty() || width() <= 0 || height() <= 0) return;
    // A frame repaints little (the bubble's line, the swipe hand): outside the
    // spotlight the dim is a plain fill, around it a copy painted once a step.
    const SpotlightKey before = spotlightKey_;
    const QPixmap& hole = spotlight();
    // The target moved under a partial repaint: the rest of the layer follows next.
    if (!(before == spotlightKey_) && e->region() != QRegion(rect())) update();
    // A target the page laid out again (a new scaling, a language) takes its
    // bubble along; placed after the frame, as no child moves while it is painted.
    if (!(before == spotlightKey_) && before.size == spotlightKey_.size && !before.target.isNull())
        QMetaObject::invokeMethod(this, [this] { layoutStep(); }, Qt::QueuedConnection);
    const QRect area = spotlightKey_.area;
    QPainter p(this);
    p.setClipRegion(e->region() - area);
    TutorialScrimPainter{}.paint(p, size());
    p.setClipping(false);
    if (!hole.isNull())
        for (const QRect& r : e->region() & area)
            p.drawPixmap(r, hole, QRectF(QPointF(r.topLeft() - area.topLeft()) * hole.devicePixelRatio(),
                                         QSizeF(r.size()) * hole.devicePixelRatio()));
    const CoachMarkStep& step = steps_[index_];
    if (!(config_.swipeSteps && step.swipeHint)) return;
    const QRectF hand = swipeHandRect();
    if (!e->region().intersects(hand.toAlignedRect())) return;
    p.setRenderHint(QPainter::Antialiasing);
    QFont icon(QStringLiteral("Material Icons"));
    icon.setPixelSize(64);
    p.setFont(icon);
    QColor white(Qt::white);
    white.setAlphaF(swipeOpacity());
    p.setPen(white);
    p.drawText(hand, Qt::AlignCenter, iconGlyph(0xF0245));
}

}  // namespace pelvaro

#include "moc_coach_mark_overlay.cpp"
