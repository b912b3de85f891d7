/*
 * Turns room requests into JSON messages on a shared WsRepo socket, and what comes back into
 * futures and signals. A request that expects an answer goes through await, which registers a
 * Waiter under a new id, sends the message and starts a time limit. Incoming messages pass
 * _handleMessage and dispatch to a handler that settles the matching waiters or queues a signal.
 * The room id, game id and colour learned from replies decide what may be sent and which room's
 * events are accepted. Nothing is received before attach or after dispose.
 */
#include "online/ws_transport.h"

#include "core/json_reader.h"
#include "core/structured_logger.h"

#include <QPromise>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pelvaro {

using namespace strictjson;
using room_json::refuseRoom;

namespace {

// The prefix of an id tells what kind of request it belongs to. Handlers check it before they
// settle a waiter, and use it to find the waiters when a reply carries no id. No prefix may be the
// start of another, or one kind would be taken for the other.
const QString kJoin = QStringLiteral("join_");
const QString kSpectate = QStringLiteral("spectate_");
const QString kSnapshot = QStringLiteral("snapshot_");
const QString kLeave = QStringLiteral("leave_");
const QString kMove = QStringLiteral("move_");

void log(const QString& line) { consolePrint(QStringLiteral("[WsTransport] ") + line); }

QString boolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString orNull(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }
std::string s(const QString& v) { return v.toStdString(); }

// The events this client reads; every other event of the socket is left alone.
const QSet<QString>& roomEvents() {
    // A name that is absent here is dropped before anything is parsed, so a new event needs an
    // entry here as well as a branch in the dispatch methods. Some events have two or more
    // spellings, such as updateState for room:update:state, and these share a branch.
    static const QSet<QString> names{
        "room:join:response", "room:leave:response", "room:update:state", "updateState", "room:snapshot:response",
        "room:update:spectator_count", "room:move:response", "room:move:broadcast", "move_broadcast",
        "room:draw:offer", "draw_update", "room:draw:offer:response", "room:draw:response",
        "room:draw:response:ack", "room:move_time:extend:response", "room:move_time:extend:update",
        "room:moveTime:extend:response", "room:moveTime:extend:update", "move_time_extension_update",
        "room:resign:response", "room:takeback:request", "room:takeback:request:response",
        "room:takeback:response", "room:takeback:response:ack", "room:new_game:request", "new_game_request",
        "room:new_game:response", "room:game:result", "game_result", "room:game:analytic", "game_analytic",
        "room:player:disconnected", "player_disconnect", "room:player:reconnected", "player_reconnect",
        "room:reconnect:notification", "room:message:response", "room:message:receive", "receive_message",
        "room:messages:fetch:response", "room:game:resumed", "room:closed", "error", "room:ping_warning",
        "ping_warning"};
    return names;
}

bool isMoveTimeEvent(const QString& e) {
    return e == "room:move_time:extend:response" || e == "room:move_time:extend:update" ||
           e == "room:moveTime:extend:response" || e == "room:moveTime:extend:update" ||
           e == "move_time_extension_update";
}

// An empty id counts as none, so it is neither compared with the current room nor stored as one.
std::optional<QString> nonEmpty(const std::optional<QString>& v) {
    return v && !v->isEmpty() ? v : std::nullopt;
}

// The room an event is about: its "roomId", else the room of its snapshot.
std::optional<QString> roomOfEvent(const Json& m) {
    if (const auto id = nonEmpty(text(m, {"roomId"}, refuseRoom))) return id;
    for (const char* key : {"snapshot", "roomSnapshot"}) {
        const Json* snap = object(m, {key}, refuseRoom);
        if (!snap) continue;
        // The first of these keys that is present decides, even when it is empty: a snapshot with
        // roomId "" and gameId "g1" yields no room, not g1.
        for (const char* idKey : {"roomId", "gameId", "id"})
            if (const auto id = text(*snap, {idKey}, refuseRoom)) return nonEmpty(id);
    }
    return std::nullopt;
}

// For answers known without asking the server: the future is already finished when the caller gets
// it.
template <class T>
QFuture<T> readyFuture(T value) {
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// With an error the future holds a RoomRequestError, which is thrown when the caller reads it;
// without one it simply reports completion.
QFuture<void> doneFuture(const std::optional<QString>& error = std::nullopt) {
    QPromise<void> promise;
    promise.start();
    if (error) promise.setException(std::make_exception_ptr(RoomRequestError(*error)));
    promise.finish();
    return promise.future();
}

}  // namespace

// One request that is still owed an answer. It sits in two lists: _pending, where replies look for
// it, and waiting_, which keeps it until it has been answered. dispose empties only the first. A
// promise can be finished just once, so done marks an entry that has had its answer.
struct WsTransport::Waiter {
    QString id;
    std::function<bool(const Settlement&)> settle;  // false for a value of another kind
    std::function<void(const QString&)> fail;
    std::function<void()> fallback;  // the time-out result
    int timerId = 0;
    bool done = false;
};

WsTransport::WsTransport(WsRepo& repo, std::shared_ptr<OnlineClock> clock, QObject* parent)
    : QObject(parent), repo_(repo), clock_(clock ? std::move(clock) : std::make_shared<SystemOnlineClock>()) {}

WsTransport::~WsTransport() {
    QObject::disconnect(statusSubscription_);
    QObject::disconnect(messageSubscription_);
    // The lists are emptied before any fallback runs, since finishing a promise may run the
    // caller's code, which must not find these entries again.
    const auto still = std::exchange(waiting_, {});
    _pending.clear();
    for (const auto& w : still) {
        if (w->done) continue;
        w->done = true;
        // The timer's callback holds a plain this, and the clock is shared and may outlive the
        // transport, so a timer left running would call into a destroyed object.
        if (w->timerId) clock_->cancel(w->timerId);
        w->fallback();
    }
}

// ---- Waiting entries ------------------------------------------------------------

QString WsTransport::makeId(const QString& prefix) const {
    // Ids keep their form (prefix + epoch ms) but are never issued twice in the
    // process: two transports share the socket, and a reply echoing an id
    // must name one request only. A clash takes the next millisecond.
    static qint64 lastIssued = 0;
    qint64 ms = clock_->nowMs();
    // If 1000 was the last number issued and the clock still reads 1000, the id gets 1001. Should
    // the clock then jump back to 900, the next one gets 1002.
    if (ms <= lastIssued) ms = lastIssued + 1;
    lastIssued = ms;
    return prefix + QString::number(ms);
}

QStringList WsTransport::pendingIds() const {
    QStringList ids;
    for (const auto& w : _pending) ids << w->id;
    return ids;
}

// Searches _pending only, so a request dropped by dispose is no longer found. Null means that
// nobody waits under this id.
std::shared_ptr<WsTransport::Waiter> WsTransport::pendingEntry(const QString& id) const {
    for (const auto& w : _pending)
        if (w->id == id) return w;
    return nullptr;
}

// Returns copies of the ids, oldest first. Callers settle while they walk the list, and settling
// removes entries from _pending.
QStringList WsTransport::idsWithPrefix(const QString& prefix) const {
    QStringList ids;
    for (const auto& w : _pending)
        if (w->id.startsWith(prefix)) ids << w->id;
    return ids;
}

// Ends an entry's wait without answering it; the caller gives the answer next. The argument must
// be the caller's own pointer and not an element of the two lists, because the erasing below would
// change it while it is in use.
void WsTransport::forget(const std::shared_ptr<Waiter>& waiter) {
    waiter->done = true;
    if (waiter->timerId) clock_->cancel(std::exchange(waiter->timerId, 0));
    std::erase(_pending, waiter);
    std::erase(waiting_, waiter);
}

// Registers a request, sends it and returns the future of its answer. It ends in one of three
// ways: a reply settles it, failAll stores an exception, or the fallback is given when the limit
// passes or the transport is destroyed. A timeout is therefore an ordinary result for the caller,
// not an exception.
template <class T>
QFuture<T> WsTransport::await(const QString& id, qint64 limitMs, const Json& message, T fallback,
                              std::function<void()> onTimeout) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto waiter = std::make_shared<Waiter>();
    waiter->id = id;
    waiter->settle = [promise](const Settlement& value) {
        // Settlement holds one of several types. A value that is not a T leaves the promise
        // untouched.
        const T* v = std::get_if<T>(&value);
        if (!v) return false;
        promise->addResult(*v);
        promise->finish();
        return true;
    };
    waiter->fail = [promise](const QString& error) {
        promise->setException(std::make_exception_ptr(RoomRequestError(error)));
        promise->finish();
    };
    waiter->fallback = [promise, fallback] {
        promise->addResult(fallback);
        promise->finish();
    };
    // Registered before sending, so no reply can come before its entry.
    _pending.push_back(waiter);
    waiting_.push_back(waiter);
    // Whether the message went out is not checked. Without a connection the entry waits all the
    // same: a join is sent again once the socket is up, and the other requests run to their limit.
    send(message);
    // The timer holds the entry weakly, so an answered request is not kept alive until its limit.
    const std::weak_ptr<Waiter> weak = waiter;
    waiter->timerId = clock_->schedule(limitMs, [this, weak, onTimeout = std::move(onTimeout)] {
        const auto w = weak.lock();
        if (!w || w->done) return;
        // This timer is firing now, so its id is cleared to keep forget from cancelling it.
        w->timerId = 0;
        // Runs before the caller is answered, so that what it records, such as a given-up join, is
        // in place if the caller reacts at once with a new request.
        if (onTimeout) onTimeout();
        forget(w);
        w->fallback();
    });
    return promise->future();
}

// An unknown id is ignored, which makes late and repeated replies harmless. The value must be of
// the type the request was made with; the handlers ensure this through the id's prefix.
void WsTransport::settle(const QString& id, const Settlement& value) {
    const auto w = pendingEntry(id);
    if (!w) return;
    // Removed before it is settled: the caller's code may run inside settle and start another
    // request.
    forget(w);
    w->settle(value);
}

void WsTransport::completePending(const Settlement& value, const QString& prefix) {
    for (const auto& id : idsWithPrefix(prefix)) settle(id, value);
}

// Ends all entries in _pending with an exception. Entries dropped earlier by dispose are not among
// them and still get their fallback.
void WsTransport::failAll(const QString& error) {
    const auto entries = std::exchange(_pending, {});
    for (const auto& w : entries) {
        // A search failed on its caller may still seat the player.
        if (w->id.startsWith(kJoin)) abandonedJoins_.insert(w->id);
        // Marks the entry as done and stops its timer first, so neither the limit nor the
        // destructor answers it a second time.
        forget(w);
        w->fail(error);
    }
}

// Signals go out from the event loop, in the order they were queued, and not from inside the
// message handler. A slot may therefore dispose of the transport without pulling it away under
// running code. The flag is read when the emission runs, so signals still queued at dispose are
// dropped.
void WsTransport::deliver(std::function<void()> emission) {
    QMetaObject::invokeMethod(
        this,
        [this, emission = std::move(emission)] {
            if (!disposed_) emission();
        },
        Qt::QueuedConnection);
}

// ---- Binding ----------------------------------------------------------------------

void WsTransport::attach() {
    // A socket that is already up sends no status change for it, so the state is taken over here.
    if (repo_.isConnected()) _setConnectionState(TransportConnectionState::connected);
    // The old connection is cut first; otherwise a second attach would handle every status and
    // message twice.
    QObject::disconnect(statusSubscription_);
    statusSubscription_ = connect(&repo_, &WsRepo::statusChanged, this, &WsTransport::_onRepoStatus);
    QObject::disconnect(messageSubscription_);
    messageSubscription_ = connect(&repo_, &WsRepo::message, this, &WsTransport::_handleMessage);
    log(QStringLiteral("Connected to existing WsRepository"));
}

// Nothing is queued for later: without a connection the message is dropped and false returned, and
// the caller has to deal with it.
bool WsTransport::send(const Json& message) {
    if (!repo_.isConnected()) {
        log(QStringLiteral("Cannot send: WS not connected"));
        return false;
    }
    repo_.send(message);
    log(QStringLiteral("Sent: ") + textOfAny(fields(message), {"event"}).value_or(QString()));
    return true;
}

// Silences the transport for good. The entries stay in waiting_, so a caller gets its fallback at
// the limit, or from the destructor if that comes first.
void WsTransport::dispose() {
    QObject::disconnect(statusSubscription_);
    QObject::disconnect(messageSubscription_);
    disposed_ = true;
    // Dropped without an answer: their callers end by their limits.
    _pending.clear();
}

// Leaves the game without ending the transport: disposed_ stays false, so signals already queued
// still go out, and attach can connect it again. Unlike dispose, it fails the waiting requests at
// once.
void WsTransport::disconnectFromGame() {
    log(QStringLiteral("Disconnecting from game session..."));
    repo_.releasePingProfile(QStringLiteral("playing_online"));
    QObject::disconnect(statusSubscription_);
    QObject::disconnect(messageSubscription_);
    roomId_.reset();
    gameId_.reset();
    myColor_.reset();
    // Comes after the ids are cleared, so a caller woken by the error no longer sees a current
    // room.
    failAll(QStringLiteral("Disconnected"));
}

// ---- Requests ---------------------------------------------------------------------

QFuture<JoinRoomResult> WsTransport::findMatch(const RoomConfig& config) {
    // Kept for the whole search, so that the join can be sent again when the socket returns.
    roomConfig_ = config;
    // Tells which search roomConfig_ belongs to. If search 1 times out while search 2 is running,
    // it finds serial 2 instead of 1 and leaves the newer configuration alone.
    const int serial = ++roomConfigSerial_;
    const QString id = makeId(kJoin);
    // Needed for a join reply without a request id, which can be matched to a given-up search only
    // through the latest one.
    latestJoinId_ = id;
    repo_.requestTimeSync();
    log(QStringLiteral("findMatch: sending room:join request (%1)").arg(id));
    const Json message{{"event", "room:join"}, {"roomConfig", config.toJson()}, {"requestId", s(id)}};
    return await<JoinRoomResult>(id, kJoinLimitMs, message, JoinRoomResult::failed(QStringLiteral("Request timeout")),
                                 [this, id, serial] {
                                     log(QStringLiteral("findMatch: timeout after 45s (%1)").arg(id));
                                     // The server may still seat the player after the limit. With
                                     // the id recorded here, such a late reply is answered by
                                     // leaving that room.
                                     abandonedJoins_.insert(id);
                                     if (roomConfigSerial_ == serial) roomConfig_.reset();
                                 });
}

// Uses the same event as a search but names a room. It keeps no configuration, so it is not sent
// again after a reconnect, and a reply after the limit is ignored unless it names the current
// room.
QFuture<JoinRoomResult> WsTransport::spectate(const QString& roomId) {
    const QString id = makeId(kSpectate);
    const Json message{{"event", "room:join"}, {"roomId", s(roomId)}, {"requestId", s(id)}};
    return await<JoinRoomResult>(id, kSpectateLimitMs, message,
                                 JoinRoomResult::failed(QStringLiteral("Request timeout")));
}

// An empty result means either that the server answered with no snapshot or that the limit passed.
// A real snapshot is also stored and sent to snapshotStream by the reply's handler.
QFuture<std::optional<RoomSnapshot>> WsTransport::requestSnapshot(const QString& roomId) {
    const QString id = makeId(kSnapshot);
    const Json message{{"event", "room:snapshot:request"}, {"roomId", s(roomId)}, {"requestId", s(id)}};
    return await<std::optional<RoomSnapshot>>(id, kSnapshotLimitMs, message, std::nullopt);
}

QFuture<bool> WsTransport::leave(const char* operation) {
    // With no room there is nothing to leave, which counts as success.
    if (!roomId_) return readyFuture(true);
    const QString op = QString::fromLatin1(operation);
    const QString id = makeId(kLeave);
    log(QStringLiteral("%1: sending room:leave request (%2)").arg(op, id));
    const Json message{{"event", "room:leave"}, {"roomId", s(*roomId_)}, {"requestId", s(id)}};
    // A timeout gives false and keeps the room id; the ids are cleared when the server confirms,
    // even if that comes later.
    return await<bool>(id, kLeaveLimitMs, message, false,
                       [op, id] { log(QStringLiteral("%1: timeout after 5s (%2)").arg(op, id)); });
}

QFuture<bool> WsTransport::leaveRoom() { return leave("leaveRoom"); }

QFuture<bool> WsTransport::cancelMatch() {
    // Cleared first, so that a reconnect does not send the cancelled search again.
    roomConfig_.reset();
    // The search ends here; should its join reply still come, the room it
    // names is left at once (see the join reply).
    for (const auto& id : idsWithPrefix(kJoin)) {
        // Marked before it is settled, because settling may run the caller's code at once.
        abandonedJoins_.insert(id);
        settle(id, JoinRoomResult::failed(QStringLiteral("Cancelled")));
    }
    // Covers a search that has already been given a room. Without one this is an immediate true.
    return leave("cancelMatch");
}

QFuture<MoveAck> WsTransport::sendMove(const QString& uci) {
    if (!roomId_ || !gameId_) return readyFuture(MoveAck::failed(QStringLiteral("Not in game")));
    // Tested here because await does not report a failed send; the move would otherwise hang until
    // its limit.
    if (!repo_.isConnected()) return readyFuture(MoveAck::failed(QStringLiteral("WS not connected")));
    // The waiter's id travels as moveId, and onMoveResponse uses the echoed value to find the move
    // again.
    const QString id = makeId(kMove);
    const Json message{{"event", "room:move:request"}, {"roomId", s(*roomId_)}, {"gameId", s(*gameId_)},
                       {"move", s(uci)},           {"moveId", s(id)},         {"ts", clock_->nowMs()}};
    return await<MoveAck>(id, kMoveLimitMs, message, MoveAck::failed(QStringLiteral("Move timeout")));
}

// For messages whose outcome arrives as an event, so no waiter is kept. Missing ids end in success
// with nothing sent, while a missing connection ends in an exception. Success means handed to the
// socket, not accepted by the server.
QFuture<void> WsTransport::fireAndForget(bool haveIds, const Json& message) {
    if (!haveIds) return doneFuture();
    if (!send(message)) return doneFuture(QStringLiteral("WS not connected"));
    return doneFuture();
}

QFuture<void> WsTransport::offerDraw() {
    const bool ids = roomId_ && gameId_;
    // The message is built only when both ids exist, since reading an empty optional is undefined.
    // The same pattern is used in the methods below.
    return fireAndForget(ids, ids ? Json{{"event", "room:draw:offer"}, {"roomId", s(*roomId_)}, {"gameId", s(*gameId_)}}
                                  : Json());
}

QFuture<void> WsTransport::respondToDraw(bool accepted) {
    const bool ids = roomId_ && gameId_;
    return fireAndForget(ids, ids ? Json{{"event", "room:draw:response"},
                                         {"roomId", s(*roomId_)},
                                         {"gameId", s(*gameId_)},
                                         {"accepted", accepted}}
                                  : Json());
}

QFuture<void> WsTransport::resign() {
    const bool ids = roomId_ && gameId_;
    // An unknown user id is sent as an explicit null, so the field is present either way.
    return fireAndForget(ids, ids ? Json{{"event", "room:resign:request"},
                                         {"roomId", s(*roomId_)},
                                         {"gameId", s(*gameId_)},
                                         {"userId", myUserId_ ? Json(s(*myUserId_)) : Json(nullptr)}}
                                  : Json());
}

QFuture<void> WsTransport::requestMoveTimeExtension() {
    const bool ids = roomId_ && gameId_;
    return fireAndForget(ids, ids ? Json{{"event", "room:move_time:extend:request"},
                                         {"roomId", s(*roomId_)},
                                         {"gameId", s(*gameId_)},
                                         {"userId", myUserId_ ? Json(s(*myUserId_)) : Json(nullptr)},
                                         {"color", myColor_ ? Json(s(*myColor_)) : Json(nullptr)},
                                         {"ts", clock_->nowMs()}}
                                  : Json());
}

// Needs just the room: the new game has no id yet, and gets one from the answer to the rematch.
QFuture<void> WsTransport::requestRematch() {
    return fireAndForget(roomId_.has_value(),
                         roomId_ ? Json{{"event", "room:new_game:request"}, {"roomId", s(*roomId_)}} : Json());
}

QFuture<void> WsTransport::respondToRematch(bool accepted) {
    return fireAndForget(roomId_.has_value(), roomId_ ? Json{{"event", "room:new_game:response"},
                                                             {"roomId", s(*roomId_)},
                                                             {"accepted", accepted}}
                                                      : Json());
}

QFuture<void> WsTransport::sendChatMessage(const QString& text) {
    return fireAndForget(roomId_.has_value(), roomId_ ? Json{{"event", "room:message:request"},
                                                             {"roomId", s(*roomId_)},
                                                             {"message", s(text)}}
                                                      : Json());
}

// Sends nothing. The end of a game reaches the page through gameResultStream, when the server
// announces it.
void WsTransport::reportGameEnd(const QString& result) {
    if (roomId_ && gameId_)
        log(QStringLiteral("reportGameEnd(%1) ignored. Waiting for Server to naturally broadcast game end.").arg(result));
}

// ---- Connection state ------------------------------------------------------------

void WsTransport::_onRepoStatus(WsStatus status) {
    switch (status) {
    case WsStatus::connecting: _setConnectionState(TransportConnectionState::connecting); break;
    case WsStatus::connected:
        _setConnectionState(TransportConnectionState::connected);
        // Runs on each change to connected, the first one included, so a search started while the
        // socket was down is sent here for the first time.
        _resendJoinAfterReconnect();
        break;
    case WsStatus::reconnecting: _setConnectionState(TransportConnectionState::reconnecting); break;
    // A refused login looks the same to listeners as a lost connection.
    case WsStatus::disconnected:
    case WsStatus::authError: _setConnectionState(TransportConnectionState::disconnected); break;
    }
}

void WsTransport::_setConnectionState(TransportConnectionState state) {
    // Repeated reports of the same state raise no signal.
    if (state == connectionState_) return;
    // The stored state changes at once and the signal follows later with its own copy, so
    // listeners see every step in order even if the state has moved on by then.
    connectionState_ = state;
    deliver([this, state] { emit connectionStateStream(state); });
}

// A join is repeated only while the search has its configuration, no room has been assigned and a
// caller still waits. It goes out under the waiting id, so the reply settles the original future,
// whose time limit keeps running from the first attempt.
void WsTransport::_resendJoinAfterReconnect() {
    if (!roomConfig_ || roomId_) return;
    const QStringList joins = idsWithPrefix(kJoin);
    if (joins.isEmpty()) return;
    log(QStringLiteral("Resending join request after reconnect: ") + joins.first());
    send(Json{{"event", "room:join"}, {"roomConfig", roomConfig_->toJson()}, {"requestId", s(joins.first())}});
}

void WsTransport::_updateMyColor(const std::optional<RoomSnapshot>& snapshot) {
    // Without a snapshot or a user id the old colour stays. A snapshot in which the user has no
    // colour clears it.
    if (snapshot && myUserId_) myColor_ = snapshot->colorOf(*myUserId_);
}

// Makes the snapshot's room the current one. With no game in it the known game id is kept, whereas
// a game with an empty id clears it.
void WsTransport::storeSnapshot(const RoomSnapshot& snapshot) {
    roomId_ = nonEmpty(snapshot.roomId);
    if (snapshot.game) gameId_ = nonEmpty(snapshot.game->gameId);
    _updateMyColor(snapshot);
}

// ---- Dispatch ----------------------------------------------------------------------

void WsTransport::_handleMessage(const Json& message) {
    if (disposed_ || !message.is_object()) return;
    const auto it = message.find("event");
    if (it == message.end() || !it->is_string()) return;
    const QString event = QString::fromStdString(it->get<std::string>());
    if (!roomEvents().contains(event)) return;
    try {
        dispatch(event, message);
    } catch (const RoomReadError& e) {
        // Nothing of it was applied; the next message is handled as usual.
        log(QStringLiteral("Dropped unreadable ") + event + QStringLiteral(": ") + e.message());
    }
}

// Whether an event of `room` (none: it names no room) is this transport's.
bool WsTransport::takesRoomEvent(const QString& event, const std::optional<QString>& room) {
    if (!room) return true;
    // While in room A, an event of room B is refused. While in no room, the one named event that
    // is let through is the reconnect notification, since it is what assigns the room.
    if (roomId_ ? *room == *roomId_ : event == QLatin1String("room:reconnect:notification")) return true;
    log(QStringLiteral("Ignored ") + event + QStringLiteral(" of room ") + *room);
    return false;
}

// Gives back a seat that nobody waits for any more. A failed join or one without a room id needs
// nothing. The id stays in abandonedJoins_, so a repeated reply is answered the same way.
void WsTransport::answerAbandonedJoin(const JoinRoomResult& result) {
    std::optional<QString> room = nonEmpty(result.roomId);
    if (!room && result.snapshot) room = nonEmpty(result.snapshot->roomId);
    if (!result.ok || !room) return;
    log(QStringLiteral("Leaving room %1 of a search that was given up").arg(*room));
    // Sent without a waiter. The reply's id then matches no entry, and it is ignored unless it
    // names the current room.
    send(Json{{"event", "room:leave"}, {"roomId", s(*room)}, {"requestId", s(makeId(kLeave))}});
}

void WsTransport::dispatch(const QString& event, const Json& m) {
    // Read everything first: a message that fails to read changes nothing.
    const std::optional<QString> room = roomOfEvent(m);
    const bool namesMyRoom = room && roomId_ && *room == *roomId_;
    // The replies and the state update are handled ahead of the room filter below, because they
    // can arrive while no room is held. Their handlers judge by request id, waiting search or room
    // instead.
    if (event == QLatin1String("room:join:response")) return onJoinResponse(event, m, room, namesMyRoom);
    if (event == QLatin1String("room:leave:response")) return onLeaveResponse(m, namesMyRoom);
    if (event == QLatin1String("room:update:state") || event == QLatin1String("updateState"))
        return onRoomStateUpdate(event, m, room);
    if (event == QLatin1String("room:snapshot:response")) return onSnapshotResponse(event, m, room, namesMyRoom);
    if (event == QLatin1String("room:move:response")) return onMoveResponse(m);
    // Every other event: this transport's room only.
    if (!takesRoomEvent(event, room)) return;
    if (!dispatchGameEvent(event, m)) dispatchRoomNotice(event, m);
}

void WsTransport::onJoinResponse(const QString& event, const Json& m, const std::optional<QString>& room,
                                 bool namesMyRoom) {
    const JoinRoomResult result = JoinRoomResult::fromJson(m);
    const auto requestId = text(m, {"requestId"}, refuseRoom);
    QStringList mine;
    if (requestId) {
        // The id has to be waiting here and be a join or a spectate. Another transport on the same
        // socket has its own ids, and its replies must not change this one.
        if (pendingEntry(*requestId) && (requestId->startsWith(kJoin) || requestId->startsWith(kSpectate)))
            mine << *requestId;
    } else {
        // Without an id the role decides who is meant, and all waiting requests of that kind
        // receive the reply.
        mine = idsWithPrefix(result.role == RoomRole::spectator ? kSpectate : kJoin);
    }
    if (mine.isEmpty()) {
        // A reply that names no request counts as belonging to a given-up search only if the
        // latest join was given up and the role is not spectator.
        const bool givenUp = requestId ? abandonedJoins_.contains(*requestId)
                                       : result.role != RoomRole::spectator &&
                                             abandonedJoins_.contains(latestJoinId_);
        if (givenUp) return answerAbandonedJoin(result);
        // A join reply nobody waits for is still applied when it names the current room, which
        // refreshes the ids and the colour.
        if (!namesMyRoom) {
            if (room) log(QStringLiteral("Ignored ") + event + QStringLiteral(" of room ") + *room);
            return;
        }
    }
    // A refused join leaves the room, game and colour as they are.
    if (result.ok) {
        roomId_ = nonEmpty(result.roomId);
        if (result.snapshot && result.snapshot->game) gameId_ = nonEmpty(result.snapshot->game->gameId);
        _updateMyColor(result.snapshot);
    }
    // Settled after the ids are stored, so a caller that continues at once can already send to the
    // room.
    for (const auto& id : mine) settle(id, result);
}

void WsTransport::onLeaveResponse(const Json& m, bool namesMyRoom) {
    // A reply without ok counts as a refusal.
    const bool ok = flag(m, {"ok"}, refuseRoom).value_or(false);
    const auto requestId = text(m, {"requestId"}, refuseRoom);
    QStringList mine;
    if (requestId) {
        if (pendingEntry(*requestId) && requestId->startsWith(kLeave)) mine << *requestId;
    } else {
        mine = idsWithPrefix(kLeave);
    }
    // A reply after the limit has no waiter left, but if it names the current room it still takes
    // effect and clears the ids.
    if (mine.isEmpty() && !namesMyRoom) return;
    log(QStringLiteral("room:leave:response: ok=%1, requestId=%2").arg(boolText(ok), orNull(requestId)));
    if (ok) {
        roomId_.reset();
        gameId_.reset();
        myColor_.reset();
    }
    for (const auto& id : mine) settle(id, ok);
}

void WsTransport::onRoomStateUpdate(const QString& event, const Json& m, const std::optional<QString>& room) {
    const RoomStateUpdate update = RoomStateUpdate::fromJson(m);
    const Json* snapJson = object(m, {"roomSnapshot"}, refuseRoom);
    // Both parts are read before anything is changed, so an unreadable snapshot cannot leave half
    // an update behind.
    const std::optional<RoomSnapshot> snapshot =
        snapJson ? std::optional(RoomSnapshot::fromJson(*snapJson)) : std::nullopt;
    // With no room held, an update is taken only if a join is waiting and its snapshot lists this
    // user as a player. An update for somebody else's room could otherwise seat this transport
    // there. If it names no room at all, the other branch lets it pass.
    if (room && !roomId_) {
        // Without a room only a waiting search's room is taken.
        const bool mySearch = !idsWithPrefix(kJoin).isEmpty() && snapshot && myUserId_ &&
                              snapshot->hasPlayer(*myUserId_);
        if (!mySearch) {
            log(QStringLiteral("Ignored ") + event + QStringLiteral(" of room ") + *room);
            return;
        }
    } else if (!takesRoomEvent(event, room)) {
        return;
    }
    if (update.status == RoomStatus::matchReady || update.status == RoomStatus::playing) {
        repo_.acquirePingProfile(QStringLiteral("playing_online"));
        if (snapshot) {
            // Stored before the signals go out, so their listeners find the new ids when they call
            // back.
            storeSnapshot(*snapshot);
            deliver([this, v = *snapshot] { emit snapshotStream(v); });
        } else if (roomId_) {
            // The returned future is not needed: the answer comes to onSnapshotResponse, which
            // stores it and emits snapshotStream.
            requestSnapshot(*roomId_);
        }
    } else if (update.status == RoomStatus::ended || update.status == RoomStatus::closed) {
        repo_.releasePingProfile(QStringLiteral("playing_online"));
    }
    // Queued after the snapshot signal, so when the update carries a snapshot, listeners have it
    // before they learn of the new state.
    deliver([this, update] { emit roomStateStream(update); });
}

void WsTransport::onSnapshotResponse(const QString& event, const Json& m, const std::optional<QString>& room,
                                     bool namesMyRoom) {
    const Json* snapJson = object(m, {"snapshot"}, refuseRoom);
    const std::optional<RoomSnapshot> snapshot =
        snapJson ? std::optional(RoomSnapshot::fromJson(*snapJson)) : std::nullopt;
    const auto requestId = text(m, {"requestId"}, refuseRoom);
    QStringList mine;
    if (requestId) {
        if (pendingEntry(*requestId) && requestId->startsWith(kSnapshot)) mine << *requestId;
    } else {
        mine = idsWithPrefix(kSnapshot);
    }
    // A snapshot nobody asked for is accepted for the current room only. One that was asked for is
    // taken even when no room is held, and its room becomes the current one; a resumed game gets
    // its room this way.
    if (mine.isEmpty() && !namesMyRoom) {
        if (room) log(QStringLiteral("Ignored ") + event + QStringLiteral(" of room ") + *room);
        return;
    }
    // A null snapshot changes no ids and raises no signal, but the waiting callers still get the
    // empty result.
    if (!snapshot) {
        log(QStringLiteral("Received null snapshot from server"));
    } else {
        storeSnapshot(*snapshot);
        deliver([this, v = *snapshot] { emit snapshotStream(v); });
        // The fast pings are for the players of a room that is ready or playing; a spectator is
        // not among the players and does not switch them on.
        if ((snapshot->status == RoomStatus::playing || snapshot->status == RoomStatus::matchReady) && myUserId_ &&
            snapshot->hasPlayer(*myUserId_))
            repo_.acquirePingProfile(QStringLiteral("playing_online"));
    }
    for (const auto& id : mine) settle(id, snapshot);
}

void WsTransport::onMoveResponse(const Json& m) {
    const MoveAck ack = MoveAck::fromJson(m);
    const auto moveId = text(m, {"moveId"}, refuseRoom);
    QStringList mine;
    // A waiting id matches if it begins with the echoed moveId, so a full echo of
    // move_1700000000123 finds that move and a shortened one does too. With no moveId all waiting
    // moves receive the answer.
    for (const auto& id : idsWithPrefix(kMove))
        if (!moveId || id.startsWith(*moveId)) mine << id;
    for (const auto& id : mine) settle(id, ack);
}

// The game's own events: moves, draws, take-backs, rematches, the result.
bool WsTransport::dispatchGameEvent(const QString& event, const Json& m) {
    if (event == QLatin1String("room:update:spectator_count")) {
        const int count = int(integer(m, {"spectatorCount"}, refuseRoom).value_or(0));
        deliver([this, count] { emit spectatorCountStream(count); });
    } else if (event == QLatin1String("room:move:broadcast") || event == QLatin1String("move_broadcast")) {
        const MoveBroadcast move = MoveBroadcast::fromJson(m);
        // Repeats are passed on; the consumers drop them.
        deliver([this, move] { emit moveStream(move); });
    } else if (event == QLatin1String("room:draw:offer") || event == QLatin1String("draw_update")) {
        const RoomRequestEvent offer = RoomRequestEvent::fromJson(m);
        deliver([this, offer] { emit drawOfferStream(offer); });
    } else if (event == QLatin1String("room:draw:offer:response")) {
        log(QStringLiteral("Draw offer sent successfully"));
    } else if (event == QLatin1String("room:draw:response")) {
        log(QStringLiteral("Draw response: accepted=") + boolText(flag(m, {"accepted"}, refuseRoom).value_or(false)));
    } else if (event == QLatin1String("room:draw:response:ack")) {
        log(QStringLiteral("Draw response acknowledged"));
    } else if (isMoveTimeEvent(event)) {
        // Only an explicit false is a rejection. An update that has no ok field is handled as
        // granted.
        if (flag(m, {"ok"}, refuseRoom) == std::optional(false)) {
            // The message field wins if it is present; error is read otherwise.
            const auto why = field(m, {"message"}) ? text(m, {"message"}, refuseRoom) : text(m, {"error"}, refuseRoom);
            log(QStringLiteral("Move time extension rejected: ") + orNull(why));
            return true;
        }
        const MoveTimeExtensionUpdate update = MoveTimeExtensionUpdate::fromJson(m);
        deliver([this, update] { emit moveTimeExtensionStream(update); });
    } else if (event == QLatin1String("room:resign:response")) {
        log(QStringLiteral("Resign response: ok=") + boolText(flag(m, {"ok"}, refuseRoom).value_or(false)));
    } else if (event == QLatin1String("room:takeback:request")) {
        const RoomRequestEvent request = RoomRequestEvent::fromJson(m);
        deliver([this, request] { emit takebackRequestStream(request); });
    } else if (event == QLatin1String("room:takeback:request:response")) {
        log(QStringLiteral("Takeback request sent successfully"));
    } else if (event == QLatin1String("room:takeback:response")) {
        log(QStringLiteral("Takeback response: accepted=") + boolText(flag(m, {"accepted"}, refuseRoom).value_or(false)));
    } else if (event == QLatin1String("room:takeback:response:ack")) {
        log(QStringLiteral("Takeback response acknowledged"));
    } else if (event == QLatin1String("room:new_game:request") || event == QLatin1String("new_game_request")) {
        const RoomRequestEvent request = RoomRequestEvent::fromJson(m);
        deliver([this, request] { emit newGameStream(request); });
    } else if (event == QLatin1String("room:new_game:response")) {
        // Two messages share this event name. Without "accepted" it merely confirms that the
        // server received something; with it, it is a player's answer to the rematch.
        if (!m.contains("accepted")) {
            const auto ok = flag(m, {"ok"}, refuseRoom);
            log(QStringLiteral("New game response (ACK): ok=") + (ok ? boolText(*ok) : QStringLiteral("null")));
            return true;
        }
        const bool accepted = flag(m, {"accepted"}, refuseRoom).value_or(false);
        const auto from = text(m, {"fromUserId"}, refuseRoom);
        const auto newGameId = text(m, {"gameId"}, refuseRoom);
        // The new game id is taken over at once, so the next move goes to the new game. If the
        // answer carries none, the old id stays.
        if (accepted && newGameId) gameId_ = nonEmpty(newGameId);
        log(QStringLiteral("New game response: accepted=%1, fromUserId=%2").arg(boolText(accepted), orNull(from)));
        const RoomRequestEvent answer{from.value_or(QString()),
                                      accepted ? QStringLiteral("rematch_accepted") : QStringLiteral("rematch_declined"),
                                      newGameId};
        deliver([this, answer] { emit newGameStream(answer); });
    } else if (event == QLatin1String("room:game:result") || event == QLatin1String("game_result")) {
        const RoomGameResult result = RoomGameResult::fromJson(m);
        // The room and game ids are kept after the result, because chat and a rematch in the same
        // room still need them.
        deliver([this, result] { emit gameResultStream(result); });
        repo_.releasePingProfile(QStringLiteral("playing_online"));
    } else if (event == QLatin1String("room:game:analytic") || event == QLatin1String("game_analytic")) {
        log(QStringLiteral("Game analytics received"));
        deliver([this, m] { emit gameAnalyticsStream(m); });
    } else {
        return false;
    }
    return true;
}

// What happens around the game: players and their connections, chat, the
// room's end, errors and the server's ping warning.
void WsTransport::dispatchRoomNotice(const QString& event, const Json& m) {
    if (event == QLatin1String("room:player:disconnected") || event == QLatin1String("player_disconnect")) {
        // The second argument marks the direction: false for a lost connection here, true for a
        // restored one below.
        const auto e = PlayerConnectionEvent::fromJson(m, false);
        deliver([this, e] { emit playerConnectionStream(e); });
    } else if (event == QLatin1String("room:player:reconnected") || event == QLatin1String("player_reconnect")) {
        const auto e = PlayerConnectionEvent::fromJson(m, true);
        deliver([this, e] { emit playerConnectionStream(e); });
    } else if (event == QLatin1String("room:reconnect:notification")) {
        const auto n = ReconnectNotification::fromJson(m);
        // This event may arrive while no room is held, and it sets the room, after which the
        // room's other events are accepted. Its snapshot travels inside the notification and is
        // not sent to snapshotStream.
        roomId_ = nonEmpty(n.roomId);
        if (n.snapshot && n.snapshot->game) gameId_ = nonEmpty(n.snapshot->game->gameId);
        _updateMyColor(n.snapshot);
        deliver([this, n] { emit reconnectNotificationStream(n); });
    } else if (event == QLatin1String("room:message:response")) {
        log(QStringLiteral("Chat message sent: ok=") + boolText(flag(m, {"ok"}, refuseRoom).value_or(false)));
    } else if (event == QLatin1String("room:message:receive") || event == QLatin1String("receive_message")) {
        log(QStringLiteral("Chat message received, parsing..."));
        const auto chat = RoomChatMessage::fromJson(m, clock_->nowMs());
        if (chat.isSystem())
            log(QStringLiteral("System message parsed: ") + chat.message);
        else
            log(QStringLiteral("Chat parsed: ") + chat.username + QStringLiteral(": ") + chat.message);
        deliver([this, chat] { emit chatStream(chat); });
    } else if (event == QLatin1String("room:messages:fetch:response")) {
        log(QStringLiteral("Messages fetched"));
    } else if (event == QLatin1String("room:game:resumed")) {
        log(QStringLiteral("🔄 Game resumed event received!"));
        const auto e = GameResumedEvent::fromJson(m);
        roomId_ = nonEmpty(e.roomId);
        gameId_ = nonEmpty(e.gameId);
        if (e.snapshot) {
            _updateMyColor(e.snapshot);
            // Queued ahead of the resumed signal, so listeners have the position before they are
            // told that the game goes on.
            deliver([this, v = *e.snapshot] { emit snapshotStream(v); });
        }
        deliver([this, e] { emit gameResumedStream(e); });
    } else if (event == QLatin1String("room:closed")) {
        // Once the ids are gone, later events that name this room no longer pass takesRoomEvent,
        // and requests that need a room are not sent.
        roomId_.reset();
        gameId_.reset();
        myColor_.reset();
        // The heartbeat stays: the owner decides when the game is over.
        const RoomStateUpdate closed{RoomStatus::closed, std::nullopt, {}, std::nullopt};
        deliver([this, closed] { emit roomStateStream(closed); });
    } else if (event == QLatin1String("error")) {
        // Not a room event only: any feature's error fails the waiting requests.
        const Json* code = field(m, {"code"});
        const Json* said = field(m, {"message"});
        const QString why = said ? textForm(*said) : QStringLiteral("Unknown error");
        log(QStringLiteral("Server error: ") + (code ? textForm(*code) : QStringLiteral("null")) +
            QStringLiteral(" - ") + (said ? why : QStringLiteral("null")));
        // Waiting joins are also recorded as abandoned by this, so a seat that is granted after
        // the error is given back.
        failAll(why);
    } else if (event == QLatin1String("room:ping_warning") || event == QLatin1String("ping_warning")) {
        log(QStringLiteral("Received ping warning from server. Settings profile back to HIGH and replying."));
        // The profile is raised before the reply, so regular pings follow at the faster rate and
        // the warning is not answered by this one message alone.
        repo_.acquirePingProfile(QStringLiteral("playing_online"));
        repo_.send(Json{{"event", "PING"}, {"clientTimestamp", clock_->nowMs()}});
    }
}
}  // namespace pelvaro

#include "moc_ws_transport.cpp"
