// A rated game from the client against the development server's bot, over
// real sockets: the whole program signed in as an e-mail user, the rated
// search started as the lobby starts it, each of the player's moves made by
// two clicks on the board. Prints, per move and as median and worst:
//   - round trip: the second click to the end of the first frame that starts
//     once the bot's answer is in the game's state (its move drawn), less the
//     server's own time between the two moves (the difference of the
//     "timestamp"s of their broadcasts: the bot's thinking and the server's
//     work);
//   - the frames while a move arrives: every frame from the answer's arrival
//     to 600 ms later (the piece's slide, the clocks, the move list).
// Beside it, the reference: an HTTP round trip to the same server from the
// same event loop (GET /health), and the ratio of the medians. Goal: no
// frame while moves arrive over 16.7 ms.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/move_round_trip [moves]
#include "account/current_user.h"
#include "bench_session.h"
#include "board/xiangqi_board_v2.h"
#include "online/lobby/online_game_config.h"
#include "online/lobby/online_play_state.h"
#include "online/online_game_page.h"
#include "online/v2_controller.h"
#include "rules/position.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStackedWidget>
#include <QTest>

#include <cstdio>
#include <map>
#include <random>
#include <unistd.h>

using namespace pelvaro;
using bench::median;
using bench::nowMs;
using bench::spin;
using bench::turn;

namespace {

constexpr double kArrivalWindowMs = 600;
constexpr double kFrameGoalMs = 16.7;

using bench::Frame;
using BenchApplication = bench::FrameTimedApplication;

bool waitFor(const std::function<bool()>& done, double ms) {
    const double until = nowMs() + ms;
    while (!done()) {
        if (nowMs() > until) return false;
        turn(1);
    }
    return true;
}

// The reference: one HTTP round trip to the same server.
double httpRoundTripMs(QNetworkAccessManager& net, const QString& api) {
    const double t0 = nowMs();
    QNetworkReply* reply = net.get(QNetworkRequest(QUrl(api + "/health")));
    waitFor([reply] { return reply->isFinished(); }, 5000);
    const double ms = nowMs() - t0;
    reply->deleteLater();
    return ms;
}

// A legal move of the side to move after the history, chosen at random
// (seeded: every run plays the same first game against the same bot).
QString pickMove(const QStringList& history, std::mt19937& random) {
    Position pos(false, false);
    for (const QString& uci : history)
        for (const auto& m : pos.legalMovesWith({std::nullopt, false, true}))
            if (QString::fromStdString(m.coordinateText()) == uci.left(4)) {
                pos.makeMove(m);
                break;
            }
    const auto legal = pos.legalMovesWith({std::nullopt, false, true});
    if (legal.empty()) return {};
    return QString::fromStdString(legal[random() % legal.size()].coordinateText());
}

void click(QWidget* board, QPointF at) {
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

}  // namespace

int main(int argc, char** argv) {
    // The figures go to stdout; the app's console lines to stderr.
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
    BenchApplication app(argc, argv);
    const int wanted = argc > 1 ? std::max(3, QString(argv[1]).toInt()) : 20;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        std::fprintf(stderr, "No display: run under xvfb-run -a (the figures need a real window).\n");

    bench::ServerProcess server;
    // A bot joins the search at once and answers within 50 ms of thought.
    if (!server.start({"--bot-after-ms", "1", "--bot-movetime-ms", "50"})) return 1;
    QTemporaryDir dir;
    auto running = bench::startSignedIn(app, server, dir);
    if (!running) return 1;
    ProviderContainer& c = *running->container();
    AppRouter& router = *running->root()->router();
    spin(1500);

    // The server's time of each broadcast move, by its place in the game.
    std::map<int, qint64> stamps;
    int plies = 0;
    QObject::connect(c.read(wsRepositoryProvider).get(), &WsRepo::message, &app, [&](const nlohmann::ordered_json& m) {
        if (m.value("event", std::string()) != "room:move:broadcast") return;
        ++plies;
        if (m.contains("timestamp") && m["timestamp"].is_number()) stamps[plies] = m["timestamp"].get<qint64>();
    });
    auto& controller = c.notifier(v2ControllerProvider);

    std::vector<double> trips, raw, server_, arrivalFrames;
    std::mt19937 random(83);
    int games = 0;
    while (int(trips.size()) < wanted && games < 5) {
        ++games;
        const auto user = c.read(currentUserProvider).user();
        std::optional<LobbyPlayer> player;
        if (user) player = LobbyPlayer{user->id, user->username};
        stamps.clear();
        plies = 0;
        router.go(onlinePlayLocation(player, OnlineGameMode::xiangqi, defaultTimeControlPreset(), 60000));
        OnlineGamePageV2* page = nullptr;
        if (QWidget* shown = router.navigator()->currentWidget())
            page = qobject_cast<OnlineGamePageV2*>(shown) ? qobject_cast<OnlineGamePageV2*>(shown)
                                                          : shown->findChild<OnlineGamePageV2*>();
        if (!waitFor([&] { return controller.state().phase == GamePhase::playing; }, 15000) || !page) {
            std::fprintf(stderr, "no rated game started\n");
            return 1;
        }
        XiangqiBoardV2* board = page->board();
        while (int(trips.size()) < wanted && controller.state().phase == GamePhase::playing) {
            if (!waitFor([&] { return controller.state().isMyTurn || controller.state().phase != GamePhase::playing; },
                         10000))
                break;
            if (controller.state().phase != GamePhase::playing) break;
            spin(250);  // the last move's slide and sounds are over
            const QStringList history = controller.state().moveHistory;
            const int before = int(history.size());
            const QString move = pickMove(history, random);
            if (move.isEmpty()) break;
            const BoardSquare from = parseAlgebraicSquare(move.left(2).toStdString());
            const BoardSquare to = parseAlgebraicSquare(move.mid(2, 2).toStdString());
            click(board, board->squareCentre(from));
            turn(1);
            app.frames.clear();
            const double t0 = nowMs();
            click(board, board->squareCentre(to));
            // The answer in the state, then the first frame that starts after it.
            double arrived = -1;
            const bool answered = waitFor(
                [&] {
                    if (controller.state().moveHistory.size() >= before + 2) {
                        if (arrived < 0) arrived = nowMs();
                        return true;
                    }
                    return controller.state().phase != GamePhase::playing;
                },
                10000);
            if (!answered || arrived < 0) break;
            waitFor([&] { return std::any_of(app.frames.begin(), app.frames.end(), [&](const Frame& f) { return f.start >= arrived; }); },
                    2000);
            double drawn = -1;
            for (const Frame& f : app.frames)
                if (f.start >= arrived) {
                    drawn = f.end;
                    break;
                }
            spin(kArrivalWindowMs);
            for (const Frame& f : app.frames)
                if (f.start >= arrived && f.start <= arrived + kArrivalWindowMs) arrivalFrames.push_back(f.end - f.start);
            if (drawn < 0 || !stamps.count(before + 1) || !stamps.count(before + 2)) continue;
            const double serverMs = double(stamps[before + 2] - stamps[before + 1]);
            raw.push_back(drawn - t0);
            server_.push_back(serverMs);
            trips.push_back(drawn - t0 - serverMs);
            std::fprintf(out, "move %2d %s: click to drawn %6.1f ms, server %6.1f ms, round trip %6.1f ms\n",
                         int(trips.size()), qPrintable(move), raw.back(), serverMs, trips.back());
            std::fflush(out);
        }
        if (controller.state().phase == GamePhase::playing) controller.resign();
        spin(1500);
        router.go(QStringLiteral("/"));
        spin(1000);
    }
    if (trips.empty()) {
        std::fprintf(stderr, "no move was measured\n");
        return 1;
    }

    QNetworkAccessManager net;
    std::vector<double> refs;
    for (int i = 0; i < 30; ++i) refs.push_back(httpRoundTripMs(net, server.api()));
    const double ref = median(refs), trip = median(trips);
    const double worstTrip = *std::max_element(trips.begin(), trips.end());
    const double worstFrame = arrivalFrames.empty() ? 0 : *std::max_element(arrivalFrames.begin(), arrivalFrames.end());
    const int over = int(std::count_if(arrivalFrames.begin(), arrivalFrames.end(), [](double f) { return f > kFrameGoalMs; }));
    std::fprintf(out, "\n%d moves in %d games\n", int(trips.size()), games);
    std::fprintf(out, "click to drawn: median %.1f ms; server's time: median %.1f ms\n", median(raw), median(server_));
    std::fprintf(out, "reference (HTTP round trip to the same server): median %.2f ms\n", ref);
    std::fprintf(out, "round trip: median %.1f ms = %.1fx the reference, worst %.1f ms\n", trip, trip / ref, worstTrip);
    std::fprintf(out, "frames while moves arrive: %d, median %.1f ms, worst %.1f ms, %d over %.1f ms (goal none: %s)\n",
                 int(arrivalFrames.size()), median(arrivalFrames), worstFrame, over, kFrameGoalMs,
                 over == 0 ? "met" : "NOT met");
    std::fflush(out);
    running.reset();
    return 0;
}
