#pragma once

// The Studio's tree of lines in analysis mode: the main line and the named
// branches played from the composed position, the shown move and the move
// list of the shown line. A plain value: no widgets, no engine.
//
// Move indices count the moves of the whole line from the analysis start
// (-1 is the start itself): a line's own move k sits at whole-line index
// ownStart + k, ownStart being its start index (0 for the main line). Display
// rows are move indices shifted by one when Black moves first at the start
// and the line has moves, the first row then being an empty placeholder.

#include "rules/branch_records.h"
#include "shared/move_list/move_history_entry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelvaro {

class StudioVariations {
public:
    static inline const QString kMainId = QStringLiteral("main");

    // What the board shows after a selection: a FEN and the move that led to it.
    struct Shown {
        QString fen;
        std::optional<QString> lastMove;
    };
    enum class Recorded { none, followed, appended, branched };

    // A new tree: the main line alone, empty, at the start of `startFen`.
    void setUp(const QString& startFen, bool vietnamese);
    void clear();
    bool active() const { return !lines_.isEmpty(); }

    const VariationMap& lines() const { return lines_; }
    const AnalysisVariation* line(const QString& id) const { return findVariation(lines_, id); }
    const AnalysisVariation* current() const { return line(currentId_); }
    QString currentId() const { return currentId_; }
    int currentIndex() const { return currentIndex_; }
    int historyVersion() const { return historyVersion_; }
    QString startFen() const { return startFen_; }
    bool startsWithBlack() const;

    // A move just made on the board at the current index: follows the line,
    // extends it or opens a branch (then made current, named by `nowMs`).
    Recorded recordMove(const QString& san, const QString& uci, qint64 nowMs, bool vietnamese);
    QString lastCreatedId() const { return lastCreated_; }
    // An empty or blank name keeps the old one; false for an unknown id.
    bool rename(const QString& id, const QString& name);
    // The names the lines were given ("Nhánh chính", "Biến thể 2") in the
    // other language; names the player chose stay.
    void retitle(bool vietnamese);

    // The whole-line moves of a line (its ancestors' moves before it, then its own).
    QStringList lineMoves(const QString& id) const;
    QStringList currentLineMoves() const { return lineMoves(currentId_); }
    // The first `count` whole-line moves of a line, held to its length.
    QStringList movesUpTo(const QString& id, int count) const;
    // The line that owns whole-line move `index` of line `id` (it or an ancestor).
    QString ownerOf(const QString& id, int index) const;
    static int ownStart(const AnalysisVariation& line) { return qMax(0, line.startIndex); }

    // The move list of the current line, rebuilt only when the line changed.
    QList<MoveHistoryEntry> history();
    int rowShift() const;  // 1 with the placeholder row, else 0
    int rowOfIndex(int index) const { return index < 0 ? (rowShift() ? 0 : -1) : index + rowShift(); }
    int indexOfRow(int row) const { return row - rowShift(); }
    // The row the list marks for the current index; none at a start without placeholder.
    std::optional<int> highlightedRow() const;
    std::optional<QString> fenAtRow(int row);
    std::optional<QString> moveAtIndex(int index) const;

    // Selections; none when nothing changes or the position cannot be built.
    std::optional<Shown> selectRow(int row);
    std::optional<Shown> selectVariation(const QString& id);
    // Removes the line with its descendants; the main line is never removed.
    // Gives the start position when the current line was among them.
    std::optional<Shown> deleteVariation(const QString& id, bool* removed = nullptr);

    // The position before a line's first own move; none for an unknown id or
    // a line whose moves do not replay.
    std::optional<QString> variationStartFen(const QString& id) const;
    // The position after `count` whole-line moves of a line.
    std::optional<QString> fenAfter(const QString& id, int count) const;

    std::optional<BranchMap> branchesForList() const { return branchMapFromLines(lines_, rowShift()); }

private:
    AnalysisVariation* find(const QString& id);
    void bump() { ++historyVersion_; }

    VariationMap lines_;
    QString currentId_ = kMainId;
    int currentIndex_ = -1;
    int historyVersion_ = 0;
    QString startFen_;
    QString lastCreated_;
    QList<MoveHistoryEntry> cache_;
    int cacheVersion_ = -1;
    QString cacheId_;
    QHash<QString, QHash<int, QString>> fenCache_;
};

}  // namespace pelvaro
