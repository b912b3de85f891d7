/*
 * Keeps a tree of move lines for one starting position, and a cursor in it: the current line and
 * the index of its last played move, -1 before the first. A line stores only its own moves and
 * where it leaves its parent, so lineMoves() rebuilds the full sequence from the ancestors.
 * Positions come from replaying moves on a scratch board from startFen_. history() reuses its rows
 * while historyVersion_ and the current line are unchanged, so edits to the lines call bump().
 */
#include "local_play/studio/studio_variations.h"

#include "core/text_translator.h"
#include "rules/board_state.h"
#include "rules/fen_text.h"
#include "rules/square.h"

#include <QRegularExpression>
#include <QSet>

namespace pelvaro {

namespace {

const QString kStandardStart = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");

// A scratch board at `fen`, the standard start when it does not load.
void loadOrStart(BoardState& board, const QString& fen) {
    // A FEN the board refuses throws; it is replaced here rather than reported, so the callers
    // still have a board to replay on.
    try {
        board.loadFromFen(fen.isEmpty() ? kStandardStart : completeFenFields(fen), true);
    } catch (const std::exception&) {
        board.reset();
    }
}

std::optional<BoardSquare> squareOf(const QString& text) {
    try {
        return parseAlgebraicSquare(text.toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

void StudioVariations::setUp(const QString& startFen, bool vietnamese) {
    lines_.clear();
    AnalysisVariation main;
    main.id = kMainId;
    main.name = translatedText(/*% "Main branch" */ QT_TRID_NOOP("common_main_branch"), vietnamese);
    main.startIndex = -1;
    lines_ << main;
    currentId_ = kMainId;
    currentIndex_ = -1;
    startFen_ = completeFenFields(startFen);
    lastCreated_.clear();
    cache_.clear();
    cacheVersion_ = -1;
    cacheId_.clear();
    fenCache_.clear();
    bump();
}

void StudioVariations::clear() {
    lines_.clear();
    currentId_ = kMainId;
    currentIndex_ = -1;
    cache_.clear();
    cacheVersion_ = -1;
    cacheId_.clear();
    fenCache_.clear();
    bump();
}

AnalysisVariation* StudioVariations::find(const QString& id) {
    for (AnalysisVariation& v : lines_)
        if (v.id == id) return &v;
    return nullptr;
}

bool StudioVariations::startsWithBlack() const {
    return startFen_.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty) == QLatin1String("b");
}

QStringList StudioVariations::lineMoves(const QString& id) const {
    // The depth bound keeps a looping map from recursing forever.
    QList<const AnalysisVariation*> chain;
    QSet<QString> seen;
    for (const AnalysisVariation* v = line(id); v && !seen.contains(v->id); v = v->parentId.isEmpty() ? nullptr : line(v->parentId)) {
        seen.insert(v->id);
        chain.prepend(v);
    }
    QStringList out;
    for (const AnalysisVariation* v : chain) {
        // Each line cuts the sequence at its own start and adds its moves. With a main line a b c
        // d and a variation starting at 2 with x y, the result is a b x y.
        out = out.mid(0, ownStart(*v));
        out += v->movesUci;
    }
    return out;
}

QStringList StudioVariations::movesUpTo(const QString& id, int count) const {
    return lineMoves(id).mid(0, qMax(0, count));
}

QString StudioVariations::ownerOf(const QString& id, int index) const {
    QSet<QString> seen;
    const AnalysisVariation* v = line(id);
    while (v && !seen.contains(v->id)) {
        seen.insert(v->id);
        // The first line up the chain that starts at or before `index` owns it: for a variation
        // starting at 4, index 5 is its own and index 2 belongs to an ancestor.
        if (index >= ownStart(*v) || v->parentId.isEmpty()) return v->id;
        const AnalysisVariation* parent = line(v->parentId);
        if (!parent) return v->id;
        v = parent;
    }
    return id;
}

StudioVariations::Recorded StudioVariations::recordMove(const QString& san, const QString& uci, qint64 nowMs,
                                                        bool vietnamese) {
    AnalysisVariation* cur = find(currentId_);
    if (!cur) return Recorded::none;
    const QStringList whole = currentLineMoves();
    const int next = currentIndex_ + 1;
    if (next < whole.size()) {
        if (whole[next] == uci) {
            ++currentIndex_;
            return Recorded::followed;
        }
        // A new line from here; its parent owns the move it replaces.
        const QString parentId = ownerOf(currentId_, next);
        QString id = QStringLiteral("variation_") + QString::number(nowMs);
        // Two branches made in the same millisecond would share an id, so the number is raised
        // until it is free: 1000, then 1001.
        for (qint64 bumpMs = nowMs; line(id); ) id = QStringLiteral("variation_") + QString::number(++bumpMs);
        AnalysisVariation branch;
        branch.id = id;
        branch.name = (translatedText(/*% "Variation " */ QT_TRID_NOOP("common_variation"), vietnamese)) +
                      QString::number(lines_.size());
        branch.startIndex = next;
        // Not necessarily the current line. At index 1 in a variation that starts at 4, a
        // different move at 2 replaces one of an ancestor's and hangs there, so deleting the
        // variation leaves the new line alone.
        branch.parentId = parentId;
        branch.moves << san;
        branch.movesUci << uci;
        lines_ << branch;
        // Looked up after the append, which may move the list's storage and leave earlier pointers
        // such as `cur` dangling.
        if (AnalysisVariation* parent = find(parentId)) parent->children << id;
        currentId_ = id;
        currentIndex_ = next;
        lastCreated_ = id;
        bump();
        return Recorded::branched;
    }
    cur->moves << san;
    cur->movesUci << uci;
    currentIndex_ = next;
    bump();
    return Recorded::appended;
}

void StudioVariations::retitle(bool vietnamese) {
    // Matches both languages, so titles can change either way; the anchors leave a typed name such
    // as "Variation 3b" alone.
    static const QRegularExpression given(QStringLiteral("^(?:Biến thể|Variation) (\\d+)$"));
    bool changed = false;
    for (AnalysisVariation& v : lines_) {
        QString name = v.name;
        if (v.id == kMainId && (name == QStringLiteral("Nhánh chính") || name == QStringLiteral("Main branch")))
            name = translatedText(/*% "Main branch" */ QT_TRID_NOOP("common_main_branch"), vietnamese);
        else if (const auto m = given.match(name); m.hasMatch())
            name = (translatedText(/*% "Variation " */ QT_TRID_NOOP("common_variation"), vietnamese)) + m.captured(1);
        if (name != v.name) {
            v.name = name;
            changed = true;
        }
    }
    if (changed) bump();
}

bool StudioVariations::rename(const QString& id, const QString& name) {
    AnalysisVariation* v = find(id);
    if (!v) return false;
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && trimmed != v->name) {
        v->name = trimmed;
        bump();
    }
    // A blank or unchanged name still counts as success: false means only that the line doesn't
    // exist.
    return true;
}

int StudioVariations::rowShift() const {
    return startsWithBlack() && !currentLineMoves().isEmpty() ? 1 : 0;
}

std::optional<int> StudioVariations::highlightedRow() const {
    const int row = rowOfIndex(currentIndex_);
    if (row < 0) return std::nullopt;
    return row;
}

QList<MoveHistoryEntry> StudioVariations::history() {
    if (cacheVersion_ == historyVersion_ && cacheId_ == currentId_) return cache_;
    QList<MoveHistoryEntry> out;
    QHash<int, QString> fens;
    if (current()) {
        const QStringList moves = currentLineMoves();
        BoardState board;
        loadOrStart(board, startFen_);
        const bool blackFirst = !board.isRedToMove();
        // When Black starts, row 0 is a placeholder for Red's missing turn and rows run one ahead
        // of move indexes: move 0 is row 1 and Black's, move 1 is row 2 and Red's.
        const int shift = blackFirst && !moves.isEmpty() ? 1 : 0;
        if (shift) {
            MoveHistoryEntry placeholder;
            placeholder.fen = board.fen();
            placeholder.moveNumber = 1;
            placeholder.isRed = true;
            out << placeholder;
            fens.insert(0, board.fen());
        }
        for (int j = 0; j < moves.size(); ++j) {
            const QString& move = moves[j];
            if (move.size() < 4) break;
            const auto from = squareOf(move.left(2));
            // Read before the move is applied, as the piece has left the square afterwards.
            const std::optional<BoardPiece> piece = from ? board.pieceAt(*from) : std::nullopt;
            const bool applied = applyUciMove(board, move);
            MoveHistoryEntry e;
            const QString notation = applied && !board.history().isEmpty() ? board.history().last().notation : QString();
            e.notation = notation.isEmpty() ? move.left(4) : notation;
            e.fen = board.fen();
            e.moveNumber = moveNumberForPly(j);
            e.isRed = blackFirst ? j % 2 == 1 : j % 2 == 0;
            if (piece) {
                e.piece = piece->type;
                e.side = piece->side;
            }
            e.uci = move;
            out << e;
            fens.insert(j + shift, board.fen());
            // A move the board refuses still gets its row, with the position unchanged, but those
            // after it would start from a wrong position.
            if (!applied) break;
        }
    }
    fenCache_.insert(currentId_, fens);
    cache_ = out;
    cacheVersion_ = historyVersion_;
    cacheId_ = currentId_;
    return out;
}

std::optional<QString> StudioVariations::fenAtRow(int row) {
    if (!current()) return std::nullopt;
    if (indexOfRow(row) < 0) return fenAfter(currentId_, 0);
    auto lookup = [&]() -> std::optional<QString> {
        const auto it = fenCache_.constFind(currentId_);
        if (it == fenCache_.constEnd() || !it->contains(row)) return std::nullopt;
        return it->value(row);
    };
    // A cached row stays right when the line grows, as recordMove() only appends. A row not there
    // yet makes history() rebuild; one past a refused move is missing even then.
    if (auto fen = lookup()) return fen;
    history();
    return lookup();
}

std::optional<QString> StudioVariations::moveAtIndex(int index) const {
    const QStringList moves = currentLineMoves();
    if (index < 0 || index >= moves.size()) return std::nullopt;
    return moves[index];
}

std::optional<StudioVariations::Shown> StudioVariations::selectRow(int row) {
    if (!current()) return std::nullopt;
    const int count = currentLineMoves().size();
    // Rows past either end are clamped: below the first gives -1, the start position, and without
    // moves that is the only value.
    const int index = qBound(-1, indexOfRow(row), count - 1);
    const std::optional<QString> fen = index < 0 ? fenAfter(currentId_, 0) : fenAtRow(rowOfIndex(index));
    if (!fen) return std::nullopt;
    currentIndex_ = index;
    return Shown{*fen, moveAtIndex(index)};
}

std::optional<StudioVariations::Shown> StudioVariations::selectVariation(const QString& id) {
    const AnalysisVariation* v = line(id);
    if (!v || id == currentId_) return std::nullopt;
    // Lands on the line's first own move: a variation starting at 4 opens at index 4 with five
    // moves played. Without own moves it opens on the last shared one.
    const int index = v->movesUci.isEmpty() ? ownStart(*v) - 1 : ownStart(*v);
    const QStringList moves = lineMoves(id);
    const std::optional<QString> fen = fenAfter(id, index + 1);
    if (!fen) return std::nullopt;
    currentId_ = id;
    currentIndex_ = index;
    bump();
    return Shown{*fen, index >= 0 && index < moves.size() ? std::optional<QString>(moves[index]) : std::nullopt};
}

std::optional<StudioVariations::Shown> StudioVariations::deleteVariation(const QString& id, bool* removed) {
    if (removed) *removed = false;
    const AnalysisVariation* v = line(id);
    if (!v || id == kMainId) return std::nullopt;
    // The line and everything that branches from it: a child left without
    // its parent would replay from the wrong moves.
    QSet<QString> doomed{id};
    // Passes repeat until one adds nothing, so grandchildren are caught wherever they stand in the
    // list.
    for (bool grew = true; grew;) {
        grew = false;
        for (const AnalysisVariation& l : lines_)
            if (!doomed.contains(l.id) && doomed.contains(l.parentId)) {
                doomed.insert(l.id);
                grew = true;
            }
    }
    // Copied because `v` points into lines_ and is invalid after removeIf().
    const QString parentId = v->parentId;
    const bool wasCurrent = doomed.contains(currentId_);
    lines_.removeIf([&](const AnalysisVariation& l) { return doomed.contains(l.id); });
    if (AnalysisVariation* parent = find(parentId)) parent->children.removeAll(id);
    for (const QString& gone : doomed) fenCache_.remove(gone);
    // Tells a delete that left the current line standing from a refusal, since both return
    // nullopt.
    if (removed) *removed = true;
    bump();
    if (!wasCurrent) return std::nullopt;
    currentId_ = kMainId;
    currentIndex_ = -1;
    BoardState board;
    loadOrStart(board, startFen_);
    return Shown{board.fen(), std::nullopt};
}

std::optional<QString> StudioVariations::fenAfter(const QString& id, int count) const {
    if (!line(id)) return std::nullopt;
    BoardState board;
    loadOrStart(board, startFen_);
    // Replays from the start and touches neither cursor nor caches, so callers can test a target
    // before they move to it. One refused move gives nullopt rather than a position short of
    // `count`.
    for (const QString& move : movesUpTo(id, count))
        if (!applyUciMove(board, move)) return std::nullopt;
    return board.fen();
}

std::optional<QString> StudioVariations::variationStartFen(const QString& id) const {
    const AnalysisVariation* v = line(id);
    if (!v) return std::nullopt;
    if (v->id == kMainId || v->parentId.isEmpty()) {
        if (startFen_.isEmpty()) return std::nullopt;
        return startFen_;
    }
    // The position from which both the variation's first move and the move it replaces are played.
    return fenAfter(id, ownStart(*v));
}

}  // namespace pelvaro
