/*
 * Picks the computer's move for the page's position and plays it, as a chain of asynchronous steps
 * sharing one Run. request takes a snapshot of the position; a cached move goes straight to
 * onCandidate, otherwise engineMove (server, then local process) or the built-in search supplies
 * one. onCandidate holds the move until its minimum time has passed, and playCandidate puts it to
 * the rules. A refusal is remembered and leads back to request with a higher retry. The page may
 * change during a wait, so stillCurrent is asked again before a move is used.
 */
#include "engine/ai_move_chooser.h"

#include <algorithm>
#include <utility>

#include <QElapsedTimer>
#include <QPromise>
#include <QTimer>

#include "support/future_callbacks.h"
#include "engine/uci_engine.h"
#include "rules/board_state.h"
#include "rules/rules_log.h"

namespace pelvaro {

namespace {

using Squares = std::pair<BoardSquare, BoardSquare>;

QString number(qint64 value) { return QString::number(value); }

// The move of an engine's answer line: its second word, unless that says
// there is none.
std::optional<QString> moveOfLine(const std::optional<QString>& line) {
    if (!line || !line->contains(QLatin1String("bestmove"))) return std::nullopt;
    // "bestmove h2e2 ponder h9g7" splits into four parts and yields "h2e2". Empty parts are kept,
    // so two spaces after the first word give an empty move and thus none.
    const QStringList parts = line->split(QLatin1Char(' '));
    if (parts.size() < 2) return std::nullopt;
    const QString move = parts[1].trimmed();
    if (move.isEmpty() || move == QLatin1String("(none)") || move == QLatin1String("0000")) return std::nullopt;
    return move;
}

// Throws InvalidArgument when a square does not parse.
Squares squaresOf(const QString& move) {
    // "h2e2" becomes "h2" and "e2"; text after the fourth character is ignored.
    return {parseAlgebraicSquare(move.left(2).toStdString()), parseAlgebraicSquare(move.mid(2, 2).toStdString())};
}

// Turns the exception of squaresOf into a false, so a garbled answer can be sorted out before it
// reaches playCandidate.
bool namesTwoSquares(const QString& move) {
    if (move.size() < 4) return false;
    try {
        squaresOf(move);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int aiThinkTimeForLevel(int level) {
    // Level 7 gives 3500 ms, level 0 the lower bound of 500, level 40 the upper bound of 15000.
    // The product is formed in 64 bits, so a huge level cannot overflow before the clamp.
    return int(std::clamp<qint64>(qint64(level) * 500, 500, 15000));
}

// State of one try, kept alive by the callbacks that capture it. A retry gets a new Run with a
// fresh clock but keeps the chain of the first try.
struct AiMoveChooser::Run {
    int retry = 0;
    quint64 chain = 0;
    // Key into moveCache_ and rejectedMoves_, and the position stillCurrent compares with the
    // board.
    QString fen;
    int generation = 0;
    bool catalogue = false;
    int moveTimeMs = 0;
    std::optional<int> level;
    // Stays empty in offline mode, where depth alone bounds the built-in search.
    std::optional<qint64> timeLimitMs;
    std::optional<int> maxDepth;
    QElapsedTimer clock;
    QString candidate;
    bool cached = false;
};

// Carries one promise through the server and the local attempt. Whichever ends the run must finish
// it once, through finishEngineRun.
struct AiMoveChooser::EngineRun {
    QPromise<std::optional<QString>> promise;
    QString fen;
    int moveTimeMs = 0;
    std::optional<int> level;
};

// The default runner is wrapped because runBuiltInEngine takes the time limit before the depth,
// while EngineSearchRequest holds them the other way round.
AiMoveChooser::AiMoveChooser(AiMovePage& page, ConnectedCheck connected, EngineSource engine, QObject* parent)
    : QObject(parent),
      page_(page),
      connected_(std::move(connected)),
      builtIn_([](const EngineSearchRequest& r) {
          return runBuiltInEngine(r.fen, r.timeLimitMs, r.maxDepth, r.excludedMoves);
      }),
      scheduleTimer_(new QTimer(this)),
      engine_(std::move(engine)) {
    scheduleTimer_->setSingleShot(true);
    connect(scheduleTimer_, &QTimer::timeout, this, [this] {
        if (page_.isMounted() && !page_.isGameOver()) request(0, chain_);
    });
}

// A search for a page that is gone would only burn a processor.
AiMoveChooser::~AiMoveChooser() { search_.cancel(); }

void AiMoveChooser::setBuiltInRunner(BuiltInRunner runner) {
    // An empty function is ignored, so builtIn_ can be called without a check.
    if (runner) builtIn_ = std::move(runner);
}

void AiMoveChooser::scheduleMove() {
    if (page_.isGameOver() || page_.aiThinking()) return;
    if (!page_.isOfflineMode() && !page_.catalogueLevel()) return;
    ++chain_;
    // Set before the delay starts, so a second call during the delay returns at the first check
    // above.
    page_.setAiThinking(true);
    scheduleTimer_->stop();
    scheduleTimer_->start(timing_.scheduleDelayMs);
}

// Stops the timer alone: aiThinking keeps its value, and a choice already past the delay goes on
// until stillCurrent judges it.
void AiMoveChooser::cancelScheduledMove() { scheduleTimer_->stop(); }

bool AiMoveChooser::moveScheduled() const { return scheduleTimer_->isActive(); }

void AiMoveChooser::requestMove(int retry) {
    // Only a first try opens a new chain; a higher retry belongs to the choice already under way.
    if (retry == 0) ++chain_;
    request(retry, chain_);
}

void AiMoveChooser::clearThinking(quint64 chain) {
    // With chain_ at 5, a late run of chain 4 changes nothing. Callers have checked isMounted
    // before they come here.
    if (chain == chain_) page_.setAiThinking(false);
}

void AiMoveChooser::request(int retry, quint64 chain) {
    // With kMaxRetries at 3, retries 0, 1 and 2 each look for a move and the call with 3 gives up.
    if (retry >= kMaxRetries) {
        rulesLog(QStringLiteral("[AI] Max retries (") + number(retry) + QStringLiteral(") reached for position, giving up."));
        if (page_.isMounted()) clearThinking(chain);
        return;
    }
    if (!page_.isMounted() || page_.isGameOver()) return;
    const bool offline = page_.isOfflineMode();
    const std::optional<int> catalogueLevel = page_.catalogueLevel();
    if (!offline && !catalogueLevel) return;

    auto run = std::make_shared<Run>();
    run->retry = retry;
    run->chain = chain;
    run->fen = page_.boardState().fen();
    run->generation = page_.gameGeneration();
    if (!offline) {
        run->catalogue = true;
        // Level 6 with a scale of 0.5 gives 3000 * 0.5 = 1500 ms. The floor of 1 matters because
        // the built-in search reads a limit of 0 as no limit at all.
        run->moveTimeMs = std::max(1, int(aiThinkTimeForLevel(*catalogueLevel) * timing_.moveTimeScale));
        run->level = catalogueLevel;
        run->timeLimitMs = run->moveTimeMs;
        run->maxDepth = page_.catalogueBuiltInDepth();
    } else {
        // A missing offline level counts as 1. The lower bound keeps the depth above 0, at which
        // the search would run no iteration.
        run->maxDepth = std::clamp(page_.offlineLevel().value_or(1), 1, 20);
    }
    // Started before any engine is asked, so time lost on a failed server attempt counts towards
    // the minimum thinking time.
    run->clock.start();

    const auto cached = moveCache_.constFind(run->fen);
    // A move accepted earlier can be refused later in the same position, since the rules also look
    // at how the game got there. Such a move is passed over here and an engine is asked instead.
    if (cached != moveCache_.constEnd() && !rejectedMoves_.value(run->fen).contains(*cached)) {
        run->cached = true;
        onCandidate(run, *cached);
        return;
    }
    if (run->catalogue) serverCandidate(run);
    else builtInCandidate(run);
}

void AiMoveChooser::serverCandidate(const std::shared_ptr<Run>& run) {
    whenFinished<std::optional<QString>>(this, engineMove(run->fen, run->moveTimeMs, run->level),
                                         [this, run](QFuture<std::optional<QString>> future) {
        // An error ends the whole choice, whereas an answer without a usable move goes on to the
        // built-in engine.
        if (const auto error = futureError(future)) return engineError(run, *error);
        std::optional<QString> move = future.result();
        // Checked before the fallback too, so no built-in search starts for a position the page
        // has left.
        if (!page_.isMounted() || !stillCurrent(run)) return;
        // Left in place, such a move would throw in playCandidate and end the choice without any
        // move.
        if (move && !namesTwoSquares(*move)) {
            rulesLog(QStringLiteral("[AI] Server move ") + *move + QStringLiteral(" names no squares, ignored"));
            move.reset();
        }
        // The server knows no chase history and sends the same move again;
        // only the built-in engine can be told to avoid it.
        if (move && rejectedMoves_.value(run->fen).contains(*move)) {
            rulesLog(QStringLiteral("[AI] Server move ") + *move + QStringLiteral(" was refused here before"));
            move.reset();
        }
        if (move) onCandidate(run, move);
        else builtInCandidate(run);
    });
}

void AiMoveChooser::builtInCandidate(const std::shared_ptr<Run>& run) {
    rulesLog(QStringLiteral("[AI] Falling back to built-in engine (retry ") + number(run->retry) + QStringLiteral(")"));
    std::optional<QStringList> excluded;
    if (const auto rejected = rejectedMoves_.constFind(run->fen); rejected != rejectedMoves_.constEnd())
        excluded = *rejected;
    // Kept in a member so the destructor can cancel the latest search.
    search_ = builtIn_(EngineSearchRequest{run->fen, run->maxDepth, run->timeLimitMs, excluded});
    whenFinished<EngineSearchResult>(this, search_, [this, run](QFuture<EngineSearchResult> future) {
        if (const auto error = futureError(future)) return engineError(run, *error);
        onCandidate(run, future.result().moveText);
    });
}

void AiMoveChooser::engineError(const std::shared_ptr<Run>& run, const QString& error) {
    rulesLog(QStringLiteral("[AI] Engine error: ") + error);
    if (page_.isMounted()) clearThinking(run->chain);
}

bool AiMoveChooser::stillCurrent(const std::shared_ptr<Run>& run) {
    // The generation catches a reset that leads back to the same position, the FEN a move made
    // within one generation. A mismatch clears aiThinking for this chain but asks for no new move.
    if (page_.gameGeneration() == run->generation && !page_.isGameOver() && page_.boardState().fen() == run->fen)
        return true;
    rulesLog(QStringLiteral("[AI] Position changed while thinking, move dropped"));
    clearThinking(run->chain);
    return false;
}

void AiMoveChooser::onCandidate(const std::shared_ptr<Run>& run, std::optional<QString> candidate) {
    const qint64 elapsed = run->clock.elapsed();
    if (!page_.isMounted()) return;
    if (!stillCurrent(run)) return;
    // Without a move there is nothing to refuse or exclude, so the choice ends here and is not
    // retried.
    if (!candidate || candidate->size() < 4) {
        clearThinking(run->chain);
        return;
    }
    run->candidate = *candidate;
    qint64 minimum = timing_.minimumThinkMs;
    // At level 4 with holdMoveTime the minimum is 2000 ms, so a move found after 300 ms waits
    // another 1700. Without it the default minimum of 500 leaves 200.
    if (run->catalogue && timing_.holdMoveTime)
        minimum = std::max<qint64>(minimum, run->moveTimeMs);
    // A cached move skips the wait, even with holdMoveTime on.
    if (!run->cached && elapsed < minimum) {
        // Precise: a coarse timer may fire up to 5 % early.
        QTimer::singleShot(int(minimum - elapsed), Qt::PreciseTimer, this, [this, run] {
            // The player may have undone or reset during the wait, so the earlier check no longer
            // counts.
            if (!page_.isMounted() || !stillCurrent(run)) return;
            playCandidate(run);
        });
        return;
    }
    playCandidate(run);
}

void AiMoveChooser::playCandidate(const std::shared_ptr<Run>& run) {
    try {
        const auto [from, to] = squaresOf(run->candidate);
        if (page_.boardState().tryMoveWithRules(from, to)) {
            // Filed under the FEN from before the move; the board itself already holds the next
            // position.
            moveCache_[run->fen] = run->candidate;
            if (!page_.isMounted()) return;
            // Cleared before the page's follow-up calls, because scheduleMove does nothing while
            // aiThinking is set.
            page_.setAiThinking(false);
            page_.clearBoardSelection();
            page_.afterMove();
            page_.checkGameEnd();
            page_.playMoveSound();
            return;
        }
        // Recorded before the retry, which reads this list to pass over the cached move, drop a
        // repeated server move and tell the built-in engine what to exclude.
        rejectedMoves_[run->fen].append(run->candidate);
        rulesLog(QStringLiteral("[AI] Move ") + run->candidate + QStringLiteral(" invalid/repetition, retrying (") +
                 number(run->retry + 1) + QLatin1Char('/') + number(kMaxRetries) + QStringLiteral(")..."));
        if (page_.isMounted()) request(run->retry + 1, run->chain);
    } catch (const std::exception&) {
        // Squares that do not parse, or an exception from the move or the page calls after it, end
        // the choice without another try.
        if (page_.isMounted()) clearThinking(run->chain);
    }
}

// ---- the engines' move ----

QFuture<std::optional<QString>> AiMoveChooser::engineMove(const QString& fen, int moveTimeMs, std::optional<int> level) {
    auto run = std::make_shared<EngineRun>();
    run->promise.start();
    run->fen = fen;
    run->moveTimeMs = moveTimeMs;
    run->level = level;
    QFuture<std::optional<QString>> future = run->promise.future();
    // Without a connection check the server is skipped. Failures on either path are logged and
    // become an empty result, so the future carries a value and not an error.
    if (connected_ && connected_()) serverAttempt(run);
    else localAttempt(run);
    return future;
}

void AiMoveChooser::serverAttempt(const std::shared_ptr<EngineRun>& run) {
    const QString tag = QStringLiteral("BE Pikafish WS error: ");
    engine_.use(this, [this, run, tag](std::shared_ptr<ChessEngineService> engine, std::optional<QString> error) {
        if (error) {
            rulesLog(tag + *error);
            return localAttempt(run);
        }
        QString go = QStringLiteral("go movetime ") + number(run->moveTimeMs);
        // Only the server is told the level; localAttempt sends the move time alone.
        if (run->level) go += QStringLiteral(" level ") + number(*run->level);
        QFuture<std::optional<QString>> answer;
        try {
            // The position has to be sent before the go command, since a UCI engine searches the
            // position it was last given.
            engine->sendCommand(QStringLiteral("ucinewgame"));
            engine->sendCommand(QStringLiteral("position fen ") + run->fen);
            answer = engine->waitFor(go, QStringLiteral("bestmove"), run->moveTimeMs + timing_.serverExtraMs);
        } catch (const std::exception& e) {
            rulesLog(tag + QString::fromUtf8(e.what()));
            return localAttempt(run);
        }
        whenFinished<std::optional<QString>>(this, answer, [this, run, tag](QFuture<std::optional<QString>> line) {
            // An error and a line without a move, such as "bestmove (none)", both end up at the
            // local attempt below.
            if (const auto failure = futureError(line)) rulesLog(tag + *failure);
            else if (const auto move = moveOfLine(line.result())) return finishEngineRun(run, move);
            localAttempt(run);
        });
    });
}

// A second try only makes sense with a local program: in task mode "isready"
// reaches no process and would only hold the built-in engine back.
void AiMoveChooser::localAttempt(const std::shared_ptr<EngineRun>& run) {
    // Last link of the chain: each way out has to finish the run, or the future from engineMove
    // would stay open and the choice with it.
    const QString tag = QStringLiteral("Desktop local Pikafish error: ");
    engine_.use(this, [this, run, tag](std::shared_ptr<ChessEngineService> engine, std::optional<QString> error) {
        if (error) {
            rulesLog(tag + *error);
            return finishEngineRun(run, std::nullopt);
        }
        if (!engine->hasLocalProcess()) return finishEngineRun(run, std::nullopt);
        // The callback holds the engine pointer, so the wrapper stays alive until the commands are
        // sent.
        whenFinished<bool>(this, engine->isReady(), [this, run, tag, engine](QFuture<bool> ready) {
            if (const auto failure = futureError(ready)) {
                rulesLog(tag + *failure);
                return finishEngineRun(run, std::nullopt);
            }
            QFuture<std::optional<QString>> answer;
            try {
                engine->sendCommand(QStringLiteral("ucinewgame"));
                engine->sendCommand(QStringLiteral("position fen ") + run->fen);
                answer = engine->waitFor(QStringLiteral("go movetime ") + number(run->moveTimeMs),
                                         QStringLiteral("bestmove"), run->moveTimeMs + timing_.localExtraMs);
            } catch (const std::exception& e) {
                rulesLog(tag + QString::fromUtf8(e.what()));
                return finishEngineRun(run, std::nullopt);
            }
            whenFinished<std::optional<QString>>(this, answer, [this, run, tag](QFuture<std::optional<QString>> line) {
                if (const auto failure = futureError(line)) {
                    rulesLog(tag + *failure);
                    return finishEngineRun(run, std::nullopt);
                }
                finishEngineRun(run, moveOfLine(line.result()));
            });
        });
    });
}

void AiMoveChooser::finishEngineRun(const std::shared_ptr<EngineRun>& run, std::optional<QString> move) {
    // The result goes in before finish, because QPromise ignores results added afterwards and the
    // waiting callback would find none.
    run->promise.addResult(std::move(move));
    run->promise.finish();
}

}  // namespace pelvaro

#include "moc_ai_move_chooser.cpp"
