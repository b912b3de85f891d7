/*
 * Derives each new game state from the previous one, and wraps the analysis JSON in a shared,
 * read-only object. copyWith picks a starting point, either a fresh state or a copy of this one,
 * lays the given changes over it through the two apply overloads, and runs the clearing switches
 * last. The source state is left untouched.
 */
#include "online/online_game_state.h"

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

// Stands in for a missing object, so value_ is non-null after either constructor and can be
// dereferenced unchecked.
const std::shared_ptr<const Json>& emptyObject() {
    static const auto empty = std::make_shared<const Json>(Json::object());
    return empty;
}

template <class T>
void apply(T& field, const Change<T>& change) {
    if (change) field = *change;
}

// For nullable fields, the more specialised overload wins. Only the outer optional is tested:
// cleared() has a value there, so its inner none is written to the field.
template <class T>
void apply(std::optional<T>& field, const NullableChange<T>& change) {
    if (change) field = *change;
}

}  // namespace

AnalysisBreakdown::AnalysisBreakdown() : value_(emptyObject()) {}

// An array, number or null becomes the empty object, so value() searches an object whatever came
// in.
AnalysisBreakdown::AnalysisBreakdown(const Json& object)
    : value_(object.is_object() ? std::make_shared<const Json>(object) : emptyObject()) {}

Json AnalysisBreakdown::value(const QString& key) const {
    const auto it = value_->find(key.toStdString());
    return it == value_->end() ? Json() : *it;
}

// Copies share one pointer, so they compare equal without walking the JSON.
bool AnalysisBreakdown::operator==(const AnalysisBreakdown& other) const {
    return value_ == other.value_ || *value_ == *other.value_;
}

size_t AnalysisBreakdown::hash() const { return std::hash<Json>()(*value_); }

QString AnalysisBreakdown::toString() const { return QString::fromStdString(value_->dump()); }

OnlineGameState OnlineGameState::copyWith(const Changes& c, const Switches& s) const {
    OnlineGameState next;
    // next starts from the defaults, so extensionsRemaining is 3 again even if c gives 1.
    if (s.reset) {
        next.roomId = roomId;
        next.gameId = gameId;
        next.statusMessage = statusMessage;
        next.errorCode = errorCode;
        apply(next.roomId, c.roomId);
        apply(next.gameId, c.gameId);
        apply(next.statusMessage, c.statusMessage);
        apply(next.errorCode, c.errorCode);
        apply(next.phase, c.phase);
        apply(next.roomConfig, c.roomConfig);
        apply(next.isBlindChess, c.isBlindChess);
    } else {
        // A field added to the state needs its own line below, or a change given for it is
        // silently dropped.
        next = *this;
        apply(next.phase, c.phase);
        apply(next.roomConfig, c.roomConfig);
        apply(next.me, c.me);
        apply(next.opponent, c.opponent);
        apply(next.startFen, c.startFen);
        apply(next.currentFen, c.currentFen);
        apply(next.moveHistory, c.moveHistory);
        apply(next.timeRemaining, c.timeRemaining);
        apply(next.moveTimeRemainingMs, c.moveTimeRemainingMs);
        apply(next.myColor, c.myColor);
        apply(next.isMyTurn, c.isMyTurn);
        apply(next.result, c.result);
        apply(next.roomId, c.roomId);
        apply(next.gameId, c.gameId);
        apply(next.spectatorCount, c.spectatorCount);
        apply(next.hasPendingDrawOffer, c.hasPendingDrawOffer);
        apply(next.hasTakebackRequest, c.hasTakebackRequest);
        apply(next.hasRematchRequest, c.hasRematchRequest);
        apply(next.isWaitingForRematchResponse, c.isWaitingForRematchResponse);
        apply(next.rematchDeclined, c.rematchDeclined);
        apply(next.showMoveTimeWarning, c.showMoveTimeWarning);
        apply(next.isExtensionPending, c.isExtensionPending);
        apply(next.extensionsRemaining, c.extensionsRemaining);
        apply(next.opponentDisconnected, c.opponentDisconnected);
        apply(next.transportType, c.transportType);
        apply(next.connectionState, c.connectionState);
        apply(next.statusMessage, c.statusMessage);
        apply(next.matchReadyAt, c.matchReadyAt);
        apply(next.analysisBreakdown, c.analysisBreakdown);
        apply(next.chatMessages, c.chatMessages);
        apply(next.unreadChatCount, c.unreadChatCount);
        apply(next.isBlindChess, c.isBlindChess);
        apply(next.revealedPieces, c.revealedPieces);
        apply(next.isReconnecting, c.isReconnecting);
        apply(next.networkStatusByUser, c.networkStatusByUser);
        apply(next.opponentForfeitAt, c.opponentForfeitAt);
        apply(next.reconnectDeadlineMs, c.reconnectDeadlineMs);
        apply(next.errorCode, c.errorCode);
    }
    // The switches run after both branches, so they win over given values and over what a reset
    // kept.
    if (s.clearAnalysis) next.analysisBreakdown.reset();
    if (s.clearMessages) {
        next.statusMessage.reset();
        next.errorCode.reset();
    }
    if (s.clearResult) next.result.reset();
    return next;
}

}  // namespace pelvaro
