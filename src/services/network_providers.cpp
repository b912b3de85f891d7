/*
 * Builds the network layer's shared services from a provider container: settings, secure storage,
 * token store, two HTTP clients and the services that use them. The main client is wired to
 * tokens, telemetry, logging and session renewal, mostly through functions that look things up in
 * the container at the time of use. Those lookups return null or an empty string once the
 * container is being disposed, and disposal also shuts both clients down.
 */
#include "services/network_providers.h"

#include "core/app_analytics.h"
#include "core/log_masking.h"
#include "core/log_fields.h"
#include "core/structured_logger.h"
#include "services/api_telemetry.h"
#include "services/session_events.h"
#include "services/session_renewal.h"

#include <QDebug>
#include <QPointer>

namespace pelvaro {

// The logger is fetched anew for each record, and a record is dropped when there is none. A level
// other than "error" or "warning", even an unknown one, is logged as info.
void StructuredNetworkLogger::log(const NetworkLogRecord& record) {
    const auto logger = logger_ ? logger_() : nullptr;
    if (!logger) return;
    LogFields fields;
    fields.feature = QStringLiteral("network");
    fields.route = record.route;
    fields.httpStatus = record.httpStatus;
    fields.meta = record.meta;
    const LogLevel level = record.level == QLatin1String("error")     ? LogLevel::error
                           : record.level == QLatin1String("warning") ? LogLevel::warn
                                                                      : LogLevel::info;
    logger->log(record.event, level, fields);
}

const Provider<DeploymentSettings> deploymentSettingsProvider{
    "deploymentSettingsProvider", [](Ref&) {
        auto settings = std::make_shared<DeploymentSettings>(DeploymentSettings::load());
        // Registered before the settings are returned, so no reader of this provider gets the key
        // ahead of its registration.
        if (!settings->serverKey.isEmpty()) registerSecretValue(settings->serverKey);
        // A missing server only causes a warning; the settings are returned all the same.
        if (!settings->serverConfigured())
            qWarning().noquote() << QStringLiteral("[DeploymentSettings] No game server is configured: %1 in [%2] of %3")
                                        .arg(QLatin1String(DeploymentSettings::kServerKey),
                                             QLatin1String(DeploymentSettings::kServerSection),
                                             DeploymentSettings::settingsFilePath());
        return settings;
    }};

const Provider<SecureStoreBackend> secureStoreBackendProvider{
    "secureStoreBackendProvider", [](Ref&) -> std::shared_ptr<SecureStoreBackend> {
        // The fallback must stay the outermost layer: secureStorageProvider casts the backend to
        // that type to attach its handler.
        return std::make_shared<FallbackSecureBackend>(std::make_shared<NamePrefixedBackend>(
            std::make_shared<KeychainBackend>(), NamePrefixedBackend::platformPrefix()));
    }};

const Provider<SecureStorageService> secureStorageProvider{"secureStorageProvider", [](Ref& ref) {
    auto backend = ref.read(secureStoreBackendProvider);
    auto service = std::make_shared<SecureStorageService>(backend);
    // If the provider yields another kind of backend, the cast gives null and no handler is
    // attached.
    if (auto* fallback = dynamic_cast<FallbackSecureBackend*>(backend.get())) {
        // The backend may outlive the service, so its handler holds a guarded pointer, which
        // neither keeps the service alive nor dangles.
        QPointer<SecureStorageService> guard(service.get());
        fallback->setOnUnavailable([guard] {
            if (guard) guard->reportUnavailable();
        });
    }
    return service;
}};

const Provider<AuthTokenStore> authTokenStoreProvider{"authTokenStoreProvider", [](Ref& ref) {
    return std::make_shared<AuthTokenStore>(ref.read(secureStorageProvider));
}};

namespace {

// A pending callback may hold a holder of the client (a repository): the
// container's going ends the calls, so that nothing keeps the client past it.
void shutDownWithContainer(Ref& ref, const std::shared_ptr<ApiClient>& client) {
    // The guarded pointer leaves ownership alone: a client already destroyed by the time of
    // disposal is skipped.
    ref.onDispose([guard = QPointer<ApiClient>(client.get())] {
        if (guard) guard->shutdown();
    });
}

}  // namespace

const Provider<ApiClient> apiClientProvider{"apiClientProvider", [](Ref& ref) {
    // Whoever holds the client past its container (a reply that ends while the
    // container goes) reads nothing from it any more.
    const QPointer<ProviderContainer> owner(&ref.container());
    // Callers must look the container up again for each use and accept null, since it can start
    // disposing between two calls.
    const auto live = [owner]() -> ProviderContainer* {
        return owner && !owner->isDisposing() ? owner.data() : nullptr;
    };
    const auto settings = ref.read(deploymentSettingsProvider);
    const auto tokens = ref.read(authTokenStoreProvider);
    auto client = std::make_shared<ApiClient>(ApiClientOptions{settings->apiBaseUrl});
    auto logger = std::make_shared<StructuredNetworkLogger>([live]() -> std::shared_ptr<StructuredLogger> {
        ProviderContainer* c = live();
        return c ? c->read(loggerProvider(QStringLiteral("Network"))) : nullptr;
    });
    const auto traceId = [live] {
        ProviderContainer* c = live();
        return c ? c->read(traceIdProvider) : QString();
    };
    auto telemetry = std::make_shared<ApiTelemetry>(
        logger,
        [live]() -> AppAnalytics* {
            ProviderContainer* c = live();
            return c ? c->read(analyticsProvider).get() : nullptr;
        },
        traceId);
    ApiClientWiring wiring;
    // The closure holds the shared pointer, so the raw pointer it returns stays valid as long as
    // the closure exists.
    wiring.tokens = [tokens] { return tokens.get(); };
    wiring.serverKey = [settings] { return settings->serverKey; };
    wiring.traceId = traceId;
    wiring.telemetry = telemetry;
    // Read at once, unlike the renewal below, so this service is created along with the client.
    wiring.sessionEvents = ref.read(sessionEventServiceProvider);
    // Read when a 401 comes: the renewal's sign-in goes through this client.
    wiring.renewal = [live]() -> SessionRenewal* {
        ProviderContainer* c = live();
        return c ? c->read(sessionRenewalProvider).get() : nullptr;
    };
    // Installed before the client is handed out, so even its first request passes the
    // interceptors.
    installApiInterceptors(*client, wiring);
    shutDownWithContainer(ref, client);
    return client;
}};

// No interceptors are installed here, so the tokens, server key and telemetry wired into the main
// client play no part in these requests. The Accept value is a default that a request's own header
// replaces.
const Provider<ApiClient> imageHostClientProvider{"imageHostClientProvider", [](Ref& ref) {
    const auto settings = ref.read(deploymentSettingsProvider);
    ApiClientOptions options{settings->imageHostUrl};
    options.defaultHeaders = {{"Accept", "application/json, text/plain, */*"}};
    auto client = std::make_shared<ApiClient>(options);
    shutDownWithContainer(ref, client);
    return client;
}};

// Works on the storage backend directly, without going through SecureStorageService.
const Provider<DeviceIdService> deviceIdServiceProvider{"deviceIdServiceProvider", [](Ref& ref) {
    return std::make_shared<DeviceIdService>(ref.read(secureStoreBackendProvider));
}};

const Provider<AppConfigService> appConfigServiceProvider{"appConfigServiceProvider", [](Ref& ref) {
    return std::make_shared<AppConfigService>(ref.read(localStoreProvider), *ref.read(deploymentSettingsProvider));
}};

}  // namespace pelvaro
