/*
 * Turns pointer presses, moves and releases into selections, move requests and board edits,
 * reported as BoardAction values through one sink. press() records where a gesture began and on
 * which piece, move() turns it into a pan once it passes the slop, and release() either drops the
 * dragged piece through endPan() or treats the gesture as a tap. select() fills targets_, the list
 * that both taps and drops are tested against. The board state is written here in edit mode only;
 * in play a move is requested and left to the listener.
 */
#include "board/board_input.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace pelvaro {

namespace {

constexpr double kDragSlop = 3.0;  // pixels before a press on a piece becomes a pan
// A piece dragged by touch is aimed this many cells above the finger, so the finger does not hide it.
constexpr double kDragLift = 0.7;

}  // namespace

// A missing board state reads as an empty square, so mayPick() returns false before it
// dereferences settings_.state.
std::optional<BoardPiece> BoardInput::pieceAt(BoardSquare square) const {
    return settings_.state ? settings_.state->pieceAt(square) : std::nullopt;
}

bool BoardInput::mayPick(BoardSquare square) const {
    const auto piece = pieceAt(square);
    if (!piece || !settings_.interactive) return false;
    // Edit mode lets pieces of either side be picked; the side test below applies to play only.
    if (settings_.editMode) return true;
    const Side side = settings_.playerSide.value_or(settings_.state->bridge().sideToMove());
    return piece->side == side;
}

void BoardInput::selectionChanged(std::optional<BoardSquare> square) {
    BoardAction a;
    a.kind = BoardAction::Kind::selectionChanged;
    a.square = square;
    emitAction(a);
}

// The braces fill BoardAction by position (kind, square, to, byDrag, offset), here and in the
// other calls, so reordering those fields would change what is sent.
void BoardInput::edited() { emitAction({BoardAction::Kind::boardEdited, {}, {}, false, {}}); }

// In edit mode all squares but the chosen one become targets, 89 of 90. In play a square that may
// not be picked is still selected, but with an empty target list.
void BoardInput::select(BoardSquare square) {
    selected_ = square;
    targets_.clear();
    if (settings_.editMode) {
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 9; ++col)
                if (!(BoardSquare{row, col} == square)) targets_.append({row, col});
    } else if (mayPick(square)) {
        targets_ = settings_.state->legalTargetsFor(square);
    }
}

void BoardInput::clearSelection() {
    selected_.reset();
    targets_.clear();
    selectionChanged(std::nullopt);
}

void BoardInput::tapSquare(BoardSquare square) {
    if (settings_.editMode) return tapEdit(square);
    if (!settings_.interactive) return;
    if (!selected_) {
        if (mayPick(square)) {
            select(square);
            selectionChanged(square);
        }
        return;
    }
    // Tested before mayPick(), because a target can hold a piece that mayPick() refuses; further
    // down, that tap would only clear the selection.
    if (targets_.contains(square)) {
        emitAction({BoardAction::Kind::moveRequested, *selected_, square, false, {}});
        clearSelection();
        return;
    }
    if (*selected_ == square || !mayPick(square)) {
        clearSelection();
        return;
    }
    // Another pickable piece takes over the selection directly, with no cleared selection reported
    // in between.
    select(square);
    selectionChanged(square);
}

void BoardInput::tapEdit(BoardSquare square) {
    BoardState* state = settings_.state;
    if (settings_.placingPiece) {
        const auto existing = state->pieceAt(square);
        // Tapping a square that already holds the same type and side takes the piece off; other
        // contents are replaced.
        const bool same = existing && existing->type == settings_.placingPiece->type &&
                          existing->side == settings_.placingPiece->side;
        state->setPieceAt(square, same ? std::nullopt : settings_.placingPiece, false);
        edited();
        if (!same) emitAction({BoardAction::Kind::landed, square, {}, false, {}});
        return;
    }
    if (selected_) {
        if (*selected_ == square) {
            clearSelection();
            return;
        }
        // If the selected square has become empty meanwhile, the tap falls through and counts as a
        // new selection.
        if (const auto moving = state->pieceAt(*selected_)) {
            state->setPieceAt(*selected_, std::nullopt, false);
            state->setPieceAt(square, moving, false);
            edited();
            emitAction({BoardAction::Kind::landed, square, {}, false, {}});
            clearSelection();
            return;
        }
    }
    if (state->pieceAt(square)) {
        select(square);
        selectionChanged(square);
    }
}

void BoardInput::startDrag(BoardSquare square) {
    // A refused piece leaves dragSource_ empty, so updateDrag() does nothing and endPan() only
    // cleans up.
    if (!mayPick(square)) return;
    dragSource_ = square;
    pressed_.reset();
    dragOffset_ = {};
    hover_.reset();
    select(square);
    selectionChanged(square);
    emitAction({BoardAction::Kind::dragStarted, square, {}, false, {}});
}

// Needs dragSource_ to be set. With rows 50 pixels high, a touch drag from display row 4 with no
// vertical offset aims at 200 - 35 = 165.
QPointF BoardInput::dropPoint(const GridRect& grid) const {
    const double ch = grid.cellHeight();
    const double lift = pointer_ == Pointer::touch ? kDragLift * ch : 0.0;
    const int c = displayCol(dragSource_->col, settings_.flipped);
    const int r = displayRow(dragSource_->row, settings_.flipped);
    return {c * grid.cellWidth() + dragOffset_.x(), r * ch + dragOffset_.y() - lift};
}

void BoardInput::updateDrag(QPointF pos, const GridRect& grid) {
    if (!dragSource_) return;
    const bool flipped = settings_.flipped;
    // Touch: the piece follows the finger's movement. Mouse: its centre is the pointer.
    dragOffset_ = pos - (pointer_ == Pointer::touch ? pressPos_ : grid.pointOf(*dragSource_, flipped));
    const QPointF aim = dropPoint(grid);
    // Rounds to the nearest intersection: x = 130 with columns of 50 gives 2.6, so column 3. The
    // clamp maps a point outside the grid to the nearest edge square.
    const int dc = std::clamp(int(std::round(aim.x() / grid.cellWidth())), 0, 8);
    const int dr = std::clamp(int(std::round(aim.y() / grid.cellHeight())), 0, 9);
    // The same two functions convert from display back to board, which relies on flipping being
    // its own inverse.
    const BoardSquare next{displayRow(dr, flipped), displayCol(dc, flipped)};
    const std::optional<BoardSquare> previous = hover_;
    hover_ = next;
    const bool nowTarget = targets_.contains(next);
    const bool wasTarget = previous && targets_.contains(*previous);
    // Passing straight from one target to another reports only the new one; dragLeftTarget is sent
    // when the new square is no target.
    if (nowTarget && !(previous && *previous == next)) {
        emitAction({BoardAction::Kind::dragHoverTarget, *dragSource_, next, false, {}});
    } else if (wasTarget && !nowTarget && !(*previous == next)) {
        emitAction({BoardAction::Kind::dragLeftTarget, {}, {}, false, {}});
    }
}

void BoardInput::endPan(const GridRect& grid) {
    if (dragSource_) {
        const BoardSquare source = *dragSource_;
        const bool onTarget = hover_ && targets_.contains(*hover_);
        if (onTarget && !settings_.editMode) {
            // Cleared before the request, so a listener that reads dragOffset() finds the piece
            // without an offset.
            dragOffset_ = {};
            emitAction({BoardAction::Kind::moveRequested, source, *hover_, true, {}});
            clearSelection();
        } else if (onTarget && settings_.editMode) {
            if (const auto piece = settings_.state->pieceAt(source)) {
                settings_.state->setPieceAt(source, std::nullopt, false);
                settings_.state->setPieceAt(*hover_, piece, false);
                edited();
                emitAction({BoardAction::Kind::landed, *hover_, {}, false, {}});
            }
        } else if (settings_.editMode) {
            // Dropped more than a cell beyond the outer lines: taken off the board.
            const double cw = grid.cellWidth(), ch = grid.cellHeight();
            const QPointF at = dropPoint(grid);
            if (at.x() < -cw || at.x() > grid.width + cw || at.y() < -ch || at.y() > grid.height + ch) {
                settings_.state->setPieceAt(source, std::nullopt, false);
                edited();
            }
        } else {
            emitAction({BoardAction::Kind::sprangBack, source, {}, false, dragOffset_});
        }
    }
    // Sent also for a pan that picked nothing, and before the resets, so the listener can still
    // read dragSource().
    emitAction({BoardAction::Kind::dragEnded, {}, {}, false, {}});
    dragSource_.reset();
    pressed_.reset();
    hover_.reset();
    selected_.reset();
    dragOffset_ = {};
    targets_.clear();
    selectionChanged(std::nullopt);
}

bool BoardInput::showsDeleteButton() const {
    return settings_.editMode && selected_ && !dragSource_ && !settings_.placingPiece;
}

// With columns of 100 pixels the button is 41.4 pixels square and spans 65.55 to 24.15 pixels
// above the centre of the selected piece.
std::optional<BoardSquare> BoardInput::deleteButtonHit(QPointF pos, const GridRect& grid) const {
    if (!showsDeleteButton()) return std::nullopt;
    const QPointF pt = grid.pointOf(*selected_, settings_.flipped);
    const double s = 1.035 * grid.cellWidth();
    const double b = 0.4 * s;
    const QRectF button(pt.x() - b / 2, pt.y() - s / 2 - b / 3, b, b);
    if (button.contains(pos)) return selected_;
    return std::nullopt;
}

void BoardInput::press(QPointF pos, const GridRect& grid, Pointer pointer) {
    mouseDown_ = true;
    panning_ = false;
    pointer_ = pointer;
    pressPos_ = pos;
    pressPiece_.reset();
    if (deleteButtonHit(pos, grid)) return;
    const auto sq = hitTest(grid, pos, settings_.flipped);
    // A press inside the cell but outside the piece's box cannot start a drag, though its release
    // can still tap. pressPiece_ accepts any piece, pressed_ only one that may be picked.
    if (sq && pieceAt(*sq) && grid.pieceBox(*sq, settings_.flipped).contains(pos)) {
        pressPiece_ = sq;
        if (mayPick(*sq)) pressed_ = sq;
    }
}

void BoardInput::move(QPointF pos, const GridRect& grid) {
    if (!mouseDown_ || !pressPiece_) return;
    const QPointF delta = pos - pressPos_;
    if (!panning_) {
        // A movement of (2, 2) measures 2.83 and stays a tap; (3, 0) reaches the slop and starts
        // the pan.
        if (std::hypot(delta.x(), delta.y()) < kDragSlop) return;
        panning_ = true;
        pressed_.reset();
        startDrag(*pressPiece_);
    }
    updateDrag(pos, grid);
}

void BoardInput::release(QPointF pos, const GridRect& grid) {
    if (!mouseDown_) return;
    mouseDown_ = false;
    if (panning_) {
        // Any pan ends the drag and the selection, also one that never picked a piece.
        panning_ = false;
        pressPiece_.reset();
        updateDrag(pos, grid);  // the drop is where the button came up
        endPan(grid);
        return;
    }
    pressed_.reset();
    // Both ends of the gesture must lie on the button. This comes before the tap because the
    // button covers part of the squares a tap would hit.
    if (auto del = deleteButtonHit(pos, grid); del && deleteButtonHit(pressPos_, grid)) {
        settings_.state->setPieceAt(*del, std::nullopt, false);
        edited();
        clearSelection();
        return;
    }
    // Without a piece under the press move() never pans, so the square under the release point is
    // tapped however far the pointer travelled.
    const std::optional<BoardSquare> sq = hitTest(grid, pos, settings_.flipped);
    pressPiece_.reset();
    if (sq) tapSquare(*sq);
}

void BoardInput::cancel(const GridRect& grid) {
    if (!mouseDown_) return;
    mouseDown_ = false;
    pressPiece_.reset();
    pressed_.reset();
    if (!panning_) return;
    panning_ = false;
    // With hover_ empty endPan() finds no target. In edit mode the zero offset then puts the drop
    // point back at the source: a touch drag from the top row gives y = -0.7 rows, inside the
    // one-cell margin.
    hover_.reset();  // nothing is dropped
    if (settings_.editMode) dragOffset_ = {};  // nor taken off the board
    endPan(grid);
}

// A piece already on the square is replaced and the selection is left alone. A refused drop
// changes and reports nothing.
bool BoardInput::dropPiece(const BoardPiece& piece, QPointF pos, const GridRect& grid) {
    if (!settings_.editMode) return false;
    const auto sq = hitTest(grid, pos, settings_.flipped);
    if (!sq) return false;
    settings_.state->setPieceAt(*sq, piece, false);
    edited();
    emitAction({BoardAction::Kind::landed, *sq, {}, false, {}});
    return true;
}

}  // namespace pelvaro
