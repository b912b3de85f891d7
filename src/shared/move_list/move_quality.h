#pragma once

// The one vocabulary of move-quality labels: every view that judges a move
// (move lists, quality panels, history rows, end dialogs, board badges) asks here.

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelvaro {

// board/xiangqi_board_v2.h; callers of moveQualityBadge include it.
struct MoveQualityBadge;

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

// The classes an analysis counts moves in.
enum class MoveClass { brilliant, bestMove, excellent, good, bookMove, inaccuracy, mistake, blunder };
// The two orders they are listed in: `display`, the rows of the end-of-game
// dialog; `historyIndex`, where each class's count stands in a history
// reply's per-side quality list.
enum class MoveClassOrder { display, historyIndex };
// The label analysis replies name a class by ("Best Move"); its key in the
// vocabulary is normalizeQualityLabel of it.
QString moveClassLabel(MoveClass moveClass);
// Every class's label, or key, in an order.
const QStringList& moveClassLabels(MoveClassOrder order);
const QStringList& moveClassKeys(MoveClassOrder order);

}  // namespace pelvaro
