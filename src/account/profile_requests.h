#pragma once

#include "core/provider_container.h"

namespace pelvaro {

// Set by the home user card: the profile page opens its settings and focuses
// the display-name field, then clears it.
inline const StateProvider<bool> focusDisplayNameRequest{"focusDisplayNameRequest", [](Ref&) { return false; }};

}  // namespace pelvaro
