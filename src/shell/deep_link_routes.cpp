/*
 * Turns an incoming link into a route location string. resolveDeepLink picks a branch by scheme
 * and host: the app's own scheme goes to appSchemeLocation, the web site's http and https links go
 * to webLocation, which hands puzzle paths on to puzzleLocation. Values are decoded when read from
 * the link and pass through enc when they are put into a location. nearestExistingLocation is a
 * separate step that checks a location against the route table. Nothing here keeps state between
 * calls.
 */
#include "shell/deep_link_routes.h"

#include "shell/route_table.h"

#include <QDebug>
#include <QUrlQuery>

namespace pelvaro {

namespace {

// A missing item gives none, but an item without a value, as in "?id=", gives an empty string, so
// callers still take their branch for a link that names the item.
std::optional<QString> queryItem(const QUrl& link, const QString& name) {
    const QUrlQuery query(link);
    if (!query.hasQueryItem(name)) return std::nullopt;
    // Fully decoded: the value is encoded again, once, where it is inserted.
    QString value = query.queryItemValue(name, QUrl::FullyDecoded);
    return value;
}

QString enc(const QString& value) { return encodeLocationComponent(value); }

// The segments arrive decoded, with "puzzle" itself first. A lone second segment of fewer than 16
// characters and no slash counts as a puzzle id, so /puzzle/123 gives puzzleId=123. Anything else
// after "puzzle" is read as a FEN, and only a bare /puzzle looks at the id query item.
QString puzzleLocation(const QStringList& segments, const QUrl& link) {
    if (segments.size() == 2 && segments[1].size() < 16 && !segments[1].contains(QLatin1Char('/')))
        return QStringLiteral("/xiangqi/puzzle-play?puzzleId=") + enc(segments[1]);
    if (segments.size() >= 2) {
        // An unescaped FEN was split at its slashes: /puzzle/a/b/c arrives as four segments and is
        // joined back to a/b/c. An escaped one is a single segment and stays as it is.
        const QString fen = segments.mid(1).join(QLatin1Char('/'));
        const QString target = QStringLiteral("/create-board/xiangqi?fen=") + enc(fen) + QStringLiteral("&mode=puzzle");
        qDebug().noquote() << "[DeepLink] Puzzle FEN detected, target: " + target;
        return target;
    }
    if (const auto id = queryItem(link, QStringLiteral("id")))
        return QStringLiteral("/xiangqi/puzzle-play?puzzleId=") + enc(*id);
    return QStringLiteral("/");
}

std::optional<QString> webLocation(const QUrl& link, const DeepLinkLogSink& log) {
    QStringList segments;
    // Split before decoding, so an escaped "/" stays inside its segment.
    for (const QString& s : link.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(s.toUtf8()));
    if (segments.isEmpty()) return QStringLiteral("/");
    const QString first = segments[0];
    const bool hasSecond = segments.size() >= 2;
    if (first == QLatin1String("game"))
        return hasSecond ? QStringLiteral("/spectator/") + enc(segments[1]) : QStringLiteral("/");
    if (first == QLatin1String("puzzle")) return puzzleLocation(segments, link);
    if (first == QLatin1String("book"))
        return hasSecond ? QStringLiteral("/book/xiangqi/") + enc(segments[1]) : QStringLiteral("/book/xiangqi/opening");
    if (first == QLatin1String("collection")) {
        if (!hasSecond) return QStringLiteral("/book/xiangqi/opening");
        return QStringLiteral("/book/xiangqi/collections/") + enc(segments[1]) + QStringLiteral("?title=") +
               enc(queryItem(link, QStringLiteral("title")).value_or(QString()));
    }
    if (first == QLatin1String("live") || first == QLatin1String("live-tv")) return QStringLiteral("/live-tv");
    if (first == QLatin1String("leaderboard")) return QStringLiteral("/leaderboard");
    if (first == QLatin1String("history")) return QStringLiteral("/history");
    if (first == QLatin1String("ai") || first == QLatin1String("train"))
        return QStringLiteral("/ai-opponent-selection?game=xiangqi");
    if (first == QLatin1String("offline")) return QStringLiteral("/offline/xiangqi");
    if (first == QLatin1String("analytic") || first == QLatin1String("analysis")) {
        if (const auto fen = queryItem(link, QStringLiteral("fen")))
            return QStringLiteral("/analytic/xiangqi?fen=") + enc(*fen);
        return QStringLiteral("/analytic/xiangqi");
    }
    if (first == QLatin1String("login")) return QStringLiteral("/login");
    if (log) log(QStringLiteral("info"), QStringLiteral("unknown_path"), QJsonObject{{"path", first}});
    return std::nullopt;
}

QString appSchemeLocation(const QUrl& link) {
    const QString key = link.host(QUrl::FullyDecoded) + link.path(QUrl::FullyDecoded);
    if (key.isEmpty() || key == QLatin1String("open")) return QStringLiteral("/");
    if (key == QLatin1String("game")) {
        const auto id = queryItem(link, QStringLiteral("id"));
        return id ? QStringLiteral("/spectator/") + enc(*id) : QStringLiteral("/");
    }
    if (key == QLatin1String("puzzle")) {
        const auto id = queryItem(link, QStringLiteral("id"));
        return id ? QStringLiteral("/xiangqi/puzzle-play?puzzleId=") + enc(*id) : QStringLiteral("/");
    }
    if (key == QLatin1String("live")) return QStringLiteral("/live-tv");
    return QStringLiteral("/");
}

}  // namespace

DeepLinkConfig DeepLinkConfig::fromEnvironment() {
    DeepLinkConfig config;
    const QByteArray host = qgetenv("PELVARO_WEB_HOST");
    if (!host.isEmpty()) config.webHost = QString::fromUtf8(host).toLower();
    return config;
}

// The link's scheme and host are lower-cased before the comparison but the config's are not, so a
// config filled in by hand needs lower-case values.
std::optional<QString> resolveDeepLink(const QUrl& link, const DeepLinkConfig& config, const DeepLinkLogSink& log) {
    const QString scheme = link.scheme().toLower();
    if (scheme == config.scheme) return appSchemeLocation(link);
    const QString host = link.host().toLower();
    if ((scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
        (host == config.webHost || host == QStringLiteral("www.") + config.webHost))
        return webLocation(link, log);
    if (log) log(QStringLiteral("warn"), QStringLiteral("unknown_scheme"), QJsonObject{{"scheme", link.scheme()}});
    return std::nullopt;
}

QString nearestExistingLocation(const QString& location) {
    const int q = location.indexOf(QLatin1Char('?'));
    const QString path = q >= 0 ? location.left(q) : location;
    // Tested before the route table, so this mapping wins whatever the table holds.
    if (path == QLatin1String("/live-tv")) return QStringLiteral("/?homeTab=1&communityTab=2");
    if (matchRoute(path)) return location;
    // Drop trailing segments until a screen exists; the home screen at worst.
    QString parent = path;
    // For /a/b/c this tries /a/b, then /a, then "/", and ends there because "/" has length 1. A
    // parent is returned without the query, which belonged to the screen that was not found.
    while (parent.size() > 1) {
        const int slash = parent.lastIndexOf(QLatin1Char('/'));
        parent = slash <= 0 ? QStringLiteral("/") : parent.left(slash);
        if (matchRoute(parent)) return parent;
    }
    return QStringLiteral("/");
}

}  // namespace pelvaro
