#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/game_status.h"
#include "rules/move.h"
#include "rules/move_generator.h"

namespace pelvaro {

inline constexpr const char* kStandardStartFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
inline constexpr const char* kHiddenStartFen =
    "uuuukuuuu/9/1u5u1/u1u1u1u1u/9/9/U1U1U1U1U/1U5U1/9/UUUUKUUUU w - - 0 1 "
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";

struct PositionSnapshot {
    KingSquares kingSquares;
    Side sideToMove = Side::red;
    int halfmoveClock = 0;
    int fullmoveNumber = 1;
    AttackList attacksOnRed;
    AttackList attacksOnBlack;
    ChaseMap blackChases;
    ChaseMap redChases;
};

struct UndoRecord {
    Move move;
    PositionSnapshot snapshot;
    std::optional<Piece> movedPiece;
    std::optional<Piece> capturedPiece;
};

// Perft may skip the chase bookkeeping; everything else always keeps it.
enum class ChaseBookkeeping { on, off };

// The rules position: 256 cells (row * 16 + col), generals, side to move,
// counters, undo records and the game status. Used on one thread only.
class Position {
public:
    explicit Position(bool isHidden = false, bool shuffle = false);
    Position(const Position&) = delete;
    Position& operator=(const Position&) = delete;

    void reset();
    void clear();
    // Squares outside 0..255 are ignored; no on-board test.
    void placePiece(int square, const Piece& piece);

    // FEN reading and writing.
    bool loadFen(const std::string& text, bool force = false);
    void shuffleHidden();
    std::string boardField(bool realLayout) const;
    std::string toFen() const;
    std::string toPlainFen() const;
    // First problem found, as a fixed message in Vietnamese or English; none when acceptable.
    std::optional<std::string> validateFen(const std::string& text, bool english = false) const;

    // Cell read of the screens; none outside 0..255.
    std::optional<Piece> pieceAt(int row, int col) const;
    // Legal moves of the side to move; hidden-game rules follow isHidden().
    std::vector<Move> legalMovesWith(const MoveGenOptions& options);

    // Making and undoing moves. makeMove throws std::out_of_range for squares
    // outside 0..255 before changing anything.
    bool makeMove(const Move& move, std::optional<PieceType> revealedType = std::nullopt,
                  ChaseBookkeeping chase = ChaseBookkeeping::on);
    bool makeMoveBySquares(int from, int to, std::optional<PieceType> revealedType = std::nullopt);
    std::optional<Move> undo();
    std::vector<Move> legalMovesFrom(int square);
    std::vector<Move> legalMovesAt(int row, int col) { return legalMovesFrom(row * 16 + col); }
    std::vector<Move> filterChaseRule(const std::vector<Move>& moves);
    std::optional<Piece> takePiece(int square);

    bool isInCheck() const { return status_.isInCheck(sideToMove_); }
    bool isCheckmate() const { return status_.isCheckmate(sideToMove_); }
    bool isStalemate() const { return status_.isStalemate(sideToMove_); }
    bool isGameOver() const { return status_.isGameOver(sideToMove_); }

    const Board& board() const { return board_; }
    const KingSquares& kingSquares() const { return kingSquares_; }
    Side sideToMove() const { return sideToMove_; }
    int halfmoveClock() const { return halfmoveClock_; }
    int fullmoveNumber() const { return fullmoveNumber_; }
    const std::vector<UndoRecord>& undoStack() const { return undoStack_; }
    const std::vector<UndoRecord>& redoStack() const { return redoStack_; }
    bool isHidden() const { return isHidden_; }
    bool shuffle() const { return shuffle_; }
    int pieceIdCounter() const { return pieceIdCounter_; }
    const std::optional<std::string>& fenError() const { return fenError_; }
    const GameStatus& status() const { return status_; }
    GameStatus& status() { return status_; }

    MoveGenerator generator() const { return MoveGenerator(board_, kingSquares_, isHidden_); }

private:
    void reattachStatus();

    Board board_;
    KingSquares kingSquares_;
    Side sideToMove_ = Side::red;
    int halfmoveClock_ = 0;
    int fullmoveNumber_ = 1;
    std::vector<UndoRecord> undoStack_;
    std::vector<UndoRecord> redoStack_;
    bool isHidden_ = false;
    bool shuffle_ = false;
    int pieceIdCounter_ = 0;
    bool lastLoadHadRealLayout_ = false;
    std::optional<std::string> fenError_;
    GameStatus status_;
};

// Splits on runs of white space without trimming (leading space gives an
// empty first field), as the FEN reader and validator both need.
std::vector<std::string> splitFenFields(const std::string& text);

}  // namespace pelvaro
