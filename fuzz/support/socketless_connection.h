#pragma once

// A WebSocket connection without a socket, for the targets that drive the
// client's message path in-process: connects when told, keeps what is sent.

#include <QStringList>
#include <QUrl>

#include <functional>

#include "services/ws_connection.h"

namespace pelvaro::fuzz {

class SocketlessConnection : public WsConnection {
public:
    SocketlessConnection() : WsConnection(QStringLiteral("ws://127.0.0.1:1/ws"), QStringLiteral("key")) {}
    bool isOpen() const override { return open_; }
    void connectTo(const QUrl&, std::function<void(bool)> done) override { pending_ = std::move(done); }
    void send(const QString& text) override {
        if (open_) sent.append(text);
    }
    void close() override {
        open_ = false;
        pending_ = {};
    }
    // Ends the waiting connect, if any.
    void answer(bool ok) {
        if (!pending_) return;
        auto done = std::move(pending_);
        pending_ = {};
        open_ = ok;
        done(ok);
    }
    QStringList sent;

private:
    bool open_ = false;
    std::function<void(bool)> pending_;
};

}  // namespace pelvaro::fuzz
