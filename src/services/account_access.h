#pragma once

// What online play changes in the signed-in account after a rated game. The
// account layer owns the user and the stored profile and implements this;
// features beside it reach them only through this.

#include "core/enums.h"
#include "core/provider_container.h"

namespace pelvaro {

class AccountAccess {
public:
    virtual ~AccountAccess() = default;
    // The signed-in user's rating of that kind and class, appended when it has
    // none. Throws when the user cannot be updated.
    virtual void updateCurrentUserElo(GameKind kind, TimeType timeType, int elo) = 0;
    // Puts {gameTypeId, timeTypeId, elo} into the stored profile's ratings: an
    // entry with both ids equal is replaced, else it is appended; saves the
    // update time and has the stored profile's values read again. False when
    // no profile is stored; throws when a write fails.
    virtual bool storeProfileRating(int gameTypeId, int timeTypeId, int elo) = 0;
    // Removes the running-game record that older builds wrote.
    virtual bool clearGamePlaying() = 0;
};

// By default no account (the rating update throws, the rest does nothing);
// the app installs the account layer's (`accountProviders()`).
extern const Provider<AccountAccess> accountAccessProvider;

}  // namespace pelvaro
