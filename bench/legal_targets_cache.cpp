// A tap on a piece asks for its legal targets; asking again for the same
// piece in the same position must come from the cache (target: >= 10x faster).
#include <chrono>
#include <cstdio>

#include "rules/board_state.h"
#include "rules/rules_log.h"

using namespace pelvaro;
using Clock = std::chrono::steady_clock;

int main() {
    ScopedRulesLogSink quiet([](const QString&) {});
    const QString fen = "r1bakab1r/9/1cn3nc1/p3p1p1p/2p1R4/6P2/P1P1P3P/1CN3NC1/9/2BAKAB1R w - - 4 8";
    BoardState board;
    const BoardSquare chariot{4, 4};
    const int rounds = 300;
    double first = 0, second = 0;
    std::size_t targets = 0;
    for (int i = 0; i < rounds; ++i) {
        board.loadFromFen(fen);  // empties the cache
        auto t0 = Clock::now();
        targets += static_cast<std::size_t>(board.legalTargetsFor(chariot).size());
        auto t1 = Clock::now();
        targets += static_cast<std::size_t>(board.legalTargetsFor(chariot).size());
        auto t2 = Clock::now();
        first += std::chrono::duration<double, std::micro>(t1 - t0).count();
        second += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double ratio = first / second;
    std::printf("targets %zu\n", targets / (2 * rounds));
    std::printf("first_lookup_us %.2f\n", first / rounds);
    std::printf("second_lookup_us %.2f\n", second / rounds);
    std::printf("ratio %.1f\n", ratio);
    return ratio >= 10.0 ? 0 : 1;
}
