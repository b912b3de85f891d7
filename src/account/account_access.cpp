/*
 * Gives users of the AccountAccess interface a way to change the signed-in user and the stored
 * profile without knowing the container. updateCurrentUserElo changes only the user in memory,
 * while storeProfileRating writes storage and then has the stored-profile providers read again;
 * neither calls the other. accountProviders bundles this override with the other account
 * overrides.
 */
#include "services/account_access.h"

#include "account/account_providers.h"
#include "account/current_user.h"
#include "account/stored_profile.h"
#include "account/user_storage.h"
#include "core/structured_logger.h"

#include <QPointer>

#include <stdexcept>

namespace pelvaro {

namespace {

// The account as the container holds it: the signed-in user, the stored profile.
class ContainerAccountAccess : public AccountAccess {
public:
    explicit ContainerAccountAccess(ProviderContainer& container) : container_(&container) {}

    void updateCurrentUserElo(GameKind kind, TimeType timeType, int elo) override {
        // The pointer turns null once the container is deleted, and isDisposing covers the time of
        // its teardown. The two elo methods throw then, while clearGamePlaying returns false.
        if (!container_ || container_->isDisposing()) throw std::runtime_error("the app is closing");
        container_->notifier(currentUserProvider).updateElo(kind, timeType, elo);
    }

    bool storeProfileRating(int gameTypeId, int timeTypeId, int elo) override {
        if (!container_ || container_->isDisposing()) throw std::runtime_error("the app is closing");
        UserStorage& storage = *container_->read(userStorageProvider);
        auto profile = storage.loadUserProfile();
        // No stored profile is an ordinary result with nothing written; a failed write throws
        // instead.
        if (!profile) return false;
        ProfileRating rating;
        rating.gameTypeId = gameTypeId;
        rating.timeTypeId = timeTypeId;
        rating.elo = elo;
        QList<ProfileRating> ratings = profile->ratings.value_or(QList<ProfileRating>());
        bool matched = false;
        // There is no early exit, so duplicates of the pair are all overwritten. With (1,2) and
        // (1,3) stored, a call for (1,3) replaces the second and a call for (2,3) appends a third.
        // An entry lacking either id never matches.
        for (auto& entry : ratings) {
            if (entry.gameTypeId == rating.gameTypeId && entry.timeTypeId == rating.timeTypeId) {
                // The entry is replaced whole: its type texts and skillLevel go, and its type
                // names then derive from the ids.
                entry = rating;
                matched = true;
            }
        }
        if (!matched) ratings.append(rating);
        profile->ratings = ratings;
        if (!storage.saveUserProfile(*profile)) throw std::runtime_error("the profile was not written");
        if (!storage.saveLastUpdateTime(UserStorage::nowLocalIso()))
            throw std::runtime_error("the update time was not written");
        // From the event loop: the caller may be inside another entry's build.
        QPointer<ProviderContainer> container = container_;
        // The container is also the context object, so Qt drops the queued call if it is deleted
        // first. Disposal may still begin before the call runs, hence the second check inside.
        QMetaObject::invokeMethod(
            container.data(),
            [container] {
                if (!container || container->isDisposing()) return;
                try {
                    container->invalidate(storedProfileProvider);
                    container->invalidate(storedAvatarUrlProvider);
                } catch (...) {
                    // Screens read the values again on their next build anyway.
                }
            },
            Qt::QueuedConnection);
        return true;
    }

    bool clearGamePlaying() override {
        if (!container_ || container_->isDisposing()) return false;
        consolePrint(QStringLiteral("[UserStorage] clearGamePlaying"));
        return container_->read(userStorageProvider)->clearGamePlaying();
    }

private:
    QPointer<ProviderContainer> container_;
};

}  // namespace

Override accountAccess() {
    return accountAccessProvider.overrideWith([](Ref& ref) -> std::shared_ptr<AccountAccess> {
        return std::make_shared<ContainerAccountAccess>(ref.container());
    });
}

std::vector<Override> accountProviders() {
    return {accountAccess(), accountPlayerFigures(), accountProfileSync()};
}

}  // namespace pelvaro
