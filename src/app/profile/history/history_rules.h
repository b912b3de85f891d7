#pragma once

// The rules of the game-history list and its cards, as plain functions.

#include "account/history/game_history.h"
#include "shell/neighbour_dialogs.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace pelvaro {

// The parchment look of the list inside the profile.
struct HistoryPalette {
    QColor cardSurface;   // #EBDAC0 at 88 %
    QColor lightSurface;  // #F3E8D3 at 94 %
    QColor softSurface;   // #EBDAC0 at 64 %
    QColor text;          // #22150D
    QColor secondaryText; // #5E4A39
    QColor gold;          // #B78343
    QColor goldBorder;    // #B78343 at 38 %
    static HistoryPalette parchment();
};

// The eight classes of a quality row, in the row's order.
const QStringList& historyQualityKeys();

// --- the list ---

// ceil(min(total, 100) / 5): at most 20 pages.
int historyPageCount(int totalGamesPlayed);

// The list's filter state and the request key it shows.
struct HistoryListState {
    int page = 1;
    std::optional<int> typeFilter;  // 1 chess, 2 Xiangqi (variant below), none all
    int xiangqiVariant = 2;         // 2 standard, 3 hidden-piece
    bool ready = false;
    bool operator==(const HistoryListState&) const = default;
};
HistoryPageKey historyRequestKey(const HistoryListState& state);
// The start of a list with a fixed game type (none: wait for the stored preference).
HistoryListState historyStartState(std::optional<int> fixedGameType);
// Applying the stored preference ("chess", "xiangqi", "both"; none).
HistoryListState historyStateForPreference(std::optional<QString> preferenceName);

// --- the card ---

QString historyOpponentName(const HistoryOpponent& opponent, bool vietnamese);

enum class HistoryResultKind { win, loss, draw };
HistoryResultKind historyResultKind(const QString& result);
QString historyResultWord(HistoryResultKind kind, bool vietnamese);  // upper case
QColor historyResultColor(HistoryResultKind kind, bool dark);
QString historyEloChangeText(int change);

QColor historySideStripColor(int gameTypeId, bool playerIsWhite, bool dark);
QList<int> historyPlayerQualityRow(const HistoryGame& game);  // always eight counts
bool historyHasOpeningName(const std::optional<QString>& name);

double winPercent(double centipawns);
// The player's winning chances minus 50, one value per move.
QList<double> historyChartValues(const HistoryGame& game);
bool historyShowsChart(const HistoryGame& game);
QColor historyChartSideColor(int gameTypeId, bool white);

QString historyStartTimeText(const std::optional<QDateTime>& start, bool vietnamese);
QString historyMoveCountText(int moveCount, bool vietnamese);

// --- the actions ---

// The stored profile's display name, else its username, else "Me".
QString historyOwnName(const std::optional<QString>& displayName, const std::optional<QString>& username);
// "/analytic/chess" (the score sheet) for chess (1), "/analytic/xiangqi" for every other type.
std::optional<QString> historyAnalysisRoute(int gameTypeId);
// For chess also "openingName" and "movesSan": the score sheet has no game id lookup of its own,
// so it is handed the move texts of the moves reply (`movesReply`, its decoded body).
QVariantMap historyAnalysisExtra(const HistoryGame& game, const QString& ownName, const Json& movesReply);
QVariantMap historyAnalysisExtra(const HistoryGame& game, const QString& ownName);
QString historyRecordTitle(const HistoryGame& game);
SaveToRecordsArgs historyRecordArgs(const HistoryGame& game, const QString& ownName);

}  // namespace pelvaro
