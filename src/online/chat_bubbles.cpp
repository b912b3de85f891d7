/*
 * Shows room chat messages as speech bubbles next to an anchor widget, and draws the spectator
 * count chip that owns such a bubble. BubbleHolder decides whether a message is new, puts a
 * BubbleLayer with a ChatBubbleCard on the anchor's window, and moves it whenever the anchor moves
 * or resizes. One progress value runs from 0 to 1 to open and back to 0 to close: in between the
 * layer paints a scaled picture of the card, and at 1 the real card takes over. The delayed steps
 * check the generation counter or the shown message's timestamp, so a step left over from an
 * earlier message does nothing.
 */
#include "online/chat_bubbles.h"
#include "shell/theme.h"

#include "core/theme_tokens.h"

#include "shell/popups/sheet_look.h"

#include "core/container_scope.h"
#include "core/scaling.h"
#include "online/chat_template.h"
#include "online/game_view_support.h"
#include "online/view_clock.h"
#include "shared/widgets/animated_text.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/lottie_emote.h"
#include "shared/widgets/speech_bubble_border.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme_icons.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace pelvaro {

using namespace gameview;

namespace {

// The spectator bubble and the chip draw with these constants, while the panel bubbles ask for
// colours by visual style.
const QColor kGold = fixedRole(ThemeToken::gold);
const QColor kCream = fixedRole(ThemeToken::sandInk);
const QColor kIvory = fixedRole(ThemeToken::ivoryInk);
const QColor kDarkBrown = fixedRole(ThemeToken::darkBrownGround);

// Room for the glow around the bubble's box.
qreal glowMargin() { return u(18); }

bool isSpectator(BubbleAnchor kind) { return kind == BubbleAnchor::spectatorChip; }

// The card's constructor takes its insets from this border and paintFrame draws it, so the layout
// and the painted shape have to come from the same values.
TailBubbleBorder borderFor(BubbleAnchor kind, AppVisualStyle style) {
    TailBubbleBorder b;
    b.side.width = u(1.5);
    switch (kind) {
    case BubbleAnchor::ownPanel:
    case BubbleAnchor::opponentPanel:
        b.radius = u(kind == BubbleAnchor::ownPanel ? 24 : 8);
        b.tailWidth = u(36);
        b.tailHeight = u(20);
        // The page keeps the bubbles in the free space between the panels:
        // the own panel lies below its bubble, the opponent's above.
        b.tailPosition = 0.12;
        b.tailSide = kind == BubbleAnchor::ownPanel ? BubbleTailEdge::bottom : BubbleTailEdge::top;
        b.side.color = stylePanelColor(0.4, style);
        break;
    case BubbleAnchor::spectatorChip:
        b.radius = u(16);
        b.tailWidth = u(16);
        b.tailHeight = u(20);
        b.tailPosition = 0.25;
        b.tailSide = BubbleTailEdge::top;
        b.side.color = alpha(kGold, 0.4);
        break;
    }
    return b;
}

// The avatar circle of the spectator bubble.
class SenderAvatar : public QWidget {
public:
    SenderAvatar(const QString& url, QWidget* parent) : QWidget(parent), hasUrl_(!url.isEmpty()) {
        const int side = int(u(hasUrl_ ? 34 : 40));
        setFixedSize(side, side);
        // The picture can arrive after the bubble has closed, so the callback holds a guarded
        // pointer instead of a bare one.
        QPointer<SenderAvatar> guard(this);
        const auto show = [guard](const QImage& image) {
            if (!guard) return;
            guard->picture_ = image;
            guard->update();
        };
        loadAvatarPicture(url, avatarDecodeSize(side, devicePixelRatioOf(this)), this, show);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // With a URL, a gold disc holds a small person icon until the picture arrives and is drawn
        // clipped to the circle. Without a URL the icon fills the whole widget and there is no
        // disc.
        if (hasUrl_) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(kGold, 0.2));
            p.drawEllipse(r);
            if (!picture_.isNull()) {
                QPainterPath clip;
                clip.addEllipse(r);
                p.setClipPath(clip);
                p.drawImage(r, picture_);
                return;
            }
            // A fifth is taken off each side, so the icon covers 60% of the disc: about 20 of 34
            // units.
            drawIcon(p, r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2),
                     MaterialIcon::person, kCream);
            return;
        }
        drawIcon(p, r, MaterialIcon::person, kCream);
    }

private:
    bool hasUrl_;
    QImage picture_;
};

// The bubble's widget on the window's top layer. While the bubble grows or
// shrinks it draws a picture of its card scaled about the anchored corner.
class BubbleLayer : public QWidget {
public:
    BubbleLayer(QWidget* window, BubbleAnchor kind) : QWidget(window), kind_(kind) {
        setObjectName(QStringLiteral("chatBubbleLayer"));
        setAttribute(Qt::WA_TranslucentBackground);
    }
    ChatBubbleCard* card = nullptr;
    qreal value = 0;

    void setValue(qreal v) {
        value = v;
        if (!card) return;
        // The card is a live child only when fully open; below 1 it is hidden and paintEvent draws
        // its picture instead.
        const bool settled = v >= 1.0;
        card->setVisible(settled);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!card || value >= 1.0 || value <= 0) return;
        // grab() also renders a hidden widget, which is what lets the card be drawn here while
        // setValue keeps it invisible.
        const QPixmap picture = card->grab();
        const qreal curved = bubbleCurve(value);
        // The picture starts at half size. The elastic curve overshoots, so a curved value of 1.1
        // gives a scale of 1.05, slightly past full size, before it settles.
        const qreal scale = 0.5 + 0.5 * curved;
        const qreal m = glowMargin();
        // The corner that stays fixed while scaling, moved in by the glow margin so that it lies
        // on the bubble's box: bottom left for the own panel, top left for the opponent's, top
        // right for the spectator chip.
        QPointF origin;
        switch (kind_) {
        case BubbleAnchor::ownPanel: origin = QPointF(m, height() - m); break;
        case BubbleAnchor::opponentPanel: origin = QPointF(m, m); break;
        case BubbleAnchor::spectatorChip: origin = QPointF(width() - m, m); break;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Opacity follows the plain value, since the curved one leaves the range 0 to 1.
        p.setOpacity(std::clamp(value, 0.0, 1.0));
        // Panel bubbles also slide in from the left: 20 units away at a curved value of 0, 10
        // units at 0.5, in place at 1.
        if (!isSpectator(kind_)) p.translate(-u(20) * (1 - curved), 0);
        p.translate(origin);
        p.scale(scale, scale);
        p.translate(-origin);
        p.drawPixmap(QPointF(0, 0), picture);
    }
    // Qt passes an ignored mouse event on to the parent widget; accepting the release ends it at
    // the bubble.
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    BubbleAnchor kind_;
};

}  // namespace

// A message is identified by its timestamp alone, so passing the same one again does not reopen
// its bubble. With no previous message, any next one shows.
bool bubbleShowsMessage(const std::optional<RoomChatMessage>& previous, const std::optional<RoomChatMessage>& next) {
    if (!next) return false;
    return !previous || previous->timestamp != next->timestamp;
}

qreal bubbleCurve(qreal t) {
    QEasingCurve curve(QEasingCurve::OutElastic);
    curve.setAmplitude(1.0);
    curve.setPeriod(0.4);
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

// Places the box, without its glow, relative to the anchor. For the own panel at unit 1, an anchor
// bottom of 200 and a height of 100 give a top of 200 - 45 - 100 = 55, so the box grows upwards as
// it gets taller. The opponent's box hangs down from the anchor's top, and the spectator's sits
// below the chip with right edges aligned.
QRectF bubbleGeometry(BubbleAnchor kind, const QRectF& anchor, const QSizeF& size, qreal unit) {
    switch (kind) {
    case BubbleAnchor::ownPanel:
        return QRectF(QPointF(anchor.left() + 105 * unit, anchor.bottom() - 45 * unit - size.height()), size);
    case BubbleAnchor::opponentPanel:
        return QRectF(QPointF(anchor.left() + 105 * unit, anchor.top() + 45 * unit), size);
    case BubbleAnchor::spectatorChip:
        return QRectF(QPointF(anchor.right() - size.width(), anchor.bottom() + 10 * unit), size);
    }
    return {};
}

// Used instead of bubbleGeometry when the page offers a free lane: the own bubble rests on the
// lane's bottom, the others start at its top.
QRectF bubbleInLane(BubbleAnchor kind, const QRectF& lane, const QSizeF& size, qreal unit) {
    const qreal inset = 8 * unit;
    switch (kind) {
    case BubbleAnchor::ownPanel:
        return QRectF(QPointF(lane.left() + inset, lane.bottom() - inset - size.height()), size);
    case BubbleAnchor::opponentPanel:
    case BubbleAnchor::spectatorChip: {
        // At the lane's head, lifted to stay inside it when the lane is short.
        const qreal top = std::max(lane.top(), std::min(lane.top() + inset, lane.bottom() - inset - size.height()));
        const qreal left = kind == BubbleAnchor::opponentPanel ? lane.left() + inset : lane.right() - inset - size.width();
        return QRectF(QPointF(left, top), size);
    }
    }
    return {};
}

ChatBubbleCard::ChatBubbleCard(BubbleAnchor kind, const RoomChatMessage& message, const QString& languageCode,
                               std::function<void()> onClose, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), kind_(kind), message_(message), onClose_(std::move(onClose)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("chatBubbleCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    const bool spectator = isSpectator(kind);
    const AppVisualStyle style = styleOf(parent);
    const TailBubbleBorder border = borderFor(kind, style);
    const QMarginsF tail = border.insets();
    const qreal m = glowMargin();
    auto* row = new QHBoxLayout(this);
    // The widget is larger than the visible bubble: each margin is the glow, then the tail's inset
    // on that side, then the padding.
    row->setContentsMargins(int(m + tail.left() + u(20)), int(m + tail.top() + u(15)), int(m + tail.right() + u(20)),
                            int(m + tail.bottom() + u(15)));
    row->setSpacing(int(u(12)));
    auto* column = new QVBoxLayout;
    column->setSpacing(int(u(8)));
    row->addLayout(column);

    const qreal maxBox = u(spectator ? 380 : 650);
    const qreal closeSide = u(40);
    // What is left for text after both 20-unit paddings, the close button, the gap and the tail.
    // In units that is 650 - 40 - 40 - 12 = 558 for a panel bubble and 288 for a spectator one,
    // before the tail's insets; the floor of 40 keeps the width positive.
    const qreal textMax = std::max<qreal>(u(40), maxBox - u(40) - closeSide - u(12) - tail.left() - tail.right());

    if (spectator) {
        auto* header = new QHBoxLayout;
        header->setSpacing(int(u(8)));
        header->addWidget(new SenderAvatar(message.avatar.value_or(QString()), this), 0, Qt::AlignTop);
        TypewriterText::Options o;
        o.startDelayMs = 0;
        o.font = textFont(u(22), QFont::DemiBold);
        o.color = kCream;
        o.maxLines = 2;
        auto* name = new TypewriterText(message.username, o, {}, this);
        name->setObjectName(QStringLiteral("bubbleSender"));
        name->setSkip(true);
        const qreal nameMax = textMax - u(42);
        // The name gets its one-line width plus 2 spare pixels, up to the limit. Its height is
        // then asked for at that width, so a long name has room to wrap.
        const qreal w = std::min(nameMax, QFontMetricsF(o.font).horizontalAdvance(message.username) + 2);
        name->setFixedSize(int(std::ceil(w)), name->heightForWidth(int(std::ceil(w))));
        header->addWidget(name, 0, Qt::AlignVCenter);
        header->addStretch(1);
        column->addLayout(header);
    }

    // Starts as the raw message and is replaced only when a template entry is found, so
    // template-like text with no entry is shown as it came.
    text_ = message.message;
    if (ChatTemplate::isTemplateText(message.message)) {
        if (const ChatTemplate* entry = ChatTemplate::fromMessage(message.message)) {
            text_.clear();
            if (const std::optional<QString> lottie = Sticker::lottiePath(*entry)) {
                // A sticker that stands alone is large; one that accompanies a phrase is small, to
                // leave the text its place.
                const qreal side = !ChatTemplate::isPhrase(*entry) ? u(144) : u(spectator ? 64 : 48);
                sticker_ = buildLottieEmote(*lottie, side, {}, this);
                sticker_->setObjectName(QStringLiteral("bubbleSticker"));
                column->addWidget(sticker_, 0, Qt::AlignLeft);
            }
            // A phrase is shown in the viewer's language. Any other entry leaves the text empty,
            // and then no text widget is made below.
            if (ChatTemplate::isPhrase(*entry)) text_ = ChatTemplate::textFor(*entry, languageCode);
        }
    }
    if (!text_.isEmpty()) {
        const QFont font = textFont(u(spectator ? 24 : 26), QFont::Bold);
        const QColor color = spectator ? kIvory : styleTextColor(style);
        typewriter_ = makeTypewriterTextPlain(text_, font, color, 30, this);
        typewriter_->setObjectName(QStringLiteral("bubbleText"));
        if (spectator) typewriter_->setSkip(true);
        // The huge height leaves width as the only limit on wrapping. The widget is then fixed at
        // the full text's size, so the card is measured for the whole message from the start.
        const QRectF natural = QFontMetricsF(font).boundingRect(QRectF(0, 0, textMax, 1e6), Qt::TextWordWrap, text_);
        const int w = int(std::ceil(std::min(textMax, natural.width() + 2)));
        typewriter_->setFixedSize(w, typewriter_->heightForWidth(w));
        column->addWidget(typewriter_, 0, Qt::AlignLeft);
    }

    close_ = new PaintedBox(
        [spectator, style](QPainter& p, const QRectF& r) {
            p.setPen(Qt::NoPen);
            p.setBrush(spectator ? alpha(kGold, 0.15) : stylePanelColor(0.25, style));
            p.drawEllipse(r);
            drawIcon(p, r, MaterialIcon::close, spectator ? kIvory : styleTextColor(style), r.width() * 0.6);
        },
        [this] {
            if (onClose_) onClose_();
        },
        this);
    close_->setObjectName(QStringLiteral("bubbleClose"));
    close_->setFixedSize(int(closeSide), int(closeSide));
    row->addWidget(close_, 0, Qt::AlignTop);

    const QSize hint = row->sizeHint();
    const qreal minBox = u(64);
    // Both limits include the glow on each side. With a glow of 18 units, a panel card is between
    // 64 + 36 = 100 and 650 + 36 = 686 units wide. The height has a lower limit only and grows
    // with the text.
    const int w = int(std::clamp<qreal>(hint.width(), minBox + 2 * m, maxBox + 2 * m));
    const int h = int(std::max<qreal>(hint.height(), minBox + 2 * m + tail.top() + tail.bottom()));
    setFixedSize(w, h);
}

void ChatBubbleCard::tapBody() {
    if (onTap_) onTap_();
}

void ChatBubbleCard::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event)) tapBody();
}

void ChatBubbleCard::paintEvent(QPaintEvent*) {
    // The frame never changes while the text types: drawn once, then copied.
    const qreal dpr = devicePixelRatioF();
    // The pixmap is measured in device pixels, so a change of the screen's pixel ratio also forces
    // a redraw: a 200 by 100 card at ratio 1.5 needs 300 by 150.
    if (frame_.isNull() || frame_.size() != (QSizeF(size()) * dpr).toSize()) {
        frame_ = QPixmap((QSizeF(size()) * dpr).toSize());
        frame_.setDevicePixelRatio(dpr);
        // A new QPixmap has undefined contents, and the glow is blended over them, so it must be
        // cleared first.
        frame_.fill(Qt::transparent);
        QPainter f(&frame_);
        paintFrame(f);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, frame_);
}

void ChatBubbleCard::paintFrame(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const AppVisualStyle style = styleOf(this);
    const qreal m = glowMargin();
    // Taking the glow margin off again gives the box that the constructor's margins and
    // BubbleHolder::reposition count with; all three must use the same margin.
    const QRectF box = QRectF(rect()).adjusted(m, m, -m, -m);
    const TailBubbleBorder border = borderFor(kind_, style);
    const QPainterPath path = border.outerPath(box);
    const bool spectator = isSpectator(kind_);
    // Both shadows go down before the fill, which covers their inner part, and the outline comes
    // last so that the fill does not hide its inner half.
    drawSoftShadow(p, path, fixedRole(ThemeToken::shadow, 51 / 255.), u(10), QPointF(0, u(4)));
    drawSoftShadow(p, path, alpha(spectator ? kGold : styleSecondaryTextColor(style), 0.3), u(14));
    p.fillPath(path, spectator ? alpha(kDarkBrown, 0.98) : styleCardColor(0.98, style));
    border.paint(p, box);
}

// The holder is a child of its anchor and is destroyed with it. The initial message counts as
// already seen, so opening a page does not pop up an old chat line.
BubbleHolder::BubbleHolder(QWidget* anchor, BubbleAnchor kind, const std::optional<RoomChatMessage>& initial)
    : QObject(anchor), anchor_(anchor), kind_(kind), clock_(viewClockOf(anchor)), last_(initial),
      animation_(new QVariantAnimation(this)) {
    anchor->installEventFilter(this);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        value_ = v.toReal();
        if (auto* layer = static_cast<BubbleLayer*>(overlay_.data())) layer->setValue(value_);
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        // This signal also ends the opening run, where the value is 1 and the bubble must stay.
        if (value_ <= 0) removeOverlay();
    });
}

BubbleHolder::~BubbleHolder() {
    // The layer's parent is the window and not this holder, so it would outlive the holder if it
    // were not deleted here.
    if (overlay_) delete overlay_.data();
}

void BubbleHolder::setLastMessage(const std::optional<RoomChatMessage>& message) {
    const std::optional<RoomChatMessage> previous = last_;
    // Stored even when empty: after an empty value, the next message shows whatever its timestamp.
    last_ = message;
    if (bubbleShowsMessage(previous, message)) present(*message);
}

// Only hides or shows the layer. The bubble's timeout keeps running, and if the bubble is still
// open when allowed again, it reappears in place.
void BubbleHolder::setAllowed(bool allowed) {
    allowed_ = allowed;
    reposition();
}

// Null while no bubble exists.
ChatBubbleCard* BubbleHolder::card() const {
    return overlay_ ? static_cast<BubbleLayer*>(overlay_.data())->card : nullptr;
}

namespace {

// Bubbles belong to the page: a sheet or popup opened over it (the room chat
// itself, a menu) stays above them and its veil dims them.
void raiseUnderModals(QWidget* bubble) {
    // Raised above everything first, then put below a visible modal layer if there is one. Qt
    // keeps children in stacking order, so the first modal found is the lowest and the bubble ends
    // up under all of them.
    bubble->raise();
    QWidget* parent = bubble->parentWidget();
    if (!parent) return;
    for (QObject* o : parent->children())
        if (auto* layer = qobject_cast<ModalLayer*>(o); layer && layer->isVisible()) {
            bubble->stackUnder(layer);
            return;
        }
}

}  // namespace

void BubbleHolder::present(const RoomChatMessage& message) {
    shown_ = message;
    // Each present() and hide() moves the counter on, so when two messages arrive before the
    // deferred step runs, only the later one builds a bubble.
    const quint64 generation = ++generation_;
    const qint64 stamp = message.timestamp;
    clock_->after(0, this, [this, generation] {
        if (!anchor_ || generation != generation_ || !shown_) return;
        QWidget* top = anchor_->window();
        // A bubble needs a window around the anchor to sit on; an anchor that is its own window
        // gets none.
        if (!top || top == anchor_) return;
        // A bubble still open is replaced at once, without its closing animation.
        if (overlay_) delete overlay_.data();
        auto* layer = new BubbleLayer(top, kind_);
        const std::function<void()> close = [this] { hide(); };
        const std::function<void()> tapped = [this] {
            // The callback is picked before hide() and run after it, so the bubble is already
            // closing when the chat opens. A tap on a spectator bubble only closes it.
            const std::function<void()> open = isSpectator(kind_) ? std::function<void()>() : onOpenChat_;
            hide();
            if (open) open();
        };
        layer->card = new ChatBubbleCard(kind_, *shown_, languageCode(anchor_), close, tapped, layer);
        // The size has to be set before reposition(), which works out the bubble's place from it.
        layer->resize(layer->card->size());
        overlay_ = layer;
        // Reset because the replaced bubble may have left the value at 1, and then the new one
        // would have no distance to animate.
        value_ = 0;
        layer->setValue(0);
        reposition();
        animateTo(1);
    });
    // The timestamp ties the timeout to its own message: if another replaces it after 8 seconds,
    // the first timer finds a different stamp and leaves the newer bubble its full time.
    clock_->after(10000, this, [this, stamp] {
        if (anchor_ && shown_ && shown_->timestamp == stamp) hide();
    });
}

void BubbleHolder::hide() {
    // Clearing the message disarms the pending timeout, and the new generation cancels a bubble
    // that has not been built yet.
    shown_.reset();
    ++generation_;
    if (!overlay_) return;
    animateTo(0);
}

void BubbleHolder::animateTo(qreal target) {
    animation_->stop();
    // The time is in proportion to the distance left: closing from 0.4 asks for 120 ms, a full run
    // for 300.
    const int ms = clock_->animationMs(int(300 * std::abs(target - value_)));
    // With no time to animate, the end state is set directly, including the removal that the
    // finished signal would otherwise trigger.
    if (ms <= 0) {
        value_ = target;
        if (auto* layer = static_cast<BubbleLayer*>(overlay_.data())) layer->setValue(value_);
        if (value_ <= 0) removeOverlay();
        return;
    }
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->setDuration(ms);
    animation_->start();
}

void BubbleHolder::removeOverlay() {
    if (overlay_) {
        QWidget* layer = overlay_;
        // The pointer is cleared first, so nothing reaches the layer while it waits for deletion.
        // Deletion is deferred because this can run inside a click on the layer's own card, and
        // deleting it there would destroy the widget that is handling the event.
        overlay_ = nullptr;
        layer->hide();
        layer->deleteLater();
    }
    value_ = 0;
}

void BubbleHolder::reposition() {
    if (!overlay_ || !anchor_) return;
    QWidget* top = overlay_->parentWidget();
    const bool visible = allowed_ && anchor_->isVisible() && top;
    if (!visible) {
        overlay_->hide();
        return;
    }
    const QRectF anchorRect(anchor_->mapTo(top, QPoint(0, 0)), anchor_->size());
    const qreal m = glowMargin();
    // Positions are worked out for the visible box, so the glow is taken off here and added back
    // by the offset in move().
    const QSizeF box = QSizeF(overlay_->size()) - QSizeF(2 * m, 2 * m);
    const QRect lane = lane_ ? lane_() : QRect();
    QRectF r = lane.isEmpty() ? bubbleGeometry(kind_, anchorRect, box, u(1)) : bubbleInLane(kind_, lane, box, u(1));
    // The placing callback can adjust the result only when a lane is in use; the anchor-based
    // position is final.
    if (!lane.isEmpty() && place_) r = place_(r);
    overlay_->move(int(r.left() - m), int(r.top() - m));
    overlay_->show();
    // Done on every move, so a modal opened since the last one is respected too.
    raiseUnderModals(overlay_);
}

bool BubbleHolder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == anchor_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            reposition();
            break;
        default: break;
        }
    }
    // The events are only observed; returning false lets the anchor handle them as usual.
    return false;
}

AnimatedStatChip::AnimatedStatChip(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), bubble_(new BubbleHolder(this, BubbleAnchor::spectatorChip,
                                                                            params_.lastMessage)) {
    setObjectName(QStringLiteral("spectatorChip"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    bubble_->setAllowed(isDrawn());
    updateGeometry();
    // Measured at the screen's scale: a window of another size asks for its new width.
    if (ProviderContainer* c = defaultContainer())
        c->listen(screenScaleProvider, this, [this](const auto&) { updateGeometry(); });
}

void AnimatedStatChip::setParams(Params params) {
    // Copied out before params is moved from below.
    const std::optional<RoomChatMessage> message = params.lastMessage;
    const bool sameCount = params_.count == params.count;
    params_ = std::move(params);
    if (!sameCount) bubble_->setAllowed(isDrawn());
    // Comes before the early return, because a new message can arrive while the count stays the
    // same.
    bubble_->setLastMessage(message);
    // The page passes the same count with every clock tick: no new layout or paint then.
    if (sameCount) return;
    updateGeometry();
    update();
}

void AnimatedStatChip::tap() {
    if (isDrawn() && params_.onTap) params_.onTap();
}

void AnimatedStatChip::mouseReleaseEvent(QMouseEvent* event) {
    if (isTapInside(this, event)) tap();
}

QSize AnimatedStatChip::sizeHint() const {
    // An undrawn chip asks for no room in its layout.
    if (!isDrawn()) return QSize(0, 0);
    const qreal textW = QFontMetricsF(textFont(u(26), QFont::Bold)).horizontalAdvance(QString::number(params_.count));
    // Left padding, icon, gap, number and right padding: 74 units plus the number's width.
    return QSize(int(u(16) + u(32) + u(8) + textW + u(18)), int(u(56)));
}

void AnimatedStatChip::paintEvent(QPaintEvent*) {
    if (!isDrawn()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the path, so half its width falls outside; the 1-unit inset keeps
    // it within the widget.
    const QRectF box = QRectF(rect()).adjusted(u(1), u(1), -u(1), -u(1));
    QPainterPath path;
    path.addRoundedRect(box, u(14), u(14));
    p.fillPath(path, alpha(kGold, 0.1));
    p.setPen(QPen(alpha(kGold, 0.3), std::max<qreal>(1, u(1.5))));
    p.drawPath(path);
    // The gold reads on the dark page; on the light one its deep shade.
    const QColor ink = AppColors::of(this).isDark() ? kGold : sheetLook(false).accentInk;
    drawIcon(p, QRectF(box.left() + u(14), box.center().y() - u(16), u(32), u(32)), MaterialIcon::visibility, ink);
    p.setPen(ink);
    p.setFont(textFont(u(26), QFont::Bold));
    // The number starts after the icon's own offset, its width and a gap: 14 + 32 + 8 = 54 units
    // into the box.
    p.drawText(box.adjusted(u(14 + 32 + 8), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::number(params_.count));
}

}  // namespace pelvaro

#include "moc_chat_bubbles.cpp"
