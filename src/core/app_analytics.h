#pragma once

// The analytics service: one operation per event, each doing nothing when no
// analytics backend is available and never failing into its caller.

#include "core/analytics_startup.h"
#include "core/json_reader.h"
#include "core/provider_container.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Recorded events keep their parameters by value, and logEvent defaults them.
#include <nlohmann/json.hpp>

namespace pelvaro {

class LocalStore;

// Where events go (the analytics SDK when there is one). May throw on names or
// parameters it rejects.
class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual void logEvent(const QString& name, const Json& parameters) = 0;
    virtual void setUserId(const std::optional<QString>& userId) { (void)userId; }
    virtual void setUserProperty(const QString& name, const std::optional<QString>& value) {
        (void)name;
        (void)value;
    }
};

// Keeps what it is given (tests and the developer pages).
class RecordingAnalyticsBackend : public AnalyticsBackend {
public:
    struct Event {
        QString name;
        Json parameters;
    };
    void logEvent(const QString& name, const Json& parameters) override { events.push_back({name, parameters}); }
    void setUserId(const std::optional<QString>& id) override { userId = id; }
    void setUserProperty(const QString& name, const std::optional<QString>& value) override {
        userProperties.emplace_back(name, value);
    }
    std::vector<Event> events;
    std::optional<QString> userId;
    std::vector<std::pair<QString, std::optional<QString>>> userProperties;
};

class AppAnalytics {
public:
    explicit AppAnalytics(std::shared_ptr<AnalyticsBackend> backend = {}) : backend_(std::move(backend)) {}

    bool isAvailable() const { return backend_ != nullptr; }
    AnalyticsBackend* backend() const { return backend_.get(); }

    // Sends an event; text parameters are cut to 100 characters; errors are swallowed.
    void logEvent(const QString& name, const Json& parameters = Json::object()) const;

    // "max_ram_usage" {"max_rss_mb", "screen_name"}.
    void logMaxRamUsage(int megabytes, const QString& screenName) const;
    // "app_fps_stats" {"avg_fps", "min_fps"}.
    void logFpsStats(double average, double minimum) const;
    // "onboarding_step_reached" {"step"}.
    void logOnboardingStepReached(const QString& step) const;
    // "view_book" {"book_id", "title" ("Untitled" when empty), "category" ("general" when empty)}.
    void logViewBook(qint64 bookId, const QString& title, const QString& category) const;
    // "view_collection" {"collection_id", "name"}.
    void logViewCollection(const QString& collectionId, const QString& name) const;
    // "profile_change_avatar", "profile_change_name": no parameters.
    void logProfileChangeAvatar() const;
    void logProfileChangeName() const;
    // "upgrade_guest_to_official" {"method": "email"}.
    void logUpgradeGuestToOfficial() const;

    // "first_open_duration" {"duration_ms"}.
    void logFirstOpenDuration(qint64 milliseconds) const;
    // "startup_milestone" {"startup_session_id", "step", "status", "elapsed_ms", "detail" when present}.
    void logStartupMilestone(const QString& sessionId, const QString& step, const QString& status, qint64 elapsedMs,
                             const std::optional<QString>& detail = std::nullopt) const;
    // The signed-in user's id and properties; errors are swallowed.
    void setUserId(const std::optional<QString>& userId) const;
    void setUserProperty(const QString& name, const std::optional<QString>& value) const;

    // ---- Online play ----
    // "find_match" {"mode": "standard" | "blind", "type": "normal" above 180,000 ms, else "fast"}.
    void logFindMatch(bool hiddenPieces, qint64 baseTimeMs) const;
    // "matchmaking_success" {"waiting_time"} in whole seconds.
    void logMatchmakingSuccess(qint64 waitingSeconds) const;
    // "online_matching_failure" {"error", "duration"}; an empty error is "Unknown".
    void logMatchingFailure(const QString& error, qint64 durationSeconds) const;
    // "cancel_find_match" {"duration"}.
    void logCancelFindMatch(qint64 durationSeconds) const;
    // "game_start" {"mode": "online", "type": "v2"}, then, once per
    // installation, "time_to_first_game" {"duration_minutes"} from the first
    // open time in the store (written "-1" afterwards). The store part runs
    // without a backend too.
    void logGameStart(LocalStore* store, qint64 nowMs) const;
    // "game_finish" {"result", "moves"}.
    void logGameFinish(const QString& result, int moves) const;
    // "game_quit" {"turn_count", "last_latency"}.
    void logGameQuit(int turnCount, qint64 lastLatencyMs) const;
    // "socket_disconnect" {"network_type", "disconnect_type": "unexpected_retrying",
    // "app_lifecycle", "game_phase", "retry_attempted": 1}.
    void logSocketDisconnect(const QString& networkType, const QString& appLifecycle, const QString& gamePhase) const;
    // "move_latency_stats" {"avg_latency", "max_latency", "p90_latency", "total_moves"}.
    void logMoveLatencyStats(double average, qint64 maximum, qint64 p90, int total) const;

    // ---- Studio board recognition ----
    // "board_recog_camera", "board_recog_image": no parameters.
    void logBoardRecogCamera() const;
    void logBoardRecogImage() const;

    // ---- Statistics ----
    // "view_system_stats" {"stats_type"}.
    void logViewSystemStats(const QString& statsType) const;

    // ---- Engine analysis ----
    // "use_analysis" {"mode"} ("ws": the server's engine).
    void logUseAnalysis(const QString& mode) const;

    static Json clipParameters(const Json& parameters);

private:
    std::shared_ptr<AnalyticsBackend> backend_;
};

// The one AppAnalytics, rebuilt when the analytics start-up becomes ready. No
// SDK is linked here, so it has no backend unless start-up or a test gives one.
inline const Provider<AppAnalytics> analyticsProvider{"analyticsProvider", [](Ref& ref) {
                                                          (void)ref.watch(firebaseReadyProvider);
                                                          return std::make_shared<AppAnalytics>();
                                                      }};

}  // namespace pelvaro
