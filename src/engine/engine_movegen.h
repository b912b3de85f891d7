#pragma once

// Pseudo-legal move generation and the attack test of the built-in engine.
// A generated move is legal when EngineBoard::makeMove accepts it.

#include "engine/engine_board.h"

namespace pelvaro {

// Room for every pseudo-legal move of any position.
inline constexpr int kEngineMaxMoves = 256;

// Writes the side to move's moves (captures only, or all) into out, cells
// from a9 towards i0; returns how many.
int generateEngineMoves(const EngineBoard& board, int* out, bool capturesOnly);

// 1 when a piece of `side` attacks the cell (generals facing count), else 0.
int engineSquareAttacked(const EngineBoard& board, int cell, int side);

}  // namespace pelvaro
