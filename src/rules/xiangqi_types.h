#pragma once

#include <optional>

#include "rules/piece.h"

namespace pelvaro {

// The screens' piece types and sides; same order as the rules' enums.
enum class XiangqiPieceType { general, advisor, elephant, horse, chariot, cannon, soldier, unknown };
enum class XiangqiSide { red, black };

inline XiangqiPieceType toXiangqiType(PieceType t) {
    const int i = typeIndex(t);
    return i <= typeIndex(PieceType::soldier) ? static_cast<XiangqiPieceType>(i) : XiangqiPieceType::unknown;
}
inline std::optional<XiangqiPieceType> toXiangqiType(std::optional<PieceType> t) {
    if (!t) return std::nullopt;
    return toXiangqiType(*t);
}
inline XiangqiSide toXiangqiSide(Side s) { return s == Side::red ? XiangqiSide::red : XiangqiSide::black; }

// Screens to rules goes through the letter (k a b n r c p u by index).
inline char xiangqiTypeLetter(XiangqiPieceType t) { return "kabnrcpu"[static_cast<int>(t)]; }
inline std::optional<PieceType> toRulesType(XiangqiPieceType t) { return pieceTypeFromLetter(xiangqiTypeLetter(t)); }
inline std::optional<PieceType> toRulesType(std::optional<XiangqiPieceType> t) {
    if (!t) return std::nullopt;
    return toRulesType(*t);
}

}  // namespace pelvaro
