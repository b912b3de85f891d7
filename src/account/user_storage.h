#pragma once

#include "account/account_models.h"
#include "core/local_store.h"
#include "core/provider_container.h"
#include "services/secure_storage.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace pelvaro {

enum class GamePreference { chess, xiangqi, both };

// What survives a restart besides the tokens: the stored profile, the time of
// its last save, the running online game and the saved sign-in credentials
// (those in secure storage only), plus a few plain user keys.
class UserStorage {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* kProfileKey = "user_profile";
    static constexpr const char* kLastUpdateKey = "user_last_update_time";
    static constexpr const char* kGamePlayingKey = "game_playing";
    static constexpr const char* kCredentialsKey = "saved_auth_credentials";
    static constexpr const char* kFirstOpenKey = "first_open_time";
    static constexpr const char* kGamePreferenceKey = "user_game_preference";

    UserStorage(std::shared_ptr<LocalStore> store, std::shared_ptr<SecureStorageService> secure);

    std::optional<QString> getString(const QString& key) const { return store_->getString(key); }
    bool setString(const QString& key, const QString& value) { return store_->setString(key, value); }
    bool remove(const QString& key) { return store_->remove(key); }

    void saveAccessToken(const QString& token, std::function<void(StorageError)> done = {});
    void saveRefreshToken(const QString& token, std::function<void(StorageError)> done = {});

    // The stored profile; none when absent or unreadable (text that is no JSON is removed).
    bool saveUserProfile(const UserProfile& profile);
    std::optional<UserProfile> loadUserProfile();
    bool saveLastUpdateTime(const QString& isoLocalTime);
    // "shown_guest_rename_reminder": the guest brand prompt is not offered again.
    bool isGuestRenameReminderShown() const;
    bool markGuestRenameReminderShown();

    struct Credentials {
        bool isGuest = false;
        std::optional<QString> country;
        std::optional<QString> loginIdentifier;
        std::optional<QString> password;
        std::optional<QString> displayName;
        std::optional<QString> firebaseUid;
    };
    void saveAuthCredentials(const Credentials& credentials, std::function<void(bool)> done = {});
    void loadSavedCredentials(std::function<void(std::optional<Json>)> done);

    // An access token in secure storage and a stored profile.
    void hasLocalData(std::function<void(bool)> done);

    bool saveGamePlaying(const QString& gameId, int gameType, const QString& roomId, const Json& timeRemaining,
                         const std::optional<QString>& currentFen = std::nullopt,
                         const std::optional<QStringList>& moveHistory = std::nullopt);
    bool clearGamePlaying() { return store_->remove(kGamePlayingKey); }

    // Logout clean-up of everything but the tokens; true when every removal succeeded.
    void clearAll(std::function<void(bool)> done);

    std::optional<GamePreference> loadGamePreference() const;
    std::optional<qint64> firstOpenTime() const;
    bool saveFirstOpenTime(qint64 epochMs);

    static QString nowLocalIso();

private:
    std::shared_ptr<LocalStore> store_;
    std::shared_ptr<SecureStorageService> secure_;
};

// Over the container's key-value store and secure storage.
extern const Provider<UserStorage> userStorageProvider;

}  // namespace pelvaro
