/*
 * Holds what the live games list shows and loads it again on a tab change, a timer tick, a pull or
 * a new filter. These triggers all end in fetch(), whose reply is folded into state_ and announced
 * by changed(). Replies may come back in another order than they were asked, so serial numbers and
 * the filter asked for decide which ones count.
 */
#include "online/live/active_games_controller.h"

#include "core/structured_logger.h"
#include "online/live/spectator_api_service.h"
#include "online/online_clock.h"
#include "shell/shell_state.h"

namespace pelvaro {

ActiveGamesController::ActiveGamesController(ProviderContainer& container, std::shared_ptr<SpectatorApiService> api,
                                             std::shared_ptr<OnlineClock> clock, QObject* parent)
    : QObject(parent), container_(container), api_(std::move(api)), clock_(std::move(clock)) {
    container_.listen(homeTabIndexProvider, this, [this](int) { build(); });
    container_.listen(communityTabProvider, this, [this](int) { build(); });
    build();
}

ActiveGamesController::~ActiveGamesController() {
    *alive_ = false;
    if (timerId_) clock_->cancel(timerId_);
}

std::optional<int> ActiveGamesController::filter() const { return container_.read(activeGamesFilterProvider); }

void ActiveGamesController::build() {
    const bool watching = container_.read(homeTabIndexProvider) == kWatchHomeTab &&
                          container_.read(communityTabProvider) == kWatchCommunityTab;
    // Cancelling first keeps a single timer however often the tabs change. The fetch below runs
    // for any tab; only the timer depends on what is being watched.
    if (timerId_) clock_->cancel(std::exchange(timerId_, 0));
    if (watching) scheduleTick();
    fetch(Kind::build);
}

void ActiveGamesController::scheduleTick() {
    timerId_ = clock_->schedule(kRefreshMs, [this] {
        // The fired id is cleared before the next tick is set, and that happens before the fetch,
        // so a slow reply does not stretch the interval.
        timerId_ = 0;
        scheduleTick();
        refresh();
    });
}

void ActiveGamesController::refresh() { fetch(Kind::refresh); }

void ActiveGamesController::setGameTypeFilter(std::optional<int> gameType) {
    // The filter goes first, because fetch() reads it back through filter().
    container_.set(activeGamesFilterProvider, gameType);
    setState(ActiveGamesState{true, std::nullopt, std::nullopt});
    fetch(Kind::filter);
}

void ActiveGamesController::fetch(Kind kind) {
    const quint64 serial = ++serial_;
    const std::optional<int> asked = filter();
    std::weak_ptr<bool> alive = alive_;
    api_->fetchActiveGames(asked, [this, alive, serial, asked, kind](ActiveGamesReply reply) {
        if (alive.expired()) return;
        // A reply for a filter that is no longer chosen, or older than one shown, is dropped.
        if (asked != filter() || serial < appliedSerial_) return;
        // Example: fetches 4 and 5 are under way and 5 answers first; this becomes 5, and reply 4
        // is then dropped.
        appliedSerial_ = serial;
        ActiveGamesState next = state_;
        next.loading = false;
        if (reply.ok()) {
            next.page = reply.page;
            next.error.reset();
        } else {
            consolePrint(QStringLiteral("🔍 [ActiveGamesController] Refresh error: ") + reply.error);
            next.error = reply.error;
            // Without a page showsError() turns true; a failed refresh keeps its page instead.
            if (kind != Kind::refresh) next.page.reset();
        }
        setState(std::move(next));
    });
}

void ActiveGamesController::setState(ActiveGamesState next) {
    state_ = std::move(next);
    emit changed();
}

const Provider<ActiveGamesController> activeGamesControllerProvider{
    "activeGamesControllerProvider", [](Ref& ref) {
        return std::make_shared<ActiveGamesController>(ref.container(), ref.read(spectatorApiServiceProvider),
                                                       ref.read(onlineClockProvider));
    }};

}  // namespace pelvaro

#include "moc_active_games_controller.cpp"
