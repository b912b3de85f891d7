/*
 * Turns the server's replies about famous players and their games into records, and works out what
 * the views show from them: a game's outcome for one player, its colour, page counts and move
 * lists. Both fromResponse() methods go through readPage(), which calls the item's fromJson() for
 * each entry. The field readers report a value of the wrong kind through refuseFamous(), which
 * throws. readPage() catches that around a single item, so a bad record costs only itself, while a
 * fault in the page's own fields reaches the caller.
 */
#include "library/famous/famous_models.h"

#include "core/app_localizations.h"
#include "core/date_time.h"
#include "core/json_reader.h"
#include "core/theme_tokens.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pelvaro {

namespace {

void refuseFamous(const std::string& why) { throw std::runtime_error("type error: " + why); }

// The catalogue's counts may come with a fraction.
constexpr strictjson::IntegerRule kCount{.fractions = true};

std::optional<QString> text(const Json& o, strictjson::Keys keys) { return strictjson::text(o, keys, refuseFamous); }
std::optional<qint64> number(const Json& o, strictjson::Keys keys) {
    return strictjson::integer(o, keys, kCount, refuseFamous);
}

enum class Side { white, black, unknown };

// The colour stated in the record goes first. If it is absent or not one of the four accepted
// words, the player's name is compared with both sides, exactly and with case; an empty name
// matches nobody.
Side sideOf(const FamousGame& game, const QString& playerName) {
    if (game.playerColor) {
        const QString c = game.playerColor->trimmed().toLower();
        if (c == QLatin1String("white") || c == QLatin1String("w")) return Side::white;
        if (c == QLatin1String("black") || c == QLatin1String("b")) return Side::black;
    }
    if (!playerName.isEmpty()) {
        if (game.white && *game.white == playerName) return Side::white;
        if (game.black && *game.black == playerName) return Side::black;
    }
    return Side::unknown;
}

// Accepts "data" either as an object holding the list under listKey or as the bare list. Any other
// reply gives the page as constructed, without an error.
template <class Item, class Page>
Page readPage(const Json& replyIn, const char* listKey) {
    const Json reply = replyIn.is_object() ? replyIn : Json::object();
    Page page;
    const Json* data = strictjson::field(reply, {"data"});
    const Json* items = nullptr;
    if (data && data->is_object()) {
        items = strictjson::list(*data, {listKey}, refuseFamous);
        std::optional<qint64> t = number(*data, {"total"});
        // The values are not used; reading them only refuses a page whose offset or limit is of
        // the wrong kind.
        for (const char* key : {"offset", "limit"}) (void)strictjson::real(*data, {key}, refuseFamous);
        auto read = [&](const Json& list) {
            QList<Item> out;
            for (const Json& item : list) {
                if (!item.is_object()) continue;
                try {
                    out.append(Item::fromJson(item));
                } catch (const std::exception&) {
                    // one unreadable item leaves the rest of the page
                }
            }
            return out;
        };
        QList<Item> list = items ? read(*items) : QList<Item>();
        // Without a stated total the raw length counts, skipped items included: three entries with
        // one unreadable give total 3 and a list of two.
        page.total = t.value_or(items ? qint64(items->size()) : 0);
        // The two page types name their list differently; if constexpr compiles only the branch
        // whose member exists.
        if constexpr (std::is_same_v<Item, FamousPlayer>) page.players = list;
        else page.games = list;
        return page;
    }
    if (data && data->is_array()) {
        QList<Item> out;
        // Same rule as above: an entry that is no object or fails to parse is left out, yet still
        // counts in total.
        for (const Json& item : *data) {
            if (!item.is_object()) continue;
            try {
                out.append(Item::fromJson(item));
            } catch (const std::exception&) {
            }
        }
        page.total = qint64(data->size());
        if constexpr (std::is_same_v<Item, FamousPlayer>) page.players = out;
        else page.games = out;
    }
    return page;
}

}  // namespace

// Takes no side: 1-0 and 0-1 both count as a win here. famousOutcomeFor() is the one that settles
// a score for a given player.
FamousGameResult parseFamousGameResult(const std::optional<QString>& result) {
    if (!result) return FamousGameResult::draw;
    const QString r = result->toLower();
    if (r == QLatin1String("win") || r == QLatin1String("1-0") || r == QLatin1String("0-1")) return FamousGameResult::win;
    if (r == QLatin1String("draw") || r == QLatin1String("1/2-1/2")) return FamousGameResult::draw;
    return FamousGameResult::loss;
}

QString FamousPlayer::displayName() const {
    if (!name.isEmpty()) return name;
    if (userId) return *userId;
    return QStringLiteral("Player");
}

FamousPlayer FamousPlayer::fromJson(const Json& json) {
    FamousPlayer p;
    const QString name = text(json, {"player", "username", "name"}).value_or(QString());
    // Catches a name sent as empty text too, which value_or alone would let through.
    p.name = name.isEmpty() ? QStringLiteral("Player") : name;
    p.totalGames = number(json, {"total_games", "game_count"}).value_or(0);
    p.userId = text(json, {"user_id"});
    p.avatarUrl = text(json, {"avatar_url", "avatar"});
    p.country = text(json, {"country"});
    p.rating = number(json, {"elo"});
    p.totalWins = number(json, {"total_wins"}).value_or(0);
    p.totalDraws = number(json, {"total_draws"}).value_or(0);
    p.totalLosses = number(json, {"total_losses"}).value_or(0);
    return p;
}

FamousGame FamousGame::fromJson(const Json& json) {
    FamousGame g;
    if (const Json* id = strictjson::field(json, {"game_id", "id"}, refuseFamous)) {
        if (id->is_string()) g.id = QString::fromStdString(id->get<std::string>());
        else if (id->is_number_unsigned()) g.id = QString::number(id->get<quint64>());
        else if (id->is_number_integer()) g.id = QString::number(id->get<qint64>());
        else if (id->is_number()) g.id = QString::number(id->get<double>());
        else g.id = QString::fromStdString(id->dump());
    }
    g.event = text(json, {"event"});
    g.site = text(json, {"site"});
    g.round = text(json, {"round"});
    g.white = text(json, {"white_player", "white", "white_name"});
    g.black = text(json, {"black_player", "black", "black_name"});
    g.whiteRating = number(json, {"white_elo"});
    g.blackRating = number(json, {"black_elo"});
    // The current time stands unless a date is present, is a string and can be parsed, so g.date
    // is always set.
    g.date = QDateTime::currentDateTime();
    if (const Json* d = strictjson::field(json, {"start_time", "date", "played_at"}, refuseFamous); d && d->is_string())
        if (auto parsed = tryParseDateTime(QString::fromStdString(d->get<std::string>()))) g.date = *parsed;
    g.resultText = text(json, {"result"});
    g.result = parseFamousGameResult(g.resultText);
    g.openingName = text(json, {"opening_name"});
    g.ecoCode = text(json, {"opening_eco_code", "eco"});
    g.openingFen = text(json, {"opening_fen"});
    // Keys the record does not keep are still checked for their kind.
    (void)text(json, {"opponent_id", "opponentUserId"});
    (void)text(json, {"opponent_username", "opponent", "opponent_name"});
    (void)text(json, {"opponent_avatar_url", "opponent_avatar"});
    (void)text(json, {"opponent_country"});
    (void)number(json, {"opponent_elo"});
    (void)number(json, {"game_type_id"});
    (void)text(json, {"end_time"});
    g.playerColor = text(json, {"player_color", "player_side"});
    (void)number(json, {"move_count", "ply"});
    (void)text(json, {"pgn"});
    return g;
}

// The word "win" is taken as the player's own result, while a score needs the player's side first.
// If the side is unknown, the score itself becomes the label.
FamousOutcome famousOutcomeFor(const FamousGame& game, const QString& playerName) {
    const QString win = /*% "Win" */ qtTrId("common_win"), draw = /*% "Draw" */ qtTrId("common_draw"),
                  loss = /*% "Loss" */ qtTrId("common_loss");
    if (!game.resultText) return {FamousOutcome::Kind::draw, draw};
    const QString r = game.resultText->toLower();
    if (r == QLatin1String("win")) return {FamousOutcome::Kind::win, win};
    if (r == QLatin1String("draw") || r == QLatin1String("1/2-1/2")) return {FamousOutcome::Kind::draw, draw};
    if (r == QLatin1String("1-0") || r == QLatin1String("0-1")) {
        const Side side = sideOf(game, playerName);
        if (side == Side::unknown) return {FamousOutcome::Kind::unknown, *game.resultText};
        const bool whiteWon = r == QLatin1String("1-0");
        // True when the player's side is the one that won. Black with 1-0 gives false == true, a
        // loss; Black with 0-1 gives false == false, a win.
        const bool won = (side == Side::white) == whiteWon;
        return won ? FamousOutcome{FamousOutcome::Kind::win, win} : FamousOutcome{FamousOutcome::Kind::loss, loss};
    }
    return {FamousOutcome::Kind::loss, loss};
}

QColor famousOutcomeColor(FamousOutcome::Kind kind, bool dark) {
    const Brightness b = dark ? Brightness::dark : Brightness::light;
    switch (kind) {
    case FamousOutcome::Kind::win: return themeToken(b, kAppVisualStyle, ThemeToken::success);
    case FamousOutcome::Kind::draw: return themeToken(b, kAppVisualStyle, ThemeToken::info);
    case FamousOutcome::Kind::loss: return themeToken(b, kAppVisualStyle, ThemeToken::error);
    // Leaves the switch for the neutral colour below. With no default label, compilers can warn
    // when a new kind is not handled.
    case FamousOutcome::Kind::unknown: break;
    }
    return themeToken(b, kAppVisualStyle, ThemeToken::textSecondary);
}

FamousPlayersPageData FamousPlayersPageData::fromResponse(const Json& reply) {
    return readPage<FamousPlayer, FamousPlayersPageData>(reply, "players");
}

FamousGamesPageData FamousGamesPageData::fromResponse(const Json& reply) {
    return readPage<FamousGame, FamousGamesPageData>(reply, "games");
}

// Rounds up and keeps the result from 1 to 999: 41 items at 20 a page give 60 / 20 = 3, and 0
// items still give one page. pageSize is the divisor, so it must be above zero.
int famousPageCount(qint64 total, int pageSize) {
    const qint64 pages = (total + pageSize - 1) / pageSize;
    return int(std::clamp<qint64>(pages, 1, 999));
}

// "1. e4 e5 2. Nf3 1-0" gives e4, e5, Nf3. Blank text gives no value, while text holding only move
// numbers or a result gives an empty list, so callers can tell the two apart.
std::optional<QStringList> sanMovesFromText(const QString& textIn) {
    QString t = textIn;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    static const QRegularExpression moveNumber(QStringLiteral("^[0-9]+\\.$"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList out;
    for (const QString& piece : t.split(blanks, Qt::SkipEmptyParts)) {
        if (moveNumber.match(piece).hasMatch()) continue;
        // A result ends the game, so whatever follows it is not read.
        if (piece == QLatin1String("1-0") || piece == QLatin1String("0-1") || piece == QLatin1String("1/2-1/2")) break;
        out.append(piece);
    }
    return out;
}

QString famousPagingText(int page, int pages, qint64 total, const QString& unit) {
    // Each arg() fills the lowest marker left, so unit goes last: a percent sign and digit inside
    // it cannot be taken for a marker.
    return /*% "Page %1 / %2  ·  %3 %4" */ qtTrId("library_page_1_2_3_4").arg(page).arg(pages).arg(total).arg(unit);
}

}  // namespace pelvaro
