#pragma once

#include "devserver/auth_module.h"
#include "devserver/dev_server.h"

#include <QHash>
#include <QSet>
#include <QStringList>

class QTimer;
class QWebSocket;

namespace devserver {

// Friends, friend requests, blocks, the social counters, online notices and
// invitations to play, over the signed-in users of AuthModule.
class SocialModule : public QObject {
    Q_OBJECT
public:
    explicit SocialModule(DevServer& server);
    ~SocialModule() override;

    struct Request {
        QString id;
        QString from;
        QString to;
        QString status = "pending";  // pending, accepted, declined, cancelled
        qint64 atMs = 0;
    };
    struct Invite {
        QString id;
        QString from;
        QString to;
        int gameType = 2;
        int timeMode = 2;
        qint64 baseMs = 300000;
        qint64 bonusMs = 0;
        QString status = "pending";  // pending, accepted, declined, cancelled, expired
        QString roomId;
    };

    void makeFriends(const QString& a, const QString& b);
    bool areFriends(const QString& a, const QString& b) const;
    void block(const QString& blocker, const QString& blocked) { blocks_.insert(blocker + "|" + blocked); }
    QString addRequest(const QString& from, const QString& to);
    std::optional<Request> request(const QString& id) const;
    QList<Request> requests() const { return requests_; }
    std::optional<Invite> invite(const QString& id) const;
    QList<Invite> invites() const { return invites_; }
    // One row of "/api/chat/conversations" for this user.
    void addConversation(const QString& userId, const Json& row) { conversations_[userId].append(row); }
    void setUnreadMessages(const QString& userId, int n) { unreadMessages_[userId] = n; }
    void setUnreadNotifications(const QString& userId, int n) { unreadNotifications_[userId] = n; }
    // Sends the user's counters as an "info" notification.
    void pushCounters(const QString& userId);
    void setInviteTtlMs(int ms) { inviteTtlMs_ = ms; }
    // Each listed e-mail's user becomes a friend of every user who signs in (make run).
    void setSeedFriends(const QStringList& emails) { seedFriends_ = emails; }
    // The profile's "friend_status" of `other` for `viewer`: none, friend,
    // request_sent, request_received, blocked (by the viewer) or blocked_by_user.
    QString profileStatus(const QString& viewer, const QString& other) const;

    // Fault scripts for notifications by their kind ("friend_request_received", "game_invite_accepted", …).
    void dropNext(const QString& kind, int n = 1) { drop_[kind] += n; }
    void doubleNext(const QString& kind) { double_.insert(kind); }
    void delayNext(const QString& kind, int ms) { delay_[kind] = ms; }
    // The next notice of that kind carries metadata[key] as a number.
    void mistypeNext(const QString& kind, const QString& key) { mistype_[kind] = key; }
    void acceptWithoutRoomIdNext() { noRoomId_ = true; }
    // The next invite cancel is refused ({"success": false}) and changes nothing.
    void refuseNextCancel() { refuseCancel_ = true; }

    // ---- direct chat ----------------------------------------------------
    // Stores and delivers one message as "message_send" would (no checks).
    Json postChat(const QString& from, const QString& to, const QString& text, const QString& type = "text");
    QList<Json> chatOf(const QString& key) const { return chats_.value(key); }
    int unreadChatsOf(const QString& userId) const;
    // A "system_announcement" notification to everyone connected and a SYSTEM_ADMIN message to each.
    void announce(const QString& title, const QString& message);
    QList<Json> reports() const { return reports_; }
    // Scripts of the chat.
    void failNextAck() { chatFaults_.failAck = true; }
    void ackTwiceNext() { chatFaults_.ackTwice = true; }
    void deliverTwiceNext() { chatFaults_.deliverTwice = true; }
    void mistypeNextMessage() { chatFaults_.mistype = true; }
    void summaryWithoutTotalNext() { chatFaults_.noTotal = true; }
    void closeAtNextSend() { chatFaults_.closeAtSend = true; }
    // What a restart does: message ids are handed out from the first again.
    void restartMessageIds() { nextChatId_ = 1; }

private:
    void chatSend(QWebSocket* client, const Json& message);
    void chatRead(QWebSocket* client, const Json& message, bool upTo);
    void shareGame(QWebSocket* client, const Json& message);
    void sendSummary(const QString& userId);
    HttpReply chatHistory(const RecordedRequest& r);
    HttpReply bulkStatus(const RecordedRequest& r);
    Json conversationRows(const QString& userId) const;
    QHash<QString, QList<Json>> chats_;  // key -> messages, oldest first
    QList<Json> reports_;
    struct {
        bool failAck = false, ackTwice = false, deliverTwice = false, mistype = false, noTotal = false, closeAtSend = false;
    } chatFaults_;
    int nextChatId_ = 1;

    std::optional<AuthModule::User> bearer(const RecordedRequest& r) const;
    HttpReply friends(const RecordedRequest& r);
    HttpReply invites(const RecordedRequest& r);
    Json userRow(const QString& viewer, const QString& userId) const;
    Json friendRow(const QString& userId) const;
    Json requestRow(const Request& q) const;
    QString relationship(const QString& viewer, const QString& other, QString* requestId) const;
    QString nameOf(const QString& userId) const;
    bool online(const QString& userId) const;
    QStringList friendsOf(const QString& userId) const;
    void notify(const QString& userId, const QString& type, const QString& kind, Json metadata,
                const QString& title = {}, const QString& message = {});
    void friendNotice(const QString& to, const QString& kind, const QString& from);
    void expire(const QString& inviteId);
    Invite* findInvite(const QString& id);
    Json counters(const QString& userId) const;

    DevServer& server_;
    QList<Request> requests_;
    QSet<QString> friendships_;  // "a|b" with a < b
    QSet<QString> blocks_;       // "blocker|blocked"
    QList<Invite> invites_;
    QHash<QString, QList<Json>> conversations_;
    QHash<QString, int> unreadMessages_;
    QHash<QString, int> unreadNotifications_;
    QStringList seedFriends_;
    int inviteTtlMs_ = 300000;
    int nextId_ = 1;
    QHash<QString, int> drop_;
    QSet<QString> double_;
    QHash<QString, int> delay_;
    QHash<QString, QString> mistype_;
    bool noRoomId_ = false;
    bool refuseCancel_ = false;
};

}  // namespace devserver
