#pragma once

// The computer's move on the AI game page: a move already played in the same
// position, else the server's engine through the engine wrapper, else the
// built-in engine in its worker. Refused moves are remembered per position and
// the choice is tried again, three tries in all. The page is reached only
// through AiMovePage, the WebSocket status and the engine through functions
// the page hands over, so this stays below the services layer.

#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "engine/builtin_engine_worker.h"
#include "engine/page_engine.h"

class QTimer;

namespace pelvaro {

class BoardState;
class ChessEngineService;

// Engine move time of a catalogue opponent: level x 500 ms within 500..15,000 ms.
int aiThinkTimeForLevel(int level);

// What the chooser reads and calls on its page.
class AiMovePage {
public:
    virtual ~AiMovePage() = default;

    virtual bool isMounted() const = 0;
    virtual bool isGameOver() const = 0;
    virtual bool isOfflineMode() const = 0;
    // The catalogue opponent's level, none without one.
    virtual std::optional<int> catalogueLevel() const = 0;
    virtual std::optional<int> offlineLevel() const = 0;
    // Depth of the built-in engine when it stands in for a catalogue opponent;
    // none searches as deep as the move time allows.
    virtual std::optional<int> catalogueBuiltInDepth() const { return std::nullopt; }

    virtual bool aiThinking() const = 0;
    virtual void setAiThinking(bool thinking) = 0;  // a state update of the page
    virtual BoardState& boardState() = 0;
    // The page skips it when its board view has no state.
    virtual void clearBoardSelection() = 0;
    // Raised by the page on reset, reload, undo and new game: a move computed
    // under another generation is never played.
    virtual int gameGeneration() const = 0;

    virtual void afterMove() = 0;
    virtual void checkGameEnd() = 0;
    virtual void playMoveSound() = 0;
};

// Waits of the choice; tests shrink them.
struct AiMoveTiming {
    int scheduleDelayMs = 120;   // from scheduling to the request
    int minimumThinkMs = 500;    // an engine move is never shown sooner
    int serverExtraMs = 10000;   // server attempt: move time + this
    int localExtraMs = 5000;     // local engine attempt: move time + this
    // A catalogue opponent's move is shown no sooner than its move time, on
    // the server and the built-in path alike (a shallow fallback search would
    // otherwise answer at once).
    bool holdMoveTime = false;
    double moveTimeScale = 1.0;  // of a catalogue level's move time; benches shorten it
};

class AiMoveChooser : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRetries = 3;

    using ConnectedCheck = std::function<bool()>;
    using EngineSource = std::function<std::shared_ptr<ChessEngineService>()>;
    using BuiltInRunner = std::function<QFuture<EngineSearchResult>(const EngineSearchRequest&)>;

    // `connected` answers whether the app's WebSocket is connected now;
    // `engine` hands out the engine wrapper, asked once on first use.
    AiMoveChooser(AiMovePage& page, ConnectedCheck connected, EngineSource engine, QObject* parent = nullptr);
    ~AiMoveChooser() override;

    void setTiming(const AiMoveTiming& timing) { timing_ = timing; }
    // Replaces runBuiltInEngine (tests watch the requests).
    void setBuiltInRunner(BuiltInRunner runner);

    // Sets aiThinking and asks for a move after the scheduling delay; nothing
    // when the game is over, a move is already being chosen or the page has
    // no opponent.
    void scheduleMove();
    // The pending scheduled request, if any, does not start (game end, reset).
    void cancelScheduledMove();
    bool moveScheduled() const;

    // Chooses and plays one move for the page's position; retry counts the
    // refused moves of this position so far.
    void requestMove(int retry = 0);

    // The engines' move for a position (server, then a local engine process):
    // none when neither gave one. Also used for hints and puzzle replies.
    QFuture<std::optional<QString>> engineMove(const QString& fen, int moveTimeMs, std::optional<int> level);

    const QHash<QString, QString>& moveCache() const { return moveCache_; }
    const QHash<QString, QStringList>& rejectedMoves() const { return rejectedMoves_; }
    std::shared_ptr<ChessEngineService> aiEngine() const { return engine_.engine(); }
    bool aiEngineReady() const { return engine_.ready(); }

private:
    struct Run;
    struct EngineRun;

    void request(int retry, quint64 chain);
    void serverCandidate(const std::shared_ptr<Run>& run);
    void builtInCandidate(const std::shared_ptr<Run>& run);
    void onCandidate(const std::shared_ptr<Run>& run, std::optional<QString> candidate);
    void playCandidate(const std::shared_ptr<Run>& run);
    bool stillCurrent(const std::shared_ptr<Run>& run);
    void clearThinking(quint64 chain);
    void engineError(const std::shared_ptr<Run>& run, const QString& error);

    void serverAttempt(const std::shared_ptr<EngineRun>& run);
    void localAttempt(const std::shared_ptr<EngineRun>& run);
    void finishEngineRun(const std::shared_ptr<EngineRun>& run, std::optional<QString> move);

    AiMovePage& page_;
    ConnectedCheck connected_;
    BuiltInRunner builtIn_;
    AiMoveTiming timing_;
    QTimer* scheduleTimer_ = nullptr;

    QHash<QString, QString> moveCache_;
    QHash<QString, QStringList> rejectedMoves_;
    PageEngine engine_;

    // Raised whenever a new choice begins, so an older one that ends late
    // leaves the newer one's aiThinking alone.
    quint64 chain_ = 0;
    QFuture<EngineSearchResult> search_;
};

}  // namespace pelvaro
