/*
 * Runs one WebSocket at a time: connectTo closes the current socket, opens a new one and reports
 * the handshake through done. After that, frames come out through frameReceived and the end of the
 * socket through streamError or streamEnded. channel_ names the current socket and generation_
 * counts changes, so handlers of a replaced socket fall silent. Old sockets leave through
 * finishSocket, which gives them a short time to close before deletion.
 */
#include "services/ws_connection.h"

#include "core/json_reader.h"
#include "core/structured_logger.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace pelvaro {

namespace {

const LogChannel& wsLog() {
    static const LogChannel channel(QStringLiteral("WS"));
    return channel;
}

// A frame past the limit is dropped before anything parses it on the UI thread.
bool withinFrameLimit(qsizetype size, const char* unit) {
    // A frame of exactly the limit still passes.
    if (size <= kMaxServerJsonBytes) return true;
    wsLog().warning(QStringLiteral("WS: dropped a frame of %1 %2 (the limit is %3)")
                        .arg(size)
                        .arg(QLatin1String(unit))
                        .arg(kMaxServerJsonBytes));
    return false;
}

// The wire size of a text frame, counted without building its UTF-8 copy;
// a lone surrogate is sent as U+FFFD, three bytes like the unit it replaces.
qsizetype utf8Size(QStringView text) {
    // Counts by code unit: "a" is 1 byte, U+00E9 is 2, U+20AC is 3, and a surrogate pair is 4 for
    // its two units.
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            // The low half is already counted with its pair; without this step it would add three
            // bytes more.
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// The query carries the token and the secret key, so it is cut off before a URL reaches the log.
QString withoutQuery(const QUrl& url) { return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment); }

QString stateName(QAbstractSocket::SocketState state) {
    switch (state) {
    case QAbstractSocket::UnconnectedState: return "closed";
    case QAbstractSocket::ConnectingState:
    case QAbstractSocket::HostLookupState: return "connecting";
    case QAbstractSocket::ConnectedState: return "open";
    case QAbstractSocket::ClosingState: return "closing";
    default: return "other";
    }
}

}  // namespace

QString buildWsUrl(const QString& configured) {
    QString url = configured;
    if (url.contains(":0/")) return url.replace(":0/", "/");
    if (url.endsWith(":0")) return url.chopped(2);
    if (url.startsWith("http:")) return "ws:" + url.mid(5);
    if (url.startsWith("https:")) return "wss:" + url.mid(6);
    return url;
}

// The connection id joins the clock in milliseconds and a random number from 0 to 9999, as in
// "1000_42". It is made once, so each connect of this object sends the same client_id.
WsConnection::WsConnection(const QString& configuredUrl, QString serverKey, QObject* parent)
    : QObject(parent),
      baseUrl_(buildWsUrl(configuredUrl)),
      serverKey_(std::move(serverKey)),
      connectionId_(QStringLiteral("%1_%2")
                        .arg(QDateTime::currentMSecsSinceEpoch())
                        .arg(QRandomGenerator::global()->bounded(10000))),
      protocolPing_(new QTimer(this)) {
    connect(protocolPing_, &QTimer::timeout, this, [this] {
        if (channel_ && channel_->state() == QAbstractSocket::ConnectedState) channel_->ping();
    });
}

// Virtual calls in a destructor stay in this class, and the qualified name makes that plain.
// Sockets still closing are children and are deleted with this object.
WsConnection::~WsConnection() { WsConnection::close(); }

bool WsConnection::isOpen() const { return channel_ && channel_->state() == QAbstractSocket::ConnectedState; }

QUrl WsConnection::urlForToken(const QString& token) const {
    QUrl url(baseUrl_);
    QUrlQuery query(url);
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is, and many servers read that
    // as a space: "a+b" is sent as "a%2Bb".
    query.addQueryItem("token", QString::fromLatin1(QUrl::toPercentEncoding(token)));
    query.addQueryItem("client_id", QString::fromLatin1(QUrl::toPercentEncoding(connectionId_)));
    query.addQueryItem("secret_key", QString::fromLatin1(QUrl::toPercentEncoding(serverKey_)));
    url.setQuery(query);
    return url;
}

void WsConnection::connectWithToken(const QString& token, std::function<void(bool)> done) {
    connectTo(urlForToken(token), std::move(done));
}

void WsConnection::connectTo(const QUrl& given, std::function<void(bool)> done) {
    QUrl uri = given;
    const QString text = given.toString(QUrl::FullyEncoded);
    if (text.contains('#')) {
        const QUrl cleaned(text.section('#', 0, 0), QUrl::StrictMode);
        if (cleaned.isValid())
            uri = cleaned;
        else
            wsLog().warning("Failed to parse cleaned URI: " + text.section('?', 0, 0));
    }
    currentUri_ = uri;
    wsLog().info("WS connecting to: " + withoutQuery(uri));
    // The old socket has to go before channel_ is overwritten, or nothing would close it.
    close();

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    channel_ = socket;
    const quint64 generation = ++generation_;
    // Copied when the connect begins, so an interval changed during the handshake waits for the
    // next connect.
    const int pingMs = protocolPingMs_;
    // Marks the handshake as decided. Until then an error or a close goes to done(false);
    // afterwards it is reported as the end of the stream.
    auto settled = std::make_shared<bool>(false);
    // A child of the socket, so it disappears with it.
    auto handshakeTimer = new QTimer(socket);
    handshakeTimer->setSingleShot(true);

    // The timeout, an error and a disconnect can all follow one failed handshake; the first one
    // settles it and the rest return at once.
    auto fail = [this, socket, settled, done](const QString& error) {
        if (*settled) return;
        *settled = true;
        wsLog().warning("WS connect fatal error: " + error);
        wsLog().info("WS auto-reconnect disabled");
        if (channel_ == socket) channel_.clear();
        finishSocket(socket);
        done(false);
    };
    connect(handshakeTimer, &QTimer::timeout, socket, [fail] { fail("handshake timed out"); });
    connect(socket, &QWebSocket::connected, this, [this, settled, done, pingMs, handshakeTimer] {
        if (*settled) return;
        *settled = true;
        handshakeTimer->stop();
        wsLog().info("WS connected");
        if (pingMs > 0) protocolPing_->start(pingMs);
        done(true);
    });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& frame) {
        // Frames of a socket that is no longer current are dropped.
        if (channel_ != socket) return;
        // Every unit is at least one byte: a frame past the limit in units is
        // past it in bytes, with no need to count them.
        if (!withinFrameLimit(frame.size() > kMaxServerJsonBytes ? frame.size() : utf8Size(frame), "bytes")) return;
        handleIncomingFrame(frame);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& frame) {
        if (channel_ != socket) return;
        if (!withinFrameLimit(frame.size(), "bytes")) return;
        handleIncomingFrame(QString::fromUtf8(frame));
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket, settled, fail, generation](auto) {
        if (!*settled) {
            fail(socket->errorString());
            return;
        }
        if (channel_ != socket || generation != generation_) return;
        wsLog().warning("WS stream error: " + socket->errorString() + ". ReadyState: " + stateName(socket->state()));
        // channel_ is cleared and the handlers are cut before the signal, so a disconnect that
        // follows the error is not reported as well, and a slot may connect again straight away.
        const QString error = socket->errorString();
        channel_.clear();
        protocolPing_->stop();
        finishSocket(socket);
        wsLog().info("WS auto-reconnect disabled");
        emit streamError(error);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket, settled, fail, generation] {
        if (!*settled) {
            fail(socket->closeReason().isEmpty() ? QStringLiteral("connection closed during the handshake")
                                                 : socket->closeReason());
            return;
        }
        if (channel_ != socket || generation != generation_) return;
        // Code and reason are copied while the socket is still in hand, and the signal comes last,
        // once the state is ready for a new connect.
        const int code = int(socket->closeCode());
        const QString reason = socket->closeReason();
        wsLog().info(QStringLiteral("WS connection closed (onDone). Code: %1, Reason: %2").arg(code).arg(reason));
        channel_.clear();
        protocolPing_->stop();
        finishSocket(socket);
        wsLog().info("WS auto-reconnect disabled");
        emit streamEnded(code, reason);
    });
    if (handshakeTimeoutMs_ > 0) handshakeTimer->start(handshakeTimeoutMs_);
    socket->open(uri);
}

void WsConnection::handleIncomingFrame(const QString& frame) {
    wsLog().fine("WS raw <= " + frame);
    emit frameReceived(frame);
}

// Text that cannot be sent is logged and dropped, not queued, and the caller gets no result.
void WsConnection::send(const QString& text) {
    if (!channel_) {
        wsLog().warning("WS: Cannot send data, channel is null");
        return;
    }
    if (channel_->state() != QAbstractSocket::ConnectedState) {
        wsLog().warning("WS: Failed to send data (channel may be closed): socket is " + stateName(channel_->state()));
        return;
    }
    channel_->sendTextMessage(text);
}

void WsConnection::finishSocket(QWebSocket* socket) {
    if (!socket) return;
    // Cuts only the links to this object; the ones made below have the socket itself as receiver
    // and stay.
    socket->disconnect(this);
    // Give the close a second, then drop the socket whatever state it is in.
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        // Both timers use the socket as context and lapse if it is deleted sooner. abort comes at
        // 1000 ms and deletion at 1100 ms at the latest, should no disconnected signal arrive.
        QTimer::singleShot(1000, socket, [socket] { socket->abort(); });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(1100, socket, &QObject::deleteLater);
    } else {
        socket->deleteLater();
    }
}

void WsConnection::close() {
    protocolPing_->stop();
    if (!channel_) return;
    QWebSocket* socket = channel_;
    // Cleared and cut off before the close, so the handlers in connectTo do not report an end the
    // caller asked for.
    channel_.clear();
    ++generation_;
    socket->disconnect(this);
    socket->close();
    finishSocket(socket);
}

// close has already let go of channel_, so the sockets are found as children of this object, which
// connectTo makes them.
void WsConnection::closeNow() {
    close();
    // The sockets still finishing their close go too; the process is ending.
    for (QWebSocket* socket : findChildren<QWebSocket*>()) socket->abort();
}

void WsConnection::setProtocolPingInterval(int ms) {
    if (ms == protocolPingMs_) return;
    protocolPingMs_ = ms;
    wsLog().info(QStringLiteral("WS: Protocol ping interval updated to %1 ms (will apply on next connect)").arg(ms));
}

}  // namespace pelvaro

#include "moc_ws_connection.cpp"
