#pragma once

#include "core/provider_container.h"
#include "social/groups/group_chat_state.h"

#include <QHash>

#include <QAbstractScrollArea>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextDocument;

namespace pelvaro {

class GroupAvatar;
class SharedGameCard;

// One piece of a system message: plain text, or a mention of a user.
struct MentionSpan {
    QString text;
    QString userId;  // empty for plain text
    bool operator==(const MentionSpan&) const = default;
};
QList<MentionSpan> mentionSpans(const QString& text);

// Whether message `index` starts a run of one sender (and so shows the
// sender's avatar and name); own and system messages never do.
bool startsSenderRun(const QList<GroupMessage>& messages, int index, const QString& myUserId);
// "09:05" of the message's local time.
QString bubbleTime(const QDateTime& at);
// "ID: 1234abcd... • 12 thành viên" / "… members".
QString groupIdLine(const GroupSummary& group);

struct GroupMenuItem {
    QString value;  // "copy_id", … ; empty for a divider
    QString label;
};
QList<GroupMenuItem> groupMenuItems(const GroupSummary& group, bool requireApproval);

// The message list: rows laid out once per width and painted only where
// visible, so thousands of messages scroll smoothly.
class GroupMessageList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit GroupMessageList(QWidget* parent = nullptr);
    ~GroupMessageList() override;

    void setMessages(const QList<GroupMessage>& messages, bool loading, const QString& myUserId);
    void scrollToLatest();
    bool isAtLatest() const;
    int rowCount() const;
    // Where row i's avatar, mention spans and game card are (viewport coordinates, for taps).
    QRect avatarRect(int row) const;
    QRect bubbleRect(int row) const;
    std::optional<QString> mentionAt(int row, const QPoint& viewportPoint) const;
    // The card a "game_invite" row shows; null for other rows.
    SharedGameCard* gameCard(int row) const;

signals:
    void profileRequested(const QString& userId);
    void sharedGameRequested(const pelvaro::GroupMessage& message);
    void nearStart();
    void atLatestChanged(bool atLatest);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Content y of the view's top (scrolled, or the rows held to the foot).
    int viewOffset() const;
    struct Row;
    void relayout();
    void placeCards();
    SharedGameCard* cardFor(const GroupMessage& message);
    int rowAt(int contentY) const;

    QList<GroupMessage> messages_;
    QString myUserId_;
    bool loading_ = false;
    std::vector<Row> rows_;
    int contentHeight_ = 0;
    int laidOutWidth_ = -1;
    bool wasAtLatest_ = true;
    // One card per shared game while the list lives: each asks for its status once.
    QHash<QString, SharedGameCard*> cards_;
};

// The conversation of one group, in the 80 % sheet the groups tab opens.
class GroupChatScreen : public QWidget {
    Q_OBJECT
public:
    GroupChatScreen(ProviderContainer& container, GroupSummary group, QWidget* parent = nullptr);
    ~GroupChatScreen() override;
    static GroupChatScreen* open(ProviderContainer& container, QWidget* host, const GroupSummary& group);

    GroupChatNotifier& chat() { return *chat_; }
    const GroupSummary& group() const { return group_; }
    GroupMessageList* list() const { return list_; }
    QString idLineText() const;
    QString inputText() const;
    void setInputText(const QString& text);
    bool requireApproval() const { return requireApproval_; }
    std::optional<QString> avatarUrl() const { return avatarUrl_; }

    void send();
    void copyGroupId();
    void openProfile(const QString& userId);
    void openSharedGame(const GroupMessage& message);
    void onMenuAction(const QString& value);
    void changeAvatar();
    void toggleApproval();
    void openJoinRequests();
    void confirmLeave();
    void confirmDelete();
    void showMembersSheet();
    void closeScreen();

private:
    void onChatStateChanged(const GroupChatState& previous, const GroupChatState& next);
    void leaveOrDelete(bool remove);
    void showMenu();
    void applyLook();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ProviderContainer& container_;
    GroupSummary group_;
    EntryHold chatHold_;
    std::shared_ptr<GroupChatNotifier> chat_;
    std::optional<QString> avatarUrl_;
    bool requireApproval_ = false;
    GroupAvatar* avatar_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* idLine_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* members_ = nullptr;
    QPushButton* menu_ = nullptr;
    QLabel* menuDot_ = nullptr;
    GroupMessageList* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* errorStrip_ = nullptr;
    QPlainTextEdit* input_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QPushButton* jump_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelvaro
