#pragma once

// What the controller's source files share: the helpers of its logging,
// its promises and its mapping of room states. Included by the
// v2_controller*.cpp files only.

#include "online/v2_controller.h"

#include "core/app_localizations.h"
#include "core/local_store.h"
#include "core/structured_logger.h"
#include "services/account_access.h"
#include "services/player_figures.h"
#include "services/app_config_service.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"
#include "services/ws_providers.h"
#include "shell/route_table.h"
#include "shell/router.h"

#include <QPromise>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pelvaro::v2_controller_detail {

inline const QString kPlayingOnline = QStringLiteral("playing_online");
inline const QString kOnlineGamePath = QStringLiteral("/online-game-v2");

inline void log(const QString& line) { consolePrint(QStringLiteral("[V2Controller] ") + line); }
inline void logController(const QString& line) { consolePrint(QStringLiteral("[Controller] ") + line); }

inline QString flag(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString orNull(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }
template <class T>
inline QString numberOrNull(const std::optional<T>& v) {
    return v ? QString::number(*v) : QStringLiteral("null");
}

inline QString describe(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const RoomRequestError& e) {
        return e.message();
    } catch (const RoomReadError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

inline GamePhase phaseOf(RoomStatus status) {
    switch (status) {
    case RoomStatus::finding: return GamePhase::matching;
    case RoomStatus::matchReady: return GamePhase::ready;
    case RoomStatus::playing: return GamePhase::playing;
    case RoomStatus::ended: return GamePhase::ended;
    case RoomStatus::closed: return GamePhase::idle;
    }
    return GamePhase::idle;
}

// Phases that count as an active game (heartbeat pause, disconnect analytics).
inline bool isActive(GamePhase phase) {
    return phase == GamePhase::matching || phase == GamePhase::ready || phase == GamePhase::playing;
}

inline bool isBackground(AppLifecycleState state) {
    return state == AppLifecycleState::paused || state == AppLifecycleState::inactive ||
           state == AppLifecycleState::hidden || state == AppLifecycleState::detached;
}

inline std::optional<QString> textField(const Json& m, const char* key) {
    if (!m.is_object()) return std::nullopt;
    const auto it = m.find(key);
    if (it == m.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The room a raw message is about: its "roomId", else its snapshot's; none
// when it names none.
inline std::optional<QString> roomNamedBy(const Json& m) {
    if (auto id = textField(m, "roomId"); id && !id->isEmpty()) return id;
    if (m.is_object()) {
        const auto it = m.find("snapshot");
        if (it != m.end() && it->is_object())
            if (auto id = textField(*it, "roomId"); id && !id->isEmpty()) return id;
    }
    return std::nullopt;
}

// The ids a stored rating carries. Chess is game type 1 (2 is Xiangqi's, which
// it would overwrite), and a custom time control is stored as blitz, the class
// its rating counts in (its own id would read back as rapid).
inline int storedGameTypeId(GameVariant variant) {
    switch (variant) {
    case GameVariant::xiangqiHide: return 3;
    case GameVariant::chess: return 1;
    case GameVariant::xiangqi: break;
    }
    return 2;
}

inline int storedTimeTypeId(TimeMode mode) { return mode == TimeMode::custom ? 2 : timeModeId(mode); }

template <class T>
QFuture<T> readyFuture(T value) {
    return QtFuture::makeReadyFuture(std::move(value));
}

inline QFuture<void> doneFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

template <class T>
std::shared_ptr<QPromise<T>> startedPromise() {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <class T>
inline void finishWith(const std::shared_ptr<QPromise<T>>& promise, T value) {
    promise->addResult(std::move(value));
    promise->finish();
}

}  // namespace pelvaro::v2_controller_detail

namespace pelvaro {

template <class T, class F>
void V2Controller::whenDone(QFuture<T> future, F&& then) {
    future.then(this, [fn = std::forward<F>(then)](QFuture<T> done) mutable { fn(done); });
}

}  // namespace pelvaro
