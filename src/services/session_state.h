#pragma once

// Sign-in state the server connection reads. The account layer owns what
// fills it: it confirms the sign-in and supplies the profile re-sync.

#include "core/provider_container.h"
#include "services/result.h"

#include <functional>

namespace pelvaro {

// True once the app's own sign-in has completed in this run.
inline const StateProvider<bool> loginConfirmedProvider{"loginConfirmedProvider", [](Ref&) { return false; }};

// Rebuilds the session from the stored profile (after the server comes back).
class ProfileSync {
public:
    virtual ~ProfileSync() = default;
    virtual void syncProfile(std::function<void(Result<Unit>)> done) = 0;
};

// By default a failure; the app installs the account layer's, over the auth
// repository's profile sync (`accountProviders()`).
extern const Provider<ProfileSync> profileSyncProvider;

}  // namespace pelvaro
