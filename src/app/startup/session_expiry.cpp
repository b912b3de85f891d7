/*
 * Turns the renewal's expired signal into a sign-out that ends on the login page. The steps form a
 * chain: start-up and login state are updated, then the logout use case runs, then the sign-out
 * clean-up, which is handed the closing step that marks the user signed out and navigates. A
 * shared flag spans the chain, and a weak container pointer is checked again at each callback.
 */
#include "app/startup/session_expiry.h"

#include "account/current_user.h"
#include "account/logout_use_case.h"
#include "account/silent_sign_in.h"
#include "app/settings/sign_out_cleanup.h"
#include "app/startup/initializer.h"
#include "core/structured_logger.h"
#include "services/session_renewal.h"
#include "services/session_state.h"
#include "shell/router.h"

#include <QPointer>

namespace pelvaro {

namespace {

const LogChannel& expiryLog() {
    static const LogChannel channel(QStringLiteral("SessionExpiry"));
    return channel;
}

}  // namespace

void installSessionExpiry(ProviderContainer& container, std::function<void()> dismissAll) {
    installSilentSignIn(container);
    auto renewal = container.read(sessionRenewalProvider);
    QPointer<ProviderContainer> guard(&container);
    auto running = std::make_shared<bool>(false);
    // Signals that arrive while `running` is set are dropped, so one expiry does not start
    // overlapping logouts.
    QObject::connect(renewal.get(), &SessionRenewal::expired, renewal.get(), [guard, dismissAll, running] {
        if (!guard || guard->isDisposing() || *running) return;
        *running = true;
        expiryLog().warning("The saved sign-in was refused too: the session has expired; signing out");
        ProviderContainer* c = guard.data();
        // The next start-up decision must not sign straight back in.
        c->read(initializerRunsProvider)->noteSessionEndedByServer();
        c->set(loginConfirmedProvider, false);
        auto finish = [guard, dismissAll, running] {
            *running = false;
            if (!guard || guard->isDisposing()) return;
            guard->notifier(currentUserProvider).markSignedOut();
            // Set before the navigation, so the notice is in place when the login page opens.
            guard->set(loginNoticeProvider, std::optional<QString>(QStringLiteral("session_expired_message")));
            if (dismissAll) dismissAll();
            expiryLog().info("Session expired: navigating to /login");
            guard->read(routerProvider)->go(QStringLiteral("/login"));
        };
        // As logout: the server told (best effort), then the tokens and the user's data cleared.
        auto useCase = c->read(logoutUseCaseProvider);
        // A failed logout is only logged; the clean-up still follows. Capturing `useCase` keeps it
        // alive while its answer is pending.
        useCase->call([guard, finish, useCase](Result<Unit> result) {
            if (!result.isOk()) expiryLog().warning("Logout clean-up failed: " + result.failure().message);
            if (!guard || guard->isDisposing()) return;
            runSignOutCleanup(*guard, finish);
        });
    });
}

}  // namespace pelvaro
