#include "local_play/ai/ai_strength.h"

#include <algorithm>

namespace pelvaro {

// Two plies make a beginner that still sees a hanging piece; from level 15 the
// move time, not the depth, is the limit.
int aiFallbackDepthForLevel(int level) {
    static constexpr int kDepth[] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 10, 12, 64};
    return kDepth[std::clamp(level, 1, 20) - 1];
}

}  // namespace pelvaro
