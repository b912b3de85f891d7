#pragma once

#include "devserver/dev_server.h"

#include <QHash>
#include <QSet>
#include <QStringList>

class QTimer;
class QWebSocket;

namespace devserver {

// Groups: REST under "/api/groups" and the "group:" WebSocket events.
// Subscriptions belong to a socket (a new socket has none); members are users.
class GroupModule : public QObject {
    Q_OBJECT
public:
    explicit GroupModule(DevServer& server);
    ~GroupModule() override;

    struct Message {
        QString id;
        QString fromUserId;
        QString username;
        QString avatarUrl;
        QString text;
        QString type = "text";
        qint64 atMs = 0;
    };
    struct Group {
        QString id;
        QString name;
        QString description;
        QString avatarUrl;
        bool country = false;
        QString countryCode;
        int maxMembers = 50;
        bool requireApproval = false;
        QStringList members;  // user ids, join order
        QSet<QString> admins;
        QStringList requests;  // user ids asking to join
        QList<Message> messages;  // oldest first
    };

    // Returns the id; `id` empty makes one.
    QString addGroup(const Group& group);
    std::optional<Group> group(const QString& id) const;
    QStringList groupIds() const { return order_; }
    void addMember(const QString& groupId, const QString& userId, bool admin = false);
    // Stores and broadcasts as a member's "group:message:send" would.
    Message post(const QString& groupId, const QString& userId, const QString& text, const QString& type = "text");
    // Sockets subscribed to a group now.
    int subscriberCount(const QString& groupId) const;
    QStringList subscriptionsOf(QWebSocket* socket) const { return subs_.value(socket).values(); }
    // The JPEG bytes of every accepted picture upload, by group id.
    QList<QPair<QString, QByteArray>> avatarUploads() const { return uploads_; }

    // The development seed: 30 players "p01@dev.local"… (password "dev123"),
    // country groups VN, US, CN, three private groups and 120 VN messages.
    // Every user who signs in later joins its country's group and two private ones.
    void seedCommunity();
    bool seeded() const { return seeded_; }
    // A member of the VN group posts every `ms` (0: never).
    void setChatterMs(int ms);

    // Fault scripts.
    // After the next history reply of that group, `userId` posts `text`.
    void postAfterNextHistoryReply(const QString& groupId, const QString& userId, const QString& text);
    // The next n "group:message:new" meant for that user are not sent.
    void withholdNewMessages(const QString& userId, int n = 1) { withhold_[userId] += n; }
    // The next "group:message:new" goes out twice.
    void duplicateNextEvent() { duplicateNext_ = true; }
    // The next "group:message:new" carries `key` as a number.
    void mistypeNextField(const QString& key) { mistypeKey_ = key; }
    // The next blocked message's notice has no "reason".
    void blockNextWithoutReason() { blockWithoutReason_ = true; }

private:
    HttpReply dispatch(const RecordedRequest& request);
    HttpReply listGroups(const QString& userId);
    HttpReply createGroup(const QString& userId, const RecordedRequest& request);
    HttpReply search(const QString& userId, const RecordedRequest& request);
    HttpReply perGroup(const QString& userId, const RecordedRequest& request, const QStringList& segments);
    Json summaryOf(const Group& g, const QString& userId) const;
    Json messageJson(const Message& m, const QString& groupId) const;
    Json memberJson(const QString& userId, const Group& g) const;
    void onSend(QWebSocket* client, const Json& message);
    void broadcastNew(const QString& groupId, const Message& m);
    void sendOnlineUpdates(const QString& userId);
    void notifyListChanged(const QStringList& userIds);
    int onlineCount(const Group& g) const;
    void ensureSeededUser(const QString& userId);
    QString nameOf(const QString& userId) const;

    DevServer& server_;
    QHash<QString, Group> groups_;
    QStringList order_;
    QHash<QWebSocket*, QSet<QString>> subs_;
    QHash<QString, qint64> lastRead_;  // user|group -> epoch ms of the newest message read
    QList<QPair<QString, QByteArray>> uploads_;
    QHash<QString, QByteArray> avatarFiles_;
    QSet<QString> seededUsers_;
    QHash<QString, QStringList> afterHistory_;  // group id -> [user id, text]
    QHash<QString, int> withhold_;
    QString mistypeKey_;
    QTimer* chatter_ = nullptr;
    int nextId_ = 1;
    int nextMessage_ = 1;
    int chatterIndex_ = 0;
    bool seeded_ = false;
    bool duplicateNext_ = false;
    bool blockWithoutReason_ = false;
};

}  // namespace devserver
