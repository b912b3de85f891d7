/*
 * Drives a two-player game from move to result. A move enters through onBoardMove, where the board
 * judges it; the clock, the sound, the log and the check for an end follow, then changed() goes
 * out. An ending found on the board and a clock timeout both arrive in endGame, which locks the
 * game and starts the timer behind resultDue. restart leaves the clock stopped, so
 * applyTimeControl has to follow before time runs again. The two subclasses supply the starting
 * clock, the rule set and the conversion of records into rows.
 */
#include "local_play/offline/two_player_state.h"

#include "core/container_scope.h"
#include "core/structured_logger.h"

namespace pelvaro {

QList<MoveHistoryEntry> offlineMoveEntries(const QList<MoveRecord>& history) {
    QList<MoveHistoryEntry> rows;
    rows.reserve(history.size());
    for (int i = 0; i < history.size(); ++i) {
        const MoveRecord& r = history.at(i);
        MoveHistoryEntry e;
        e.notation = r.notation;
        e.fen = r.fenAfter;
        // The number comes from the place in the list alone, whichever side moved.
        e.moveNumber = moveNumberForPly(i);
        e.isRed = r.side == Side::red;
        // A record with an unknown pieceType and a revealed type shows the revealed one here,
        // while pieceBeforeMove below stays unknown.
        e.piece = r.revealedType.value_or(r.pieceType);
        e.side = r.side;
        e.wasHidden = r.pieceType == PieceType::unknown;
        e.pieceBeforeMove = r.pieceType;
        e.uci = r.uci;
        rows << e;
    }
    return rows;
}

// Unlike offlineMoveEntries, this ignores revealedType and leaves pieceBeforeMove and uci at their
// defaults.
QList<MoveHistoryEntry> hiddenOfflineMoveEntries(const QList<MoveRecord>& history) {
    QList<MoveHistoryEntry> rows;
    rows.reserve(history.size());
    for (int i = 0; i < history.size(); ++i) {
        const MoveRecord& r = history.at(i);
        MoveHistoryEntry e;
        e.notation = r.notation;
        e.fen = r.fenAfter;
        e.moveNumber = moveNumberForPly(i);
        e.isRed = r.side == Side::red;
        e.piece = r.pieceType;
        e.side = r.side;
        // Our notation marks a face-down mover with "?" after the letter, not
        // a leading "U": the record's own flag keeps the marker showing.
        e.wasHidden = r.wasHidden || r.notation.startsWith(QLatin1Char('U'), Qt::CaseInsensitive);
        rows << e;
    }
    return rows;
}

SoundEffect moveSoundFor(const MoveRecord& record) {
    // Tested from strongest to weakest: a capture whose notation holds "!" sounds as a check, and
    // "#" outranks both.
    if (record.notation.contains(QLatin1Char('#'))) return SoundEffect::gameEnd;
    if (record.notation.contains(QLatin1Char('!'))) return SoundEffect::check;
    if (!record.capturedType) return SoundEffect::move;
    return SoundEffect::capture;
}

SoundEffect resultSoundFor(GameResult winner) {
    switch (winner) {
    case GameResult::whiteWins: return SoundEffect::win;
    case GameResult::blackWins: return SoundEffect::lose;
    // A draw leaves the switch and shares the neutral sound after it.
    case GameResult::draw: break;
    }
    return SoundEffect::gameEnd;
}

// The clock reads its timers from the member hooks_, since the parameter has been moved from by
// then. This relies on hooks_ being declared before clock_.
TwoPlayerGameState::TwoPlayerGameState(std::unique_ptr<BoardState> board, LocalGameClock::Settings clock,
                                       LocalPlayHooks hooks, QString logTag, QString fenLinePrefix, QObject* parent)
    : QObject(parent),
      board_(std::move(board)),
      hooks_(std::move(hooks)),
      clock_(clock, hooks_.timers),
      logTag_(std::move(logTag)),
      fenLinePrefix_(std::move(fenLinePrefix)) {
    resultTimer_.setSingleShot(true);
    connect(&resultTimer_, &QTimer::timeout, this, [this] {
        if (result_) emit resultDue(*result_);
    });
    // Timeouts take the same path as endings on the board, so whichever comes first decides the
    // game.
    connect(&clock_, &LocalGameClock::timedOut, this, [this](const GameOverResult& result) { endGame(result); });
}

TwoPlayerGameState::~TwoPlayerGameState() {
    clock_.stop();
    resultTimer_.stop();
}

// A playSound hook replaces the container's service entirely. Without a hook, a missing container
// means silence; a destroyed context falls back to this object.
void TwoPlayerGameState::playSound(SoundEffect effect) {
    if (hooks_.playSound) {
        hooks_.playSound(effect);
        return;
    }
    if (ProviderContainer* c = containerOf(context_ ? context_.data() : this)) c->read(soundServiceProvider)->play(effect);
}

bool TwoPlayerGameState::onBoardMove(BoardSquare from, BoardSquare to) {
    if (gameOver_) return false;
    if (!board_->tryMoveWithRules(from, to)) return false;
    // Read before the switch, because switchTurnAfterMove is told who has just moved.
    const bool redMoved = clock_.isRedTurn();
    clock_.switchTurnAfterMove(redMoved);
    selected_.reset();
    if (board_->lastMove()) playSound(moveSoundFor(*board_->lastMove()));
    if (board_->isHiddenMode()) logPerspectiveFens();
    // endGame emits changed() itself, so the final move can notify listeners twice.
    if (std::optional<GameOverResult> end = localGameEnd(board_->bridge())) endGame(*end);
    emit changed();
    return true;
}

void TwoPlayerGameState::logPerspectiveFens() {
    consolePrint(logTag_ + QStringLiteral("[FEN][RED] ") + fenLinePrefix_ + board_->perspectiveFen(Side::red));
    consolePrint(logTag_ + QStringLiteral("[FEN][BLACK] ") + fenLinePrefix_ + board_->perspectiveFen(Side::black));
}

// The index is kept as given, without a range check, until a move or restart clears it.
void TwoPlayerGameState::selectMove(int index) {
    selected_ = index;
    emit changed();
}

void TwoPlayerGameState::endGame(const GameOverResult& result) {
    if (gameOver_) return;
    clock_.markGameOver();
    resultTimer_.stop();
    playSound(resultSoundFor(result.winner));
    gameOver_ = true;
    // Stored before the timer starts, as its handler reads result_.
    result_ = result;
    if (hooks_.countGamePlayed) hooks_.countGamePlayed();
    resultTimer_.start(hooks_.resultDelayMs);
    emit changed();
}

void TwoPlayerGameState::restart() {
    // Cancels a result dialog still waiting from the previous game.
    resultTimer_.stop();
    gameOver_ = false;
    result_.reset();
    selected_.reset();
    // The clock waits for the set-up that follows: it starts with the game.
    clock_.stop();
    clock_.resetGameState();
    board_->reset();
    emit boardReset();
    emit changed();
}

void TwoPlayerGameState::applyTimeControl(bool unlimited, qint64 startTimeMs, qint64 incrementMs) {
    clock_.applyTimeControl(unlimited, startTimeMs, incrementMs);
    gameOver_ = false;
    clock_.start();
    emit changed();
}

// The assignment destroys the old board, so references obtained earlier from board() are dead;
// boardReset tells views to fetch it again.
void TwoPlayerGameState::replaceBoard(std::unique_ptr<BoardState> board) {
    board_ = std::move(board);
    emit boardReset();
}

OfflineXiangqiState::OfflineXiangqiState(QString routeFen, LocalPlayHooks hooks, QObject* parent)
    : TwoPlayerGameState(std::make_unique<BoardState>(false), LocalGameClock::Settings{10 * 60 * 1000, 0, false, true},
                         std::move(hooks), QStringLiteral("[OfflineXiangqi]"), QString(), parent),
      routeFen_(routeFen.trimmed()) {
    loadRouteFen();
}

void OfflineXiangqiState::loadRouteFen() {
    if (routeFen_.isEmpty()) return;
    try {
        board().loadFromFen(routeFen_);
    } catch (const FenLoadError&) {
        // A route FEN that does not load leaves the start position.
        return;
    }
    // Reached only after a successful load. The FEN may give Black the move, and onBoardMove takes
    // the mover from the clock, so both must agree.
    clock().setRedTurn(board().isRedToMove());
}

QList<MoveHistoryEntry> OfflineXiangqiState::moveEntries() const { return offlineMoveEntries(board().moveHistory()); }

LocalGameResult OfflineXiangqiState::localResult() const {
    // Before any ending this translates a default GameOverResult, so callers should first know
    // that the game is over.
    const GameOverResult r = lastResult().value_or(GameOverResult{});
    return {outcomeForRed(r.winner), r.reason, std::nullopt, false};
}

void OfflineXiangqiState::applySetup(bool hidden, bool unlimited, qint64 mainTimeMs, qint64 incrementMs) {
    const bool modeChanged = hidden != board().isHiddenMode();
    if (modeChanged) {
        replaceBoard(std::make_unique<BoardState>(hidden));
        loadRouteFen();
        // Needed even after loadRouteFen, which returns early without touching the clock when the
        // FEN is empty or refused.
        clock().setRedTurn(board().isRedToMove());
    }
    applyTimeControl(unlimited, mainTimeMs, incrementMs);
}

HiddenOfflineState::HiddenOfflineState(LocalPlayHooks hooks, QObject* parent)
    : TwoPlayerGameState(std::make_unique<BoardState>(true), LocalGameClock::Settings{5 * 60 * 1000, 3000, false, false},
                         std::move(hooks), QStringLiteral("[HiddenOffline]"), QStringLiteral("position fen "),
                         parent) {}

QList<MoveHistoryEntry> HiddenOfflineState::moveEntries() const {
    return hiddenOfflineMoveEntries(board().moveHistory());
}

QString HiddenOfflineState::timeControlLabel() const {
    if (clock().isUnlimited()) return QStringLiteral("∞");
    // Integer division drops remainders: 300000 ms and 3000 ms give "5|3", and a 90 s start shows
    // as 1.
    return QString::number(clock().startTimeMs() / 60000) + QLatin1Char('|') +
           QString::number(clock().incrementMs() / 1000);
}

}  // namespace pelvaro

#include "moc_two_player_state.cpp"
