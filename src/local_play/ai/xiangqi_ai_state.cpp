/*
 * Runs one game between the player and the engine, or one puzzle, on a single board with its
 * clock, and tells the page through signals what to redraw, announce or play. A board move goes
 * through the rules first, then either to the clock and the move chooser, or to the puzzle's
 * solution line. Answers come back later, so a generation counter and the position decide whether
 * an answer still belongs to the game. Each way of ending meets in one handler, which freezes
 * play, stores progress and prepares the result. Undo, reset and reload must raise the generation
 * and clear the thinking flag together.
 */
#include "local_play/ai/xiangqi_ai_state.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/structured_logger.h"
#include "support/future_callbacks.h"
#include "local_play/ai/ai_progress_storage.h"
#include "local_play/ai/ai_strength.h"
#include "local_play/offline/two_player_state.h"
#include "services/engine_tasks.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "shell/review/review_prompt_service.h"

#include <algorithm>

namespace pelvaro {

namespace {

void log(const QString& text) { consolePrint(QStringLiteral("[XiangqiAiPage] ") + text); }

// Adds the remaining fields to a bare piece placement, with red to move. Text that already holds a
// space after trimming counts as complete and is returned as it is; empty text stays empty, which
// callers read as no position.
QString completedFen(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char(' '))) return t;
    return t + QStringLiteral(" w - - 0 1");
}

// Takes real strings only. QVariant would turn the number 5 into "5"; here it gives nullopt, so a
// wrongly typed field counts as absent.
std::optional<QString> textOf(const QVariant& v) {
    if (v.metaType().id() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// The text for the app's language wins when it is not empty; otherwise the plain text stands,
// which may itself be missing.
std::optional<QString> inAppLanguage(const std::optional<QString>& text, const QString& vi, const QString& en) {
    if (const QString own = dataInAppLanguage(vi, en); !own.isEmpty()) return own;
    return text;
}

}  // namespace

std::optional<QString> XiangqiAiPageArgs::shownTitle() const { return inAppLanguage(title, titleVi, titleEn); }
std::optional<QString> XiangqiAiPageArgs::shownBookTitle() const {
    return inAppLanguage(bookTitle, bookTitleVi, bookTitleEn);
}

// Route data may be of any type, so each field is checked on its own and a bad one falls back. An
// extra that is not a map still gives a valid puzzle: the default title, no position and no
// solution moves.
XiangqiAiPageArgs puzzleArgs(const QVariant& extra) {
    XiangqiAiPageArgs a;
    a.isPuzzleMode = true;
    a.isPracticeMode = true;
    a.title = /*% "Puzzle" */ qtTrId("local_play_puzzle");
    if (extra.metaType().id() != QMetaType::QVariantMap) return a;
    const QVariantMap m = extra.toMap();
    if (const auto t = textOf(m.value(QStringLiteral("title")))) a.title = *t;
    a.bookTitle = textOf(m.value(QStringLiteral("bookTitle")));
    a.titleVi = textOf(m.value(QStringLiteral("titleVi"))).value_or(QString());
    a.titleEn = textOf(m.value(QStringLiteral("titleEn"))).value_or(QString());
    a.bookTitleVi = textOf(m.value(QStringLiteral("bookTitleVi"))).value_or(QString());
    a.bookTitleEn = textOf(m.value(QStringLiteral("bookTitleEn"))).value_or(QString());
    a.initialFen = textOf(m.value(QStringLiteral("fen")));
    a.fromRoute = textOf(m.value(QStringLiteral("fromRoute")));
    // Entries that are not strings are left out, so the list holds text only, but its moves are
    // not checked for form or legality here.
    const QVariant moves = m.value(QStringLiteral("moves"));
    if (moves.canConvert<QVariantList>())
        for (const QVariant& mv : moves.toList())
            if (const auto t = textOf(mv)) a.puzzleMoves << *t;
    return a;
}

XiangqiAiPageState::XiangqiAiPageState(XiangqiAiPageArgs args, XiangqiAiHooks hooks, QObject* context, QObject* parent)
    : QObject(parent),
      args_(std::move(args)),
      hooks_(std::move(hooks)),
      context_(context),
      board_(std::make_unique<BoardState>(false)),
      clock_(LocalGameClock::Settings{10 * 60 * 1000, 0, false, true}, hooks_.timers) {
    // The context is held through a QPointer because these lambdas run long after construction: a
    // context destroyed meanwhile reads as null instead of dangling.
    QPointer<QObject> ctx = context_;
    AiMoveChooser::ConnectedCheck connected = hooks_.connected;
    if (!connected) connected = [ctx] {
        ProviderContainer* c = containerOf(ctx ? ctx.data() : nullptr);
        return c && c->read(wsRepositoryProvider)->isConnected();
    };
    AiMoveChooser::EngineSource engine = hooks_.engine;
    if (!engine) engine = [ctx]() -> std::shared_ptr<ChessEngineService> {
        ProviderContainer* c = containerOf(ctx ? ctx.data() : nullptr);
        if (!c) throw std::runtime_error("no container");
        return c->read(chessEngineProvider);
    };
    chooser_ = std::make_unique<AiMoveChooser>(*this, std::move(connected), std::move(engine));
    AiMoveTiming timing = hooks_.moveTiming.value_or(AiMoveTiming{});
    // Applies only when no timing was handed in; a timing from the hooks is used exactly as given.
    if (!hooks_.moveTiming) timing.holdMoveTime = true;
    chooser_->setTiming(timing);
    // askEngine() calls hooks_.builtIn without testing it, so the hook is filled here when empty.
    // The chooser is told only about a runner that came from outside.
    if (hooks_.builtIn) chooser_->setBuiltInRunner(hooks_.builtIn);
    else hooks_.builtIn = [](const EngineSearchRequest& r) {
        return runBuiltInEngine(r.fen, r.timeLimitMs, r.maxDepth, r.excludedMoves);
    };

    resultTimer_.setSingleShot(true);
    connect(&resultTimer_, &QTimer::timeout, this, [this] {
        if (mounted_) emit resultDialogDue();
    });
    puzzleTimer_.setSingleShot(true);
    puzzleTimer_.setTimerType(Qt::PreciseTimer);
    // Running out of time ends the game through the same handler as a mate, so whichever comes
    // first decides the result.
    connect(&clock_, &LocalGameClock::timedOut, this, [this](const GameOverResult& r) { onGameEnd(r); });
    loadStart();
}

// mounted_ falls first, so a callback that still gets in during teardown sees it and returns.
XiangqiAiPageState::~XiangqiAiPageState() {
    mounted_ = false;
    clock_.stop();
    resultTimer_.stop();
    puzzleTimer_.stop();
}

// A missing level counts as 1 and the rest is held to 1..20, so 0 gives 1 and 25 gives 20. The
// value serves directly as the search depth for hints on an offline level.
int XiangqiAiPageState::offlineDepth() const { return std::clamp(args_.offlineLevel.value_or(1), 1, 20); }

// At most one of catalogueLevel() and offlineLevel() has a value, because isOfflineLevel splits
// them. Both are empty for a page with neither an opponent nor the offline flag.
std::optional<int> XiangqiAiPageState::catalogueLevel() const {
    if (args_.isOfflineLevel || !args_.opponent) return std::nullopt;
    return args_.opponent->level;
}

std::optional<int> XiangqiAiPageState::offlineLevel() const {
    if (!args_.isOfflineLevel) return std::nullopt;
    return offlineDepth();
}

std::optional<int> XiangqiAiPageState::catalogueBuiltInDepth() const {
    if (const auto level = catalogueLevel()) return aiFallbackDepthForLevel(*level);
    return std::nullopt;
}

// Sets the first position and the sides. It must leave the clock's turn equal to the board's,
// since afterMove() takes the mover from the clock and not from the board.
void XiangqiAiPageState::loadStart() {
    const QString fen = completedFen(args_.initialFen.value_or(QString()));
    if (args_.isPuzzleMode) {
        bool loaded = false;
        if (!fen.isEmpty()) {
            try {
                board_->loadFromFen(fen, true);
                // The forced load takes any text; a position without both generals is no puzzle.
                const QString placement = board_->fen().section(QLatin1Char(' '), 0, 0);
                loaded = placement.contains(QLatin1Char('K')) && placement.contains(QLatin1Char('k'));
                if (!loaded) log(QStringLiteral("Puzzle FEN has no general on one side, standard start used"));
            } catch (const std::exception&) {
                log(QStringLiteral("Puzzle FEN does not load, standard start used"));
            }
        }
        if (!loaded) board_->reset();
        // In a puzzle the player takes the side to move: with "w" in the FEN the player is red and
        // aiPlaysRed_ is false, with "b" it is true. Outside puzzles the player is red whoever
        // moves first.
        aiPlaysRed_ = !board_->isRedToMove();
        puzzleSolutionIndex_ = 0;
    } else {
        if (!fen.isEmpty()) {
            try {
                board_->loadFromFen(fen);
            } catch (const std::exception&) {
                board_->reset();
            }
        }
        aiPlaysRed_ = false;
    }
    clock_.setRedTurn(board_->isRedToMove());
    startFen_ = board_->fen();
}

QList<MoveHistoryEntry> XiangqiAiPageState::moveEntries() const {
    QList<MoveRecord> shown = board_->moveHistory();
    // historyIndex() is the last move in force, -1 at the start, so the count is one more. With 10
    // records and index 3 the list shows 4 rows; moves that were taken back stay in the history
    // but not in the list.
    const int upTo = std::clamp(board_->historyIndex() + 1, 0, int(shown.size()));
    shown = shown.mid(0, upTo);
    QList<MoveHistoryEntry> rows = offlineMoveEntries(shown);
    for (MoveHistoryEntry& e : rows) e.wasHidden = false;
    return rows;
}

// A finished puzzle can still be taken back, while a finished practice game cannot. undoMove() and
// undoPuzzleMove() test their conditions again, so a stale button does no harm.
bool XiangqiAiPageState::canUndo() const {
    if (args_.isPuzzleMode) return !isAiThinking_ && board_->historyIndex() >= 0;
    return args_.isPracticeMode && !gameOver_ && !isAiThinking_ && !isAiTurn();
}

bool XiangqiAiPageState::canHint() const {
    if (args_.isPuzzleMode) return !isAiThinking_;
    return args_.isPracticeMode && !gameOver_ && !isAiThinking_ && !isAiTurn();
}

// Emits only on a real change. Code that goes on to alter more state writes isAiThinking_ directly
// and emits changed() once at its end.
void XiangqiAiPageState::setAiThinking(bool thinking) {
    if (isAiThinking_ == thinking) return;
    isAiThinking_ = thinking;
    emit changed();
}

// The text id is kept, not the translated text, so noticeText() can give the same notice again
// after a change of language.
void XiangqiAiPageState::emitNotice(const char* textId, int ms) {
    noticeId_ = textId;
    emit notice(qtTrId(textId), ms);
}

QString XiangqiAiPageState::noticeText() const { return noticeId_ ? qtTrId(noticeId_) : QString(); }

void XiangqiAiPageState::playSound(SoundEffect effect) {
    if (hooks_.playSound) return hooks_.playSound(effect);
    if (ProviderContainer* c = containerOf(context_ ? context_.data() : this)) c->read(soundServiceProvider)->play(effect);
}

// Makes every answer still under way stale: askEngine() and the puzzle timer compare the number
// they captured with this one. A stale answer is dropped without calling back, so nobody else will
// clear isAiThinking_; the caller has to.
void XiangqiAiPageState::raiseGeneration() {
    ++generation_;
    chooser_->cancelScheduledMove();
    puzzleTimer_.stop();
}

bool XiangqiAiPageState::onBoardMove(BoardSquare from, BoardSquare to) {
    // The turn is not tested in a puzzle: once the solution has run out or the engine has failed,
    // no reply comes, and the player may move for the other side too.
    if (gameOver_ || isAiThinking_ || (!args_.isPuzzleMode && isAiTurn())) return false;
    if (!board_->tryMoveWithRules(from, to)) return false;
    if (args_.isPuzzleMode) {
        onPuzzleMoveApplied();
    } else {
        // afterMove() may schedule a reply before the end of the game is looked for. That is
        // harmless after a mate, because onGameEnd() cancels the scheduled move.
        afterMove();
        checkGameEnd();
        playMoveSound();
    }
    emit changed();
    return true;
}

void XiangqiAiPageState::afterMove() {
    board_->clearArrows();
    // Read before the switch, while the clock still stands on the side that has just moved.
    const bool redMoved = clock_.isRedTurn();
    clock_.switchTurnAfterMove(redMoved);
    selected_.reset();
    if (!gameOver_ && isAiTurn()) chooser_->scheduleMove();
    playMoveSound();
    emit changed();
}

void XiangqiAiPageState::checkGameEnd() {
    if (gameOver_) return;
    if (const std::optional<GameOverResult> end = localGameEnd(board_->bridge())) onGameEnd(*end);
}

// Asked by both the after-move step and its callers: one sound per move.
void XiangqiAiPageState::playMoveSound() {
    const std::optional<MoveRecord>& last = board_->lastMove();
    if (!last) return;
    const int ply = board_->historyIndex();
    // Ply and move together name a move already heard. Undo, reset and reload set soundedPly_ back
    // to -1; without that, taking back h2e2 and playing it again at the same ply would be silent.
    if (ply == soundedPly_ && last->uci == soundedUci_) return;
    soundedPly_ = ply;
    soundedUci_ = last->uci;
    playSound(moveSoundFor(*last));
}

void XiangqiAiPageState::selectMoveRow(int index) {
    selected_ = index;
    emit changed();
}

// Starts play once the time control is chosen. The position on the board at this moment becomes
// the one reloadBoard() returns to, and if the engine is to move in it, its move is scheduled at
// once.
void XiangqiAiPageState::applyGameConfig(bool unlimited, qint64 mainTimeMs, qint64 incrementMs) {
    clock_.applyTimeControl(unlimited, mainTimeMs, incrementMs);
    gameOver_ = false;
    clock_.setRedTurn(board_->isRedToMove());
    startFen_ = board_->fen();
    clock_.start();
    if (isAiTurn() && !gameOver_ && !isAiThinking_) chooser_->scheduleMove();
    emit changed();
}

void XiangqiAiPageState::resetGame() {
    resultTimer_.stop();
    // Comes before the board is touched, so no scheduled move or late engine answer can land on
    // the new position.
    raiseGeneration();
    gameOver_ = false;
    resultVideo_.reset();
    result_.reset();
    playerWon_ = false;
    resultDialogShown_ = false;
    selected_.reset();
    isAiThinking_ = false;
    // The clock waits for the set-up that follows: it starts with the game.
    clock_.stop();
    clock_.resetGameState();
    board_->reset();
    if (args_.initialFen && !args_.isPuzzleMode) {
        try {
            board_->loadFromFen(completedFen(*args_.initialFen));
        } catch (const std::exception&) {
            board_->reset();
        }
    }
    clock_.setRedTurn(board_->isRedToMove());
    startFen_ = board_->fen();
    soundedPly_ = -1;
    emit selectionCleared();
    emit changed();
}

bool XiangqiAiPageState::undoMove() {
    if (!args_.isPracticeMode || args_.isPuzzleMode || gameOver_ || isAiThinking_) return false;
    chooser_->cancelScheduledMove();
    int steps = 0;
    // Steps back until the player is to move. After the player's move and a reply that takes two
    // steps: the first leaves the engine to move, the second the player. If the reply has not come
    // yet, one step is enough.
    for (int i = 0; i < 8; ++i) {
        if (board_->historyIndex() < 0) break;
        if (!board_->undo()) break;
        ++steps;
        clock_.setRedTurn(board_->isRedToMove());
        if (!isAiTurn()) break;
    }
    if (steps == 0) {
        emitNotice(/*% "Cannot Undo" */ QT_TRID_NOOP("local_ai_cannot_undo"), 4000);
        return false;
    }
    raiseGeneration();
    selected_.reset();
    isAiThinking_ = false;
    board_->clearArrows();
    soundedPly_ = -1;
    emit selectionCleared();
    emit changed();
    return true;
}

// Finds a move for the position now on the board and hands done a move or an error. With a depth
// it goes straight to the built-in engine and moveTimeMs is not used; without one it asks the
// chooser's engine first and falls back to the built-in one with moveTimeMs as its limit. done
// runs at most once, and not at all when the game or position has changed.
void XiangqiAiPageState::askEngine(int moveTimeMs, std::optional<int> level, std::optional<int> depth,
                                   std::function<void(std::optional<QString>, std::optional<QString>)> done) {
    const QString fen = board_->fen();
    const int generation = generation_;
    QPointer<XiangqiAiPageState> self(this);
    // A reply for another game or position is not ours any more.
    auto current = [self, fen, generation] {
        // The generation alone is not enough, since an ordinary move does not raise it; comparing
        // the FEN catches an answer overtaken by a move.
        return self && self->mounted_ && self->generation_ == generation && self->board_->fen() == fen;
    };
    auto builtIn = [self, fen, moveTimeMs, depth, current, done] {
        if (!current()) return;
        EngineSearchRequest r{fen, depth, depth ? std::nullopt : std::optional<qint64>(moveTimeMs), std::nullopt};
        whenFinished<EngineSearchResult>(self, self->hooks_.builtIn(r), [current, done](QFuture<EngineSearchResult> f) {
            if (!current()) return;
            if (const auto error = futureError(f)) return done(std::nullopt, error);
            done(f.result().moveText, std::nullopt);
        });
    };
    if (depth) return builtIn();
    whenFinished<std::optional<QString>>(this, chooser_->engineMove(fen, moveTimeMs, level),
                                         [current, builtIn, done](QFuture<std::optional<QString>> f) {
        if (!current()) return;
        // A move needs two squares of two characters each, as in h2e2. Anything shorter counts as
        // no answer and leads to the built-in engine, just as an error does.
        if (!futureError(f) && f.result() && f.result()->size() >= 4) return done(f.result(), std::nullopt);
        log(QStringLiteral("No engine move, using the built-in engine"));
        builtIn();
    });
}

void XiangqiAiPageState::showHint() {
    if (isAiThinking_ && !gameOver_) {
        log(QStringLiteral("Hint skipped: AI is thinking"));
        return;
    }
    if (gameOver_) return;
    setAiThinking(true);
    const int level = args_.opponent ? args_.opponent->level : 5;
    // The thinking time follows the level, 5 when there is no opponent, but is held between 1 and
    // 3 seconds. On an offline level the depth below limits the search instead.
    const int ms = std::clamp(aiThinkTimeForLevel(level), 1000, 3000);
    const std::optional<int> depth = args_.isOfflineLevel ? std::optional<int>(offlineDepth()) : std::nullopt;
    QPointer<XiangqiAiPageState> self(this);
    // Full strength: the opponent's level is its weakness, not the hint's.
    askEngine(ms, std::nullopt, depth, [self](std::optional<QString> move, std::optional<QString> error) {
        if (!self) return;
        self->isAiThinking_ = false;
        if (error) {
            self->emitNotice(/*% "Hint Error" */ QT_TRID_NOOP("local_ai_hint_error"), 4000);
        } else if (!move || move->size() < 4) {
            log(QStringLiteral("Engine failed to find a move for hint."));
        } else {
            try {
                // For h2e2 the arrow runs from h2 to e2. Text that is not a pair of squares throws
                // and ends as the hint notice.
                const BoardSquare from = parseAlgebraicSquare(move->left(2).toStdString());
                const BoardSquare to = parseAlgebraicSquare(move->mid(2, 2).toStdString());
                self->board_->setArrows({BoardArrow{from, to, kHintColor}});
            } catch (const std::exception&) {
                self->emitNotice(/*% "Hint Error" */ QT_TRID_NOOP("local_ai_hint_error"), 4000);
            }
        }
        emit self->changed();
    });
}

// ---- puzzles ----

void XiangqiAiPageState::onPuzzleMoveApplied() {
    board_->clearArrows();
    const std::optional<MoveRecord>& last = board_->lastMove();
    if (!last) return log(QStringLiteral("_onPuzzleMoveApplied: No move result"));
    if (last->uci.isEmpty()) return log(QStringLiteral("_onPuzzleMoveApplied: No ICCS in move result"));
    clock_.setRedTurn(board_->isRedToMove());
    selected_.reset();
    // puzzleSolutionIndex_ is the next expected move in puzzleMoves, or -1 once play has left the
    // line. With three moves and index 0, a correct first move makes it 1, the timed reply plays
    // move 1 and makes it 2, and the player must then find move 2.
    const int i = puzzleSolutionIndex_;
    if (i >= 0 && i < args_.puzzleMoves.size() && last->uci.toLower() == args_.puzzleMoves[i].toLower()) {
        puzzleSolutionIndex_ = i + 1;
        schedulePuzzleSolutionReply();
    } else {
        puzzleTimer_.stop();
        // From here on the engine answers instead of the list. The index stays at -1 until a hint,
        // an undo or a reload works it out anew.
        puzzleSolutionIndex_ = -1;
        requestPuzzleBestMove();
    }
    playMoveSound();
    checkGameEnd();
}

void XiangqiAiPageState::schedulePuzzleSolutionReply() {
    const int i = puzzleSolutionIndex_;
    // No move left means the solution is complete: nothing is scheduled, and the thinking flag
    // stays off so the player can go on.
    if (i < 0 || i >= args_.puzzleMoves.size()) return;
    if (gameOver_) return;
    puzzleTimer_.stop();
    setAiThinking(true);
    const int level = args_.opponent ? args_.opponent->level : 1;
    const int delay = hooks_.puzzleReplyDelayMs.value_or(std::clamp(aiThinkTimeForLevel(level), 500, 3000));
    const int generation = generation_;
    // The timer is used again for each reply. Without dropping the old connection, one timeout
    // would run the earlier handlers as well and play several solution moves at once.
    puzzleTimer_.disconnect();
    connect(&puzzleTimer_, &QTimer::timeout, this, [this, generation] {
        if (!mounted_) return log(QStringLiteral("_schedulePuzzleSolutionReply: Timer fired but not mounted"));
        if (generation != generation_ || gameOver_) return;
        const int at = puzzleSolutionIndex_;
        if (at < 0 || at >= args_.puzzleMoves.size()) return setAiThinking(false);
        // A listed move that the board refuses does not stall the puzzle; the engine is asked for
        // a reply to the same position.
        if (applyUciMove(*board_, args_.puzzleMoves[at])) {
            puzzleSolutionIndex_ = at + 1;
            clock_.setRedTurn(board_->isRedToMove());
            isAiThinking_ = false;
            checkGameEnd();
            playMoveSound();
            emit changed();
        } else {
            requestPuzzleBestMove();
        }
    });
    puzzleTimer_.start(delay);
}

void XiangqiAiPageState::requestPuzzleBestMove() {
    if (!mounted_ || gameOver_) return;
    setAiThinking(true);
    QPointer<XiangqiAiPageState> self(this);
    askEngine(1000, std::nullopt, std::nullopt, [self](std::optional<QString> move, std::optional<QString> error) {
        if (!self) return log(QStringLiteral("_requestPuzzleBestMove: page gone"));
        self->isAiThinking_ = false;
        if (error) {
            self->emitNotice(/*% "Engine error. You can continue playing or try again!" */ QT_TRID_NOOP("local_ai_engine_error_continue"), 3000);
        } else if (move && applyUciMove(*self->board_, *move)) {
            self->clock_.setRedTurn(self->board_->isRedToMove());
            self->checkGameEnd();
            self->playMoveSound();
        } else {
            self->emitNotice(/*% "You've deviated from the solution. It's your turn to continue!" */ QT_TRID_NOOP("local_ai_left_solution"), 2000);
        }
        emit self->changed();
    });
}

// Counts how far the game follows the solution, without regard to letter case; one differing move
// gives nullopt. The shortest of the three lengths sets the limit, so five moves that begin with a
// whole three-move solution give 3, which means solved and not deviated.
std::optional<int> XiangqiAiPageState::solutionDepthOf(int plies) const {
    const QList<MoveRecord> history = board_->moveHistory();
    const int n = std::min<int>({plies, int(history.size()), int(args_.puzzleMoves.size())});
    for (int j = 0; j < n; ++j)
        if (history[j].uci.toLower() != args_.puzzleMoves[j].toLower()) return std::nullopt;
    return n;
}

int XiangqiAiPageState::matchedSolutionDepth() const {
    return solutionDepthOf(board_->historyIndex() + 1).value_or(-1);
}

void XiangqiAiPageState::showPuzzleHint() {
    // Worked out from the moves in force rather than trusted from before, so a position that has
    // come back to the solution gets its hint from the list. Off the line, or past its end,
    // showHint() asks the engine.
    puzzleSolutionIndex_ = matchedSolutionDepth();
    if (isAiThinking_) return log(QStringLiteral("Hint skipped: AI is thinking"));
    const int depth = puzzleSolutionIndex_;
    if (depth < 0 || depth >= args_.puzzleMoves.size()) return showHint();
    const QString move = args_.puzzleMoves[depth];
    if (move.size() < 4) return;
    try {
        const BoardSquare from = parseAlgebraicSquare(move.left(2).toStdString());
        const BoardSquare to = parseAlgebraicSquare(move.mid(2, 2).toStdString());
        board_->setArrows({BoardArrow{from, to, kHintColor}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Error parsing solution move: ") + QString::fromUtf8(e.what()));
    }
    emit changed();
}

bool XiangqiAiPageState::undoPuzzleMove() {
    if (isAiThinking_ || board_->historyIndex() < 0) return false;
    puzzleTimer_.stop();
    // Goes back to the player's turn, normally two steps, or one when the last move had no reply.
    // Four is the upper limit.
    for (int i = 0; i < 4 && board_->historyIndex() >= 0; ++i) {
        if (!board_->undo()) break;
        clock_.setRedTurn(board_->isRedToMove());
        if (!isAiTurn()) break;
    }
    raiseGeneration();
    puzzleSolutionIndex_ = matchedSolutionDepth();
    // A line that left the solution and came back resumes; a line still off it stays off.
    isAiThinking_ = false;
    selected_.reset();
    board_->clearArrows();
    soundedPly_ = -1;
    // Taking back the final move reopens the puzzle; onBoardMove() would refuse moves while this
    // is set.
    gameOver_ = false;
    emit selectionCleared();
    emit changed();
    return true;
}

void XiangqiAiPageState::reloadBoard() {
    raiseGeneration();
    resultTimer_.stop();
    gameOver_ = false;
    resultVideo_.reset();
    result_.reset();
    playerWon_ = false;
    resultDialogShown_ = false;
    isAiThinking_ = false;
    puzzleSolutionIndex_ = 0;
    board_->reset();
    if (startFen_) {
        try {
            // Uses the same forced load as the puzzle's first load, so a position accepted then is
            // accepted again.
            board_->loadFromFen(*startFen_, true);
        } catch (const std::exception&) {
        }
    }
    clock_.setRedTurn(board_->isRedToMove());
    selected_.reset();
    soundedPly_ = -1;
    emit selectionCleared();
    emit changed();
}

// ---- the end of a game ----

void XiangqiAiPageState::onGameEnd(const GameOverResult& end) {
    // A timeout and a mate may both report an end; the first one counts, and progress and the
    // games counter are touched once.
    if (gameOver_) return;
    clock_.markGameOver();
    clock_.stop();
    chooser_->cancelScheduledMove();
    puzzleTimer_.stop();
    const bool playerRed = !aiPlaysRed_;
    LocalGameOutcome outcome = LocalGameOutcome::draw;
    // White in the result stands for red. In a puzzle where the player has black, whiteWins is
    // therefore a win for the engine.
    if (end.winner == GameResult::whiteWins) outcome = playerRed ? LocalGameOutcome::playerWin : LocalGameOutcome::aiWin;
    else if (end.winner == GameResult::blackWins) outcome = playerRed ? LocalGameOutcome::aiWin : LocalGameOutcome::playerWin;
    const bool won = outcome == LocalGameOutcome::playerWin;
    if (outcome == LocalGameOutcome::draw) playSound(SoundEffect::gameEnd);
    gameOver_ = true;
    isAiThinking_ = false;
    emit changed();

    LocalGameResult result{outcome, end.reason, std::nullopt, false};
    if (args_.opponent && !args_.isOfflineLevel) result.level = args_.opponent->level;
    // Runs before result is copied into result_, because it fills in unlockedNextLevel, which
    // would otherwise be missing from the stored result.
    storeProgress(won, result);

    if (hooks_.countGamePlayed) hooks_.countGamePlayed();
    else if (ProviderContainer* c = containerOf(context_ ? context_.data() : this))
        c->read(reviewPromptServiceProvider)->incrementGamesPlayed();

    if (!mounted_) return;
    result_ = result;
    playerWon_ = won;
    resultDialogShown_ = false;
    resultTimer_.stop();
    // A draw has no video, so a timer brings up its dialog. A win or loss announces its video
    // instead and leaves the timer stopped.
    if (outcome == LocalGameOutcome::draw) {
        resultVideo_.reset();
        resultTimer_.start(hooks_.drawDialogDelayMs);
    } else {
        resultVideo_ = won ? GameResultVideoEffect::win : GameResultVideoEffect::lose;
        emit resultVideoDue(*resultVideo_);
    }
    emit changed();
}

void XiangqiAiPageState::storeProgress(bool playerWin, LocalGameResult& result) {
    // Only a win against a catalogue opponent in a regular game counts; practice, puzzles and
    // offline levels leave the stored progress alone.
    if (!playerWin || !args_.opponent || args_.isOfflineLevel || args_.isPracticeMode || args_.isPuzzleMode) return;
    std::shared_ptr<AiProgressStorage> progress = hooks_.progress;
    if (!progress)
        if (ProviderContainer* c = containerOf(context_ ? context_.data() : this)) progress = c->read(aiProgressStorageProvider);
    if (!progress) return;
    const int level = args_.opponent->level;
    result.unlockedNextLevel = progress->unlockNextLevel(level);
    if (!progress->recordWin(level)) consolePrint(QStringLiteral("Error saving AI progress: the win was not stored"));
}

// Gives true once for each result, so the dialog opens a single time even if both the timer and
// the end of the video ask for it.
bool XiangqiAiPageState::takeResultDialog() {
    if (!mounted_ || resultDialogShown_ || !result_) return false;
    resultDialogShown_ = true;
    resultTimer_.stop();
    return true;
}

// result_ is kept, so the dialog can still be taken after the video has gone.
void XiangqiAiPageState::clearResultVideo() {
    resultVideo_.reset();
    emit changed();
}

}  // namespace pelvaro

#include "moc_xiangqi_ai_state.cpp"
