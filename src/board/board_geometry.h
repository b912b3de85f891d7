#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

#include "rules/square.h"

namespace pelvaro {

// A board square: row 0..9 from Black's back rank, col 0..8 from file "a".
using BoardCell = BoardSquare;

inline constexpr double kBoardAspect = 47.0 / 52.0;  // width / height

// "e0" for row 9, col 4.
QString squareText(BoardCell cell);
std::optional<BoardCell> cellFromSquareText(const QString& text);

inline int displayCol(int col, bool flipped) { return flipped ? 8 - col : col; }
inline int displayRow(int row, bool flipped) { return flipped ? 9 - row : row; }

// The outer lines of the 9 x 10 lattice, in the frame's coordinates.
struct GridRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double cellWidth() const { return width / 8.0; }
    double cellHeight() const { return height / 9.0; }
    double unit() const { return std::min(cellWidth(), cellHeight()); }
    QRectF rect() const { return {left, top, width, height}; }
    // Point of a display column/row.
    QPointF point(int dispCol, int dispRow) const {
        return {left + dispCol * cellWidth(), top + dispRow * cellHeight()};
    }
    QPointF pointOf(BoardCell cell, bool flipped) const {
        return point(displayCol(cell.col, flipped), displayRow(cell.row, flipped));
    }
    // Square box of side cw centred on the point (cw on both axes on purpose).
    QRectF pieceBox(BoardCell cell, bool flipped) const;
    // 1.035 cw square centred on the point: score labels and quality badge.
    QRectF labelBox(BoardCell cell, bool flipped) const;
    friend bool operator==(const GridRect&, const GridRect&) = default;
};

// Point in frame coordinates to the square it hits (within half a cell of
// an intersection, including the half cell outside the outer lines).
std::optional<BoardCell> hitTest(const GridRect& grid, QPointF point, bool flipped);

// Board box of the board view: 47:52 fitted into the available size less the
// reserved height below the board.
QSizeF fitBoardBox(QSizeF available, double reservedBelow);

// A board over a list in a tall column: the board gets the height its width
// draws and no more (a taller box only opens an empty band), the list the
// rest; the board shrinks before the list goes below listLeast.
struct BoardColumnSplit {
    int board = 0;
    int list = 0;
    friend bool operator==(const BoardColumnSplit&, const BoardColumnSplit&) = default;
};
BoardColumnSplit splitBoardColumn(int room, int boardNeed, int listLeast);

// Painted wood frame: 47:52 fitted into the constraints, 0.7-cell margins.
struct WoodFrameLayout {
    QSizeF size;
    GridRect grid;
};
WoodFrameLayout woodFrameLayout(QSizeF constraints);

}  // namespace pelvaro
