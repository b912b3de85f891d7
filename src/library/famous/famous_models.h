#pragma once

// Records of the famous players library. Page readers are tolerant: an item
// that cannot be read is left out, a page of the wrong shape fails.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <nlohmann/json.hpp>

namespace pelvaro {

using Json = nlohmann::ordered_json;

inline constexpr int kFamousPlayersPageSize = 10;
inline constexpr int kFamousGamesPageSize = 20;

enum class FamousGameResult { win, draw, loss };
// "win"/"draw" in any case, "1/2-1/2" draw; "1-0"/"0-1" count as a win here
// (the card uses famousOutcomeFor, which knows the player's side).
FamousGameResult parseFamousGameResult(const std::optional<QString>& result);

struct FamousPlayer {
    QString name;
    qint64 totalGames = 0;
    std::optional<QString> userId, avatarUrl, country;
    std::optional<qint64> rating;
    qint64 totalWins = 0, totalDraws = 0, totalLosses = 0;
    QString displayName() const;
    static FamousPlayer fromJson(const Json& json);
};

struct FamousGame {
    QString id;
    std::optional<QString> event, site, round, white, black;
    std::optional<qint64> whiteRating, blackRating;
    QDateTime date;
    std::optional<QString> resultText;
    FamousGameResult result = FamousGameResult::draw;
    std::optional<QString> openingName, ecoCode, openingFen;
    std::optional<QString> playerColor;  // "player_color", else "player_side"
    static FamousGame fromJson(const Json& json);
};

// What the games list shows for the listed player: a word or the bare score.
struct FamousOutcome {
    enum class Kind { win, draw, loss, unknown } kind = Kind::unknown;
    QString text;  // "Thắng", "Hòa", "Thua", or the score when the side is unknown
};
FamousOutcome famousOutcomeFor(const FamousGame& game, const QString& playerName);
QColor famousOutcomeColor(FamousOutcome::Kind kind, bool dark);

struct FamousPlayersPageData {
    QList<FamousPlayer> players;
    qint64 total = 0;
    static FamousPlayersPageData fromResponse(const Json& reply);
};

struct FamousGamesPageData {
    QList<FamousGame> games;
    qint64 total = 0;
    static FamousGamesPageData fromResponse(const Json& reply);
};

// ceil(total / size) within 1 ... 999.
int famousPageCount(qint64 total, int pageSize);

// SAN moves of a move text: move numbers skipped, a result ends the list;
// none when the text is blank.
std::optional<QStringList> sanMovesFromText(const QString& text);

// "Trang p / n  ·  T unit".
QString famousPagingText(int page, int pages, qint64 total, const QString& unit);

}  // namespace pelvaro
