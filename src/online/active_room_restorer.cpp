/*
 * Turns a system event into navigation: a message whose event is "welcome" and whose activeRoom is
 * an object leads to the online game page. The room id travels in the query, and the parsed
 * snapshot goes along as the extra value. The provider wires the class to the event router and the
 * app router, and startOnlinePlay reads that provider so the connection exists.
 */
#include "online/active_room_restorer.h"

#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "online/room_models.h"
#include "online/v2_controller.h"
#include "services/system_event_router.h"
#include "services/ws_providers.h"
#include "shell/route_table.h"
#include "shell/router.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

const QString kOnlineGamePath = QStringLiteral("/online-game-v2");

void log(const QString& line) { consolePrint(QStringLiteral("[WS Welcome] ") + line); }

}  // namespace

ActiveRoomRestorer::ActiveRoomRestorer(SystemEventRouter* events, std::function<QString()> currentLocation,
                                       std::function<void(const QString&, const QVariant&)> go, QObject* parent)
    : QObject(parent), currentLocation_(std::move(currentLocation)), go_(std::move(go)) {
    if (events) connect(events, &SystemEventRouter::systemEvent, this, &ActiveRoomRestorer::_restoreActiveRoom);
}

void ActiveRoomRestorer::_restoreActiveRoom(const Json& message) {
    if (!message.is_object() || strictjson::looseText(message, {"event"}).value_or(QString()) != QLatin1String("welcome")) return;
    const auto active = message.find("activeRoom");
    if (active == message.end() || !active->is_object()) return;
    // The room may be nested under "snapshot" or spread over activeRoom itself; without a nested
    // object, activeRoom is parsed as the snapshot.
    const auto nested = active->find("snapshot");
    const Json& snapshotJson = nested != active->end() && nested->is_object() ? *nested : *active;
    // The outer id wins and the snapshot's is the fallback. With neither there is no page to open,
    // so the event is dropped.
    QString roomId = strictjson::looseText(*active, {"roomId"}).value_or(QString());
    if (roomId.isEmpty()) roomId = strictjson::looseText(snapshotJson, {"roomId"}).value_or(QString());
    if (roomId.isEmpty()) return;
    QVariant extra;
    // A snapshot that fails to parse is only logged: extra stays an invalid QVariant and
    // navigation goes on by id.
    try {
        extra = QVariant::fromValue(RoomSnapshot::fromJson(snapshotJson));
    } catch (const std::exception& e) {
        log(QStringLiteral("Failed to parse active room snapshot: ") + QString::fromUtf8(e.what()));
    }
    try {
        // The query is cut off first, so "/online-game-v2?roomId=7" still counts as the game page
        // and a repeated welcome does not reopen it.
        const QString path = currentLocation_ ? currentLocation_().section(u'?', 0, 0) : QString();
        if (path == kOnlineGamePath) return;
        log(QStringLiteral("Active room found, navigating to ") + roomId);
        if (go_)
            go_(buildLocation(kOnlineGamePath,
                              {{QStringLiteral("reconnectGameId"), roomId}, {QStringLiteral("roomId"), roomId}}),
                extra);
    } catch (const std::exception& e) {
        log(QStringLiteral("Active room navigation failed: ") + QString::fromUtf8(e.what()));
    }
}

const Provider<ActiveRoomRestorer> activeRoomRestorerProvider{
    "activeRoomRestorerProvider", [](Ref& ref) {
        // The lambdas hold a QPointer because they live as long as the restorer and must notice a
        // container that has gone.
        QPointer<ProviderContainer> container(&ref.container());
        // The router is taken when a welcome comes, not before.
        auto router = [container]() -> std::shared_ptr<AppRouter> {
            // With no router, the location lambda below returns an empty string and the go lambda
            // does nothing.
            if (!container || container->isDisposing()) return nullptr;
            return container->read(routerProvider);
        };
        return std::make_shared<ActiveRoomRestorer>(
            ref.read(systemEventRouterProvider).get(),
            [router] {
                const auto r = router();
                return r ? r->currentLocation() : QString();
            },
            [router](const QString& location, const QVariant& extra) {
                if (const auto r = router()) r->go(location, extra);
            });
    }};

void startOnlinePlay(ProviderContainer& container) {
    (void)container.read(activeRoomRestorerProvider);
    (void)container.read(v2ControllerProvider);
}

}  // namespace pelvaro

#include "moc_active_room_restorer.cpp"
