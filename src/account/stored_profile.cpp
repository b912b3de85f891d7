/*
 * Serves the stored profile and its avatar URL as providers and changes that URL in place. Storage
 * is read and written directly while a provider entry is built, so the futures returned are
 * already finished. The two reading providers each load the profile for themselves, and a
 * successful update makes both load again through a queued call.
 */
#include "account/stored_profile.h"

#include "account/user_storage.h"
#include "core/structured_logger.h"

#include <QFuture>
#include <QPointer>

namespace pelvaro {

namespace {

// Turns whatever loading throws into none and a console line, so the providers built on it need no
// error path of their own.
std::optional<UserProfile> readStoredProfile(UserStorage& storage) {
    try {
        return storage.loadUserProfile();
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("❌ Error getting current user: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        consolePrint(QStringLiteral("❌ Error getting current user: unknown error"));
    }
    return std::nullopt;
}

// Loads the profile, saves a copy with the new URL and then stamps the update time. With no stored
// profile there is nothing to change, and the answer is false.
bool replaceStoredAvatar(UserStorage& storage, const QString& url) {
    try {
        const auto profile = storage.loadUserProfile();
        if (!profile) {
            consolePrint(QStringLiteral("❌ No current user profile found"));
            return false;
        }
        // A refused write is thrown so that it ends in the same catch, log line and false result
        // as an exception from storage.
        if (!storage.saveUserProfile(profile->copyWith(url))) throw std::runtime_error("the profile was not written");
        if (!storage.saveLastUpdateTime(UserStorage::nowLocalIso()))
            throw std::runtime_error("the update time was not written");
        consolePrint(QStringLiteral("✅ Avatar URL updated: ") + url);
        return true;
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("❌ Error updating avatar URL: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

}  // namespace

const FutureProvider<std::optional<UserProfile>> storedProfileProvider{
    "storedProfileProvider",
    [](Ref& ref) { return QtFuture::makeReadyFuture(readStoredProfile(*ref.read(userStorageProvider))); }};

const FutureProvider<std::optional<QString>> storedAvatarUrlProvider{
    "storedAvatarUrlProvider", [](Ref& ref) {
        const auto profile = readStoredProfile(*ref.read(userStorageProvider));
        return QtFuture::makeReadyFuture(profile ? profile->avatarUrl : std::optional<QString>());
    }};

const Family<FutureProvider<bool>, QString> updateStoredAvatarUrlProvider{
    "updateStoredAvatarUrlProvider", [](Ref& ref, const QString& url) {
        const bool updated = replaceStoredAvatar(*ref.read(userStorageProvider), url);
        if (updated) {
            // Not while this entry is being built: from the event loop, once it has its value.
            QPointer<ProviderContainer> container(&ref.container());
            QMetaObject::invokeMethod(
                container.data(),
                [container] {
                    // The queued call runs later, when the container may already be destroyed or
                    // shutting down.
                    if (!container || container->isDisposing()) return;
                    container->invalidate(storedProfileProvider);
                    container->invalidate(storedAvatarUrlProvider);
                },
                Qt::QueuedConnection);
        }
        return QtFuture::makeReadyFuture(updated);
    }};

}  // namespace pelvaro
