#pragma once

// The pure rules behind the move list's analysis controls: the line switcher
// of a move, the position preview's placement and stepping, and autoplay.

#include "rules/branch_records.h"
#include "rules/piece.h"
#include "shared/move_list/move_history_entry.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

namespace pelvaro {

// One line offered by the switcher of a move.
struct VariationChoice {
    QString id;
    QString name;
    QString moveText;
    bool isCurrent = false;
    bool isMainLine = false;
    int moveIndex = 0;  // even: Red's move
    friend bool operator==(const VariationChoice&, const VariationChoice&) = default;
};

// The lines passing through entry i of the shown line; the switcher shows
// only when there are two or more.
QList<VariationChoice> variationChoicesAt(const BranchMap& variations, const QString& currentVariationId, int index);
// "i/n" of the chip: i is the first current choice (1 when none is).
QString variationChipText(const QList<VariationChoice>& choices);

// A switcher entry's move: the text and, for a piece notation, the piece.
struct VariationMoveLabel {
    QString text;
    std::optional<PieceType> piece;
    Side side = Side::red;
    std::optional<QString> iconAsset;  // relative to the assets folder
    friend bool operator==(const VariationMoveLabel&, const VariationMoveLabel&) = default;
};
// The piece a notation's first character names (Latin letter or character).
std::optional<PieceType> variationPieceOf(const QString& moveText);
// A coordinate text ("h2e2", "h2-e2", "h2→e2") wins over a piece letter.
VariationMoveLabel variationMoveLabel(const QString& moveText, int moveIndex);

// The placement area (300 x 420) of the preview popup for a tap at `tap` in a
// window of `window`; the card sits centred in it.
inline constexpr int kPreviewAreaWidth = 300;
inline constexpr int kPreviewAreaHeight = 420;
inline constexpr int kPreviewCardWidth = 200;
inline constexpr int kPreviewCardHeight = 280;
QPoint previewAreaTopLeft(QSize window, QPoint tap);
// A placement-only FEN gets " w - - 0 1".
QString previewFenText(const QString& fen);
// The preview's own buttons: the index to show, or none while disabled.
std::optional<int> previewNavigationTarget(MoveNavigation action, int shown, int count);
// "moveNumber/last moveNumber"; empty outside the list.
QString previewCounterText(const QList<MoveHistoryEntry>& moves, int shown);
// "#n: " and the move as its row shows it (`moveLineText`); empty outside the list.
QString previewHeaderText(const QList<MoveHistoryEntry>& moves, int shown);

// Autoplay. Pressing play: the move to ask for at once (none: no jump) and
// whether playback starts at all.
struct AutoplayStart {
    std::optional<int> jumpTo;
    bool starts = false;
};
AutoplayStart autoplayStart(std::optional<int> current, int count);
// One step: the move to ask for, or none to stop.
std::optional<int> autoplayStep(std::optional<int> current, int count);
// The period of an interval, rounded to whole milliseconds.
int autoplayPeriodMs(double seconds);
// "2.0s".
QString autoplayIntervalText(double seconds);
inline constexpr double kAutoplayMinSeconds = 0.5;
inline constexpr double kAutoplayDefaultSeconds = 2.0;
// A slider position 0..9 and its interval.
inline double autoplaySecondsForStep(int step) { return kAutoplayMinSeconds + 0.5 * step; }
int autoplayStepForSeconds(double seconds);

}  // namespace pelvaro
