/*
 * Puts the stored profile in place of the current user while the server is not live. The restore
 * checks the live state, loads the profile and publishes the user built from it, with each stored
 * rating converted on the way.
 */
#include "account/offline_restore.h"

#include "account/current_user.h"
#include "account/user_storage.h"
#include "services/server_state.h"

namespace pelvaro {

RatingEntry ratingEntryFromProfileRating(const ProfileRating& rating) {
    RatingEntry e;
    if (rating.gameType) {
        if (*rating.gameType == QLatin1String("xiangqi")) e.gameKind = GameKind::xiangqi;
        else if (*rating.gameType == QLatin1String("xiangqi_hidden")) e.gameKind = GameKind::xiangqi_hidden;
        else e.gameKind = GameKind::chess;
    } else {
        e.gameKind = gameKindFromId(rating.gameTypeId);
    }
    if (rating.timeType) {
        // A text that matches nothing ends as blitz without a look at the id: "Rapid" with a
        // capital gives blitz even when timeTypeId names another class.
        const QString& t = *rating.timeType;
        if (t == QLatin1String("bullet")) e.timeType = TimeType::bullet;
        else if (t == QLatin1String("rapid")) e.timeType = TimeType::rapid;
        else if (t == QLatin1String("classical")) e.timeType = TimeType::classical;
        else e.timeType = TimeType::blitz;
    } else if (rating.timeTypeId) {
        e.timeType = timeTypeFromId(rating.timeTypeId);
    } else {
        e.timeType = TimeType::blitz;
    }
    e.elo = rating.elo;
    return e;
}

CurrentUser restoredUserFromProfile(const UserProfile& p) {
    CurrentUser u;
    u.id = p.id;
    u.username = p.username;
    u.displayName = p.displayName;
    if (!p.isGuest) u.email = p.email;
    u.isGuest = p.isGuest;
    u.avatarUrl = p.avatarUrl;
    u.countryCode = p.countryCode;
    // A profile without a rating list gives a user with no ratings.
    if (p.ratings)
        for (const auto& r : *p.ratings) u.ratings.append(ratingEntryFromProfileRating(r));
    return u;
}

bool restoreStoredUserIfOffline(ProviderContainer& container) {
    // Tested before the storage is read, so a stored copy never replaces the user while the server
    // is live.
    if (container.read(serverLiveProvider)) return false;
    const auto profile = container.read(userStorageProvider)->loadUserProfile();
    if (!profile) return false;
    container.notifier(currentUserProvider).setUser(restoredUserFromProfile(*profile));
    return true;
}

}  // namespace pelvaro
