#pragma once

// Container entries of the server connection.

#include "core/provider_container.h"
#include "services/api_interceptors.h"
#include "services/app_config_service.h"
#include "services/auth_token_store.h"
#include "services/deployment_settings.h"
#include "services/device_identity.h"
#include "services/http_client.h"
#include "services/network_log.h"
#include "services/secure_storage.h"

namespace pelvaro {

class StructuredLogger;

// Network records through the structured logger named "Network", found anew for
// each record so a replaced trace id is stamped from then on.
class StructuredNetworkLogger : public NetworkLogger {
public:
    explicit StructuredNetworkLogger(std::function<std::shared_ptr<StructuredLogger>()> logger)
        : logger_(std::move(logger)) {}
    void log(const NetworkLogRecord& record) override;

private:
    std::function<std::shared_ptr<StructuredLogger>()> logger_;
};

extern const Provider<DeploymentSettings> deploymentSettingsProvider;
// The platform secure store (OS key store, or this process's memory when there is none).
extern const Provider<SecureStoreBackend> secureStoreBackendProvider;
extern const Provider<SecureStorageService> secureStorageProvider;
extern const Provider<AuthTokenStore> authTokenStoreProvider;
extern const Provider<ApiClient> apiClientProvider;
extern const Provider<ApiClient> imageHostClientProvider;
extern const Provider<DeviceIdService> deviceIdServiceProvider;
extern const Provider<AppConfigService> appConfigServiceProvider;

}  // namespace pelvaro
