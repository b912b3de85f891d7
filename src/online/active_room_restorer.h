#pragma once

// Brings the player back to an unfinished game: the server's "welcome" names
// the room the user still plays in, and the online game page is opened on it
// from wherever the app is.

#include "core/provider_container.h"
#include "services/json_metatype.h"

#include <QObject>
#include <QVariant>

#include <functional>

namespace pelvaro {

class SystemEventRouter;

class ActiveRoomRestorer : public QObject {
    Q_OBJECT
public:
    // `currentLocation` and `go` are the router's.
    ActiveRoomRestorer(SystemEventRouter* events, std::function<QString()> currentLocation,
                       std::function<void(const QString& location, const QVariant& extra)> go,
                       QObject* parent = nullptr);

    // One "welcome": opens "/online-game-v2?reconnectGameId=R&roomId=R" with the
    // room's snapshot (none when it cannot be read), unless that page is shown.
    void _restoreActiveRoom(const nlohmann::ordered_json& message);

private:
    std::function<QString()> currentLocation_;
    std::function<void(const QString&, const QVariant&)> go_;
};

extern const Provider<ActiveRoomRestorer> activeRoomRestorerProvider;

// What online play starts with the app, after its first frame: the game
// controller and the restore of an active room.
void startOnlinePlay(ProviderContainer& container);

}  // namespace pelvaro
