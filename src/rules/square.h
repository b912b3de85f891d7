#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "rules/piece.h"

namespace pelvaro {

// Squares are row * 16 + col on a 256-cell board; row 0 is Black's back rank
// (rank 9), col 0 is file a. Only col <= 8 and row <= 9 are on the board.
constexpr int kBoardCells = 256;
constexpr int kLastSquare = 152;  // i0

inline constexpr int squareOf(int row, int col) { return row * 16 + col; }
inline constexpr int rowOf(int square) { return square >> 4; }
inline constexpr int colOf(int square) { return square & 15; }
inline constexpr bool onBoard(int square) { return square >= 0 && square < 160 && (square & 15) <= 8; }

// "a9" for 0, "i0" for 152, "??" off the board.
std::string squareName(int square);

// The screens' square.
struct BoardSquare {
    int row = 0;
    int col = 0;
    int index() const { return row * 16 + col; }
    // Appended piece by piece: GCC 12 warns of a false overlap (-Wrestrict) in
    // `"R" + std::to_string(…)` once this is inlined.
    std::string toString() const {
        std::string text = "R";
        text.append(std::to_string(row)).append("C").append(std::to_string(col));
        return text;
    }
    friend bool operator==(const BoardSquare&, const BoardSquare&) = default;
};

// Lets QHash/QSet key on squares without this header needing Qt.
inline std::size_t qHash(const BoardSquare& s, std::size_t seed = 0) noexcept {
    return (static_cast<std::size_t>(s.row) * 31u + static_cast<std::size_t>(s.col)) ^ seed;
}

// "e0" for R9C4; checks no range.
std::string squareToCoordinate(const BoardSquare& square);

class InvalidArgument : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Throws InvalidArgument with "Invalid algebraic notation: ", "Invalid file in
// algebraic notation: " or "Invalid rank in algebraic notation: " + text.
BoardSquare parseAlgebraicSquare(const std::string& text);

// Start-square type by square name (same for both sides), unknown elsewhere.
PieceType pieceTypeOfStartSquare(int square);
// The same table by (row, col), none where that one answers unknown.
std::optional<PieceType> pieceTypeOfStartCell(int row, int col);

}  // namespace pelvaro

template <>
struct std::hash<pelvaro::BoardSquare> {
    std::size_t operator()(const pelvaro::BoardSquare& s) const noexcept {
        return std::hash<int>()(s.row * 31 + s.col);
    }
};
