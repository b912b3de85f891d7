#pragma once

// What logout and account deletion leave behind on the device: nothing of the
// user. Shared by the quick settings sheet and the profile's settings tab.

#include "core/provider_container.h"

#include <functional>
#include <vector>

namespace pelvaro {

// Entries that hold per-user state and must be rebuilt after a sign-out; the
// home registers its controller here (the settings code cannot name it).
struct SignOutResets {
    std::vector<const ProviderBase*> providers;
    void add(const ProviderBase& provider) { providers.push_back(&provider); }
};

extern const Provider<SignOutResets> signOutResetsProvider;

// Stops session tracking, clears the session, the token store and the user's
// stored data, then drops the per-user entries; `done` runs when the stores
// have answered. Each step logs under "QuickSettingsSheet".
void runSignOutCleanup(ProviderContainer& container, std::function<void()> done = {});

}  // namespace pelvaro
