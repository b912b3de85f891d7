/*
 * Turns a location string into a matched route with decoded parameters, and turns that state into
 * typed arguments for the screens. navigationStateFor() cuts the location into path and query, has
 * matchRoute() look the path up in the table of appRoutes(), and keeps the caller's extra value
 * beside the result. The argument functions further down then read the query, the path parameters
 * and the extra, replacing missing or malformed values with defaults or leaving them unset.
 * Splitting is done on the encoded text and decoding on the pieces, so encoded separators stay
 * part of a value.
 */
#include "shell/route_table.h"

#include <QDebug>
#include <QMetaType>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace pelvaro {

namespace {

// The plus signs are replaced before percent decoding, so an encoded plus survives: with
// plusIsSpace, "a+b%2Bc" becomes "a b+c". Path segments pass false and keep a plain plus.
QString decodeComponent(QString text, bool plusIsSpace) {
    if (plusIsSpace) text.replace(QLatin1Char('+'), QLatin1Char(' '));
    // QUrl::fromPercentEncoding drops a leading U+FEFF; a value must come
    // back exactly as it was put in. Stateless: a sequence cut short at the
    // end is a replacement character, not held back for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return utf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

// Drops at most one empty part at each end, so "/a/b/" and "a/b" give the same two segments and
// "/" gives none. An empty part in the middle stays: "/a//b" has three segments.
QStringList segmentsOf(const QString& path) {
    QStringList parts = path.split(QLatin1Char('/'));
    if (!parts.isEmpty() && parts.first().isEmpty()) parts.removeFirst();
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    return parts;
}

bool isText(const QVariant& v) { return v.metaType().id() == QMetaType::QString; }

// Accepts integer types only. Booleans, doubles and numeric strings are refused, although QVariant
// could convert them.
bool isWholeNumber(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

std::optional<QString> textIn(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (isText(v)) return v.toString();
    return std::nullopt;
}

std::optional<qint64> wholeIn(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (isWholeNumber(v)) return v.toLongLong();
    return std::nullopt;
}

// Returns nullopt for a value that is not a list but an empty list for an empty one;
// analyticArgs() relies on that difference. Items of a variant list are converted one by one and
// keep their positions.
std::optional<QStringList> textListIn(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList();
    if (v.metaType().id() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant& item : v.toList()) out.append(item.toString());
        return out;
    }
    return std::nullopt;
}

QVariantMap extraMap(const QVariant& extra) {
    if (extra.metaType().id() == QMetaType::QVariantMap) return extra.toMap();
    if (extra.metaType().id() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = extra.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) map.insert(it.key(), it.value());
        return map;
    }
    return {};
}

// Tells an empty map from an extra that is no map, which extraMap() alone cannot do since it
// returns an empty map for both.
bool extraIsMap(const QVariant& extra) {
    return extra.metaType().id() == QMetaType::QVariantMap || extra.metaType().id() == QMetaType::QVariantHash;
}

// Compares the registered type name, so the type's own header is not needed here. The name must
// match exactly, namespace included.
bool hasTypeName(const QVariant& v, const char* name) {
    return v.isValid() && v.metaType().isValid() && qstrcmp(v.metaType().name(), name) == 0;
}

}  // namespace

// Returns nullopt when the name is absent and an empty string when it is present without a value.
// Callers that test for presence treat the two differently.
std::optional<QString> NavigationState::queryValue(const QString& name) const {
    std::optional<QString> found;
    for (const auto& [key, value] : query)
        if (key == name) found = value;  // the last occurrence wins
    return found;
}

// Built on the first call and kept, so the reference and the indexes in RouteMatch stay valid. A
// pattern segment that starts with a colon is a parameter; the rest are literal.
const QVector<RouteDef>& appRoutes() {
    static const QVector<RouteDef> routes{
        {"/splash", "", "SplashScreen"},
        {"/onboarding", "", "OnboardingScreen"},
        {"/", "", "HomeScreen"},
        {"/settings", "", "SettingsScreen"},
        {"/login", "", "LoginScreen"},
        {"/notice-demo", "", "NoticeDemoPage"},
        {"/theme-demo", "", "ThemeDemoPage"},
        {"/create-play/xiangqi", "", "XiangqiCreatePlayPage"},
        {"/analytic/xiangqi", "", "XiangqiAnalytic"},
        {"/analytic/chess", "", "ChessGameRecordPage"},
        {"/offline/xiangqi", "", "OfflineXiangqi"},
        {"/offline/xiangqi-hidden", "", "HiddenOffline"},
        {"/create-board/xiangqi", "", "XiangqiCreateBoard"},
        {"/ai-opponent-selection", "", "AiOpponentSelectionScreen"},
        {"/online-game-v2", "online-game-v2", "OnlineGamePageV2"},
        {"/spectator/:roomId", "", "SpectatorGameScreen"},
        {"/book/xiangqi/:category", "", "XiangqiCollectionsPage"},
        {"/book/xiangqi/collections/:collectionId", "", "XiangqiCollectionGamesPage"},
        {"/xiangqi/puzzle-play", "", "XiangqiAiPage"},
        {"/analytics", "", "MetricsAnalysisPage"},
        {"/history", "", "GameHistoryScreen"},
        {"/famous-players", "", "FamousPlayersPage"},
        {"/engine-test", "", "EngineConsolePage"},
        {"/button-background-test", "", "ButtonBackgroundTestPage"},
        {"/win-video-test", "", "ResultVideoPreviewPage"},
        {"/review-test", "", "ReviewPromptDebugPage"},
        {"/board-v2-demo", "", "WoodBoardDemoPage"},
        {"/leaderboard", "", "LeaderboardPage"},
        {"/force-update", "", "ForceUpdateScreen"},
    };
    return routes;
}

// Expects a path that is still percent-encoded and without a query. The first pattern that fits
// wins, and the segment counts must be equal, so "/book/xiangqi/collections/7" cannot fall to the
// category route. An encoded slash stays inside its parameter: "/spectator/a%2Fb" gives the room
// id "a/b".
std::optional<RouteMatch> matchRoute(const QString& path) {
    const QStringList segments = segmentsOf(path);
    const QVector<RouteDef>& routes = appRoutes();
    for (int i = 0; i < routes.size(); ++i) {
        const QStringList pattern = segmentsOf(routes[i].pattern);
        if (pattern.size() != segments.size()) continue;
        // Started afresh for each route, so parameters collected by a pattern that failed halfway
        // do not carry over.
        RouteMatch match;
        match.index = i;
        bool ok = true;
        for (int s = 0; s < pattern.size() && ok; ++s) {
            if (pattern[s].startsWith(QLatin1Char(':'))) {
                // A parameter needs a value: "/spectator//" has two segments, the second one
                // empty, and does not match.
                if (segments[s].isEmpty()) ok = false;
                else match.pathParams.insert(pattern[s].mid(1), decodeComponent(segments[s], false));
            } else {
                ok = decodeComponent(segments[s], false) == pattern[s];
            }
        }
        if (ok) return match;
    }
    return std::nullopt;
}

std::optional<NavigationState> navigationStateFor(const QString& location, const QVariant& extra) {
    QString rest = location;
    // The fragment is cut first, so a question mark after the hash does not start a query. An
    // empty path then stands for "/", which makes "?a=1" the home route with a query.
    const int hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) rest.truncate(hash);
    const int q = rest.indexOf(QLatin1Char('?'));
    QString rawPath = q >= 0 ? rest.left(q) : rest;
    const QString rawQuery = q >= 0 ? rest.mid(q + 1) : QString();
    if (rawPath.isEmpty()) rawPath = QStringLiteral("/");

    const auto match = matchRoute(rawPath);
    if (!match) return std::nullopt;

    NavigationState state;
    state.location = location;
    QStringList decoded;
    // Joined again from decoded segments, so a trailing slash is gone, and a slash inside it may
    // come from an encoded one. Split the raw path, not this one, to get the segments back.
    for (const QString& segment : segmentsOf(rawPath)) decoded.append(decodeComponent(segment, false));
    state.path = QLatin1Char('/') + decoded.join(QLatin1Char('/'));
    state.matchedLocation = state.path;
    // Only the first equals sign separates: "fen=a=b" has the value "a=b". A bare "x" gets an
    // empty value and "=x" is skipped. Repeated names are all kept in order.
    for (const QString& item : rawQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int eq = item.indexOf(QLatin1Char('='));
        if (eq == 0) continue;
        if (eq < 0) state.query.append({decodeComponent(item, true), QString()});
        else state.query.append({decodeComponent(item.left(eq), true), decodeComponent(item.mid(eq + 1), true)});
    }
    state.pathParams = match->pathParams;
    const RouteDef& route = appRoutes()[match->index];
    state.pattern = route.pattern;
    state.routeName = route.name;
    state.extra = extra;
    return state;
}

// Spaces become %20 and plus signs %2B, so the query decoding above gives back the same text: "a
// b+c" is written as "a%20b%2Bc".
QString encodeLocationComponent(const QString& value) {
    // The set a URI component keeps as it is.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!~*'()")));
}

// Encodes names and values but takes the path as it is, so the caller encodes path parameters
// first and passes a path without a query.
QString buildLocation(const QString& path, const QVector<QPair<QString, QString>>& query) {
    QString out = path;
    for (int i = 0; i < query.size(); ++i) {
        out += (i == 0 ? QLatin1Char('?') : QLatin1Char('&'));
        out += encodeLocationComponent(query[i].first) + QLatin1Char('=') + encodeLocationComponent(query[i].second);
    }
    return out;
}

// The pattern refuses forms such as "1.0", "0x10" and an empty text; " +7 " gives 7. A number
// beyond 64 bits passes the pattern but fails the conversion, so it gives nullopt too.
std::optional<qint64> parseWholeNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(text.trimmed()).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// Accepts "5.", ".5" and "1e3", and keeps out "nan" and "inf". A value too large for a double,
// such as "1e400", gives nullopt.
std::optional<double> parseDecimalNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!re.match(text.trimmed()).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

bool parseFlag(const std::optional<QString>& text) { return text && *text == QLatin1String("true"); }

// Keeps proper surrogate pairs and replaces each lone half with U+FFFD, one unit for one, so the
// length does not change. For a high half followed by "a", only the half is replaced; the index is
// not moved on, so "a" is handled in the next round.
QString repairUtf16(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out.append(c);
                out.append(text.at(i + 1));
                ++i;
            } else {
                out.append(QChar(0xFFFD));
            }
        } else if (c.isLowSurrogate()) {
            out.append(QChar(0xFFFD));
        } else {
            out.append(c);
        }
    }
    return out;
}

OnlineGameArgs onlineGameArgs(const NavigationState& state) {
    OnlineGameArgs a;
    auto q = [&](const char* name) { return state.queryValue(QString::fromLatin1(name)); };
    auto whole = [&](const char* name) -> std::optional<qint64> {
        const auto v = q(name);
        return v ? parseWholeNumber(*v) : std::nullopt;
    };
    if (const auto v = q("odId")) a.odId = *v;
    if (const auto v = q("username")) a.username = *v;
    a.avatar = q("avatar");
    // A missing and a malformed rating both end as 1000; the other numbers stay unset in those
    // cases.
    a.elo = whole("elo").value_or(1000);
    a.gameType = whole("gameType");
    a.timeMode = whole("timeMode");
    a.baseTimeMs = whole("baseTimeMs");
    a.bonusTimeMs = whole("bonusTimeMs");
    a.moveTimeLimitMs = whole("moveTimeLimitMs");
    a.autoMatch = parseFlag(q("autoMatch"));
    a.reconnectGameId = q("reconnectGameId");
    // The fallback applies only when the first name is absent. An empty "reconnectGameId=" counts
    // as present and blocks it.
    if (!a.reconnectGameId) a.reconnectGameId = q("gameId");
    a.roomId = q("roomId");
    if (hasTypeName(state.extra, "pelvaro::RoomSnapshot")) a.snapshot = state.extra;
    return a;
}

CreatePlayArgs createPlayArgs(const NavigationState& state) {
    CreatePlayArgs a;
    a.fen = state.queryValue(QStringLiteral("fen"));
    a.aiRed = parseFlag(state.queryValue(QStringLiteral("ai_red")));
    a.aiBlack = parseFlag(state.queryValue(QStringLiteral("ai_black")));
    // A missing time leaves the field's own default, while a time that is present but unreadable
    // becomes 5.
    if (const auto v = state.queryValue(QStringLiteral("red_time")))
        a.redTime = parseDecimalNumber(*v).value_or(5);
    if (const auto v = state.queryValue(QStringLiteral("black_time")))
        a.blackTime = parseDecimalNumber(*v).value_or(5);
    return a;
}

AnalyticArgs analyticArgs(const NavigationState& state) {
    AnalyticArgs a;
    const auto queryFen = state.queryValue(QStringLiteral("fen"));
    qDebug().noquote() << "[Router] /analytic/xiangqi builder called. fen=\"" + queryFen.value_or(QString()) + "\""
                       << "extra=" << state.extra;
    const QVariantMap map = extraMap(state.extra);
    // The location's fen comes before the extra's initialFen, even when it is empty. With an extra
    // that is no map, it is the one field filled here.
    a.fen = queryFen;
    if (extraIsMap(state.extra)) {
        if (!a.fen) a.fen = textIn(map, "initialFen");
        a.gameId = textIn(map, "gameId");
        a.openingName = textIn(map, "openingName");
        a.bookTitle = textIn(map, "bookTitle");
        a.studioGameId = textIn(map, "studioGameId");
        a.customBookId = wholeIn(map, "customBookId");
        a.customBookEntryId = wholeIn(map, "customBookEntryId");
        a.initialMovesUci = textListIn(map, "initialMovesUci").value_or(QStringList());
        // Items of another type are dropped, so this list can be shorter than the one handed in;
        // the "variations" list further down is taken without such a check.
        const QVariant variations = map.value("initialVariations");
        if (variations.metaType().id() == QMetaType::QVariantList)
            for (const QVariant& v : variations.toList())
                if (hasTypeName(v, "pelvaro::CustomVariation")) a.initialVariations.append(v);
        auto moves = textListIn(map, "movesUci");
        // Read only when "movesUci" is missing or no list. An empty "movesUci" list is an answer
        // and is kept.
        if (!moves) moves = textListIn(map, "moves");
        a.movesUci = moves.value_or(QStringList());
        a.gameTypeId = wholeIn(map, "gameTypeId");
        const QVariant flipped = map.value("flipped");
        // Requires a real boolean, because toBool() would also turn numbers and texts into one.
        a.flipped = flipped.metaType().id() == QMetaType::Bool && flipped.toBool();
        if (const auto v = textIn(map, "redPlayerName")) a.redPlayerName = repairUtf16(*v);
        if (const auto v = textIn(map, "blackPlayerName")) a.blackPlayerName = repairUtf16(*v);
        const QVariant lines = map.value("variations");
        if (lines.metaType().id() == QMetaType::QVariantList) a.variations = lines.toList();
        if (const auto v = textIn(map, "fromRoute"); v && !v->isEmpty()) a.fromRoute = v;
        // Another source name is ignored and leaves the field as it was, so readers only meet
        // these three values from here.
        if (const auto v = textIn(map, "sourceType");
            v && (*v == u"xiangqi_book" || *v == u"game_history" || *v == u"studio"))
            a.sourceType = v;
    }
    qDebug().noquote() << "[Router] /analytic/xiangqi parsed -> gameId=" + a.gameId.value_or("null") +
                              ", openingName=" + a.openingName.value_or("null") +
                              ", uci.len=" + QString::number(a.movesUci.size()) +
                              ", gameTypeId=" + (a.gameTypeId ? QString::number(*a.gameTypeId) : "null") +
                              ", isBlindChess=" + (a.isBlindChess() ? "true" : "false") +
                              ", flipped=" + (a.flipped ? "true" : "false");
    return a;
}

PuzzleArgs puzzleArgs(const NavigationState& state) {
    PuzzleArgs a;
    a.puzzleId = state.queryValue(QStringLiteral("puzzleId"));
    if (!extraIsMap(state.extra)) return a;
    const QVariantMap map = extraMap(state.extra);
    // Looser than analyticArgs(): toString() also converts other types, so a title given as the
    // number 12 becomes "12". A null value counts as missing.
    if (map.contains("title") && !map.value("title").isNull()) a.title = map.value("title").toString();
    if (map.contains("bookTitle") && !map.value("bookTitle").isNull()) a.bookTitle = map.value("bookTitle").toString();
    if (map.contains("fen") && !map.value("fen").isNull()) a.fen = map.value("fen").toString();
    a.moves = textListIn(map, "moves").value_or(QStringList());
    if (map.contains("fromRoute") && !map.value("fromRoute").isNull()) a.fromRoute = map.value("fromRoute").toString();
    return a;
}

CollectionGamesArgs collectionGamesArgs(const NavigationState& state) {
    CollectionGamesArgs a;
    // An id that is no whole number, as in "/book/xiangqi/collections/abc", becomes 0.
    a.collectionId = parseWholeNumber(state.pathParams.value(QStringLiteral("collectionId"))).value_or(0);
    a.title = state.queryValue(QStringLiteral("title"));
    a.category = state.queryValue(QStringLiteral("category"));
    a.cover = state.queryValue(QStringLiteral("cover"));
    return a;
}

QString spectatorRoomId(const NavigationState& state) { return state.pathParams.value(QStringLiteral("roomId")); }

// matchRoute() refuses an empty segment, so the default serves a state whose route has no category
// parameter.
QString collectionsCategory(const NavigationState& state) {
    const QString category = state.pathParams.value(QStringLiteral("category"));
    return category.isEmpty() ? QStringLiteral("opening") : category;
}

}  // namespace pelvaro
