#pragma once

// The small panel that pops up with a message from another player or a system
// announcement: its controller on the socket, the overlay above every page and
// modal layer, the panel with its reply field, and its header.

#include "core/provider_container.h"
#include "social/friends/chat/chat_models.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVariantAnimation;

namespace pelvaro {

class WsRepo;
class UserAvatar;

class MiniChatPanelController : public QObject {
    Q_OBJECT
public:
    MiniChatPanelController(ProviderContainer& container, WsRepo* ws, QObject* parent = nullptr);
    void handle(const Json& event);

private:
    void onPrivateMessage(const Json& event);
    void onNotification(const Json& event);
    ProviderContainer& container_;
};
extern const Provider<MiniChatPanelController> miniChatPanelControllerProvider;

// Top bar of the panel: handle, profile button, avatar or the system mark, name, close.
class MiniChatHeader : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString displayName;
        std::optional<QString> avatarUrl;
        QString senderId;
        std::function<void()> onOpenProfile;  // none for the system sender
        std::function<void()> onClose;
        std::function<void(qreal dy)> onDragUpdate;
        std::function<void(qreal velocity)> onDragEnd;
    };
    explicit MiniChatHeader(Fields fields, QWidget* parent = nullptr);
    void setPartner(const QString& name, const std::optional<QString>& avatarUrl);
    QPushButton* profileButton() const { return profile_; }
    QPushButton* closeButton() const { return close_; }
    QLabel* nameLabel() const { return name_; }
    QWidget* systemMark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    void elide();
    Fields fields_;
    QPushButton* profile_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* name_ = nullptr;
    QWidget* mark_ = nullptr;
    UserAvatar* avatar_ = nullptr;
    bool dragging_ = false;
    qreal lastY_ = 0;
    qint64 lastMs_ = 0;
    qreal velocity_ = 0;
};

class MiniChatPanel : public QWidget {
    Q_OBJECT
public:
    MiniChatPanel(ProviderContainer& container, ChatMessage message, std::function<void()> onClose,
                  QWidget* parent = nullptr);
    const ChatMessage& message() const { return message_; }
    const QString& partnerId() const { return partnerId_; }
    MiniChatHeader* header() const { return header_; }
    QLineEdit* replyField() const { return reply_; }
    qreal dragOffset() const { return offset_; }
    void dragBy(qreal dy);
    void endDrag(qreal velocity);
    void sendReply();
    void openFullChat();
    bool isSystem() const;

signals:
    void offsetChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    ProviderContainer& container_;
    ChatMessage message_;
    std::function<void()> onClose_;
    QString partnerId_;
    MiniChatHeader* header_ = nullptr;
    QLabel* text_ = nullptr;
    QWidget* textBox_ = nullptr;
    QLineEdit* reply_ = nullptr;
    QPushButton* send_ = nullptr;
    qreal offset_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Lies over the whole window, above the pages and every modal layer; it is
// only as large as its panel, so the rest of the window takes the mouse.
class MiniChatOverlay : public QWidget {
    Q_OBJECT
public:
    MiniChatOverlay(ProviderContainer& container, QWidget* window);
    MiniChatPanel* panel() const { return panel_; }
    // Injectable slide-in length (tests: 0).
    static int& slideMs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const std::optional<ChatMessage>& message);
    void place();
    ProviderContainer& container_;
    QPointer<QWidget> window_;
    QPointer<MiniChatPanel> panel_;
    qreal slide_ = 0;  // 1 = one panel height below its place
    QVariantAnimation* anim_ = nullptr;
};

// After the first frame: the mini chat controller, the two counters and the overlay on `window`.
MiniChatOverlay* startDirectChat(ProviderContainer& container, QWidget* window);

}  // namespace pelvaro
