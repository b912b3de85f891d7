#pragma once

#include <optional>
#include <string>

#include <QString>

namespace pelvaro {

// A decimal integer with an optional sign; none for anything else.
std::optional<int> parseFenInteger(const std::string& text);

// Elephants written "E"/"e" in the board field become "B"/"b", the letters
// the engines read; the text is trimmed and its fields joined by single spaces.
QString normalizeElephantLetters(const QString& fen);

// A board field alone (no blank after trimming) gets " w - - 0 1"; a full
// FEN is only trimmed. Library puzzles may carry the board field alone.
QString completeFenSuffix(const QString& fen);

// Fills the missing fields of a FEN by their count: one field gets
// " w - - 0 1", five get " 1"; an empty text or six fields stay as they are.
QString completeFenFields(const QString& fen);

}  // namespace pelvaro
