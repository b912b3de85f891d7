/*
 * Looks up, prints, serialises and parses the records of a game tree, and converts analysis lines
 * into branches. The JSON writers and readers mirror each other member by member, and the readers
 * return none as soon as one part does not fit, never a partial record. branchMapFromLines is the
 * step from the analysis form to the branch form, where an empty parent id becomes no parent.
 */
#include "rules/branch_records.h"

#include <limits>

namespace pelvaro {

// Linear search; the pointer refers into the caller's list, so it is valid only until that list is
// changed or destroyed. An unknown id gives null.
const AnalysisVariation* findVariation(const VariationMap& map, const QString& id) {
    for (const AnalysisVariation& v : map)
        if (v.id == id) return &v;
    return nullptr;
}

const Branch* findBranch(const BranchMap& map, const QString& id) {
    for (const Branch& b : map)
        if (b.id == id) return &b;
    return nullptr;
}

QString toString(const GameMove& move) {
    return QStringLiteral("GameMove(uci: %1, san: %2)").arg(move.uci, move.san);
}

QString toString(const Branch& branch) {
    return QStringLiteral("Branch(id: %1, name: %2, moves: %3, parent: %4, startFrom: %5)")
        .arg(branch.id, branch.name)
        .arg(branch.moves.size())
        .arg(branch.parentBranchId.value_or(QStringLiteral("null")))
        .arg(branch.startFromIndex);
}

nlohmann::ordered_json toJson(const GameMove& move) {
    return {{"uci", move.uci.toStdString()}, {"san", move.san.toStdString()}};
}

nlohmann::ordered_json toJson(const Branch& branch) {
    nlohmann::ordered_json moves = nlohmann::ordered_json::array();
    for (const GameMove& m : branch.moves) moves.push_back(toJson(m));
    nlohmann::ordered_json j{{"id", branch.id.toStdString()}, {"name", branch.name.toStdString()}, {"moves", moves}};
    // The main line writes an explicit null instead of leaving the key out; branchFromJson reads
    // both as no parent.
    j["parentBranchId"] = branch.parentBranchId ? nlohmann::ordered_json(branch.parentBranchId->toStdString())
                                                : nlohmann::ordered_json(nullptr);
    j["startFromIndex"] = branch.startFromIndex;
    return j;
}

namespace {
std::optional<QString> text(const nlohmann::ordered_json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}
}  // namespace

std::optional<GameMove> gameMoveFromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto uci = text(json, "uci");
    const auto san = text(json, "san");
    if (!uci || !san) return std::nullopt;
    return GameMove{*uci, *san};
}

std::optional<Branch> branchFromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) return std::nullopt;
    Branch b;
    const auto id = text(json, "id");
    const auto name = text(json, "name");
    const auto moves = json.find("moves");
    // Signed and unsigned values are compared in their own 64-bit type before get<int>() below.
    // 2147483647 passes, 2147483648 is refused, and so is 3.0, which is stored as a float. The
    // presence checks come first because the iterators are dereferenced after them.
    const auto start = json.find("startFromIndex");
    // A number an int does not hold would wrap into another index.
    if (!id || !name || moves == json.end() || !moves->is_array() || start == json.end() ||
        !start->is_number_integer() ||
        (start->is_number_unsigned() ? start->get<quint64>() > quint64(std::numeric_limits<int>::max())
                                     : (start->get<qint64>() < std::numeric_limits<int>::min() ||
                                        start->get<qint64>() > std::numeric_limits<int>::max())))
        return std::nullopt;
    b.id = *id;
    b.name = *name;
    for (const auto& m : *moves) {
        // One malformed move rejects the whole branch, since skipping it would shift every later
        // move.
        const auto move = gameMoveFromJson(m);
        if (!move) return std::nullopt;
        b.moves << *move;
    }
    const auto parent = json.find("parentBranchId");
    if (parent != json.end() && !parent->is_null()) {
        if (!parent->is_string()) return std::nullopt;
        b.parentBranchId = QString::fromStdString(parent->get<std::string>());
    }
    b.startFromIndex = start->get<int>();
    return b;
}

std::optional<BranchMap> branchMapFromLines(const VariationMap& lines, int firstRow) {
    if (lines.size() < 2) return std::nullopt;
    BranchMap map;
    for (const AnalysisVariation& line : lines) {
        // The clamp turns the main line's -1 into 0 before the offset is added. With firstRow 1
        // the main line starts at 1, and a line after four plies starts at 5.
        Branch b{line.id, line.name, {}, std::nullopt, qMax(0, line.startIndex) + firstRow};
        // movesUci decides the length. Where the display text is missing or empty, the coordinate
        // move is shown instead, so every entry has a label as long as its coordinate move is not
        // empty.
        for (int i = 0; i < line.movesUci.size(); ++i) {
            const QString shown = i < line.moves.size() ? line.moves[i] : QString();
            b.moves << GameMove{line.movesUci[i], shown.isEmpty() ? line.movesUci[i] : shown};
        }
        if (!line.parentId.isEmpty()) b.parentBranchId = line.parentId;
        map << b;
    }
    return map;
}

}  // namespace pelvaro
