#pragma once

// The signed-in user every screen reads, and the sign-in extras beside it.

#include "account/account_models.h"
#include "core/provider_container.h"

#include <functional>
#include <optional>

namespace pelvaro {

// Loading at first; then a user or none (data), or an error. `changes` counts
// every set, so setting an equal user again still tells the listeners.
struct CurrentUserState {
    AsyncValue<std::optional<CurrentUser>> value = AsyncValue<std::optional<CurrentUser>>::loading();
    quint64 changes = 0;
    // Whether anybody was signed in since the app started: a sign-in page after
    // it is a sign-out, not a first start.
    bool someoneSignedIn = false;

    bool isLoading() const { return value.isLoading(); }
    bool hasValue() const { return value.hasValue(); }
    // The user; none while loading, on an error and when nobody is signed in.
    std::optional<CurrentUser> user() const {
        const auto* held = value.valueOrNull();
        return held ? *held : std::nullopt;
    }
    bool operator==(const CurrentUserState& other) const { return changes == other.changes && value == other.value; }
};

class CurrentUserNotifier : public Notifier<CurrentUserState> {
public:
    // `published` runs after every change (the container entry keeps the avatars' user with it).
    explicit CurrentUserNotifier(std::function<void(const CurrentUserState&)> published = {});

    void setUser(CurrentUser user);
    // Replaces the one rating of that game and time class (appended when there is
    // none); nothing happens while loading, on an error or without a user.
    void updateElo(GameKind gameKind, TimeType timeType, int elo);
    // Data without a user (the server ended the session).
    void markSignedOut();

private:
    void publish(AsyncValue<std::optional<CurrentUser>> value);
    std::function<void(const CurrentUserState&)> published_;
};

extern const NotifierProvider<CurrentUserNotifier> currentUserProvider;

// The "quests" and "checkin" objects of the last sign-in reply.
extern const StateProvider<std::optional<Json>> loginQuestsProvider;
extern const StateProvider<std::optional<Json>> loginCheckinProvider;

// After a successful sign-in: the reply's quests and check-in, each only when
// it came (an absent one keeps the previous value).
void storeLoginExtras(ProviderContainer& container, const LoginResult& result);

}  // namespace pelvaro
