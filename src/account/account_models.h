#pragma once

// The account records shared between the REST API, the stored profile and the
// screens: ratings as the server sends them, the profile, the sign-in reply,
// the session user and the signed-in user with its ratings; and the short
// texts a failed account call shows.

#include "core/enums.h"
#include "core/value_support.h"
#include "services/result.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

// Records hold JSON objects by value (rank titles, quests, check-in, configuration).
#include <nlohmann/json.hpp>

namespace pelvaro {

using Json = nlohmann::ordered_json;

// A JSON value of the wrong type where a record wants a text, a flag or an
// object. It is a program fault, not an exception of a request: the callers
// fail the whole read.
class AccountTypeError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Game type ids: 2 xiangqi, 3 xiangqi_hidden, anything else (none too) chess.
GameKind gameKindFromId(std::optional<int> id);
// Time type ids: 1 bullet, 2 blitz, 4 classical, anything else (3 and none too) rapid.
TimeType timeTypeFromId(std::optional<int> id);
QString gameTypeText(std::optional<int> id);
QString timeTypeText(std::optional<int> id);
// Compared in lower case; any other text is chess.
GameKind parseGameKind(const QString& text);
// Compared in lower case; any other text gives the fallback.
TimeType parseTimeType(const QString& text, TimeType fallback);

// One rating as the server sends it and the stored profile keeps it.
struct ProfileRating {
    std::optional<int> gameTypeId;
    std::optional<int> timeTypeId;
    std::optional<QString> gameType;
    std::optional<QString> timeType;
    int elo = 0;
    std::optional<Json> skillLevel;  // the server's rank title of this rating

    // The game type text, else the text of its id; the same for the time type.
    QString derivedGameType() const { return gameType ? *gameType : gameTypeText(gameTypeId); }
    QString derivedTimeType() const { return timeType ? *timeType : timeTypeText(timeTypeId); }

    // Throws AccountTypeError for a text or object field of another type; an
    // unusable elo reads as 0 and an unusable id as none.
    static ProfileRating fromJson(const Json& json);
    Json toJson() const;

    PELVARO_VALUE(ProfileRating, gameTypeId, timeTypeId, gameType, timeType, elo, skillLevel)
};

// The account record (the stored profile under "user_profile").
struct UserProfile {
    QString id;
    QString username;
    std::optional<QString> displayName;
    QString email;
    bool isGuest = false;
    std::optional<QString> avatarUrl;
    QString countryCode = QStringLiteral("VN");
    std::optional<QString> shortId;
    std::optional<QString> language;
    std::optional<QList<ProfileRating>> ratings;

    // Throws AccountTypeError when the value is no object or a field has another type.
    static UserProfile fromJson(const Json& json);
    Json toJson() const;
    // The same profile with another avatar URL when one is given.
    UserProfile copyWith(const std::optional<QString>& newAvatarUrl) const;

    PELVARO_VALUE(UserProfile, id, username, displayName, email, isGuest, avatarUrl, countryCode, shortId, language,
                  ratings)
};

// The reply of sign-in and registration.
struct AuthResponse {
    QString accessToken;
    QString refreshToken;
    UserProfile profile;
    std::optional<Json> quests;
    std::optional<Json> checkin;
    std::optional<Json> clientConfig;  // none when the reply carried none or an empty one

    static AuthResponse fromJson(const Json& reply);

    PELVARO_VALUE(AuthResponse, accessToken, refreshToken, profile, quests, checkin, clientConfig)
};

struct SessionRating {
    QString gameType;
    QString timeType;
    int elo = 0;
    std::optional<Json> skillLevel;

    PELVARO_VALUE(SessionRating, gameType, timeType, elo, skillLevel)
};

// The session user the auth repository hands back.
struct UserSession {
    QString id;
    QString username;
    std::optional<QString> displayName;
    QString email;
    bool isGuest = false;
    std::optional<QString> avatarUrl;
    QString countryCode;
    QList<SessionRating> ratings;

    static UserSession fromProfile(const UserProfile& profile);

    PELVARO_VALUE(UserSession, id, username, displayName, email, isGuest, avatarUrl, countryCode, ratings)
};

struct TokenPair {
    QString accessToken;
    QString refreshToken;

    PELVARO_VALUE(TokenPair, accessToken, refreshToken)
};

struct LoginResult {
    UserSession session;
    TokenPair tokens;
    std::optional<Json> quests;
    std::optional<Json> checkin;

    PELVARO_VALUE(LoginResult, session, tokens, quests, checkin)
};

// The server's title of one rating (its "skillLevel" object).
struct RankTitle {
    QString key;
    QString name;     // Vietnamese
    QString name_en;  // English
    int rank = 0;
    QString color;
    QString icon;

    // Throws AccountTypeError for a title field that is no text or a rank that is no whole number.
    static RankTitle fromJson(const Json& json);

    PELVARO_VALUE(RankTitle, key, name, name_en, rank, color, icon)
};

struct RatingEntry {
    GameKind gameKind = GameKind::chess;
    TimeType timeType = TimeType::rapid;
    int elo = 0;
    std::optional<RankTitle> rankTitle;

    PELVARO_VALUE(RatingEntry, gameKind, timeType, elo, rankTitle)
};

// The signed-in user as every screen sees it.
struct CurrentUser {
    QString id;
    QString username;
    std::optional<QString> displayName;
    std::optional<QString> email;
    bool isGuest = false;
    std::optional<QString> avatarUrl;
    std::optional<QString> countryCode;
    QList<RatingEntry> ratings;

    // The display name when it is non-empty, else the username.
    QString displayLabel() const;

    // After a sign-in, registration, profile sync or update: names repaired,
    // a guest's e-mail dropped, unknown time classes taken as blitz, rank
    // titles read (throws AccountTypeError for a malformed one).
    static CurrentUser fromSession(const UserSession& session);
    // At start-up, from the stored profile: names as stored, the e-mail kept,
    // no display name, unknown time classes taken as rapid, no rank titles.
    static CurrentUser fromStoredProfile(const UserProfile& profile);

    PELVARO_VALUE(CurrentUser, id, username, displayName, email, isGuest, avatarUrl, countryCode, ratings)
};

// A failed request as an exception; its text form carries the HTTP status
// (and the server's error code when the reply had one).
class ApiRequestException : public std::runtime_error {
public:
    explicit ApiRequestException(const std::string& text, int status = 0) : std::runtime_error(text), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// Program faults (type, state and argument errors), as opposed to exceptions
// raised by a request, a time-out or parsing.
bool isProgramFault(const std::exception_ptr& error);
// The error's text form ("unknown error" for something that is no std::exception).
QString errorText(const std::exception_ptr& error);

// The user-facing text of a failed sign-in, registration, password or profile
// call: a program fault gives "Lỗi không xác định: " and its text; otherwise
// the text form decides, in this order: "401"/"INVALID_CREDENTIALS",
// "409"/"EMAIL_ALREADY_EXISTS", "403"/"ACCOUNT_DISABLED", else the text itself.
QString mapAuthErrorText(const std::exception_ptr& error);
// The same as an auth failure that can be worded again in either language.
Failure authFailure(const std::exception_ptr& error);

}  // namespace pelvaro
