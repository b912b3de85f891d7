// Time to list one piece's legal moves through the chase filter on a
// middle-game position (target: well under 1 ms per lookup).
#include <chrono>
#include <cstdio>

#include "rules/position.h"

using namespace pelvaro;

int main() {
    // A middle game with open files: Red's chariot on e5 has many moves, each
    // tried through make/undo with the chase bookkeeping.
    const char* fen = "r1bakab1r/9/1cn3nc1/p3p1p1p/2p1R4/6P2/P1P1P3P/1CN3NC1/9/2BAKAB1R w - - 4 8";
    Position pos;
    if (!pos.loadFen(fen)) {
        std::fprintf(stderr, "chase_filter: %s\n", pos.fenError().value_or("?").c_str());
        return 1;
    }
    const int square = parseAlgebraicSquare("e5").index();
    const int rounds = 2000;
    std::size_t moves = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) moves += pos.legalMovesFrom(square).size();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("moves %zu\n", moves / rounds);
    std::printf("microseconds_per_lookup %.1f\n", us / rounds);
    return us / rounds < 1000.0 ? 0 : 1;
}
