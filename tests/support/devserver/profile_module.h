#pragma once

#include "devserver/dev_server.h"

#include <QHash>

namespace devserver {

// GET "/api/users/{id}/profile": a player's public profile as the caller sees
// it: dates, the friendship status from the social module, presence (an open
// socket), the current room, blitz ratings and results per rule set.
class ProfileModule {
public:
    explicit ProfileModule(DevServer& server);

    HttpReply profile(const RecordedRequest& r);
    // "last_login" is null until the user's first sign-in (or this call).
    void setLastLogin(const QString& userId, qint64 atMs) { lastLogin_[userId] = atMs; }
    void setCreatedAt(const QString& userId, qint64 atMs) { createdAt_[userId] = atMs; }

private:
    DevServer& server_;
    QHash<QString, qint64> createdAt_;
    QHash<QString, qint64> lastLogin_;
};

}  // namespace devserver
