#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelvaro {

// Order and indices are part of the contract (letters k a b n r c p u).
enum class PieceType : std::uint8_t { general, advisor, elephant, horse, chariot, cannon, soldier, unknown };
enum class Side : std::uint8_t { red, black };

constexpr int kPieceTypeCount = 8;

inline constexpr Side opposite(Side s) { return s == Side::red ? Side::black : Side::red; }
inline constexpr int sideIndex(Side s) { return static_cast<int>(s); }
inline constexpr int typeIndex(PieceType t) { return static_cast<int>(t); }

// Lower-case letter of a type.
char pieceTypeLetter(PieceType type);
// "w" for Red, "b" for Black.
const char* sideLetter(Side side);
// The one reader of piece letters, either case. `fen`: k a b n r c p and u
// (face-down). `withAliases` adds e (elephant) and h (horse), which move
// texts from the server carry. Any other letter: none.
enum class PieceLetters { fen, withAliases };
std::optional<PieceType> pieceTypeFromLetter(char16_t letter, PieceLetters letters = PieceLetters::fen);
std::optional<PieceType> pieceTypeFromLetter(const std::string& letter);
// What a move text's reveal letter (the fifth or sixth character) says the
// piece turned up as: the face-down letter tells nothing, so none.
std::optional<PieceType> revealedTypeFromLetter(char16_t letter);
// Exactly "w" or "r" is Red; any other text is Black.
Side sideFromLetter(const std::string& letter);

// A piece on the board. Ids are "piece_N" with N handed out per FEN load; the
// number is kept rather than the text so that moves and cells stay small.
struct Piece {
    int idNumber = 0;
    PieceType type = PieceType::unknown;
    Side side = Side::red;
    std::optional<PieceType> hiddenType;

    std::string id() const { return pieceIdText(idNumber); }
    static std::string pieceIdText(int number) { return "piece_" + std::to_string(number); }

    // Real type: hiddenType when set, else the visible type.
    PieceType identity() const { return hiddenType ? *hiddenType : type; }
    bool isFaceDown() const { return type == PieceType::unknown; }

    // Arguments left empty keep the old value, so hiddenType can never be cleared.
    Piece copyWith(std::optional<PieceType> newType, std::optional<PieceType> newHidden = std::nullopt) const {
        Piece p = *this;
        if (newType) p.type = *newType;
        if (newHidden) p.hiddenType = newHidden;
        return p;
    }
    // Face-up form; keeps hiddenType.
    Piece revealed() const {
        if (!hiddenType) return *this;
        Piece p = *this;
        p.type = *hiddenType;
        return p;
    }
    // "Piece(piece_5, k, b)"
    std::string toString() const;

    friend bool operator==(const Piece& a, const Piece& b) {
        return a.idNumber == b.idNumber && a.type == b.type && a.side == b.side && a.hiddenType == b.hiddenType;
    }
};

}  // namespace pelvaro
