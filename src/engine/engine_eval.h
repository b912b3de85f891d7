#pragma once

// Evaluation of the built-in engine: material plus placement, kept as a
// running sum by the board. Internal to engine/.

#include <array>

#include "engine/engine_board.h"

namespace pelvaro {

// Placement bonuses as Red sees them, rows from rank 9 down to rank 0.
using EnginePlacement = std::array<std::array<int, 9>, 10>;
constexpr EnginePlacement kSoldierPlacement{{
    {0, 3, 6, 9, 12, 9, 6, 3, 0},
    {18, 36, 56, 80, 120, 80, 56, 36, 18},
    {14, 26, 42, 60, 80, 60, 42, 26, 14},
    {10, 20, 30, 34, 40, 34, 30, 20, 10},
    {6, 12, 18, 18, 20, 18, 18, 12, 6},
    {2, 0, 8, 0, 8, 0, 8, 0, 2},
    {0, 0, -2, 0, 4, 0, -2, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
}};
constexpr EnginePlacement kHorsePlacement{{
    {4, 8, 16, 12, 4, 12, 16, 8, 4},
    {4, 10, 28, 16, 8, 16, 28, 10, 4},
    {12, 14, 16, 20, 18, 20, 16, 14, 12},
    {8, 24, 18, 24, 20, 24, 18, 24, 8},
    {6, 16, 14, 18, 16, 18, 14, 16, 6},
    {4, 12, 16, 14, 12, 14, 16, 12, 4},
    {2, 6, 8, 6, 10, 6, 8, 6, 2},
    {4, 2, 8, 8, 4, 8, 8, 2, 4},
    {0, 2, 4, 4, -2, 4, 4, 2, 0},
    {0, -4, 0, 0, 0, 0, 0, -4, 0},
}};
constexpr EnginePlacement kCannonPlacement{{
    {6, 4, 0, -10, -12, -10, 0, 4, 6},
    {2, 2, 0, -4, -14, -4, 0, 2, 2},
    {2, 2, 0, -10, -8, -10, 0, 2, 2},
    {0, 0, -2, 4, 10, 4, -2, 0, 0},
    {0, 0, 0, 2, 8, 2, 0, 0, 0},
    {-2, 0, 4, 2, 6, 2, 4, 0, -2},
    {0, 0, 0, 2, 4, 2, 0, 0, 0},
    {4, 0, 8, 6, 10, 6, 8, 0, 4},
    {0, 2, 4, 6, 6, 6, 4, 2, 0},
    {0, 0, 2, 6, 6, 6, 2, 0, 0},
}};
constexpr EnginePlacement kChariotPlacement{{
    {14, 14, 12, 18, 16, 18, 12, 14, 14},
    {16, 20, 18, 24, 26, 24, 18, 20, 16},
    {12, 12, 12, 18, 18, 18, 12, 12, 12},
    {12, 18, 16, 22, 22, 22, 16, 18, 12},
    {12, 14, 12, 18, 18, 18, 12, 14, 12},
    {12, 16, 14, 20, 20, 20, 14, 16, 12},
    {6, 10, 8, 14, 14, 14, 8, 10, 6},
    {4, 8, 6, 14, 12, 14, 6, 8, 4},
    {8, 4, 8, 16, 8, 16, 8, 4, 8},
    {-2, 10, 6, 14, 12, 14, 6, 10, -2},
}};

constexpr std::array<int, 8> kEnginePieceValue{0, 30, 120, 120, 270, 285, 600, 6000};

using EnginePieceSquare = std::array<std::array<int, kEngineCells>, 16>;

// Placement bonus of a Red piece kind (1..7) on a row (0 = rank 9) and file.
constexpr int enginePlacement(int kind, int row, int file) {
    switch (kind) {
        case 1: return kSoldierPlacement[row][file];
        case 4: return kHorsePlacement[row][file];
        case 5: return kCannonPlacement[row][file];
        case 6: return kChariotPlacement[row][file];
        default: return 0;
    }
}

constexpr EnginePieceSquare makeEnginePieceSquare() {
    EnginePieceSquare table{};
    for (int code = 1; code <= 14; ++code) {
        const int kind = code > 7 ? code - 7 : code;
        for (int cell = 0; cell < kEngineCells; ++cell) {
            if (!enginePlayable(cell)) continue;
            const int row = cell / 11;
            const int file = cell % 11 - 1;
            if (code <= 7)
                table[code][cell] = kEnginePieceValue[kind] + enginePlacement(kind, row - 2, file);
            else
                table[code][cell] = -kEnginePieceValue[kind] - enginePlacement(kind, 13 - row - 2, file);
        }
    }
    return table;
}

// Value plus placement of every code on every cell, from Red's point of view.
// Not inline: each file that uses it keeps a local copy, read without
// indirection on the hot paths.
constexpr EnginePieceSquare kEnginePieceSquare = makeEnginePieceSquare();

// The side to move's score from the running sum.
inline int engineEvaluate(const EngineBoard& board) {
    return board.sideToMove() == 0 ? board.material() : -board.material();
}

// The same score recomputed from the board.
int engineEvaluateFromScratch(const EngineBoard& board);

}  // namespace pelvaro
