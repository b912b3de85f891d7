#pragma once

// The engine turn loop of play from a position, the one both the Studio's
// play mode and the play-from-position page run: it plays the sides the page
// gives it, with each side's thinking time. By default its moves come from the
// server's engine when the WebSocket is connected, else the built-in engine,
// and as a last resort the first generated move the rules accept; a page may
// give its own move source instead (then no fallback plays). A move asked for
// a position the page has left is dropped. After every move, the engine's or
// the player's, afterPlayerMove keeps the page's game bridge in step and hands
// the turn on, so with both sides played the game runs to its end by itself.

#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QObject>
#include <QString>

#include "engine/builtin_engine_worker.h"
#include "engine/page_engine.h"
#include "rules/square.h"

namespace pelvaro {

class BoardState;
class BuiltinEngine;
class ChessEngineService;
class EngineBridge;

// What the play engine reads and calls on the Studio page.
class CreatePlayPage {
public:
    virtual ~CreatePlayPage() = default;

    virtual bool isMounted() const = 0;
    virtual bool playMode() const = 0;
    virtual bool aiPlaysRed() const = 0;
    virtual bool aiPlaysBlack() const = 0;
    virtual double redThinkSeconds() const = 0;
    virtual double blackThinkSeconds() const = 0;
    virtual bool aiThinking() const = 0;
    virtual void setAiThinking(bool thinking) = 0;  // a state update of the page
    virtual bool gameOverShown() const = 0;

    // Created by the page when play mode starts; none before.
    virtual EngineBridge* gameBridge() = 0;
    // Owned by the page; lists the moves of a position, UI thread only.
    virtual BuiltinEngine& moveGenEngine() = 0;
    virtual BoardState& boardState() = 0;
    // The FEN the engines start from (the board state's).
    virtual QString boardFen();
    // Raised by the page on restart, undo and new positions: a move computed
    // under another generation is never played.
    virtual int gameGeneration() const = 0;

    // Shows the game-over notice once per game; true when it did so now.
    virtual bool maybeShowGameOver() = 0;
    virtual void clearAnalysisResult() = 0;  // a state update of the page, after every move
    // The engine's move is about to be played (with CreatePlayTiming::showMoveMs).
    virtual void showEngineMove(const BoardSquare& from, const BoardSquare& to);
};

// Waits of the play engine; tests shrink them. The defaults are the Studio's.
struct CreatePlayTiming {
    int startDelayMs = 50;       // from setting aiThinking to the search
    int minimumThinkMs = 300;    // a move is never played sooner
    int serverExtraMs = 10000;   // server wait: thinking time + this
    int bothSidesDelayMs = -1;   // the start delay when the engine plays both sides (-1: startDelayMs)
    int chainDelayMs = 0;        // added before a search that follows the engine's own move
    int showMoveMs = 0;          // the move is shown (showEngineMove) this long before it is played
};

class CreatePlayEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int kDepthLimit = 64;

    using ConnectedCheck = std::function<bool()>;
    using EngineSource = std::function<std::shared_ptr<ChessEngineService>()>;
    using BuiltInRunner = std::function<QFuture<EngineSearchResult>(const EngineSearchRequest&)>;
    // A page's own source: the move text (two squares first) for a FEN and a thinking time, or none.
    using MoveSource = std::function<QFuture<std::optional<QString>>(const QString& fen, int thinkMs)>;

    CreatePlayEngine(CreatePlayPage& page, ConnectedCheck connected, EngineSource engine, QObject* parent = nullptr);
    // Sends "stop" through a running engine, as the page's disposal does.
    ~CreatePlayEngine() override;

    void setTiming(const CreatePlayTiming& timing) { timing_ = timing; }
    void setBuiltInRunner(BuiltInRunner runner);
    // Every move from `source`: no built-in engine, no generated move, and no
    // move at all when it answers none or fails.
    void setMoveSource(MoveSource source) { source_ = std::move(source); }

    // Plays at most one engine move for the side to move, if the engine plays it.
    void requestMove() { startRun(false); }
    // After every move in play mode.
    void afterPlayerMove();
    // The word after "bestmove" of the server's answer, none without one.
    QFuture<std::optional<QString>> requestServerMove(const QString& fen, int thinkMs);

    std::shared_ptr<ChessEngineService> aiEngine() const { return engine_.engine(); }
    bool aiEngineReady() const { return engine_.ready(); }

private:
    struct Run;

    void search(const std::shared_ptr<Run>& run);
    void builtInMove(const std::shared_ptr<Run>& run);
    void onAnswer(const std::shared_ptr<Run>& run, const std::optional<QString>& text);
    void onMove(const std::shared_ptr<Run>& run, const BoardSquare& from, const BoardSquare& to);
    void show(const std::shared_ptr<Run>& run, const BoardSquare& from, const BoardSquare& to);
    void play(const std::shared_ptr<Run>& run, const BoardSquare& from, const BoardSquare& to);
    void handOn(bool afterEngineMove);
    void startRun(bool afterEngineMove);
    bool stillCurrent(const std::shared_ptr<Run>& run);
    void fail(const std::shared_ptr<Run>& run);
    void clearThinking(quint64 chain);

    CreatePlayPage& page_;
    ConnectedCheck connected_;
    BuiltInRunner builtIn_;
    MoveSource source_;
    CreatePlayTiming timing_;
    PageEngine engine_;
    quint64 chain_ = 0;
    QFuture<EngineSearchResult> search_;
};

}  // namespace pelvaro
