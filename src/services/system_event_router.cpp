/*
 * Sorts incoming WebSocket messages into topics and sends them on as Qt signals. A message from
 * the attached repository, or one handed straight to route, has its "event" name looked up by
 * topicFor and then goes out twice: on routed together with its topic, and on the signal for that
 * topic alone. attach swaps the source, while dispose ends routing for good, because nothing here
 * clears disposed_ again.
 */
#include "services/system_event_router.h"

#include "services/ws_repo.h"

#include <QSet>

namespace pelvaro {

SystemEventRouter::SystemEventRouter(QObject* parent) : QObject(parent) { qRegisterMetaType<pelvaro::EventTopic>(); }

void SystemEventRouter::attach(WsRepo* repo) {
    // Dropping the earlier link first keeps a second attach of the same repository from routing
    // each message twice.
    if (subscription_) QObject::disconnect(subscription_);
    if (repo) subscription_ = connect(repo, &WsRepo::message, this, &SystemEventRouter::route);
}

void SystemEventRouter::dispose() {
    if (subscription_) QObject::disconnect(subscription_);
    disposed_ = true;
}

// Exact names are tried before prefixes, so "room:move:broadcast" lands in game although its
// prefix is room. Matching is case-sensitive.
EventTopic SystemEventRouter::topicFor(const QString& name) {
    static const QSet<QString> system = {"PING", "PONG", "notification", "error", "auth_error",
                                         "welcome", "connected", "ready", "session_terminated"};
    static const QSet<QString> game = {"game_analytic", "game_result"};
    static const QSet<QString> room = {"updateState", "room_closed", "room:reconnect:notification"};
    static const QSet<QString> moves = {"room:move:broadcast", "room:move:response", "move_broadcast",
                                        "move_response", "draw_update"};
    static const QSet<QString> engine = {"engine_response", "engine_result", "best_move", "analysis_result",
                                         "task_result", "task_response", "engineResult", "engineResponse"};
    if (name.isEmpty()) return EventTopic::other;
    if (system.contains(name)) return EventTopic::system;
    if (game.contains(name)) return EventTopic::game;
    if (room.contains(name)) return EventTopic::room;
    if (moves.contains(name)) return EventTopic::game;
    if (engine.contains(name)) return EventTopic::engine;
    // The part before the first colon, or the whole name when there is none: "chat:new" and "chat"
    // both give chat.
    const QString prefix = name.section(':', 0, 0);
    if (prefix == QLatin1String("game")) return EventTopic::game;
    if (prefix == QLatin1String("engine")) return EventTopic::engine;
    if (prefix == QLatin1String("spectator")) return EventTopic::spectator;
    if (prefix == QLatin1String("chat")) return EventTopic::chat;
    if (prefix == QLatin1String("room")) return EventTopic::room;
    if (prefix == QLatin1String("quest")) return EventTopic::system;
    return EventTopic::other;
}

void SystemEventRouter::route(const nlohmann::ordered_json& message) {
    if (disposed_) return;
    QString name;
    if (message.is_object()) {
        const auto it = message.find("event");
        // A missing or null event leaves the name empty, which topicFor maps to other; a
        // non-string such as 7 becomes the text "7" and ends there too.
        if (it != message.end() && !it->is_null())
            name = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    }
    const EventTopic topic = topicFor(name);
    emit routed(topic, message);
    switch (topic) {
    case EventTopic::system: emit systemEvent(message); break;
    case EventTopic::game: emit gameEvent(message); break;
    case EventTopic::engine: emit engineEvent(message); break;
    case EventTopic::spectator: emit spectatorEvent(message); break;
    case EventTopic::chat: emit chatEvent(message); break;
    case EventTopic::room: emit roomEvent(message); break;
    case EventTopic::other: emit otherEvent(message); break;
    }
}

}  // namespace pelvaro

#include "moc_system_event_router.cpp"
