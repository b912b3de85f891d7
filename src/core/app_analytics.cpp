/*
 * Turns things that happen in the app into named analytics events with JSON parameters and hands
 * them to an optional backend. The event methods build their parameters and pass them to logEvent,
 * which clips long strings and keeps the backend's exceptions from the caller. setUserId and
 * setUserProperty go to the backend directly under the same kind of guard. Without a backend
 * nothing is sent. logGameStart is the one that also reads and writes the local store.
 */
#include "core/app_analytics.h"

#include "core/local_store.h"
#include "core/structured_logger.h"

#include <cmath>

namespace pelvaro {

// Returns a copy in which string values have at most 100 UTF-16 units; a string of 100 passes
// unchanged, one of 101 loses its last unit. Only top-level strings are measured: numbers, nested
// objects and arrays are copied as they are. Input that is not an object gives an empty object.
Json AppAnalytics::clipParameters(const Json& parameters) {
    Json out = Json::object();
    if (!parameters.is_object()) return out;
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        if (it->is_string()) {
            const QString text = QString::fromStdString(it->get<std::string>());
            out[it.key()] = text.size() > 100 ? text.left(100).toStdString() : it->get<std::string>();
        } else {
            out[it.key()] = *it;
        }
    }
    return out;
}

void AppAnalytics::logEvent(const QString& name, const Json& parameters) const {
    if (!backend_) return;
    try {
        // Clipping happens inside the try, so an exception from it is printed and dropped like one
        // from the backend.
        backend_->logEvent(name, clipParameters(parameters));
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("[AppAnalytics] event ") + name + QStringLiteral(" failed: ") +
                     QString::fromUtf8(e.what()));
    } catch (...) {
        consolePrint(QStringLiteral("[AppAnalytics] event ") + name + QStringLiteral(" failed"));
    }
}

void AppAnalytics::logMaxRamUsage(int megabytes, const QString& screenName) const {
    logEvent(QStringLiteral("max_ram_usage"), {{"max_rss_mb", megabytes}, {"screen_name", screenName.toStdString()}});
}

void AppAnalytics::logFpsStats(double average, double minimum) const {
    logEvent(QStringLiteral("app_fps_stats"), {{"avg_fps", average}, {"min_fps", minimum}});
}

void AppAnalytics::logOnboardingStepReached(const QString& step) const {
    logEvent(QStringLiteral("onboarding_step_reached"), {{"step", step.toStdString()}});
}

// An empty title or category is replaced by a fixed word, so both parameters always carry text.
// The id is sent as a decimal string, not as a number.
void AppAnalytics::logViewBook(qint64 bookId, const QString& title, const QString& category) const {
    logEvent(QStringLiteral("view_book"),
             {{"book_id", QString::number(bookId).toStdString()},
              {"title", (title.isEmpty() ? QStringLiteral("Untitled") : title).toStdString()},
              {"category", (category.isEmpty() ? QStringLiteral("general") : category).toStdString()}});
}

void AppAnalytics::logViewCollection(const QString& collectionId, const QString& name) const {
    logEvent(QStringLiteral("view_collection"),
             {{"collection_id", collectionId.toStdString()}, {"name", name.toStdString()}});
}

void AppAnalytics::logProfileChangeAvatar() const { logEvent(QStringLiteral("profile_change_avatar")); }

void AppAnalytics::logProfileChangeName() const { logEvent(QStringLiteral("profile_change_name")); }

void AppAnalytics::logUpgradeGuestToOfficial() const {
    logEvent(QStringLiteral("upgrade_guest_to_official"), {{"method", "email"}});
}

void AppAnalytics::logFirstOpenDuration(qint64 milliseconds) const {
    logEvent(QStringLiteral("first_open_duration"), {{"duration_ms", milliseconds}});
}

void AppAnalytics::logStartupMilestone(const QString& sessionId, const QString& step, const QString& status,
                                       qint64 elapsedMs, const std::optional<QString>& detail) const {
    Json parameters{{"startup_session_id", sessionId.toStdString()},
                    {"step", step.toStdString()},
                    {"status", status.toStdString()},
                    {"elapsed_ms", elapsedMs}};
    // The key is left out when there is no detail; a detail that is present but empty is still
    // sent as an empty string.
    if (detail) parameters["detail"] = detail->toStdString();
    logEvent(QStringLiteral("startup_milestone"), parameters);
}

// Passes an empty optional on to the backend unchanged. Failures are printed without the id.
void AppAnalytics::setUserId(const std::optional<QString>& userId) const {
    if (!backend_) return;
    try {
        backend_->setUserId(userId);
    } catch (...) {
        consolePrint(QStringLiteral("[AppAnalytics] setUserId failed"));
    }
}

void AppAnalytics::setUserProperty(const QString& name, const std::optional<QString>& value) const {
    if (!backend_) return;
    try {
        backend_->setUserProperty(name, value);
    } catch (...) {
        consolePrint(QStringLiteral("[AppAnalytics] setUserProperty ") + name + QStringLiteral(" failed"));
    }
}

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

// The type depends on the base time alone, with the limit itself on the fast side: 180000 ms is
// sent as "fast", 180001 ms as "normal".
void AppAnalytics::logFindMatch(bool hiddenPieces, qint64 baseTimeMs) const {
    logEvent(QStringLiteral("find_match"),
             {{"mode", hiddenPieces ? "blind" : "standard"}, {"type", baseTimeMs > 180000 ? "normal" : "fast"}});
}

void AppAnalytics::logMatchmakingSuccess(qint64 waitingSeconds) const {
    logEvent(QStringLiteral("matchmaking_success"), {{"waiting_time", waitingSeconds}});
}

void AppAnalytics::logMatchingFailure(const QString& error, qint64 durationSeconds) const {
    logEvent(QStringLiteral("online_matching_failure"),
             {{"error", utf8(error.isEmpty() ? QStringLiteral("Unknown") : error)}, {"duration", durationSeconds}});
}

void AppAnalytics::logCancelFindMatch(qint64 durationSeconds) const {
    logEvent(QStringLiteral("cancel_find_match"), {{"duration", durationSeconds}});
}

// Sends game_start on every call, then tries to send the time from first open to this game. The
// second part needs a store and a positive first_open_time; otherwise the method ends after the
// first event.
void AppAnalytics::logGameStart(LocalStore* store, qint64 nowMs) const {
    logEvent(QStringLiteral("game_start"), {{"mode", "online"}, {"type", "v2"}});
    if (!store) return;
    try {
        const auto firstOpen = store->getInt(QStringLiteral("first_open_time"));
        if (!firstOpen || *firstOpen <= 0) return;
        // Rounded to the nearest minute, halves away from zero: 90000 ms is 1.5 minutes and is
        // sent as 2, while 29000 ms is sent as 0.
        const auto minutes = qint64(std::llround(double(nowMs - *firstOpen) / 60000.0));
        logEvent(QStringLiteral("time_to_first_game"), {{"duration_minutes", minutes}});
        // Overwrites the start time once the duration has been handed to logEvent. The value has
        // to be read before this, since the real time is gone afterwards.
        store->setString(QStringLiteral("first_open_time"), QStringLiteral("-1"));
    } catch (...) {
        // Analytics never disturbs the game.
    }
}

void AppAnalytics::logGameFinish(const QString& result, int moves) const {
    logEvent(QStringLiteral("game_finish"), {{"result", utf8(result)}, {"moves", moves}});
}

void AppAnalytics::logGameQuit(int turnCount, qint64 lastLatencyMs) const {
    logEvent(QStringLiteral("game_quit"), {{"turn_count", turnCount}, {"last_latency", lastLatencyMs}});
}

// Only an empty network type gets a substitute; the lifecycle and phase are sent as given, even
// when empty. The disconnect type and retry flag are the same for every call.
void AppAnalytics::logSocketDisconnect(const QString& networkType, const QString& appLifecycle,
                                       const QString& gamePhase) const {
    logEvent(QStringLiteral("socket_disconnect"),
             {{"network_type", utf8(networkType.isEmpty() ? QStringLiteral("connection_lost") : networkType)},
              {"disconnect_type", "unexpected_retrying"},
              {"app_lifecycle", utf8(appLifecycle)},
              {"game_phase", utf8(gamePhase)},
              {"retry_attempted", 1}});
}

void AppAnalytics::logMoveLatencyStats(double average, qint64 maximum, qint64 p90, int total) const {
    logEvent(QStringLiteral("move_latency_stats"),
             {{"avg_latency", average}, {"max_latency", maximum}, {"p90_latency", p90}, {"total_moves", total}});
}

// ---- Studio board recognition ----

void AppAnalytics::logBoardRecogCamera() const { logEvent(QStringLiteral("board_recog_camera")); }

void AppAnalytics::logBoardRecogImage() const { logEvent(QStringLiteral("board_recog_image")); }

void AppAnalytics::logViewSystemStats(const QString& statsType) const {
    logEvent(QStringLiteral("view_system_stats"), Json{{"stats_type", statsType.toStdString()}});
}

// ---- Engine analysis ----

void AppAnalytics::logUseAnalysis(const QString& mode) const {
    logEvent(QStringLiteral("use_analysis"), Json{{"mode", mode.toStdString()}});
}

}  // namespace pelvaro
