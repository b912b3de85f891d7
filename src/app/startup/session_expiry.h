#pragma once

// A session the server no longer accepts, as the app handles it: the silent
// sign-in of the session renewal (account/silent_sign_in.h) is installed, and
// when that sign-in is refused too the session is cleared as logout clears it
// and the player lands on the login page with "session_expired_message".

#include "core/provider_container.h"

#include <functional>

namespace pelvaro {

// `dismissAll` closes dialogs and pushed pages before the login page shows.
void installSessionExpiry(ProviderContainer& container, std::function<void()> dismissAll = {});

}  // namespace pelvaro
