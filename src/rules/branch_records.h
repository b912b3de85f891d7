#pragma once

// The lines of a game tree as the board pages hand them to the move list and
// the branch picker: plain records, shared by every page that keeps lines.

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace pelvaro {

// One line of an analysis tree; the main line has the id "main" and start -1.
struct AnalysisVariation {
    QString id;
    QString name;
    QStringList moves;     // display notation
    QStringList movesUci;  // the line's own coordinate moves
    int startIndex = -1;   // plies before the line's first move
    QString parentId;      // empty for the main line
    QStringList children;  // ids of the lines branching from it, in order
};
// Lines in the host's order; ids are unique.
using VariationMap = QList<AnalysisVariation>;
const AnalysisVariation* findVariation(const VariationMap& map, const QString& id);

struct GameMove {
    QString uci;
    QString san;
    friend bool operator==(const GameMove&, const GameMove&) = default;
};

struct Branch {
    QString id;
    QString name;
    QList<GameMove> moves;
    std::optional<QString> parentBranchId;  // none for the main line
    int startFromIndex = 0;                 // entry index of the line's first move
    friend bool operator==(const Branch&, const Branch&) = default;
};
// Branches in the host's order; ids are unique.
using BranchMap = QList<Branch>;
const Branch* findBranch(const BranchMap& map, const QString& id);

QString toString(const GameMove& move);
QString toString(const Branch& branch);
nlohmann::ordered_json toJson(const GameMove& move);
nlohmann::ordered_json toJson(const Branch& branch);
// Strict: a missing member or one of another type gives none.
std::optional<GameMove> gameMoveFromJson(const nlohmann::ordered_json& json);
std::optional<Branch> branchFromJson(const nlohmann::ordered_json& json);

// The branch map a page hands to its move list; none with fewer than two lines.
// The list counts rows: `firstRow` empty rows come before the first move (a
// game Black begins has one).
std::optional<BranchMap> branchMapFromLines(const VariationMap& lines, int firstRow = 0);

// The main line's ids: "main" on the analysis pages, "0" in older trees.
inline bool isMainLineId(const QString& id) { return id == u"main" || id == u"0"; }

}  // namespace pelvaro
