#pragma once

#include "core/provider_container.h"
#include "services/http_client.h"
#include "social/friends/invites.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QPushButton;
class QSlider;
class QTimer;
class QVBoxLayout;

namespace pelvaro {

struct Conversation;
struct FriendListPage;
struct GroupLook;

// The friends screens' result message: a snack bar, gold for success, red for a failure.
void showFriendResultToast(ProviderContainer& container, const QString& message, bool isError = false);

// The direct chat with a player (its own sheet arrives with the chat).
struct DirectChatSheetLauncher {
    std::function<void(QWidget* context, const QString& userId, const QString& name, const QString& avatarUrl)> open;
};
extern const Provider<DirectChatSheetLauncher> showDirectChatSheetProvider;

// The Friends tab of the community: requests, conversations, friends.
class CombinedFriendsTab : public QWidget {
    Q_OBJECT
public:
    CombinedFriendsTab(ProviderContainer& container, QWidget* parent = nullptr);
    void rebuild();
    void addStaleNotice();
    void addRequestTiles();
    QSet<QString> addConversationTiles(const QList<Conversation>* conversations,
                                       const QHash<QString, bool>& online);
    void addFriendTiles(const FriendListPage& friends, const QSet<QString>& peers);
    void reload();
    QPushButton* findFriendsButton() const { return findFriends_; }
    void openChat(const QString& userId, const QString& name, const QString& avatarUrl);
    // How far the list must be pulled down before a release reloads it.
    static constexpr int kPullThreshold = 70;
    QScrollArea* scrollArea() const { return scroll_; }

signals:
    void reloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void acceptRequest(const QString& requestId);
    void declineRequest(const QString& requestId);
    void blockRequester(const QString& requestId);
    void cancelSentRequest(const QString& requestId);
    void openProfile(const QString& userId);
    struct Person {
        QString id;
        QString name;
        std::optional<QString> avatarUrl;
        std::optional<QString> country;
        bool online = false;
    };
    QWidget* tile(const Person& who, const QString& line, const QString& timeText, qint64 unread, const QString& objectName);
    // A centred title over a hint, in place of the list (`name`, `name`Title, `name`Text).
    QWidget* emptyState(const QString& name, const QString& title, const QString& hint);
    // Pull to refresh: a drag down (or a wheel turn up) past the top of the list.
    bool pullEvent(QEvent* event);
    void showPull(int distance);

    ProviderContainer& container_;
    QVBoxLayout* list_;
    QWidget* body_;
    QScrollArea* scroll_;
    QWidget* pullBar_;
    QLabel* pullText_;
    QPushButton* findFriends_;
    std::optional<int> pullStartY_;
    int pullDistance_ = 0;
    int wheelPull_ = 0;
};

// Finds players by e-mail or id and acts on each relationship.
class AddFriendDialog : public QWidget {
    Q_OBJECT
public:
    AddFriendDialog(ProviderContainer& container, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QPushButton* searchButton() const { return search_; }
    const QList<Json>& results() const { return results_; }
    void search();
    void sendRequest(const QString& userId);
    void cancelRequest(const QString& userId);
    void unblock(const QString& userId);
    static QString searchFailureText(const QString& failure);
    static QString sendFailureText(const QString& failure);
    static QString cancelFailureText(const QString& failure);

signals:
    void finished();

private:
    void showResults();
    void close();

    ProviderContainer& container_;
    QLineEdit* field_;
    QPushButton* search_;
    QVBoxLayout* rows_;
    QList<Json> results_;
    bool searching_ = false;
    bool searched_ = false;
};
void showAddFriendDialog(ProviderContainer& container, QWidget* host);

// The state of one invite dialog that outlives it: the invitation sent and its waiting panel.
class InviteSession : public QObject {
    Q_OBJECT
public:
    InviteSession(ProviderContainer& container, QString userId, QString displayName, QObject* parent = nullptr);
    InviteChoice choice;
    std::optional<QString> pendingInviteId;
    bool panelOpen = false;
    bool sending = false;
    QPointer<QWidget> dialog;
    QPointer<QWidget> waiting;
    QString userId, displayName;
    // Injectable: the countdown's clock and the panel's lifetime.
    std::function<qint64()> nowMs;
    qint64 lifetimeMs = 300000;
    int resultDelayMs = 300;

    void send();
    void showWaitingContent(const QString& inviteId);
    void cancelInvite();
    void onInviteEvent(const QString& inviteId, const QString& event, const Json& metadata);

private:
    void closeWaiting();
    ProviderContainer& container_;
};

// The invite-to-play dialog over `host`; its session is registered for the answers.
std::shared_ptr<InviteSession> showInviteDialog(ProviderContainer& container, QWidget* host, const QString& userId,
                                                const QString& displayName);

// The waiting panel's content: the line, the countdown and the cancel button.
class WaitingContent : public QWidget {
    Q_OBJECT
public:
    WaitingContent(const QString& name, qint64 deadlineMs, std::function<qint64()> nowMs, QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* countdown() const { return countdown_; }
    void tick();

private:
    qint64 deadlineMs_;
    std::function<qint64()> nowMs_;
    QLabel* countdown_;
    QPushButton* cancel_;
    QTimer* timer_;
};

}  // namespace pelvaro

namespace pelvaro {
// Puts the Friends tab into the community hub and gives the social notices their host.
void installFriends(ProviderContainer& container, std::function<QWidget*()> host);
}  // namespace pelvaro
