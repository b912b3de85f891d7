#pragma once

#include "core/enums.h"
#include "services/ws_repo.h"

#include <QObject>

#include <functional>

namespace pelvaro {

class AuthTokenStore;

// Keeps the socket open exactly while there is a token, the server is live and
// the sign-in is confirmed.
class WsAutoConnector : public QObject {
    Q_OBJECT
public:
    WsAutoConnector(WsRepo* repo, AuthTokenStore* tokens, std::function<bool()> loginConfirmed,
                    QObject* parent = nullptr);

    void ensureConnected(std::function<void()> done = {});
    void onServerLiveChanged(bool live);
    void onLoginConfirmedChanged(bool previous, bool next);
    void setConnectDelayMs(int ms) { connectDelayMs_ = ms; }
    bool serverLive() const { return serverLive_; }

private:
    void attemptConnect(std::function<void()> done);
    void onTokenPresence(bool present);

    QPointer<WsRepo> repo_;
    AuthTokenStore* tokens_;
    std::function<bool()> loginConfirmed_;
    bool serverLive_ = true;
    int connectDelayMs_ = 50;
};

PELVARO_ENUM(BackendConnectionType, none, ws)

// Which channel carries the server's live traffic (only the WebSocket here).
class BackendConnection : public QObject {
    Q_OBJECT
public:
    BackendConnection(AuthTokenStore* tokens, WsRepo* repo, std::function<void()> ensureConnected,
                      std::function<void()> stopSessionTracking, QObject* parent = nullptr);

    BackendConnectionType state() const { return state_; }
    bool hasToken() const { return hasToken_; }
    void onServerLiveChanged(bool live);

signals:
    void stateChanged(pelvaro::BackendConnectionType state);

private:
    void setState(BackendConnectionType state);
    void onWsStatus(WsStatus status);

    WsRepo* repo_;
    std::function<void()> ensureConnected_;
    std::function<void()> stopSessionTracking_;
    bool hasToken_ = false;
    BackendConnectionType state_ = BackendConnectionType::none;
};

}  // namespace pelvaro
