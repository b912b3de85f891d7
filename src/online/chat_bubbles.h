#pragma once

// Chat messages shown on the game screen itself: the bubble beside a player
// panel, the spectator chip and the bubble under it. Each bubble is a widget
// on the window's top layer, placed from its anchor and removed with it.

#include "online/room_models.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace pelvaro {

class ViewClock;

// A message is shown when it is given and its timestamp differs from the
// previous message's (or there was none).
bool bubbleShowsMessage(const std::optional<RoomChatMessage>& previous, const std::optional<RoomChatMessage>& next);

// The elastic-out curve of the bubbles (period 0.4).
qreal bubbleCurve(qreal t);

PELVARO_ENUM(BubbleAnchor, ownPanel, opponentPanel, spectatorChip)

// The bubble's rectangle for an anchor at `anchor` (window coordinates) and a
// bubble of `size`; `unit` is pixels per design unit.
QRectF bubbleGeometry(BubbleAnchor kind, const QRectF& anchor, const QSizeF& size, qreal unit);
// The bubble's rectangle inside a lane of free space (window coordinates)
// that the page keeps for it: the own one at the lane's foot, the opponent's
// at its head on the left, the spectators' at its head on the right.
QRectF bubbleInLane(BubbleAnchor kind, const QRectF& lane, const QSizeF& size, qreal unit);

// The content of one bubble: sticker and/or text, then the close button.
class ChatBubbleCard : public QWidget {
    Q_OBJECT
public:
    ChatBubbleCard(BubbleAnchor kind, const RoomChatMessage& message, const QString& languageCode,
                   std::function<void()> onClose, std::function<void()> onTap, QWidget* parent = nullptr);
    BubbleAnchor kind() const { return kind_; }
    const RoomChatMessage& message() const { return message_; }
    // The text as given to the typewriter (or the spectator body); empty for a bare sticker.
    QString text() const { return text_; }
    QWidget* sticker() const { return sticker_; }
    QWidget* closeButton() const { return close_; }
    class TypewriterText* typewriter() const { return typewriter_; }
    void tapBody();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintFrame(QPainter& painter);
    QPixmap frame_;
    BubbleAnchor kind_;
    RoomChatMessage message_;
    QString text_;
    std::function<void()> onClose_;
    std::function<void()> onTap_;
    QWidget* sticker_ = nullptr;
    QWidget* close_ = nullptr;
    class TypewriterText* typewriter_ = nullptr;
};

// The bubble state of one anchor (a panel or the chip): which message shows,
// its 10 s, the grow and shrink animation and the overlay widget.
class BubbleHolder : public QObject {
    Q_OBJECT
public:
    BubbleHolder(QWidget* anchor, BubbleAnchor kind, const std::optional<RoomChatMessage>& initial);
    ~BubbleHolder() override;

    // The update rule: a new message shows after the current frame.
    void setLastMessage(const std::optional<RoomChatMessage>& message);
    void setOnOpenChat(std::function<void()> onOpenChat) { onOpenChat_ = std::move(onOpenChat); }
    // The page's free space for the bubble, so it covers no name, clock or
    // button; an empty rectangle puts it beside its anchor.
    void setLane(std::function<QRect()> lane) { lane_ = std::move(lane); }
    // Moves the bubble's rectangle in its lane (window coordinates) off what
    // it must not cover, such as the pieces of the board it stands on.
    void setPlacement(std::function<QRectF(const QRectF&)> place) { place_ = std::move(place); }
    // False hides the bubble's widget without changing its state (the chip with no viewers).
    void setAllowed(bool allowed);
    void hide();

    // The bubble widget on the window's top layer; null when none is up.
    QWidget* overlay() const { return overlay_; }
    ChatBubbleCard* card() const;
    // The animation's raw value: 0 hidden … 1 fully grown.
    qreal value() const { return value_; }
    bool isShowing() const { return overlay_ && value_ > 0; }
    void reposition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(const RoomChatMessage& message);
    void animateTo(qreal target);
    void removeOverlay();

    QPointer<QWidget> anchor_;
    BubbleAnchor kind_;
    std::shared_ptr<ViewClock> clock_;
    std::optional<RoomChatMessage> last_;
    std::optional<RoomChatMessage> shown_;
    std::function<void()> onOpenChat_;
    std::function<QRect()> lane_;
    std::function<QRectF(const QRectF&)> place_;
    QPointer<QWidget> overlay_;
    QVariantAnimation* animation_;
    qreal value_ = 0;
    bool allowed_ = true;
    quint64 generation_ = 0;
};

// The gold eye chip with the number of spectators and the latest spectator
// message under it; draws nothing below one spectator.
class AnimatedStatChip : public QWidget {
    Q_OBJECT
public:
    struct Params {
        int count = 0;
        std::optional<RoomChatMessage> lastMessage;
        std::function<void()> onTap;
    };
    explicit AnimatedStatChip(Params params, QWidget* parent = nullptr);
    void setParams(Params params);
    const Params& params() const { return params_; }
    bool isDrawn() const { return params_.count >= 1; }
    BubbleHolder* bubble() const { return bubble_; }
    void tap();
    QSize sizeHint() const override;
    // Never narrower than its count: a crowded top row squeezes the card instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Params params_;
    BubbleHolder* bubble_;
};

}  // namespace pelvaro
