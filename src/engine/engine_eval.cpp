/*
 * Adds up value and placement piece by piece, ignoring the running sum, and negates the total for
 * Black to move.
 */
#include "engine/engine_eval.h"

namespace pelvaro {

int engineEvaluateFromScratch(const EngineBoard& board) {
    int sum = 0;
    for (int cell = 0; cell < kEngineCells; ++cell) {
        const int p = board.pieceAt(cell);
        if (p != 0 && p != kEngineOffBoard) sum += kEnginePieceSquare[p][cell];
    }
    return board.sideToMove() == 0 ? sum : -sum;
}

}  // namespace pelvaro
