#pragma once

// The room chat sheet of an online game: the whole conversation as bubbles,
// the viewer chip, and the free-text input. Driven only by its inputs; the
// page hands it the messages and room facts whenever the game state changes.

#include "core/provider_container.h"
#include "online/room_models.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

namespace pelvaro {

// A chat timestamp (epoch milliseconds) as local "HH:mm".
QString chatTimeText(qint64 timestampMs);
// The avatar's letters: the initials of every letter avatar, "?" for an empty name.
QString chatAvatarInitial(const QString& username);

// The room facts the panel reads of the game state.
struct ChatRoomInfo {
    int spectatorCount = 0;
    std::optional<QString> roomId;
    std::optional<QString> gameId;
    bool operator==(const ChatRoomInfo&) const = default;
};

// The eye and the number of viewers; takes no space below one viewer.
class ViewerChip : public QWidget {
    Q_OBJECT
public:
    explicit ViewerChip(QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return count_; }
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    void setDarkLook(bool dark);
    QSize sizeHint() const override;
    // Never narrower than its count: a crowded row squeezes its neighbours instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int count_ = 0;
    bool dark_ = true;
    std::function<void()> onTap_;
};

class ChatMessageBubble : public QWidget {
    Q_OBJECT
public:
    // `onReport` runs when the Report pill is chosen; `onAvatarTap` on a tap of the avatar.
    ChatMessageBubble(const RoomChatMessage& message, bool isMine, const QString& languageCode,
                      std::function<void(const RoomChatMessage&)> onReport,
                      std::function<void(const RoomChatMessage&)> onAvatarTap, QWidget* parent = nullptr);

    const RoomChatMessage& message() const { return message_; }
    bool isMine() const { return isMine_; }
    bool showReport() const { return showReport_; }
    // A tap on the bubble (others' messages flip the Report pill).
    void tapBubble();
    void tapReport();
    void tapAvatar();
    QWidget* bubble() const { return bubble_; }
    QWidget* reportPill() const { return reportPill_; }
    QWidget* avatar() const { return avatar_; }
    // The shown text: the phrase, the plain text, or empty for a sticker.
    QString contentText() const;
    QString timeText() const;
    QWidget* sticker() const { return sticker_; }

private:
    RoomChatMessage message_;
    bool isMine_;
    bool showReport_ = false;
    std::function<void(const RoomChatMessage&)> onReport_;
    std::function<void(const RoomChatMessage&)> onAvatarTap_;
    QWidget* bubble_ = nullptr;
    QWidget* reportPill_ = nullptr;
    QWidget* avatar_ = nullptr;
    QWidget* sticker_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* time_ = nullptr;
};

class InGameChatPanel : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QList<RoomChatMessage> messages;
        QString myUserId;
        // The player card a tapped name opens starts on this game's tab.
        std::optional<GameKind> gameKind;
        std::function<void(const QString&)> onSend;
        std::function<void()> onClose;
        // With its own header row (icon, title, viewer chip, close); a sheet
        // that has a header takes the icon and the chip into it instead.
        bool ownHeader = true;
    };
    explicit InGameChatPanel(Params params, QWidget* parent = nullptr);

    // A rebuild with the current list: a longer list scrolls to its end.
    void setMessages(const QList<RoomChatMessage>& messages);
    void setRoomInfo(const ChatRoomInfo& info);
    // What a tap on the viewer chip opens; the viewers dialog unless replaced.
    void setOnShowSpectators(std::function<void(QWidget*, const QString&)> show) { showSpectators_ = std::move(show); }

    void send();
    QLineEdit* input() const { return input_; }
    QWidget* sendButton() const { return sendButton_; }
    ViewerChip* viewerChip() const { return chip_; }
    QWidget* leadingIcon() const { return icon_; }
    QWidget* closeButton() const { return close_; }
    QScrollArea* list() const { return scroll_; }
    QList<ChatMessageBubble*> bubbles() const { return bubbles_; }
    bool showsEmptyState() const;
    QWidget* emptyState() const { return empty_; }

    QSize sizeHint() const override;
    // Texts in the language in force; the rows are built again.
    void retranslate();
    // The sheet's dark wood or its light parchment; it follows the theme of
    // the window it is shown in by itself.
    void setDarkLook(bool dark);
    bool isDarkLook() const { return dark_; }

private:
    void appendRow(const RoomChatMessage& message);
    void rebuild();
    void scrollToEndSoon();
    // Puts the list back where it stood before its rows were built again, once they are laid out.
    void restorePlace();
    void report(const RoomChatMessage& message);

    Params params_;
    ChatRoomInfo room_;
    QString language_;
    std::function<void(QWidget*, const QString&)> showSpectators_;
    QWidget* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    ViewerChip* chip_ = nullptr;
    QWidget* close_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowLayout_ = nullptr;
    QList<ChatMessageBubble*> bubbles_;
    QLineEdit* input_ = nullptr;
    QWidget* sendButton_ = nullptr;
    QVariantAnimation* scroll_animation_ = nullptr;
    QLabel* emptyBadge_ = nullptr;
    bool dark_ = true;
    qreal rowsScale_ = 0;  // the scale the rows were built at
    // Where the list stood before its rows were built again, until it stands there again.
    struct Place {
        bool pending = false;
        bool atEnd = false;
        int row = -1;
        int offset = 0;
    };
    Place place_;
};

// Opens the room chat as a slide-up sheet (at most 60 % of the window high)
// over the online game controller's state: it follows the state live, sends
// through the controller and clears the unread count on opening, on the close
// button and once it has closed.
InGameChatPanel* showInGameChatSheet(ProviderContainer& container, QWidget* context, const QString& myUserId,
                                     std::optional<GameKind> gameKind = std::nullopt);

}  // namespace pelvaro
