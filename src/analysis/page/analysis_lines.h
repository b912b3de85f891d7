#pragma once

// The tree of lines of the analysis page as plain functions over the line
// map: the moves that reach a branch point, the walk towards an ancestor, the
// stored form of the lines and its reading back. No board, no state.

#include "core/custom_variation.h"
#include "rules/branch_records.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pelvaro::analysis {

inline constexpr int kMaxTreeDepth = 50;
inline const QString kMainLineId = QStringLiteral("main");
inline const QString kStandardStartFen =
    QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");

// Completes a FEN by its number of fields (a bare placement gets " w - - 0 1").
QString completeFenFields(const QString& fen);
// The covered placement of a hidden-piece start: every piece but the generals face down.
QString coverHiddenPlacement(const QString& field);
// A move text of at least four characters cut to its first four.
QString normalizeUciText(const QString& text);

int indexOfLine(const VariationMap& lines, const QString& id);
AnalysisVariation* findLine(VariationMap& lines, const QString& id);

// The move texts from the game's start to the point `count` plies along the
// line `parentId` (the walk stops after kMaxTreeDepth lines).
QStringList collectAncestorMoves(const VariationMap& lines, const QString& parentId, int count);
// The start of the line through which `lineId` descends from `ancestorId`;
// none when the walk meets the ancestor itself first, a missing line or the root.
std::optional<int> branchStartOnPath(const VariationMap& lines, const QString& lineId, const QString& ancestorId);
// The line and every line below it (depth first, the line first).
QStringList lineWithDescendants(const VariationMap& lines, const QString& id);

// Stored form: every line but "main", tagged with its place in the tree.
QList<CustomVariation> buildStoredVariations(const VariationMap& lines);
bool isPlainUserVariation(const CustomVariation& stored);
QString encodedLineTag(const AnalysisVariation& line);

// What a stored entry says of its line; `position` is its place in the pending list.
struct StoredLineHeader {
    QString id;
    QString name;
    QString parentId;
    int startIndex = 0;
};
StoredLineHeader decodeStoredLine(const CustomVariation& stored, int position);

// One line handed over with the route ("variations" of the route's extra data).
struct RouteLine {
    QString id;
    QString name;
    QString parentId;
    int startIndex = 0;
    QStringList movesUci;
};
// The route's entries as lines (currentId 0 or no moves: left out), in list order.
QList<RouteLine> routeLines(const QVariantList& entries, int mainLineLength, bool vietnamese);

}  // namespace pelvaro::analysis
