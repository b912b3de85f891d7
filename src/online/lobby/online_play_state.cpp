/*
 * Keeps the player's choice in memory, restores it once from the store, saves it when the user
 * changes it, and turns "Play Now" into a navigation. Both setters and a successful restore end in
 * changed, the signal a view listens to. playNow starts at once, refuses, or waits for the session
 * and goes on in startSearch; starting_ is true from an accepted click until startSearch ends and
 * blocks a second one. Effects outside the class go largely through hooks_, whose gaps the
 * constructor fills with defaults based on the container.
 */
#include "online/lobby/online_play_state.h"

#include "core/json_reader.h"
#include "services/failure_text.h"

#include "core/app_localizations.h"
#include "core/local_store.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "services/server_state.h"
#include "services/session_renewal.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "shell/popups/notices.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/shell_state.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace pelvaro {

QString OnlinePlayState::noConnectionText() {
    return /*% "No connection to the server." */ qtTrId("online_no_connection_server");
}

QString onlinePlayLocation(const std::optional<LobbyPlayer>& player, OnlineGameMode mode,
                           const TimeControlPreset& preset, qint64 moveTimeLimitMs) {
    // Nobody signed in gives both fallbacks; a player with an empty username keeps the id and is
    // called "Player". Hidden with "5+5" and a limit of 60000 gives gameType 3, timeMode 2,
    // baseTimeMs 300000, bonusTimeMs 5000 and moveTimeLimitMs 60000. elo is 1000 for everyone.
    const QString id = player ? player->id : QStringLiteral("test_user");
    const QString name = player && !player->username.isEmpty() ? player->username : QStringLiteral("Player");
    return buildLocation(QStringLiteral("/online-game-v2"),
                         {{QStringLiteral("odId"), id},
                          {QStringLiteral("username"), name},
                          {QStringLiteral("elo"), QStringLiteral("1000")},
                          {QStringLiteral("gameType"), QString::number(onlineGameTypeId(mode))},
                          {QStringLiteral("timeMode"), QString::number(preset.timeModeId)},
                          {QStringLiteral("baseTimeMs"), QString::number(preset.baseTimeMs)},
                          {QStringLiteral("bonusTimeMs"), QString::number(preset.incrementMs)},
                          {QStringLiteral("moveTimeLimitMs"), QString::number(moveTimeLimitMs)},
                          {QStringLiteral("autoMatch"), QStringLiteral("true")}});
}

OnlinePlayState::OnlinePlayState(ProviderContainer& container, Hooks hooks, QObject* parent)
    : QObject(parent), container_(container), hooks_(std::move(hooks)) {
    // Hooks left empty get a default here, so the rest of the class calls them without a test;
    // player is the exception and may stay empty.
    if (!hooks_.nowMs) hooks_.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!hooks_.switchHomeTab) hooks_.switchHomeTab = [this](int tab) { container_.set(homeTabIndexProvider, tab); };
    if (!hooks_.navigate)
        hooks_.navigate = [this](const QString& location) {
            auto router = container_.read(routerProvider);
            // startSearch catches this and reports it as failed.
            if (!router) throw std::runtime_error("no router");
            router->go(location);
        };
    if (!hooks_.loadConfig)
        hooks_.loadConfig = [this](ConfigLoaded done) {
            QPointer<OnlinePlayState> self(this);
            // The answer comes after startRestore has returned. The timer is bound to this and is
            // dropped if the object goes first.
            QTimer::singleShot(0, this, [self, done] {
                if (self) done(OnlineGameConfig::load(*self->container_.read(localStoreProvider)));
            });
        };
}

void OnlinePlayState::startRestore() {
    if (restoreStarted_) return;
    restoreStarted_ = true;
    QPointer<OnlinePlayState> self(this);
    hooks_.loadConfig([self](std::optional<Json> config) {
        if (!self) return;
        // Set before the record is applied, so a listener of changed already sees it true, and set
        // as well when there is no record or it is refused.
        self->restoreDone_ = true;
        if (config) {
            try {
                self->applyStored(*config);
            } catch (const std::exception&) {
                // A restore that fails keeps the defaults.
            }
        }
    });
}

bool OnlinePlayState::applyStored(const Json& config) {
    // A restore finishing after the user chose would bring back the older values.
    if (userChose_ || !config.is_object()) return false;
    // Returns false only for a value of the wrong type, which refuses the whole record. A missing
    // or null field counts as fine and leaves the current value in place.
    auto text = [&](const char* key, std::optional<QString>& out) {
        const auto it = config.find(key);
        if (it == config.end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        out = QString::fromStdString(it->get<std::string>());
        return true;
    };
    std::optional<QString> mode, presetKey;
    std::optional<qint64> limit;
    if (!text("mode", mode) || !text("timeControlKey", presetKey)) return false;
    if (const auto it = config.find("moveTimeLimitMs"); it != config.end() && !it->is_null()) {
        if (!it->is_number_integer()) return false;
        limit = jsonInteger(*it, "moveTimeLimitMs");
        if (!limit) return false;
    }
    // The members change only from here on, after all three fields were checked, so a record with
    // a bad limit cannot leave a new mode beside the old preset. An unknown mode keeps the current
    // one, while an unknown preset key gives "5+5".
    if (mode == QStringLiteral("coUp")) gameType_ = OnlineGameMode::hidden;
    else if (mode == QStringLiteral("xiangqi")) gameType_ = OnlineGameMode::xiangqi;
    if (presetKey) preset_ = timeControlPresetForKey(*presetKey);
    if (limit) moveTimeLimitMs_ = *limit;
    emit changed();
    return true;
}

void OnlinePlayState::chooseGameType(OnlineGameMode mode) {
    // From now on applyStored refuses the stored record, even if the mode picked is the one
    // already set.
    userChose_ = true;
    gameType_ = mode;
    emit changed();
    save();
}

void OnlinePlayState::applyTimeSettings(const TimeControlPreset& preset, qint64 moveTimeLimitMs) {
    userChose_ = true;
    preset_ = preset;
    moveTimeLimitMs_ = moveTimeLimitMs;
    emit changed();
    save();
}

void OnlinePlayState::save() {
    auto store = container_.read(localStoreProvider);
    // Without a store the choice lasts in memory only.
    if (store)
        OnlineGameConfig::save(*store, onlineGameModeText(gameType_), moveTimeLimitMs_, preset_.key, hooks_.nowMs());
}

quint64 OnlinePlayState::snack(const QString& text) {
    AppNotice notice = AppNotice::create(NoticeLevel::error, text, /*% "Error" */ qtTrId("common_error"));
    notice.fill = themeToken(container_.read(themeControllerProvider)->brightness(), kAppVisualStyle, ThemeToken::error);
    const auto list = container_.read(noticeListProvider);
    // add tells only whether the notice was taken, so the serial is read from the last entry of
    // the list.
    if (!list || !list->add(notice) || list->notices().isEmpty()) return 0;
    return list->notices().last().serial;
}

// A live server with a welcomed socket starts the search at once, and the value returned is the
// final outcome. Not live but reachable refuses. The rest waits: live without a welcomed socket,
// or neither live nor reachable.
OnlinePlayState::PlayOutcome OnlinePlayState::playNow() {
    if (starting_) return PlayOutcome::busy;
    const bool live = container_.read(serverLiveProvider);
    const auto ws = container_.read(wsRepositoryProvider);
    if (ws && live && ws->isWelcomed()) {
        starting_ = true;
        emit changed();
        return startSearch(true);
    }
    // A server that answers it is down is not waited for.
    if (!live && container_.read(serverReachableProvider)) {
        snack(noConnectionText());
        return PlayOutcome::noConnection;
    }
    // Set before the wait begins, so that further clicks return busy and the button shows the
    // search text meanwhile.
    starting_ = true;
    emit changed();
    // The session is on its way back (the reconnect, the silent sign-in after
    // the server came back) or is tried now: the search starts once the
    // server takes the socket. The silent sign-in is quiet; anything else
    // tells the player that the app is trying.
    const auto renewal = container_.read(sessionRenewalProvider);
    if (!(renewal && renewal->isRenewing())) tryingNotice_ = snack(appText(QStringLiteral("server_unreachable_retrying")));
    QPointer<OnlinePlayState> self(this);
    // On this path the outcome of startSearch no longer reaches the caller; it shows as a
    // navigation or a notice, and in changed.
    container_.read(wsAutoConnectorProvider)->whenSessionReady(this, kSessionWaitMs, [self](bool ready) {
        if (self) self->startSearch(ready);
    });
    return PlayOutcome::waiting;
}

OnlinePlayState::PlayOutcome OnlinePlayState::startSearch(bool ready) {
    QPointer<OnlinePlayState> self(this);
    PlayOutcome outcome = PlayOutcome::navigated;
    if (!ready) {
        snack(noConnectionText());
        outcome = PlayOutcome::noConnection;
    } else {
        // The server came back: its "trying again" is no longer true.
        if (const quint64 trying = std::exchange(tryingNotice_, 0))
            if (const auto list = container_.read(noticeListProvider)) list->dismissSerial(trying);
        // An exception from either hook becomes failed with a notice, so starting_ is still
        // cleared below and the button can be used again.
        try {
            const auto player = hooks_.player ? hooks_.player() : std::nullopt;
            hooks_.navigate(onlinePlayLocation(player, gameType_, preset_, moveTimeLimitMs_));
        } catch (const std::exception& e) {
            snack(/*% "Error joining room" */ qtTrId("online_error_joining_room") +
                  QStringLiteral(": ") + failureMessageFor(QString::fromUtf8(e.what())));
            outcome = PlayOutcome::failed;
        }
    }
    // Navigating may have destroyed this object; in that case only the local outcome may be used.
    if (!self) return outcome;
    starting_ = false;
    emit changed();
    return outcome;
}

void OnlinePlayState::openHistory() {
    container_.set(homeTabIndexProvider, 4);
    container_.set(profileRequestedTabProvider, std::optional<int>(1));
    // Called last, when the inner tab wanted is already set for the page the shell moves to. The
    // default hook just writes the same home tab again.
    hooks_.switchHomeTab(4);
}

void OnlinePlayState::openWatchChess() {
    container_.set(homeTabIndexProvider, 1);
    // The same order as in openHistory: home tab 1, inner tab 2, then the hook.
    container_.set(communityRequestedTabProvider, std::optional<int>(2));
    hooks_.switchHomeTab(1);
}

}  // namespace pelvaro

#include "moc_online_play_state.cpp"
