#pragma once

// The session value of the logout flow: a success without a value at first and
// after every clear.

#include "account/account_models.h"
#include "core/provider_container.h"
#include "services/result.h"

#include <optional>

namespace pelvaro {

using SessionState = Result<std::optional<UserSession>>;

class SessionController : public Notifier<SessionState> {
public:
    SessionController() : Notifier<SessionState>(SessionState::ok(std::nullopt)) {}
    void clear();
};

extern const NotifierProvider<SessionController> sessionControllerProvider;

}  // namespace pelvaro
