/*
 * Computes what a move list shows and where it goes next, without touching a widget: the lines
 * that meet at an entry, short move labels, the popup position, and preview and autoplay steps.
 * Each function works from its arguments alone and keeps nothing between calls but constant lookup
 * objects, so the caller owns the shown index and applies the result. An empty optional from a
 * navigation or autoplay function means there is no entry to jump to. Entry indexes count from 0,
 * and autoplay reads a missing index as -1, the start position.
 */
#include "shared/move_list/move_list_analysis.h"

#include <QRegularExpression>

#include <cmath>

namespace pelvaro {

// Yields the base line first, then its branches in map order; variationChipText counts positions
// in that order. An unknown current id gives an empty list.
QList<VariationChoice> variationChoicesAt(const BranchMap& variations, const QString& currentVariationId, int index) {
    QList<VariationChoice> out;
    if (variations.isEmpty()) return out;
    const Branch* line = findBranch(variations, currentVariationId);
    if (!line) return out;
    // Climb to the line that holds entry i.
    while (line && index < line->startFromIndex) {
        // A root line has nowhere to climb. If the index lies before its start, k below is
        // negative and no base choice is added.
        if (!line->parentBranchId) break;
        line = findBranch(variations, *line->parentBranchId);
    }
    if (!line) return out;
    // The first move of a branch competes with its parent's move at the same index, so the parent
    // becomes the base. If a branch leaves the main line at 6, entry 6 compares both lines, while
    // entry 7 looks only at the branch and its children.
    const QString baseId = index != line->startFromIndex || !line->parentBranchId ? line->id : *line->parentBranchId;
    const auto add = [&out](VariationChoice c) {
        for (const VariationChoice& o : out)
            if (o.id == c.id) return;
        out << c;
    };
    if (const Branch* base = findBranch(variations, baseId)) {
        // Branch moves are stored from the branch's own start: entry 8 of a line starting at 6 is
        // moves[2].
        const int k = index - base->startFromIndex;
        if (k >= 0 && k < base->moves.size())
            add({base->id, base->name, base->moves[k].san, line->id == base->id, isMainLineId(base->id), index});
    }
    for (const Branch& c : variations)
        if (c.parentBranchId == baseId && c.startFromIndex == index && !c.moves.isEmpty())
            add({c.id, c.name, c.moves.first().san, line->id == c.id, false, index});
    return out;
}

// With the second of three choices current this gives "2/3"; if none is marked, the first counts
// as current.
QString variationChipText(const QList<VariationChoice>& choices) {
    int current = 1;
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].isCurrent) {
            current = i + 1;
            break;
        }
    return QStringLiteral("%1/%2").arg(current).arg(choices.size());
}

std::optional<PieceType> variationPieceOf(const QString& moveText) {
    if (moveText.isEmpty()) return std::nullopt;
    const QChar c = moveText.at(0).toUpper();
    switch (c.unicode()) {
    case 'K': return PieceType::general;
    case 'A': return PieceType::advisor;
    case 'E':
    case 'B': return PieceType::elephant;
    case 'R': return PieceType::chariot;
    case 'N': return PieceType::horse;
    case 'C': return PieceType::cannon;
    case 'P': return PieceType::soldier;
    default: break;
    }
    static const QHash<QChar, PieceType> characters{
        {QChar(0x5E25), PieceType::general},  {QChar(0x5C06), PieceType::general},   // 帥 将
        {QChar(0x4ED5), PieceType::advisor},  {QChar(0x58EB), PieceType::advisor},   // 仕 士
        {QChar(0x76F8), PieceType::elephant}, {QChar(0x8C61), PieceType::elephant},  // 相 象
        {QChar(0x8ECA), PieceType::chariot},  {QChar(0x8F66), PieceType::chariot},   // 車 车
        {QChar(0x99AC), PieceType::horse},                                           // 馬
        {QChar(0x70AE), PieceType::cannon},   {QChar(0x7832), PieceType::cannon},    // 炮 砲
        {QChar(0x5175), PieceType::soldier},  {QChar(0x5352), PieceType::soldier},   // 兵 卒
    };
    const auto it = characters.constFind(moveText.at(0));
    if (it == characters.constEnd()) return std::nullopt;
    return *it;
}

VariationMoveLabel variationMoveLabel(const QString& moveText, int moveIndex) {
    VariationMoveLabel label;
    label.side = moveIndex % 2 == 0 ? Side::red : Side::black;
    QString squares = moveText;
    // Separators go first, so "h2-e2" and "h2e2" both reduce to four characters and come out with
    // the same arrow.
    squares.remove(QChar(0x2192)).remove(u'-');
    static const QRegularExpression coordinate(QStringLiteral("^[a-i][0-9][-\u2192]?[a-i][0-9]$"));
    QString text;
    // Coordinates must be tested before piece letters: "b2e2" would otherwise read as an elephant
    // and lose its "b".
    if (coordinate.match(squares).hasMatch()) {
        text = squares.left(2) + QChar(0x2192) + squares.mid(2, 2);
    } else if (const std::optional<PieceType> piece = variationPieceOf(moveText)) {
        label.piece = piece;
        label.iconAsset = pieceGlyphAsset(*piece, label.side);
        text = moveText.mid(1);
    } else {
        text = moveText;
    }
    // Drops the dash before another direction sign: "C2-=5" becomes a cannon glyph with "2=5".
    text.replace(QStringLiteral("-+"), QStringLiteral("+"))
        .replace(QStringLiteral("-="), QStringLiteral("="))
        .replace(QStringLiteral("--"), QStringLiteral("-"));
    label.text = text;
    return label;
}

QPoint previewAreaTopLeft(QSize window, QPoint tap) {
    const int w = window.width(), h = window.height(), x = tap.x(), y = tap.y();
    const int aw = kPreviewAreaWidth, ah = kPreviewAreaHeight, margin = 16;
    int left = 0, top = 0;
    if (w > h) {
        // A wide window puts the popup left of the tap, and right of it if that crosses the
        // margin. The last clamp keeps the right edge inside, even if the popup then covers the
        // tap.
        left = x - aw - 20;
        if (left < margin) left = x + 20;
        if (left + aw > w - margin) left = w - aw - margin;
        top = y - ah / 2;
        if (top < margin)
            top = margin;
        else if (top + ah > h - margin)
            top = h - ah - margin;
    } else {
        left = (w - aw) / 2;
        top = y - ah - 20;
        // No room above the finger, so the popup drops below it; the next line pulls it back up if
        // it would pass the bottom margin.
        if (top < margin) top = y + 30;
        if (top + ah > h - margin) top = top < margin ? (h - ah) / 2 : h - ah - margin;
    }
    return {left, top};
}

// A text without spaces is the board field alone, so the side to move and the counters are filled
// in.
QString previewFenText(const QString& fen) {
    return fen.contains(u' ') ? fen : fen + QStringLiteral(" w - - 0 1");
}

// Stays within the entries: from -1, next gives 0, but previous at 0 gives nothing instead of
// returning to the start position.
std::optional<int> previewNavigationTarget(MoveNavigation action, int shown, int count) {
    switch (action) {
    case MoveNavigation::first: return shown > 0 ? std::optional<int>(0) : std::nullopt;
    case MoveNavigation::previous: return shown > 0 ? std::optional<int>(shown - 1) : std::nullopt;
    case MoveNavigation::next: return shown < count - 1 ? std::optional<int>(shown + 1) : std::nullopt;
    case MoveNavigation::last: return shown < count - 1 ? std::optional<int>(count - 1) : std::nullopt;
    }
    return std::nullopt;
}

QString previewCounterText(const QList<MoveHistoryEntry>& moves, int shown) {
    if (shown < 0 || shown >= moves.size()) return {};
    return QStringLiteral("%1/%2").arg(moves[shown].moveNumber).arg(moves.last().moveNumber);
}

QString previewHeaderText(const QList<MoveHistoryEntry>& moves, int shown) {
    if (shown < 0 || shown >= moves.size()) return {};
    return QStringLiteral("#%1: %2").arg(moves[shown].moveNumber).arg(moveLineText(moves[shown]));
}

// Pressing play on the last entry restarts at 0: of 40 entries, index 39 rewinds, while 12 plays
// on from where it is.
AutoplayStart autoplayStart(std::optional<int> current, int count) {
    if (count <= 0) return {};
    const int i = current.value_or(-1);
    return {i >= count - 1 ? std::optional<int>(0) : std::nullopt, true};
}

// Empty at the last entry, which is how the caller learns that play has run out.
std::optional<int> autoplayStep(std::optional<int> current, int count) {
    const int i = current.value_or(-1);
    if (i < count - 1) return i + 1;
    return std::nullopt;
}

// Rounds because a decimal fraction times 1000 can land just under the whole millisecond, which
// truncation would lose.
int autoplayPeriodMs(double seconds) { return int(std::lround(seconds * 1000)); }

QString autoplayIntervalText(double seconds) { return QString::number(seconds, 'f', 1) + u's'; }

// Maps seconds to half-second steps 0 to 9, clamped at both ends: 1.5 s above the minimum is step
// 3.
int autoplayStepForSeconds(double seconds) {
    return qBound(0, int(std::lround((seconds - kAutoplayMinSeconds) / 0.5)), 9);
}

}  // namespace pelvaro
