/*
 * Serves account endpoints on the development server and keeps the accounts in memory. The
 * constructor binds each route to a handler, which reads the JSON body, checks it and answers with
 * a success or failure object. Successful sign-ins and registrations end in one shared step that
 * issues an access token and a refresh token and builds the profile. Later requests present the
 * access token, which is mapped to a user id and then to an entry in the user table. Handlers
 * mostly work on copies of users, so a lasting change has to go through the table itself. A
 * password reset takes two calls in order: one stores a code, the next uses it up.
 */
#include "devserver/auth_module.h"

#include <QRandomGenerator>
#include <QUuid>

namespace devserver {

namespace {

// Id128 formats the UUID as 32 hex digits without braces or hyphens, so the result can follow a
// prefix such as "at_" or be cut with left(8) for a guest handle.
QString randomHex() { return QUuid::createUuid().toString(QUuid::Id128); }

Json failure(const QString& code, const QString& message) {
    return Json{{"success", false}, {"code", code.toStdString()}, {"message", message.toStdString()}};
}

// A missing key, a value that is not a string and a body that is not an object all read as an
// empty string. Callers therefore need only one emptiness check, but cannot tell an absent field
// from an empty one.
QString textOf(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

constexpr int kMinPasswordLength = 6;

// Any id other than 1, 2 and 4 is named "rapid", so 3 and unknown ids give the same text.
const char* timeTypeName(int id) {
    switch (id) {
        case 1:
            return "bullet";
        case 2:
            return "blitz";
        case 4:
            return "classical";
        default:
            return "rapid";
    }
}

}  // namespace

// The handlers capture this, so the module must stay alive and at the same address for as long as
// the server can call them. The configuration set here goes out with sign-in replies until
// setClientConfig replaces it.
AuthModule::AuthModule(DevServer& server) : server_(server) {
    clientConfig_ =
        Json{{"min_app_version", 0}, {"ws_ping_interval_game_ms", 3000}, {"ws_ping_interval_default_ms", 30000}};
    server_.route("POST", "/api/auth/login", [this](const RecordedRequest& r) { return login(r); });
    server_.route("POST", "/api/auth/register", [this](const RecordedRequest& r) { return registerUser(r); });
    server_.route("POST", "/api/auth/forgot-password", [this](const RecordedRequest& r) { return forgotPassword(r); });
    server_.route("POST", "/api/auth/forgot-password/reset",
                  [this](const RecordedRequest& r) { return resetPassword(r); });
    server_.route("POST", "/api/auth/change-password", [this](const RecordedRequest& r) { return changePassword(r); });
    server_.route("PATCH", "/api/users/profile", [this](const RecordedRequest& r) { return updateProfile(r); });
    server_.route("POST", "/api/auth/logout", [this](const RecordedRequest& r) { return logout(r); });
    server_.route("DELETE", "/api/users/fcm-token", [this](const RecordedRequest& r) { return deleteFcmToken(r); });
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

// Hands out a copy, so changing the result does not change the stored account.
std::optional<AuthModule::User> AuthModule::user(const QString& id) const {
    if (!users_.contains(id)) return std::nullopt;
    return users_.value(id);
}

// Scans the whole table and ignores letter case. Guests are skipped, so an e-mail sign-in or a
// password reset cannot land on a guest account.
QString AuthModule::userIdForEmail(const QString& email) const {
    for (const auto& user : users_)
        if (!user.isGuest && user.email.compare(email, Qt::CaseInsensitive) == 0) return user.id;
    return {};
}

int AuthModule::guestCount() const {
    int n = 0;
    for (const auto& user : users_) n += user.isGuest ? 1 : 0;
    return n;
}

void AuthModule::setDisabled(const QString& userId, bool disabled) {
    // The contains check matters because operator[] on a QHash would insert a blank user under an
    // unknown id.
    if (users_.contains(userId)) users_[userId].disabled = disabled;
}

int AuthModule::rating(const QString& userId, int gameType, int timeMode) const {
    // Both lookups use value, which falls back without inserting: an unknown user gives an empty
    // map, and an unset pair in it gives 1200.
    return ratings_.value(userId).value({gameType, timeMode}, 1200);
}

void AuthModule::setRating(const QString& userId, int gameType, int timeMode, int elo) {
    ratings_[userId][{gameType, timeMode}] = elo;
}

// Resolves in two steps, token to user id and id to user, and gives nothing if either is missing.
// The refusal counter is mutable so that this const lookup can raise it; only tokens taken by
// invalidateTokensOf count, not ones dropped by revokeAll or never issued.
std::optional<AuthModule::User> AuthModule::userForToken(const QString& accessToken) const {
    const auto id = tokens_.value(accessToken);
    if (id.isEmpty() && invalidated_.contains(accessToken)) ++invalidatedRefusals_;
    if (id.isEmpty() || !users_.contains(id)) return std::nullopt;
    return users_.value(id);
}

// Access tokens are remembered in invalidated_ so that later use of them can be counted. Refresh
// tokens are just dropped and are not part of the returned number: a user with two of each gets 2.
int AuthModule::invalidateTokensOf(const QString& userId) {
    int n = 0;
    for (auto it = tokens_.begin(); it != tokens_.end();) {
        if (it.value() == userId) {
            // The key has to be saved before erase, which destroys the entry. Since erase returns
            // the next position, the iterator is advanced by hand only when nothing was removed.
            invalidated_.insert(it.key());
            it = tokens_.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    for (auto it = refreshTokens_.begin(); it != refreshTokens_.end();)
        it = it.value() == userId ? refreshTokens_.erase(it) : std::next(it);
    return n;
}

QStringList AuthModule::tokensOf(const QString& userId) const {
    QStringList out;
    for (auto it = tokens_.begin(); it != tokens_.end(); ++it)
        if (it.value() == userId) out << it.key();
    return out;
}

// Adds a token and leaves earlier ones valid, so one user can hold several sessions at once. No
// refresh token is made here; signInReply adds that.
QString AuthModule::issueToken(const QString& userId) {
    const QString token = "at_" + randomHex();
    tokens_.insert(token, userId);
    return token;
}

std::optional<AuthModule::User> AuthModule::bearerUser(const RecordedRequest& request) const {
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer ")) return std::nullopt;
    // 7 is the length of "Bearer " with its space; the prefix test above is case-sensitive.
    return userForToken(QString::fromUtf8(header.mid(7)));
}

HttpReply AuthModule::login(const RecordedRequest& request) {
    const Json body = request.json();
    // Without this check a body that is not an object would read as having no e-mail and would
    // fall through to creating a guest.
    if (!body.is_object()) return HttpReply::json(400, failure("INVALID_BODY", "Invalid JSON body"));
    const QString email = textOf(body, "email");
    const QString password = textOf(body, "password");

    if (!email.isEmpty()) {
        const QString id = userIdForEmail(email);
        // An unknown e-mail and a wrong password get the same answer. The disabled check comes
        // after this one, so 403 is reached only with the right password.
        if (id.isEmpty() || users_.value(id).password != password)
            return HttpReply::json(401, failure("INVALID_CREDENTIALS", "Invalid email or password"));
        if (users_.value(id).disabled) return HttpReply::json(403, failure("ACCOUNT_DISABLED", "Account disabled"));
        return HttpReply::json(200, signInReply(users_.value(id)));
    }

    // Guest sign-in. A guest's id is no secret (its card shows it), so it
    // signs that guest in again only from the device the guest was made on;
    // sent from another device, or with no device, it gets a new guest. An id
    // this server never made (it was restarted, or the guest was made while it
    // was away) is given to the new guest, bound to the device that sent it.
    const QString guestId = textOf(body, "firebaseUid");
    const QString deviceId = textOf(body, "deviceId");
    const bool known = !guestId.isEmpty() && users_.contains(guestId);
    // Once a guest has registered, isGuest is false and this test fails even on the same device.
    // The id is still known, so the request then gets a new guest under a random id.
    if (known && users_.value(guestId).isGuest && !deviceId.isEmpty() && users_.value(guestId).deviceId == deviceId) {
        if (users_.value(guestId).disabled)
            return HttpReply::json(403, failure("ACCOUNT_DISABLED", "Account disabled"));
        return HttpReply::json(200, signInReply(users_.value(guestId)));
    }
    User guest;
    // The sent id is kept only if it is present, not taken and comes with a device. For example,
    // "g1" from device "d1" on an empty table becomes guest "g1"; the same id from "d2" then gets
    // a random id, so the insert below cannot overwrite an existing account.
    guest.id = guestId.isEmpty() || known || deviceId.isEmpty() ? randomHex() : guestId;
    guest.isGuest = true;
    guest.deviceId = deviceId;
    guest.displayName = textOf(body, "displayName");
    if (const QString country = textOf(body, "country"); !country.isEmpty()) guest.country = country;
    users_.insert(guest.id, guest);
    return HttpReply::json(200, signInReply(guest));
}

HttpReply AuthModule::registerUser(const RecordedRequest& request) {
    const Json body = request.json();
    if (!body.is_object()) return HttpReply::json(400, failure("INVALID_BODY", "Invalid JSON body"));
    const QString email = textOf(body, "email").trimmed();
    const QString password = textOf(body, "password");
    if (email.isEmpty() || !email.contains('@'))
        return HttpReply::json(400, failure("INVALID_EMAIL", "A valid e-mail address is required"));
    if (password.size() < kMinPasswordLength)
        return HttpReply::json(400, failure("WEAK_PASSWORD", "The password needs at least 6 characters"));
    // All checks run before anything is written, so a refused registration leaves a guest's
    // account as it was.
    if (!userIdForEmail(email).isEmpty())
        return HttpReply::json(409, failure("EMAIL_ALREADY_EXISTS", "Email already exists"));
    const QString displayName = textOf(body, "displayName");
    const QString country = textOf(body, "country");
    // Signed in as a guest: that account becomes the registered one, same id and ratings.
    if (const auto guest = bearerUser(request); guest && guest->isGuest) {
        // This must be a reference into users_, because the guest found above is a copy. It stays
        // valid through signInReply, which adds tokens but does not touch users_.
        User& user = users_[guest->id];
        user.isGuest = false;
        user.email = email;
        user.password = password;
        if (!displayName.isEmpty()) user.displayName = displayName;
        if (!country.isEmpty()) user.country = country;
        return HttpReply::json(200, signInReply(user));
    }
    const QString id = addUser(email, password, displayName);
    if (!country.isEmpty()) users_[id].country = country;
    return HttpReply::json(200, signInReply(users_.value(id)));
}

HttpReply AuthModule::forgotPassword(const RecordedRequest& request) {
    const QString email = textOf(request.json(), "email").trimmed();
    if (userIdForEmail(email).isEmpty())
        return HttpReply::json(404, failure("USER_NOT_FOUND", "No account with that e-mail"));
    // The upper bound is exclusive, so codes run from 100000 to 999999 and always have six digits.
    const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
    // A second request replaces the earlier code. The key is lower case because resetPassword and
    // passwordResetCode look it up that way; the reply does not carry the code.
    resetCodes_.insert(email.toLower(), code);
    return HttpReply::json(200, Json{{"success", true}, {"message", "A code was sent"}});
}

HttpReply AuthModule::resetPassword(const RecordedRequest& request) {
    const Json body = request.json();
    const QString email = textOf(body, "email").trimmed().toLower();
    const QString code = resetCodes_.value(email);
    // The emptiness test is needed because, with no code stored, a request without "otp" would
    // otherwise compare equal.
    if (code.isEmpty() || code != textOf(body, "otp"))
        return HttpReply::json(400, failure("INVALID_OTP", "The code is wrong or has expired"));
    const QString password = textOf(body, "newPassword");
    // A password that is too short is refused before the code is removed, so the same code works
    // for another try. After a successful reset it is gone.
    if (password.size() < kMinPasswordLength)
        return HttpReply::json(400, failure("WEAK_PASSWORD", "The password needs at least 6 characters"));
    users_[userIdForEmail(email)].password = password;
    resetCodes_.remove(email);
    return HttpReply::json(200, Json{{"success", true}});
}

HttpReply AuthModule::changePassword(const RecordedRequest& request) {
    const auto user = bearerUser(request);
    if (!user) return HttpReply::json(401, failure("UNAUTHORIZED", "Sign in first"));
    const Json body = request.json();
    // Guests get the same answer as a wrong current password, whatever they send.
    if (user->isGuest || user->password != textOf(body, "currentPassword"))
        return HttpReply::json(401, failure("INVALID_CREDENTIALS", "The current password is wrong"));
    const QString password = textOf(body, "newPassword");
    if (password.size() < kMinPasswordLength)
        return HttpReply::json(400, failure("WEAK_PASSWORD", "The password needs at least 6 characters"));
    users_[user->id].password = password;
    return HttpReply::json(200, Json{{"success", true}});
}

HttpReply AuthModule::updateProfile(const RecordedRequest& request) {
    const auto found = bearerUser(request);
    if (!found) return HttpReply::json(401, failure("UNAUTHORIZED", "Sign in first"));
    const Json body = request.json();
    User& user = users_[found->id];
    // Fields that are absent stay unchanged, while a field that is present but empty, null or not
    // a string clears the stored value.
    if (body.contains("displayName")) user.displayName = textOf(body, "displayName");
    if (body.contains("country")) user.country = textOf(body, "country");
    if (body.contains("avatarUrl")) user.avatarUrl = textOf(body, "avatarUrl");
    // The changes above are already stored at this point; the switch affects only the shape of the
    // reply.
    if (replyWithoutProfile_) return HttpReply::json(200, Json{{"success", true}, {"message", "Profile updated"}});
    return HttpReply::json(200, Json{{"success", true}, {"profile", profileOf(user)}});
}

HttpReply AuthModule::logout(const RecordedRequest& request) {
    const QString token = textOf(request.json(), "refreshToken");
    // The request is identified by its refresh token alone, with no Authorization header read.
    // remove returns how many entries went, so an unknown or repeated token still gets success but
    // is not listed as revoked again.
    if (refreshTokens_.remove(token) > 0) revoked_.append(token);
    return HttpReply::json(200, Json{{"success", true}});
}

// Nothing is stored for device tokens in this module, so a request that passes both checks is
// acknowledged without any change of state.
HttpReply AuthModule::deleteFcmToken(const RecordedRequest& request) {
    if (!bearerUser(request)) return HttpReply::json(401, failure("UNAUTHORIZED", "Sign in first"));
    if (textOf(request.json(), "device_id").isEmpty())
        return HttpReply::json(400, failure("INVALID_BODY", "device_id is required"));
    return HttpReply::json(200, Json{{"success", true}});
}

Json AuthModule::signInReply(const User& user) {
    const QString refresh = "rt_" + randomHex();
    refreshTokens_.insert(refresh, user.id);
    Json reply{{"success", true},
               {"accessToken", issueToken(user.id).toStdString()},
               {"refreshToken", refresh.toStdString()},
               {"profile", profileOf(user)},
               {"quests", Json{{"daily", Json::array({Json{{"id", "play_1"}, {"progress", 0}, {"target", 1}}})}}},
               {"checkin", Json{{"streak", 1}, {"checkedInToday", false}}}};
    if (!clientConfig_.is_null()) reply["clientConfig"] = clientConfig_;
    return reply;
}

Json AuthModule::ratingOf(int gameType, int timeMode, int elo) const {
    struct Title {
        int below;
        const char* key;
        const char* name;
        const char* nameEn;
        const char* color;
    };
    // Rows must stay in ascending order of their exclusive upper limit, since the first row whose
    // limit exceeds the rating wins. The last limit is far above real ratings, so the search ends
    // there with rank 4.
    static const Title titles[] = {{1300, "so_cap", "Sơ cấp", "Beginner", "#8D6E63"},
                                   {1600, "trung_cap", "Trung cấp", "Intermediate", "#43A047"},
                                   {1900, "cao_cap", "Cao cấp", "Advanced", "#1E88E5"},
                                   {1 << 30, "kien_tuong", "Kiện tướng", "Master", "#D4AF37"}};
    int rank = 1;
    const Title* title = &titles[0];
    for (const auto& t : titles) {
        title = &t;
        // For 1650 the limits 1300 and 1600 are passed, raising rank to 3, and 1900 stops the loop
        // at "cao_cap". A rating of exactly 1300 already belongs to "trung_cap" with rank 2.
        if (elo < t.below) break;
        ++rank;
    }
    return Json{{"gameTypeId", gameType},
                {"game_type", gameType == 3   ? "xiangqi_hidden"
                              : gameType == 2 ? "xiangqi"
                                              : "chess"},
                {"timeTypeId", timeMode},
                {"time_type", timeTypeName(timeMode)},
                {"eloRating", elo},
                {"skillLevel", Json{{"key", title->key},
                                    {"name", title->name},
                                    {"name_en", title->nameEn},
                                    {"rank", rank},
                                    {"color", title->color},
                                    {"icon", std::string("rank_") + title->key}}}};
}

Json AuthModule::profileOf(const User& user) const {
    // Works on a copy, so the 1200 entries filled in below appear in the reply without being
    // stored as ratings. A rating set for those pairs is kept as it is.
    QMap<QPair<int, int>, int> shown = ratings_.value(user.id);
    for (const int gameType : {2, 3})
        if (!shown.contains({gameType, 2})) shown.insert({gameType, 2}, 1200);
    Json ratings = Json::array();
    // QMap iterates in key order, so the entries come out sorted by game type and then by time
    // mode, whatever order they were set in.
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it)
        ratings.push_back(ratingOf(it.key().first, it.key().second, it.value()));
    Json profile{
        {"id", user.id.toStdString()},
        {"username", user.username().toStdString()},
        {"displayName", user.displayName.toStdString()},
        {"email", user.email.toStdString()},
        {"isGuest", user.isGuest},
        {"countryCode", user.country.toStdString()},
        {"eloRatings", ratings}};
    // The key is left out when there is no avatar, whereas the other text fields are sent even
    // when empty.
    if (!user.avatarUrl.isEmpty()) profile["avatarUrl"] = user.avatarUrl.toStdString();
    return profile;
}

}  // namespace devserver
