/*
 * Sends the request that turns off this device's push registration and reports its end to the
 * caller, whatever the outcome.
 */
#include "account/push_token_service.h"

#include "core/structured_logger.h"
#include "services/http_client.h"
#include "services/network_providers.h"

namespace pelvaro {

PushTokenService::PushTokenService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

void PushTokenService::deactivate(std::function<void()> done) {
    const QString device = deviceId();
    // The reply may come later, so the callback carries copies of the device id and done instead
    // of this.
    client_->del(
        QStringLiteral("/api/users/fcm-token"),
        [device, done](const ApiOutcome& outcome) {
            if (outcome.ok())
                consolePrint(QStringLiteral("Successfully deactivated FCM token for ") + device);
            else
                consolePrint(QStringLiteral("Failed to deactivate FCM token with backend: ") + outcome.error().message);
            // Runs after success and failure alike, because the logout continues from here; an
            // empty done is allowed.
            if (done) done();
        },
        Json{{"device_id", device.toStdString()}});
}

const Provider<PushTokenService> pushTokenServiceProvider{
    "pushTokenServiceProvider",
    [](Ref& ref) { return std::make_shared<PushTokenService>(ref.read(apiClientProvider)); }};

}  // namespace pelvaro
