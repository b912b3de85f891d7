#include "devserver/ws_module.h"

#include <QTcpSocket>

namespace devserver {

WsModule::WsModule(DevServer& server) : server_(server) {}
WsModule::~WsModule() = default;

void WsModule::handleUpgrade(QTcpSocket* socket, const QByteArray&) {
    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

}  // namespace devserver
