#pragma once

// The figures of one line of an engine-analysis reply as the analysis pages
// use them. A reply's "evaluation", "score" and "mate_in" are from Red's side
// (the server turns its engine's mover's view round when Black is to move).

#include <optional>

namespace pelvaro {

struct EngineLineScore {
    double evaluation = 0;  // pawns, Red's side: positive favours Red
    double moverScore = 0;  // pawns, the side to move's view: the largest is best
    friend bool operator==(const EngineLineScore&, const EngineLineScore&) = default;
};

// A mate in m counts 100 pawns for Red when m > 0 and -100 otherwise; without
// one, centipawns / 100.
EngineLineScore engineLineScore(int centipawns, std::optional<int> mateIn, bool redToMove);

}  // namespace pelvaro
