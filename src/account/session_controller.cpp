/*
 * Logs and then resets the session notifier to a success that holds no session, and defines the
 * provider that builds the controller.
 */
#include "account/session_controller.h"

#include "core/structured_logger.h"

namespace pelvaro {

void SessionController::clear() {
    static const LogChannel log(QStringLiteral("SessionController"));
    log.info(QStringLiteral("🗑️ Clearing session"));
    setState(SessionState::ok(std::nullopt));
}

const NotifierProvider<SessionController> sessionControllerProvider{
    "sessionControllerProvider", [](Ref&) { return std::make_unique<SessionController>(); }};

}  // namespace pelvaro
