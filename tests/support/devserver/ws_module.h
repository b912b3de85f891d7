#pragma once

#include "devserver/dev_server.h"

#include <QList>
#include <QSet>
#include <QWebSocketProtocol>

#include <functional>

class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace devserver {

// The WebSocket endpoint at "/ws": checks token, client_id and secret_key,
// sends "welcome", answers PING with PONG and time_sync with the server clock,
// and can be scripted to drop, refuse handshakes, close, kick or stall.
class WsModule : public QObject {
    Q_OBJECT
public:
    explicit WsModule(DevServer& server);
    ~WsModule() override;

    struct Handshake {
        QString path;
        QUrlQuery query;
        bool accepted = false;
    };
    struct Received {
        QString event;
        Json message;
        qint64 atMs = 0;
    };

    // Takes over a socket whose request asked for a WebSocket upgrade.
    void handleUpgrade(QTcpSocket* socket, const QByteArray& head);

    // Tokens accepted besides those the sign-in handed out.
    void allowToken(const QString& token) { extraTokens_.insert(token); }
    void setAutoWelcome(bool on) { autoWelcome_ = on; }
    void setAnswerPings(bool on) { answerPings_ = on; }
    // The next n handshakes are answered with 503 and closed.
    void refuseHandshakes(int n) { refuse_ = n; }
    // Handshakes get no answer at all while stalled.
    void setStalled(bool on) { stalled_ = on; }
    // Runs for every other incoming event; may answer through sendTo.
    using EventHandler = std::function<void(QWebSocket* client, const Json& message)>;
    void onEvent(const QString& event, EventHandler handler) { handlers_.insert(event, std::move(handler)); }
    // Sees every other incoming event before its handler; true ends its handling there.
    using FrameWatcher = std::function<bool(QWebSocket* client, const Json& message)>;
    void addWatcher(FrameWatcher watcher) { watchers_.append(std::move(watcher)); }
    // Fills "activeRoom" of "welcome" for a user (null: none).
    using ActiveRoomProvider = std::function<Json(const QString& userId)>;
    void setActiveRoomProvider(ActiveRoomProvider provider) { activeRoom_ = std::move(provider); }
    // The user an accepted socket signed in as (its token's user), empty for others.
    QString userOf(QWebSocket* client) const { return userOf_.value(client); }
    QList<QWebSocket*> socketsOf(const QString& userId) const;
    // Cuts one user's connections without a closing handshake.
    void dropUser(const QString& userId);
    // The server no longer accepts the token of one user's open sockets:
    // "auth_error", then a close with 4001 (as a refused handshake gets).
    void rejectUser(const QString& userId);
    // One user's open sockets go silent: nothing they send is read and
    // nothing is sent to them, while the connection stays open (only a
    // heartbeat notices). A socket opened later is not stalled.
    void stallUser(const QString& userId);
    bool isStalled(QWebSocket* client) const { return stalledClients_.contains(client); }
    // The next `frames` frames to that user's sockets each leave `delayMs`
    // late; frames behind a late one wait for it (a stream keeps its order).
    void delayFramesTo(const QString& userId, int delayMs, int frames = 1);
    int framesWaiting() const;
    // The token each open socket of the user was opened with.
    QStringList tokensOfSockets(const QString& userId) const;

    void sendTo(QWebSocket* client, const Json& message);
    void sendToAll(const Json& message);
    // A text frame exactly as given (malformed or hostile frames).
    void sendTextToAll(const QString& frame);
    // Cuts every connection without a closing handshake (a network drop).
    void dropAll();
    void closeAll(QWebSocketProtocol::CloseCode code, const QString& reason);

    // What the scripted faults did, counted as they take effect.
    struct Effects {
        int refusedHandshakes = 0;  // answered 503 (refuseHandshakes)
        int rejectedSockets = 0;    // sent "auth_error" and closed with 4001 (rejectUser)
        int lateFrames = 0;         // sent from the queue of a late frame (delayFramesTo)
    };
    Effects effects() const { return effects_; }

    int openCount() const { return int(clients_.size()); }
    QList<QWebSocket*> clients() const { return clients_; }
    QList<Handshake> handshakes() const { return handshakes_; }
    QList<Received> received() const { return received_; }
    QList<Received> receivedNamed(const QString& event) const;
    void clearLogs() {
        handshakes_.clear();
        received_.clear();
    }

signals:
    void clientConnected(QWebSocket* client);
    // After the socket has left clients(); userId as userOf gave it.
    void clientDisconnected(QWebSocket* client, const QString& userId);
    void messageReceived(const QString& event);

private:
    void accept(QWebSocket* client);
    // Takes a closed socket out of clients() (clientDisconnected).
    void forget(QWebSocket* client);
    void reapClosed();
    void onText(QWebSocket* client, const QString& text);

    DevServer& server_;
    QWebSocketServer* wsServer_;
    QList<QWebSocket*> clients_;
    QList<QTcpSocket*> stalledSockets_;
    QList<Handshake> handshakes_;
    QList<Received> received_;
    QHash<QString, EventHandler> handlers_;
    QList<FrameWatcher> watchers_;
    QHash<QWebSocket*, QString> userOf_;
    QHash<QWebSocket*, QString> tokenOf_;
    QSet<QWebSocket*> stalledClients_;
    struct Outgoing {
        qint64 dueMs;
        QString text;
    };
    struct FrameDelay {
        int delayMs = 0;
        int frames = 0;
    };
    void writeFrame(QWebSocket* client, const QString& text);
    void flushDelayed();
    QHash<QString, FrameDelay> frameDelays_;  // by user
    QHash<QWebSocket*, QList<Outgoing>> outgoing_;
    QTimer* flushTimer_ = nullptr;
    QTimer* reapTimer_ = nullptr;
    ActiveRoomProvider activeRoom_;
    QSet<QString> extraTokens_;
    bool autoWelcome_ = true;
    bool answerPings_ = true;
    bool stalled_ = false;
    int refuse_ = 0;
    Effects effects_;
};

}  // namespace devserver
