/*
 * Wires the WebSocket session into the provider container: a connection built from the deployment
 * settings carries one repository, and the router, the auto-connector and the backend connection
 * are built around that repository. Reading a provider pulls in what it depends on. The live,
 * reachable and login flags stay in the container; callbacks read them when they run, and
 * listeners pass changes on to the objects.
 */
#include "services/ws_providers.h"

#include "services/network_providers.h"
#include "services/server_state.h"
#include "services/session_events.h"
#include "services/session_renewal.h"
#include "services/session_state.h"
#include "services/session_tracking.h"

namespace pelvaro {

const Provider<WsConnection> wsConnectionProvider{"wsConnectionProvider", [](Ref& ref) {
    const auto settings = ref.read(deploymentSettingsProvider);
    return std::make_shared<WsConnection>(settings->wsUrl, settings->serverKey);
}};

const Provider<WsRepo> wsRepositoryProvider{"wsRepositoryProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto connection = ref.read(wsConnectionProvider);
    auto tokens = ref.read(authTokenStoreProvider);
    auto config = ref.read(appConfigServiceProvider);
    auto repo = std::make_shared<WsRepo>(
        connection.get(), [tokens] { return static_cast<AccessTokenSource*>(tokens.get()); }, config.get(),
        [container] {
            // Runs on connects and on welcome frames alike, so each flag is written only while it
            // is still false.
            if (!container->read(serverReachableProvider)) container->set(serverReachableProvider, true);
            if (!container->read(serverLiveProvider)) container->set(serverLiveProvider, true);
        });
    // The repository uses the connection and the token store for its whole life.
    ref.onDispose([repo, connection, tokens, config] { repo->disconnect(); });
    return repo;
}};

const Provider<SystemEventRouter> systemEventRouterProvider{"systemEventRouterProvider", [](Ref& ref) {
    auto router = std::make_shared<SystemEventRouter>();
    auto repo = ref.read(wsRepositoryProvider);
    router->attach(repo.get());
    // The captured repo keeps the repository alive until the router, attached to it by bare
    // pointer, has been disposed.
    ref.onDispose([router, repo] { router->dispose(); });
    return router;
}};

const Provider<WsAutoConnector> wsAutoConnectorProvider{"wsAutoConnectorProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto repo = ref.read(wsRepositoryProvider);
    auto tokens = ref.read(authTokenStoreProvider);
    auto connector = std::make_shared<WsAutoConnector>(repo.get(), tokens.get(),
                                                       [container] { return container->read(loginConfirmedProvider); });
    // Hands over the live flag as it stands now; later changes arrive through the listener further
    // down.
    connector->onServerLiveChanged(ref.read(serverLiveProvider));
    connector->setRenewal([container]() -> SessionRenewal* {
        // Renewal is looked up at each call instead of being stored, and is null during disposal
        // so that the provider is not read while the container goes down.
        if (container->isDisposing()) return nullptr;
        return container->read(sessionRenewalProvider).get();
    });
    WsAutoConnector* raw = connector.get();
    // raw is also the context object, so Qt drops this connection when the connector is destroyed.
    // Each restore adds one to the counter, say 2 to 3, so two restores in a row still give
    // different values.
    QObject::connect(raw, &WsAutoConnector::restored, raw, [container] {
        if (!container->isDisposing())
            container->set(connectionReturnsProvider, container->read(connectionReturnsProvider) + 1);
    });
    // A list that could not be fetched is the player wanting the server now.
    QObject::connect(ref.read(sessionEventServiceProvider).get(), &SessionEventService::sessionEvent, raw,
                     [raw](const SessionEvent& event) {
                         if (event.type == SessionEventType::networkError) raw->tryNow();
                     });
    ref.listen(serverLiveProvider, [raw](const bool& live) { raw->onServerLiveChanged(live); });
    ref.listen(loginConfirmedProvider, [raw](const std::optional<bool>& previous, const bool& next) {
        raw->onLoginConfirmedChanged(previous.value_or(false), next);
    });
    return connector;
}};

const Provider<BackendConnection> backendConnectionProvider{"backendConnectionProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto repo = ref.read(wsRepositoryProvider);
    auto tokens = ref.read(authTokenStoreProvider);
    // Both callbacks read their provider when called, not while the backend is being built.
    auto backend = std::make_shared<BackendConnection>(
        tokens.get(), repo.get(), [container] { container->read(wsAutoConnectorProvider)->ensureConnected(); },
        [container] { container->read(sessionTrackingProvider)->stop(); });
    BackendConnection* raw = backend.get();
    ref.listen(serverLiveProvider, [raw](const bool& live) { raw->onServerLiveChanged(live); });
    return backend;
}};

}  // namespace pelvaro
