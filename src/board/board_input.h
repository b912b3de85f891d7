#pragma once

#include "board/board_geometry.h"
#include "rules/board_state.h"

#include <QList>
#include <QPointF>

#include <functional>
#include <optional>

namespace pelvaro {

// One outcome of a gesture, in the order the board reports it.
struct BoardAction {
    enum class Kind {
        selectionChanged,  // square: the new selection, none when cleared
        moveRequested,     // square -> to; byDrag when dropped rather than tapped
        boardEdited,       // edit mode: the board state was changed
        dragStarted,       // square: the dragged piece
        dragHoverTarget,   // square -> to: the drag entered a legal target
        dragLeftTarget,
        dragEnded,
        landed,      // square: a piece was set down by an edit (impact animation)
        sprangBack,  // square: a piece dropped off target returns from offset
    };
    Kind kind = Kind::selectionChanged;
    std::optional<BoardSquare> square;
    BoardSquare to;
    bool byDrag = false;
    QPointF offset;
};

// The tap, drag and edit rules of the interactive board, without a widget.
// Pointer positions are in the coordinates of the grid passed with them.
// Actions go to the sink as they happen, so a listener sees the state of the
// gesture at that moment (a move is requested while its source is still
// selected). In edit mode the board state is changed here, before boardEdited.
class BoardInput {
public:
    struct Settings {
        BoardState* state = nullptr;  // not owned
        bool flipped = false;
        bool editMode = false;
        bool interactive = true;
        std::optional<Side> playerSide;  // pieces of this side are picked; none: the side to move
        std::optional<BoardPiece> placingPiece;  // edit mode: a tap sets (or takes back) this piece
    };
    using Sink = std::function<void(const BoardAction&)>;

    explicit BoardInput(Sink sink) : sink_(std::move(sink)) {}

    // Takes effect at once, also in the middle of a gesture.
    void setSettings(Settings settings) { settings_ = std::move(settings); }
    const Settings& settings() const { return settings_; }

    // What a gesture is made with. A finger would hide the piece it drags, so
    // a touch drag holds the piece above the finger and aims there; a mouse or
    // a pen carries the piece under the pointer and drops it where it points.
    enum class Pointer { mouse, touch };

    // The left button, or the first finger.
    void press(QPointF pos, const GridRect& grid, Pointer pointer = Pointer::mouse);
    void move(QPointF pos, const GridRect& grid);
    void release(QPointF pos, const GridRect& grid);
    // The system took the gesture back: a drag springs back, a tap is dropped.
    void cancel(const GridRect& grid);

    // Selects without reporting it (a move hint).
    void select(BoardSquare square);
    void clearSelection();
    // Edit mode: a palette piece dropped at a point; false when refused.
    bool dropPiece(const BoardPiece& piece, QPointF pos, const GridRect& grid);

    bool mayPick(BoardSquare square) const;
    bool showsDeleteButton() const;

    std::optional<BoardSquare> selected() const { return selected_; }
    const QList<BoardSquare>& targets() const { return targets_; }
    std::optional<BoardSquare> pressed() const { return pressed_; }
    std::optional<BoardSquare> dragSource() const { return dragSource_; }
    QPointF dragOffset() const { return dragOffset_; }
    std::optional<BoardSquare> hover() const { return hover_; }
    // The dragged piece is drawn raised above the aim (a touch drag).
    bool dragLifted() const { return dragSource_ && pointer_ == Pointer::touch; }

private:
    std::optional<BoardPiece> pieceAt(BoardSquare square) const;
    void emitAction(BoardAction action) { sink_(action); }
    void selectionChanged(std::optional<BoardSquare> square);
    void edited();
    void tapSquare(BoardSquare square);
    void tapEdit(BoardSquare square);
    void startDrag(BoardSquare square);
    void updateDrag(QPointF pos, const GridRect& grid);
    // Where the dragged piece would land, in grid coordinates from the top-left intersection.
    QPointF dropPoint(const GridRect& grid) const;
    void endPan(const GridRect& grid);
    std::optional<BoardSquare> deleteButtonHit(QPointF pos, const GridRect& grid) const;

    Sink sink_;
    Settings settings_;
    std::optional<BoardSquare> selected_;
    QList<BoardSquare> targets_;
    std::optional<BoardSquare> pressed_;
    std::optional<BoardSquare> dragSource_;
    QPointF dragOffset_;
    std::optional<BoardSquare> hover_;

    bool mouseDown_ = false;
    QPointF pressPos_;
    std::optional<BoardSquare> pressPiece_;  // the press landed on this piece's box
    bool panning_ = false;
    Pointer pointer_ = Pointer::mouse;
};

}  // namespace pelvaro
