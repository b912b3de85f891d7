/*
 * Converts board squares to text and to boxes on the drawn grid, reads text and points back to
 * squares, and computes board sizes. The functions keep no state. Drawing and hitTest need the
 * same grid and flipped value, or a hit names another square.
 */
#include "board/board_geometry.h"

#include <algorithm>
#include <cmath>

namespace pelvaro {

QString squareText(BoardCell cell) {
    return QString(QChar('a' + cell.col)) + QString::number(9 - cell.row);
}

std::optional<BoardCell> cellFromSquareText(const QString& text) {
    if (text.size() != 2) return std::nullopt;
    const int col = text[0].unicode() - 'a';
    const int rank = text[1].unicode() - '0';
    if (col < 0 || col > 8 || rank < 0 || rank > 9) return std::nullopt;
    return BoardCell{9 - rank, col};
}

QRectF GridRect::pieceBox(BoardCell cell, bool flipped) const {
    const QPointF p = pointOf(cell, flipped);
    const double cw = cellWidth();
    return {p.x() - cw / 2, p.y() - cw / 2, cw, cw};
}

QRectF GridRect::labelBox(BoardCell cell, bool flipped) const {
    const QPointF p = pointOf(cell, flipped);
    const double s = 1.035 * cellWidth();
    return {p.x() - s / 2, p.y() - s / 2, s, s};
}

std::optional<BoardCell> hitTest(const GridRect& grid, QPointF point, bool flipped) {
    const double cw = grid.cellWidth();
    const double ch = grid.cellHeight();
    // Written as a negation so that a NaN size is rejected along with zero and negative ones.
    if (!(cw > 0) || !(ch > 0)) return std::nullopt;
    // std::round takes halves away from zero.
    const double fc = std::round((point.x() - grid.left) / cw);
    const double fr = std::round((point.y() - grid.top) / ch);
    if (!std::isfinite(fc) || !std::isfinite(fr)) return std::nullopt;
    int col = int(fc);
    int row = int(fr);
    // Mirrors the rounded display position back to a board square; flipped, display (0, 0) is col
    // 8, row 9.
    if (flipped) {
        col = 8 - col;
        row = 9 - row;
    }
    if (col < 0 || col > 8 || row < 0 || row > 9) return std::nullopt;
    return BoardCell{row, col};
}

QSizeF fitBoardBox(QSizeF available, double reservedBelow) {
    const double w = available.width();
    double g = available.height() - reservedBelow;
    if (!(g > 0)) g = 0;
    // Testing g first avoids dividing by zero; no height gives an empty box.
    if (g <= 0 || w / g > kBoardAspect) return {g * kBoardAspect, g};
    return {w, w * 52.0 / 47.0};
}

BoardColumnSplit splitBoardColumn(int room, int boardNeed, int listLeast) {
    room = std::max(0, room);
    // The inner max keeps clamp's upper bound from going below zero. Room 500, need 450, least 120
    // gives board 380, list 120.
    const int board = std::clamp(boardNeed, 0, std::max(0, room - std::max(0, listLeast)));
    return {board, room - board};
}

WoodFrameLayout woodFrameLayout(QSizeF constraints) {
    double w = constraints.width();
    double h = constraints.height();
    if (h > 0 && w / h > kBoardAspect)
        w = h * kBoardAspect;
    else
        h = w * 52.0 / 47.0;
    // Eight cells plus two 0.7 margins make 9.4: width 470 gives 50-unit cells and a 400 x 450
    // grid.
    const double c = w / 9.4;
    return {{w, h}, {0.7 * c, 0.7 * c, 8 * c, 9 * c}};
}

}  // namespace pelvaro
