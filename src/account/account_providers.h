#pragma once

// The account layer's implementations of the entries services declares (the
// player's figures, what online play changes in the account, the profile
// re-sync). The app installs them when it builds its container; a test that
// needs the account's behaviour installs them the same way.

#include "core/provider_container.h"

#include <vector>

namespace pelvaro {

std::vector<Override> accountProviders();

// Its parts, each beside the implementation it installs.
Override accountAccess();
Override accountPlayerFigures();
Override accountProfileSync();

}  // namespace pelvaro
