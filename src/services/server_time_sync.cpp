/*
 * Times a GET of "/health" and publishes what it learns in the container: whether the server is
 * reachable, whether it is live, the clock offset and the round trip behind it. A check runs from
 * checkHealth through fetch, then to onServerLiveChanged and onOffsetSample. Socket ping samples
 * write the same offset and round-trip entries under the same rule, so the two sources compete for
 * the smallest round trip. A turn to live either re-syncs the profile first or goes straight to
 * connecting the socket, depending on whether the sign-in is confirmed.
 */
#include "services/server_time_sync.h"

#include "core/structured_logger.h"
#include "services/http_client.h"
#include "services/server_state.h"
#include "services/server_time.h"
#include "services/session_state.h"
#include "services/network_providers.h"
#include "services/ws_providers.h"

#include <QDateTime>
#include <QPointer>

namespace pelvaro {

namespace {

const LogChannel& syncLog() {
    static const LogChannel channel(QStringLiteral("ServerTimeSync"));
    return channel;
}

}  // namespace

void ServerHealthChecker::fetch(std::function<void(std::optional<HealthCheckResult>)> done,
                                std::optional<int> timeLimitMs) {
    // The clock is copied into the closure, so the reply can be timed without touching the
    // checker. An empty clock means the system time.
    auto now = [clock = clock_] { return clock ? clock() : QDateTime::currentMSecsSinceEpoch(); };
    if (!client_) {
        done(std::nullopt);
        return;
    }
    const qint64 t0 = now();
    auto request = ApiClient::makeRequest("GET", "/health");
    // The one limit is put on both the connect and the receive timeout, so it is no cap on their
    // sum. Without it the request keeps the timeouts it was made with.
    if (timeLimitMs) {
        request->connectTimeoutMs = *timeLimitMs;
        request->receiveTimeoutMs = *timeLimitMs;
    }
    client_->send(request, [t0, now, done](const ApiOutcome& outcome) {
        const qint64 t1 = now();
        if (!outcome.ok()) {
            done(std::nullopt);
            return;
        }
        HealthCheckResult result;
        const auto& body = outcome.response().data;
        if (body.is_object()) {
            // The server's stamp is compared with the midpoint of the call, as if both directions
            // took equally long. With t0 = 1700000000000, t1 = 1700000000200 and a stamp of
            // 1700000000600, the offset is 500 and the round trip 200. Positive means the server's
            // clock is ahead. A missing or unreadable stamp leaves the offset none, but the result
            // is still delivered.
            const auto it = body.find("timestamp");
            if (it != body.end())
                if (auto s = parseServerTimestamp(*it)) result.offsetMs = *s - double(t0 + t1) / 2.0;
        }
        result.rttMs = t1 - t0;
        result.live = outcome.response().status == 200;
        done(result);
    });
}

ServerTimeSync::ServerTimeSync(ProviderContainer& container, ServerHealthChecker checker, WsRepo* repo,
                               std::function<void()> ensureConnected, QObject* parent)
    : QObject(parent), container_(container), checker_(std::move(checker)), ensureConnected_(std::move(ensureConnected)) {
    if (repo) {
        connect(repo, &WsRepo::pingSample, this, [this](const WsPingSample& sample) {
            // An equal round trip does not replace the stored sample: with 80 stored, 80 is
            // ignored and 60 is taken. Offset and round trip are written as a pair, because the
            // next comparison relies on the stored round trip belonging to the stored offset.
            const auto stored = container_.read(serverRttProvider);
            if (!stored || sample.rttMs < *stored) {
                container_.set(serverTimeOffsetProvider, std::optional<double>(sample.offsetMs));
                container_.set(serverRttProvider, std::optional<qint64>(sample.rttMs));
            }
        });
    }
}

void ServerTimeSync::checkHealth(std::function<void(bool)> done, bool force, std::optional<int> timeLimitMs) {
    syncLog().fine("Calling health check");
    QPointer<ServerTimeSync> self(this);
    checker_.fetch(
        [self, done, force](std::optional<HealthCheckResult> result) {
            // The reply can come after this object is gone; then `done` is not called at all.
            if (!self) return;
            const bool live = result && result->live;
            // Any result counts as reachable, while live also needs status 200. Reachability is
            // set first, so code run by the live change already sees it; the clock sample follows
            // only afterwards.
            self->container_.set(serverReachableProvider, result.has_value());
            self->onServerLiveChanged(live);
            syncLog().fine(QStringLiteral("Health check result live=%1 offset=%2 rtt=%3")
                               .arg(live ? "true" : "false")
                               .arg(result && result->offsetMs ? QString::number(*result->offsetMs) : "null")
                               .arg(result ? QString::number(result->rttMs) : "null"));
            if (result && result->offsetMs) self->onOffsetSample(*result->offsetMs, result->rttMs, force);
            if (done) done(live);
        },
        timeLimitMs);
}

void ServerTimeSync::onOffsetSample(double offsetMs, qint64 rttMs, bool force) {
    const auto stored = container_.read(serverRttProvider);
    // A forced sample is taken even when it is slower, which also resets the mark to beat: with 40
    // stored, a forced 90 goes in, and a later 60 then replaces it.
    if (force || !stored || rttMs < *stored) {
        container_.set(serverTimeOffsetProvider, std::optional<double>(offsetMs));
        container_.set(serverRttProvider, std::optional<qint64>(rttMs));
    }
}

void ServerTimeSync::onServerLiveChanged(bool live) {
    // Only a change of state acts, so repeated live results do not sync or connect again.
    if (live == container_.read(serverLiveProvider)) return;
    container_.set(serverLiveProvider, live);
    if (!live) return;
    if (!container_.read(loginConfirmedProvider)) {
        syncLog().info("Server go live again, retrying sync profile...");
        QPointer<ServerTimeSync> self(this);
        // This catches what is thrown while the sync is being started; a sync that runs and fails
        // reports through its Result instead.
        try {
            container_.read(profileSyncProvider)->syncProfile([self](Result<Unit> result) {
                if (!self) return;
                if (!result.isOk()) {
                    syncLog().warning("Profile sync failed after server go live: " + result.failure().message);
                    return;
                }
                syncLog().info("Profile sync successful after server go live");
                // Set before connecting, because without a confirmed sign-in the connector's tries
                // ask for a health check.
                self->container_.set(loginConfirmedProvider, true);
                if (self->ensureConnected_) self->ensureConnected_();
            });
        } catch (const std::exception& e) {
            syncLog().warning(QStringLiteral("Profile sync error after server go live: ") + QString::fromUtf8(e.what()));
        }
        return;
    }
    if (ensureConnected_) ensureConnected_();
}

// Here rather than with the other socket entries: only what uses the time sync
// needs the account layer's re-sync entry.
const Provider<ServerTimeSync> serverTimeSyncProvider{"serverTimeSyncProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto client = ref.read(apiClientProvider);
    auto repo = ref.read(wsRepositoryProvider);
    // The checker and the sync get plain pointers and own neither the client nor the repo.
    auto sync = std::make_shared<ServerTimeSync>(
        *container, ServerHealthChecker(client.get()), repo.get(),
        [container] { container->read(wsAutoConnectorProvider)->ensureConnected(); });
    // Without a confirmed sign-in the connector's tries ask for the health
    // check, which re-syncs the profile when the server answers again.
    QPointer<ServerTimeSync> weak(sync.get());
    ref.read(wsAutoConnectorProvider)->setHealthProbe([weak] {
        if (weak) weak->checkHealth();
    });
    return sync;
}};

}  // namespace pelvaro

#include "moc_server_time_sync.cpp"
