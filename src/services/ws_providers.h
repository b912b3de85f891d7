#pragma once

// Container entries of the WebSocket session and what hangs off it.

#include "core/provider_container.h"
#include "services/server_time_sync.h"
#include "services/system_event_router.h"
#include "services/ws_auto_connector.h"
#include "services/ws_connection.h"
#include "services/ws_repo.h"

namespace pelvaro {

extern const Provider<WsConnection> wsConnectionProvider;
// The app's one repository (the type other parts know as WsRepository).
extern const Provider<WsRepo> wsRepositoryProvider;
extern const Provider<SystemEventRouter> systemEventRouterProvider;
extern const Provider<WsAutoConnector> wsAutoConnectorProvider;
extern const Provider<BackendConnection> backendConnectionProvider;
extern const Provider<ServerTimeSync> serverTimeSyncProvider;

}  // namespace pelvaro
