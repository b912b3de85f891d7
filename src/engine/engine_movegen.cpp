/*
 * Lists pseudo-legal moves for the side to move and tells whether a side attacks a cell, both by
 * adding fixed offsets on a bordered board 11 cells wide, where 1 is a file and 11 a rank. Border
 * cells hold a non-zero marker, so a slide over empty cells stops there without a range test. The
 * generator finds pieces through the occupancy words but reads them from the cell array, so the
 * two must agree. A move that leaves its own general attacked is still listed.
 */
#include "engine/engine_movegen.h"

#include <bit>

namespace pelvaro {

namespace {

// 2 palace, 1 rest of the own half, 0 elsewhere.
constexpr std::array<std::array<std::int8_t, kEngineCells>, 2> makeZones() {
    std::array<std::array<std::int8_t, kEngineCells>, 2> zones{};
    for (int cell = 0; cell < kEngineCells; ++cell) {
        if (!enginePlayable(cell)) continue;
        // Cell 126 is row 11, column 5, so rank 0, file 4: a palace cell with zone 2 for Red and 0
        // for Black.
        const int rank = 11 - cell / 11;
        const int file = cell % 11 - 1;
        const bool palaceFile = file >= 3 && file <= 5;
        zones[0][cell] = rank <= 4 ? ((palaceFile && rank <= 2) ? 2 : 1) : 0;
        zones[1][cell] = rank >= 5 ? ((palaceFile && rank >= 7) ? 2 : 1) : 0;
    }
    return zones;
}
constexpr auto kZones = makeZones();

}  // namespace

int generateEngineMoves(const EngineBoard& board, int* out, bool capturesOnly) {
    const int side = board.sideToMove();
    const std::int8_t* b = board.cells();
    int n = 0;
    // Own pieces block and enemy pieces become captures. Callers rule out the border first, by its
    // marker or by a zone above 0.
    auto add = [&](int from, int to, int piece) {
        const int target = b[to];
        if (target != 0) {
            if (kEngineColour[target] != (side ^ 1)) return;
            out[n++] = makeEngineMove(from, to, piece, target);
        } else if (!capturesOnly) {
            out[n++] = makeEngineMove(from, to, piece, 0);
        }
    };
    const auto& zone = kZones[side];
    for (int word = 0; word < 3; ++word) {
        std::uint64_t bits = board.occupancy(side, word);
        while (bits) {
            const int from = word * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            const int piece = b[from];
            switch (side == 0 ? piece : piece - 7) {
                case kRedSoldier: {
                    const int forward = side == 0 ? -11 : 11;
                    if (b[from + forward] != kEngineOffBoard) add(from, from + forward, piece);
                    // Zone 0 is the far side of the river for this side, where a soldier may also
                    // step sideways.
                    if (zone[from] == 0) {
                        if (b[from - 1] != kEngineOffBoard) add(from, from - 1, piece);
                        if (b[from + 1] != kEngineOffBoard) add(from, from + 1, piece);
                    }
                    break;
                }
                case kRedAdvisor:
                    // The zone table is 0 off the playable cells, so this one test keeps the
                    // advisor both in the palace and on the board.
                    for (int step : {-12, -10, 10, 12})
                        if (zone[from + step] == 2) add(from, from + step, piece);
                    break;
                case kRedElephant: {
                    static constexpr int targets[4] = {-24, -20, 20, 24};
                    static constexpr int eyes[4] = {-12, -10, 10, 12};
                    for (int k = 0; k < 4; ++k) {
                        const int to = from + targets[k];
                        // Two diagonal steps can pass the border and leave the array: 23 - 24 is
                        // -1.
                        if (to < 0 || to >= kEngineCells) continue;
                        if (zone[to] != 0 && b[from + eyes[k]] == 0) add(from, to, piece);
                    }
                    break;
                }
                case kRedHorse: {
                    static constexpr int legs[4] = {-1, 1, -11, 11};
                    // Row k holds the two targets behind leg k: a piece at -1 blocks both -13 and
                    // 9.
                    static constexpr int jumps[4][2] = {{-13, 9}, {-9, 13}, {-23, -21}, {21, 23}};
                    for (int k = 0; k < 4; ++k) {
                        if (b[from + legs[k]] != 0) continue;
                        for (int t = 0; t < 2; ++t) {
                            const int to = from + jumps[k][t];
                            if (b[to] != kEngineOffBoard) add(from, to, piece);
                        }
                    }
                    break;
                }
                case kRedCannon:
                    for (int dir : {-1, 1, -11, 11}) {
                        int to = from + dir;
                        while (b[to] == 0) {
                            if (!capturesOnly) out[n++] = makeEngineMove(from, to, piece, 0);
                            to += dir;
                        }
                        if (b[to] == kEngineOffBoard) continue;
                        // Steps over the screen, a piece of either colour; the next piece beyond
                        // it is the one a cannon may capture.
                        to += dir;
                        while (b[to] == 0) to += dir;
                        if (kEngineColour[b[to]] == (side ^ 1)) out[n++] = makeEngineMove(from, to, piece, b[to]);
                    }
                    break;
                case kRedChariot:
                    for (int dir : {-1, 1, -11, 11}) {
                        int to = from + dir;
                        while (b[to] == 0) {
                            if (!capturesOnly) out[n++] = makeEngineMove(from, to, piece, 0);
                            to += dir;
                        }
                        // The slide may have ended on the border, so the marker's colour entry has
                        // to differ from both sides.
                        if (kEngineColour[b[to]] == (side ^ 1)) out[n++] = makeEngineMove(from, to, piece, b[to]);
                    }
                    break;
                case kRedGeneral:
                    for (int step : {-1, 1, -11, 11})
                        if (zone[from + step] == 2) add(from, from + step, piece);
                    break;
                default:
                    break;
            }
        }
    }
    return n;
}

int engineSquareAttacked(const EngineBoard& board, int cell, int side) {
    const std::int8_t* b = board.cells();
    const int offset = side == 0 ? 0 : 7;
    const int horse = kRedHorse + offset;
    const int chariot = kRedChariot + offset;
    const int cannon = kRedCannon + offset;
    const int general = kRedGeneral + offset;
    const int soldier = kRedSoldier + offset;

    // Seen from the target, the horse's leg is a diagonal neighbour: horses at -23 and -13 both
    // come through -12.
    if (b[cell - 12] == 0 && (b[cell - 23] == horse || b[cell - 13] == horse)) return 1;
    if (b[cell - 10] == 0 && (b[cell - 21] == horse || b[cell - 9] == horse)) return 1;
    if (b[cell + 10] == 0 && (b[cell + 21] == horse || b[cell + 9] == horse)) return 1;
    if (b[cell + 12] == 0 && (b[cell + 13] == horse || b[cell + 23] == horse)) return 1;

    for (int dir : {-1, 1, -11, 11}) {
        int c = cell + dir;
        while (b[c] == 0) c += dir;
        if (b[c] == kEngineOffBoard) continue;
        if (b[c] == chariot || b[c] == general) return 1;
        c += dir;
        while (b[c] == 0) c += dir;
        if (b[c] == cannon) return 1;
    }

    // A Red soldier advances by -11, so it attacks from +11. The sideways test has no river check,
    // which suits a general's cell: the enemy palace lies beyond the river. Advisors and elephants
    // cannot get there and are not tested.
    const int behind = side == 0 ? 11 : -11;
    if (b[cell + behind] == soldier || b[cell - 1] == soldier || b[cell + 1] == soldier) return 1;
    return 0;
}

}  // namespace pelvaro
