#pragma once

#include "devserver/dev_server.h"

namespace devserver {

// The WebSocket endpoint at "/ws".
class WsModule : public QObject {
    Q_OBJECT
public:
    explicit WsModule(DevServer& server);
    ~WsModule() override;

    // Takes over a socket whose request asked for a WebSocket upgrade.
    void handleUpgrade(QTcpSocket* socket, const QByteArray& head);

private:
    DevServer& server_;
};

}  // namespace devserver
