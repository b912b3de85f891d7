#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QList>
#include <QString>

#include "rules/engine_bridge.h"
#include "rules/square.h"

namespace pelvaro {

struct BoardPiece {
    PieceType type = PieceType::unknown;  // unknown for a face-down piece
    Side side = Side::red;
    friend bool operator==(const BoardPiece&, const BoardPiece&) = default;
};

struct BoardArrow {
    BoardSquare from;
    BoardSquare to;
    quint32 color = 0;  // ARGB
    friend bool operator==(const BoardArrow&, const BoardArrow&) = default;
};

// Destinations in the generator's order.
using TargetSet = QList<BoardSquare>;

// The board controller every board page drives: the pieces by square, the
// highlighted move, the history of records, the legal-target cache and the
// arrows, over one EngineBridge. It raises no notifications; the caller
// redraws after each call. UI thread only.
class BoardState {
public:
    using Entry = std::pair<BoardSquare, std::optional<BoardPiece>>;

    explicit BoardState(bool isHiddenMode = false, std::optional<bool> shuffle = std::nullopt);

    void reset();
    void loadFromFen(const QString& fen, bool forceLoad = false);  // rethrows FenLoadError
    bool tryMoveWithRules(const BoardSquare& from, const BoardSquare& to,
                          std::optional<PieceType> revealedType = std::nullopt,
                          std::optional<PieceType> capturedRevealedType = std::nullopt);
    bool undo();
    QList<MoveRecord> moveHistory() const { return history_; }
    void clearHistory();
    // Squares off the board are refused (false, nothing changes).
    bool setHighlight(std::optional<BoardSquare> from, std::optional<BoardSquare> to);
    void clearHighlight();
    const std::vector<Entry>& pieceEntries() const { return pieces_; }
    std::optional<BoardPiece> pieceAt(const BoardSquare& square) const;

    TargetSet legalTargetsFor(const BoardSquare& square);
    void refreshLegalTargets();

    void clearArrows() { arrows_.clear(); }
    // An arrow with an end off the board is refused (false, nothing changes).
    bool setArrows(const QList<BoardArrow>& arrows);
    bool addArrow(const BoardSquare& from, const BoardSquare& to, quint32 color);
    const QList<BoardArrow>& arrows() const { return arrows_; }

    // Off-board squares are refused (false, nothing changes).
    bool setPieceAt(const BoardSquare& square, std::optional<BoardPiece> piece, bool sync = false);
    void reloadEngineFromBoard();  // rethrows FenLoadError

    QString fen() const;
    QString perspectiveFen(Side side) const;
    bool isRedToMove() const { return bridge_->sideToMove() == Side::red; }

    EngineBridge& bridge() { return *bridge_; }
    const EngineBridge& bridge() const { return *bridge_; }
    std::optional<BoardSquare> highlightFrom() const { return highlightFrom_; }
    std::optional<BoardSquare> highlightTo() const { return highlightTo_; }
    const std::optional<MoveRecord>& lastMove() const { return lastMove_; }
    const QList<MoveRecord>& history() const { return history_; }
    int historyIndex() const { return historyIndex_; }
    bool isHiddenMode() const { return isHiddenMode_; }
    bool shuffle() const { return shuffle_; }
    const QString& targetsFen() const { return targetsFen_; }

private:
    void syncFromEngine();
    QString boardField(bool perspectiveLetters, bool realLayout) const;
    void invalidateTargets();

    std::vector<Entry> pieces_;
    std::optional<BoardSquare> highlightFrom_;
    std::optional<BoardSquare> highlightTo_;
    std::optional<MoveRecord> lastMove_;
    std::unique_ptr<EngineBridge> bridge_;
    QString targetsFen_;
    QHash<BoardSquare, TargetSet> targetCache_;
    QList<MoveRecord> history_;
    int historyIndex_ = -1;
    QList<BoardArrow> arrows_;
    bool isHiddenMode_ = false;
    bool shuffle_ = false;
};

// Plays a move text such as "h2e2" through the rules check; a fifth and a
// sixth letter name what a face-down mover and a face-down piece taken turned
// up as ("h2e2n"), other characters are ignored. False, with the board
// unchanged, for a text too short, a square that does not parse or a move the
// rules refuse.
bool applyUciMove(BoardState& state, const QString& text);

// The notation the rules give a move text played in the position of a FEN
// (a hidden-piece FEN when `hidden`); none when the FEN does not load or the
// rules refuse the move. Every screen that prints a move prints this.
std::optional<QString> moveNotationIn(const QString& fen, const QString& uci, bool hidden = false);

}  // namespace pelvaro
