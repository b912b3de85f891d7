/*
 * Works out what one move-list row shows and where the navigation buttons lead. cellNotation
 * shortens the notation and asks pieceMarkFor what stands before it, and pieceMarkFor takes the
 * type from iconPieceType. moveLineText joins the same two results, so a line of text agrees with
 * the drawn row. The remaining functions look up glyph paths, colours and translated texts.
 * Nothing is kept between calls.
 */
#include "shared/move_list/move_history_entry.h"

#include "core/text_translator.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"

namespace pelvaro {

// "Nbd2" becomes "bd2", while "Nc3" is too short and stays whole. The test ignores case, and a
// first letter outside the list is kept.
QString displayNotation(const QString& notation) {
    if (notation.isEmpty()) return notation;
    const QChar first = notation.front().toLower();
    // Tested before the length, so a leading "u" goes even from a text of three characters or
    // fewer.
    if (first == QLatin1Char('u')) return notation.mid(1);
    if (notation.size() <= 3) return notation;
    if (QStringLiteral("kabnrcp").contains(first)) return notation.mid(1);
    return notation;
}

// Only the ASCII letters go; digits, signs and any other characters keep their order, so "C2=5"
// gives "2=5".
QString compactNotation(const QString& notation) {
    QString out;
    out.reserve(notation.size());
    for (QChar c : notation)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            out += c;
    return out;
}

// The result can still be empty, because `piece` itself is optional; pieceMarkFor then draws no
// icon.
std::optional<PieceType> iconPieceType(const MoveHistoryEntry& entry) {
    if (entry.hidden() || !entry.pieceBeforeMove) return entry.piece;
    return entry.pieceBeforeMove;
}

// Both tables are indexed by typeIndex and have no entry for an unknown type, which therefore has
// to leave before the lookup.
std::optional<QString> pieceGlyphAsset(PieceType type, Side side) {
    static const char* red[] = {"K", "A", "E", "N", "R", "C", "P"};
    static const char* black[] = {"kb", "ab", "eb", "nb", "rb", "cb", "pb"};
    if (type == PieceType::unknown) return std::nullopt;
    const int i = typeIndex(type);
    return QStringLiteral("images/yuji/%1.svg").arg(QLatin1String(side == Side::red ? red[i] : black[i]));
}

QString pieceFallbackCharacter(PieceType type, Side side) {
    static const char* red[] = {"帥", "仕", "相", "馬", "車", "炮", "兵", "U"};
    static const char* black[] = {"将", "士", "象", "馬", "车", "砲", "卒", "U"};
    return QString::fromUtf8((side == Side::red ? red : black)[typeIndex(type)]);
}

// The cases are tried in order. A known type gives the glyph, with a "?" if the mover was face
// down; an unknown type gives the "?" alone when face down, and otherwise falls through to the
// character. Without a side there is no mark at all.
PieceMark pieceMarkFor(const MoveHistoryEntry& entry) {
    PieceMark mark;
    const std::optional<PieceType> type = iconPieceType(entry);
    if (type && entry.side) {
        if (*type != PieceType::unknown) {
            mark.kind = PieceMark::Kind::glyph;
            mark.type = *type;
            mark.question = entry.hidden();
            return mark;
        }
        if (entry.hidden()) {
            mark.kind = PieceMark::Kind::lonelyQuestion;
            return mark;
        }
    }
    // No icon: the character of the row's own piece type, when it has one.
    if (entry.piece && entry.side) {
        mark.kind = PieceMark::Kind::character;
        mark.type = *entry.piece;
        mark.character = pieceFallbackCharacter(*entry.piece, *entry.side);
    }
    return mark;
}

QString cellNotation(const MoveHistoryEntry& entry, bool compact) {
    QString text = compact ? compactNotation(entry.notation) : displayNotation(entry.notation);
    const PieceMark mark = pieceMarkFor(entry);
    const bool markAsks = mark.question || mark.kind == PieceMark::Kind::lonelyQuestion;
    // Tested after the shortening, so a "?" that stood behind a removed letter is found too.
    if (markAsks && text.startsWith(QLatin1Char('?'))) text.remove(0, 1);
    return text;
}

QString moveLineText(const MoveHistoryEntry& entry) {
    const PieceMark mark = pieceMarkFor(entry);
    const QString text = cellNotation(entry, false);
    switch (mark.kind) {
    case PieceMark::Kind::glyph: {
        const Side side = entry.side.value_or(entry.isRed ? Side::red : Side::black);
        return pieceFallbackCharacter(mark.type, side) + (mark.question ? QStringLiteral("? ") : QStringLiteral(" ")) +
               text;
    }
    case PieceMark::Kind::lonelyQuestion: return QStringLiteral("? ") + text;
    case PieceMark::Kind::character: return mark.character + u' ' + text;
    case PieceMark::Kind::none: break;
    }
    return text;
}

// With five moves, previous goes from 0 to -1 and from -1 to 4, and next goes from 4 to -1, so the
// walk is a ring through the start position.
std::optional<int> navigationTarget(MoveNavigation action, std::optional<int> current, int count) {
    const int i = current.value_or(-1);
    std::optional<int> target;
    switch (action) {
    case MoveNavigation::first: target = 0; break;
    case MoveNavigation::previous:
        if (i >= 0)
            target = i - 1;
        else if (i == -1 && count > 0)
            target = count - 1;
        break;
    case MoveNavigation::next:
        if (i < count - 1)
            target = i + 1;
        else if (i == count - 1)
            target = -1;
        break;
    case MoveNavigation::last: target = count - 1; break;
    }
    // Catches "first" on an empty list (0 is not below 0) and a `current` beyond the end; -1
    // passes even when there are no moves.
    if (target && (*target < -1 || *target >= count)) return std::nullopt;
    return target;
}

QString moveCounterText(std::optional<int> current, int count) {
    return QStringLiteral("%1/%2").arg(current.value_or(-1) + 1).arg(count);
}

// The values fill MoveListColors by position, so their order must follow its fields: red, black,
// accent, number.
MoveListColors moveListColors(AppVisualStyle style) {
    const auto role = [style](ThemeToken t) { return themeToken(Brightness::light, style, t); };
    return {role(ThemeToken::styleRedSide), role(ThemeToken::styleBlackSide), role(ThemeToken::styleSecondaryText),
            role(ThemeToken::styleText)};
}

QString moveListEmptyText(bool vietnamese) {
    return translatedText(/*% "No moves yet" */ QT_TRID_NOOP("shared_no_moves_yet"), vietnamese);
}

QString moveListTitle(bool vietnamese) {
    return translatedText(/*% "Move History" */ QT_TRID_NOOP("shared_move_history"), vietnamese);
}

QString moveCountBadgeText(int plies, bool vietnamese) {
    // The translator picks the plural form; %n is filled here, as qtTrId would.
    return translatedText(/*% "%n move(s)" */ QT_TRID_N_NOOP("shared_move_count"), vietnamese, plies)
        .replace(QLatin1String("%n"), QString::number(plies));
}

}  // namespace pelvaro
