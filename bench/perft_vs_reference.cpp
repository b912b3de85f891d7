// Perft speed against fairy-stockfish (variant xiangqi, one thread), both by
// processor time on one core: the bench pins itself to one core before it
// starts the reference, which inherits the pin. Each position is counted
// again until each side has spent --min-ms of processor time on it (one
// round), and the figure is the processor time per run (ours: this thread's
// clock; the reference: the run time of all its threads from
// /proc/<pid>/task/*/schedstat). The two sides take turns for --rounds rounds
// and each keeps its fastest: on a shared machine a neighbour's burst slows
// whichever side runs beside it, and the fastest round is the least disturbed.
//
// Usage: perft_vs_reference [--set FILE] [--start-depth N] [--min-ms MS] [--rounds N] [--cpu N]
//                           [--no-start] [--no-set]
//
// The set (bench/perft_positions.txt, "DEPTH FEN" per line) holds standard and
// hidden-piece positions. The reference has no face-down pieces: a hidden
// position is given to it as its face-up twin (each face-down piece shown as
// the type it moves as on its square) and compared per node, since the trees
// differ (our pieces turn up and advisors and elephants go free). Standard
// positions must give the same node count on both sides.
// Ratios are reference time / our time for the same nodes (at least 4 is the goal):
// the start position at depth N (default 5), the standard part of the set, the
// hidden part, and the whole set (the reference's time per node over our nodes).
#include <sched.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "perft_count.h"
#include "rules/position.h"
#include "uci_referee.h"

using namespace pelvaro;

namespace {

struct Timing {
    std::uint64_t nodes = 0;
    double nsPerRun = 0;
};

std::int64_t threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Run time of every thread of a process, in ns (first field of schedstat).
std::int64_t processCpuNs(qint64 pid) {
    std::int64_t total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream in(tasks.filePath(tid + QStringLiteral("/schedstat")).toStdString());
        long long ns = 0;
        if (in >> ns) total += ns;
    }
    return total;
}

Timing ours(const std::string& fen, int depth, std::int64_t minNs) {
    const bool hidden = splitFenFields(fen).size() >= 7;
    Position pos(hidden, false);
    if (!pos.loadFen(fen)) {
        std::fprintf(stderr, "perft_vs_reference: FEN refused: %s\n", fen.c_str());
        std::exit(1);
    }
    std::vector<std::vector<Move>> buffers(static_cast<std::size_t>(depth) + 1);
    for (auto& b : buffers) b.reserve(128);
    Timing t;
    int runs = 0;
    const std::int64_t start = threadCpuNs();
    std::int64_t spent = 0;
    do {
        t.nodes = bench::perftCount(pos, depth, buffers);
        ++runs;
        spent = threadCpuNs() - start;
    } while (spent < minNs);
    t.nsPerRun = double(spent) / runs;
    return t;
}

Timing reference(testsupport::UciReferee& referee, const QString& fen, int depth, std::int64_t minNs) {
    Timing t;
    int runs = 0;
    std::int64_t spent = 0;
    do {
        const std::int64_t before = processCpuNs(referee.processId());
        t.nodes = referee.perft(fen, depth);
        spent += processCpuNs(referee.processId()) - before;
        ++runs;
    } while (spent < minNs);
    t.nsPerRun = double(spent) / runs;
    return t;
}

// Both sides in turn, each keeping its fastest round.
std::pair<Timing, Timing> fastest(testsupport::UciReferee& referee, const std::string& fen, const QString& refFen,
                                  int depth, std::int64_t minNs, int rounds) {
    Timing o, r;
    for (int i = 0; i < rounds; ++i) {
        const Timing oi = ours(fen, depth, minNs);
        const Timing ri = reference(referee, refFen, depth, minNs);
        if (i == 0 || oi.nsPerRun < o.nsPerRun) o = oi;
        if (i == 0 || ri.nsPerRun < r.nsPerRun) r = ri;
    }
    return {o, r};
}

// The hidden position as the reference can read it: the board field with each
// face-down piece written as the type it moves as there, side and counters kept.
std::string faceUpTwin(const std::string& fen) {
    Position pos(true, false);
    pos.loadFen(fen);
    std::string board;
    for (int row = 0; row < 10; ++row) {
        int empty = 0;
        for (int col = 0; col < 9; ++col) {
            const auto& cell = pos.board()[squareOf(row, col)];
            if (!cell) {
                ++empty;
                continue;
            }
            if (empty) board += char('0' + empty);
            empty = 0;
            const PieceType moves = cell->isFaceDown() ? pieceTypeOfStartCell(row, col).value_or(PieceType::unknown) : cell->type;
            const char letter = pieceTypeLetter(moves);
            board += cell->side == Side::red ? char(letter - 'a' + 'A') : letter;
        }
        if (empty) board += char('0' + empty);
        if (row < 9) board += '/';
    }
    const std::vector<std::string> f = splitFenFields(fen);
    return board + ' ' + f[1] + ' ' + f[2] + ' ' + f[3] + ' ' + f[4] + ' ' + f[5];
}

const char* argValue(const QStringList& args, const char* name) {
    const int at = args.indexOf(QLatin1String(name));
    if (at < 0 || at + 1 >= args.size()) return nullptr;
    static std::string held;
    held = args[at + 1].toStdString();
    return held.c_str();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const char* set = argValue(args, "--set");
    const std::string setPath = set ? set : PELVARO_BENCH_SOURCE_DIR "/perft_positions.txt";
    const char* startDepthArg = argValue(args, "--start-depth");
    const int startDepth = startDepthArg ? std::atoi(startDepthArg) : 5;
    const char* minMsArg = argValue(args, "--min-ms");
    const std::int64_t minNs = std::int64_t(minMsArg ? std::atoi(minMsArg) : 100) * 1000000;
    const char* roundsArg = argValue(args, "--rounds");
    const int rounds = std::max(1, roundsArg ? std::atoi(roundsArg) : 3);
    const char* cpuArg = argValue(args, "--cpu");
    const int cpu = cpuArg ? std::atoi(cpuArg) : sched_getcpu();

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) {
        std::perror("perft_vs_reference: sched_setaffinity");
        return 2;
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("core %d of %d, load %.2f %.2f %.2f\n", cpu, get_nprocs(), load[0], load[1], load[2]);

    testsupport::UciReferee referee(QStringLiteral(PELVARO_FAIRY_STOCKFISH));
    QString error;
    if (!referee.start(&error)) {
        std::fprintf(stderr, "perft_vs_reference: %s\n", qPrintable(error));
        return 2;
    }

    int failures = 0;
    if (!args.contains(QLatin1String("--no-start"))) {
        const auto [o, r] = fastest(referee, kStandardStartFen, QString::fromLatin1(kStandardStartFen), startDepth,
                                    minNs, rounds);
        if (o.nodes != r.nodes) ++failures;
        std::printf("start depth %d nodes %llu: ours %.3f s, reference %.3f s, ratio %.2f%s\n", startDepth,
                    static_cast<unsigned long long>(o.nodes), o.nsPerRun / 1e9, r.nsPerRun / 1e9,
                    r.nsPerRun / o.nsPerRun, o.nodes == r.nodes ? "" : "  NODE COUNTS DIFFER");
        std::fflush(stdout);
    }
    if (args.contains(QLatin1String("--no-set"))) return failures ? 1 : 0;

    std::ifstream in(setPath);
    if (!in) {
        std::fprintf(stderr, "perft_vs_reference: cannot read %s\n", setPath.c_str());
        return 2;
    }
    // Per part: our time, and the reference's time scaled to our node count.
    double oursNs[2] = {0, 0}, refNs[2] = {0, 0};
    int counted[2] = {0, 0};
    std::printf("%-3s %-6s %1s %10s %10s %10s %10s %6s\n", "#", "rules", "d", "nodes", "ref nodes", "ours ms",
                "ref ms", "ratio");
    std::string line;
    int index = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        ++index;
        const std::size_t space = line.find(' ');
        const int depth = std::atoi(line.substr(0, space).c_str());
        const std::string fen = line.substr(space + 1);
        const bool hidden = splitFenFields(fen).size() >= 7;
        const auto [o, r] =
            fastest(referee, fen, QString::fromStdString(hidden ? faceUpTwin(fen) : fen), depth, minNs, rounds);
        const bool differ = !hidden && o.nodes != r.nodes;
        if (differ) ++failures;
        const double refForOurNodes = r.nodes ? r.nsPerRun / double(r.nodes) * double(o.nodes) : 0;
        oursNs[hidden] += o.nsPerRun;
        refNs[hidden] += refForOurNodes;
        ++counted[hidden];
        std::printf("%-3d %-6s %1d %10llu %10llu %10.2f %10.2f %6.2f%s\n", index, hidden ? "hidden" : "std", depth,
                    static_cast<unsigned long long>(o.nodes), static_cast<unsigned long long>(r.nodes),
                    o.nsPerRun / 1e6, r.nsPerRun / 1e6, refForOurNodes / o.nsPerRun,
                    differ ? "  NODE COUNTS DIFFER" : "");
        std::fflush(stdout);
    }
    std::printf("standard set (%d positions): ratio %.2f\n", counted[0], refNs[0] / oursNs[0]);
    std::printf("hidden set (%d positions, per node against the face-up twin): ratio %.2f\n", counted[1],
                refNs[1] / oursNs[1]);
    std::printf("whole set: ratio %.2f\n", (refNs[0] + refNs[1]) / (oursNs[0] + oursNs[1]));
    if (failures) std::fprintf(stderr, "perft_vs_reference: %d node counts differ from the reference\n", failures);
    return failures ? 1 : 0;
}
