#pragma once

// The push registration of this device at the server. There is no push
// messaging service on this platform, so the device id is a fixed placeholder
// and only the deactivation at logout talks to the server.

#include "core/provider_container.h"

#include <QString>

#include <functional>
#include <memory>

namespace pelvaro {

class ApiClient;

class PushTokenService {
public:
    explicit PushTokenService(std::shared_ptr<ApiClient> client);

    static QString deviceId() { return QStringLiteral("unknown_device"); }
    // DELETE "/api/users/fcm-token" for this device; errors are printed, never passed on.
    void deactivate(std::function<void()> done);

private:
    std::shared_ptr<ApiClient> client_;
};

extern const Provider<PushTokenService> pushTokenServiceProvider;

}  // namespace pelvaro
