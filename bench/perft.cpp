// Counts leaf nodes with the rules' own legal generation and make/undo:
//   perft [FEN] DEPTH   ->  "nodes <N>" and "nps <N>"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "perft_count.h"
#include "rules/position.h"

using namespace pelvaro;

// Times one perftCount call by the wall clock, from the standard start position unless a FEN comes
// before the depth. Exit status 2 means bad arguments, 1 a refused FEN.
int main(int argc, char** argv) {
    std::string fen = kStandardStartFen;
    int depth = 0;
    if (argc == 2) {
        depth = std::atoi(argv[1]);
    } else if (argc == 3) {
        fen = argv[1];
        depth = std::atoi(argv[2]);
    } else {
        std::fprintf(stderr, "usage: perft [FEN] DEPTH\n");
        return 2;
    }
    // atoi turns text that is no number into 0, which stops here too; perftCount ends its
    // recursion only at depth 1, so a smaller depth would run past it.
    if (depth < 1) {
        std::fprintf(stderr, "perft: DEPTH must be at least 1\n");
        return 2;
    }
    // Seven or more FEN fields select hidden-piece rules, which Position takes at construction,
    // before the FEN is loaded.
    const bool hidden = splitFenFields(fen).size() >= 7;
    Position pos(hidden, false);
    if (!pos.loadFen(fen)) {
        std::fprintf(stderr, "perft: FEN refused: %s\n", pos.fenError().value_or("Invalid FEN structure").c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t nodes = bench::perftCount(pos, depth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("nodes %llu\n", static_cast<unsigned long long>(nodes));
    std::printf("nps %llu\n", static_cast<unsigned long long>(seconds > 0 ? nodes / seconds : 0));
    std::printf("seconds %.3f\n", seconds);
    return 0;
}
