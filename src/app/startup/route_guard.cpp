/*
 * Runs a fixed series of checks on a location, and the first that applies decides: splash, missing
 * Initializer result, forced update, server, analytics, then the session. The checks before the
 * session one read provider state and answer with a finished future at once. The session check
 * asks for local data, then for the access token, and completes a shared promise from the
 * callbacks. installRouteGuard ties this to the router through a weak container pointer.
 */
#include "app/startup/route_guard.h"

#include "account/user_storage.h"
#include "app/startup/initializer.h"
#include "core/analytics_startup.h"
#include "core/structured_logger.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"
#include "services/server_state.h"
#include "shell/router.h"

#include <QPointer>
#include <QPromise>

#include <memory>

namespace pelvaro {

namespace {

QFuture<std::optional<QString>> answer(std::optional<QString> target) {
    return QtFuture::makeReadyFuture(std::move(target));
}

}  // namespace

bool isPublicLocation(const QString& location) {
    static const char* const prefixes[] = {"/login", "/register", "/guest", "/splash", "/onboarding", "/force-update"};
    // A plain prefix match: "/login/reset" counts as public, while "/" does not.
    for (const char* prefix : prefixes)
        if (location.startsWith(QLatin1String(prefix))) return true;
    return false;
}

QFuture<std::optional<QString>> guardRedirect(ProviderContainer& container, const QString& location) {
    const QString home = QStringLiteral("/");
    if (location.startsWith(QLatin1String("/splash"))) return answer(std::nullopt);
    const AsyncValue<InitResult> init = container.read(initializerProvider);
    // Home gets no target here, as sending "/" to "/" would redirect it to itself.
    if (!init.hasValue()) return answer(location == home ? std::nullopt : std::optional<QString>(home));
    // Tested before the public locations count, so even "/login" goes to "/force-update".
    if (init.value().route == QLatin1String("/force-update"))
        return answer(location == QLatin1String("/force-update") ? std::nullopt
                                                                 : std::optional<QString>(QStringLiteral("/force-update")));
    const bool isPublic = isPublicLocation(location);
    // With the server not live the location stands and no session is looked up.
    if (!container.read(serverLiveProvider)) return answer(std::nullopt);
    if (!container.read(firebaseReadyProvider))
        return answer(location == home || isPublic ? std::nullopt : std::optional<QString>(home));

    // QPromise can only be moved, so a shared pointer lets both nested callbacks hold it after
    // this function has returned.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();
    QPointer<ProviderContainer> guard(&container);
    container.read(userStorageProvider)->hasLocalData([guard, promise, location, isPublic](bool hasUserData) {
        // The container may be gone when storage answers; the promise is finished all the same, or
        // the future would never complete.
        if (!guard) {
            promise->addResult(std::nullopt);
            promise->finish();
            return;
        }
        guard->read(authTokenStoreProvider)
            ->getAccessToken([promise, location, isPublic, hasUserData](std::optional<QString> token) {
                const bool hasToken = token && !token->isEmpty();
                consolePrint(QStringLiteral("[Guard] hasUserData=%1, hasToken=%2 route=%3")
                                 .arg(hasUserData ? "true" : "false", hasToken ? "true" : "false", location));
                std::optional<QString> target;
                // Either sign of a session is enough: "/profile" with local data and an empty
                // token stays, with neither it goes to "/login".
                if (!isPublic && !hasUserData && !hasToken) {
                    consolePrint(QStringLiteral("[Guard] Redirecting to login"));
                    target = QStringLiteral("/login");
                }
                promise->addResult(target);
                promise->finish();
            });
    });
    return future;
}

void installRouteGuard(AppRouter& router, ProviderContainer& container) {
    QPointer<ProviderContainer> guard(&container);
    router.setRedirect([guard](const NavigationState& state) -> QFuture<std::optional<QString>> {
        if (!guard) return QtFuture::makeReadyFuture(std::optional<QString>());
        return guardRedirect(*guard, state.path.isEmpty() ? state.location : state.path);
    });
}

}  // namespace pelvaro
