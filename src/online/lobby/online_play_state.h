#pragma once

// The home online panel's choice without a widget: game type, time control and
// move limit, their restore and save, and what "Play Now", "History" and
// "Watch Chess" do.

#include "core/provider_container.h"
#include "online/lobby/online_game_config.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pelvaro {

// The signed-in player as "Play Now" needs it.
struct LobbyPlayer {
    QString id;
    QString username;
};

// The location of the online game page with automatic matching; no player
// gives "test_user" / "Player". Every value is encoded once.
QString onlinePlayLocation(const std::optional<LobbyPlayer>& player, OnlineGameMode mode,
                           const TimeControlPreset& preset, qint64 moveTimeLimitMs);

class OnlinePlayState : public QObject {
    Q_OBJECT
public:
    using ConfigLoaded = std::function<void(std::optional<Json>)>;
    struct Hooks {
        // The signed-in player, none when nobody is.
        std::function<std::optional<LobbyPlayer>()> player;
        // Moves the home shell to a tab (its pager included); by default only the tab value.
        std::function<void(int tab)> switchHomeTab;
        // Navigates with the router's go; may throw.
        std::function<void(const QString& location)> navigate;
        // Reads the stored record and answers later; by default the store on the next turn.
        std::function<void(ConfigLoaded done)> loadConfig;
        std::function<qint64()> nowMs;
    };

    OnlinePlayState(ProviderContainer& container, Hooks hooks, QObject* parent = nullptr);

    OnlineGameMode gameType() const { return gameType_; }
    const TimeControlPreset& selectedPreset() const { return preset_; }
    qint64 moveTimeLimitMs() const { return moveTimeLimitMs_; }
    bool isStarting() const { return starting_; }
    bool restoreDone() const { return restoreDone_; }

    // Starts reading the stored choice (once).
    void startRestore();
    // Applies a stored record unless the user chose first; false when nothing was applied.
    bool applyStored(const Json& config);

    void chooseGameType(OnlineGameMode mode);
    void applyTimeSettings(const TimeControlPreset& preset, qint64 moveTimeLimitMs);

    // How long "Play Now" waits for a session on its way back before it says the server cannot be reached.
    static constexpr int kSessionWaitMs = 15000;
    // waiting: the search starts once the server takes the socket (or fails at the wait's end).
    enum class PlayOutcome { navigated, noConnection, failed, busy, waiting };
    PlayOutcome playNow();
    void openHistory();
    void openWatchChess();

    static QString noConnectionText();

signals:
    void changed();

private:
    void save();
    // The serial of the notice shown (0 when none was accepted).
    quint64 snack(const QString& text);
    PlayOutcome startSearch(bool ready);

    ProviderContainer& container_;
    Hooks hooks_;
    OnlineGameMode gameType_ = OnlineGameMode::xiangqi;
    TimeControlPreset preset_ = defaultTimeControlPreset();
    qint64 moveTimeLimitMs_ = 60000;
    bool starting_ = false;
    bool userChose_ = false;
    bool restoreStarted_ = false;
    bool restoreDone_ = false;
    // "Trying again" shown while a click waits for the server; taken back when the search starts.
    quint64 tryingNotice_ = 0;
};

}  // namespace pelvaro
