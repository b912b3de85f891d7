/*
 * Runs a game on the Studio's board, with either side played by a person or the engine. The page
 * owns the visible board, while game_ holds a separate rules object that is loaded from a FEN and
 * judges the end of the game. Starting, resuming, undoing and restarting change the board first,
 * then bring game_ in line, emit changed(), and where a move may be due ask engine_ for one.
 * generation_ goes up whenever the position is replaced, taken back or left, so a number
 * remembered earlier no longer matches.
 */
#include "local_play/studio/studio_play.h"

#include "core/provider_container.h"
#include "core/structured_logger.h"
#include "local_play/studio/xiangqi_create.h"
#include "rules/board_state.h"
#include "rules/fen_text.h"
#include "rules/position.h"
#include "services/engine_tasks.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"

#include <QWidget>

namespace pelvaro {

namespace {

void say(const QString& line) { consolePrint(QStringLiteral("[XiangqiCreate] ") + line); }

}  // namespace

StudioPlay::StudioPlay(XiangqiCreate& page, Hooks hooks, QObject* parent)
    : QObject(parent), page_(page), hooks_(std::move(hooks)) {
    // The hooks are read from the member, because the parameter has already been moved from.
    engine_ = std::make_unique<CreatePlayEngine>(*this, hooks_.connected, hooks_.engine, this);
    gameOverTimer_.setSingleShot(true);
    // The key is read when the timer fires, not when it is started.
    connect(&gameOverTimer_, &QTimer::timeout, this, [this] { emit gameOverPopup(pendingKey_); });
}

StudioPlay::~StudioPlay() = default;

StudioPlay::Hooks StudioPlay::hooksFrom(ProviderContainer& container) {
    // The hooks keep a plain pointer, so the container must outlive them. Services are looked up
    // at each call and not stored.
    ProviderContainer* c = &container;
    Hooks h;
    h.connected = [c] {
        auto repo = c->read(wsRepositoryProvider);
        return repo && repo->isConnected();
    };
    h.engine = [c] { return c->read(chessEngineProvider); };
    h.playSound = [c](SoundEffect e) {
        if (auto sounds = c->read(soundServiceProvider)) sounds->play(e);
    };
    return h;
}

bool StudioPlay::playMode() const { return page_.playMode(); }
BoardState& StudioPlay::boardState() { return page_.board(); }

void StudioPlay::setAiThinking(bool thinking) {
    // An unchanged value emits nothing, which spares the views a needless refresh.
    if (thinking_ == thinking) return;
    thinking_ = thinking;
    emit changed();
}

void StudioPlay::clearAnalysisResult() {
    highlighted_.reset();
    emit changed();
}

void StudioPlay::play(SoundEffect effect) {
    if (hooks_.playSound) hooks_.playSound(effect);
}

// Replaces the rules object. A FEN that cannot be loaded is logged rather than thrown, and game_
// is still set, which resume() relies on when it asks whether the game is over.
void StudioPlay::makeGame(const QString& fen, const QString& errorText) {
    game_ = std::make_unique<EngineBridge>(std::make_unique<Position>(false, false));
    try {
        game_->loadFen(fen);
    } catch (const std::exception& e) {
        say(errorText + QString::fromUtf8(e.what()));
    }
}

// Reloads the existing rules object from the board after moves were taken back; before a first
// game there is nothing to update.
void StudioPlay::resyncGame(const QString& errorText) {
    if (!game_) return;
    try {
        game_->loadFen(page_.board().fen());
    } catch (const std::exception& e) {
        say(errorText + QString::fromUtf8(e.what()));
    }
}

void StudioPlay::startPlay(bool redIsAi, bool blackIsAi, double thinkSeconds) {
    page_.clearBoardMarks();
    // The saved set-up position is preferred, and the position on the board is used when none was
    // saved.
    const QString fen = normalizeElephantLetters(page_.savedSetupFen().value_or(page_.currentFen()));
    if (std::optional<StudioKeptWork> kept = page_.takeKeptWork(false, fen)) {
        // The game goes on with the sides and times just chosen.
        kept->redAi = redIsAi;
        kept->blackAi = blackIsAi;
        kept->redSeconds = kept->blackSeconds = thinkSeconds;
        // If the kept game cannot be loaded, control falls through to a fresh start from the same
        // FEN.
        if (resume(*kept)) {
            page_.noticeWorkBack(false);
            return;
        }
    }
    try {
        page_.board().loadFromFen(fen, true);
    } catch (const std::exception& e) {
        say(QStringLiteral("Error syncing board state on play: ") + QString::fromUtf8(e.what()));
    }
    page_.board().clearHistory();
    startFen_ = fen;
    makeGame(fen, QStringLiteral("Error loading FEN: "));
    redAi_ = redIsAi;
    blackAi_ = blackIsAi;
    redSeconds_ = blackSeconds_ = thinkSeconds;
    gameOverShown_ = false;
    thinking_ = false;
    highlighted_.reset();
    gameOverTimer_.stop();
    ++generation_;
    // Sides, times and play mode are in place before the engine is asked for a move below.
    page_.setPlayMode(true);
    emit changed();
    engine_->requestMove();
}

void StudioPlay::startPuzzle(const QString& fen) {
    page_.clearBoardMarks();
    const QString normalized = normalizeElephantLetters(fen);
    try {
        page_.board().loadFromFen(normalized, true);
    } catch (const std::exception& e) {
        say(QStringLiteral("Error syncing board state on puzzle play: ") + QString::fromUtf8(e.what()));
    }
    page_.board().clearHistory();
    startFen_ = normalized;
    makeGame(normalized, QStringLiteral("Error loading FEN for puzzle: "));
    // The person gets the side to move: if red is to move, redAi_ becomes false and blackAi_ true.
    // This is read after the load, as it depends on the new position.
    const bool red = page_.board().isRedToMove();
    redAi_ = !red;
    blackAi_ = red;
    redSeconds_ = blackSeconds_ = 5.0;
    gameOverShown_ = false;
    thinking_ = false;
    highlighted_.reset();
    gameOverTimer_.stop();
    ++generation_;
    page_.setPlayMode(true);
    emit changed();
    engine_->requestMove();
}

// Stops the pending notice and changes the generation, but leaves the board and its history alone.
void StudioPlay::onLeft() {
    gameOverTimer_.stop();
    thinking_ = false;
    highlighted_.reset();
    ++generation_;
    emit changed();
}

void StudioPlay::keep(StudioKeptWork& work) const {
    const BoardState& board = page_.board();
    work.playStartFen = startFen_;
    work.playedMoves.clear();
    // Saves moves up to the current history index: at index 2 of five entries, the first three are
    // kept and the later two are left out.
    for (int i = 0; i <= board.historyIndex() && i < board.history().size(); ++i)
        work.playedMoves << board.history()[i].uci;
    work.redAi = redAi_;
    work.blackAi = blackAi_;
    work.redSeconds = redSeconds_;
    work.blackSeconds = blackSeconds_;
}

bool StudioPlay::resume(const StudioKeptWork& work) {
    page_.clearBoardMarks();
    BoardState& board = page_.board();
    try {
        board.loadFromFen(work.playStartFen, true);
    } catch (const std::exception& e) {
        say(QStringLiteral("Error syncing board state on resume: ") + QString::fromUtf8(e.what()));
        // Returns before sides, times or mode are touched, so startPlay() can go on with a new
        // game.
        return false;
    }
    board.clearHistory();
    startFen_ = work.playStartFen;
    // Replay stops at the first move that cannot be applied, and the game goes on from the
    // position reached. The rules object is then loaded from that position, not from the starting
    // one.
    for (const QString& move : work.playedMoves)
        if (!applyUciMove(board, move)) break;
    makeGame(board.fen(), QStringLiteral("Error loading FEN: "));
    redAi_ = work.redAi;
    blackAi_ = work.blackAi;
    redSeconds_ = work.redSeconds;
    blackSeconds_ = work.blackSeconds;
    // A finished game comes back finished, without its notice a second time.
    gameOverShown_ = game_->isGameOver();
    thinking_ = false;
    highlighted_.reset();
    gameOverTimer_.stop();
    ++generation_;
    page_.setRedToMoveFlag(board.isRedToMove());
    page_.setPlayMode(true);
    emit changed();
    // A finished game has no move to ask for.
    if (!gameOverShown_) engine_->requestMove();
    return true;
}

void StudioPlay::onBoardMove() {
    if (!page_.playMode()) return;
    emit changed();
    engine_->afterPlayerMove();
}

bool StudioPlay::sideToMoveIsAi() const {
    return page_.board().isRedToMove() ? redAi_ : blackAi_;
}

void StudioPlay::undo() {
    // A game between two engines ends here as well, since the side to move is then an engine at
    // any time.
    if (!page_.playMode() || thinking_ || sideToMoveIsAi()) return;
    BoardState& board = page_.board();
    if (redAi_ || blackAi_) {
        // Against the engine two moves go back, its reply and the person's own, so the person is
        // to move again. The second is tried only if the first succeeded.
        if (board.undo()) board.undo();
    } else {
        board.undo();
    }
    board.clearArrows();
    ++generation_;
    gameOverShown_ = false;
    gameOverTimer_.stop();
    highlighted_.reset();
    resyncGame(QStringLiteral("Error syncing game engine on undo: "));
    emit changed();
}

void StudioPlay::restart() {
    if (!page_.playMode()) return;
    thinking_ = false;
    gameOverShown_ = false;
    gameOverTimer_.stop();
    ++generation_;
    BoardState& board = page_.board();
    const std::optional<QString> setup = page_.savedSetupFen();
    bool reloaded = false;
    // An empty, missing or unreadable set-up leaves reloaded false, and the loop below then takes
    // back moves until none is left. Sides and thinking times stay as they are.
    if (setup && !setup->isEmpty()) {
        try {
            board.loadFromFen(normalizeElephantLetters(*setup));
            board.clearHistory();
            reloaded = true;
        } catch (const std::exception& e) {
            say(QStringLiteral("Error syncing board state on restart: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!reloaded)
        while (board.undo()) {
        }
    board.clearArrows();
    highlighted_.reset();
    resyncGame(QStringLiteral("Error syncing game engine on restart: "));
    emit changed();
    engine_->requestMove();
}

void StudioPlay::setAiRed(bool ai) {
    redAi_ = ai;
    emit changed();
    // Handing the side to the engine may make a move due at once; taking it back asks for nothing.
    if (ai) engine_->requestMove();
}

void StudioPlay::setAiBlack(bool ai) {
    blackAi_ = ai;
    emit changed();
    if (ai) engine_->requestMove();
}

void StudioPlay::setRedTime(double s) {
    redSeconds_ = s;
    emit changed();
}

void StudioPlay::setBlackTime(double s) {
    blackSeconds_ = s;
    emit changed();
}

// Marks a row in the list; the board's position does not change.
void StudioPlay::tapHistory(int index) {
    highlighted_ = index;
    emit changed();
}

QList<MoveHistoryEntry> StudioPlay::moveEntries() const {
    QList<MoveHistoryEntry> out;
    const BoardState& board = page_.board();
    const QList<MoveRecord>& history = board.history();
    // Stops at the current history index, as keep() does, so the list matches the position on the
    // board.
    for (int i = 0; i <= board.historyIndex() && i < history.size(); ++i) {
        const MoveRecord& r = history[i];
        MoveHistoryEntry e;
        e.notation = r.notation;
        e.fen = r.fenAfter;
        e.moveNumber = moveNumberForPly(i);
        e.isRed = r.side == Side::red;
        e.piece = r.pieceType;
        e.side = r.side;
        e.uci = r.uci;
        out << e;
    }
    return out;
}

// Reports the end of a game once and returns true for that call alone. The flag is cleared by
// undo, restart and a new start, after which an ending can be reported again.
bool StudioPlay::maybeShowGameOver() {
    const EngineBridge& rules = game_ ? *game_ : page_.board().bridge();
    if (!rules.isGameOver() || gameOverShown_) return false;
    gameOverShown_ = true;
    if (rules.isCheckmate()) {
        // The side to move is the one that is mated, so black to move means that red has won.
        if (!page_.board().isRedToMove()) {
            pendingKey_ = QStringLiteral("game_over_red_wins");
            play(SoundEffect::win);
        } else {
            pendingKey_ = QStringLiteral("game_over_black_wins");
            play(SoundEffect::lose);
        }
    } else {
        pendingKey_ = rules.isStalemate() ? QStringLiteral("game_over_stalemate") : QStringLiteral("game_over_draw");
    }
    play(SoundEffect::gameEnd);
    // The popup waits for this delay; undo(), restart() and onLeft() stop the timer, so no notice
    // appears for a position that is gone.
    gameOverTimer_.start(hooks_.gameOverDelayMs);
    return true;
}

}  // namespace pelvaro

#include "moc_studio_play.cpp"
