#pragma once

// The panel of one seat of an online game: avatar with its status overlays,
// name and rating, the running clock with its warnings and the per-move
// timer, and on the own panel the chat buttons and the in-game menu. It keeps
// only its own count of the clock; everything else comes from its inputs.

#include "core/visual_style.h"
#include "online/room_models.h"
#include "shared/widgets/animated_text.h"
#include "shared/widgets/prepared_art.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

class QPainter;

namespace pelvaro {

class BubbleHolder;
class InGameMenu;
class ViewClock;

struct PlayerPanelParams {
    std::optional<RoomPlayer> player;
    bool isDisconnected = false;
    bool isOpponent = false;
    bool isActive = false;
    qint64 timeMs = 0;
    std::optional<qint64> moveTimeRemainingMs;
    qint64 moveTimeLimitMs = 0;
    bool isClockRunning = false;
    std::optional<QString> networkStatus;
    std::optional<qint64> forfeitAt;
    std::optional<RoomChatMessage> lastMessage;
    std::function<void()> onOpenChat;
    std::function<void()> onOpenQuickChat;
    bool isPlaying = false;
    int unreadCount = 0;
    std::function<void()> onResign;
    std::function<void()> onOfferDraw;
    std::function<void()> onShareGame;
    std::function<void()> onTapPlayer;
};

// The clock box's colours for a shown time.
struct ClockLook {
    QColor text;
    bool lowTimeIcon = false;
    QColor lowTimeIconColor;
    QColor fill;
    QColor border;
};

// A ring counting down to a disconnected player's forfeit, over the landed countdown.
class ForfeitCountdown : public CountdownPulse {
    Q_OBJECT
public:
    ForfeitCountdown(qint64 forfeitAt, std::shared_ptr<ViewClock> clock, QWidget* parent = nullptr);
    QColor ringColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The pulsing weak-connection mark.
class NetworkQualityIndicator : public QWidget {
    Q_OBJECT
public:
    NetworkQualityIndicator(QString status, QWidget* parent = nullptr);
    void setStatus(const QString& status);
    QString status() const { return status_; }
    QColor iconColor() const;
    qreal pulseOpacity() const { return pulse_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString status_;
    qreal pulse_ = 1.0;
    QVariantAnimation* animation_;
};

class PlayerPanel : public QWidget {
    Q_OBJECT
public:
    explicit PlayerPanel(PlayerPanelParams params, QWidget* parent = nullptr);
    ~PlayerPanel() override;

    // The page's rebuild with fresh values.
    void setParams(PlayerPanelParams params);
    const PlayerPanelParams& params() const { return params_; }

    static QString formatClock(qint64 ms);
    static QString formatMoveTime(qint64 ms);
    static ClockLook clockLook(bool ticking, qint64 displayedMs, AppVisualStyle style);
    static QColor moveTimeColor(bool ticking, qint64 valueMs, AppVisualStyle style);
    // None for 0 (no badge), the count for 1 to 9, "9+" from 10 on.
    static std::optional<QString> unreadBadgeText(int count);
    // Orange while more than 14 seconds are left, red from 14 down.
    static QColor forfeitColor(int secondsLeft);
    // Red for "red", orange for any other status.
    static QColor networkColor(const QString& status);

    qint64 displayedMs() const { return displayedMs_; }
    bool isTicking() const { return params_.isActive && params_.isClockRunning; }
    bool isPulseRunning() const { return pulseRunning_; }
    qreal pulseValue() const { return pulse_; }
    bool showsLowTimeIcon() const;
    bool showsMoveTimer() const;
    QString clockText() const { return formatClock(displayedMs_); }

    // Parts, for the page and the tests.
    QWidget* avatar() const { return avatar_; }
    QWidget* nameArea() const { return nameArea_; }
    QWidget* clockBox() const { return clockBox_; }
    QWidget* quickChatButton() const { return quickChat_; }
    QWidget* chatButton() const { return chat_; }
    InGameMenu* menu() const { return menu_; }
    ForfeitCountdown* forfeitCountdown() const { return forfeit_; }
    NetworkQualityIndicator* networkIndicator() const { return network_; }
    BubbleHolder* bubble() const { return bubble_; }
    bool showsFlagCard() const;
    QString flagAsset() const;
    QString displayName() const;

    QSize sizeHint() const override;

    // Paints what lies behind the panel (`painter` on the panel's own
    // coordinates), when the page can: rendering the window for the card's
    // backdrop first lays out every widget of the window not yet shown.
    using GroundPainter = std::function<void(QPainter& painter, const QWidget* panel)>;
    // `groundKey` names what the painter draws behind a panel: the cards of
    // panels made anew (the page visited again) are then painted once.
    using GroundKey = std::function<QString(const QWidget* panel)>;
    void setGroundPainter(GroundPainter painter, GroundKey groundKey = {}) {
        groundPainter_ = std::move(painter);
        groundKey_ = std::move(groundKey);
    }
    // Starts the card of the size the panel now has on a worker, so its
    // first paint takes it rather than blurring the page's ground itself. A
    // page laid out before it is shown calls it: hidden panels get no resize.
    void prepareCard();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    struct CardRequest;
    // Takes the card of the present state (made ahead, else made now); true
    // when the ground its texts stand on changed.
    bool takeCard();
    CardRequest cardRequest() const;
    QImage paintedGround() const;
    // Every part without `previous`, else those whose inputs differ from it.
    void rebuildParts(const PlayerPanelParams* previous);
    void startClock();
    void clockStep(quint64 loop);
    void setPulse(bool running);

    PlayerPanelParams params_;
    std::shared_ptr<ViewClock> clock_;
    qint64 displayedMs_ = 0;
    std::optional<qint64> previousTick_;
    quint64 loop_ = 0;
    bool pulseRunning_ = false;
    qreal pulse_ = 0.4;
    qreal lowIconOpacity_ = 1.0;
    bool lowIconWasShown_ = false;
    QVariantAnimation* pulseAnimation_;
    QVariantAnimation* lowIconFade_;
    QWidget* avatar_ = nullptr;
    QWidget* nameArea_ = nullptr;
    QWidget* clockBox_ = nullptr;
    QWidget* quickChat_ = nullptr;
    QWidget* chat_ = nullptr;
    InGameMenu* menu_ = nullptr;
    QPointer<ForfeitCountdown> forfeit_;
    QPointer<NetworkQualityIndicator> network_;
    BubbleHolder* bubble_ = nullptr;
    // The card of each turn state (waiting, to move), so that a move only
    // swaps them: building one renders and blurs the page behind.
    struct Card {
        QString key;
        QPixmap pixmap;
        QColor ground;
    };
    Card cards_[2];
    GroundPainter groundPainter_;
    GroundKey groundKey_;
    PreparedArt cardArt_;
    // The card's mean colour where its texts stand (it lets the page show
    // through), so the texts can keep their contrast on it.
    QColor cardGround_;
    QString lookKey_;
    friend class PanelAvatarView;
    friend class PanelClockView;
    friend class PanelNameView;
};

}  // namespace pelvaro
