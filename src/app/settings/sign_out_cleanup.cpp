/*
 * Takes a user's session off the device in a fixed sequence, from session tracking and the session
 * controller through the two stores to the registered providers. The stores answer through
 * callbacks and each step is nested in the previous one's answer, so the order holds even when an
 * answer comes late. The providers to drop come from a shared list that other code fills, as
 * RunningApp::startUi does with the home controller.
 */
#include "app/settings/sign_out_cleanup.h"

#include "account/session_controller.h"
#include "account/user_storage.h"
#include "core/structured_logger.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"
#include "shell/app_lifecycle.h"

#include <QPointer>

namespace pelvaro {

// The list starts empty and holds bare pointers, so a registered provider must outlive the
// container's use of it.
const Provider<SignOutResets> signOutResetsProvider{"signOutResetsProvider",
                                                    [](Ref&) { return std::make_shared<SignOutResets>(); }};

namespace {
const LogChannel& sheetLog() {
    static const LogChannel log(QStringLiteral("QuickSettingsSheet"));
    return log;
}
}  // namespace

void runSignOutCleanup(ProviderContainer& container, std::function<void()> done) {
    const LogChannel& log = sheetLog();
    log.info(QStringLiteral("🛑 Stopping session tracking"));
    try {
        // The hook may be unset. An exception from it is logged and goes no further, so trouble
        // with tracking cannot keep the session and tokens from being cleared.
        const auto hooks = container.read(backgroundingHooksProvider);
        if (hooks->stopSessionTracking) hooks->stopSessionTracking();
        log.info(QStringLiteral("🛑 Session tracking stopped"));
    } catch (const std::exception& e) {
        log.warning(QStringLiteral("⚠️ Failed to stop session tracking: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        log.warning(QStringLiteral("⚠️ Failed to stop session tracking: unknown error"));
    }

    log.info(QStringLiteral("🗑️ Clearing session"));
    container.notifier(sessionControllerProvider).clear();

    // The stores may answer after the container is gone. The guard is then null, the remaining
    // steps are skipped and done is not called.
    QPointer<ProviderContainer> guard(&container);
    log.info(QStringLiteral("🗑️ Clearing auth tokens via AuthTokenStore"));
    container.read(authTokenStoreProvider)->clear([guard, done = std::move(done)](StorageError) {
        const LogChannel& l = sheetLog();
        l.info(QStringLiteral("🗑️ Auth tokens cleared"));
        if (!guard) return;
        l.info(QStringLiteral("🗑️ Clearing UserStorage (tokens/profile/lastUpdate)"));
        guard->read(userStorageProvider)->clearAll([guard, done](bool) {
            const LogChannel& l2 = sheetLog();
            l2.info(QStringLiteral("🗑️ UserStorage cleared"));
            if (!guard) return;
            l2.info(QStringLiteral("🔄 Invalidating homeControllerProvider"));
            const auto resets = guard->read(signOutResetsProvider);
            // Invalidated only after both stores have answered, so an entry that is rebuilt does
            // not start from the signed-out user's stored data.
            for (const ProviderBase* p : resets->providers) guard->invalidate(*p);
            if (done) done();
        });
    });
}

}  // namespace pelvaro
