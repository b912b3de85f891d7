/*
 * Logs each session failure and broadcasts it as one signal; nothing is stored, so later listeners
 * do not get it.
 */
#include "services/session_events.h"

#include <QDebug>

namespace pelvaro {

void SessionEventService::emitNetworkError() {
    qInfo().noquote() << "🔍 [SessionEventService] Emitting network error event";
    emit sessionEvent({SessionEventType::networkError, QString("error_network_title"),
                       QString("error_network_reload_message")});
}

void SessionEventService::emitSessionTerminated(std::optional<QString> titleKey, std::optional<QString> messageKey) {
    qInfo().noquote() << "🔍 [SessionEventService] Emitting session terminated event";
    // Omitted keys travel on as none, which leaves the choice of texts to the receiver.
    emit sessionEvent({SessionEventType::terminated, std::move(titleKey), std::move(messageKey)});
}

}  // namespace pelvaro

#include "moc_session_events.cpp"
