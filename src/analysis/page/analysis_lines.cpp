/*
 * Handles the tree of analysis lines and its conversions to and from stored and server data. Each
 * line names its parent and a startIndex, the number of moves played from the beginning of the
 * game before it branches off, and the main line is the root. Walks towards the root are bounded
 * by kMaxTreeDepth, so a damaged tree whose parents form a loop still ends. encodedLineTag and
 * decodeStoredLine are a pair: a field changed in one must be changed in the other.
 */
#include "analysis/page/analysis_lines.h"

#include "core/text_translator.h"
#include "core/json_reader.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace pelvaro::analysis {

// Counts the blank-separated fields and appends defaults for those missing from the six. A
// placement followed by b has two, so it gains " - - 0 1" and keeps its side to move. Empty text
// stays empty.
QString completeFenFields(const QString& fen) {
    const QString text = fen.trimmed();
    if (text.isEmpty()) return text;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    switch (text.split(blanks, Qt::SkipEmptyParts).size()) {
    case 1: return text + QStringLiteral(" w - - 0 1");
    case 2: return text + QStringLiteral(" - - 0 1");
    case 3: return text + QStringLiteral(" - 0 1");
    case 4: return text + QStringLiteral(" 0 1");
    case 5: return text + QStringLiteral(" 1");
    default: return text;
    }
}

// Kings, digits and slashes stay, and other characters become U or u by case, so Rk2/pK3 turns
// into Uk2/uK3.
QString coverHiddenPlacement(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (c == u'/' || c.isDigit() || c == u'k' || c == u'K') out += c;
        else out += c.isUpper() ? u'U' : u'u';
    }
    return out;
}

// Keeps the two squares and drops a promotion letter: e7e8q becomes e7e8.
QString normalizeUciText(const QString& text) { return text.size() >= 4 ? text.left(4) : text; }

int indexOfLine(const VariationMap& lines, const QString& id) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].id == id) return i;
    return -1;
}

AnalysisVariation* findLine(VariationMap& lines, const QString& id) {
    const int i = indexOfLine(lines, id);
    return i < 0 ? nullptr : &lines[i];
}

// Builds the moves leading to a point count moves into the game on line parentId. The walk up
// notes how far each line is followed, then the moves are joined from the root down. With count 6
// on a line whose startIndex is 4, the main line gives its first 4 moves and that line gives 6 - 4
// = 2.
QStringList collectAncestorMoves(const VariationMap& lines, const QString& parentId, int count) {
    QList<QPair<QString, int>> pairs;
    QString id = parentId;
    int index = count;
    while (id != kMainLineId && pairs.size() < kMaxTreeDepth) {
        const AnalysisVariation* line = findVariation(lines, id);
        if (!line) break;
        pairs.append({id, index});
        index = line->startIndex;
        id = line->parentId;
    }
    QStringList out;
    // The main line's moves are added only if the walk really reached it; a missing parent or the
    // depth limit leaves them out.
    if (id == kMainLineId)
        if (const AnalysisVariation* main = findVariation(lines, kMainLineId))
            out = main->movesUci.mid(0, qBound(0, index, int(main->movesUci.size())));
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it) {
        const AnalysisVariation* line = findVariation(lines, it->first);
        if (!line) continue;
        const int share = line->startIndex >= 0 ? it->second - line->startIndex : it->second;
        out += line->movesUci.mid(0, qBound(0, share, int(line->movesUci.size())));
    }
    return out;
}

// Finds where the path to lineId leaves ancestorId. If C hangs on B and B leaves the main line at
// 3, asking for C and the main line gives 3, whatever C's own startIndex is. The ancestor itself,
// or a broken chain, gives none.
std::optional<int> branchStartOnPath(const VariationMap& lines, const QString& lineId, const QString& ancestorId) {
    QString id = lineId;
    for (int guard = 0; !id.isEmpty() && guard <= kMaxTreeDepth; ++guard) {
        if (id == ancestorId) return std::nullopt;
        const AnalysisVariation* line = findVariation(lines, id);
        if (!line) return std::nullopt;
        if (line->parentId == ancestorId) return line->startIndex;
        id = line->parentId;
    }
    return std::nullopt;
}

QStringList lineWithDescendants(const VariationMap& lines, const QString& id) {
    QStringList out{id};
    // The list grows while it is scanned, so children found are searched for children in turn. The
    // contains test keeps a parent loop from adding a line twice.
    for (int i = 0; i < out.size() && out.size() <= lines.size(); ++i)
        for (const AnalysisVariation& line : lines)
            if (line.parentId == out[i] && !out.contains(line.id)) out.append(line.id);
    return out;
}

QString encodedLineTag(const AnalysisVariation& line) {
    const Json header{{"id", line.id.toStdString()},
                      {"name", line.name.toStdString()},
                      {"parentId", line.parentId.toStdString()},
                      {"parentMoveIndex", line.startIndex}};
    // The replace handler substitutes invalid UTF-8, where the default one would throw while
    // saving.
    return kBranchTagPrefix + QString::fromStdString(header.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QList<CustomVariation> buildStoredVariations(const VariationMap& lines) {
    QList<CustomVariation> out;
    for (const AnalysisVariation& line : lines) {
        if (line.id == kMainLineId) continue;
        out.append(CustomVariation{encodedLineTag(line), line.movesUci, line.startIndex});
    }
    return out;
}

bool isPlainUserVariation(const CustomVariation& stored) {
    return stored.tag != kMainLineTag && !stored.tag.startsWith(kBranchTagPrefix);
}

// Starts from defaults that suit a plain variation: at position 2 the id is saved_variation_2, the
// name is the tag and the parent is the main line. Header fields then override them one by one, so
// a damaged field loses only itself.
StoredLineHeader decodeStoredLine(const CustomVariation& stored, int position) {
    StoredLineHeader h{QStringLiteral("saved_variation_%1").arg(position), stored.tag, kMainLineId,
                       int(stored.moveIndex)};
    if (!stored.tag.startsWith(kBranchTagPrefix)) return h;
    const Json json = parseJson(stored.tag.mid(kBranchTagPrefix.size()).toStdString()).value_or(Json());
    if (!json.is_object()) return h;
    const auto text = [&](const char* key) -> QString {
        auto it = json.find(key);
        return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    if (const QString v = text("id"); !v.isEmpty()) h.id = v;
    if (const QString v = text("name"); !v.isEmpty()) h.name = v;
    if (const QString v = text("parentId"); !v.isEmpty()) h.parentId = v;
    if (auto it = json.find("parentMoveIndex"); it != json.end() && it->is_number()) {
        const double v = it->get<double>();
        // The bound keeps the value within int before the cast; a fraction is cut, 12.7 giving 12.
        if (std::isfinite(v) && std::abs(v) < 1e9) h.startIndex = int(std::trunc(v));
    }
    return h;
}

QList<RouteLine> routeLines(const QVariantList& entries, int mainLineLength, bool vietnamese) {
    const auto whole = [](const QVariantMap& m, const char* key) -> qint64 {
        const QVariant v = m.value(QString::fromLatin1(key));
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok && std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    };
    QList<RouteLine> out;
    for (const QVariant& entry : entries) {
        if (entry.metaType().id() != QMetaType::QVariantMap) continue;
        const QVariantMap m = entry.toMap();
        const qint64 current = whole(m, "currentId");
        QStringList moves;
        for (const QVariant& v : m.value(QStringLiteral("moves")).toList())
            if (v.metaType().id() == QMetaType::QString) moves << v.toString();
        // whole gives 0 for a missing or non-numeric value, so entries without a usable id are
        // skipped here along with those without moves.
        if (current == 0 || moves.isEmpty()) continue;
        const qint64 parent = whole(m, "parentId");
        RouteLine line;
        line.id = QStringLiteral("api_var_%1").arg(current);
        line.parentId = parent == 0 ? kMainLineId : QStringLiteral("api_var_%1").arg(parent);
        // The server's moveIndex is one higher than startIndex: 5 becomes 4. A missing one gives
        // -1, which the clamp raises to 0.
        line.startIndex = int(std::clamp<qint64>(whole(m, "moveIndex") - 1, 0, mainLineLength));
        line.name = /*% "Variation %1" */ translatedText(QT_TRID_NOOP("analysis_variation_1"), vietnamese).arg(current);
        line.movesUci = moves;
        out.append(line);
    }
    return out;
}

}  // namespace pelvaro::analysis
