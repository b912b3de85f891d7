#pragma once

#include "core/enums.h"
#include "services/ws_repo.h"

#include <QObject>

#include <functional>

namespace pelvaro {

class AuthTokenStore;
class SessionRenewal;

// Keeps the socket open exactly while there is a token, the server is live and
// the sign-in is confirmed. An "auth_error" (the server no longer knows the
// token) asks the session renewal for one silent sign-in and connects again
// with the new token; without a renewal the socket stays down as before.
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
    void setRenewal(std::function<SessionRenewal*()> renewal) { renewal_ = std::move(renewal); }

private:
    void attemptConnect(std::function<void()> done);
    void onTokenPresence(bool present);
    void onRepoStatus(WsStatus status);
    void onRepoMessage(const nlohmann::ordered_json& message);

    QPointer<WsRepo> repo_;
    AuthTokenStore* tokens_;
    std::function<bool()> loginConfirmed_;
    std::function<SessionRenewal*()> renewal_;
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
