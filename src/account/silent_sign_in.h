#pragma once

// The account layer's part in renewing a session the server no longer
// accepts (services/session_renewal.h): the silent sign-in with what the
// device saved, and the notice the login page shows when that sign-in was
// refused too.

#include "core/provider_container.h"

#include <QString>

#include <optional>

namespace pelvaro {

// Gives the container's session renewal its sign-in: CustomAuthRepo::signInAgain,
// then, as start-up does after its sign-in, the reply's extras, the stored
// copies of the tokens and the signed-in user (set again only when it changed).
void installSilentSignIn(ProviderContainer& container);

// A text key the login page shows in its message box when it opens, then
// clears ("session_expired_message" after an expired session); none: nothing.
inline const StateProvider<std::optional<QString>> loginNoticeProvider{
    "loginNoticeProvider", [](Ref&) { return std::optional<QString>(); }};

}  // namespace pelvaro
