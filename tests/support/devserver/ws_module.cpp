/*
 * Runs the WebSocket side of the development server, from the raw upgrade request to the last
 * frame. handleUpgrade() records the attempt and refuses it, leaves it hanging or passes it to
 * QWebSocketServer; accept() then checks the token and ties the socket to a user. Incoming text
 * goes through onText() to watchers and handlers, while sendTo() passes replies to writeFrame(),
 * which may queue them for flushDelayed(). clients_ lists the live sockets and the other
 * per-socket tables are keyed by the same pointers, so forget() must clear them together.
 */
#include "devserver/ws_module.h"

#include "devserver/auth_module.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

namespace devserver {

WsModule::WsModule(DevServer& server)
    : server_(server),
      wsServer_(new QWebSocketServer(QStringLiteral("pelvaro-devserver"), QWebSocketServer::NonSecureMode, this)),
      flushTimer_(new QTimer(this)),
      reapTimer_(new QTimer(this)) {
    flushTimer_->setSingleShot(true);
    // Qt's default coarse timers may be off by some 5 percent, which would blur the scripted
    // delays.
    flushTimer_->setTimerType(Qt::PreciseTimer);
    connect(flushTimer_, &QTimer::timeout, this, &WsModule::flushDelayed);
    // A server socket whose peer closed it can reach the unconnected state
    // without "disconnected" (seen under the fault soak, where client and
    // server close at the same moment); it is gone all the same.
    reapTimer_->setInterval(250);
    connect(reapTimer_, &QTimer::timeout, this, &WsModule::reapClosed);
    connect(wsServer_, &QWebSocketServer::newConnection, this, [this] {
        while (wsServer_->hasPendingConnections()) accept(wsServer_->nextPendingConnection());
    });
}

WsModule::~WsModule() {
    for (auto* client : std::as_const(clients_)) client->abort();
    qDeleteAll(clients_);
    clients_.clear();
    for (auto* socket : std::as_const(stalledSockets_)) delete socket;
}

// Takes the target from the request line: "GET /ws?token=abc HTTP/1.1" gives path "/ws" and the
// query after it. value(1) is empty for a line without a second word, which then fails the path
// test. The tests run in the order path, stall, refusal, so a wrong path or a stalled attempt does
// not use up a scripted refusal.
void WsModule::handleUpgrade(QTcpSocket* socket, const QByteArray& head) {
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    const QUrl target(QString::fromLatin1(requestLine.split(' ').value(1)));
    Handshake handshake{target.path(), QUrlQuery(target), false};

    auto refuseWith = [socket](const QByteArray& status) {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // disconnectFromHost() lets the pending bytes go out before it closes; abort() would lose
        // the reply.
        socket->disconnectFromHost();
    };
    if (handshake.path != QLatin1String("/ws")) {
        handshakes_.append(handshake);
        refuseWith("404 Not Found");
        return;
    }
    if (stalled_) {
        handshakes_.append(handshake);
        // The module takes over the socket: it stays open without an answer, and the handler below
        // takes it off the list before deleting it, so no dead pointer is left there.
        QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        stalledSockets_.append(socket);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            stalledSockets_.removeOne(socket);
            socket->deleteLater();
        });
        return;
    }
    if (refuse_ > 0) {
        --refuse_;
        ++effects_.refusedHandshakes;
        handshakes_.append(handshake);
        refuseWith("503 Service Unavailable");
        return;
    }
    handshake.accepted = true;
    handshakes_.append(handshake);
    // QWebSocketServer becomes the owner in handleConnection(), so the earlier link that deletes
    // the socket on disconnect has to go first.
    QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    wsServer_->handleConnection(socket);
    // Bytes that arrived before the handover raise no new readyRead, and the handshake could wait
    // forever. The signal is therefore repeated on the next turn of the event loop; the guard
    // covers a socket deleted by then.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(0, this, [guard] {
        if (guard && guard->bytesAvailable() > 0) emit guard->readyRead();
    });
}

// Credentials are judged after the WebSocket handshake, so a refusal reaches the client as an
// "auth_error" frame and close code 4001, not as an HTTP status. The socket is listed and wired
// before the checks, so a refused one is cleaned up by forget() as well.
void WsModule::accept(QWebSocket* client) {
    const QUrlQuery query(client->requestUrl());
    const QString token = query.queryItemValue("token", QUrl::FullyDecoded);
    const QString clientId = query.queryItemValue("client_id", QUrl::FullyDecoded);
    const QString key = query.queryItemValue("secret_key", QUrl::FullyDecoded);
    const auto user = server_.auth().userForToken(token);
    // A token from extraTokens_ passes without belonging to a user; such a socket runs under the
    // id "dev-user".
    const bool tokenOk = !token.isEmpty() && (user || extraTokens_.contains(token));
    // With no server key configured this check is off.
    const bool keyOk = server_.serverKey().isEmpty() || key == server_.serverKey();

    clients_.append(client);
    connect(client, &QWebSocket::textMessageReceived, this, [this, client](const QString& text) { onText(client, text); });
    connect(client, &QWebSocket::disconnected, this, [this, client] { forget(client); });
    if (!reapTimer_->isActive()) reapTimer_->start();
    if (!tokenOk || !keyOk || clientId.isEmpty()) {
        sendTo(client, Json{{"event", "auth_error"}, {"message", !keyOk ? "Invalid server key" : "Invalid token"}});
        client->close(QWebSocketProtocol::CloseCode(4001), QStringLiteral("auth_error"));
        return;
    }
    const QString userId = user ? user->id : QStringLiteral("dev-user");
    // Both tables must be filled before the welcome and the signal: writeFrame() looks up delays
    // by user, and listeners of clientConnected ask userOf(). The welcome is sent first, so it
    // precedes whatever those listeners send.
    userOf_.insert(client, userId);
    tokenOf_.insert(client, token);
    if (autoWelcome_)
        sendTo(client, Json{{"event", "welcome"},
                            {"userId", userId.toStdString()},
                            {"activeRoom", activeRoom_ ? activeRoom_(userId) : Json(nullptr)},
                            {"serverTime", DevServer::nowMs()}});
    emit clientConnected(client);
}

void WsModule::forget(QWebSocket* client) {
    // The disconnected signal and the reaper can both report the same socket; the second call
    // finds it gone and stops here.
    if (!clients_.removeOne(client)) return;
    stalledClients_.remove(client);
    tokenOf_.remove(client);
    outgoing_.remove(client);
    // The tables are cleared before the signal, so socketsOf() no longer counts this socket in the
    // slots. deleteLater() keeps the pointer valid for them. A refused socket has no user and
    // leaves without a signal.
    const QString userId = userOf_.take(client);
    client->deleteLater();
    if (!userId.isEmpty()) emit clientDisconnected(client, userId);
    if (clients_.isEmpty()) reapTimer_->stop();
}

void WsModule::reapClosed() {
    // forget() removes entries from clients_, so the loop walks a copy.
    const auto all = clients_;
    for (auto* client : all)
        if (client->state() == QAbstractSocket::UnconnectedState) forget(client);
}

// The character count is tested first to spare the conversion, as UTF-8 never needs fewer bytes
// than there are UTF-16 units. The second test catches text such as 1,500,000 two-byte letters,
// which makes 3,000,000 bytes against a limit of 2,097,152.
void WsModule::onText(QWebSocket* client, const QString& text) {
    // As the game server: a frame over 2 MiB ends the connection.
    if (text.size() > 2 * 1024 * 1024 || text.toUtf8().size() > 2 * 1024 * 1024) {
        client->close(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("message too big"));
        return;
    }
    // A stalled client's frames vanish before they are recorded, so received_ does not show them.
    if (stalledClients_.contains(client)) return;
    // With exceptions switched off, broken JSON comes back as a discarded value and is ignored
    // like anything else that is not an object.
    Json message = Json::parse(text.toStdString(), nullptr, false);
    if (message.is_discarded() || !message.is_object()) return;
    const QString event = QString::fromStdString(message.value("event", std::string()));
    received_.append({event, message, DevServer::nowMs()});
    emit messageReceived(event);
    // Pings and time syncs end here even with answers switched off; watchers and handlers do not
    // see them, though they are recorded.
    if (event == QLatin1String("PING")) {
        if (answerPings_)
            sendTo(client, Json{{"event", "PONG"},
                                {"clientTimestamp", message.value("clientTimestamp", Json(nullptr))},
                                {"serverTimestamp", DevServer::nowMs()},
                                {"pingIndex", message.value("pingIndex", Json(nullptr))}});
        return;
    }
    if (event == QLatin1String("time_sync")) {
        if (answerPings_)
            sendTo(client, Json{{"event", "time_sync"},
                                {"clientTimestamp", message.value("clientTimestamp", Json(nullptr))},
                                {"serverTimestamp", DevServer::nowMs()}});
        return;
    }
    // Watchers run in order and the first to return true consumes the message, which keeps it from
    // the handler. An event without a handler is just recorded.
    for (const auto& watch : std::as_const(watchers_))
        if (watch(client, message)) return;
    if (auto it = handlers_.constFind(event); it != handlers_.constEnd()) (*it)(client, message);
}

// A null, closing or stalled client makes this a silent no-op, so callers need not check.
void WsModule::sendTo(QWebSocket* client, const Json& message) {
    if (client && client->state() == QAbstractSocket::ConnectedState && !stalledClients_.contains(client))
        writeFrame(client, QString::fromStdString(message.dump()));
}

// Sends at once if no delay is set and nothing is waiting; otherwise the frame is queued. The
// count of delayed frames belongs to the user, so two open sockets use it up twice as fast.
void WsModule::writeFrame(QWebSocket* client, const QString& text) {
    qint64 due = 0;
    const QString userId = userOf_.value(client);
    if (auto it = frameDelays_.find(userId); it != frameDelays_.end()) {
        due = DevServer::nowMs() + it->delayMs;
        if (--it->frames <= 0) frameDelays_.erase(it);
    }
    QList<Outgoing>& queue = outgoing_[client];
    if (due == 0 && queue.isEmpty()) {
        // operator[] has just created an empty entry; removing it keeps outgoing_ to clients with
        // frames waiting.
        outgoing_.remove(client);
        client->sendTextMessage(text);
        return;
    }
    // Keeps the order of frames: with one due at 1200 in the queue, an undelayed frame (due 0) is
    // raised to 1200 and goes out behind it.
    if (!queue.isEmpty()) due = std::max(due, queue.last().dueMs);
    queue.append({due, text});
    flushDelayed();
}

void WsModule::flushDelayed() {
    const qint64 now = DevServer::nowMs();
    qint64 next = -1;
    for (auto it = outgoing_.begin(); it != outgoing_.end();) {
        QWebSocket* client = it.key();
        QList<Outgoing>& queue = it.value();
        // Due times within a queue do not decrease, so looking at the first entry is enough.
        while (!queue.isEmpty() && queue.first().dueMs <= now) {
            const QString text = queue.takeFirst().text;
            // The client may have closed or been stalled while the frame waited; it is then
            // discarded and not counted.
            if (client->state() == QAbstractSocket::ConnectedState && !stalledClients_.contains(client)) {
                client->sendTextMessage(text);
                ++effects_.lateFrames;
            }
        }
        if (queue.isEmpty()) {
            it = outgoing_.erase(it);
            continue;
        }
        next = next < 0 ? queue.first().dueMs : std::min(next, queue.first().dueMs);
        ++it;
    }
    // One timer serves all queues and is set to the earliest due time; -1 means nothing is
    // waiting.
    if (next >= 0) flushTimer_->start(int(std::max<qint64>(0, next - now)));
}

void WsModule::delayFramesTo(const QString& userId, int delayMs, int frames) {
    // Zero or negative values are ignored and do not cancel a delay already set, whereas a valid
    // call replaces it.
    if (frames <= 0 || delayMs <= 0) return;
    frameDelays_[userId] = {delayMs, frames};
}

int WsModule::framesWaiting() const {
    int n = 0;
    for (const auto& queue : outgoing_) n += int(queue.size());
    return n;
}

void WsModule::sendToAll(const Json& message) {
    for (auto* client : std::as_const(clients_)) sendTo(client, message);
}

// Sends the text as given, which allows frames that are not valid JSON. It skips the delay queue
// and the stall check, so it can overtake waiting frames.
void WsModule::sendTextToAll(const QString& frame) {
    for (auto* client : std::as_const(clients_)) client->sendTextMessage(frame);
}

// Returns a new list, so callers may abort or close the sockets while walking it.
QList<QWebSocket*> WsModule::socketsOf(const QString& userId) const {
    QList<QWebSocket*> out;
    for (auto* client : clients_)
        if (userOf_.value(client) == userId) out.append(client);
    return out;
}

void WsModule::dropUser(const QString& userId) {
    for (auto* client : socketsOf(userId)) client->abort();
}

void WsModule::rejectUser(const QString& userId) {
    for (auto* client : socketsOf(userId)) {
        // sendTo() skips stalled clients, so the mark must go first or the auth_error frame would
        // not be sent.
        stalledClients_.remove(client);
        ++effects_.rejectedSockets;
        sendTo(client, Json{{"event", "auth_error"}, {"message", "Invalid token"}});
        client->close(QWebSocketProtocol::CloseCode(4001), QStringLiteral("auth_error"));
    }
}

// Marks the sockets open now; a later connection of the same user works normally.
void WsModule::stallUser(const QString& userId) {
    for (auto* client : socketsOf(userId)) stalledClients_.insert(client);
}

QStringList WsModule::tokensOfSockets(const QString& userId) const {
    QStringList out;
    for (auto* client : socketsOf(userId)) out << tokenOf_.value(client);
    return out;
}

void WsModule::dropAll() {
    // Aborting a socket can lead to forget(), which edits clients_, hence the copy here and in
    // closeAll().
    const auto all = clients_;
    for (auto* client : all) client->abort();
}

void WsModule::closeAll(QWebSocketProtocol::CloseCode code, const QString& reason) {
    const auto all = clients_;
    for (auto* client : all) client->close(code, reason);
}

QList<WsModule::Received> WsModule::receivedNamed(const QString& event) const {
    QList<Received> out;
    for (const auto& r : received_)
        if (r.event == event) out.append(r);
    return out;
}

}  // namespace devserver

#include "moc_ws_module.cpp"
