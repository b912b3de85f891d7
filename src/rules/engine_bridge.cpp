/*
 * Translates between the board screens and an owned Position. FEN loading tries several candidate
 * texts in turn and throws when none is accepted, whereas move listing from a cell and move making
 * catch standard exceptions, log them and return an empty result. Making a move reads the pieces
 * before the board changes and the check state and FEN after it, then packs both into one record.
 */
#include "rules/engine_bridge.h"

#include <QStringList>

#include "rules/rules_log.h"

namespace pelvaro {

namespace {
bool onBoardCell(int row, int col) { return row >= 0 && row <= 9 && col >= 0 && col <= 8; }
QString lastFenError(const Position& p) {
    return p.fenError() ? QString::fromStdString(*p.fenError()) : QStringLiteral("Invalid FEN structure");
}
}  // namespace

// Inverse of row * 16 + col: square 148 gives row 9, column 4.
BoardSquare destinationOf(const Move& move) { return BoardSquare{move.to / 16, move.to % 16}; }

// A null argument is replaced by a default Position, because the other methods dereference
// position_ without a test.
EngineBridge::EngineBridge(std::unique_ptr<Position> position) : position_(std::move(position)) {
    if (!position_) position_ = std::make_unique<Position>();
}

// Order matters, since the first text that loads wins: the given text, then its board field with w
// to move, then with b. The fallbacks give up the original side, counters and any seventh field.
QStringList EngineBridge::candidates(const QString& fen) {
    const QString board = fen.split(QLatin1Char(' ')).value(0);
    return {fen, board + QStringLiteral(" w - - 0 1"), board + QStringLiteral(" b - - 0 1")};
}

void EngineBridge::loadFen(const QString& fen) {
    for (const QString& candidate : candidates(fen))
        if (position_->loadFen(candidate.toStdString())) return;
    // Each refused load overwrites the stored error, so the message describes the last candidate
    // tried, not the text the caller passed.
    throw FenLoadError(QStringLiteral("Failed to load FEN: ") + lastFenError(*position_));
}

void EngineBridge::loadFenForce(const QString& fen) {
    const QStringList all = candidates(fen);
    for (int i = 0; i < all.size(); ++i) {
        // Forcing skips validation but still needs four fields. A bare board field is therefore
        // refused as variant 0 and loads as variant 1.
        const bool ok = position_->loadFen(all[i].toStdString(), true);
        rulesLog(QStringLiteral("[EngineBridge] loadFenForce variant[%1]: result=%2, fen=%3...")
                     .arg(i)
                     .arg(ok ? QStringLiteral("true") : QStringLiteral("false"), all[i].left(60)));
        if (ok) return;
    }
    const QString reason = lastFenError(*position_);
    rulesLog(QStringLiteral("[EngineBridge] loadFenForce ALL FAILED: ") + reason);
    throw FenLoadError(QStringLiteral("Failed to load FEN (Force): ") + reason);
}

void EngineBridge::reset() { position_->reset(); }

std::optional<BridgePiece> EngineBridge::pieceAt(int row, int col) const {
    if (!onBoardCell(row, col)) return std::nullopt;
    const std::optional<Piece> p = position_->pieceAt(row, col);
    if (!p) return std::nullopt;
    return BridgePiece{p->type, p->side};
}

std::vector<BridgeMove> EngineBridge::legalMoves(const MoveQuery& query) {
    MoveGenOptions options;
    // An unset hiddenGame means false here; the position's own hidden mode is not consulted.
    options.freeAdvisorsElephants = query.hiddenGame.value_or(false);
    std::vector<BridgeMove> out;
    for (const Move& m : position_->legalMovesWith(options)) out.push_back(BridgeMove{m.from, m.to});
    return out;
}

// Empty for a cell off the board, a vacant cell, a piece of the side not to move, and a caught
// exception. Only the last is logged, so callers cannot tell these cases apart from a piece
// without moves.
std::vector<BoardSquare> EngineBridge::legalMovesFrom(int row, int col) {
    try {
        if (!onBoardCell(row, col)) return {};
        const std::optional<Piece> p = position_->pieceAt(row, col);
        if (!p || p->side != position_->sideToMove()) return {};
        std::vector<BoardSquare> out;
        for (const Move& m : position_->legalMovesAt(row, col)) out.push_back(destinationOf(m));
        return out;
    } catch (const std::exception& e) {
        rulesLog(QStringLiteral("[ENGINE_ERROR] legalMovesFrom exception: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

// Both a refused move and an exception come back as nullopt; the log is what tells them apart.
std::optional<MoveRecord> EngineBridge::makeMoveDetailed(int fromRow, int fromCol, int toRow, int toCol,
                                                         std::optional<PieceType> revealedType,
                                                         std::optional<PieceType> capturedRevealedType) {
    try {
        return makeMoveUnguarded(fromRow, fromCol, toRow, toCol, revealedType, capturedRevealedType);
    } catch (const std::exception& e) {
        rulesLog(QStringLiteral("[ENGINE_ERROR] makeMoveDetailed exception: ") + QString::fromUtf8(e.what()));
        rulesLog(QStringLiteral("[ENGINE_ERROR] Stack trace: ") + currentStackTrace());
        return std::nullopt;
    }
}

std::optional<MoveRecord> EngineBridge::makeMoveUnguarded(int fromRow, int fromCol, int toRow, int toCol,
                                                          std::optional<PieceType> revealedType,
                                                          std::optional<PieceType> capturedRevealedType) {
    // Squares off the 9 x 10 board are refused rather than wrapped into
    // another cell of the 16-wide array.
    if (!onBoardCell(fromRow, fromCol) || !onBoardCell(toRow, toCol)) return std::nullopt;
    const int from = fromRow * 16 + fromCol;
    const int to = toRow * 16 + toCol;
    // Mover and target are copied before the move is made, because afterwards the board no longer
    // holds them on these squares.
    const std::optional<Piece> mover = position_->board().at(from);
    if (!mover) return std::nullopt;
    const std::optional<Piece> target = position_->board().at(to);

    const bool wasHidden = mover->type == PieceType::unknown;
    // A type given by the caller takes precedence over the one stored in the piece.
    const std::optional<PieceType> reveal = revealedType ? revealedType : mover->hiddenType;
    // Goes into the record only; the position is not told about it.
    std::optional<PieceType> capturedReveal;
    if (capturedRevealedType) capturedReveal = capturedRevealedType;
    else if (target) capturedReveal = target->hiddenType;

    if (!position_->makeMoveBySquares(from, to, reveal)) return std::nullopt;

    const std::optional<Piece> moved = position_->board().at(to);
    const bool red = (moved ? moved->side : mover->side) == Side::red;
    PieceType display = mover->type;
    if (wasHidden) display = reveal ? *reveal : pieceTypeOfStartCell(fromRow, fromCol).value_or(PieceType::unknown);

    QString suffix;
    // Asked after the move, so both tests concern the opponent, who is now to move. Mate comes
    // first because a mating move would otherwise be marked as a plain check.
    if (position_->isCheckmate()) suffix = QStringLiteral("#");
    else if (position_->isInCheck()) suffix = QStringLiteral("!");

    MoveRecord r;
    r.fromRow = fromRow;
    r.fromCol = fromCol;
    r.toRow = toRow;
    r.toCol = toCol;
    r.pieceType = display;
    r.side = red ? Side::red : Side::black;
    // The type as it lay on the board, unknown for a face-down piece; a known identity is in
    // capturedRevealedType.
    if (target) r.capturedType = target->type;
    r.uci = QString::fromStdString(squareName(from) + squareName(to));
    r.notation = notationFor(display, red, wasHidden, fromRow, fromCol, toRow, toCol, suffix);
    r.revealedType = reveal;
    r.capturedRevealedType = capturedReveal;
    r.wasHidden = wasHidden;
    r.fenAfter = QString::fromStdString(position_->toPlainFen());
    return r;
}

// Builds letter, start file, direction and number. Red's cannon from (7,7) to (7,4) has files
// 9-7=2 and 9-4=5, giving "C2=5"; Red's horse from (9,7) to (7,6) gives "N2+3". The letter is a
// capital for both sides.
QString EngineBridge::notationFor(PieceType display, bool red, bool wasHidden, int fromRow, int fromCol, int toRow,
                                  int toCol, const QString& suffix) {
    // Files are counted from each player's right.
    const int fromFile = red ? 9 - fromCol : fromCol + 1;
    const int toFile = red ? 9 - toCol : toCol + 1;
    QChar op;
    int number;
    if (fromRow == toRow) {
        op = QLatin1Char('=');
        number = toFile;
    } else {
        // Row 0 is Black's back row, so Red advances towards lower rows and Black towards higher
        // ones.
        const bool forward = red ? toRow < fromRow : toRow > fromRow;
        op = forward ? QLatin1Char('+') : QLatin1Char('-');
        const bool diagonal =
            display == PieceType::horse || display == PieceType::elephant || display == PieceType::advisor;
        // Diagonal movers change file, so the file they reach identifies the move; straight movers
        // keep theirs and give the number of rows travelled instead.
        number = diagonal ? toFile : std::abs(toRow - fromRow);
    }
    QString text(QChar::fromLatin1(static_cast<char>(std::toupper(pieceTypeLetter(display)))));
    if (wasHidden) text += QLatin1Char('?');
    return text + QString::number(fromFile) + op + QString::number(number) + suffix;
}

}  // namespace pelvaro
