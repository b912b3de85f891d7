#pragma once

#include "core/auto_dispose.h"
#include "core/provider_container.h"
#include "social/groups/group_repository.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace pelvaro {

class WsRepo;

struct GroupChatState {
    QList<GroupMessage> messages;  // oldest first
    bool isLoading = false;
    bool hasMore = true;
    std::optional<QString> nextCursor;
    std::optional<QString> error;
    std::optional<QString> blockedNotice;
};

PELVARO_ENUM(GroupSendOutcome, empty, sent, notConnected)

// One open group chat: history pages over REST merged by id with the live
// "group:message:new" events. It subscribes before asking for the first page
// and again on every reconnect (then rereads the newest page), so nothing
// posted meanwhile is lost.
class GroupChatNotifier : public QObject {
    Q_OBJECT
public:
    // `ensureConnected` makes one connect attempt and calls back when it ended.
    using EnsureConnected = std::function<void(std::function<void()>)>;
    GroupChatNotifier(QString groupId, std::shared_ptr<GroupRepository> repository, WsRepo* ws,
                      EnsureConnected ensureConnected = {}, QObject* parent = nullptr);
    ~GroupChatNotifier() override;

    const QString& groupId() const { return groupId_; }
    const GroupChatState& state() const { return state_; }
    bool isDisposed() const { return disposed_; }

    // Subscribes (when connected) and loads the first page.
    void start();
    void loadMessages(bool older = false, std::function<void()> done = {});
    // done tells whether a connected socket took the text; on notConnected nothing was sent.
    void sendText(const QString& text, std::function<void(GroupSendOutcome)> done = {});
    void clearBlockedNotice();
    // Unsubscribes and drops every later reply; called by the destructor too.
    void dispose();

signals:
    void stateChanged(const pelvaro::GroupChatState& previous, const pelvaro::GroupChatState& next);

private:
    void setState(GroupChatState next);
    void onMessage(const Json& message);
    void onConnected();
    void subscribe();
    void loadPage(bool older, bool refresh, std::function<void()> done);
    static QString historyErrorText(const GroupError& error);

    QString groupId_;
    std::shared_ptr<GroupRepository> repository_;
    QPointer<WsRepo> ws_;
    EnsureConnected ensureConnected_;
    GroupChatState state_;
    bool subscribed_ = false;
    bool disposed_ = false;
    bool refreshPending_ = false;
    bool firstPageDone_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The user's groups, kept for the whole run. A reload keeps the list it holds
// while it runs, so the tab does not blink.
struct GroupsListState {
    bool loading = true;
    std::optional<QList<GroupSummary>> groups;
    std::optional<QString> error;
};

class GroupsListNotifier : public Notifier<GroupsListState> {
public:
    explicit GroupsListNotifier(std::shared_ptr<GroupRepository> repository);
    // Reloads; done runs once the new value is set (never with a failure).
    void refresh(std::function<void()> done = {});
    void updateOnlineCount(const QString& groupId, int count);
    void dispose() override;

private:
    std::shared_ptr<GroupRepository> repository_;
    quint64 generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const NotifierProvider<GroupsListNotifier> groupsListProvider;

// Applies "group:online:update" and "group:list:update" while it lives (the groups tab holds one).
class GroupsLiveUpdater : public QObject {
    Q_OBJECT
public:
    GroupsLiveUpdater(ProviderContainer& container, WsRepo* ws, QObject* parent = nullptr);

private:
    void onMessage(const Json& message);
    ProviderContainer& container_;
};

// How a group chat opened in this container reaches the socket; tests hand in
// their own repository and connect attempt.
struct GroupChatWiring {
    std::function<WsRepo*()> ws;
    GroupChatNotifier::EnsureConnected ensureConnected;
};
extern const Provider<GroupChatWiring> groupChatWiringProvider;

// A new, started notifier for one group.
std::unique_ptr<GroupChatNotifier> openGroupChat(ProviderContainer& container, const QString& groupId);

// One group's chat, shared by the views that hold it (groupChatProvider.hold);
// it unsubscribes and ends with its last holder.
extern const AutoDisposeFamily<Provider<GroupChatNotifier>, QString> groupChatProvider;

}  // namespace pelvaro
