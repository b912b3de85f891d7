#pragma once

#include "devserver/dev_server.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>

namespace devserver {

// Sign-in, registration, password and profile endpoints with an in-memory user
// table and the tokens they hand out. Errors answer {"success": false,
// "code", "message"}.
class AuthModule {
public:
    explicit AuthModule(DevServer& server);

    struct User {
        QString id;
        QString email;
        QString password;
        QString displayName;
        QString country = "VN";
        QString avatarUrl;
        bool isGuest = false;
        bool disabled = false;
        // A guest's: the device it was made on, the one device that signs it in again.
        QString deviceId;
        qint64 createdAtMs = DevServer::nowMs();  // when the account was made
        // The account's handle, as the sign-in reply names it.
        QString username() const { return isGuest ? "guest_" + id.left(8) : email.section('@', 0, 0); }
        // What other players see: the display name, else the handle.
        QString shownName() const { return displayName.isEmpty() ? username() : displayName; }
    };

    // Returns the new user's id.
    QString addUser(const QString& email, const QString& password, const QString& displayName = {});
    std::optional<User> user(const QString& id) const;
    QString userIdForEmail(const QString& email) const;  // empty when unknown
    QList<User> users() const { return users_.values(); }
    int guestCount() const;
    // A disabled account's sign-in answers 403 "ACCOUNT_DISABLED".
    void setDisabled(const QString& userId, bool disabled);
    void setCountry(const QString& userId, const QString& country) {
        if (users_.contains(userId)) users_[userId].country = country;
    }
    void setAvatar(const QString& userId, const QString& avatarUrl) {
        if (users_.contains(userId)) users_[userId].avatarUrl = avatarUrl;
    }
    // Ratings by game type and time mode id (1200 until set). The sign-in
    // profile reports Xiangqi and the hidden variant in blitz and every rating
    // set, each as {"gameTypeId", "game_type", "timeTypeId", "time_type",
    // "eloRating", "skillLevel"}.
    int rating(const QString& userId, int gameType, int timeMode) const;
    // The profile the sign-in reply carries (ratings under "eloRatings").
    Json profileOf(const User& user) const;
    void setRating(const QString& userId, int gameType, int timeMode, int elo);
    // The configuration object sent with every sign-in reply; null sends none.
    void setClientConfig(const Json& config) { clientConfig_ = config; }
    // The user an access token belongs to, or none.
    std::optional<User> userForToken(const QString& accessToken) const;
    // A fresh token pair for the user with that id (for tests that skip the sign-in).
    QString issueToken(const QString& userId);
    void revokeAll() { tokens_.clear(); }
    // The server stops accepting every access and refresh token of that user
    // (an expired or revoked session); sockets already open stay open (see
    // WsModule::rejectUser). Returns how many access tokens went.
    int invalidateTokensOf(const QString& userId);
    // A password changed elsewhere: a saved one no longer signs in.
    void setPassword(const QString& userId, const QString& password) {
        if (users_.contains(userId)) users_[userId].password = password;
    }
    // Lookups of a token that invalidateTokensOf took away (each one refused).
    int invalidatedTokenRefusals() const { return invalidatedRefusals_; }
    // Access tokens handed out to that user and still accepted.
    QStringList tokensOf(const QString& userId) const;
    // Refresh tokens handed out and not revoked by "/api/auth/logout".
    bool refreshTokenActive(const QString& refreshToken) const { return refreshTokens_.contains(refreshToken); }
    QStringList revokedRefreshTokens() const { return revoked_; }
    // The 6-digit code "/api/auth/forgot-password" sent to that address; empty when none.
    QString passwordResetCode(const QString& email) const { return resetCodes_.value(email.toLower()); }
    // PATCH "/api/users/profile" answers without its "profile" object while set.
    void setProfileReplyWithoutProfile(bool on) { replyWithoutProfile_ = on; }

private:
    HttpReply login(const RecordedRequest& request);
    HttpReply registerUser(const RecordedRequest& request);
    HttpReply forgotPassword(const RecordedRequest& request);
    HttpReply resetPassword(const RecordedRequest& request);
    HttpReply changePassword(const RecordedRequest& request);
    HttpReply updateProfile(const RecordedRequest& request);
    HttpReply logout(const RecordedRequest& request);
    HttpReply deleteFcmToken(const RecordedRequest& request);
    std::optional<User> bearerUser(const RecordedRequest& request) const;
    Json signInReply(const User& user);
    Json ratingOf(int gameType, int timeMode, int elo) const;

    DevServer& server_;
    QHash<QString, User> users_;             // by id
    QHash<QString, QString> tokens_;         // access token -> user id
    QHash<QString, QString> refreshTokens_;  // refresh token -> user id
    QSet<QString> invalidated_;              // access tokens invalidateTokensOf took
    mutable int invalidatedRefusals_ = 0;
    QStringList revoked_;
    QHash<QString, QString> resetCodes_;                  // lower-case e-mail -> code
    QHash<QString, QMap<QPair<int, int>, int>> ratings_;  // user id -> (game type, time mode) -> elo
    Json clientConfig_;
    bool replyWithoutProfile_ = false;
};

}  // namespace devserver
