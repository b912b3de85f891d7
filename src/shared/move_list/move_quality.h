#pragma once

// The one vocabulary of move-quality labels: every view that judges a move
// (move lists, quality panels, history rows, end dialogs, board badges) asks here.

#include "board/xiangqi_board_v2.h"

#include <QColor>
#include <QString>

#include <optional>

namespace pelvaro {

// Trimmed at both ends, then lower case.
QString normalizeQualityLabel(const QString& label);
// The Material code point of the label's icon; 0xE504 for a label outside the vocabulary.
uint moveQualityIcon(const QString& label);
// The label's colour; none outside the vocabulary (callers pick their own fallback).
std::optional<QColor> moveQualityColor(const QString& label);
// The display text in Vietnamese or English; a label outside the vocabulary
// comes back exactly as passed.
QString moveQualityLabel(const QString& label, bool vietnamese);
// The same in the language of the text table in force.
QString moveQualityLabel(const QString& label);
// The board's badge of the last move for a label: its colour (transparent
// outside the vocabulary) and icon.
MoveQualityBadge moveQualityBadge(const QString& label);

}  // namespace pelvaro
