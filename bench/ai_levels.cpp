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
//                  [--path server|fallback] [--pair STRONG-WEAK] [--levels 1,5,20]
//                  [--samples 5] [--hold]
// --path and --pair run one row of a round (a pair in (c) is the level
// alone), so rows can run in parallel processes; every row also ends with a
// line "ROW <round> <path> <strong> <weak> <score> <games>" for a driver to
// add up. --levels limits (c) and the timing round. Strength rounds show a
// move as soon as it is found (--hold waits out the move time as the page
// does); the timing round always holds.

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
#include "devserver/engine_module.h"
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
        // Its engine plays at the bench's own priority, like the reference one.
        server.engine().setEngineNiceness(0);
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
    BenchPage(BoardState& b, Player s, Server* srv, double scale, bool hold) : board(b), side(s) {
        auto connected = [srv, s] { return s.server && srv && srv->repo->isConnected(); };
        auto engine = [srv]() -> std::shared_ptr<ChessEngineService> {
            if (!srv) throw std::runtime_error("no server");
            return srv->engine;
        };
        chooser = std::make_unique<AiMoveChooser>(*this, connected, engine);
        AiMoveTiming t;
        t.scheduleDelayMs = 0;
        t.holdMoveTime = hold;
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

struct Settings {
    int games = 20;
    double scale = 0.1;
    int plies = 200;
    bool hold = false;
    int samples = 5;
};

// 1 a red win, 0 a black win, 0.5 a draw.
double playGame(const Player& red, const Player& black, const QStringList& opening, Server* server,
                const Settings& settings, testsupport::UciReferee* fairy) {
    BoardState board(false);
    for (const QString& m : opening)
        if (!applyUciMove(board, m)) break;
    BenchPage r(board, red, server, settings.scale, settings.hold), b(board, black, server, settings.scale, settings.hold);
    auto log = [&](double result, const char* how, int ply) {
        std::fprintf(stderr, "  %s (red) - %s: %s, %s after %d plies\n", qPrintable(red.name()),
                     qPrintable(black.name()), result == 1.0 ? "1-0" : result == 0.0 ? "0-1" : "1/2", how, ply);
        return result;
    };
    for (int ply = 0; ply < settings.plies; ++ply) {
        if (const auto end = localGameEnd(board.bridge()))
            return log(end->winner == GameResult::whiteWins ? 1.0 : end->winner == GameResult::blackWins ? 0.0 : 0.5,
                       "game end", ply);
        BenchPage& mover = board.isRedToMove() ? r : b;
        if (!moveFor(mover, fairy, nullptr)) return log(board.isRedToMove() ? 0.0 : 1.0, "no move given", ply);
    }
    return log(0.5, "ply limit", settings.plies);
}

void match(const char* round, const Player& strong, const Player& weak, Server* server, const Settings& settings,
           testsupport::UciReferee* fairy) {
    double score = 0;
    int played = 0;
    for (int pair = 0; pair < (settings.games + 1) / 2; ++pair) {
        const QStringList opening = bookLine();
        score += playGame(strong, weak, opening, server, settings, fairy);
        score += 1.0 - playGame(weak, strong, opening, server, settings, fairy);
        played += 2;
    }
    std::printf("%-22s vs %-22s  %5.1f / %d  (%.0f %%)\n", qPrintable(strong.name()), qPrintable(weak.name()), score,
                played, 100.0 * score / played);
    const char* path = strong.kind == Player::offline ? "offline" : strong.server ? "server" : "fallback";
    std::printf("ROW %s %s %d %s %.1f %d\n", round, path, strong.level,
                weak.kind == Player::fairy ? "fairy" : qPrintable(QString::number(weak.level)), score, played);
    std::fflush(stdout);
}

qint64 percentile(QList<qint64> v, double p) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[std::min<qsizetype>(v.size() - 1, qsizetype(p * (v.size() - 1) + 0.5))];
}

// Catalogue levels on one path (server null: the fallback), or the offline
// levels; every sample is a move from a fresh position of the game so far.
void timingRound(Server* server, bool useServer, bool offline, const QList<int>& levels, int samples) {
    const QStringList opening = bookLine();
    if (offline) std::printf("\ntiming (offline levels, real times): level  median  p95  max\n");
    else
        std::printf("\ntiming (%s, real times): level  median  max  aiThinkTimeForLevel\n",
                    useServer ? "server" : "fallback");
    for (int level : levels) {
        QList<qint64> times;
        BoardState board(false);
        for (const QString& m : opening) applyUciMove(board, m);
        const Player player = offline ? Player{Player::offline, level, false} : Player{Player::catalogue, level, useServer};
        BenchPage page(board, player, server, 1.0, true);
        BenchPage other(board, Player{Player::offline, 2, false}, nullptr, 1.0, true);
        while (times.size() < samples && !localGameEnd(board.bridge())) {
            qint64 t = 0;
            BenchPage& mover = board.isRedToMove() ? other : page;
            if (!moveFor(mover, nullptr, &mover == &page ? &t : nullptr)) break;
            if (&mover == &page) times << t;
        }
        if (offline)
            std::printf("  %-4d %6lld %6lld %6lld\n", level, percentile(times, 0.5), percentile(times, 0.95),
                        percentile(times, 1.0));
        else
            std::printf("  L%-2d %6lld %6lld %6d\n", level, percentile(times, 0.5), percentile(times, 1.0),
                        aiThinkTimeForLevel(level));
        std::fflush(stdout);
    }
}

QList<int> levelList(const QString& text, QList<int> fallback) {
    if (text.isEmpty()) return fallback;
    QList<int> levels;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) levels << part.toInt();
    return levels;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Settings settings;
    QString only, path, pair, levelsText;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool value = i + 1 < args.size();
        if (args[i] == "--hold") settings.hold = true;
        else if (args[i] == "--games" && value) settings.games = args[++i].toInt();
        else if (args[i] == "--time-scale" && value) settings.scale = args[++i].toDouble();
        else if (args[i] == "--plies" && value) settings.plies = args[++i].toInt();
        else if (args[i] == "--samples" && value) settings.samples = args[++i].toInt();
        else if (args[i] == "--only" && value) only = args[++i];
        else if (args[i] == "--path" && value) path = args[++i];
        else if (args[i] == "--pair" && value) pair = args[++i];
        else if (args[i] == "--levels" && value) levelsText = args[++i];
    }
    std::printf("ai_levels: %d games a pair, --time-scale %.3g, %d plies%s\n", settings.games, settings.scale,
                settings.plies, settings.hold ? ", move times held" : "");
    auto wants = [&](const char* round) { return only.isEmpty() || only == QLatin1String(round); };
    auto wantsPath = [&](bool server) { return path.isEmpty() || path == (server ? "server" : "fallback"); };
    auto wantsPair = [&](int strong, int weak) {
        return pair.isEmpty() || pair == QString::number(strong) + QLatin1Char('-') + QString::number(weak);
    };
    const bool needsServer = (wants("a") && wantsPath(true)) || wants("c") || (wants("timing") && wantsPath(true));
    Server server;
    const bool up = needsServer && server.start();
    if (needsServer && !up) std::printf("development server did not start: server-path rows are skipped\n");
    testsupport::UciReferee fairy;
    const bool fairyUp = wants("c") && fairy.start();
    if (wants("a")) {
        for (bool useServer : {true, false}) {
            if (!wantsPath(useServer) || (useServer && !up)) continue;
            for (const auto& [weak, strong] : {std::pair{1, 5}, {5, 10}, {10, 15}, {15, 20}})
                if (wantsPair(strong, weak))
                    match("a", Player{Player::catalogue, strong, useServer}, Player{Player::catalogue, weak, useServer},
                          &server, settings, nullptr);
        }
    }
    if (wants("b"))
        for (const auto& [strong, weak] : {std::pair{2, 1}, {4, 2}, {6, 4}, {8, 6}, {10, 8}})
            if (wantsPair(strong, weak))
                match("b", Player{Player::offline, strong}, Player{Player::offline, weak}, nullptr, settings, nullptr);
    if (wants("c") && up && fairyUp)
        for (int level : levelList(pair.isEmpty() ? levelsText : pair, {1, 5, 10, 15, 20}))
            match("c", Player{Player::catalogue, level, true}, Player{Player::fairy}, &server, settings, &fairy);
    if (wants("timing")) {
        QList<int> all;
        for (int level = 1; level <= 20; ++level) all << level;
        const QList<int> levels = levelList(levelsText, all);
        if (up && wantsPath(true)) timingRound(&server, true, false, levels, settings.samples);
        if (wantsPath(false)) timingRound(nullptr, false, false, levels, settings.samples);
        if (path.isEmpty() || path == "offline")
            timingRound(nullptr, false, true, levelList(levelsText, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), settings.samples);
    }
    return 0;
}
