/*
 * Plays moves on one board and takes them back, keeping king squares, side to move, clocks and
 * status in step with it. makeMove saves the old state in a record on the undo stack; undo shifts
 * that record to the redo stack and writes the saved values back. The chase rule is tested by
 * really playing a move and asking the tracker, so filtering a move list changes the position for
 * a moment.
 */
#include "rules/position.h"

#include <stdexcept>

namespace pelvaro {

Position::Position(bool isHidden, bool shuffle) : isHidden_(isHidden), shuffle_(shuffle) {
    reattachStatus();
    loadFen(isHidden_ ? kHiddenStartFen : kStandardStartFen);
}

void Position::reset() {
    clear();
    loadFen(isHidden_ ? kHiddenStartFen : kStandardStartFen);
}

void Position::clear() {
    board_.clear();
    kingSquares_ = KingSquares{};
    sideToMove_ = Side::red;
    halfmoveClock_ = 0;
    fullmoveNumber_ = 1;
    undoStack_.clear();
    redoStack_.clear();
    pieceIdCounter_ = 0;
    status_.reset();
}

void Position::placePiece(int square, const Piece& piece) {
    if (square < 0 || square >= kBoardCells) return;
    board_.set(square, piece);
    // Using identity() means a general is tracked even while it is face down.
    if (piece.identity() == PieceType::general) kingSquares_[piece.side] = square;
}

std::optional<Piece> Position::takePiece(int square) {
    if (square < 0 || square >= kBoardCells) return std::nullopt;
    std::optional<Piece> held = board_[square];
    board_.set(square, std::nullopt);
    if (held && held->identity() == PieceType::general) kingSquares_[held->side] = std::nullopt;
    return held;
}

void Position::reattachStatus() {
    status_.attach(board_, kingSquares_, isHidden_);
    status_.halfmoveClock = halfmoveClock_;
}

std::optional<Piece> Position::pieceAt(int row, int col) const {
    const int index = row * 16 + col;
    if (index < 0 || index >= kBoardCells) return std::nullopt;
    return board_[index];
}

std::vector<Move> Position::legalMovesWith(const MoveGenOptions& options) {
    MoveGenOptions own;
    own.fromSquare = options.fromSquare;
    // The caller's value is ignored; the kind of game decides, as it does in the mate and
    // stalemate tests.
    own.freeAdvisorsElephants = isHidden_;
    own.applyChaseRule = options.applyChaseRule;
    std::vector<Move> moves = generator().generate(sideToMove_, own);
    if (own.applyChaseRule) return filterChaseRule(moves);
    return moves;
}

bool Position::makeMove(const Move& move, std::optional<PieceType> revealedType, ChaseBookkeeping chase) {
    const bool keepChase = chase == ChaseBookkeeping::on;
    // Must be read before the board changes: a move that starts from check is accepted below
    // whatever the tracker says.
    const bool wasInCheck = keepChase && isInCheck();

    // This test and the empty-square test come before anything is recorded, so a call that fails
    // here leaves the position as it was.
    if (move.from < 0 || move.from >= kBoardCells || move.to < 0 || move.to >= kBoardCells)
        throw std::out_of_range("move square outside the board array: " + std::to_string(move.from) + " -> " +
                                std::to_string(move.to));
    const std::optional<Piece> moved = board_[move.from];
    if (!moved) return false;

    UndoRecord record;
    record.move = move;
    record.snapshot.kingSquares = kingSquares_;
    record.snapshot.sideToMove = sideToMove_;
    record.snapshot.halfmoveClock = halfmoveClock_;
    record.snapshot.fullmoveNumber = fullmoveNumber_;
    if (keepChase) {
        const ChaseTracker& t = status_.chaseTracker;
        record.snapshot.attacksOnRed = t.attacksOnRed;
        record.snapshot.attacksOnBlack = t.attacksOnBlack;
        record.snapshot.blackChases = t.blackChases;
        record.snapshot.redChases = t.redChases;
    }
    record.movedPiece = moved;
    record.capturedPiece = board_[move.to];
    undoStack_.push_back(std::move(record));

    Piece mover = *takePiece(move.from);
    if (mover.type == PieceType::unknown) {
        // A type given by the caller wins over the stored one and goes into both fields, so
        // visible type and identity agree afterwards.
        if (revealedType) mover = mover.copyWith(revealedType, revealedType);
        else if (mover.hiddenType) mover = mover.revealed();
    }
    // Lifting the captured piece first clears its king square if it was a general; placing over it
    // would leave the old entry behind.
    takePiece(move.to);
    placePiece(move.to, mover);

    // Only what cannot be undone resets the count: a sideways soldier step can
    // be walked back, so a game of them would never end.
    const bool soldierForward = mover.identity() == PieceType::soldier &&
                                (mover.side == Side::red ? rowOf(move.to) < rowOf(move.from)
                                                         : rowOf(move.to) > rowOf(move.from));
    // A capture is recognised by the move's flags, not by what stood on the square. A quiet
    // chariot move at 49 gives 50, where GameStatus calls a draw.
    if (move.flags == Move::kCapture || soldierForward) halfmoveClock_ = 0;
    else ++halfmoveClock_;
    const Side moverSide = sideToMove_;
    if (moverSide == Side::black) ++fullmoveNumber_;
    sideToMove_ = opposite(moverSide);
    redoStack_.clear();
    // status_ holds its own copy of the clock, which has to be refreshed after each change.
    reattachStatus();

    if (!keepChase) return true;
    const bool within = status_.updateChase(moverSide, move.flags == Move::kCapture);
    if (within || wasInCheck) return true;
    undo();
    return false;
}

std::optional<Move> Position::undo() {
    if (undoStack_.empty()) return std::nullopt;
    redoStack_.push_back(std::move(undoStack_.back()));
    undoStack_.pop_back();
    const UndoRecord& r = redoStack_.back();
    // The board is written directly, without placePiece, because the king squares come back whole
    // from the snapshot.
    board_.set(r.move.from, r.movedPiece);
    board_.set(r.move.to, r.capturedPiece);
    kingSquares_ = r.snapshot.kingSquares;
    sideToMove_ = r.snapshot.sideToMove;
    halfmoveClock_ = r.snapshot.halfmoveClock;
    fullmoveNumber_ = r.snapshot.fullmoveNumber;
    reattachStatus();
    status_.restoreChase(r.snapshot.blackChases, r.snapshot.redChases, r.snapshot.attacksOnRed,
                         r.snapshot.attacksOnBlack);
    return r.move;
}

std::vector<Move> Position::legalMovesFrom(int square) {
    MoveGenOptions options;
    options.fromSquare = square;
    options.freeAdvisorsElephants = isHidden_;
    return filterChaseRule(generator().generateFrom(square, sideToMove_, options));
}

std::vector<Move> Position::filterChaseRule(const std::vector<Move>& moves) {
    // From check makeMove would accept each of these moves anyway, so no trial is needed.
    if (moves.empty() || isInCheck()) return moves;
    std::vector<Move> kept;
    kept.reserve(moves.size());
    for (const Move& m : moves) {
        const std::optional<Piece> piece = board_.at(m.from);
        if (!piece) continue;
        // A rejected move has already been taken back by makeMove, so only an accepted one is
        // undone here.
        if (makeMove(m, piece->hiddenType)) {
            kept.push_back(m);
            undo();
        }
    }
    return kept;
}

bool Position::makeMoveBySquares(int from, int to, std::optional<PieceType> revealedType) {
    // makeMove does not test how a piece moves, so the squares are matched against the legal list
    // first.
    for (const Move& m : legalMovesFrom(from)) {
        if (m.from == from && m.to == to) return makeMove(m, revealedType);
    }
    return false;
}

}  // namespace pelvaro
