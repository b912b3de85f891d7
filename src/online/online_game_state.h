#pragma once

// The state of a rated online game as the game page draws it: one immutable
// value, replaced whole on every change. Its containers are Qt's implicitly
// shared ones and the analysis is held behind a shared pointer, so the ten
// copies a second of a running clock copy no moves or messages.

#include "core/enums.h"
#include "core/value_support.h"
#include "online/room_models.h"
#include "online/status_text.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

namespace pelvaro {

PELVARO_ENUM(GamePhase, idle, matching, ready, playing, ended)

// The server's accuracy breakdown of a finished game (an object with at least
// "white" and "black"); copies share the one object.
class AnalysisBreakdown {
public:
    AnalysisBreakdown();
    explicit AnalysisBreakdown(const Json& object);

    const Json& json() const { return *value_; }
    // The value under the key; null when absent.
    Json value(const QString& key) const;

    bool operator==(const AnalysisBreakdown& other) const;
    bool operator!=(const AnalysisBreakdown& other) const { return !(*this == other); }
    size_t hash() const;
    QString toString() const;

private:
    std::shared_ptr<const Json> value_;
};

// A change of one field: none keeps the field.
template <class T>
using Change = std::optional<T>;
// A change of a field that may hold none: none keeps the field, a value
// (which may itself be none) replaces it.
template <class T>
using NullableChange = std::optional<std::optional<T>>;
// The change that sets a nullable field to none.
template <class T>
NullableChange<T> cleared() {
    return NullableChange<T>(std::in_place, std::nullopt);
}

// The fields a copy may change, in the same order; a field left out keeps
// its value, so `state.copyWith({.isMyTurn = true})` changes one field.
struct OnlineGameChanges {
    Change<GamePhase> phase;
    NullableChange<RoomConfig> roomConfig;
    NullableChange<RoomPlayer> me;
    NullableChange<RoomPlayer> opponent;
    NullableChange<QString> startFen;
    NullableChange<QString> currentFen;
    Change<QStringList> moveHistory;
    NullableChange<TimeRemaining> timeRemaining;
    NullableChange<qint64> moveTimeRemainingMs;
    NullableChange<QString> myColor;
    Change<bool> isMyTurn;
    NullableChange<RoomGameResult> result;
    NullableChange<QString> roomId;
    NullableChange<QString> gameId;
    Change<int> spectatorCount;
    Change<bool> hasPendingDrawOffer;
    Change<bool> hasTakebackRequest;
    Change<bool> hasRematchRequest;
    Change<bool> isWaitingForRematchResponse;
    Change<bool> rematchDeclined;
    Change<bool> showMoveTimeWarning;
    Change<bool> isExtensionPending;
    Change<int> extensionsRemaining;
    Change<bool> opponentDisconnected;
    Change<TransportType> transportType;
    Change<TransportConnectionState> connectionState;
    NullableChange<StatusText> statusMessage;
    NullableChange<qint64> matchReadyAt;
    NullableChange<AnalysisBreakdown> analysisBreakdown;
    Change<QList<RoomChatMessage>> chatMessages;
    Change<int> unreadChatCount;
    Change<bool> isBlindChess;
    Change<QMap<QString, QString>> revealedPieces;
    Change<bool> isReconnecting;
    Change<QMap<QString, QString>> networkStatusByUser;
    NullableChange<qint64> opponentForfeitAt;
    NullableChange<qint64> reconnectDeadlineMs;
    NullableChange<QString> errorCode;
};

// The switches of a copy.
struct OnlineGameSwitches {
    bool clearAnalysis = false;  // analysisBreakdown -> none
    bool clearMessages = false;  // statusMessage and errorCode -> none, given values ignored
    // Every field back to its initial value, except roomId, gameId,
    // statusMessage and errorCode (kept unless given) and phase, roomConfig
    // and isBlindChess (the given value, else idle, none, false); every
    // other given value is ignored.
    bool reset = false;
    bool clearResult = false;  // result -> none
};

struct OnlineGameState {
    GamePhase phase = GamePhase::idle;
    std::optional<RoomConfig> roomConfig;
    std::optional<RoomPlayer> me;
    std::optional<RoomPlayer> opponent;
    std::optional<QString> startFen;
    std::optional<QString> currentFen;
    QStringList moveHistory;
    std::optional<TimeRemaining> timeRemaining;
    std::optional<qint64> moveTimeRemainingMs;
    std::optional<QString> myColor;
    bool isMyTurn = false;
    std::optional<RoomGameResult> result;
    std::optional<QString> roomId;  // kept on reset
    std::optional<QString> gameId;  // kept on reset
    int spectatorCount = 0;
    bool hasPendingDrawOffer = false;
    bool hasTakebackRequest = false;
    bool hasRematchRequest = false;
    bool isWaitingForRematchResponse = false;
    bool rematchDeclined = false;
    bool showMoveTimeWarning = false;
    bool isExtensionPending = false;
    int extensionsRemaining = 3;
    bool opponentDisconnected = false;
    TransportType transportType = TransportType::webSocket;
    TransportConnectionState connectionState = TransportConnectionState::disconnected;
    std::optional<StatusText> statusMessage;  // kept on reset
    std::optional<qint64> matchReadyAt;
    std::optional<AnalysisBreakdown> analysisBreakdown;
    QList<RoomChatMessage> chatMessages;
    int unreadChatCount = 0;
    bool isBlindChess = false;
    QMap<QString, QString> revealedPieces;  // move text -> captured hidden piece
    bool isReconnecting = false;
    QMap<QString, QString> networkStatusByUser;  // user id -> "yellow" | "red"
    std::optional<qint64> opponentForfeitAt;
    std::optional<qint64> reconnectDeadlineMs;
    std::optional<QString> errorCode;  // kept on reset

    using Changes = OnlineGameChanges;
    using Switches = OnlineGameSwitches;

    OnlineGameState copyWith(const Changes& changes, const Switches& switches = {}) const;

    PELVARO_VALUE(OnlineGameState, phase, roomConfig, me, opponent, startFen, currentFen, moveHistory, timeRemaining,
                  moveTimeRemainingMs, myColor, isMyTurn, result, roomId, gameId, spectatorCount, hasPendingDrawOffer,
                  hasTakebackRequest, hasRematchRequest, isWaitingForRematchResponse, rematchDeclined,
                  showMoveTimeWarning, isExtensionPending, extensionsRemaining, opponentDisconnected, transportType,
                  connectionState, statusMessage, matchReadyAt, analysisBreakdown, chatMessages, unreadChatCount,
                  isBlindChess, revealedPieces, isReconnecting, networkStatusByUser, opponentForfeitAt,
                  reconnectDeadlineMs, errorCode)
};

}  // namespace pelvaro
