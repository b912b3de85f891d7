/*
 * Keeps account data in two places: tokens and sign-in credentials go to secure storage, whose
 * calls answer through callbacks, while the profile, the running game and small flags go to the
 * key-value store, whose calls return their result directly. Structured values are stored as JSON
 * text and checked again when read. Ids that can sign a guest in are registered as secrets on both
 * saving and loading, before the data is logged or handed on.
 */
#include "account/user_storage.h"

#include "core/json_reader.h"
#include "core/log_masking.h"
#include "core/structured_logger.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

// A guest's id signs that guest in without a password: no log line may show it.
void rememberGuestId(const UserProfile& profile) {
    if (profile.isGuest && !profile.id.isEmpty()) registerSecretValue(profile.id);
}

// Goes by the firebaseUid field alone and does not look at isGuest. A missing or non-text field
// registers nothing.
void rememberGuestId(const nlohmann::ordered_json& credentials) {
    const auto it = credentials.find("firebaseUid");
    if (it != credentials.end() && it->is_string()) registerSecretValue(QString::fromStdString(it->get<std::string>()));
}

}  // namespace

UserStorage::UserStorage(std::shared_ptr<LocalStore> store, std::shared_ptr<SecureStorageService> secure)
    : store_(std::move(store)), secure_(std::move(secure)) {}

// Local time with milliseconds, its time part like 09:03:07.045. No zone offset is written, so the
// text alone does not tell which zone it was taken in.
QString UserStorage::nowLocalIso() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// An empty token removes the entry instead of storing empty text, which matters to hasLocalData:
// it only asks whether a token is present. The finish wrapper allows done to be left out.
void UserStorage::saveAccessToken(const QString& token, std::function<void(StorageError)> done) {
    auto finish = [done](StorageError e) {
        if (done) done(e);
    };
    if (token.isEmpty())
        secure_->remove(AuthTokenStore::kAccessKey, finish);
    else
        secure_->write(AuthTokenStore::kAccessKey, token, finish);
}

// Follows the same rule as saveAccessToken: empty text removes the key, and done may be empty.
void UserStorage::saveRefreshToken(const QString& token, std::function<void(StorageError)> done) {
    auto finish = [done](StorageError e) {
        if (done) done(e);
    };
    if (token.isEmpty())
        secure_->remove(AuthTokenStore::kRefreshKey, finish);
    else
        secure_->write(AuthTokenStore::kRefreshKey, token, finish);
}

bool UserStorage::saveUserProfile(const UserProfile& profile) {
    // Must come before the log lines below, so that a guest's id is already known as a secret when
    // they are printed.
    rememberGuestId(profile);
    const QString count = profile.ratings ? QString::number(profile.ratings->size()) : QStringLiteral("null");
    consolePrint(QStringLiteral("[UserStorage] Saving UserProfile: ") + profile.username +
                 QStringLiteral(", ELO entries: ") + count);
    if (profile.ratings) {
        const QString none = QStringLiteral("null");
        for (const auto& r : *profile.ratings) {
            // The numeric id is preferred, then the type's text, then the word null, so an entry
            // with neither still gets a readable line.
            const QString game = r.gameTypeId ? QString::number(*r.gameTypeId) : r.gameType.value_or(none);
            const QString time = r.timeTypeId ? QString::number(*r.timeTypeId) : r.timeType.value_or(none);
            consolePrint(QStringLiteral("[UserStorage] ELO: ") + game + "/" + time + " = " + QString::number(r.elo));
        }
    }
    return store_->setString(kProfileKey, QString::fromStdString(profile.toJson().dump()));
}

std::optional<UserProfile> UserStorage::loadUserProfile() {
    const auto text = store_->getString(kProfileKey);
    if (!text || text->isEmpty()) return std::nullopt;
    Json value;
    try {
        value = readJson(text->toStdString());
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("❌ Error parsing stored user profile (FormatException): ") +
                     QString::fromUtf8(e.what()) + QStringLiteral(". Clearing corrupted value."));
        // Text that cannot be parsed would fail on every later load, so it is dropped and the next
        // load simply finds nothing.
        store_->remove(kProfileKey);
        return std::nullopt;
    }
    // JSON that parses but does not fit UserProfile also gives none, yet the stored text stays
    // where it is, unlike the unparsable text above.
    try {
        UserProfile profile = UserProfile::fromJson(value);
        rememberGuestId(profile);
        return profile;
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("❌ Error parsing stored user profile: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

bool UserStorage::saveLastUpdateTime(const QString& isoLocalTime) { return store_->setString(kLastUpdateKey, isoLocalTime); }

bool UserStorage::isGuestRenameReminderShown() const {
    return store_->getBool(QStringLiteral("shown_guest_rename_reminder")).value_or(false);
}

bool UserStorage::markGuestRenameReminderShown() {
    return store_->setBool(QStringLiteral("shown_guest_rename_reminder"), true);
}

// The identifier and password are always written, as empty text when absent, while country,
// displayName and firebaseUid are left out when absent or empty. A reader must therefore expect
// those three keys to be missing.
void UserStorage::saveAuthCredentials(const Credentials& c, std::function<void(bool)> done) {
    Json object = Json::object();
    object["loginIdentifier"] = c.loginIdentifier.value_or(QString()).toStdString();
    object["password"] = c.password.value_or(QString()).toStdString();
    object["isGuest"] = c.isGuest;
    if (c.country && !c.country->isEmpty()) object["country"] = c.country->toStdString();
    if (c.displayName && !c.displayName->isEmpty()) object["displayName"] = c.displayName->toStdString();
    if (c.firebaseUid && !c.firebaseUid->isEmpty()) {
        registerSecretValue(*c.firebaseUid);
        object["firebaseUid"] = c.firebaseUid->toStdString();
    }
    object["updatedAt"] = nowLocalIso().toStdString();
    secure_->write(kCredentialsKey, QString::fromStdString(object.dump()), [done](StorageError error) {
        if (done) done(!error);
    });
}

void UserStorage::loadSavedCredentials(std::function<void(std::optional<Json>)> done) {
    // The callback captures these shared pointers rather than this, so it can still run after the
    // UserStorage object is gone.
    auto store = store_;
    auto secure = secure_;
    secure_->read(kCredentialsKey, [store, secure, done](std::optional<QString> text, StorageError) {
        if (!text) {
            // A plain copy an earlier installation left: move it into secure storage.
            const auto plain = store->getString(kCredentialsKey);
            if (plain && !plain->isEmpty()) {
                secure->write(kCredentialsKey, *plain);
                store->remove(kCredentialsKey);
                // Lets this same call go on with the moved text, so the caller gets the
                // credentials at once and not only at the next load.
                text = plain;
            }
        }
        if (!text || text->isEmpty()) {
            done(std::nullopt);
            return;
        }
        const std::optional<Json> parsed = parseJson(text->toStdString());
        const Json value = parsed ? *parsed : Json();
        // Valid JSON of another kind, such as [1,2], is refused like broken text. Both copies are
        // removed, since a plain one left behind would be picked up again by the fallback above.
        if (!parsed || !value.is_object()) {
            consolePrint(QStringLiteral("❌ Error parsing saved auth credentials: ") +
                         (!parsed ? QStringLiteral("FormatException") : QStringLiteral("not an object")));
            secure->remove(kCredentialsKey);
            store->remove(kCredentialsKey);
            done(std::nullopt);
            return;
        }
        rememberGuestId(value);
        done(value);
    });
}

// The profile is only tested for its key, not parsed, so true does not promise that
// loadUserProfile returns one.
void UserStorage::hasLocalData(std::function<void(bool)> done) {
    auto store = store_;
    secure_->read(AuthTokenStore::kAccessKey, [store, done](std::optional<QString> token, StorageError) {
        done(token.has_value() && store->contains(kProfileKey));
    });
}

// Each save replaces the previous record, as there is one key for the running game. currentFen and
// moveHistory are always present in it: a history not given becomes null, while an empty list
// becomes [], so the two stay distinct.
bool UserStorage::saveGamePlaying(const QString& gameId, int gameType, const QString& roomId,
                                  const Json& timeRemaining, const std::optional<QString>& currentFen,
                                  const std::optional<QStringList>& moveHistory) {
    Json record = Json::object();
    record["gameId"] = gameId.toStdString();
    record["roomId"] = roomId.toStdString();
    record["currentFen"] = currentFen ? Json(currentFen->toStdString()) : Json(nullptr);
    if (moveHistory) {
        Json moves = Json::array();
        for (const auto& m : *moveHistory) moves.push_back(m.toStdString());
        record["moveHistory"] = moves;
    } else {
        record["moveHistory"] = nullptr;
    }
    record["timeRemaining"] = timeRemaining;
    record["transportType"] = "ws";
    record["gameType"] = gameType;
    // Milliseconds since the epoch here, not the local ISO text that saveAuthCredentials puts
    // under the same field name.
    record["updatedAt"] = QDateTime::currentMSecsSinceEpoch();
    const QString json = QString::fromStdString(record.dump());
    consolePrint(QStringLiteral("[UserStorage] saveGamePlaying: gameId=%1 roomId=%2 transportType=ws gameType=%3 "
                                "jsonLength=%4")
                     .arg(gameId, roomId)
                     .arg(gameType)
                     .arg(json.size()));
    const bool ok = store_->setString(kGamePlayingKey, json);
    consolePrint(QStringLiteral("[UserStorage] saveGamePlaying result: ") + (ok ? "true" : "false"));
    return ok;
}

// Removes the listed plain keys, then the credentials in secure storage, and reports success only
// when both parts succeeded. The running game, the first-open time and the game preference are not
// in the list and stay.
void UserStorage::clearAll(std::function<void(bool)> done) {
    bool ok = true;
    for (const char* key : {"user_access_token", "user_refresh_token", "user_access_token_expiry",
                            "user_refresh_token_expiry", kProfileKey, kCredentialsKey, kLastUpdateKey,
                            "shown_guest_rename_reminder", "shown_game_preference_survey"})
        ok = store_->remove(key) && ok;
    secure_->remove(kCredentialsKey, [ok, done](StorageError error) {
        if (done) done(ok && !error);
    });
}

// None means that no choice was stored. Text other than the two game names, empty or unknown text
// included, counts as both.
std::optional<GamePreference> UserStorage::loadGamePreference() const {
    const auto text = store_->getString(kGamePreferenceKey);
    if (!text) return std::nullopt;
    if (*text == QLatin1String("chess")) return GamePreference::chess;
    if (*text == QLatin1String("xiangqi")) return GamePreference::xiangqi;
    return GamePreference::both;
}

std::optional<qint64> UserStorage::firstOpenTime() const { return store_->getInt(kFirstOpenKey); }

bool UserStorage::saveFirstOpenTime(qint64 epochMs) { return store_->setString(kFirstOpenKey, QString::number(epochMs)); }

const Provider<UserStorage> userStorageProvider{"userStorageProvider", [](Ref& ref) {
    return std::make_shared<UserStorage>(ref.read(localStoreProvider), ref.read(secureStorageProvider));
}};

}  // namespace pelvaro
