/*
 * Scales a score to Red's pawns and negates it for Black: 150 gives {1.5, -1.5}.
 */
#include "services/engine_line_score.h"

namespace pelvaro {

EngineLineScore engineLineScore(int centipawns, std::optional<int> mateIn, bool redToMove) {
    const double red = mateIn ? (*mateIn > 0 ? 100.0 : -100.0) : centipawns / 100.0;
    return {red, redToMove ? red : -red};
}

}  // namespace pelvaro
