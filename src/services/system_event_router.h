#pragma once

#include "core/enums.h"
#include "services/json_metatype.h"

#include <QObject>
#include <QString>


namespace pelvaro {

class WsRepo;

PELVARO_ENUM(EventTopic, system, game, engine, spectator, chat, room, other)

// The push-event hub: every message of the WebSocket repository goes out again
// on exactly one topic, chosen by its "event" name.
class SystemEventRouter : public QObject {
    Q_OBJECT
public:
    explicit SystemEventRouter(QObject* parent = nullptr);
    // Listens to the repository's messages (an earlier repository is let go).
    void attach(WsRepo* repo);
    void dispose();

    static EventTopic topicFor(const QString& event);
    void route(const nlohmann::ordered_json& message);

signals:
    void routed(pelvaro::EventTopic topic, const nlohmann::ordered_json& message);
    void systemEvent(const nlohmann::ordered_json& message);
    void gameEvent(const nlohmann::ordered_json& message);
    void engineEvent(const nlohmann::ordered_json& message);
    void spectatorEvent(const nlohmann::ordered_json& message);
    void chatEvent(const nlohmann::ordered_json& message);
    void roomEvent(const nlohmann::ordered_json& message);
    void otherEvent(const nlohmann::ordered_json& message);

private:
    QMetaObject::Connection subscription_;
    bool disposed_ = false;
};

}  // namespace pelvaro
