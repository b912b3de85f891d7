#pragma once

#include "services/ws_repo.h"

#include <QObject>

#include <functional>
#include <optional>

namespace pelvaro {

class ApiClient;
class ProviderContainer;

struct HealthCheckResult {
    bool live = false;
    qint64 rttMs = 0;
    std::optional<double> offsetMs;
};

// One GET of "/health": live only for exactly 200; the clock offset from its "timestamp".
class ServerHealthChecker {
public:
    explicit ServerHealthChecker(ApiClient* client, std::function<qint64()> clock = {})
        : client_(client), clock_(std::move(clock)) {}
    // none when the call failed (any status of 400 or more included).
    void fetch(std::function<void(std::optional<HealthCheckResult>)> done, std::optional<int> timeLimitMs = {});

private:
    ApiClient* client_;
    std::function<qint64()> clock_;
};

// Turns health checks into the server-live state and keeps the clock sample with
// the smallest round trip, from health checks and the socket's measurements.
class ServerTimeSync : public QObject {
    Q_OBJECT
public:
    ServerTimeSync(ProviderContainer& container, ServerHealthChecker checker, WsRepo* repo,
                   std::function<void()> ensureConnected, QObject* parent = nullptr);

    void checkHealth(std::function<void(bool)> done = {}, bool force = false, std::optional<int> timeLimitMs = {});
    void onServerLiveChanged(bool live);
    void onOffsetSample(double offsetMs, qint64 rttMs, bool force);

private:
    ProviderContainer& container_;
    ServerHealthChecker checker_;
    std::function<void()> ensureConnected_;
};

}  // namespace pelvaro
