/*
 * Maps a piece's type and side to its image path, sending the unknown type to the face-down image.
 */
#include "board/piece_assets.h"

namespace pelvaro {

QString hiddenPieceAsset(Side side) {
    return side == Side::black ? QStringLiteral("assets/images/yuji/pb.svg")
                               : QStringLiteral("assets/images/yuji/P.svg");
}

QString pieceAsset(PieceType type, Side side) {
    if (type == PieceType::unknown) return hiddenPieceAsset(side);
    // The elephant's image letter is E, not its FEN letter B.
    static const char* letters[] = {"K", "A", "E", "N", "R", "C", "P"};
    // The enumerator's value is the index, so the table must follow PieceType's order. Black's K
    // becomes "kb.svg".
    QString name = QString::fromLatin1(letters[static_cast<int>(type)]);
    if (side == Side::black) name = name.toLower() + QLatin1Char('b');
    return QStringLiteral("assets/images/yuji/") + name + QStringLiteral(".svg");
}

}  // namespace pelvaro
