#pragma once

// The router's redirect: where a navigation must go instead, from the
// Initializer's result, the server and analytics states and whether the
// device holds a session.

#include <QFuture>
#include <QString>

#include <optional>

namespace pelvaro {

class AppRouter;
class ProviderContainer;

// Locations that begin with "/login", "/register", "/guest", "/splash", "/onboarding" or "/force-update".
bool isPublicLocation(const QString& location);

// None to stay, else "/", "/login" or "/force-update".
QFuture<std::optional<QString>> guardRedirect(ProviderContainer& container, const QString& location);

// Installs the guard as the router's redirect hook.
void installRouteGuard(AppRouter& router, ProviderContainer& container);

}  // namespace pelvaro
