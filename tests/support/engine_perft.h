#pragma once

#include <QtGlobal>

#include "engine/builtin_engine.h"

namespace testsupport {

// Leaf count of the built-in engine's own move generation and check test.
inline quint64 enginePerft(pelvaro::BuiltinEngine& engine, int depth) {
    if (depth == 0) return 1;
    quint64 total = 0;
    for (int m : engine.generateMoves(false)) {
        if (!engine.makeMove(m)) continue;
        total += enginePerft(engine, depth - 1);
        engine.unmakeMove();
    }
    return total;
}

}  // namespace testsupport
