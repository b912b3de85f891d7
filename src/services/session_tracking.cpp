/*
 * Ends the tracked session by clearing its values, with a log line before and after.
 */
#include "services/session_tracking.h"

#include "core/structured_logger.h"

#include <exception>

namespace pelvaro {

void SessionTracking::stop() {
    const LogChannel log(QString::fromLatin1(kChannel));
    try {
        log.info(QStringLiteral("[SessionTracking] Stopping session tracking"));
        // Clearing an empty session changes nothing, so stop may be called repeatedly or before
        // any value was set.
        session_.clear();
        log.info(QStringLiteral("[SessionTracking] Session tracking stopped"));
    } catch (const std::exception& e) {
        log.severe(QStringLiteral("[SessionTracking] Error stopping tracking: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        log.severe(QStringLiteral("[SessionTracking] Error stopping tracking: unknown error"));
    }
}

}  // namespace pelvaro
