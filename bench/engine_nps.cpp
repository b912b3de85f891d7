// Nodes per second of the built-in search next to fairy-stockfish (one
// thread) on the same middle-game positions and the same time per position,
// each node (horizon nodes included) counted once, and the depth each side
// completes in that time: nodes per second alone says little when the two
// searches prune differently. The last lines are the mean depths and
// "ratio <built-in nps / fairy-stockfish nps>".
//
// Usage: engine_nps [--ms 2000]

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "engine/builtin_engine.h"
#include "uci_referee.h"

using namespace pelvaro;

namespace {

const char* const kPositions[] = {
    "3akab2/1r7/r1n1b1n2/3Np4/pcp3pcp/7C1/P3P3P/2C3N2/9/1RBAKAB1R w - - 0 14",
    "rn2kab2/1C2a4/b1c3n2/p3p3p/6p2/C7P/P1p1c1P2/5RNr1/N3A4/R1B1KAB2 w - - 0 15",
    "r1b1ka3/4a4/2n1b2c1/p2np4/6p2/P1B4Cr/1c2P1P2/1CN3N2/R3A4/2BAK2R1 w - - 10 16",
    "2baka3/5n3/r1n1br2c/p3p1p2/1cp6/3R1CP2/P1P1P3p/2N1B1N2/3RA4/2BAK4 w - - 6 17",
    "1r2kab2/4a4/2n1b1n2/2C1p1p1p/7r1/c1P3P2/1p2P2CP/4B1NR1/4A4/1R2KAB2 w - - 1 18",
    "2bak1b1r/4a1n2/9/4p3p/2cn5/1rB3C1P/1Cc1P1P2/2N6/4A4/4KABNR w - - 0 19",
    "3a1a3/4k4/b1n3n1b/2p6/p2c2pcp/2PNC4/P3P1P1P/4B3N/4A4/3AK1BR1 w - - 11 20",
    "rn1akn3/1C2a1C2/4b4/2p1p3p/p1b3pr1/P3P1P2/9/2N1B4/4A1R2/4KAB2 w - - 3 21",
    "1rb1ka3/n3a4/c3b4/2R6/4n1p1p/PC2p1BrP/4P1c2/2N4CR/4A4/4KABN1 w - - 5 22",
    "2bak4/1r2an1r1/n4c2b/p1p1p2Cp/5N3/2PR4P/P3cNP2/5C2B/8R/2BAKA3 w - - 28 23",
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int ms = 2000;
    const QStringList args = app.arguments();
    const int at = args.indexOf("--ms");
    if (at > 0 && at + 1 < args.size()) ms = args[at + 1].toInt();

    testsupport::UciReferee referee;
    QString error;
    if (!referee.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    double ourNodes = 0, ourSeconds = 0, theirNodes = 0, theirSeconds = 0;
    double ourDepths = 0, theirDepths = 0;
    std::printf("%-4s %12s %6s %12s %6s\n", "pos", "built-in", "depth", "reference", "depth");
    int index = 0;
    for (const char* fen : kPositions) {
        ++index;
        BuiltinEngine engine;
        engine.setBookEnabled(false);
        engine.loadFen(QString::fromLatin1(fen));
        const auto start = std::chrono::steady_clock::now();
        engine.search(kEngineMaxPly, ms);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ourNodes += double(engine.nodesVisited());
        ourSeconds += seconds;

        referee.newGame();
        const auto result = referee.search(QString::fromLatin1(fen), QString("movetime %1").arg(ms));
        const double theirTime = std::max(1, result.last.timeMs) / 1000.0;
        theirNodes += double(result.last.nodes);
        theirSeconds += theirTime;
        ourDepths += engine.completedDepth();
        theirDepths += result.last.depth;

        std::printf("%-4d %12.0f %6d %12.0f %6d\n", index, engine.nodesVisited() / seconds, engine.completedDepth(),
                    result.last.nodes / theirTime, result.last.depth);
        std::fflush(stdout);
    }
    const double ours = ourNodes / ourSeconds;
    const double theirs = theirNodes / theirSeconds;
    std::printf("built-in %.0f nps, fairy-stockfish %.0f nps\n", ours, theirs);
    std::printf("depth in %d ms: built-in %.1f, fairy-stockfish %.1f (mean of %d positions)\n", ms,
                ourDepths / index, theirDepths / index, index);
    std::printf("ratio %.2f\n", theirs > 0 ? ours / theirs : 0.0);
    return 0;
}
