#pragma once

// Rebuilding the signed-in user from the stored profile while the game server
// cannot be reached.

#include "account/account_models.h"
#include "core/provider_container.h"

namespace pelvaro {

// A stored rating as the home shows it. A present text is compared exactly
// ("Xiangqi" is chess); an absent text falls back to its id, so a rating that
// came with ids only keeps its game and time class; neither gives chess/blitz.
RatingEntry ratingEntryFromProfileRating(const ProfileRating& rating);

// The stored profile as the current user: a guest's e-mail dropped, the
// display name kept, no rank titles.
CurrentUser restoredUserFromProfile(const UserProfile& profile);

// Only while the server is not live: the stored profile (when there is one)
// becomes the current user. True when a user was set.
bool restoreStoredUserIfOffline(ProviderContainer& container);

}  // namespace pelvaro
