#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>

#include "rules/position.h"
#include "rules/piece.h"
#include "rules/square.h"

namespace pelvaro {

struct BridgePiece {
    PieceType type = PieceType::unknown;  // unknown for a face-down piece
    Side side = Side::red;
    friend bool operator==(const BridgePiece&, const BridgePiece&) = default;
};

struct MoveQuery {
    bool legalOnly = true;
    std::optional<bool> hiddenGame;
};

struct BridgeMove {
    int from = 0;  // square index row * 16 + col
    int to = 0;
    friend bool operator==(const BridgeMove&, const BridgeMove&) = default;
};

// One played move as the boards keep it.
struct MoveRecord {
    int fromRow = 0;
    int fromCol = 0;
    int toRow = 0;
    int toCol = 0;
    PieceType pieceType = PieceType::unknown;
    Side side = Side::red;
    std::optional<PieceType> capturedType;
    QString uci;
    QString notation;
    std::optional<PieceType> revealedType;
    std::optional<PieceType> capturedRevealedType;
    bool wasHidden = false;
    QString fenAfter;  // six fields, never the hidden layout
    friend bool operator==(const MoveRecord&, const MoveRecord&) = default;
};

// Raised when no FEN candidate loads; toString() is "Exception: " + message.
class FenLoadError : public std::runtime_error {
public:
    explicit FenLoadError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }
    QString toString() const { return QStringLiteral("Exception: ") + message_; }

private:
    QString message_;
};

BoardSquare destinationOf(const Move& move);

// The rules facade the board pages use: positions from FEN with fallbacks,
// pieces and legal moves in the screens' types, moves by squares with their
// records, and the end-of-game tests. UI thread only.
class EngineBridge {
public:
    explicit EngineBridge(std::unique_ptr<Position> position);

    Position& position() { return *position_; }
    const Position& position() const { return *position_; }

    void loadFen(const QString& fen);       // throws FenLoadError
    void loadFenForce(const QString& fen);  // throws FenLoadError
    void reset();

    std::optional<BridgePiece> pieceAt(int row, int col) const;
    bool isHiddenMode() const { return position_->isHidden(); }
    Side sideToMove() const { return position_->sideToMove(); }
    bool isInCheck() const { return position_->isInCheck(); }
    bool isCheckmate() const { return position_->isCheckmate(); }
    bool isStalemate() const { return position_->isStalemate(); }
    bool isGameOver() const { return position_->isGameOver(); }
    QString fen() const { return QString::fromStdString(position_->toFen()); }

    std::vector<BridgeMove> legalMoves(const MoveQuery& query);
    std::vector<BoardSquare> legalMovesFrom(int row, int col);
    std::optional<MoveRecord> makeMoveDetailed(int fromRow, int fromCol, int toRow, int toCol,
                                               std::optional<PieceType> revealedType = std::nullopt,
                                               std::optional<PieceType> capturedRevealedType = std::nullopt);
    bool undo() { return position_->undo().has_value(); }

    // Traditional notation of a move, e.g. "C2=5", "N2+3", "R?8+2".
    static QString notationFor(PieceType displayType, bool red, bool wasHidden, int fromRow, int fromCol, int toRow,
                               int toCol, const QString& suffix);

private:
    static QStringList candidates(const QString& fen);
    std::optional<MoveRecord> makeMoveUnguarded(int fromRow, int fromCol, int toRow, int toCol,
                                                std::optional<PieceType> revealedType,
                                                std::optional<PieceType> capturedRevealedType);

    std::unique_ptr<Position> position_;
};

}  // namespace pelvaro
