#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWebSocket;
class QTimer;

namespace pelvaro {

// The configured WebSocket URL with a zero port removed and http(s) turned into ws(s).
QString buildWsUrl(const QString& configured);

// The low-level socket under WsRepo: opens, closes and writes frames, and
// reports incoming frames and the socket's end. It never reconnects by itself.
class WsConnection : public QObject {
    Q_OBJECT
public:
    WsConnection(const QString& configuredUrl, QString serverKey, QObject* parent = nullptr);
    ~WsConnection() override;

    QString baseUrl() const { return baseUrl_; }
    virtual bool isOpen() const;

    // The URL with its own query kept and token, client_id and secret_key added.
    QUrl urlForToken(const QString& token) const;
    void connectWithToken(const QString& token, std::function<void(bool)> done);
    // Virtual, with send and close, so the frame path can be driven without a
    // socket (the fuzz target's stand-in answers these itself).
    virtual void connectTo(const QUrl& uri, std::function<void(bool)> done);
    virtual void send(const QString& text);
    // Closes the current socket; its end is not reported (the caller asked for it).
    virtual void close();
    // Drops the socket without the close handshake's grace (the app is ending).
    void closeNow();
    // What the socket's text frames go through before frameReceived.
    void handleIncomingFrame(const QString& frame);

    // Control-frame pings, applied at the next connect; 0 disables them.
    void setProtocolPingInterval(int ms);
    int protocolPingInterval() const { return protocolPingMs_; }
    void setHandshakeTimeout(int ms) { handshakeTimeoutMs_ = ms; }

signals:
    void frameReceived(const QString& frame);
    void streamError(const QString& error);
    void streamEnded(int closeCode, const QString& reason);

private:
    void finishSocket(QWebSocket* socket);

    QString baseUrl_;
    QString serverKey_;
    QString connectionId_;
    QUrl currentUri_;
    QPointer<QWebSocket> channel_;
    QTimer* protocolPing_ = nullptr;
    int protocolPingMs_ = 0;
    int handshakeTimeoutMs_ = 10'000;
    quint64 generation_ = 0;
};

}  // namespace pelvaro
