#pragma once

#include <QString>

#include "rules/piece.h"

namespace pelvaro {

// Image of a face-down piece of a side.
QString hiddenPieceAsset(Side side);
// Image of a piece as the board shows it; a face-down piece (unknown type)
// shows its side's hidden image.
QString pieceAsset(PieceType type, Side side);

}  // namespace pelvaro
