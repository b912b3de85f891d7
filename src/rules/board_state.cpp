/*
 * Keeps a list of pieces by square beside an engine bridge that holds the position, and answers
 * board queries from the two together. A move or an undo goes to the bridge first; once it
 * succeeds, syncFromEngine copies the pieces back and the last move, highlights and target cache
 * follow. Edits run the other way: they change the list, and reloadEngineFromBoard hands it to the
 * bridge as a FEN. The free functions at the end play a move text on such a board and read the
 * resulting notation.
 */
#include "rules/board_state.h"

#include <QStringList>

#include "rules/rules_log.h"

namespace pelvaro {

namespace {

const char* boolText(bool b) { return b ? "true" : "false"; }

bool onBoardSquare(const BoardSquare& s) { return s.row >= 0 && s.row <= 9 && s.col >= 0 && s.col <= 8; }

// Case carries the side: upper for red, as pieceTypeLetter gives it for black. With perspective
// set, a face-down piece becomes x or X.
char letterOf(PieceType t, Side side, bool perspective) {
    char c = pieceTypeLetter(t);
    if (t == PieceType::unknown && perspective) c = 'x';
    return side == Side::red ? static_cast<char>(std::toupper(c)) : c;
}

// Fixes the order of the pool field in perspectiveFen. The general is left out, so startCount is
// never asked for it there.
constexpr PieceType kPoolOrder[] = {PieceType::chariot,  PieceType::horse,
                                           PieceType::elephant, PieceType::advisor,
                                           PieceType::cannon,   PieceType::soldier};

int startCount(PieceType t) { return t == PieceType::soldier ? 5 : 2; }

using Counts = std::array<int, 8>;

}  // namespace

// Without an explicit shuffle the flag follows the mode, so a hidden board shuffles and an open
// one does not. bridge_ is null until reset() builds it, so nothing may use it earlier.
BoardState::BoardState(bool isHiddenMode, std::optional<bool> shuffle)
    : isHiddenMode_(isHiddenMode), shuffle_(shuffle.value_or(isHiddenMode)) {
    reset();
}

// The FEN is the key of the cache, so both are dropped together. A square missing from the cache
// is generated on demand by legalTargetsFor.
void BoardState::invalidateTargets() {
    targetsFen_.clear();
    targetCache_.clear();
}

// Rebuilds pieces_ from scratch, row by row from row 0, so it must follow every successful change
// made through the bridge. Edits not yet pushed to the bridge are lost here.
void BoardState::syncFromEngine() {
    pieces_.clear();
    int count = 0, unknown = 0;
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 9; ++col) {
            const std::optional<BridgePiece> p = bridge_->pieceAt(row, col);
            if (!p) continue;
            pieces_.emplace_back(BoardSquare{row, col}, BoardPiece{p->type, p->side});
            ++count;
            if (p->type == PieceType::unknown) ++unknown;
        }
    }
    rulesLog(QStringLiteral("[BoardState] _syncFromEngine: enginePieceCount=%1, unknownTypes=%2, _pieces.length=%3, "
                            "isHiddenMode=%4, engineIsHidden=%5")
                 .arg(count)
                 .arg(unknown)
                 .arg(pieces_.size())
                 .arg(QLatin1String(boolText(isHiddenMode_)), QLatin1String(boolText(bridge_->isHiddenMode()))));
}

void BoardState::reset() {
    highlightFrom_.reset();
    highlightTo_.reset();
    // The new bridge is fully built and reset before it replaces the old one. The replacement
    // destroys the old object, so a reference obtained earlier from bridge() must not be kept
    // across reset().
    auto bridge = std::make_unique<EngineBridge>(std::make_unique<Position>(isHiddenMode_, shuffle_));
    bridge->reset();
    bridge_ = std::move(bridge);
    syncFromEngine();
    history_.clear();
    historyIndex_ = -1;
    lastMove_.reset();
    invalidateTargets();
}

void BoardState::loadFromFen(const QString& fen, bool forceLoad) {
    rulesLog(QStringLiteral("[BoardState] loadFromFen CALLED: forceLoad=%1, fen=%2..., engineHash=%3, isHiddenMode=%4")
                 .arg(QLatin1String(boolText(forceLoad)), fen.left(60))
                 .arg(reinterpret_cast<quintptr>(bridge_.get()))
                 .arg(QLatin1String(boolText(isHiddenMode_))));
    try {
        if (forceLoad) bridge_->loadFenForce(fen);
        else bridge_->loadFen(fen);
    } catch (const FenLoadError& e) {
        rulesLog(QStringLiteral("[BoardState] loadFromFen: EXCEPTION: ") + e.toString());
        // Leaves before the sync, so the piece list, highlights, last move and target cache stay
        // as they were before the call.
        throw;
    }
    rulesLog(QStringLiteral("[BoardState] loadFromFen: engine load SUCCESS. Syncing pieces..."));
    syncFromEngine();
    rulesLog(QStringLiteral("[BoardState] loadFromFen: after sync, _pieces.length=%1").arg(pieces_.size()));
    highlightFrom_.reset();
    highlightTo_.reset();
    lastMove_.reset();
    invalidateTargets();
}

std::optional<BoardPiece> BoardState::pieceAt(const BoardSquare& square) const {
    for (const Entry& e : pieces_)
        if (e.first == square) return e.second;
    return std::nullopt;
}

bool BoardState::tryMoveWithRules(const BoardSquare& from, const BoardSquare& to,
                                  std::optional<PieceType> revealedType,
                                  std::optional<PieceType> capturedRevealedType) {
    if (!onBoardSquare(from) || !onBoardSquare(to)) return false;
    const std::optional<BoardPiece> piece = pieceAt(from);
    // Refuses an empty start square or a piece of the side not to move before the bridge is asked.
    // The piece comes from pieces_ and the turn from the bridge, so the two must agree.
    if (!piece || piece->side != bridge_->sideToMove()) return false;
    std::optional<MoveRecord> record =
        bridge_->makeMoveDetailed(from.row, from.col, to.row, to.col, revealedType, capturedRevealedType);
    if (!record) return false;
    syncFromEngine();
    highlightFrom_ = from;
    highlightTo_ = to;
    lastMove_ = record;
    // Playing on after an undo discards the undone records. With five records and two undos the
    // index is 2, so the list shrinks to three, the new record makes four and the index becomes 3.
    if (historyIndex_ < history_.size() - 1) history_.resize(historyIndex_ + 1);
    history_.append(*record);
    historyIndex_ = int(history_.size()) - 1;
    invalidateTargets();
    return true;
}

bool BoardState::undo() {
    if (!bridge_->undo()) return false;
    syncFromEngine();
    invalidateTargets();
    // The record stays in history_; only the index moves back, and the next move cuts the tail.
    // Going from index 1 to 0 makes the first record the last move again, while going from 0 to -1
    // leaves none and clears the highlights.
    if (historyIndex_ >= 0) --historyIndex_;
    if (historyIndex_ >= 0 && historyIndex_ < history_.size()) lastMove_ = history_[historyIndex_];
    else lastMove_.reset();
    if (!lastMove_) {
        highlightFrom_.reset();
        highlightTo_.reset();
    } else {
        highlightFrom_ = BoardSquare{lastMove_->fromRow, lastMove_->fromCol};
        highlightTo_ = BoardSquare{lastMove_->toRow, lastMove_->toCol};
    }
    return true;
}

void BoardState::clearHistory() {
    history_.clear();
    historyIndex_ = -1;
    highlightFrom_.reset();
    highlightTo_.reset();
    lastMove_.reset();
}

bool BoardState::setHighlight(std::optional<BoardSquare> from, std::optional<BoardSquare> to) {
    // Both ends are checked before either is stored. An end passed as none is accepted and clears
    // that highlight.
    if ((from && !onBoardSquare(*from)) || (to && !onBoardSquare(*to))) return false;
    highlightFrom_ = from;
    highlightTo_ = to;
    return true;
}

bool BoardState::setArrows(const QList<BoardArrow>& arrows) {
    // The whole list is checked before the assignment, so one bad arrow leaves the old list in
    // place.
    for (const BoardArrow& a : arrows)
        if (!onBoardSquare(a.from) || !onBoardSquare(a.to)) return false;
    arrows_ = arrows;
    return true;
}

bool BoardState::addArrow(const BoardSquare& from, const BoardSquare& to, quint32 color) {
    if (!onBoardSquare(from) || !onBoardSquare(to)) return false;
    arrows_.append({from, to, color});
    return true;
}

void BoardState::clearHighlight() {
    highlightFrom_.reset();
    highlightTo_.reset();
}

TargetSet BoardState::legalTargetsFor(const BoardSquare& square) {
    if (!onBoardSquare(square)) return {};
    const std::optional<BoardPiece> piece = pieceAt(square);
    if (!piece || piece->side != bridge_->sideToMove()) return {};
    // Comparing FENs also catches a position changed directly through bridge(), which never calls
    // invalidateTargets.
    if (targetsFen_ != bridge_->fen()) refreshLegalTargets();
    const auto it = targetCache_.constFind(square);
    // An empty cached set is not trusted as an answer: it falls through and the bridge is asked
    // again, at the cost of repeating the query for a blocked piece.
    if (it != targetCache_.constEnd() && !it->isEmpty()) return *it;
    TargetSet targets;
    for (const BoardSquare& t : bridge_->legalMovesFrom(square.row, square.col)) targets.append({t.row, t.col});
    targetCache_.insert(square, targets);
    return targets;
}

void BoardState::refreshLegalTargets() {
    targetCache_.clear();
    // The key is taken from the bridge, not from fen(), because legalTargetsFor compares it with
    // the bridge's FEN.
    targetsFen_ = bridge_->fen();
    const Side toMove = bridge_->sideToMove();
    for (const Entry& e : pieces_) {
        if (!e.second || e.second->side != toMove) continue;
        TargetSet targets;
        for (const BoardSquare& t : bridge_->legalMovesFrom(e.first.row, e.first.col)) targets.append({t.row, t.col});
        targetCache_.insert(e.first, targets);
    }
}

bool BoardState::setPieceAt(const BoardSquare& square, std::optional<BoardPiece> piece, bool sync) {
    if (!onBoardSquare(square)) return false;
    // Keeps at most one entry per square: an existing entry is overwritten or erased, and a new
    // one goes to the end, so the row order left by a sync no longer holds after an edit.
    auto it = std::find_if(pieces_.begin(), pieces_.end(), [&](const Entry& e) { return e.first == square; });
    if (!piece) {
        if (it != pieces_.end()) pieces_.erase(it);
    } else if (it != pieces_.end()) {
        it->second = piece;
    } else {
        pieces_.emplace_back(square, piece);
    }
    // With sync off, several edits can be collected before one reloadEngineFromBoard call; until
    // then the bridge still holds the former position.
    if (sync) reloadEngineFromBoard();
    return true;
}

void BoardState::reloadEngineFromBoard() {
    // fen() takes the pieces from the list but the side to move and counters from the bridge, so
    // an edit keeps the turn. If the load throws, the target cache is not cleared.
    bridge_->loadFenForce(fen());
    invalidateTargets();
}

// The real-layout letters come from the bridge where it holds a face-down
// piece of the same side on the square; a square edited without a sync
// writes u/U.
QString BoardState::boardField(bool perspectiveLetters, bool realLayout) const {
    QString out;
    const Board& engineBoard = bridge_->position().board();
    for (int row = 0; row < 10; ++row) {
        // Counts empty squares since the last piece. A row with pieces only in columns 1 and 7
        // writes 1, a letter, 5, a letter, 1; an empty row writes 9.
        int run = 0;
        for (int col = 0; col < 9; ++col) {
            const std::optional<BoardPiece> p = pieceAt(BoardSquare{row, col});
            if (!p) {
                ++run;
                continue;
            }
            if (run) {
                out += QString::number(run);
                run = 0;
            }
            char letter = letterOf(p->type, p->side, perspectiveLetters);
            if (realLayout && p->type == PieceType::unknown) {
                // Engine cells are laid out sixteen to a row, so row 9, column 8 is index 152, not
                // 89.
                const auto& cell = engineBoard[row * 16 + col];
                if (cell && cell->isFaceDown() && cell->side == p->side) {
                    const char identity = pieceTypeLetter(cell->hiddenType.value_or(PieceType::unknown));
                    letter = p->side == Side::red ? static_cast<char>(std::toupper(identity)) : identity;
                }
            }
            out += QLatin1Char(letter);
        }
        if (run) out += QString::number(run);
        if (row < 9) out += QLatin1Char('/');
    }
    return out;
}

QString BoardState::fen() const {
    const QString board = boardField(false, false);
    // Fields 1, 2, 4 and 5 of the bridge's FEN are reused and each has a default if absent. Field
    // 0 is replaced by the edited board, field 3 is written as a dash, and hidden mode adds the
    // real layout as a seventh field.
    const QStringList f = bridge_->fen().split(QLatin1Char(' '));
    const QString side = f.size() >= 2 ? f[1] : QStringLiteral("w");
    const QString third = f.size() >= 3 ? f[2] : QStringLiteral("-");
    const QString halfmove = f.size() >= 5 ? f[4] : QStringLiteral("0");
    const QString fullmove = f.size() >= 6 ? f[5] : QStringLiteral("1");
    QString out = board + ' ' + side + ' ' + third + QStringLiteral(" - ") + halfmove + ' ' + fullmove;
    if (isHiddenMode_) out += ' ' + boardField(false, true);
    return out;
}

QString BoardState::perspectiveFen(Side asking) const {
    if (!isHiddenMode_) return fen();
    const QString board = boardField(true, false);
    const QString side = bridge_->position().sideToMove() == Side::red ? QStringLiteral("w") : QStringLiteral("b");

    Counts visible[2]{}, captured[2]{};
    for (const Entry& e : pieces_)
        if (e.second && e.second->type != PieceType::unknown)
            ++visible[int(e.second->side)][int(e.second->type)];
    // A revealed type takes precedence over the recorded one. Tallies go under the side stored in
    // the record, and a capture of unknown type lands in a slot that neither field below reads.
    for (const MoveRecord& r : history_) {
        const auto type = r.capturedRevealedType ? r.capturedRevealedType : r.capturedType;
        if (type) ++captured[int(r.side)][int(*type)];
    }

    // Counts the pieces of one type not yet seen. If the asker sees two enemy soldiers and has
    // captured one, the pool is 5 - 2 - 1 = 2. Captures are subtracted only for the asker's
    // opponent, and the clamp keeps edited boards with extra pieces from going negative.
    auto pool = [&](Side p, PieceType t) {
        int n = std::max(0, startCount(t) - visible[int(p)][int(t)]);
        if (p != asking) n = std::max(0, n - captured[int(asking)][int(t)]);
        return n;
    };
    QString poolField;
    for (PieceType t : kPoolOrder) {
        poolField += QLatin1Char(letterOf(t, Side::red, false)) + QString::number(pool(Side::red, t));
        poolField += QLatin1Char(letterOf(t, Side::black, false)) + QString::number(pool(Side::black, t));
    }

    QString capturedField;
    // captured[asking] holds pieces taken from the other side, so the letters use that side's
    // case. Types with a zero count are omitted.
    const Side victims = asking == Side::black ? Side::red : Side::black;
    for (PieceType t : {PieceType::chariot, PieceType::horse, PieceType::elephant,
                               PieceType::advisor, PieceType::cannon, PieceType::soldier,
                               PieceType::general}) {
        const int n = captured[int(asking)][int(t)];
        if (n > 0) capturedField += QLatin1Char(letterOf(t, victims, false)) + QString::number(n);
    }
    if (capturedField.isEmpty()) capturedField = QStringLiteral("-");

    const QStringList f = fen().split(QLatin1Char(' '));
    // A missing or non-numeric field gives the fallback, so the output always ends in two plain
    // integers.
    const auto intField = [&f](int i, int fallback) {
        bool ok = false;
        const int v = f.size() > i ? f[i].toInt(&ok) : fallback;
        return ok ? v : fallback;
    };
    const int halfmove = intField(4, 0);
    const int fullmove = intField(5, 1);
    return QStringList{board, side, poolField, capturedField, QString::number(halfmove), QString::number(fullmove)}
        .join(QLatin1Char(' '));
}

bool applyUciMove(BoardState& state, const QString& text) {
    if (text.size() < 4) return false;
    // A hidden-piece move may name what the mover and the piece it takes turned up as.
    const auto revealed = [&text](int i) -> std::optional<PieceType> {
        // In a five-character text such as h2e2n, index 4 gives the mover's letter and index 5 is
        // past the end, so the taken piece stays unnamed.
        if (text.size() <= i) return std::nullopt;
        return revealedTypeFromLetter(text[i].unicode());
    };
    try {
        const BoardSquare from = parseAlgebraicSquare(text.left(2).toStdString());
        const BoardSquare to = parseAlgebraicSquare(text.mid(2, 2).toStdString());
        return state.tryMoveWithRules(from, to, revealed(4), revealed(5));
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<QString> moveNotationIn(const QString& fen, const QString& uci, bool hidden) {
    // Works on a scratch board, so no caller's state changes. For a hidden position the same flag
    // also forces the load.
    BoardState board(hidden, false);
    try {
        board.loadFromFen(fen, hidden);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!applyUciMove(board, uci) || !board.lastMove() || board.lastMove()->notation.isEmpty()) return std::nullopt;
    return board.lastMove()->notation;
}

}  // namespace pelvaro
