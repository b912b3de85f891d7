#include "devserver/auth_module.h"

#include <QUuid>

namespace devserver {

namespace {

QString randomHex() { return QUuid::createUuid().toString(QUuid::Id128); }

Json failure(const QString& message) {
    return Json{{"success", false}, {"message", message.toStdString()}};
}

}  // namespace

AuthModule::AuthModule(DevServer& server) : server_(server) {
    clientConfig_ = Json{{"min_app_version", 0},
                         {"ws_ping_interval_game_ms", 3000},
                         {"ws_ping_interval_default_ms", 30000}};
    server_.route("POST", "/api/auth/login", [this](const RecordedRequest& r) { return login(r); });
}

QString AuthModule::addUser(const QString& email, const QString& password, const QString& displayName) {
    User user;
    user.id = randomHex();
    user.email = email;
    user.password = password;
    user.displayName = displayName.isEmpty() ? email.section('@', 0, 0) : displayName;
    users_.insert(user.id, user);
    return user.id;
}

std::optional<AuthModule::User> AuthModule::user(const QString& id) const {
    if (!users_.contains(id)) return std::nullopt;
    return users_.value(id);
}

QString AuthModule::userIdForEmail(const QString& email) const {
    for (const auto& user : users_)
        if (!user.isGuest && user.email.compare(email, Qt::CaseInsensitive) == 0) return user.id;
    return {};
}

int AuthModule::rating(const QString& userId, int gameType, int timeMode) const {
    return ratings_.value(userId).value({gameType, timeMode}, 1200);
}

void AuthModule::setRating(const QString& userId, int gameType, int timeMode, int elo) {
    ratings_[userId][{gameType, timeMode}] = elo;
}

std::optional<AuthModule::User> AuthModule::userForToken(const QString& accessToken) const {
    const auto id = tokens_.value(accessToken);
    if (id.isEmpty() || !users_.contains(id)) return std::nullopt;
    return users_.value(id);
}

QString AuthModule::issueToken(const QString& userId) {
    const QString token = "at_" + randomHex();
    tokens_.insert(token, userId);
    return token;
}

HttpReply AuthModule::login(const RecordedRequest& request) {
    const Json body = request.json();
    if (!body.is_object()) return HttpReply::json(400, failure("Invalid JSON body"));
    const QString email = QString::fromStdString(body.value("email", std::string()));
    const QString password = QString::fromStdString(body.value("password", std::string()));

    if (!email.isEmpty()) {
        for (const auto& user : std::as_const(users_)) {
            if (!user.isGuest && user.email.compare(email, Qt::CaseInsensitive) == 0) {
                if (user.password != password)
                    return HttpReply::json(401, failure("Invalid email or password"));
                return HttpReply::json(200, signInReply(user));
            }
        }
        return HttpReply::json(401, failure("Invalid email or password"));
    }

    // Guest sign-in: a known guest id signs that guest in again, otherwise a new guest is made.
    const QString guestId = QString::fromStdString(body.value("firebaseUid", std::string()));
    if (!guestId.isEmpty() && users_.contains(guestId) && users_.value(guestId).isGuest)
        return HttpReply::json(200, signInReply(users_.value(guestId)));
    User guest;
    guest.id = guestId.isEmpty() ? randomHex() : guestId;
    guest.isGuest = true;
    guest.displayName = QString::fromStdString(body.value("displayName", std::string()));
    const auto country = QString::fromStdString(body.value("country", std::string()));
    if (!country.isEmpty()) guest.country = country;
    users_.insert(guest.id, guest);
    return HttpReply::json(200, signInReply(guest));
}

Json AuthModule::signInReply(const User& user) {
    Json reply{{"success", true},
               {"accessToken", issueToken(user.id).toStdString()},
               {"refreshToken", ("rt_" + randomHex()).toStdString()},
               {"profile", profileOf(user)}};
    if (!clientConfig_.is_null()) reply["clientConfig"] = clientConfig_;
    return reply;
}

Json AuthModule::profileOf(const User& user) const {
    Json ratings = Json::array({Json{{"gameTypeId", 2}, {"timeTypeId", 2}, {"elo", rating(user.id, 2, 2)}}});
    const auto stored = ratings_.value(user.id);
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (it.key() == QPair<int, int>(2, 2)) continue;
        ratings.push_back(Json{{"gameTypeId", it.key().first}, {"timeTypeId", it.key().second}, {"elo", it.value()}});
    }
    return Json{{"id", user.id.toStdString()},
                {"username", (user.isGuest ? "guest_" + user.id.left(8) : user.email.section('@', 0, 0)).toStdString()},
                {"displayName", user.displayName.toStdString()},
                {"email", user.email.toStdString()},
                {"isGuest", user.isGuest},
                {"countryCode", user.country.toStdString()},
                {"eloRatings", ratings}};
}

}  // namespace devserver
