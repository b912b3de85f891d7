#pragma once

// The REST calls of spectating: the live games list and a finished game's
// history, over the app's shared client.

#include "core/provider_container.h"
#include "online/live/live_models.h"
#include "services/http_client.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace pelvaro {

// "/api/game/" + the id as one percent-encoded segment + "/history"; none for
// an id no encoding keeps one segment ("", ".", "..").
std::optional<QString> gameHistoryPath(const QString& gameId);

// A page, or what went wrong (network, status, "success" not true, unreadable).
struct ActiveGamesReply {
    std::optional<ActiveGamesPage> page;
    QString error;
    bool ok() const { return page.has_value(); }
};

class SpectatorApiService {
public:
    explicit SpectatorApiService(ApiClient* client) : client_(client) {}

    // GET "/api/spectator/active-games" with page 0, pageSize 20 and the game type when given.
    void fetchActiveGames(std::optional<int> gameType, std::function<void(ActiveGamesReply)> done) const;
    // None on every failure; logged.
    void fetchGameDetail(const QString& gameId, std::function<void(std::optional<SpectatorGameDetail>)> done) const;

private:
    QPointer<ApiClient> client_;
};

extern const Provider<SpectatorApiService> spectatorApiServiceProvider;

}  // namespace pelvaro
