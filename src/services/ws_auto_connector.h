#pragma once

#include "core/enums.h"
#include "services/ws_repo.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace pelvaro {

class AuthTokenStore;
class SessionRenewal;

// Keeps the socket open exactly while there is a token, the server is live and
// the sign-in is confirmed. An "auth_error" (the server no longer knows the
// token) asks the session renewal for one silent sign-in and connects again
// with the new token; without a renewal the socket stays down as before.
// Once the repository's reconnect series gives up (or a connect fails, or the
// server stops answering), a signed-in app keeps trying: every
// retryIntervalMs, and at once on tryNow (the player wants the server). A
// socket that comes back after such a loss is announced by restored().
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
    void setRetryIntervalMs(int ms);
    // A try now when the socket is down for good (after a lost connection);
    // nothing while it is up, coming up, or ended by the server.
    void tryNow();
    // Asked instead of the socket while the sign-in is not confirmed: a
    // health check that, when the server answers, confirms it and connects.
    void setHealthProbe(std::function<void()> probe) { healthProbe_ = std::move(probe); }
    // Whether the periodic tries are running.
    bool isRetrying() const { return retry_.isActive(); }
    // What the player asked for that needs the server's session: run(true) at
    // once when the server has welcomed the socket, else once it does (the
    // reconnect series, the silent sign-in after the server forgot the
    // session, a try now), or run(false) after `waitMs`, whichever comes
    // first; nothing once `context` is gone.
    void whenSessionReady(QObject* context, int waitMs, std::function<void(bool ready)> run);

signals:
    // The socket is connected again after it was lost.
    void restored();

private:
    void attemptConnect(std::function<void()> done, bool evenIfOffline = false);
    void onTokenPresence(bool present);
    void onRepoStatus(WsStatus status);
    void onRepoMessage(const nlohmann::ordered_json& message);
    void noteLost();
    void stopRetrying();

    QPointer<WsRepo> repo_;
    AuthTokenStore* tokens_;
    std::function<bool()> loginConfirmed_;
    std::function<SessionRenewal*()> renewal_;
    std::function<void()> healthProbe_;
    bool serverLive_ = true;
    int connectDelayMs_ = 50;
    int retryIntervalMs_ = 30'000;
    QTimer retry_;
    bool lost_ = false;
    bool trying_ = false;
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
