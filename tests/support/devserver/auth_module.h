#pragma once

#include "devserver/dev_server.h"

#include <QHash>
#include <QMap>
#include <QPair>

namespace devserver {

// Sign-in endpoints with an in-memory user table and the tokens they hand out.
class AuthModule {
public:
    explicit AuthModule(DevServer& server);

    struct User {
        QString id;
        QString email;
        QString password;
        QString displayName;
        QString country = "VN";
        bool isGuest = false;
    };

    // Returns the new user's id.
    QString addUser(const QString& email, const QString& password, const QString& displayName = {});
    std::optional<User> user(const QString& id) const;
    QString userIdForEmail(const QString& email) const;  // empty when unknown
    // Ratings by game type and time mode id (1200 until set); the sign-in
    // profile reports them in "eloRatings".
    int rating(const QString& userId, int gameType, int timeMode) const;
    void setRating(const QString& userId, int gameType, int timeMode, int elo);
    // The configuration object sent with every sign-in reply; null sends none.
    void setClientConfig(const Json& config) { clientConfig_ = config; }
    // The user an access token belongs to, or none.
    std::optional<User> userForToken(const QString& accessToken) const;
    // A fresh token pair for the user with that id (for tests that skip the sign-in).
    QString issueToken(const QString& userId);
    void revokeAll() { tokens_.clear(); }

private:
    HttpReply login(const RecordedRequest& request);
    Json signInReply(const User& user);
    Json profileOf(const User& user) const;

    DevServer& server_;
    QHash<QString, User> users_;          // by id
    QHash<QString, QString> tokens_;      // access token -> user id
    QHash<QString, QMap<QPair<int, int>, int>> ratings_;  // user id -> (game type, time mode) -> elo
    Json clientConfig_;
};

}  // namespace devserver
