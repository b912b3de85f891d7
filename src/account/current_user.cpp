/*
 * Holds who is signed in and tells the rest of the app about it. Each change goes through publish,
 * which replaces the whole state, raises its counter and then runs the `published` callback;
 * currentUserProvider uses that callback to keep signedInAvatarProvider in step. Quests and
 * check-in data from a sign-in reply live in two separate entries that storeLoginExtras fills.
 */
#include "account/current_user.h"

#include "core/structured_logger.h"
#include "shared/widgets/avatar.h"

namespace pelvaro {

namespace {

// Without a user (loading, error or signed out) this gives none, which empties the avatar entry; a
// missing picture or country becomes an empty string.
std::optional<SignedInAvatar> avatarOf(const CurrentUserState& state) {
    const auto user = state.user();
    if (!user) return std::nullopt;
    return SignedInAvatar{user->id, user->displayLabel(), user->avatarUrl.value_or(QString()),
                          user->countryCode.value_or(QString())};
}

}  // namespace

CurrentUserNotifier::CurrentUserNotifier(std::function<void(const CurrentUserState&)> published)
    : Notifier<CurrentUserState>(CurrentUserState{}), published_(std::move(published)) {}

void CurrentUserNotifier::publish(AsyncValue<std::optional<CurrentUser>> value) {
    // Worked out before `value` is moved away below. Once true it stays true: setUser followed by
    // markSignedOut leaves changes at 2 and someoneSignedIn true.
    const bool signedIn = state().someoneSignedIn || (value.valueOrNull() && value.valueOrNull()->has_value());
    setState(CurrentUserState{std::move(value), state().changes + 1, signedIn});
    if (published_ && !isDisposed()) published_(state());
}

void CurrentUserNotifier::setUser(CurrentUser user) {
    publish(AsyncValue<std::optional<CurrentUser>>::data(std::move(user)));
}

void CurrentUserNotifier::markSignedOut() { publish(AsyncValue<std::optional<CurrentUser>>::data(std::nullopt)); }

void CurrentUserNotifier::updateElo(GameKind gameKind, TimeType timeType, int elo) {
    const auto user = state().user();
    if (!user) return;
    // Edits a copy, since listeners learn of a change only through publish.
    CurrentUser next = *user;
    bool matched = false;
    for (auto& entry : next.ratings) {
        if (entry.gameKind == gameKind && entry.timeType == timeType) {
            entry.elo = elo;
            matched = true;
        }
    }
    if (!matched) next.ratings.append(RatingEntry{gameKind, timeType, elo, std::nullopt});
    // Read before `next` is moved into setUser. Two ratings and a new game and time class give 3.
    const auto count = next.ratings.size();
    setUser(std::move(next));
    consolePrint(QStringLiteral("[CurrentUserNotifier] State updated. New ELO count: ") + QString::number(count));
    consolePrint(QStringLiteral("[CurrentUserNotifier] Updated ELO for ") + enumName(gameKind) + u'/' +
                 enumName(timeType) + QStringLiteral(" to ") + QString::number(elo));
}

const NotifierProvider<CurrentUserNotifier> currentUserProvider{
    "currentUserProvider", [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        // Every avatar follows the signed-in user through the UI kit's own entry.
        return std::make_unique<CurrentUserNotifier>([container](const CurrentUserState& state) {
            // A container being torn down must not have entries set any more.
            if (!container->isDisposing()) container->set(signedInAvatarProvider, avatarOf(state));
        });
    }};

const StateProvider<std::optional<Json>> loginQuestsProvider{"loginQuestsProvider",
                                                             [](Ref&) { return std::optional<Json>(); }};
const StateProvider<std::optional<Json>> loginCheckinProvider{"loginCheckinProvider",
                                                              [](Ref&) { return std::optional<Json>(); }};

void storeLoginExtras(ProviderContainer& container, const LoginResult& result) {
    if (result.quests) container.set(loginQuestsProvider, result.quests);
    if (result.checkin) container.set(loginCheckinProvider, result.checkin);
}

}  // namespace pelvaro
