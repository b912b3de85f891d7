#pragma once

// The client of the room protocol over the app's one WebSocket. It owns no
// socket: it listens to WsRepo's messages and status and sends through it.
// Several transports may share the socket (the online game and a watched
// game); each one handles only the events of its own room and settles only
// its own waiting requests.

#include "online/online_clock.h"
#include "online/room_models.h"
#include "services/json_metatype.h"
#include "services/ws_repo.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace pelvaro {

// How a waiting request fails: "Disconnected", a server "error" message, or
// "WS not connected" for a request without reply that could not be sent.
class RoomRequestError : public std::runtime_error {
public:
    explicit RoomRequestError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class WsTransport : public QObject {
    Q_OBJECT
public:
    // What a reply hands to its waiting entries: a join, a snapshot (or none),
    // a leave's ok, a move's acknowledgement.
    using Settlement = std::variant<JoinRoomResult, std::optional<RoomSnapshot>, bool, MoveAck>;

    static constexpr qint64 kJoinLimitMs = 45000;
    static constexpr qint64 kSpectateLimitMs = 30000;
    static constexpr qint64 kSnapshotLimitMs = 10000;
    static constexpr qint64 kLeaveLimitMs = 5000;
    static constexpr qint64 kMoveLimitMs = 10000;

    explicit WsTransport(WsRepo& repo, std::shared_ptr<OnlineClock> clock = {}, QObject* parent = nullptr);
    // Callers still waiting get their time-out results at once.
    ~WsTransport() override;

    // ---- State ----
    const std::optional<QString>& roomId() const { return roomId_; }
    const std::optional<QString>& gameId() const { return gameId_; }
    const std::optional<QString>& myUserId() const { return myUserId_; }
    const std::optional<QString>& myColor() const { return myColor_; }
    const std::optional<RoomConfig>& roomConfig() const { return roomConfig_; }
    TransportConnectionState connectionState() const { return connectionState_; }
    // Empty texts count as none.
    void setMyUserId(const std::optional<QString>& id) { myUserId_ = orNone(id); }
    void setRoomId(const std::optional<QString>& id) { roomId_ = orNone(id); }
    void setGameId(const std::optional<QString>& id) { gameId_ = orNone(id); }
    void setMyColor(const std::optional<QString>& color) { myColor_ = orNone(color); }
    // The ids of the waiting requests, oldest first.
    QStringList pendingIds() const;
    WsRepo& repository() const { return repo_; }

    // ---- Binding ----
    void attach();
    // Hands the message to the repository when it is connected; false when dropped.
    bool send(const Json& message);
    // Settles every waiting entry whose id starts with the prefix.
    void completePending(const Settlement& value, const QString& prefix);
    // Stops listening and closes the streams; waiting callers end by their limits.
    void dispose();
    // Ends a game or a watch: heartbeat released, room forgotten, waiting
    // requests failed with "Disconnected". The streams stay open.
    void disconnectFromGame();

    // ---- Requests that wait for a reply ----
    QFuture<JoinRoomResult> findMatch(const RoomConfig& config);
    QFuture<JoinRoomResult> spectate(const QString& roomId);
    QFuture<std::optional<RoomSnapshot>> requestSnapshot(const QString& roomId);
    QFuture<bool> leaveRoom();
    QFuture<bool> cancelMatch();
    QFuture<MoveAck> sendMove(const QString& uci);

    // ---- Requests without reply: finished at once, failed with "WS not
    // connected" when the message could not be sent; nothing is sent (and
    // nothing fails) while the room or game they need is unknown. ----
    QFuture<void> offerDraw();
    QFuture<void> respondToDraw(bool accepted);
    QFuture<void> resign();
    QFuture<void> requestMoveTimeExtension();
    QFuture<void> requestRematch();
    QFuture<void> respondToRematch(bool accepted);
    QFuture<void> sendChatMessage(const QString& text);
    // The server announces game ends itself: only logged.
    void reportGameEnd(const QString& result);

    // One incoming message of the repository.
    void _handleMessage(const Json& message);

signals:
    void connectionStateStream(pelvaro::TransportConnectionState state);
    void roomStateStream(const pelvaro::RoomStateUpdate& update);
    void moveStream(const pelvaro::MoveBroadcast& move);
    void gameResultStream(const pelvaro::RoomGameResult& result);
    void chatStream(const pelvaro::RoomChatMessage& message);
    void drawOfferStream(const pelvaro::RoomRequestEvent& offer);
    void moveTimeExtensionStream(const pelvaro::MoveTimeExtensionUpdate& update);
    void takebackRequestStream(const pelvaro::RoomRequestEvent& request);
    void newGameStream(const pelvaro::RoomRequestEvent& request);
    void reconnectNotificationStream(const pelvaro::ReconnectNotification& notification);
    void playerConnectionStream(const pelvaro::PlayerConnectionEvent& event);
    void snapshotStream(const pelvaro::RoomSnapshot& snapshot);
    void spectatorCountStream(int count);
    void gameAnalyticsStream(const nlohmann::ordered_json& message);
    void gameResumedStream(const pelvaro::GameResumedEvent& event);

private:
    struct Waiter;

    static std::optional<QString> orNone(const std::optional<QString>& v) {
        return v && !v->isEmpty() ? v : std::nullopt;
    }
    QString makeId(const QString& prefix) const;
    template <class T>
    QFuture<T> await(const QString& id, qint64 limitMs, const Json& message, T fallback,
                     std::function<void()> onTimeout = {});
    QFuture<bool> leave(const char* operation);
    QFuture<void> fireAndForget(bool haveIds, const Json& message);
    void settle(const QString& id, const Settlement& value);
    void failAll(const QString& error);
    void forget(const std::shared_ptr<Waiter>& waiter);
    std::shared_ptr<Waiter> pendingEntry(const QString& id) const;
    QStringList idsWithPrefix(const QString& prefix) const;
    // Post an emission, so listeners run after the handler that emitted.
    void deliver(std::function<void()> emission);

    void dispatch(const QString& event, const Json& m);
    void onJoinResponse(const QString& event, const Json& m, const std::optional<QString>& room, bool namesMyRoom);
    void onLeaveResponse(const Json& m, bool namesMyRoom);
    void onRoomStateUpdate(const QString& event, const Json& m, const std::optional<QString>& room);
    void onSnapshotResponse(const QString& event, const Json& m, const std::optional<QString>& room, bool namesMyRoom);
    void onMoveResponse(const Json& m);
    // True when the event was one of the game's own.
    bool dispatchGameEvent(const QString& event, const Json& m);
    void dispatchRoomNotice(const QString& event, const Json& m);
    bool takesRoomEvent(const QString& event, const std::optional<QString>& room);
    void storeSnapshot(const RoomSnapshot& snapshot);
    void answerAbandonedJoin(const JoinRoomResult& result);
    void _onRepoStatus(WsStatus status);
    void _setConnectionState(TransportConnectionState state);
    void _updateMyColor(const std::optional<RoomSnapshot>& snapshot);
    void _resendJoinAfterReconnect();

    WsRepo& repo_;
    std::shared_ptr<OnlineClock> clock_;
    std::optional<QString> roomId_;
    std::optional<QString> gameId_;
    std::optional<QString> myUserId_;
    std::optional<QString> myColor_;
    std::optional<RoomConfig> roomConfig_;
    int roomConfigSerial_ = 0;  // which search the stored configuration belongs to
    TransportConnectionState connectionState_ = TransportConnectionState::disconnected;
    std::vector<std::shared_ptr<Waiter>> _pending;
    std::vector<std::shared_ptr<Waiter>> waiting_;  // every unsettled caller, in _pending or not
    // Searches given up (cancelled, timed out, failed) whose join reply may
    // still seat the player; the latest search's id.
    QSet<QString> abandonedJoins_;
    QString latestJoinId_;
    QMetaObject::Connection statusSubscription_;
    QMetaObject::Connection messageSubscription_;
    bool disposed_ = false;
};

}  // namespace pelvaro
