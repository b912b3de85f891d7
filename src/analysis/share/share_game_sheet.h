#pragma once

// The sheet that shares an online game with friends and groups over the
// WebSocket, or as a web link: tabs Groups, Friends and External Share. Both
// lists load when it opens (groups first, neither awaited); what arrives
// after it closed is dropped. A share is sent only over an open connection.

#include "core/json_reader.h"
#include "core/provider_container.h"
#include "shell/neighbour_dialogs.h"

#include <QFrame>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace pelvaro {

// One friend as the sheet lists it.
struct ShareFriend {
    QString userId;
    QString username;
    std::optional<QString> avatarUrl;
    bool online = false;  // only the boolean true counts
};

// The friends under "data" → "friends" of the reply (none: an empty list).
// The id is "user_id", else the friends list's "friend_id"; the name
// "username", else "display_name", else "Unknown".
QList<ShareFriend> shareFriendsFromReply(const Json& body);
// The flat frames, keys in wire order; "game_id" falls back to the room id.
Json shareToFriendFrame(const ShareGameArgs& game, const QString& friendUserId);
Json shareToGroupFrame(const ShareGameArgs& game, const QString& groupId);
// `webHost` + "/game/" + the room id as one encoded path segment; empty without a host.
QString shareGameLink(const QString& webHost, const QString& roomId);
// "🎮 white vs black\nWatch Game: link".
QString shareGameMessage(const ShareGameArgs& game, const QString& link, bool vietnamese);

// One recipient: avatar (picture or icon, online dot), name and second line,
// and Send, or the shared badge once sent. A tap on the row sends too.
class ShareRecipientTile : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::optional<QString> avatarUrl;
        QString title;
        QString subtitle;
        uint fallbackIcon = 0;
        bool isShared = false;
        bool isOnline = false;
        bool busy = false;             // a send is on its way: taps wait
        std::function<void()> onSend;  // absent once shared
    };
    explicit ShareRecipientTile(Params params, QWidget* parent = nullptr);
    const Params& params() const { return params_; }
    QPushButton* sendButton() const { return send_; }
    QLabel* sharedBadge() const { return badge_; }
    QLabel* titleLabel() const { return title_; }
    bool showsOnlineDot() const { return params_.isOnline; }
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Params params_;
    QPushButton* send_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

class ShareGameSheet : public QFrame {
    Q_OBJECT
public:
    enum Tab { groupsTab = 0, friendsTab = 1, externalTab = 2 };

    ShareGameSheet(ProviderContainer& container, ShareGameArgs game, QWidget* parent = nullptr);
    ~ShareGameSheet() override;
    // A slide-up sheet 65 % of the host window high.
    static ShareGameSheet* open(ProviderContainer& container, QWidget* host, ShareGameArgs game);

    const ShareGameArgs& game() const { return game_; }
    bool friendsLoading() const { return friendsLoading_; }
    bool groupsLoading() const { return groupsLoading_; }
    const QList<ShareFriend>& friends() const { return friends_; }
    const QList<ShareGroup>& groups() const { return groups_; }
    const QSet<QString>& sharedTargets() const { return shared_; }
    QString gameLink() const;

    int currentTab() const;
    void selectTab(int tab);
    QList<QPushButton*> tabButtons() const { return tabs_; }
    QList<ShareRecipientTile*> friendTiles() const;
    QList<ShareRecipientTile*> groupTiles() const;
    // The empty texts of the two lists (null while the list has rows or loads).
    QLabel* friendsEmptyText() const;
    QLabel* groupsEmptyText() const;
    QPushButton* copyLinkButton() const { return copy_; }
    QPushButton* shareViaAppsButton() const { return shareApps_; }
    QLabel* linkLabel() const { return link_; }
    QLabel* messageLabel() const { return message_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* gameNamesLabel() const { return names_; }
    QLabel* gameKindLabel() const { return kind_; }
    // The snack bar shown now (null when none).
    QLabel* snackBar() const { return snack_; }
    QString snackText() const;

    void shareToFriend(const QString& userId);
    void shareToGroup(const QString& groupId);
    void copyLink();

    // 65 % of the layer it sits in, whatever its rows would ask for.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadGroups();
    void loadFriends();
    void share(const QString& key, Json frame);
    void rebuildGroups();
    void rebuildFriends();
    void refreshTabs();
    void applyLook();
    void showSnack(const QString& text, const QColor& fill, int ms);
    bool vietnamese() const;
    QWidget* listPage(QVBoxLayout** column);

    ProviderContainer& container_;
    ShareGameArgs game_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool friendsLoading_ = true;
    bool groupsLoading_ = true;
    QList<ShareFriend> friends_;
    QList<ShareGroup> groups_;
    QSet<QString> shared_;
    QSet<QString> sending_;

    QLabel* handle_ = nullptr;
    QLabel* title_ = nullptr;
    QFrame* card_ = nullptr;
    QLabel* king_ = nullptr;
    QFrame* linkBox_ = nullptr;
    QLabel* linkIcon_ = nullptr;
    QLabel* names_ = nullptr;
    QLabel* kind_ = nullptr;
    QList<QPushButton*> tabs_;
    QStackedWidget* pages_ = nullptr;
    QVBoxLayout* groupsColumn_ = nullptr;
    QVBoxLayout* friendsColumn_ = nullptr;
    QPointer<QWidget> groupsContent_;
    QPointer<QWidget> friendsContent_;
    QLabel* link_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* shareApps_ = nullptr;
    QLabel* message_ = nullptr;
    QPointer<QLabel> snack_;
};

// Makes the online game page's share button open this sheet.
void installShareGameSheet(ProviderContainer& container);

}  // namespace pelvaro
