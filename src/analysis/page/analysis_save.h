#pragma once

// What the analysis page's save does with a game, decided from where the game
// came from and what its tree holds, and the lines it writes. No state.

#include "analysis/page/analysis_lines.h"
#include "shell/route_table.h"

namespace pelvaro::analysis {

enum class SaveKind {
    overwriteGame,    // a recorded game: PUT its moves and lines
    overwriteEntry,   // a record entry: rewrite its stored lines
    fileByReference,  // the sheet files the game's own id
    fileNewGame,      // the sheet files a recorded game made from the page
};

struct SavePlan {
    SaveKind kind = SaveKind::fileNewGame;
    QString sourceType;  // wire name, for fileByReference
    QString sourceId;
};

// A game with an id of its own and only its main line is filed by reference
// (as "sourceType" says, else as a game of the history); a position without
// one, or a tree with lines besides the main line, gets a recorded game.
SavePlan planSave(const AnalyticArgs& args, const VariationMap& lines);

// The main line's moves (none without a main line).
QStringList mainLineMoves(const VariationMap& lines);

// An entry's stored lines after a save: its plain entries in their order,
// the main-line entry, then one encoded entry per line.
QList<CustomVariation> entryLinesAfterSave(const QList<CustomVariation>& stored, const VariationMap& lines);

// The title a made game gets: "openingName", else "bookTitle", else the custom-game text.
QString newGameTitle(const AnalyticArgs& args, bool vietnamese);
// The sheet's heading title: "openingName", else "bookTitle" (empty: none).
QString saveSheetTitle(const AnalyticArgs& args);

}  // namespace pelvaro::analysis
