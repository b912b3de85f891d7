/*
 * Builds the stage on which AI move tests run: callers ask for a move through a page interface,
 * the request passes a recording spy into the engine wrapper, and from there goes as a task over a
 * local WebSocket to a scripted server. The fake pages hold plain fields that a test sets and
 * reads, and answer the chooser or play engine from them. A second recorder stands where the
 * built-in engine would be called and passes each search on. The session has to be connected
 * before a server move can arrive, and it must outlive the pages, whose callbacks point back into
 * it.
 */
#pragma once

// What the AI move tests share: a WebSocket session to the development
// server with the engine wrapper in task mode over the real engine task
// service, a spy between the callers and that wrapper, a recorder around the
// built-in engine's worker, and fake pages for the two callers.
#include "devserver/dev_server.h"
#include "devserver/engine_module.h"
#include "devserver/ws_module.h"
#include "engine/ai_move_chooser.h"
#include "engine/builtin_engine.h"
#include "engine/builtin_engine_worker.h"
#include "engine/create_play_engine.h"
#include "engine/uci_engine.h"
#include "rules/board_state.h"
#include "services/access_token_source.h"
#include "services/app_config_service.h"
#include "services/engine_tasks.h"
#include "services/system_event_router.h"
#include "services/ws_connection.h"
#include "services/ws_repo.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace engine_play_test {

using Json = nlohmann::ordered_json;
using namespace pelvaro;

// Skips only outside CI; in CI a missing program lets the test run on and fail, so the gap is
// noticed. It is a macro because QSKIP returns from the function it stands in, which has to be the
// test itself.
#define NEED_FAIRY_STOCKFISH()                                                  \
    do {                                                                        \
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi()) \
            QSKIP("fairy-stockfish is not installed");                          \
    } while (false)

inline const QString kStart = QString::fromLatin1(kStandardStartFen);

class FixedToken : public AccessTokenSource {
public:
    // Answers before the call returns. The text must equal the token the session allows on the
    // server and passes to connect().
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(QString("tok-ai")); }
};

// Forwards to the real wrapper and notes every call.
class SpyEngine : public ChessEngineService {
public:
    explicit SpyEngine(std::shared_ptr<ChessEngineService> inner) : inner_(std::move(inner)) {
        // Signal to signal, so a listener on the spy sees the lines the wrapper emits.
        connect(inner_.get(), &ChessEngineService::outputLine, this, &ChessEngineService::outputLine);
    }
    QStringList calls;

    bool isRunning() const override { return inner_->isRunning(); }
    bool hasLocalProcess() const override { return inner_->hasLocalProcess(); }
    void setTaskService(std::shared_ptr<EngineTaskRequester> s) override { inner_->setTaskService(std::move(s)); }
    QFuture<void> init() override {
        calls << "init";
        return inner_->init();
    }
    void sendCommand(const QString& command) override {
        calls << "send " + command;
        inner_->sendCommand(command);
    }
    QFuture<std::optional<QString>> waitFor(const QString& command, const QString& expected,
                                            std::optional<int> timeoutMs) override {
        // An absent time-out is written as -1. A level 7 search reads "wait go movetime 3500 level
        // 7 | bestmove | 13500", and tests compare this text exactly, so the format must not
        // drift.
        calls << QString("wait %1 | %2 | %3").arg(command, expected).arg(timeoutMs.value_or(-1));
        return inner_->waitFor(command, expected, timeoutMs);
    }
    QFuture<bool> isReady() override {
        calls << "isReady";
        return inner_->isReady();
    }
    void stop() override {
        calls << "stop";
        inner_->stop();
    }
    // Passed on without a note, like dispose, setTaskService and the two state queries; tests that
    // expect an empty list rely on `calls` holding only init, send, wait, isReady and stop.
    QFuture<std::optional<QString>> analyzeStartPosition() override { return inner_->analyzeStartPosition(); }
    QFuture<void> dispose() override { return inner_->dispose(); }

    // The calls that reached the engine's side, without init.
    QStringList commands() const {
        // Works on a copy, so `calls` still shows whether init ran.
        QStringList out = calls;
        out.removeAll("init");
        return out;
    }

private:
    std::shared_ptr<ChessEngineService> inner_;
};

// The development server, one WebSocket session to it and the app's engine
// stack over that session: task service, wrapper in task mode, spy.
struct EngineSession {
    // Declaration order matters here: the members below take pointers to those above, and C++
    // destroys them in reverse, so the server, tokens and config are still there when the repo and
    // connection go.
    devserver::DevServer server;
    FixedToken tokens;
    AppConfigService config{nullptr, {}};
    std::unique_ptr<WsConnection> connection;
    std::unique_ptr<WsRepo> repo;
    SystemEventRouter router;
    std::unique_ptr<EngineTaskService> service;
    std::shared_ptr<WindowsChessEngine> wrapper;
    std::shared_ptr<SpyEngine> engine;

    EngineSession() {
        if (!server.listen(0)) qFatal("no port");
        server.ws().allowToken("tok-ai");
        // The URL is read only after listen() has succeeded.
        connection = std::make_unique<WsConnection>(server.wsUrl(), QString());
        repo = std::make_unique<WsRepo>(connection.get(), [this] { return &tokens; }, &config, [] {});
        router.attach(repo.get());
        service = std::make_unique<EngineTaskService>(repo.get(), &router);
        wrapper = std::make_shared<WindowsChessEngine>();
        // The deleter does nothing because the unique_ptr above owns the service. The wrapper's
        // pointer therefore does not keep the service alive.
        wrapper->setTaskService(std::shared_ptr<EngineTaskService>(service.get(), [](EngineTaskService*) {}));
        engine = std::make_shared<SpyEngine>(wrapper);
    }
    ~EngineSession() {
        // The spy shares ownership of the wrapper, so both references have to be dropped before
        // the service they reach is destroyed.
        engine.reset();
        wrapper.reset();
        service.reset();
    }
    bool connectNow() {
        // Two layers: the outer one is empty until the callback has run, the inner one is empty
        // when connecting gave no error. Success is thus a set outer value with nothing inside,
        // while a time-out leaves the outer one empty.
        std::optional<std::optional<QString>> result;
        repo->connect("tok-ai", [&](std::optional<QString> e) { result = e; });
        return QTest::qWaitFor([&] { return result.has_value(); }, 5000) && !result->has_value();
    }
    std::function<bool()> connectedCheck() {
        return [this] { return repo->isConnected(); };
    }
    std::function<std::shared_ptr<ChessEngineService>()> engineSource() {
        return [this] { return std::static_pointer_cast<ChessEngineService>(engine); };
    }
    QList<Json> taskFrames() {
        QList<Json> out;
        for (const auto& r : server.ws().receivedNamed("engine:task")) out << r.message["engineTask"];
        return out;
    }
    // The server answers each of the next tasks with one of these moves, in order.
    void scriptMoves(const QStringList& moves) {
        for (const QString& move : moves) {
            devserver::EngineModule::Script script;
            script.reply = devserver::EngineModule::Script::Reply::move;
            script.move = move;
            server.engine().scriptNextTask(script);
        }
    }
    void scriptReply(devserver::EngineModule::Script::Reply reply, int times = 1) {
        devserver::EngineModule::Script script;
        script.reply = reply;
        server.engine().scriptNextTask(script, times);
    }
};

// Notes what the callers ask of the built-in engine; the real worker answers.
struct BuiltInRecorder {
    QList<EngineSearchRequest> requests;
    QList<QFuture<EngineSearchResult>> searches;
    // The returned function points at this recorder, so declare the recorder before the page that
    // uses it. Entry i of `requests` belongs to entry i of `searches`.
    std::function<QFuture<EngineSearchResult>(const EngineSearchRequest&)> runner() {
        return [this](const EngineSearchRequest& r) {
            requests << r;
            searches << runBuiltInEngine(r.fen, r.timeLimitMs, r.maxDepth, r.excludedMoves);
            return searches.last();
        };
    }
    // Blocks until search i has finished; i must name a search already started.
    std::optional<QString> answer(int i) const { return searches.value(i).result().moveText; }
};

// The AI game page as the chooser sees it.
struct FakeAiPage : AiMovePage {
    BoardState board;
    bool mounted = true;
    bool over = false;
    bool offline = false;
    bool thinking = false;
    std::optional<int> level;
    std::optional<int> offlineLevelValue;
    std::optional<int> builtInDepth;
    int generation = 0;
    QStringList calls;  // page calls and state updates, in order
    std::function<void()> onAfterMove;
    std::unique_ptr<AiMoveChooser> chooser;

    // The chooser receives a reference to this page and is the last field, so the state it may ask
    // for is already initialised.
    FakeAiPage(AiMoveChooser::ConnectedCheck connected, AiMoveChooser::EngineSource engine)
        : chooser(std::make_unique<AiMoveChooser>(*this, std::move(connected), std::move(engine))) {}
    ~FakeAiPage() override { chooser.reset(); }

    bool isMounted() const override { return mounted; }
    bool isGameOver() const override { return over; }
    bool isOfflineMode() const override { return offline; }
    // Offline hides the level even when a test has set one.
    std::optional<int> catalogueLevel() const override { return offline ? std::nullopt : level; }
    std::optional<int> offlineLevel() const override { return offlineLevelValue; }
    std::optional<int> catalogueBuiltInDepth() const override { return builtInDepth; }
    bool aiThinking() const override { return thinking; }
    void setAiThinking(bool on) override {
        thinking = on;
        calls << (on ? "thinking on" : "thinking off");
    }
    BoardState& boardState() override { return board; }
    void clearBoardSelection() override { calls << "clearSelection"; }
    int gameGeneration() const override { return generation; }
    void afterMove() override {
        calls << "afterMove";
        // Runs after the note, so whatever the hook adds to `calls` follows "afterMove".
        if (onAfterMove) onAfterMove();
    }
    void checkGameEnd() override {
        calls << "checkGameEnd";
        // The `over` check makes the end of a game take effect once; later calls only add their
        // note.
        if (!over && board.bridge().isGameOver()) {
            over = true;
            chooser->cancelScheduledMove();
        }
    }
    void playMoveSound() override { calls << "playMoveSound"; }

    // The page's new game: Red to move from the start, the choice forgotten.
    void resetGame() {
        // The FEN alone cannot tell two games apart: h2e2 played again after a reset gives the
        // same text. The generation differs.
        ++generation;
        // Set directly rather than through setAiThinking, so a reset leaves no line in `calls`.
        thinking = false;
        over = false;
        chooser->cancelScheduledMove();
        board.reset();
    }
    int movesPlayed() const { return int(board.history().size()); }
    bool waitUntilIdle(int timeoutMs) {
        // Checks both flags, since a move can be scheduled or in thought. Call it after
        // scheduleMove(); on a page that has not started it returns true at once.
        return QTest::qWaitFor([&] { return !thinking && !chooser->moveScheduled(); }, timeoutMs);
    }
};

// The Studio page in play mode as the play engine sees it.
struct FakeStudioPage : CreatePlayPage {
    BoardState board;
    // Null until startPlay(), and replaced by each later one, so a pointer from gameBridge() is
    // good only until then.
    std::unique_ptr<EngineBridge> game;
    BuiltinEngine lister;
    bool mounted = true;
    bool play = false;
    bool red = false;
    bool black = false;
    double redSeconds = 2.0;
    double blackSeconds = 2.0;
    bool thinking = false;
    bool shown = false;
    int generation = 0;
    int notices = 0;
    QString noticeKey;
    int analysisClears = 0;
    std::optional<QString> fenShown;  // what the page's FEN reads as, when not the board's own
    BoardState* sharedBoard = nullptr;  // another page's board, played on together
    std::unique_ptr<CreatePlayEngine> engine;

    FakeStudioPage(CreatePlayEngine::ConnectedCheck connected, CreatePlayEngine::EngineSource source)
        : engine(std::make_unique<CreatePlayEngine>(*this, std::move(connected), std::move(source))) {}
    ~FakeStudioPage() override { engine.reset(); }

    bool isMounted() const override { return mounted; }
    bool playMode() const override { return play; }
    bool aiPlaysRed() const override { return red; }
    bool aiPlaysBlack() const override { return black; }
    double redThinkSeconds() const override { return redSeconds; }
    double blackThinkSeconds() const override { return blackSeconds; }
    bool aiThinking() const override { return thinking; }
    void setAiThinking(bool on) override { thinking = on; }
    bool gameOverShown() const override { return shown; }
    EngineBridge* gameBridge() override { return game.get(); }
    BuiltinEngine& moveGenEngine() override { return lister; }
    BoardState& boardState() override { return sharedBoard ? *sharedBoard : board; }
    // `fenShown` changes only the text reported; the board keeps its own position.
    QString boardFen() override { return fenShown.value_or(boardState().fen()); }
    int gameGeneration() const override { return generation; }
    bool maybeShowGameOver() override {
        // The game bridge decides when there is one; before play starts the board's own bridge
        // does.
        EngineBridge& test = game ? *game : boardState().bridge();
        // False means either that the game goes on or that the notice is already up, so `notices`
        // grows once until `shown` is cleared.
        if (!test.isGameOver() || shown) return false;
        shown = true;
        ++notices;
        const bool redToMove = test.sideToMove() == Side::red;
        // The side to move is the one checkmated, so Red to move means Black has won. An ending
        // that is neither checkmate nor stalemate counts as a draw.
        noticeKey = test.isCheckmate()   ? (redToMove ? "game_over_black_wins" : "game_over_red_wins")
                    : test.isStalemate() ? "game_over_stalemate"
                                         : "game_over_draw";
        return true;
    }
    void clearAnalysisResult() override { ++analysisClears; }

    // Entering play mode: the position on the board and in the game bridge, then the engine.
    void startPlay(const QString& fen) {
        // With `sharedBoard` set this loads the other page's board too. The request comes last
        // because the engine reads the position and flags set here.
        boardState().loadFromFen(fen);
        game = std::make_unique<EngineBridge>(std::make_unique<Position>());
        game->loadFen(fen);
        play = true;
        shown = false;
        engine->requestMove();
    }
    // Repeats the choice made in boardState(), which is not const and cannot be called here.
    int movesPlayed() const { return int((sharedBoard ? *sharedBoard : board).history().size()); }
};

// Whether `moves` replayed from `fen` are each legal by the rules, chase rule included.
inline bool legalGame(const QString& fen, const QList<MoveRecord>& moves, QString* problem) {
    // One board carries the whole game because the chase rule depends on history: after six checks
    // a8a9 is refused as move 13, while twelve quiet plies reach the same FEN and allow it.
    // `problem` must not be null and is written only on failure.
    BoardState replay;
    replay.loadFromFen(fen);
    for (int i = 0; i < moves.size(); ++i) {
        if (!applyUciMove(replay, moves[i].uci)) {
            *problem = QString("move %1 (%2) is not legal after %3").arg(i + 1).arg(moves[i].uci, replay.fen());
            return false;
        }
    }
    return true;
}

}  // namespace engine_play_test
