#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

namespace pelvaro {

// What a route's builder gets: the location, its path parameters, the path
// that matched and the extra object handed over with the navigation (lost
// when the location is typed or comes from a link).
struct NavigationState {
    QString location;                    // path and query, as navigated
    QString path;                        // decoded path
    QVector<QPair<QString, QString>> query;  // decoded, in order
    QHash<QString, QString> pathParams;  // decoded
    QString matchedLocation;
    QString pattern;
    QString routeName;
    QVariant extra;

    std::optional<QString> queryValue(const QString& name) const;
};

struct RouteDef {
    QString pattern;     // segments; ":name" is a path parameter
    QString name;        // route name, may be empty
    QString screen;      // the screen class it builds
};

// Every location of the app, in matching order.
const QVector<RouteDef>& appRoutes();

struct RouteMatch {
    int index = -1;
    QHash<QString, QString> pathParams;
};
// The first route whose pattern matches the (decoded or encoded) path.
std::optional<RouteMatch> matchRoute(const QString& path);

// Splits a location text into a navigation state for the first route that
// matches it; none when no route matches.
std::optional<NavigationState> navigationStateFor(const QString& location, const QVariant& extra = {});

// Percent-encodes a value as a URI component ("&", "=", "/", "?", " " and
// non-ASCII are escaped), for inserting into a location exactly once.
QString encodeLocationComponent(const QString& value);
// Builds "path?k=v&..." with every key and value encoded once.
QString buildLocation(const QString& path, const QVector<QPair<QString, QString>>& query = {});

// Parsing of query texts; a text that does not parse counts as absent.
std::optional<qint64> parseWholeNumber(const QString& text);
std::optional<double> parseDecimalNumber(const QString& text);
bool parseFlag(const std::optional<QString>& text);  // on only for exactly "true"

// Replaces every unpaired UTF-16 surrogate by U+FFFD.
QString repairUtf16(const QString& text);

// Inputs of the screens that read parameters.

struct OnlineGameArgs {
    QString odId;
    QString username = QStringLiteral("Player");
    std::optional<QString> avatar;
    qint64 elo = 1000;
    std::optional<qint64> gameType, timeMode, baseTimeMs, bonusTimeMs, moveTimeLimitMs;
    bool autoMatch = false;
    std::optional<QString> reconnectGameId;
    std::optional<QString> roomId;
    QVariant snapshot;  // set only when the extra object is a RoomSnapshot
};
OnlineGameArgs onlineGameArgs(const NavigationState& state);

struct CreatePlayArgs {
    std::optional<QString> fen;
    bool aiRed = false;
    bool aiBlack = false;
    double redTime = 5;
    double blackTime = 5;
};
CreatePlayArgs createPlayArgs(const NavigationState& state);

struct AnalyticArgs {
    std::optional<QString> fen;
    std::optional<QString> gameId, openingName, bookTitle, studioGameId;
    std::optional<qint64> customBookId, customBookEntryId, gameTypeId;
    QStringList initialMovesUci;
    QVariantList initialVariations;  // CustomVariation values only
    QStringList movesUci;
    bool flipped = false;
    std::optional<QString> redPlayerName, blackPlayerName;
    QVariantList variations;            // {currentId, parentId, moveIndex, moves} maps of the server's lines
    std::optional<QString> fromRoute;   // where the back button goes; empty counts as none
    // What "gameId" names in the personal records' words ("xiangqi_book",
    // "game_history", "studio"); none when the route says nothing or another word.
    std::optional<QString> sourceType;
    bool isBlindChess() const { return gameTypeId == 3; }
};
AnalyticArgs analyticArgs(const NavigationState& state);

struct PuzzleArgs {
    QString title = QStringLiteral("Cờ thế");
    std::optional<QString> bookTitle;
    std::optional<QString> fen;
    QStringList moves;
    std::optional<QString> fromRoute;
    std::optional<QString> puzzleId;  // from the "puzzleId" query that links carry
};
PuzzleArgs puzzleArgs(const NavigationState& state);

struct CollectionGamesArgs {
    qint64 collectionId = 0;
    std::optional<QString> title, category, cover;
};
CollectionGamesArgs collectionGamesArgs(const NavigationState& state);

QString spectatorRoomId(const NavigationState& state);
QString collectionsCategory(const NavigationState& state);

}  // namespace pelvaro
