#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace pelvaro {

enum class SessionEventType { expired, terminated, invalidToken, networkError };

struct SessionEvent {
    SessionEventType type = SessionEventType::networkError;
    std::optional<QString> titleKey;
    std::optional<QString> messageKey;
};

// App-wide broadcast of session-wide failures; events reach only current listeners.
class SessionEventService : public QObject {
    Q_OBJECT
public:
    static SessionEventService& instance();

    void emitNetworkError();
    void emitSessionTerminated(std::optional<QString> titleKey = std::nullopt,
                               std::optional<QString> messageKey = std::nullopt);

signals:
    void sessionEvent(const pelvaro::SessionEvent& event);

private:
    SessionEventService() = default;
};

}  // namespace pelvaro

Q_DECLARE_METATYPE(pelvaro::SessionEvent)
