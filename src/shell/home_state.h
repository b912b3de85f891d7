#pragma once

// The home screen's state: the social counters its badges show and the game
// choice the device remembers.

#include "core/enums.h"
#include "core/local_store.h"
#include "core/provider_container.h"
#include "core/value_support.h"

#include <memory>
#include <optional>

namespace pelvaro {

struct HomeState {
    int unreadNotificationsCount = 0;
    bool isLoading = false;
    bool hasError = false;
    int onlinePlayersCount = 0;
    GameKind selectedGame = GameKind::xiangqi;
    int selectedGameTab = 1;  // 1 xiangqi, 2 the hidden-piece variant
    int friendsOnlineCount = 0;
    int unreadMessagesCount = 0;
    int friendRequestsReceivedCount = 0;

    HomeState copyWith(std::optional<GameKind> game, std::optional<int> gameTab) const;

    PELVARO_VALUE(HomeState, unreadNotificationsCount, isLoading, hasError, onlinePlayersCount, selectedGame,
                  selectedGameTab, friendsOnlineCount, unreadMessagesCount, friendRequestsReceivedCount)
};

// The community badge: requests plus unread messages, else the friends online.
int communityBadgeCount(const HomeState& state);
// The badge text: none at 0 or less, "99+" from 100 on.
std::optional<QString> badgeText(int count);

// Reads the home choices nothing in the app writes (kept for older installs).
class HomeStorage {
public:
    static constexpr const char* kGameKey = "home_selected_game";
    static constexpr const char* kTabKey = "home_selected_tab_index";

    explicit HomeStorage(std::shared_ptr<LocalStore> store) : store_(std::move(store)) {}

    struct Loaded {
        std::optional<int> tabIndex;
        std::optional<GameKind> game;
    };
    Loaded load() const;

private:
    std::shared_ptr<LocalStore> store_;
};

class HomeStateNotifier : public Notifier<HomeState> {
public:
    explicit HomeStateNotifier(std::shared_ptr<LocalStore> store);

    // Both stored values or nothing.
    void loadFromStorage();
    // Each given counter replaces its own; the rest stays.
    void updateCounters(std::optional<int> unreadNotifications, std::optional<int> friendsOnline,
                        std::optional<int> unreadMessages, std::optional<int> friendRequestsReceived);
    void decrementUnreadMessages();

private:
    HomeStorage storage_;
};

extern const NotifierProvider<HomeStateNotifier> homeControllerProvider;

}  // namespace pelvaro
