// Snapshots and the room's events turned into the game state.

#include "online/v2_controller_detail.h"

namespace pelvaro {

using namespace v2_controller_detail;

// ---- Snapshots and room events ----------------------------------------------------------------

void V2Controller::_processSnapshot(const RoomSnapshot& snapshot) {
    // Counted ahead of the early return, so a snapshot that cannot be used still counts as a sign
    // of life from the room.
    ++roomHeard_;
    log(QStringLiteral("_processSnapshot called"));
    log(QStringLiteral("_myUserId=") + myUserId_);
    log(QStringLiteral("snapshot.roomId=") + snapshot.roomId);
    log(QStringLiteral("snapshot.status=") + enumName(snapshot.status));
    QStringList players;
    for (const auto& p : snapshot.players) players << p.odId + u'/' + p.username;
    log(QStringLiteral("snapshot.players=[") + players.join(QStringLiteral(", ")) + u']');
    log(QStringLiteral("snapshot.playerColors=") + valueText(snapshot.playerColors));
    // Without my id neither side can be told apart, so the state stays exactly as it was.
    if (myUserId_.isEmpty()) {
        log(QStringLiteral("ERROR: _myUserId is null or empty, returning early"));
        return;
    }
    const OnlineGameState& s = state();
    const std::optional<RoomPlayer> me = snapshot.playerOf(myUserId_);
    const std::optional<RoomPlayer> opponent = snapshot.opponentOf(myUserId_);
    const std::optional<QString> myColor = snapshot.colorOf(myUserId_);
    log(QStringLiteral("me=%1, opponent=%2, myColor=%3")
            .arg(me ? me->username : QStringLiteral("null"), opponent ? opponent->username : QStringLiteral("null"),
                 orNull(myColor)));
    const GamePhase phase = phaseOf(snapshot.status);
    log(QStringLiteral("phase=") + enumName(phase));

    bool isMyTurn = false;
    const auto& game = snapshot.game;
    if (!game || !myColor) {
        log(QStringLiteral("Could not determine turn: game=%1, myColor=%2")
                .arg(flag(game.has_value()), orNull(myColor)));
    } else if (!game->moveHistoryUCI.isEmpty()) {
        // White moves first, so an odd number of moves means black is next: after three moves
        // (white, black, white) the result is "b". The position string is consulted only while the
        // history is empty.
        const auto count = game->moveHistoryUCI.size();
        const QString next = count % 2 == 1 ? QStringLiteral("b") : QStringLiteral("w");
        isMyTurn = next == *myColor;
        log(QStringLiteral("Turn from history: next=%1, myColor=%2, isMyTurn=%3 (moves=%4)")
                .arg(next, *myColor, flag(isMyTurn))
                .arg(count));
    } else {
        // The second field of a FEN names the side to move, as in "... w ...", and is compared
        // with my colour directly. A string without that field gives false.
        const QStringList parts = game->currentFen.split(u' ');
        isMyTurn = parts.size() >= 2 && parts[1] == *myColor;
        log(QStringLiteral("FEN turn=%1, myColor=%2, isMyTurn=%3")
                .arg(parts.size() >= 2 ? parts[1] : QStringLiteral("null"), *myColor, flag(isMyTurn)));
    }
    // True for the first game and for one with a different id. A snapshot of the same game, as
    // after a reconnect, gives false and keeps what belongs to that game.
    const bool newGame = game && (!s.gameId || *s.gameId != game->gameId);
    // My move in flight is in the server's history (its broadcast and reply
    // were lost with a socket): it is on the board and the clocks run again,
    // whatever its reply does.
    if (game && moveInFlight_ && !moveInFlight_->broadcastAtMs && !isMyTurn && !game->moveHistoryUCI.isEmpty() &&
        game->moveHistoryUCI.last().left(4) == moveInFlight_->uci.left(4)) {
        // Only the first four characters, the from and to squares, have to agree, so a suffix
        // makes no difference: e7e8 matches e7e8q. It must also be the other side's turn, which
        // shows that the move was taken.
        log(QStringLiteral("Move %1 in flight is in the snapshot; counted as acknowledged").arg(moveInFlight_->uci));
        moveInFlight_->broadcastAtMs = clock_->nowMs();
        // Its reply will not come: the room client stops waiting for it.
        if (transport_) {
            // An acknowledgement made up from the snapshot's own ids, so that whoever waits for
            // the move sees it accepted.
            MoveAck taken;
            taken.ok = true;
            taken.roomId = snapshot.roomId;
            taken.gameId = game->gameId;
            transport_->completePending(taken, QStringLiteral("move_"));
        }
    }

    // Fields left unset keep their present values, so a snapshot without a game does not wipe the
    // last position and clocks.
    OnlineGameState::Changes c;
    c.phase = phase;
    c.roomConfig = snapshot.roomConfig;
    if (me) c.me = me->copyWith({.color = myColor});
    if (opponent)
        c.opponent =
            opponent->copyWith({.color = myColor == std::optional<QString>(QStringLiteral("w")) ? QStringLiteral("b")
                                                                                                : QStringLiteral("w")});
    if (game) {
        c.startFen = game->startFen;
        c.currentFen = game->currentFen;
        c.timeRemaining = game->timeRemaining;
    }
    // Unlike the position and the clocks, the history is emptied when the snapshot has no game.
    c.moveHistory = game ? game->moveHistoryUCI : QStringList();
    if (myColor) c.myColor = myColor;
    c.isMyTurn = isMyTurn;
    c.roomId = snapshot.roomId.isEmpty() ? std::nullopt : std::optional<QString>(snapshot.roomId);
    if (game) c.gameId = game->gameId.isEmpty() ? std::nullopt : std::optional<QString>(game->gameId);
    c.spectatorCount = snapshot.spectatorCount;
    // Offers, requests and warnings raised before the snapshot are dropped. One that is made again
    // raises its flag through its own event.
    c.hasPendingDrawOffer = false;
    c.hasTakebackRequest = false;
    c.hasRematchRequest = false;
    c.isWaitingForRematchResponse = false;
    c.rematchDeclined = false;
    c.showMoveTimeWarning = false;
    c.isExtensionPending = false;
    // The snapshot is read for the limit, not for what is left of it, so the move time starts
    // again in full. A limit of zero leaves the stored value alone.
    if (snapshot.roomConfig.moveTimeLimitMs != 0) c.moveTimeRemainingMs = snapshot.roomConfig.moveTimeLimitMs;
    c.isBlindChess = snapshot.roomConfig.gameType == GameVariant::xiangqiHide;
    OnlineGameState::Switches sw;
    // Extensions and revealed pieces belong to one game. They start afresh only for another game,
    // so a reconnect does not hand back extensions already used.
    if (newGame) {
        c.extensionsRemaining = kExtensionsPerGame;
        c.revealedPieces = QMap<QString, QString>();
        sw.clearResult = true;
        sw.clearAnalysis = true;
    }
    // Set before update(), so whatever reacts to the new state already finds the transport
    // pointing at this room, game and colour.
    if (transport_) {
        transport_->setRoomId(snapshot.roomId);
        transport_->setGameId(game ? std::optional<QString>(game->gameId) : std::nullopt);
        transport_->setMyColor(myColor);
        log(QStringLiteral("Transport updated: roomId=%1, gameId=%2, myColor=%3")
                .arg(orNull(transport_->roomId()), orNull(transport_->gameId()), orNull(transport_->myColor())));
    }
    update(c, sw);
    const OnlineGameState& next = state();
    log(QStringLiteral("State updated: phase=%1, isMyTurn=%2, myColor=%3")
            .arg(enumName(next.phase), flag(next.isMyTurn), orNull(next.myColor)));
    // _startClock also sets the tick mark anew, so the times just taken from the server are
    // charged from this moment on.
    if (next.phase == GamePhase::playing)
        _startClock();
    else
        // A room that no longer plays (a game that ended while we were away) runs no clock.
        _stopClock();
}

// Follows the room's status alone. The players, position and history come from snapshots and move
// broadcasts.
void V2Controller::_onRoomStateUpdate(const RoomStateUpdate& roomState) {
    const OnlineGameState& s = state();
    switch (roomState.status) {
    case RoomStatus::finding: update({.phase = GamePhase::matching}); break;
    case RoomStatus::matchReady: {
        // One reading serves both the state and the search duration.
        const qint64 now = clock_->nowMs();
        update({.phase = GamePhase::ready, .matchReadyAt = now});
        // Reset after use, so a repeated matchReady is not counted as a second success. The
        // division drops the rest: 7600 ms is logged as 7 seconds.
        if (matchmakingStartedAt_) {
            analytics_->logMatchmakingSuccess((now - *matchmakingStartedAt_) / 1000);
            matchmakingStartedAt_.reset();
        }
        break;
    }
    case RoomStatus::playing: {
        // The room's snapshot travels with this update and is applied first, so
        // a game this controller has not started yet counts as a first start too.
        const QString game = s.gameId.value_or(QString());
        // Worked out before the phase and startedGameId_ change. A repeated playing update for the
        // same game gives false, which keeps the extension count and avoids a second game start in
        // the analytics.
        const bool firstStart = s.phase != GamePhase::playing || startedGameId_ != game;
        startedGameId_ = game;
        OnlineGameState::Changes c{
            .phase = GamePhase::playing, .showMoveTimeWarning = false, .isExtensionPending = false};
        if (firstStart) {
            c.extensionsRemaining = kExtensionsPerGame;
            // The mark counts moves and knows nothing of games: a 12 left from the last game would
            // suppress a warning at 12 moves in this one.
            lastWarnedMoveCount_.reset();
        }
        if (s.roomConfig && s.roomConfig->moveTimeLimitMs != 0) c.moveTimeRemainingMs = s.roomConfig->moveTimeLimitMs;
        update(c);
        _startClock();
        if (firstStart) {
            LocalStore* store = nullptr;
            // Keeps the store alive during the call below. While the container is closing, the
            // analytics get a null store instead.
            std::shared_ptr<LocalStore> held;
            if (container_ && !container_->isDisposing()) {
                held = container_->read(localStoreProvider);
                store = held.get();
            }
            analytics_->logGameStart(store, clock_->nowMs());
        }
        break;
    }
    case RoomStatus::ended:
        _stopClock();
        update({.phase = GamePhase::ended});
        break;
    case RoomStatus::closed:
        _stopClock();
        // With the room id gone, _onRawMessage treats resumed and quality messages naming this
        // room as another room's and ignores them.
        update({.phase = GamePhase::idle, .roomId = cleared<QString>(), .gameId = cleared<QString>()});
        break;
    }
}

void V2Controller::_onMoveBroadcast(const MoveBroadcast& move) {
    // A duplicate counts as well, since it too shows that the room is still talking.
    ++roomHeard_;
    const OnlineGameState& s = state();
    // Only the last move is compared, because the same move may rightly occur again later in a
    // game.
    if (!s.moveHistory.isEmpty() && s.moveHistory.last() == move.uci) {
        log(QStringLiteral("Ignoring duplicated move received: ") + move.uci);
        return;
    }
    // The squares alone would not do, as the opponent may play between the same two; that the turn
    // is now not mine shows the move was my own. A time already set is kept, so the first sign of
    // the move counts.
    if (moveInFlight_ && !moveInFlight_->broadcastAtMs && move.uci.left(4) == moveInFlight_->uci.left(4) && s.myColor &&
        move.nextToMove != *s.myColor)
        // My move is on the board: the clocks run again whatever its reply does.
        moveInFlight_->broadcastAtMs = clock_->nowMs();
    QStringList history = s.moveHistory;
    history.append(move.uci);
    QMap<QString, QString> revealed = s.revealedPieces;
    // The length test must come before at(5), which needs a sixth character. The last character of
    // the piece information is stored under the whole move string.
    if (move.capturedPieceInfo && !move.capturedPieceInfo->isEmpty() && move.uci.size() > 5 && move.uci.at(5) == u'u')
        revealed.insert(move.uci, move.capturedPieceInfo->right(1));
    OnlineGameState::Changes c{.moveHistory = history,
                               .isMyTurn = s.myColor && move.nextToMove == *s.myColor,
                               .showMoveTimeWarning = false,
                               .isExtensionPending = false,
                               .revealedPieces = revealed};
    // A broadcast without times leaves the clocks as counted locally.
    if (move.timeRemaining) c.timeRemaining = move.timeRemaining;
    // Each move gives the next player the full move time again.
    if (s.roomConfig && s.roomConfig->moveTimeLimitMs != 0) c.moveTimeRemainingMs = s.roomConfig->moveTimeLimitMs;
    clearMoveFailureMessage(c);
    moveFailureStatus_.reset();
    // The new times count from now. With the old mark, the next tick would also charge the side
    // now to move for time spent before this move arrived.
    lastTickAt_ = clock_->nowMs();
    update(c);
}

void V2Controller::_onGameResult(const RoomGameResult& result) {
    const OnlineGameState& s = state();
    // Both parts are needed: a room status of ended sets the phase without a result, and the
    // result that follows must still be handled. A result that differs from the stored one goes
    // through too.
    if (s.phase == GamePhase::ended && s.result == result) {
        // The same result again (a repeated message): rated once only.
        log(QStringLiteral("Ignoring repeated game result: ") + result.result);
        return;
    }
    // Stopped before the result is stored, so no further tick can run a clock down or report a
    // timeout.
    _stopClock();
    log(QStringLiteral("_onGameResult: %1 - %2").arg(result.result, enumName(result.reason)));
    // The phase and result are stored before the ratings are worked out; _updateEloFromResults
    // then changes the two players in an update of its own.
    update({.phase = GamePhase::ended, .result = result});
    repo_->releasePingProfile(kPlayingOnline);
    analytics_->logGameFinish(result.result, tracker_.moveCount());
    tracker_.logGameStats();
    _updateEloFromResults(result);
    // Every screen's figures of the player follow the server's after the game.
    if (container_ && !container_->isDisposing()) {
        try {
            // A failure here is only logged, as the result and ratings have already been dealt
            // with.
            container_->notifier(playerFiguresProvider).refresh();
        } catch (...) {
            log(QStringLiteral("Failed to refresh the player's figures: ") + describe(std::current_exception()));
        }
    }
}

void V2Controller::_onDrawUpdate(const RoomRequestEvent& event) {
    // The controller's address in hex tells several controllers apart in the log.
    const QString tag = QStringLiteral("[Controller@%1] ").arg(quintptr(this), 0, 16);
    auto say = [&tag](const QString& line) { consolePrint(tag + line); };
    say(QStringLiteral("Draw update: type=%1, fromUserId=%2").arg(orNull(event.type), event.fromUserId));
    const QString type = event.type.value_or(QString());
    if (type == QLatin1String("reject") || type == QLatin1String("accept")) {
        say(QStringLiteral("Draw %1 - clearing pending offer").arg(type));
        // Either answer settles the open offer, whichever player sent it.
        update({.hasPendingDrawOffer = false});
        say(QStringLiteral("notifyListeners called, hasPendingDrawOffer=") + flag(state().hasPendingDrawOffer));
        // The one who offered is told of a refusal; an acceptance ends the game anyway.
        const bool answersMine = drawOffered_ && event.fromUserId != myUserId_;
        // My own answer to the opponent's offer leaves drawOffered_ alone; only an answer from the
        // other side settles mine.
        if (answersMine) drawOffered_ = false;
        // Emitted after the update, so a slot that reads the state sees the offer already gone.
        if (answersMine && type == QLatin1String("reject")) emit drawDeclined();
    } else if (!event.type || type == QLatin1String("request")) {
        // An event without a type counts as a request. My own offer can come back to me and must
        // not ask me to answer it.
        if (event.fromUserId == myUserId_) {
            say(QStringLiteral("Ignoring own draw offer"));
            return;
        }
        say(QStringLiteral("Draw offer received from ") + event.fromUserId);
        update({.hasPendingDrawOffer = true});
        say(QStringLiteral("notifyListeners called, hasPendingDrawOffer=") + flag(state().hasPendingDrawOffer));
    } else {
        say(QStringLiteral("Ignoring non-request draw update"));
    }
}

void V2Controller::_onTakebackRequest(const RoomRequestEvent& event) {
    // My own request can come back as an event and must not prompt me to answer it.
    if (event.fromUserId == myUserId_) {
        logController(QStringLiteral("Ignoring own takeback request"));
        return;
    }
    logController(QStringLiteral("Takeback request received from ") + event.fromUserId);
    update({.hasTakebackRequest = true});
}

void V2Controller::_onNewGameEvent(const RoomRequestEvent& event) {
    const QString type = event.type.value_or(QString());
    if (type == QLatin1String("rematch_accepted")) {
        logController(QStringLiteral("Rematch accepted - reconnecting to ") + orNull(event.gameId));
        // All three flags fall before the new game is joined, so no question or answer from the
        // old game is left on screen.
        update({.hasRematchRequest = false, .isWaitingForRematchResponse = false, .rematchDeclined = false});
        // The event's game id is what the reconnect is given as the room. Without one, the
        // acceptance only clears the flags.
        if (event.gameId && !event.gameId->isEmpty()) reconnectToRoom(*event.gameId);
        return;
    }
    if (type == QLatin1String("rematch_declined")) {
        // Both players can get this event; only the one still waiting for an answer was refused.
        if (!state().isWaitingForRematchResponse) {
            logController(QStringLiteral("Ignoring rematch declined (we are the decliner)"));
            return;
        }
        logController(QStringLiteral("Rematch declined by opponent - showing notification"));
        update({.isWaitingForRematchResponse = false, .rematchDeclined = true});
        return;
    }
    if (event.fromUserId == myUserId_) {
        logController(QStringLiteral("Ignoring own rematch request"));
        return;
    }
    logController(QStringLiteral("Rematch request received from ") + event.fromUserId);
    update({.hasRematchRequest = true});
}

void V2Controller::_onMoveTimeExtensionUpdate(const MoveTimeExtensionUpdate& u) {
    const OnlineGameState& s = state();
    const qint64 limit = s.roomConfig ? s.roomConfig->moveTimeLimitMs : 0;
    std::optional<qint64> moveTime = s.moveTimeRemainingMs;
    // The server's figure is used when it is at least 1, then the limit, then the present value. A
    // report of 0 with a limit of 60000 therefore gives 60000.
    if (u.moveTimeRemainingMs >= 1)
        moveTime = u.moveTimeRemainingMs;
    else if (limit >= 1)
        moveTime = limit;
    const bool mine = u.userId ? *u.userId == myUserId_ : !u.color.isEmpty() && s.myColor == u.color;
    const int extensions = mine && u.extensionsRemaining ? *u.extensionsRemaining : s.extensionsRemaining;
    // Moves the tick mark along, so the new move time is not charged for what passed before it.
    lastTickAt_ = clock_->nowMs();
    update({.moveTimeRemainingMs = moveTime,
            .showMoveTimeWarning = false,
            .isExtensionPending = false,
            .extensionsRemaining = extensions});
}

void V2Controller::_onPlayerConnection(const PlayerConnectionEvent& event) {
    const OnlineGameState& s = state();
    // A report about me is left out. Any other id is taken to be the opponent's without being
    // compared with the stored one.
    if (s.me && event.userId == s.me->odId) return;
    OnlineGameState::Changes c{.opponentDisconnected = !event.connected};
    if (s.opponent) {
        // Changed as a copy and put back through update(), since the state itself is read-only
        // here.
        RoomPlayer opponent = *s.opponent;
        opponent.isDisconnected = !event.connected;
        opponent.forfeitAt = event.connected ? std::nullopt : event.forfeitAt;
        c.opponent = opponent;
    }
    // Kept beside the player's own field, so the deadline is known even when no opponent is
    // stored. A return clears both.
    c.opponentForfeitAt = event.connected ? std::nullopt : event.forfeitAt;
    update(c);
}

void V2Controller::_onChatMessage(const RoomChatMessage& message) {
    log(QStringLiteral("Chat message received Type: %1, Data: %2").arg(message.messageType, orNull(message.dataType)));
    // System messages never reach the chat list: two kinds are turned into connection events and
    // the others are dropped.
    if (message.isSystem()) {
        const QString data = message.dataType.value_or(QString());
        if (data == QLatin1String("reconnect_success")) {
            log(QStringLiteral("Reconnect success detected for ") + message.userId);
            _onPlayerConnection(PlayerConnectionEvent{message.userId, true, std::nullopt});
        } else if (data == QLatin1String("disconnect_countdown")) {
            // The message gives seconds from now, while the state keeps a point in time: 45
            // seconds become the present time plus 45000 ms. A missing figure counts as 60.
            const int remaining = message.remainingSeconds.value_or(60);
            log(QStringLiteral("Disconnect countdown detected for %1, remaining: %2")
                    .arg(message.userId)
                    .arg(remaining));
            _onPlayerConnection(
                PlayerConnectionEvent{message.userId, false, clock_->nowMs() + qint64(remaining) * 1000});
        }
        return;
    }
    const OnlineGameState& s = state();
    QList<RoomChatMessage> messages = s.chatMessages;
    messages.append(message);
    // My own messages join the list but do not add to the unread count.
    update({.chatMessages = messages, .unreadChatCount = s.unreadChatCount + (message.userId == myUserId_ ? 0 : 1)});
}

void V2Controller::_onGameAnalysis(const Json& message) {
    log(QStringLiteral("Game analysis received"));
    QStringList keys;
    if (message.is_object())
        for (auto it = message.begin(); it != message.end(); ++it) keys << QString::fromStdString(it.key());
    log(QStringLiteral("Message keys: ") + keys.join(QStringLiteral(", ")));
    const auto it = message.is_object() ? message.find("breakdown") : message.end();
    // The object test comes first, because the iterator means something only for an object; later
    // uses of it rely on this flag.
    const bool present = message.is_object() && it != message.end();
    log(QStringLiteral("Raw breakdown type: ") +
        (present ? QString::fromLatin1(it->type_name()) : QStringLiteral("null")));
    // A message without a usable breakdown leaves an analysis received earlier in place.
    if (!present || !it->is_object()) {
        log(QStringLiteral("WARNING: breakdown is null or not a Map"));
        return;
    }
    const AnalysisBreakdown breakdown(*it);
    log(QStringLiteral("Analysis breakdown: white=%1, black=%2")
            .arg(QString::fromStdString(breakdown.value(QStringLiteral("white")).dump()),
                 QString::fromStdString(breakdown.value(QStringLiteral("black")).dump())));
    update({.analysisBreakdown = breakdown});
}

void V2Controller::_onSpectatorCount(int count) { update({.spectatorCount = count}); }

}  // namespace pelvaro
