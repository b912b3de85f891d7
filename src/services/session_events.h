/*
 * Defines the session failure event and the service, shared through a provider, that broadcasts it
 * to whoever is connected.
 */
#pragma once

#include "core/provider_container.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace pelvaro {

enum class SessionEventType { expired, terminated, invalidToken, networkError };

struct SessionEvent {
    SessionEventType type = SessionEventType::networkError;
    // None means the sender chose no text; the dialog listener then falls back to its own default
    // keys.
    std::optional<QString> titleKey;
    std::optional<QString> messageKey;
};

// App-wide broadcast of session-wide failures; events reach only current listeners.
class SessionEventService : public QObject {
    Q_OBJECT
public:
    SessionEventService() = default;

    void emitNetworkError();
    void emitSessionTerminated(std::optional<QString> titleKey = std::nullopt,
                               std::optional<QString> messageKey = std::nullopt);

signals:
    void sessionEvent(const pelvaro::SessionEvent& event);
};

inline const Provider<SessionEventService> sessionEventServiceProvider{
    "sessionEventServiceProvider", [](Ref&) { return std::make_shared<SessionEventService>(); }};

}  // namespace pelvaro

// Placed outside the namespace because the macro specialises a Qt template, which needs the fully
// qualified type name.
Q_DECLARE_METATYPE(pelvaro::SessionEvent)
