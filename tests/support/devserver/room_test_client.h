#pragma once

#include "devserver/dev_server.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QWebSocket;

namespace devserver {

// A raw WebSocket client for tests and benchmarks: signs in with a token the
// server issues for a user, records every JSON frame it receives and waits
// for frames by spinning the event loop (no Qt Test needed).
class RoomTestClient : public QObject {
    Q_OBJECT
public:
    RoomTestClient(DevServer& server, const QString& userId, QObject* parent = nullptr);
    ~RoomTestClient() override;

    // Connects and waits for "welcome".
    bool open(int timeoutMs = 5000);
    void close();
    bool isOpen() const;
    void send(const Json& message);

    QString userId() const { return userId_; }
    QList<Json> frames() const { return frames_; }
    QList<Json> named(const QString& event) const;
    int count(const QString& event) const { return int(named(event).size()); }
    void clear() { frames_.clear(); }
    // Waits for a frame of the event that `match` accepts (any when empty).
    std::optional<Json> waitFor(const QString& event, int timeoutMs = 5000,
                                const std::function<bool(const Json&)>& match = {});
    bool waitForCount(const QString& event, int n, int timeoutMs = 5000);
    // Plays `uci` as this player in the room's game and waits for the
    // server's answer to that move (nothing when none came).
    std::optional<Json> requestMove(const QString& roomId, const QString& gameId, const QString& uci,
                                    const std::string& moveId, int timeoutMs = 5000);
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs);
    qint64 lastFrameAtNs(const QString& event) const;

signals:
    void frameReceived(const devserver::Json& frame);

private:
    DevServer& server_;
    QString userId_;
    QPointer<QWebSocket> socket_;
    QList<Json> frames_;
    QHash<QString, qint64> lastAtNs_;
};

}  // namespace devserver
