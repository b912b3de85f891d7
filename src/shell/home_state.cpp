/*
 * Holds the home screen's counters and game choice, derives the community badge from them and
 * restores the choice the device remembers. Constructing the notifier reads the store once, and
 * the result reaches the state only when both the tab and the game were found. Counter changes
 * copy the current state, edit the copy and publish it through setState.
 */
#include "shell/home_state.h"

#include "core/structured_logger.h"

#include <climits>

namespace pelvaro {

HomeState HomeState::copyWith(std::optional<GameKind> game, std::optional<int> gameTab) const {
    HomeState s = *this;
    if (game) s.selectedGame = *game;
    if (gameTab) s.selectedGameTab = *gameTab;
    return s;
}

int communityBadgeCount(const HomeState& state) {
    // Pending items hide the friends online: 2 requests and 3 messages give 5 even with 8 friends
    // online, and only when both are 0 does the badge give 8.
    const int pending = state.friendRequestsReceivedCount + state.unreadMessagesCount;
    return pending != 0 ? pending : state.friendsOnlineCount;
}

std::optional<QString> badgeText(int count) {
    if (count <= 0) return std::nullopt;
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

HomeStorage::Loaded HomeStorage::load() const {
    Loaded loaded;
    if (!store_) return loaded;
    // The range is checked before the narrowing to int, so a larger stored number leaves tabIndex
    // empty instead of turning into another tab.
    if (const auto tab = store_->getInt(QString::fromLatin1(kTabKey)))
        if (*tab >= INT_MIN && *tab <= INT_MAX) loaded.tabIndex = int(*tab);
    if (const auto text = store_->getString(QString::fromLatin1(kGameKey))) {
        for (GameKind kind : {GameKind::chess, GameKind::xiangqi, GameKind::xiangqi_hidden})
            if (enumName(kind) == *text) loaded.game = kind;
        if (!loaded.game)
            consolePrint(QStringLiteral("❌ Error parsing stored selected game: no game kind named \"%1\"").arg(*text));
    }
    return loaded;
}

HomeStateNotifier::HomeStateNotifier(std::shared_ptr<LocalStore> store)
    : Notifier<HomeState>(HomeState{}), storage_(std::move(store)) {
    loadFromStorage();
}

void HomeStateNotifier::loadFromStorage() {
    try {
        const auto loaded = storage_.load();
        // With only one value present the defaults stay, xiangqi on tab 1.
        if (loaded.tabIndex && loaded.game) setState(state().copyWith(loaded.game, loaded.tabIndex));
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("❌ Error loading home settings from storage: ") + QString::fromUtf8(e.what()));
    }
}

void HomeStateNotifier::updateCounters(std::optional<int> unreadNotifications, std::optional<int> friendsOnline,
                                       std::optional<int> unreadMessages, std::optional<int> friendRequestsReceived) {
    HomeState s = state();
    if (unreadNotifications) s.unreadNotificationsCount = *unreadNotifications;
    if (friendsOnline) s.friendsOnlineCount = *friendsOnline;
    if (unreadMessages) s.unreadMessagesCount = *unreadMessages;
    if (friendRequestsReceived) s.friendRequestsReceivedCount = *friendRequestsReceived;
    setState(s);
}

void HomeStateNotifier::decrementUnreadMessages() {
    // A call at 0 publishes nothing, so the counter never goes negative here.
    if (state().unreadMessagesCount <= 0) return;
    HomeState s = state();
    --s.unreadMessagesCount;
    setState(s);
}

const NotifierProvider<HomeStateNotifier> homeControllerProvider{
    "homeControllerProvider",
    [](Ref& ref) { return std::make_unique<HomeStateNotifier>(ref.read(localStoreProvider)); }};

}  // namespace pelvaro
