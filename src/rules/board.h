#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "rules/piece.h"
#include "rules/square.h"

namespace pelvaro {

// The 256 cells of a position plus a one-byte mirror of each cell that the
// move generator reads: 0 for empty, else 1 + side * 8 + the type the piece
// moves as on that square (a face-down piece moves as its start square's
// type). The mirror is padded so that off-board offsets read as empty.
class Board {
public:
    static constexpr int kPad = 64;

    const std::optional<Piece>& operator[](int square) const { return cells_[square]; }
    // Empty for indices outside 0..255.
    std::optional<Piece> at(int square) const {
        if (square < 0 || square >= kBoardCells) return std::nullopt;
        return cells_[square];
    }
    void set(int square, const std::optional<Piece>& piece) {
        cells_[square] = piece;
        codes_[square + kPad] = piece ? codeFor(*piece, square) : 0;
    }
    void clear() {
        cells_.fill(std::nullopt);
        codes_.fill(0);
    }
    int pieceCount() const {
        int n = 0;
        for (const auto& c : cells_) n += c ? 1 : 0;
        return n;
    }

    // Valid for indices -kPad .. 255 + kPad.
    const std::uint8_t* codes() const { return codes_.data() + kPad; }

    static std::uint8_t codeFor(const Piece& piece, int square) {
        const PieceType moves = piece.type == PieceType::unknown ? pieceTypeOfStartSquare(square) : piece.type;
        return static_cast<std::uint8_t>(1 + sideIndex(piece.side) * 8 + typeIndex(moves));
    }

private:
    std::array<std::optional<Piece>, kBoardCells> cells_{};
    std::array<std::uint8_t, kBoardCells + 2 * kPad> codes_{};
};

// Square of each side's general, or none.
struct KingSquares {
    std::array<std::optional<int>, 2> squares{};
    std::optional<int>& operator[](Side s) { return squares[sideIndex(s)]; }
    const std::optional<int>& operator[](Side s) const { return squares[sideIndex(s)]; }
    friend bool operator==(const KingSquares&, const KingSquares&) = default;
};

}  // namespace pelvaro
