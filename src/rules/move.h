#pragma once

#include <optional>
#include <string>

#include "rules/piece.h"

namespace pelvaro {

// A generated move. Equality looks at the squares only.
struct Move {
    static constexpr int kQuiet = 1;
    static constexpr int kCapture = 2;

    int from = 0;
    int to = 0;
    Side moverSide = Side::red;
    PieceType moverType = PieceType::unknown;  // as stored: unknown for a face-down mover
    int moverIdNumber = 0;
    int flags = kQuiet;
    std::optional<PieceType> capturedType;
    std::optional<PieceType> capturedHiddenType;
    std::optional<int> capturedIdNumber;

    bool isCapture() const { return flags == kCapture; }
    // "h2e2"
    std::string coordinateText() const;
    // "Move(h2e2, flags=1)"
    std::string toString() const;

    friend bool operator==(const Move& a, const Move& b) { return a.from == b.from && a.to == b.to; }
};

}  // namespace pelvaro
