/*
 * Translates piece types, sides and squares to and from short texts, and holds the starting
 * layout. Squares are row * 16 + column with row 0 at rank 9, so ranks fall as rows rise. Bad
 * input is reported in different ways: letter lookups return nothing, squareName gives a marker
 * text, and parsing a square throws.
 */
#include "rules/move.h"
#include "rules/piece.h"
#include "rules/square.h"

#include <cctype>

namespace pelvaro {

namespace {
// Indexed by PieceType, so the order must match the enum; the lookup by letter casts the index
// back to a type.
constexpr char kTypeLetters[kPieceTypeCount] = {'k', 'a', 'b', 'n', 'r', 'c', 'p', 'u'};
}

char pieceTypeLetter(PieceType type) { return kTypeLetters[typeIndex(type)]; }

const char* sideLetter(Side side) { return side == Side::red ? "w" : "b"; }

std::optional<PieceType> pieceTypeFromLetter(char16_t letter, PieceLetters letters) {
    // Only A to Z are folded; other characters are compared as they are.
    const char16_t lower = letter >= u'A' && letter <= u'Z' ? char16_t(letter - u'A' + u'a') : letter;
    for (int i = 0; i < kPieceTypeCount; ++i)
        if (char16_t(kTypeLetters[i]) == lower) return static_cast<PieceType>(i);
    if (letters == PieceLetters::withAliases) {
        if (lower == u'e') return PieceType::elephant;
        if (lower == u'h') return PieceType::horse;
    }
    return std::nullopt;
}

std::optional<PieceType> revealedTypeFromLetter(char16_t letter) {
    const std::optional<PieceType> type = pieceTypeFromLetter(letter, PieceLetters::withAliases);
    // An unrecognised letter is already empty here and does not equal unknown, so it passes
    // through as none.
    return type == PieceType::unknown ? std::nullopt : type;
}

std::optional<PieceType> pieceTypeFromLetter(const std::string& letter) {
    if (letter.size() != 1) return std::nullopt;
    // Without the unsigned cast a byte above 127 could be sign-extended into a different char16_t.
    return pieceTypeFromLetter(static_cast<unsigned char>(letter[0]));
}

Side sideFromLetter(const std::string& letter) { return letter == "w" || letter == "r" ? Side::red : Side::black; }

std::string Piece::toString() const {
    return "Piece(" + id() + ", " + pieceTypeLetter(type) + ", " + sideLetter(side) + ")";
}

std::string squareName(int square) {
    const int col = square & 15;
    const int row = square >> 4;
    // Square 148 is column 4, row 9 and becomes "e0".
    if (col > 8 || row > 9 || square < 0) return "??";
    return std::string{static_cast<char>('a' + col), static_cast<char>('9' - row)};
}

std::string squareToCoordinate(const BoardSquare& square) {
    std::string text(1, static_cast<char>('a' + square.col));
    text += std::to_string(9 - square.row);
    return text;
}

BoardSquare parseAlgebraicSquare(const std::string& text) {
    if (text.size() != 2) throw InvalidArgument("Invalid algebraic notation: " + text);
    const char file = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (file < 'a' || file > 'i') throw InvalidArgument("Invalid file in algebraic notation: " + text);
    if (text[1] < '0' || text[1] > '9') throw InvalidArgument("Invalid rank in algebraic notation: " + text);
    // "h2" gives row 9 - 2 = 7 and column 7.
    return BoardSquare{9 - (text[1] - '0'), file - 'a'};
}

std::optional<PieceType> pieceTypeOfStartCell(int row, int col) {
    if (row < 0 || row > 9 || col < 0 || col > 8) return std::nullopt;
    static constexpr PieceType backRank[9] = {PieceType::chariot, PieceType::horse,    PieceType::elephant,
                                              PieceType::advisor, PieceType::general,  PieceType::advisor,
                                              PieceType::elephant, PieceType::horse,   PieceType::chariot};
    // Both sides share one layout, so the result does not tell whose piece starts there.
    if (row == 0 || row == 9) return backRank[col];
    if ((row == 2 || row == 7) && (col == 1 || col == 7)) return PieceType::cannon;
    if ((row == 3 || row == 6) && col % 2 == 0) return PieceType::soldier;
    return std::nullopt;
}

PieceType pieceTypeOfStartSquare(int square) {
    if (square < 0 || square >= kBoardCells) return PieceType::unknown;
    // The spare columns 9 to 15 pass the range test above but have no start cell, so they also end
    // as unknown.
    return pieceTypeOfStartCell(square >> 4, square & 15).value_or(PieceType::unknown);
}

std::string Move::coordinateText() const { return squareName(from) + squareName(to); }

std::string Move::toString() const { return "Move(" + coordinateText() + ", flags=" + std::to_string(flags) + ")"; }

}  // namespace pelvaro
