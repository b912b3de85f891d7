/*
 * Turns the history's raw data into what its widgets show and what its actions send: page
 * requests, start states, colours, words, chart values and the arguments of the analysis page and
 * the save sheet. The functions keep no state and only read their arguments, the theme tokens and
 * the translations, so they can be called in whatever order is needed. Game type ids steer many of
 * them: 1 takes the chess branch, 2 and 3 the xiangqi one. In xiangqi the side called white in the
 * code is the red one.
 */
#include "app/profile/history/history_rules.h"

#include "core/data_names.h"
#include "core/json_reader.h"
#include "core/text_translator.h"
#include "core/theme_tokens.h"
#include "shared/move_list/move_quality.h"

#include <QDateTime>

#include <cmath>

namespace pelvaro {

namespace {
// The light parchment's roles, and a role of a brightness.
QColor light(ThemeToken t, qreal a = 1) {
    QColor c = themeToken(Brightness::light, kAppVisualStyle, t);
    // Full opacity leaves the token's own alpha as it is; only a smaller value overrides it.
    if (a < 1) c.setAlphaF(float(a));
    return c;
}
QColor tone(bool dark, ThemeToken t) { return themeToken(dark ? Brightness::dark : Brightness::light, kAppVisualStyle, t); }
// The red side's red, as the royal style names it.
QColor redSide() { return themeToken(Brightness::light, AppVisualStyle::royal, ThemeToken::styleRedSide); }
}  // namespace

HistoryPalette HistoryPalette::parchment() {
    using T = ThemeToken;
    // Filled by position, so the order here must follow the order of the palette's fields; two
    // swapped colours would still compile.
    return {light(T::parchmentCardFoot, 0.88), light(T::parchmentCardTop, 0.94), light(T::parchmentCardFoot, 0.64),
            light(T::parchmentInk), light(T::parchmentMutedInk), light(T::parchmentGold), light(T::parchmentGold, 0.38)};
}

// Position i here names count i of a quality row, so the pills, their tooltips and the counts all
// rely on this one order.
const QStringList& historyQualityKeys() { return moveClassKeys(MoveClassOrder::historyIndex); }

// Counts at most 100 games and rounds up, so a partly filled last page still counts. If a page
// held 20, 41 games would give (41 + 19) / 20 = 3 pages. Zero or a negative total gives 0.
int historyPageCount(int totalGamesPlayed) {
    const int capped = qBound(0, totalGamesPlayed, 100);
    return (capped + kHistoryPageSize - 1) / kHistoryPageSize;
}

HistoryPageKey historyRequestKey(const HistoryListState& state) {
    HistoryPageKey key;
    // With neither filter set the id stays empty and the request is not limited to one game type.
    if (state.typeFilter == 1) key.gameTypeId = 1;
    else if (state.typeFilter == 2) key.gameTypeId = state.xiangqiVariant;
    // Pages count from 1 and offsets from 0: page 1 starts at 0 and page 3 at two page sizes. A
    // page below 1 is treated as the first.
    key.offset = (qMax(1, state.page) - 1) * kHistoryPageSize;
    return key;
}

HistoryListState historyStartState(std::optional<int> fixedGameType) {
    HistoryListState s;
    if (!fixedGameType) return s;  // waits for the stored preference
    // A fixed 3 becomes filter 2 with variant 3, which historyRequestKey turns back into id 3. An
    // unknown id sets no filter, yet the state is still ready.
    if (*fixedGameType == 1) s.typeFilter = 1;
    else if (*fixedGameType == 2 || *fixedGameType == 3) {
        s.typeFilter = 2;
        s.xiangqiVariant = *fixedGameType;
    }
    s.ready = true;
    return s;
}

// A missing or unknown name leaves the filter open. The state is ready in each case, so the list
// can load without a preference.
HistoryListState historyStateForPreference(std::optional<QString> preferenceName) {
    HistoryListState s;
    if (preferenceName == QLatin1String("chess")) s.typeFilter = 1;
    else if (preferenceName == QLatin1String("xiangqi")) s.typeFilter = 2;
    s.xiangqiVariant = 2;
    s.ready = true;
    return s;
}

QString historyOpponentName(const HistoryOpponent& opponent, bool vietnamese) {
    // The username wins, then a short form of the id, where "abcdef12" gives "User_abcd", and last
    // the translated general word.
    if (!opponent.username.isEmpty()) return opponent.username;
    if (!opponent.id.isEmpty()) return QStringLiteral("User_") + opponent.id.left(4);
    return translatedText(/*% "Opponent" */ QT_TRID_NOOP("social_opponent"), vietnamese);
}

HistoryResultKind historyResultKind(const QString& result) {
    // Letter case does not matter, and both spellings of a loss are taken. Whatever else arrives,
    // an empty text included, counts as a draw.
    const QString r = result.toLower();
    if (r == QLatin1String("win")) return HistoryResultKind::win;
    if (r == QLatin1String("loss") || r == QLatin1String("lose")) return HistoryResultKind::loss;
    return HistoryResultKind::draw;
}

QString historyResultWord(HistoryResultKind kind, bool vietnamese) {
    switch (kind) {
        case HistoryResultKind::win:
            return translatedText(/*% "WIN" */ QT_TRID_NOOP("app_win"), vietnamese);
        case HistoryResultKind::loss:
            return translatedText(/*% "LOSS" */ QT_TRID_NOOP("app_loss"), vietnamese);
        case HistoryResultKind::draw:
            break;
    }
    return translatedText(/*% "DRAW" */ QT_TRID_NOOP("app_draw"), vietnamese);
}

QColor historyResultColor(HistoryResultKind kind, bool dark) {
    switch (kind) {
        case HistoryResultKind::win:
            return tone(dark, ThemeToken::success);
        case HistoryResultKind::loss:
            return tone(dark, ThemeToken::error);
        case HistoryResultKind::draw:
            break;
    }
    return tone(dark, ThemeToken::border);
}

QString historyEloChangeText(int change) {
    // Zero gets its own sign and a negative number brings its minus along, so only a gain needs
    // one added: 12 gives "+12", -7 gives "-7".
    if (change == 0) return QStringLiteral("±0");
    return change > 0 ? QStringLiteral("+") + QString::number(change) : QString::number(change);
}

QColor historySideStripColor(int gameTypeId, bool playerIsWhite, bool dark) {
    using T = ThemeToken;
    const QColor black = light(dark ? T::pieceDark : T::shadow);
    if (gameTypeId == 1) return playerIsWhite ? light(dark ? T::pieceLightDim : T::pieceLight) : black;
    if (gameTypeId == 2 || gameTypeId == 3) return playerIsWhite ? redSide() : black;
    // An unknown game type gets plain light and dark strips that do not change with the theme.
    return playerIsWhite ? light(T::pieceLight) : light(T::shadow);
}

// Row 0 holds white's counts and row 1 black's. The result has exactly eight entries whatever was
// stored: a row of 3, 1 becomes 3, 1 and six zeros, and a missing row becomes eight zeros.
QList<int> historyPlayerQualityRow(const HistoryGame& game) {
    const int row = game.playerIsWhite() ? 0 : 1;
    const QList<int> counts = row < game.quality.size() ? game.quality[row] : QList<int>();
    QList<int> out;
    for (int i = 0; i < 8; ++i) out.append(i < counts.size() ? counts[i] : 0);
    return out;
}

bool historyHasOpeningName(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) return false;
    // Placeholder names, in English or in Vietnamese, count as no name; the text is lowered first
    // so that their spelling in capitals is caught too.
    const QString lower = name->toLower();
    return !lower.contains(QLatin1String("undefined")) && !lower.contains(QStringLiteral("chưa xác định"));
}

// A logistic curve, symmetric around 50: 0 centipawns give 50, +100 about 59.1 and -100 about
// 40.9. Large advantages flatten out towards 0 or 100.
double winPercent(double centipawns) {
    const double v = 50 + 50 * (2 / (1 + std::exp(-0.00368208 * centipawns)) - 1);
    return qBound(0.0, v, 100.0);
}

QList<double> historyChartValues(const HistoryGame& game) {
    QList<double> values;
    const bool white = game.playerIsWhite();
    // Move values are seen from white's side, so they are negated for black before the conversion.
    // A move at +100 is thus about +9.1 on white's chart and -9.1 on black's.
    for (const HistoryMove& m : game.moves) values.append(winPercent(white ? m.value : -m.value) - 50);
    return values;
}

bool historyShowsChart(const HistoryGame& game) { return !game.moves.isEmpty() && game.gameTypeId != 3; }

QColor historyChartSideColor(int gameTypeId, bool white) {
    if (!white) return light(ThemeToken::shadow);
    return gameTypeId == 1 ? light(ThemeToken::pieceLightDim) : redSide();
}

QString historyStartTimeText(const std::optional<QDateTime>& start, bool vietnamese) {
    if (!start) return translatedText(/*% "Unknown time" */ QT_TRID_NOOP("app_unknown_time"), vietnamese);
    // Prints the time in the zone the value already carries; nothing is converted here.
    return start->toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString historyMoveCountText(int moveCount, bool vietnamese) {
    // The translated word brings its own leading space, as the English text shows, so none is
    // added between the two.
    return QString::number(moveCount) + (translatedText(/*% " moves" */ QT_TRID_NOOP("online_moves"), vietnamese));
}

QString historyOwnName(const std::optional<QString>& displayName, const std::optional<QString>& username) {
    // An empty text counts the same as a missing one, so a blank display name falls through to the
    // username and then to "Me".
    if (displayName && !displayName->isEmpty()) return *displayName;
    if (username && !username->isEmpty()) return *username;
    return QStringLiteral("Me");
}

std::optional<QString> historyAnalysisRoute(int gameTypeId) {
    if (gameTypeId == 1) return QStringLiteral("/analytic/chess");
    return QStringLiteral("/analytic/xiangqi");
}

namespace {
// The move texts of a moves reply: "data"."moves" (or "data" itself as a list),
// each a text or a row with "move_uci" / "move"; anything else is skipped.
QStringList movesReplyTexts(const Json& reply) {
    QStringList out;
    const Json* data = strictjson::field(strictjson::fields(reply), {"data"});
    // An object under "data" is searched for "moves"; a value of another kind is taken as the list
    // itself. If the outcome is no array, the method returns an empty list.
    const Json* list = data && data->is_object() ? strictjson::field(*data, {"moves"}) : data;
    if (!list || !list->is_array()) return out;
    for (const Json& m : *list) {
        const Json* text = m.is_string() ? &m : nullptr;
        if (m.is_object())
            for (const char* key : {"move_uci", "move", "san"})
                if (const Json* v = strictjson::field(m, {key}); v && v->is_string()) {
                    // The first key that holds a text wins, so a row with both "move_uci" and
                    // "san" gives the former. A row without one is left out, which makes the list
                    // shorter than the reply.
                    text = v;
                    break;
                }
        if (text) out << QString::fromStdString(text->get<std::string>());
    }
    return out;
}
}  // namespace

// The board is flipped when the player had the black side. The two name keys are used for both
// games, so in chess "redPlayerName" carries white's name.
QVariantMap historyAnalysisExtra(const HistoryGame& game, const QString& ownName, const Json& movesReply) {
    const bool white = game.playerIsWhite();
    const QString opponent = game.opponent.username;
    QVariantMap extra{{QStringLiteral("gameId"), game.gameId},
                      {QStringLiteral("gameTypeId"), qint64(game.gameTypeId)},
                      {QStringLiteral("flipped"), !white},
                      {QStringLiteral("redPlayerName"), white ? ownName : opponent},
                      {QStringLiteral("blackPlayerName"), white ? opponent : ownName}};
    if (game.gameTypeId == 1) {
        // The key is present for each chess game, with a null value when there is no opening.
        extra.insert(QStringLiteral("openingName"),
                     game.openingName ? QVariant(openingNameInAppLanguage(*game.openingName)) : QVariant());
        extra.insert(QStringLiteral("movesSan"), movesReplyTexts(movesReply));
    }
    return extra;
}

QVariantMap historyAnalysisExtra(const HistoryGame& game, const QString& ownName) {
    return historyAnalysisExtra(game, ownName, Json());
}

QString historyRecordTitle(const HistoryGame& game) {
    // Tries the opening, then the start time, then the bare word. The time goes down to
    // milliseconds, so games begun at different moments get different titles.
    if (game.openingName) return openingNameInAppLanguage(*game.openingName);
    if (!game.startTime) return /*% "Game " */ qtTrId("app_game");
    return /*% "Game " */ qtTrId("app_game") + game.startTime->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

SaveToRecordsArgs historyRecordArgs(const HistoryGame& game, const QString& ownName) {
    const bool white = game.playerIsWhite();
    const QString opponent = game.opponent.username;
    // The first name is black's and the third is white's or red's, with the title between them.
    // All three are filled by position, so a swap would go unnoticed by the compiler.
    return SaveToRecordsArgs{white ? opponent : ownName, historyRecordTitle(game), white ? ownName : opponent,
                             game.gameId, QStringLiteral("game_history")};
}

}  // namespace pelvaro#include "core/app_localizations.h"

