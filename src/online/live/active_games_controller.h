#pragma once

// The live games list's state: the first page for the chosen variant,
// refreshed every 15 s while the community page shows its Watch Chess tab.

#include "core/provider_container.h"
#include "online/live/live_models.h"

#include <QObject>

#include <memory>
#include <optional>

namespace pelvaro {

class OnlineClock;
class SpectatorApiService;

// None: every game; 2 Xiangqi; 3 the hidden-piece variant.
inline const StateProvider<std::optional<int>> activeGamesFilterProvider{
    "activeGamesFilterProvider", [](Ref&) { return std::optional<int>(); }};

struct ActiveGamesState {
    bool loading = true;
    std::optional<ActiveGamesPage> page;  // may stay beside an error (a failed refresh)
    std::optional<QString> error;

    bool showsError() const { return !loading && error && !page; }
};

class ActiveGamesController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshMs = 15000;
    static constexpr int kWatchHomeTab = 1;
    static constexpr int kWatchCommunityTab = 2;

    ActiveGamesController(ProviderContainer& container, std::shared_ptr<SpectatorApiService> api,
                          std::shared_ptr<OnlineClock> clock, QObject* parent = nullptr);
    ~ActiveGamesController() override;

    const ActiveGamesState& state() const { return state_; }
    std::optional<int> filter() const;
    bool refreshRunning() const { return timerId_ != 0; }

    // Pull-down and the error view's retry: a page already held stays on failure.
    void refresh();
    // A chip: the filter, the loading view, a fetch; a failure shows the error view.
    void setGameTypeFilter(std::optional<int> gameType);

signals:
    void changed();

private:
    void build();
    void scheduleTick();
    enum class Kind { build, refresh, filter };
    void fetch(Kind kind);
    void setState(ActiveGamesState next);

    ProviderContainer& container_;
    std::shared_ptr<SpectatorApiService> api_;
    std::shared_ptr<OnlineClock> clock_;
    ActiveGamesState state_;
    int timerId_ = 0;
    quint64 serial_ = 0;       // the newest fetch
    quint64 appliedSerial_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const Provider<ActiveGamesController> activeGamesControllerProvider;

}  // namespace pelvaro
