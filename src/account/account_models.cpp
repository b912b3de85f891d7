/*
 * Turns account JSON into records and back, and records into the user the screens see. A sign-in
 * reply passes through AuthResponse, UserProfile and UserSession to CurrentUser::fromSession,
 * while the stored profile goes straight to CurrentUser::fromStoredProfile. A field of the wrong
 * type ends in refuseAccount, whose AccountTypeError isProgramFault counts as a program fault, so
 * authFailure words it as an unexpected error. The keys that toJson writes are among those
 * fromJson accepts, which lets a saved profile be read back.
 */
#include "account/account_models.h"

#include "core/app_localizations.h"
#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "core/text_translator.h"
#include "shell/route_table.h"

#include <limits>

namespace pelvaro {

namespace {

// Handed to the strictjson readers as their answer to a wrong type. Throwing, rather than
// returning, is what abandons the whole record.
void refuseAccount(const std::string& why) { throw AccountTypeError(why); }


// Both rules below use int's own limits, so asInt can narrow the 64-bit result without losing
// bits.
constexpr qint64 kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
// An elo is a whole number written as one or as a text; anything else reads as none.
constexpr strictjson::IntegerRule kElo{
    .lo = kIntMin, .hi = kIntMax, .texts = strictjson::IntegerRule::Texts::written, .forgiving = true};
// A class id with a fraction is cut to its whole part; anything else reads as none.
constexpr strictjson::IntegerRule kClassId{.lo = kIntMin, .hi = kIntMax, .fractions = true, .forgiving = true};

std::optional<int> asInt(std::optional<qint64> v) { return v ? std::optional<int>(int(*v)) : std::nullopt; }

}  // namespace

GameKind gameKindFromId(std::optional<int> id) {
    if (id == 2) return GameKind::xiangqi;
    if (id == 3) return GameKind::xiangqi_hidden;
    return GameKind::chess;
}

TimeType timeTypeFromId(std::optional<int> id) {
    if (id == 1) return TimeType::bullet;
    if (id == 2) return TimeType::blitz;
    if (id == 4) return TimeType::classical;
    return TimeType::rapid;
}

QString gameTypeText(std::optional<int> id) { return enumName(gameKindFromId(id)); }

QString timeTypeText(std::optional<int> id) { return enumName(timeTypeFromId(id)); }

GameKind parseGameKind(const QString& text) {
    const QString lower = text.toLower();
    if (lower == QLatin1String("xiangqi")) return GameKind::xiangqi;
    if (lower == QLatin1String("xiangqi_hidden")) return GameKind::xiangqi_hidden;
    return GameKind::chess;
}

TimeType parseTimeType(const QString& text, TimeType fallback) { return enumFromName(text.toLower(), fallback); }

ProfileRating ProfileRating::fromJson(const Json& json) {
    if (!json.is_object()) throw AccountTypeError(std::string("a rating must be an object, got ") + json.type_name());
    ProfileRating r;
    // "elo_value" has to stay in this list because toJson writes the elo under that name only.
    r.elo = asInt(strictjson::integer(json, {"eloRating", "elo_rating", "elo_value"}, kElo, refuseAccount)).value_or(0);
    r.gameTypeId = asInt(strictjson::integer(json, {"gameTypeId", "game_type_id"}, kClassId, refuseAccount));
    r.timeTypeId = asInt(strictjson::integer(json, {"timeTypeId", "time_type_id"}, kClassId, refuseAccount));
    r.gameType = strictjson::text(json, {"gameType", "game_type"}, refuseAccount);
    r.timeType = strictjson::text(json, {"timeType", "time_type"}, refuseAccount);
    // Kept as raw JSON here; the fields inside are checked only when CurrentUser::fromSession
    // reads the rank title.
    if (const Json* v = strictjson::object(json, {"skillLevel"}, refuseAccount)) r.skillLevel = *v;
    return r;
}

// Ids go out under both spellings, and a field without a value is left out rather than written as
// null.
Json ProfileRating::toJson() const {
    Json out = Json::object();
    out["elo_value"] = elo;
    if (gameTypeId) {
        out["gameTypeId"] = *gameTypeId;
        out["game_type_id"] = *gameTypeId;
    }
    if (timeTypeId) {
        out["timeTypeId"] = *timeTypeId;
        out["time_type_id"] = *timeTypeId;
    }
    if (gameType) out["game_type"] = gameType->toStdString();
    if (timeType) out["time_type"] = timeType->toStdString();
    if (skillLevel) out["skillLevel"] = *skillLevel;
    return out;
}

UserProfile UserProfile::fromJson(const Json& json) {
    if (!json.is_object()) throw AccountTypeError(std::string("a profile must be an object, got ") + json.type_name());
    UserProfile p;
    // A missing list, or a value that is no array, leaves ratings unset, while [] gives an empty
    // list. One malformed rating throws and so fails the whole profile.
    if (const Json* list = strictjson::field(json, {"eloRatings", "elo_ratings", "elo"}); list && list->is_array()) {
        QList<ProfileRating> ratings;
        for (const auto& item : *list) ratings.append(ProfileRating::fromJson(item));
        p.ratings = ratings;
    }
    p.id = strictjson::text(json, {"id", "uid", "user_id"}, refuseAccount).value_or(QString());
    p.username = strictjson::text(json, {"username", "displayName"}, refuseAccount).value_or(QString());
    p.displayName = strictjson::text(json, {"displayName", "display_name"}, refuseAccount);
    p.email = strictjson::text(json, {"email"}, refuseAccount).value_or(QString());
    p.isGuest = strictjson::flag(json, {"isGuest", "is_guest"}, refuseAccount).value_or(p.isGuest);
    p.avatarUrl = strictjson::text(json, {"avatarUrl", "avatar_url"}, refuseAccount);
    p.countryCode = strictjson::text(json, {"countryCode", "country"}, refuseAccount).value_or(QStringLiteral("VN"));
    p.shortId = strictjson::text(json, {"shortId", "short_id"}, refuseAccount);
    p.language = strictjson::text(json, {"language", "language_code"}, refuseAccount);
    consolePrint(QStringLiteral("[UserProfile] fromJson: username=") + p.username + QStringLiteral(", isGuest=") +
                 (p.isGuest ? QStringLiteral("true") : QStringLiteral("false")));
    return p;
}

Json UserProfile::toJson() const {
    Json out = Json::object();
    out["id"] = id.toStdString();
    out["username"] = username.toStdString();
    out["displayName"] = strictjson::textOrNull(displayName);
    out["email"] = email.toStdString();
    out["isGuest"] = isGuest;
    out["is_guest"] = isGuest;
    out["avatar_url"] = strictjson::textOrNull(avatarUrl);
    out["countryCode"] = countryCode.toStdString();
    out["short_id"] = strictjson::textOrNull(shortId);
    out["language"] = strictjson::textOrNull(language);
    // Unset ratings are written as null and an empty list as [], so the difference survives saving
    // and loading.
    if (ratings) {
        Json list = Json::array();
        for (const auto& r : *ratings) list.push_back(r.toJson());
        out["elo"] = list;
    } else {
        out["elo"] = nullptr;
    }
    return out;
}

UserProfile UserProfile::copyWith(const std::optional<QString>& newAvatarUrl) const {
    UserProfile copy = *this;
    // No value keeps the present URL, so this method cannot unset one; an empty text does replace
    // it.
    if (newAvatarUrl) copy.avatarUrl = newAvatarUrl;
    return copy;
}

AuthResponse AuthResponse::fromJson(const Json& reply) {
    if (!reply.is_object())
        throw AccountTypeError(std::string("a sign-in reply must be an object, got ") + reply.type_name());
    AuthResponse r;
    r.accessToken = strictjson::text(reply, {"accessToken"}, refuseAccount).value_or(QString());
    r.refreshToken = strictjson::text(reply, {"refreshToken"}, refuseAccount).value_or(QString());
    const Json* profileField = strictjson::object(reply, {"profile"}, refuseAccount);
    // A copy, because the lines below fill in keys before UserProfile::fromJson reads it. Without
    // a profile in the reply, they start from an empty object, so ratings beside it still count.
    Json profile = profileField ? *profileField : Json::object();
    // Missing and null count alike. The contains test must come first, since [] on a non-const
    // object would insert the missing key.
    const auto isNull = [&](const char* key) { return !profile.contains(key) || profile[key].is_null(); };
    // Fills a gap only: {"uid":"7"} gains the id "7", but an id that is already there wins. The
    // username is filled from displayName in the same way.
    if (!isNull("uid") && isNull("id")) profile["id"] = profile["uid"];
    if (!isNull("displayName") && isNull("username")) profile["username"] = profile["displayName"];
    // Ratings sent beside the profile replace the "elo" inside it.
    if (const auto it = reply.find("eloRatings"); it != reply.end() && it->is_array()) profile["elo"] = *it;
    r.profile = UserProfile::fromJson(profile);
    const Json* configField = strictjson::object(reply, {"clientConfig"}, refuseAccount);
    Json config = configField ? *configField : Json::object();
    // The reply's top-level value overrides the same key inside clientConfig, and is enough on its
    // own to make a configuration.
    if (const auto it = reply.find("client_cfg_min_app_version"); it != reply.end() && !it->is_null())
        config["client_cfg_min_app_version"] = *it;
    if (!config.empty()) r.clientConfig = config;
    if (const Json* v = strictjson::object(reply, {"quests"}, refuseAccount)) r.quests = *v;
    if (const Json* v = strictjson::object(reply, {"checkin"}, refuseAccount)) r.checkin = *v;
    return r;
}

UserSession UserSession::fromProfile(const UserProfile& p) {
    UserSession s;
    s.id = p.id;
    s.username = p.username;
    s.displayName = p.displayName;
    s.email = p.email;
    s.isGuest = p.isGuest;
    s.avatarUrl = p.avatarUrl;
    s.countryCode = p.countryCode;
    // Unset and empty ratings both become an empty list here. Types become texts: the sent text
    // wins, else the id decides, so a rating with gameTypeId 2 and no text gets the name of
    // GameKind::xiangqi. The profile's shortId and language are not carried over.
    if (p.ratings)
        for (const auto& r : *p.ratings)
            s.ratings.append({r.derivedGameType(), r.derivedTimeType(), r.elo, r.skillLevel});
    return s;
}

RankTitle RankTitle::fromJson(const Json& json) {
    if (!json.is_object())
        throw AccountTypeError(std::string("a rank title must be an object, got ") + json.type_name());
    RankTitle t;
    t.key = strictjson::text(json, {"key"}, refuseAccount).value_or(QString());
    t.name = strictjson::text(json, {"name"}, refuseAccount).value_or(QString());
    t.name_en = strictjson::text(json, {"name_en"}, refuseAccount).value_or(QString());
    // Without a rank the field keeps its default of 0.
    if (const auto rank = strictjson::integer<int>(json, {"rank"}, refuseAccount)) t.rank = *rank;
    t.color = strictjson::text(json, {"color"}, refuseAccount).value_or(QString());
    t.icon = strictjson::text(json, {"icon"}, refuseAccount).value_or(QString());
    return t;
}

QString CurrentUser::displayLabel() const { return displayName && !displayName->isEmpty() ? *displayName : username; }

CurrentUser CurrentUser::fromSession(const UserSession& s) {
    CurrentUser u;
    u.id = s.id;
    u.username = repairUtf16(s.username);
    if (s.displayName) u.displayName = repairUtf16(*s.displayName);
    if (!s.isGuest) u.email = s.email;
    u.isGuest = s.isGuest;
    u.avatarUrl = s.avatarUrl;
    u.countryCode = s.countryCode;
    for (const auto& r : s.ratings) {
        RatingEntry e;
        e.gameKind = parseGameKind(r.gameType);
        // The blitz fallback applies to unknown texts only. A rating without a text and with the
        // id 9 was already turned into rapid by UserSession::fromProfile.
        e.timeType = parseTimeType(r.timeType, TimeType::blitz);
        e.elo = r.elo;
        // A malformed title throws out of the whole conversion, so no partly filled user is
        // returned.
        if (r.skillLevel) e.rankTitle = RankTitle::fromJson(*r.skillLevel);
        u.ratings.append(e);
    }
    return u;
}

CurrentUser CurrentUser::fromStoredProfile(const UserProfile& p) {
    CurrentUser u;
    u.id = p.id;
    u.username = p.username;
    u.email = p.email;
    u.isGuest = p.isGuest;
    u.avatarUrl = p.avatarUrl;
    u.countryCode = p.countryCode;
    if (p.ratings) {
        // The skillLevel is left unread, so a malformed title in the stored profile cannot make
        // this conversion throw.
        for (const auto& r : *p.ratings)
            u.ratings.append({parseGameKind(r.derivedGameType()), parseTimeType(r.derivedTimeType(), TimeType::rapid),
                              r.elo, std::nullopt});
    }
    consolePrint(QStringLiteral("[Initializer] _mapToCurrentUser: ") + p.username);
    return u;
}

// Rethrows the error to sort it by type, and the order of the handlers matters. Json::parse_error
// derives from Json::exception, and that from std::exception, so the narrower type must come
// first. Bad JSON text and an ApiRequestException give false, an AccountTypeError gives true as a
// logic_error, and a thrown value that is no std::exception gives true.
bool isProgramFault(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::logic_error&) {
        return true;
    } catch (const Json::parse_error&) {
        return false;
    } catch (const Json::exception&) {
        return true;  // a JSON value used as the wrong type
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        return true;
    }
    // Reached only with a null pointer: no error is no fault.
    return false;
}

QString errorText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    // A null pointer ends here too, as does anything thrown that is no std::exception.
    return QStringLiteral("unknown error");
}

namespace {

QString authErrorWords(const QString& text, bool programFault, bool vi) {
    // Must come before the searches below, or a fault whose text happens to contain "401" would
    // read as a wrong password.
    if (programFault) return translatedText(/*% "Unexpected error: " */ QT_TRID_NOOP("account_unexpected_error"), vi) + text;
    // These are plain substring searches and the first hit wins, so a text with both "401" and
    // "409" gives the credentials message. The digits match anywhere in the text.
    if (text.contains(QLatin1String("401")) || text.contains(QLatin1String("INVALID_CREDENTIALS")))
        return translatedText(/*% "Incorrect email or password" */ QT_TRID_NOOP("account_incorrect_email_or_password"), vi);
    if (text.contains(QLatin1String("409")) || text.contains(QLatin1String("EMAIL_ALREADY_EXISTS")))
        return translatedText(/*% "This email is already in use" */ QT_TRID_NOOP("account_email_already_use"), vi);
    if (text.contains(QLatin1String("403")) || text.contains(QLatin1String("ACCOUNT_DISABLED")))
        return translatedText(/*% "This account has been disabled" */ QT_TRID_NOOP("account_account_has_been_disabled"), vi);
    return text;
}

}  // namespace

// Takes its message from authFailure, so the plain text and the Failure follow the same rules.
QString mapAuthErrorText(const std::exception_ptr& error) { return authFailure(error).message; }

Failure authFailure(const std::exception_ptr& error) {
    // The text and the fault flag are worked out now and captured by value. The function can
    // therefore be called later, for either language, without holding on to the exception.
    return Failure::worded(FailureKind::Auth, [text = errorText(error), fault = isProgramFault(error)](bool vi) {
        return authErrorWords(text, fault, vi);
    });
}

}  // namespace pelvaro
