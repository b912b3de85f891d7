#pragma once

// The profile this device stores, as app-wide asynchronous values: screens
// that follow the stored avatar or read the stored ratings watch these.

#include "account/account_models.h"
#include "core/provider_container.h"

#include <optional>

namespace pelvaro {

// The stored profile, or none (also when it cannot be read).
extern const FutureProvider<std::optional<UserProfile>> storedProfileProvider;
// The stored profile's avatar URL, or none.
extern const FutureProvider<std::optional<QString>> storedAvatarUrlProvider;
// Replaces the stored avatar URL; true when the stored profile now carries it.
// On success both values above load again.
extern const Family<FutureProvider<bool>, QString> updateStoredAvatarUrlProvider;

}  // namespace pelvaro
