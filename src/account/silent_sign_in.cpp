/*
 * Connects session renewal to the account repository: a renewal that needs a sign-in runs
 * signInAgain and gets its outcome back through done. A renewed outcome with a result first stores
 * the reply's extras, then starts both token writes, and only once both have answered does it
 * update the signed-in user and the confirmed flag. The container is held by a QPointer and tested
 * again in each callback, because it may be gone or disposing by then.
 */
#include "account/silent_sign_in.h"

#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/user_storage.h"
#include "services/session_renewal.h"
#include "services/session_state.h"

#include <QPointer>

namespace pelvaro {

void installSilentSignIn(ProviderContainer& container) {
    QPointer<ProviderContainer> guard(&container);
    container.read(sessionRenewalProvider)->setSignIn([guard](std::function<void(RenewalOutcome)> done) {
        if (!guard || guard->isDisposing()) return done(RenewalOutcome::unreachable);
        guard->read(authRepositoryProvider)
            ->signInAgain([guard, done](RenewalOutcome outcome, std::optional<LoginResult> result) {
                if (!guard || guard->isDisposing()) return done(RenewalOutcome::unreachable);
                if (outcome != RenewalOutcome::renewed || !result) return done(outcome);
                ProviderContainer& c = *guard;
                storeLoginExtras(c, *result);
                auto storage = c.read(userStorageProvider);
                // Shared by both copies of stored, one count per token write: whichever answers
                // first takes it from 2 to 1 and returns, the other takes it to 0 and goes on.
                auto waiting = std::make_shared<int>(2);
                auto stored = [guard, waiting, done](StorageError) {
                    if (--*waiting > 0) return;
                    if (!guard || guard->isDisposing()) return done(RenewalOutcome::unreachable);
                    if (const auto profile = guard->read(userStorageProvider)->loadUserProfile()) {
                        const CurrentUser user = CurrentUser::fromStoredProfile(*profile);
                        if (guard->read(currentUserProvider).user() != std::optional<CurrentUser>(user))
                            guard->notifier(currentUserProvider).setUser(user);
                    }
                    if (!guard->read(loginConfirmedProvider)) guard->set(loginConfirmedProvider, true);
                    done(RenewalOutcome::renewed);
                };
                storage->saveAccessToken(result->tokens.accessToken, stored);
                storage->saveRefreshToken(result->tokens.refreshToken, stored);
            });
    });
}

}  // namespace pelvaro
