#pragma once

#include "core/enums.h"
#include "services/json_metatype.h"
#include "services/ws_connection.h"

#include <QObject>
#include <QDateTime>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <random>


namespace pelvaro {

class AccessTokenSource;
class AppConfigService;

PELVARO_ENUM(WsStatus, connecting, connected, reconnecting, disconnected, authError)
PELVARO_ENUM(WsPingProfile, general, onlineGame)

struct WsPingSample {
    double offsetMs = 0;
    qint64 rttMs = 0;
};

// Waits of the reconnect series; tests shrink them.
struct WsRetryTiming {
    int unitMs = 1000;       // the back-off unit (2^(k-1) units, capped)
    int capUnits = 30;
    int jitterMaxMs = 750;   // uniform 0..jitterMaxMs-1 added to every wait
};

// The app's one WebSocket session: status, heartbeat, time sync, the server's
// system messages and reconnection with back-off.
class WsRepo : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxReconnectAttempts = 6;
    // Heartbeat ticks whose PING stays unanswered before the socket counts as
    // stalled: then "network_error" "pong_timeout" and the reconnect series.
    static constexpr int kMissedPongsForTimeout = 2;

    WsRepo(WsConnection* connection, std::function<AccessTokenSource*()> tokens, AppConfigService* config,
           std::function<void()> setServerLive, QObject* parent = nullptr);
    ~WsRepo() override;

    WsStatus status() const { return status_; }
    bool isConnected() const { return status_ == WsStatus::connected; }
    // The server accepted this socket's session (its "welcome"): a socket
    // opened with a token the server no longer knows is connected until its
    // refusal, but never welcomed.
    bool isWelcomed() const { return isConnected() && welcomed_; }
    WsPingProfile pingProfile() const { return profile_; }
    int pingIndex() const { return pingIndex_; }
    qint64 rttMs() const { return rttMs_; }
    int reconnectAttempts() const { return attempts_; }
    bool isReconnecting() const { return reconnecting_; }
    // The server ended this session (a kick or "session_terminated"); a
    // reconnect would fight the device that took it over.
    bool wasKicked() const { return kicked_; }
    WsConnection* connection() const { return connection_; }
    // The access token the current (or last) socket was opened with.
    const QString& currentToken() const { return token_; }
    // Heartbeat ticks since the last PONG while a PING is unanswered.
    int missedPongs() const { return missedPongs_; }
    // The JSON heartbeat's interval for the profile in force.
    int heartbeatIntervalMs() const;

    // done(error): none on success.
    void connect(const QString& token, std::function<void(std::optional<QString>)> done = {});
    void disconnect();
    // Forgets the reconnect series (attempts, the pending back-off, the kick),
    // so that the next connect starts a fresh one.
    void resetReconnectState();
    void send(const nlohmann::ordered_json& message);
    void requestTimeSync();
    void acquirePingProfile(const QString& holder);
    void releasePingProfile(const QString& holder);
    void setHeartbeatPaused(bool paused);

    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
    void setRetryTiming(const WsRetryTiming& timing) { timing_ = timing; }
    void setRandomSeed(quint32 seed) { rng_.seed(seed); }
    // Whether the back-off or heartbeat timer is running (leak checks).
    int activeTimerCount() const;

signals:
    void message(const nlohmann::ordered_json& message);
    void statusChanged(pelvaro::WsStatus status);
    void welcomed();
    void pingSample(const pelvaro::WsPingSample& sample);
    // A kick or "session_terminated": the server ended the session on purpose.
    void endedByServer();
    // Something was to be sent while the socket is not connected (it is dropped).
    void sentWhileDown();

private:
    void setStatus(WsStatus status);
    void subscribe();
    void unsubscribe();
    void onFrame(const QString& frame);
    void onStreamGone(const QString& why);
    void handleDisconnection();
    void attemptFailed(int attempt, int sessionAtStart, const QString& error);
    void markConnected();
    void restartHeartbeat();
    void sendPing();
    void onPongTimeout();
    void applyPingProfile();
    void pushServerLive();
    void publishNetworkError(const QString& type, const QString& text);
    qint64 now() const { return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch(); }

    WsConnection* connection_;
    std::function<AccessTokenSource*()> tokens_;
    AppConfigService* config_;
    std::function<void()> setServerLive_;
    std::function<qint64()> clock_;
    WsRetryTiming timing_;
    std::mt19937 rng_{std::random_device{}()};

    double offsetMs_ = 0;
    qint64 rttMs_ = 0;
    WsStatus status_ = WsStatus::disconnected;
    bool welcomed_ = false;
    bool subscribed_ = false;
    int attempts_ = 0;
    bool reconnecting_ = false;
    QTimer backoff_;
    int session_ = 0;
    bool kicked_ = false;
    QSet<QString> holders_{QStringLiteral("default")};
    WsPingProfile profile_ = WsPingProfile::general;
    bool heartbeatPaused_ = false;
    QTimer heartbeat_;
    int pingIndex_ = 0;
    bool pingOutstanding_ = false;
    int missedPongs_ = 0;
    QString token_;
};

}  // namespace pelvaro


Q_DECLARE_METATYPE(pelvaro::WsPingSample)
