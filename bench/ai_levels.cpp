// Strength and thinking time of the AI page's opponents, played through the
// page's move choice (AiMoveChooser over a headless page):
//   (a) catalogue levels 1-5, 5-10, 10-15, 15-20, on the server path (the
//       development server in-process) and on the built-in fallback;
//   (b) offline levels 2-1, 4-2, 6-4, 8-6, 10-8;
//   (c) levels 1, 5, 10, 15, 20 on the server path against full-strength
//       fairy-stockfish at 100 ms a move.
// Games come in colour-swapped pairs from the same book exit and are judged
// by our rules (localGameEnd; a game still going at the ply limit is a draw).
// A timing round at real times prints each level's median and maximum
// thinking time (offline levels also the 95th percentile).
//
// Usage: ai_levels [--games 20] [--time-scale 0.1] [--plies 200] [--only a|b|c|timing]

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "book/opening_book.h"
#include "devserver/dev_server.h"
#include "devserver/ws_module.h"
#include "engine/ai_move_chooser.h"
#include "engine/builtin_engine.h"
#include "engine/uci_engine.h"
#include "local_play/ai/ai_strength.h"
#include "local_play/offline/local_game.h"
#include "rules/board_state.h"
#include "services/access_token_source.h"
#include "services/app_config_service.h"
#include "services/engine_tasks.h"
#include "services/system_event_router.h"
#include "services/ws_connection.h"
#include "services/ws_repo.h"
#include "uci_referee.h"

using namespace pelvaro;

namespace {

void waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class Token : public AccessTokenSource {
public:
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(QString("tok-bench")); }
};

// The development server and one session to it, as the app holds them.
struct Server {
    devserver::DevServer server;
    Token tokens;
    AppConfigService config{nullptr, {}};
    std::unique_ptr<WsConnection> connection;
    std::unique_ptr<WsRepo> repo;
    SystemEventRouter router;
    std::unique_ptr<EngineTaskService> tasks;
    std::shared_ptr<WindowsChessEngine> engine;
    bool start() {
        if (!server.listen(0)) return false;
        server.ws().allowToken("tok-bench");
        connection = std::make_unique<WsConnection>(server.wsUrl(), QString());
        repo = std::make_unique<WsRepo>(connection.get(), [this] { return &tokens; }, &config, [] {});
        router.attach(repo.get());
        tasks = std::make_unique<EngineTaskService>(repo.get(), &router);
        engine = std::make_shared<WindowsChessEngine>();
        engine->setTaskService(std::shared_ptr<EngineTaskService>(tasks.get(), [](EngineTaskService*) {}));
        bool done = false;
        repo->connect("tok-bench", [&](std::optional<QString>) { done = true; });
        waitUntil([&] { return done; }, 5000);
        return repo->isConnected();
    }
};

struct Player {
    enum Kind { catalogue, offline, fairy } kind = catalogue;
    int level = 1;
    bool server = false;
    QString name() const {
        if (kind == fairy) return QStringLiteral("fairy-stockfish");
        return (kind == catalogue ? QStringLiteral("L") : QStringLiteral("offline ")) + QString::number(level) +
               (kind == catalogue ? (server ? QStringLiteral("/server") : QStringLiteral("/fallback")) : QString());
    }
};

// The page as the chooser sees it: one board shared by both sides.
struct BenchPage : AiMovePage {
    BoardState& board;
    Player side;
    bool thinking = false;
    int moves = 0;
    std::unique_ptr<AiMoveChooser> chooser;
    BenchPage(BoardState& b, Player s, Server* srv, double scale) : board(b), side(s) {
        auto connected = [srv, s] { return s.server && srv && srv->repo->isConnected(); };
        auto engine = [srv]() -> std::shared_ptr<ChessEngineService> {
            if (!srv) throw std::runtime_error("no server");
            return srv->engine;
        };
        chooser = std::make_unique<AiMoveChooser>(*this, connected, engine);
        AiMoveTiming t;
        t.scheduleDelayMs = 0;
        t.holdMoveTime = true;
        t.moveTimeScale = scale;
        t.minimumThinkMs = 0;
        chooser->setTiming(t);
    }
    bool isMounted() const override { return true; }
    bool isGameOver() const override { return false; }
    bool isOfflineMode() const override { return side.kind == Player::offline; }
    std::optional<int> catalogueLevel() const override {
        return side.kind == Player::catalogue ? std::optional<int>(side.level) : std::nullopt;
    }
    std::optional<int> offlineLevel() const override {
        return side.kind == Player::offline ? std::optional<int>(side.level) : std::nullopt;
    }
    std::optional<int> catalogueBuiltInDepth() const override { return aiFallbackDepthForLevel(side.level); }
    bool aiThinking() const override { return thinking; }
    void setAiThinking(bool on) override { thinking = on; }
    BoardState& boardState() override { return board; }
    void clearBoardSelection() override {}
    int gameGeneration() const override { return 0; }
    void afterMove() override { ++moves; }
    void checkGameEnd() override {}
    void playMoveSound() override {}
};

QStringList bookLine() {
    BuiltinEngine engine;
    engine.loadFen(QString::fromLatin1(kStandardStartFen));
    QStringList line;
    for (int move = probeOpeningBook(engine.bookKey()); move != 0 && line.size() < 12;
         move = probeOpeningBook(engine.bookKey())) {
        if (!engine.makeMove(move)) break;
        line << engineMoveText(move);
    }
    return line;
}

// One move by `side`, timed from the request; false when it found none.
bool moveFor(BenchPage& page, testsupport::UciReferee* fairy, qint64* thinkMs) {
    QElapsedTimer clock;
    clock.start();
    if (page.side.kind == Player::fairy) {
        if (!fairy) return false;
        const QString move = fairy->search(page.board.fen(), QStringLiteral("movetime 100")).bestMove;
        if (thinkMs) *thinkMs = clock.elapsed();
        return !move.isEmpty() && applyUciMove(page.board, move);
    }
    const int before = page.moves;
    page.chooser->scheduleMove();
    waitUntil([&] { return !page.thinking; }, 120000);
    if (thinkMs) *thinkMs = clock.elapsed();
    return page.moves > before;
}

// 1 a red win, 0 a black win, 0.5 a draw.
double playGame(const Player& red, const Player& black, const QStringList& opening, Server* server, double scale,
                testsupport::UciReferee* fairy, int plies) {
    BoardState board(false);
    for (const QString& m : opening)
        if (!applyUciMove(board, m)) break;
    BenchPage r(board, red, server, scale), b(board, black, server, scale);
    for (int ply = 0; ply < plies; ++ply) {
        if (const auto end = localGameEnd(board.bridge()))
            return end->winner == GameResult::whiteWins ? 1.0 : end->winner == GameResult::blackWins ? 0.0 : 0.5;
        BenchPage& mover = board.isRedToMove() ? r : b;
        if (!moveFor(mover, fairy, nullptr)) return board.isRedToMove() ? 0.0 : 1.0;
    }
    return 0.5;
}

void match(const Player& strong, const Player& weak, int games, Server* server, double scale,
           testsupport::UciReferee* fairy, int plies) {
    double score = 0;
    int played = 0;
    for (int pair = 0; pair < (games + 1) / 2; ++pair) {
        const QStringList opening = bookLine();
        score += playGame(strong, weak, opening, server, scale, fairy, plies);
        score += 1.0 - playGame(weak, strong, opening, server, scale, fairy, plies);
        played += 2;
    }
    std::printf("%-22s vs %-22s  %5.1f / %d  (%.0f %%)\n", qPrintable(strong.name()), qPrintable(weak.name()), score,
                played, 100.0 * score / played);
    std::fflush(stdout);
}

qint64 percentile(QList<qint64> v, double p) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[std::min<qsizetype>(v.size() - 1, qsizetype(p * (v.size() - 1) + 0.5))];
}

void timingRound(Server* server, bool useServer) {
    const QStringList opening = bookLine();
    std::printf("\ntiming (%s, real times): level  median  max  aiThinkTimeForLevel\n",
                useServer ? "server" : "fallback");
    for (int level = 1; level <= 20; ++level) {
        QList<qint64> times;
        BoardState board(false);
        for (const QString& m : opening) applyUciMove(board, m);
        BenchPage page(board, Player{Player::catalogue, level, useServer}, server, 1.0);
        for (int i = 0; i < 3; ++i) {
            qint64 t = 0;
            if (!moveFor(page, nullptr, &t)) break;
            times << t;
            BenchPage other(board, Player{Player::offline, 2, false}, nullptr, 1.0);
            if (!moveFor(other, nullptr, nullptr)) break;
        }
        std::printf("  L%-2d %6lld %6lld %6d\n", level, percentile(times, 0.5), percentile(times, 1.0),
                    aiThinkTimeForLevel(level));
        std::fflush(stdout);
    }
    std::printf("\ntiming (offline levels): level  median  p95  max\n");
    for (int level = 1; level <= 10; ++level) {
        QList<qint64> times;
        BoardState board(false);
        for (const QString& m : opening) applyUciMove(board, m);
        BenchPage page(board, Player{Player::offline, level, false}, nullptr, 1.0);
        BenchPage other(board, Player{Player::offline, 2, false}, nullptr, 1.0);
        for (int i = 0; i < 6; ++i) {
            qint64 t = 0;
            BenchPage& mover = board.isRedToMove() ? other : page;
            if (!moveFor(mover, nullptr, &mover == &page ? &t : nullptr)) break;
            if (&mover == &page) times << t;
        }
        std::printf("  %-4d %6lld %6lld %6lld\n", level, percentile(times, 0.5), percentile(times, 0.95),
                    percentile(times, 1.0));
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int games = 20;
    double scale = 0.1;
    int plies = 200;
    QString only;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--games") games = args[++i].toInt();
        else if (args[i] == "--time-scale") scale = args[++i].toDouble();
        else if (args[i] == "--plies") plies = args[++i].toInt();
        else if (args[i] == "--only") only = args[++i];
    }
    std::printf("ai_levels: %d games a pair, --time-scale %.3g, %d plies\n", games, scale, plies);
    Server server;
    const bool up = server.start();
    if (!up) std::printf("development server did not start: server-path rows are skipped\n");
    testsupport::UciReferee fairy;
    const bool fairyUp = fairy.start();
    if (only.isEmpty() || only == "a") {
        for (bool useServer : {true, false}) {
            if (useServer && !up) continue;
            for (const auto& [weak, strong] : {std::pair{1, 5}, {5, 10}, {10, 15}, {15, 20}})
                match(Player{Player::catalogue, strong, useServer}, Player{Player::catalogue, weak, useServer}, games,
                      &server, scale, nullptr, plies);
        }
    }
    if (only.isEmpty() || only == "b")
        for (const auto& [strong, weak] : {std::pair{2, 1}, {4, 2}, {6, 4}, {8, 6}, {10, 8}})
            match(Player{Player::offline, strong}, Player{Player::offline, weak}, games, nullptr, scale, nullptr, plies);
    if ((only.isEmpty() || only == "c") && up && fairyUp)
        for (int level : {1, 5, 10, 15, 20})
            match(Player{Player::catalogue, level, true}, Player{Player::fairy}, games, &server, scale, &fairy, plies);
    if (only.isEmpty() || only == "timing") {
        if (up) timingRound(&server, true);
        timingRound(nullptr, false);
    }
    return 0;
}
