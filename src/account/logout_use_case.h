#pragma once

// Logout: the push registration is turned off and the server told (both best
// effort), then the tokens and the user's stored data are cleared.

#include "core/provider_container.h"
#include "services/result.h"

#include <functional>
#include <memory>

namespace pelvaro {

class AuthTokenStore;
class CustomAuthRepo;
class PushTokenService;

class LogoutUseCase {
public:
    LogoutUseCase(std::shared_ptr<CustomAuthRepo> repo, std::shared_ptr<AuthTokenStore> tokens,
                  std::shared_ptr<PushTokenService> push);

    // A failure only when the local clean-up failed; never throws.
    void call(std::function<void(Result<Unit>)> done);

private:
    std::shared_ptr<CustomAuthRepo> repo_;
    std::shared_ptr<AuthTokenStore> tokens_;
    std::shared_ptr<PushTokenService> push_;
};

extern const Provider<LogoutUseCase> logoutUseCaseProvider;

}  // namespace pelvaro
