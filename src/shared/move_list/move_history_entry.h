#pragma once

// One row of a displayed move list, and the pure rules of how the move list
// shows and walks such rows. Every board page builds these from its own
// records; none is stored or sent.

#include "rules/piece.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace pelvaro {

enum class AppVisualStyle;

struct MoveHistoryEntry {
    QString notation;            // empty for an analysis page's start-position row
    std::optional<QString> fen;  // the position after the move
    int moveNumber = 1;
    bool isRed = true;
    std::optional<PieceType> piece;  // the type to draw (the revealed type once known)
    std::optional<Side> side;
    std::optional<bool> wasHidden;             // face down before this move; absent = false
    std::optional<PieceType> pieceBeforeMove;  // as it stood before the move (unknown when face down)
    std::optional<QString> uci;

    bool hidden() const { return wasHidden.value_or(false); }
};

// The full-move number of a ply counted from 0: both plies of a pair share it.
inline int moveNumberForPly(int plyIndex) { return plyIndex / 2 + 1; }

// The notation without its piece letter (the icon shows the piece) or its
// face-down "u"; three characters or fewer stay as they are.
QString displayNotation(const QString& notation);
// The compact grid's notation: every Latin letter removed.
QString compactNotation(const QString& notation);

// The type whose icon a row draws: `piece` for a face-down mover or when the
// type before the move is unknown to the page, else that type.
std::optional<PieceType> iconPieceType(const MoveHistoryEntry& entry);
// The glyph file of a type and side, "assets/images/yuji/<code>.svg" relative
// to the assets directory; none for an unknown type.
std::optional<QString> pieceGlyphAsset(PieceType type, Side side);
// The traditional character drawn when there is no icon.
QString pieceFallbackCharacter(PieceType type, Side side);

// What a row shows beside its notation.
struct PieceMark {
    enum class Kind { none, glyph, lonelyQuestion, character };
    Kind kind = Kind::none;
    PieceType type = PieceType::unknown;
    bool question = false;  // a "?" after the glyph: the mover was face down
    QString character;      // Kind::character only
};
PieceMark pieceMarkFor(const MoveHistoryEntry& entry);
// The notation drawn after the mark: shortened (compact or not), without the
// face-down "?" of a hidden mover's notation when the mark already shows one.
QString cellNotation(const MoveHistoryEntry& entry, bool compact);
// The move in one line of text as its row shows it: the piece's character
// where the row draws its glyph or character ("?" where it asks), a space,
// then the row's notation; a move without a piece is its notation alone.
QString moveLineText(const MoveHistoryEntry& entry);

// Pair p holds plies 2p and 2p + 1; there are ceil(n / 2) pairs.
inline int movePairCount(int plies) { return (plies + 1) / 2; }

// The navigation buttons: the index to go to (-1 is the start position), or
// none when the button does nothing. `current` absent counts as -1.
enum class MoveNavigation { first, previous, next, last };
std::optional<int> navigationTarget(MoveNavigation action, std::optional<int> current, int count);
// "k/n" of the navigation header.
QString moveCounterText(std::optional<int> current, int count);

// The colours of the move list in a visual style.
struct MoveListColors {
    QColor red;
    QColor black;
    QColor accent;
    QColor number;
};
MoveListColors moveListColors(AppVisualStyle style);

// The titles and texts in one language.
QString moveListEmptyText(bool vietnamese);
QString moveListTitle(bool vietnamese);
QString moveCountBadgeText(int plies, bool vietnamese);

}  // namespace pelvaro
