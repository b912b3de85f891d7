/*
 * Follows one game as a spectator and holds what a view needs to draw it: boards, move rows,
 * clocks, result and chat. A join runs from _joinRoom, through connectAttempt when there is no
 * usable socket, to attachAndSpectate and onJoined, which applies the snapshot and then subscribes
 * to the room's streams. When the room refuses and a game id is known, the stored record is
 * fetched and replayed instead. full_ plays the moves and yields the rows, while display_ holds
 * the position on show and may be loaded with another one. Waiting callbacks compare their
 * generation with generation_, so those of an earlier join drop out.
 */
#include "online/spectator/spectator_game_state.h"

#include "services/result.h"

#include "core/app_localizations.h"
#include "core/structured_logger.h"
#include "online/live/spectator_api_service.h"
#include "online/online_clock.h"
#include "online/ws_transport.h"
#include "services/access_token_source.h"
#include "services/ws_repo.h"

#include <QFuture>

namespace pelvaro {

namespace {

void log(const QString& line) { consolePrint(QStringLiteral("[SpectatorGameScreen] ") + line); }

// Takes the side to move from the second FEN field. Anything but "b", a missing field included,
// counts as "w".
QString sideOfFen(const QString& fen) {
    const QStringList fields = fen.split(u' ', Qt::SkipEmptyParts);
    return fields.size() >= 2 && fields[1] == QLatin1String("b") ? QStringLiteral("b") : QStringLiteral("w");
}

BoardSquare squareOf(const QString& text) { return parseAlgebraicSquare(text.toStdString()); }

}  // namespace

// Whole seconds are cut, not rounded: 65400 ms gives 1 minute and 5400 / 1000 = 5 seconds, so
// "1:05", and 999 ms still reads "0:00". Minutes are not folded into hours, so 3600000 ms reads
// "60:00".
QString spectatorClockText(qint64 ms) {
    if (ms < 1) return QStringLiteral("0:00");
    const qint64 minutes = ms / 60000;
    const qint64 seconds = (ms % 60000) / 1000;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString SpectatorGameScreenState::noSocketText() {
    return /*% "Cannot reach the server (WebSocket connection lost) - please try again later." */ qtTrId("online_cannot_reach_server_websocket_connection");
}

QString SpectatorGameScreenState::noRecordText() {
    return /*% "The game was not found or has not finished" */ qtTrId("online_game_was_not_found_or");
}

SpectatorGameScreenState::SpectatorGameScreenState(QString roomId, std::optional<QString> gameId, Deps deps,
                                                   QObject* parent)
    : QObject(parent), roomId_(std::move(roomId)), gameId_(std::move(gameId)), deps_(std::move(deps)) {
    // Both boards must exist from the start, because _applySnapshot asks them for their mode
    // before it builds any.
    freshBoards();
}

SpectatorGameScreenState::~SpectatorGameScreenState() {
    *alive_ = false;
    // The tick and autoplay callbacks capture a bare this without a lifetime check, so their
    // timers have to be cancelled before the object goes.
    stopClock();
    stopAutoplay();
    if (waitTimer_) deps_.clock->cancel(std::exchange(waitTimer_, 0));
    releaseTransport();
}

// Signals are cut first, so nothing the transport emits while leaving reaches this state. An
// exception from leaving is swallowed so that dispose and reset still run. Afterwards transport_
// is null, and a second call returns early.
void SpectatorGameScreenState::releaseTransport() {
    for (const auto& c : std::as_const(subscriptions_)) disconnect(c);
    subscriptions_.clear();
    if (!transport_) return;
    try {
        transport_->leaveRoom();
        transport_->disconnectFromGame();
    } catch (const std::exception&) {
    }
    transport_->dispose();
    transport_.reset();
}

void SpectatorGameScreenState::freshBoards() {
    // The mode is handed over at construction, so hidden_ must be set before this call. Positions
    // and history of the old boards are lost.
    display_ = std::make_unique<BoardState>(hidden_, false);
    full_ = std::make_unique<BoardState>(hidden_, false);
}

void SpectatorGameScreenState::fail(const QString& message) {
    loading_ = false;
    error_ = message;
    redraw();
}

// ---- Joining ---------------------------------------------------------------

void SpectatorGameScreenState::_joinRoom() {
    // A new number makes every callback of an earlier join stale. If a token request of join 3
    // answers after a retry has made this 4, it sees 3 != 4 and returns without touching the new
    // join.
    const int gen = ++generation_;
    if (waitTimer_) deps_.clock->cancel(std::exchange(waitTimer_, 0));
    loading_ = true;
    error_.reset();
    roomEnded_ = false;
    redraw();
    // A retry starts over with a transport of its own.
    releaseTransport();
    live_ = false;
    try {
        transport_ = std::make_unique<WsTransport>(*deps_.repo, deps_.clock);
        myUserId_ = deps_.currentUserId ? deps_.currentUserId() : QString();
        transport_->setMyUserId(myUserId_);
        // With a session hook the test is isWelcomed, not merely an open socket. If the hook
        // reports that the session did not come back, the join falls through to its own connection
        // attempts.
        if (deps_.whenSessionReady) {
            // A join asked while the session comes back (the silent sign-in
            // after the server forgot it) waits for it, then spectates.
            if (deps_.repo->isWelcomed()) return attachAndSpectate(gen);
            std::weak_ptr<bool> alive = alive_;
            return deps_.whenSessionReady(this, [this, alive, gen](bool ready) {
                if (alive.expired() || gen != generation_) return;
                if (ready) return attachAndSpectate(gen);
                connectAttempt(gen, 1);
            });
        }
        if (deps_.repo->isConnected()) return attachAndSpectate(gen);
    } catch (const std::exception& e) {
        return fail(failureMessage(FailureKind::Network));
    }
    connectAttempt(gen, 1);
}

// Tries at most twice. No token source, an empty token, an exception from connect and a socket
// still closed after the wait all end in failed(). On attempt 1 that schedules attempt 2 after
// kRetryWaitMs, and on attempt 2 it shows noSocketText.
void SpectatorGameScreenState::connectAttempt(int gen, int attempt) {
    std::weak_ptr<bool> alive = alive_;
    auto failed = [this, alive, gen, attempt] {
        if (alive.expired() || gen != generation_) return;
        if (attempt >= 2) return fail(noSocketText());
        waitTimer_ = deps_.clock->schedule(kRetryWaitMs, [this, alive, gen] {
            if (alive.expired() || gen != generation_) return;
            // The timer has fired, so its id is cleared before going on. The retry wait and the
            // connect wait share waitTimer_, and a non-zero value means that one of them is still
            // pending.
            waitTimer_ = 0;
            connectAttempt(gen, 2);
        });
    };
    if (!deps_.tokens) return failed();
    deps_.tokens->getAccessToken([this, alive, gen, failed](std::optional<QString> token) {
        if (alive.expired() || gen != generation_) return;
        if (!token || token->isEmpty()) return failed();
        try {
            deps_.repo->connect(*token);
        } catch (const std::exception& e) {
            log(QStringLiteral("WS manual connect failed: ") + QString::fromUtf8(e.what()));
            return failed();
        }
        // The outcome of connect is not awaited but looked at once, after kConnectWaitMs, so even
        // a quick connection takes that long to be noticed.
        waitTimer_ = deps_.clock->schedule(kConnectWaitMs, [this, alive, gen, failed] {
            if (alive.expired() || gen != generation_) return;
            waitTimer_ = 0;
            if (deps_.repo->isConnected()) return attachAndSpectate(gen);
            failed();
        });
    });
}

void SpectatorGameScreenState::attachAndSpectate(int gen) {
    try {
        transport_->attach();
        std::weak_ptr<bool> alive = alive_;
        // Passing this as context ties the continuation to this object and its thread. The
        // generation check is still needed, since a retry keeps the object but replaces the
        // transport.
        transport_->spectate(roomId_).then(this, [this, alive, gen](const JoinRoomResult& result) {
            if (alive.expired() || gen != generation_) return;
            onJoined(gen, result);
        });
    } catch (const std::exception& e) {
        fail(failureMessage(FailureKind::Network));
    }
}

// The order of the refusal cases matters. A known game id wins over any reason and loads the
// record, then come the time-out and the vanished room, and only what remains is shown with the
// server's own words.
void SpectatorGameScreenState::onJoined(int, const JoinRoomResult& result) {
    try {
        if (!result.ok) {
            if (gameId_ && !gameId_->isEmpty()) return _loadFinishedGame(*gameId_);
            // The server's refusal is written for the player; the transport's own time-out is not.
            const QString message = result.message.value_or(QString());
            if (message == QLatin1String("Request timeout")) return fail(appText(QStringLiteral("failure_timeout")));
            // A game that ended a moment ago: its room is gone, which is no failure.
            if (result.role == RoomRole::roomNotFound || message == QLatin1String("Room not found")) {
                loading_ = false;
                roomEnded_ = true;
                log(QStringLiteral("The room has ended: ") + roomId_);
                emit roomEnded();
                return redraw();
            }
            // The prefix, then the server's reason.
            const QString prefix = /*% "Could not join the game as a spectator" */ qtTrId("online_could_not_join_game_as");
            return fail(message.isEmpty() ? prefix : prefix + QStringLiteral(": ") + message);
        }
        // The snapshot goes in before the subscription, so live moves are appended to a list that
        // is already rebuilt. live_ comes after both, because the connection handler ignores state
        // changes until it is set.
        if (result.snapshot) _applySnapshot(*result.snapshot);
        _subscribe();
        live_ = true;
        loading_ = false;
        error_.reset();
        redraw();
    } catch (const std::exception& e) {
        fail(failureMessage(FailureKind::Network));
    }
}

void SpectatorGameScreenState::_subscribe() {
    // Every connection is kept in subscriptions_ so that releaseTransport can cut it before the
    // transport is torn down.
    auto* t = transport_.get();
    subscriptions_ << connect(t, &WsTransport::moveStream, this, &SpectatorGameScreenState::_onMoveBroadcast);
    subscriptions_ << connect(t, &WsTransport::gameResultStream, this, [this](const RoomGameResult& r) {
        stopClock();
        result_ = r;
        redraw();
    });
    subscriptions_ << connect(t, &WsTransport::spectatorCountStream, this, [this](int n) {
        spectators_ = n;
        redraw();
    });
    subscriptions_ << connect(t, &WsTransport::roomStateStream, this, [this](const RoomStateUpdate& u) {
        if (u.status == RoomStatus::ended || u.status == RoomStatus::closed) stopClock();
    });
    subscriptions_ << connect(t, &WsTransport::snapshotStream, this, [this](const RoomSnapshot& s) {
        _applySnapshot(s);
        redraw();
    });
    subscriptions_ << connect(t, &WsTransport::chatStream, this, [this](const RoomChatMessage& m) {
        chat_ << m;
        // Tab 1 is the chat, so a message counts as unread only while another tab is open.
        // setCurrentTab(1) clears the count.
        if (tab_ != 1) ++unread_;
        redraw();
        emit chatAppended();
    });
    // The room forgets a spectator whose socket dropped: join again once the socket is back.
    subscriptions_ << connect(t, &WsTransport::connectionStateStream, this, [this](TransportConnectionState s) {
        if (!live_) return;
        if (s != TransportConnectionState::connected) {
            droppedSinceLive_ = true;
            return;
        }
        // Reading and clearing the flag together gives one rejoin per drop, however many
        // intermediate states were reported. A connected state with no drop before it does
        // nothing.
        if (std::exchange(droppedSinceLive_, false)) catchUp(true);
    });
}

void SpectatorGameScreenState::catchUp(bool rejoin) {
    // While one request is out, further calls return at once, so a run of moves that do not fit
    // asks for a single snapshot.
    if (catchingUp_ || !transport_) return;
    catchingUp_ = true;
    std::weak_ptr<bool> alive = alive_;
    const int gen = generation_;
    auto done = [this, alive, gen](const std::optional<RoomSnapshot>& snapshot) {
        if (alive.expired() || gen != generation_) return;
        catchingUp_ = false;
        if (!snapshot) return;
        _applySnapshot(*snapshot);
        redraw();
    };
    log(rejoin ? QStringLiteral("Rejoining after reconnect") : QStringLiteral("Asking for a snapshot"));
    // After a reconnect the room no longer knows this spectator, so it has to be joined again, and
    // the reply brings the snapshot. With the membership intact, asking for the snapshot is
    // enough. A reply without one leaves the screen as it is.
    if (rejoin) {
        transport_->spectate(roomId_).then(this, [done](const JoinRoomResult& r) {
            done(r.ok ? r.snapshot : std::nullopt);
        });
    } else {
        transport_->requestSnapshot(roomId_).then(this, [done](const std::optional<RoomSnapshot>& s) { done(s); });
    }
}

// ---- Snapshots and moves ---------------------------------------------------

void SpectatorGameScreenState::_applySnapshot(const RoomSnapshot& snapshot) {
    const bool hidden = snapshot.roomConfig.gameType == GameVariant::xiangqiHide;
    // A board cannot take over another mode here, so a change of variant needs new ones. The
    // boards are asked as well as hidden_, so all three agree afterwards.
    if (hidden != hidden_ || hidden != display_->isHiddenMode() || hidden != full_->isHiddenMode()) {
        hidden_ = hidden;
        freshBoards();
    }
    // The colour map decides the seats when it is present, and anything but "White" or "w" goes to
    // black. The two lines after it only fill a seat that is still empty, by list order: first
    // red, second black.
    if (snapshot.players.size() >= 2 && snapshot.playerColors) {
        for (const RoomPlayer& p : snapshot.players) {
            const QString c = snapshot.playerColors->value(p.odId);
            if (c == QLatin1String("White") || c == QLatin1String("w")) red_ = p;
            else black_ = p;
        }
    }
    if (!red_ && !snapshot.players.isEmpty()) red_ = snapshot.players[0];
    if (!black_ && snapshot.players.size() >= 2) black_ = snapshot.players[1];
    spectators_ = snapshot.spectatorCount;
    // A missing or non-positive base time falls back to 300000 ms, five minutes.
    baseMs_ = snapshot.roomConfig.baseTimeMs < 1 ? 300000 : snapshot.roomConfig.baseTimeMs;
    if (snapshot.game) {
        const RoomGame& g = *snapshot.game;
        startFen_ = g.startFen.isEmpty() ? std::nullopt : std::optional<QString>(g.startFen);
        const QString fen = g.currentFen.isEmpty() ? g.startFen : g.currentFen;
        if (!fen.isEmpty()) sideToMove_ = sideOfFen(fen);
        // The wire format says white where this state says red.
        redMs_ = g.timeRemaining.whiteMs;
        blackMs_ = g.timeRemaining.blackMs;
        try {
            _rebuildMoves(g.moveHistoryUCI, fen.isEmpty() ? std::nullopt : std::optional<QString>(fen));
        } catch (const std::exception& e) {
            log(QStringLiteral("Replay snapshot failed: ") + QString::fromUtf8(e.what()) + QStringLiteral("\n"));
            // The move list could not be replayed, so at least the position is put on both boards.
            // If that throws too, the boards stay as they are.
            if (!fen.isEmpty()) {
                try {
                    display_->loadFromFen(fen, true);
                    full_->loadFromFen(fen, true);
                } catch (const std::exception&) {
                }
            }
        }
    }
    // Restarting also resets the time base, so time that passed before the snapshot came is not
    // taken off its fresh values.
    _startClock();
}

std::optional<MoveHistoryEntry> SpectatorGameScreenState::playOn(const QString& uci, int moveNumber,
                                                                 const std::optional<QString>& capturedInfo) {
    // Characters 0-1 and 2-3 are the squares, 4 is the revealed piece and 5 the captured one. A
    // "u" at 5 defers to the last letter of capturedInfo: with "a3a4ru" and info ending in "n",
    // "r" gives the revealed type and "n" the captured one. A plain "a3a4" sets neither.
    const BoardSquare from = squareOf(uci.mid(0, 2));
    const BoardSquare to = squareOf(uci.mid(2, 2));
    std::optional<PieceType> revealed, captured;
    if (uci.size() >= 5) revealed = revealedTypeFromLetter(uci[4].unicode());
    if (capturedInfo && !capturedInfo->isEmpty() && uci.size() >= 6 && uci[5].toLower() == u'u')
        captured = revealedTypeFromLetter(capturedInfo->back().unicode());
    else if (uci.size() >= 6)
        captured = revealedTypeFromLetter(uci[5].unicode());
    // The answer of display_ is ignored. Only full_ decides whether the move fits, and a refusal
    // there returns no row, which the live path takes as a sign of missed events.
    display_->tryMoveWithRules(from, to, revealed, captured);
    if (!full_->tryMoveWithRules(from, to, revealed, captured)) return std::nullopt;
    if (full_->history().isEmpty()) return std::nullopt;
    const MoveRecord& rec = full_->history().last();
    MoveHistoryEntry e;
    e.notation = rec.notation;
    e.fen = full_->fen();
    e.moveNumber = moveNumber;
    e.isRed = rec.side == Side::red;
    e.piece = rec.revealedType.value_or(rec.pieceType);
    e.side = rec.side;
    e.wasHidden = rec.wasHidden;
    e.uci = uci;
    return e;
}

void SpectatorGameScreenState::_rebuildMoves(const QStringList& moves, const std::optional<QString>& currentFen) {
    moves_.clear();
    freshBoards();
    const bool haveFen = currentFen && !currentFen->isEmpty();
    // Replay begins from the start FEN, else from the current FEN, else from the setup of the new
    // boards.
    if (startFen_) {
        display_->loadFromFen(*startFen_, true);
        full_->loadFromFen(*startFen_, true);
    } else if (haveFen) {
        display_->loadFromFen(*currentFen, true);
        full_->loadFromFen(*currentFen, true);
    }
    for (int i = 0; i < moves.size(); ++i) {
        const QString& m = moves[i];
        if (m.size() < 4) continue;
        try {
            // Two half-moves share a number: i = 0 and 1 give 1, i = 2 and 3 give 2. A move that
            // throws is skipped alone, and the rest are still played.
            if (auto row = playOn(m, (i + 2) / 2, std::nullopt)) moves_ << *row;
        } catch (const std::exception& e) {
            log(QStringLiteral("Skip replay move \"") + m + QStringLiteral("\": ") + QString::fromUtf8(e.what()));
        }
    }
    if (!moves.isEmpty()) {
        // The server's position overrides the replayed one, so a skipped move cannot leave the
        // shown board behind. full_ keeps its replayed history.
        if (haveFen) display_->loadFromFen(*currentFen, true);
    } else if (haveFen) {
        display_->loadFromFen(*currentFen, true);
        full_->loadFromFen(*currentFen, true);
    }
    // No row left to point at: the start position.
    if (!moves_.isEmpty()) selected_ = int(moves_.size()) - 1;
    else selected_.reset();
}

void SpectatorGameScreenState::_onMoveBroadcast(const MoveBroadcast& move) {
    const QString& uci = move.uci;
    if (uci.size() < 4) return;
    // The same broadcast again: nothing at all.
    if (!moves_.isEmpty() && moves_.last().uci == uci) return;
    // The squares are parsed only to see whether that throws. A malformed move is thus dropped
    // before the boards, selection or clocks change.
    try {
        squareOf(uci.mid(0, 2));
        squareOf(uci.mid(2, 2));
    } catch (const std::exception& e) {
        log(QStringLiteral("Skip live move \"") + uci + QStringLiteral("\": ") + QString::fromUtf8(e.what()));
        return;
    }
    std::optional<MoveHistoryEntry> row;
    try {
        // The number follows from the rows already there: with four rows it is (4 + 2) / 2 = 3, as
        // in _rebuildMoves.
        row = playOn(uci, (int(moves_.size()) + 2) / 2, move.capturedPieceInfo);
    } catch (const std::exception& e) {
        log(QStringLiteral("Skip live move \"") + uci + QStringLiteral("\": ") + QString::fromUtf8(e.what()));
        return;
    }
    if (row) moves_ << *row;
    else catchUp(false);  // a move that does not fit: events were missed
    sideToMove_ = move.nextToMove == QLatin1String("w") ? QStringLiteral("w") : QStringLiteral("b");
    if (moves_.isEmpty()) selected_.reset();
    else selected_ = int(moves_.size()) - 1;
    if (move.timeRemaining) {
        redMs_ = move.timeRemaining->whiteMs;
        blackMs_ = move.timeRemaining->blackMs;
        // The new times hold from this moment. With the last tick at 10000 and this message at
        // 10700, a tick at 11000 must take off 300 ms, not 1000.
        lastTickMs_ = deps_.clock->nowMs();
    }
    if (deps_.playMoveSound) {
        try {
            deps_.playMoveSound();
        } catch (...) {
        }
    }
    redraw();
}

// ---- Finished games --------------------------------------------------------

void SpectatorGameScreenState::_loadFinishedGame(const QString& gameId) {
    // The record arrives later, so a new join in the meantime makes it stale. An absent record and
    // one that cannot be applied give different messages, and replay_ is set only once the record
    // is in place.
    std::weak_ptr<bool> alive = alive_;
    const int gen = generation_;
    deps_.api->fetchGameDetail(gameId, [this, alive, gen](std::optional<SpectatorGameDetail> detail) {
        if (alive.expired() || gen != generation_) return;
        if (!detail) return fail(noRecordText());
        try {
            _applyFinishedGame(*detail);
        } catch (const std::exception&) {
            return fail(/*% "Could not load the game record" */ qtTrId("online_could_not_load_game_record"));
        }
        loading_ = false;
        replay_ = true;
        releaseTransport();  // a replay follows no room
        redraw();
    });
}

void SpectatorGameScreenState::_applyFinishedGame(const SpectatorGameDetail& d) {
    hidden_ = d.gameTypeId == 3;
    freshBoards();
    auto player = [](const SpectatorGameDetailPlayer& p) {
        RoomPlayer r;
        r.odId = p.userId;
        r.username = p.username;
        r.avatar = p.avatar;
        r.country = p.country;
        r.elo = p.elo;
        return r;
    };
    red_ = player(d.whitePlayer);
    black_ = player(d.blackPlayer);
    if (d.startFen && !d.startFen->isEmpty()) startFen_ = d.startFen;
    _rebuildMoves(d.uciMoves, std::nullopt);
    RoomGameResult r;
    const QString upper = d.result.toUpper();
    // Only the two decisive scores are kept; any other text, empty included, is stored as a draw.
    r.result = upper == QLatin1String("1-0") || upper == QLatin1String("0-1") ? upper : QStringLiteral("1/2-1/2");
    r.reason = parseTerminationReason(d.termination);
    result_ = r;
    // _rebuildMoves leaves the last row selected and the board at the end. A replay opens at the
    // start instead, so the selection is cleared and display_ rebuilt, while the rows keep the
    // FENs that _jumpTo loads.
    selected_.reset();
    display_ = std::make_unique<BoardState>(hidden_, false);
    if (startFen_) display_->loadFromFen(*startFen_, true);
    redMs_ = blackMs_ = 0;
}

// ---- Clock -----------------------------------------------------------------

void SpectatorGameScreenState::_startClock() {
    // Stopping first keeps a single chain of ticks, since each tick schedules the next.
    stopClock();
    lastTickMs_ = deps_.clock->nowMs();
    tickTimer_ = deps_.clock->schedule(kTickMs, [this] { tick(); });
}

void SpectatorGameScreenState::stopClock() {
    if (tickTimer_) deps_.clock->cancel(std::exchange(tickTimer_, 0));
}

void SpectatorGameScreenState::tick() {
    const qint64 now = deps_.clock->nowMs();
    // Takes off the time really elapsed, not the nominal interval, so a late timer does not slow
    // the clock: with 10000 ms left and 1250 ms gone, 8750 remain. Only the side to move loses
    // time, and the value stops at 0.
    const qint64 elapsed = now - lastTickMs_;
    lastTickMs_ = now;
    qint64& ms = sideToMove_ == QLatin1String("w") ? redMs_ : blackMs_;
    ms = qBound<qint64>(qint64(0), ms - elapsed, qint64(99999999));
    tickTimer_ = deps_.clock->schedule(kTickMs, [this] { tick(); });
    redraw();
}

// ---- Selection and replay --------------------------------------------------

void SpectatorGameScreenState::_onMoveSelected(int index) {
    // In a live game a selection only marks the row and the board stays on the current position.
    // In a replay it moves the board.
    if (replay_) return _jumpTo(index);
    selected_ = index;
    redraw();
}

// No index stands for the start position, which has no row of its own. Autoplay stops first, so a
// manual step is not followed by a timed one.
void SpectatorGameScreenState::_jumpTo(std::optional<int> index) {
    stopAutoplay();
    selected_ = index;
    if (!index) {
        display_ = std::make_unique<BoardState>(hidden_, false);
        if (startFen_) display_->loadFromFen(*startFen_, true);
    } else if (*index >= 0 && *index < moves_.size() && moves_[*index].fen) {
        display_->loadFromFen(*moves_[*index].fen, true);
    }
    redraw();
}

void SpectatorGameScreenState::_previous() {
    if (moves_.isEmpty() || !selected_) return;
    // Stepping back from row 0 leads to the start position, and _next goes from there to row 0
    // again.
    _jumpTo(*selected_ == 0 ? std::nullopt : std::optional<int>(*selected_ - 1));
}

void SpectatorGameScreenState::_next() {
    if (moves_.isEmpty()) return;
    if (!selected_) return _jumpTo(0);
    if (*selected_ < moves_.size() - 1) _jumpTo(*selected_ + 1);
}

void SpectatorGameScreenState::_togglePlay() {
    if (autoplayTimer_) {
        stopAutoplay();
        redraw();
        return;
    }
    if (moves_.isEmpty()) return;
    // Play pressed on the last row starts over from the beginning. The first move then follows
    // after kAutoplayMs.
    if (selected_ && *selected_ >= moves_.size() - 1) {
        display_ = std::make_unique<BoardState>(hidden_, false);
        if (startFen_) display_->loadFromFen(*startFen_, true);
        selected_.reset();
    }
    autoplayTimer_ = deps_.clock->schedule(kAutoplayMs, [this] { autoplayTick(); });
    redraw();
}

void SpectatorGameScreenState::autoplayTick() {
    autoplayTimer_ = 0;
    // The start position counts as -1, so the first step lands on row 0. With three moves the
    // steps go 0, 1, 2, and the next tick finds 2 >= 2 and ends with the timer id already 0, which
    // _togglePlay reads as stopped.
    const int at = selected_.value_or(-1);
    if (at >= moves_.size() - 1) return redraw();
    selected_ = at + 1;
    if (moves_[at + 1].fen) display_->loadFromFen(*moves_[at + 1].fen, true);
    autoplayTimer_ = deps_.clock->schedule(kAutoplayMs, [this] { autoplayTick(); });
    redraw();
}

void SpectatorGameScreenState::stopAutoplay() {
    if (autoplayTimer_) deps_.clock->cancel(std::exchange(autoplayTimer_, 0));
}

// ---- Chat ------------------------------------------------------------------

void SpectatorGameScreenState::_sendMessage() {
    const QString text = message_.trimmed();
    if (text.isEmpty() || sending_ || !transport_) return;
    sending_ = true;
    redraw();
    try {
        // This call blocks until the send has finished. The text is cleared only after that, so a
        // send that throws leaves it in message_ for another try.
        transport_->sendChatMessage(text).waitForFinished();
        message_.clear();
    } catch (const std::exception&) {
    }
    sending_ = false;
    redraw();
}

void SpectatorGameScreenState::sendTemplate(const QString& messageText) {
    // Checked before message_ is replaced, so a template cannot overwrite a text that is being
    // sent. Otherwise it takes the place of whatever was typed.
    if (sending_) return;
    message_ = messageText;
    _sendMessage();
}

void SpectatorGameScreenState::setCurrentTab(int tab) {
    tab_ = tab;
    if (tab == 1) unread_ = 0;
    redraw();
}

}  // namespace pelvaro

#include "moc_spectator_game_state.cpp"
