/*
 * Plays the engine's side or sides on a page in play mode. startRun checks whose turn it is and
 * opens a Run; search lists the moves and asks the move source, the server or the built-in engine.
 * The answer then passes through onMove and show, which add the waits, to play, which puts it to
 * the rules. handOn syncs the game and calls startRun again, so with both sides set to the engine
 * the game goes on by itself until it ends or the page changes.
 */
#include "engine/create_play_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QPromise>
#include <QTimer>

#include "engine/builtin_engine.h"
#include "support/future_callbacks.h"
#include "engine/uci_engine.h"
#include "rules/board_state.h"
#include "rules/fen_text.h"
#include "rules/rules_log.h"

namespace pelvaro {

namespace {

constexpr int kMaxThinkMs = 600000;

// Whole milliseconds of a thinking time; a time of zero or less would let the
// built-in engine search without a limit, so it becomes one millisecond.
int thinkMsOf(double seconds) {
    // Written as a negation so that NaN, which compares false with everything, also becomes 1.
    if (!(seconds > 0)) return 1;
    // 1.5 s gives 1500, 0.0004 s truncates to 0 and is raised to 1, 900 s is cut to 600000. The
    // clamp works on doubles because converting an out-of-range double to int is undefined.
    return int(std::clamp(std::trunc(seconds * 1000.0), 1.0, double(kMaxThinkMs)));
}

BoardSquare cellSquare(int cell) {
    // Callers run this inside a try block, so a bad cell ends the run through fail instead of
    // reading past the name table.
    if (cell < 0 || cell >= kEngineCells) throw InvalidArgument("Invalid engine cell: " + std::to_string(cell));
    return parseAlgebraicSquare(std::string(engineSquareNames[cell]));
}

bool noServerMove(const QString& word) {
    return word.isEmpty() || word == QLatin1String("(none)") || word == QLatin1String("0000");
}

}  // namespace

QString CreatePlayPage::boardFen() { return boardState().fen(); }
void CreatePlayPage::showEngineMove(const BoardSquare&, const BoardSquare&) {}

// State of one engine turn, shared by the timers and callbacks that carry it forward.
struct CreatePlayEngine::Run {
    quint64 chain = 0;
    int generation = 0;
    QString boardFen;  // as the page gave it
    QString fen;       // as the engines get it
    // Pseudo-legal moves of the position, kept as a substitute when the search finds no move or
    // the rules refuse the chosen one.
    std::vector<int> moves;
    int thinkMs = 0;
    QElapsedTimer stopwatch;
};

CreatePlayEngine::CreatePlayEngine(CreatePlayPage& page, ConnectedCheck connected, EngineSource engine,
                                   QObject* parent)
    : QObject(parent),
      page_(page),
      connected_(std::move(connected)),
      builtIn_([](const EngineSearchRequest& r) {
          return runBuiltInEngine(r.fen, r.timeLimitMs, r.maxDepth, r.excludedMoves);
      }),
      engine_(std::move(engine)) {}

CreatePlayEngine::~CreatePlayEngine() {
    // Both kinds of search are ended: the built-in one by cancelling its future, the engine
    // wrapper's only if a wrapper exists and is running.
    search_.cancel();
    if (engine_.engine() && engine_.engine()->isRunning()) engine_.engine()->stop();
}

void CreatePlayEngine::setBuiltInRunner(BuiltInRunner runner) {
    if (runner) builtIn_ = std::move(runner);
}

void CreatePlayEngine::startRun(bool afterEngineMove) {
    if (!page_.playMode()) return;
    EngineBridge* game = page_.gameBridge();
    // The page's game bridge decides when there is one; otherwise the board's own bridge is asked.
    if (game ? game->isGameOver() : page_.boardState().bridge().isGameOver()) return;
    if (page_.gameOverShown() || page_.aiThinking()) return;
    const bool red = page_.boardState().bridge().sideToMove() == Side::red;
    // Leaves the turn to the player unless the engine has been given the side to move.
    if (!(red ? page_.aiPlaysRed() : page_.aiPlaysBlack())) return;

    auto run = std::make_shared<Run>();
    // The new number makes any older run stale: it can neither clear aiThinking nor ask for a new
    // move.
    run->chain = ++chain_;
    run->generation = page_.gameGeneration();
    run->boardFen = page_.boardFen();
    page_.setAiThinking(true);
    const bool both = page_.aiPlaysRed() && page_.aiPlaysBlack();
    // A negative bothSidesDelayMs means no special value, so the ordinary start delay applies even
    // when the engine plays both sides.
    const int start = both && timing_.bothSidesDelayMs >= 0 ? timing_.bothSidesDelayMs : timing_.startDelayMs;
    // With a start delay of 300 and a chainDelayMs of 200, a reply to an engine move waits 500 ms
    // and a reply to the player 300.
    const int delay = start + (afterEngineMove ? timing_.chainDelayMs : 0);
    QTimer::singleShot(delay, this, [this, run] { search(run); });
}

void CreatePlayEngine::clearThinking(quint64 chain) {
    if (chain == chain_ && page_.isMounted()) page_.setAiThinking(false);
}

void CreatePlayEngine::fail(const std::shared_ptr<Run>& run) { clearThinking(run->chain); }

// A move for a position the page has left is dropped; the engine then looks
// at the position the page holds now (after an undo it may be its turn again).
bool CreatePlayEngine::stillCurrent(const std::shared_ptr<Run>& run) {
    // Compared with the text as the page gave it; run->fen may differ from it after normalizing,
    // which would make an unchanged position look new.
    if (page_.playMode() && page_.gameGeneration() == run->generation && page_.boardFen() == run->boardFen)
        return true;
    // Only the newest run starts over, or several stale ones would each ask for a move. aiThinking
    // is cleared first because startRun returns while it is set.
    if (run->chain == chain_) {
        clearThinking(run->chain);
        requestMove();
    }
    return false;
}

void CreatePlayEngine::search(const std::shared_ptr<Run>& run) {
    if (!page_.isMounted() || !stillCurrent(run)) return;
    try {
        run->fen = normalizeElephantLetters(run->boardFen);
        BuiltinEngine& lister = page_.moveGenEngine();
        lister.loadFen(run->fen);
        // False asks for quiet moves as well as captures.
        run->moves = lister.generateMoves(false);
        // With no move to list there is nothing to search, and the later use of moves.front()
        // relies on this exit.
        if (run->moves.empty()) return fail(run);
        const bool red = page_.boardState().bridge().sideToMove() == Side::red;
        run->thinkMs = thinkMsOf(red ? page_.redThinkSeconds() : page_.blackThinkSeconds());
        run->stopwatch.start();
        QFuture<std::optional<QString>> answer;
        // A set source_ takes precedence over the server and the built-in engine, whether or not
        // there is a connection.
        if (source_) answer = source_(run->fen, run->thinkMs);
        else if (!connected_ || !connected_()) return builtInMove(run);
        else answer = requestServerMove(run->fen, run->thinkMs);
        whenFinished<std::optional<QString>>(this, answer, [this, run](QFuture<std::optional<QString>> done) {
            if (!page_.isMounted() || !stillCurrent(run)) return;
            // An error counts as no answer, so onAnswer decides alone whether the built-in engine
            // steps in.
            onAnswer(run, futureError(done) ? std::nullopt : done.result());
        });
    } catch (const std::exception&) {
        fail(run);
    }
}

void CreatePlayEngine::onAnswer(const std::shared_ptr<Run>& run, const std::optional<QString>& text) {
    // A word that names no two squares is no move: the built-in engine plays instead.
    if (text && text->size() >= 4) {
        try {
            const BoardSquare from = parseAlgebraicSquare(text->left(2).toStdString());
            const BoardSquare to = parseAlgebraicSquare(text->mid(2, 2).toStdString());
            return onMove(run, from, to);
        } catch (const std::exception&) {
        }
    }
    // With a source_ of its own the run does not replace a missing or unreadable answer by a
    // built-in move; it ends.
    if (source_) return fail(run);
    builtInMove(run);
}

void CreatePlayEngine::builtInMove(const std::shared_ptr<Run>& run) {
    // thinkMs is at least 1 here, so the search has a real time limit besides the depth.
    search_ = builtIn_(EngineSearchRequest{run->fen, kDepthLimit, run->thinkMs, std::nullopt});
    whenFinished<EngineSearchResult>(this, search_, [this, run](QFuture<EngineSearchResult> future) {
        if (!page_.isMounted()) return;
        if (futureError(future)) return fail(run);
        try {
            int move = future.result().move;
            // Code 0 means the search chose nothing; the first listed move stands in, and play
            // still puts it to the rules.
            if (move == 0) move = run->moves.front();
            onMove(run, cellSquare(engineMoveFrom(move)), cellSquare(engineMoveTo(move)));
        } catch (const std::exception&) {
            fail(run);
        }
    });
}

void CreatePlayEngine::onMove(const std::shared_ptr<Run>& run, const BoardSquare& from, const BoardSquare& to) {
    const qint64 elapsed = run->stopwatch.elapsed();
    if (elapsed < timing_.minimumThinkMs) {
        // The rest of the minimum is waited out: with 500 ms required and 180 used, the move is
        // shown 320 ms later.
        QTimer::singleShot(int(timing_.minimumThinkMs - elapsed), this, [this, run, from, to] { show(run, from, to); });
        return;
    }
    show(run, from, to);
}

void CreatePlayEngine::show(const std::shared_ptr<Run>& run, const BoardSquare& from, const BoardSquare& to) {
    // No display time means no announcement of the move; play does its own check of the page and
    // position.
    if (timing_.showMoveMs <= 0) return play(run, from, to);
    if (!page_.isMounted() || !stillCurrent(run)) return;
    page_.showEngineMove(from, to);
    QTimer::singleShot(timing_.showMoveMs, this, [this, run, from, to] { play(run, from, to); });
}

void CreatePlayEngine::play(const std::shared_ptr<Run>& run, const BoardSquare& from, const BoardSquare& to) {
    // Asked again because the display time gave the page another chance to change.
    if (!page_.isMounted() || !stillCurrent(run)) return;
    // Cleared before handOn, whose startRun would otherwise refuse the next engine turn.
    clearThinking(run->chain);
    try {
        BoardState& board = page_.boardState();
        // tryMoveWithRules has the last word, as the listed moves are only pseudo-legal and take
        // no account of rules such as the one on chasing.
        bool played = board.tryMoveWithRules(from, to);
        // The rules refused it (a chase, say): the first generated move they accept.
        for (auto code = run->moves.begin(); !source_ && !played && code != run->moves.end(); ++code) {
            const BoardSquare f = cellSquare(engineMoveFrom(*code));
            const BoardSquare t = cellSquare(engineMoveTo(*code));
            // This one has just been refused, so it is not tried twice.
            if (f == from && t == to) continue;
            played = board.tryMoveWithRules(f, t);
        }
        // If nothing was accepted the turn ends here with aiThinking already off and the board
        // unchanged.
        if (played) handOn(true);
    } catch (const std::exception&) {
        fail(run);
    }
}

void CreatePlayEngine::afterPlayerMove() { handOn(false); }

void CreatePlayEngine::handOn(bool afterEngineMove) {
    if (!page_.playMode()) return;
    page_.clearAnalysisResult();
    // The game bridge is brought up to date before the game-over check and startRun, which asks it
    // whether the game has ended. A failed load is logged and play goes on.
    if (EngineBridge* game = page_.gameBridge()) {
        try {
            game->loadFen(page_.boardState().fen());
        } catch (const std::exception& error) {
            rulesLog(QStringLiteral("Error syncing game engine: ") + QString::fromUtf8(error.what()));
        }
    }
    if (!page_.maybeShowGameOver()) startRun(afterEngineMove);
}

// The future ends with a move word or with none; errors on the way are logged and turned into
// none, so the caller can go on to the built-in engine.
QFuture<std::optional<QString>> CreatePlayEngine::requestServerMove(const QString& fen, int thinkMs) {
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();
    auto finish = [promise](std::optional<QString> word) {
        promise->addResult(std::move(word));
        promise->finish();
    };
    if (!connected_ || !connected_()) {
        finish(std::nullopt);
        return future;
    }
    const QString tag = QStringLiteral("BE Pikafish WS error: ");
    auto failed = [tag, finish](const QString& error) {
        rulesLog(tag + error);
        finish(std::nullopt);
    };
    engine_.use(this, [this, fen, thinkMs, finish, failed](std::shared_ptr<ChessEngineService> engine,
                                                           std::optional<QString> error) {
        if (error) return failed(*error);
        // The commands wait for the engine to report ready, and the captured pointer keeps it
        // alive until then.
        whenFinished<bool>(this, engine->isReady(), [this, engine, fen, thinkMs, finish, failed](QFuture<bool> ready) {
            if (const auto problem = futureError(ready)) return failed(*problem);
            QFuture<std::optional<QString>> answer;
            try {
                engine->sendCommand(QStringLiteral("ucinewgame"));
                engine->sendCommand(QStringLiteral("position fen ") + fen);
                // The wait outlasts the thinking time by serverExtraMs, leaving room for the
                // answer to travel.
                answer = engine->waitFor(QStringLiteral("go movetime ") + QString::number(thinkMs),
                                         QStringLiteral("bestmove"), thinkMs + timing_.serverExtraMs);
            } catch (const std::exception& e) {
                return failed(QString::fromUtf8(e.what()));
            }
            whenFinished<std::optional<QString>>(this, answer, [finish, failed](QFuture<std::optional<QString>> line) {
                if (const auto problem = futureError(line)) return failed(*problem);
                const std::optional<QString> text = line.result();
                if (!text || !text->contains(QLatin1String("bestmove"))) return finish(std::nullopt);
                const QStringList parts = text->split(QLatin1Char(' '));
                // "bestmove (none)" and a bare "bestmove" both count as no move. Whether the word
                // names two squares is left to onAnswer.
                if (parts.size() < 2 || noServerMove(parts[1])) return finish(std::nullopt);
                finish(parts[1]);
            });
        });
    });
    return future;
}

}  // namespace pelvaro

#include "moc_create_play_engine.cpp"
