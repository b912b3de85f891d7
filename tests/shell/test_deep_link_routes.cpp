/*
 * Checks how a link, in the app's own scheme or on its web site, becomes a location inside the
 * app. resolveDeepLink yields a location or nothing and reports refused links through a callback;
 * navigationStateFor then parses the location, and nearestExistingLocation finds a fallback for
 * one without a screen. Text taken from a link has to be escaped again in the location, which
 * several rows probe.
 */
#include <QtTest>

#include "shell/deep_link_routes.h"
#include "shell/route_table.h"

using namespace pelvaro;

namespace {
// The links below write its spaces as %20, and its slashes bare in a path or as %2F in a query.
const char* kFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
}

class DeepLinkRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void linksMapToLocations_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("location");  // "-" for none
        QTest::addColumn<QString>("logged");    // event logged, or ""
        const QString site = "https://pelvaro.app";
        // The app's own scheme.
        QTest::newRow("open") << "pelvaro://open" << "/" << "";
        QTest::newRow("empty key") << "pelvaro:" << "/" << "";
        QTest::newRow("game with id") << "pelvaro://game?id=r42" << "/spectator/r42" << "";
        QTest::newRow("game without id") << "pelvaro://game" << "/" << "";
        QTest::newRow("puzzle with id") << "pelvaro://puzzle?id=p7" << "/xiangqi/puzzle-play?puzzleId=p7" << "";
        QTest::newRow("puzzle without id") << "pelvaro://puzzle" << "/" << "";
        QTest::newRow("live") << "pelvaro://live" << "/live-tv" << "";
        QTest::newRow("other key") << "pelvaro://whatever/else" << "/" << "";
        // The id decodes to p7&autoMatch=true. Written out bare, it would give the puzzle screen a
        // second parameter, so & and = have to be escaped again.
        QTest::newRow("id cannot add parameters") << "pelvaro://puzzle?id=p7%26autoMatch%3Dtrue"
                                                  << "/xiangqi/puzzle-play?puzzleId=p7%26autoMatch%3Dtrue" << "";
        // The web site.
        QTest::newRow("root") << site << "/" << "";
        QTest::newRow("root slash www") << "https://www.pelvaro.app/" << "/" << "";
        QTest::newRow("game room") << site + "/game/room1" << "/spectator/room1" << "";
        QTest::newRow("game alone") << site + "/game" << "/" << "";
        // %3F and %26 stand for ? and &; left decoded, the room would shrink to a and the rest
        // would turn into a query.
        QTest::newRow("game room is one segment") << site + "/game/a%3Fb%26c" << "/spectator/a%3Fb%26c" << "";
        QTest::newRow("puzzle short id") << site + "/puzzle/abc123" << "/xiangqi/puzzle-play?puzzleId=abc123" << "";
        QTest::newRow("puzzle 15 chars") << site + "/puzzle/123456789012345"
                                         << "/xiangqi/puzzle-play?puzzleId=123456789012345" << "";
        // Length decides: 15 characters still count as a puzzle id, while 16 are taken as a
        // position for the create-board screen.
        QTest::newRow("puzzle 16 chars is a fen") << site + "/puzzle/1234567890123456"
                                                  << "/create-board/xiangqi?fen=1234567890123456&mode=puzzle" << "";
        // The bare slashes split the position into ten path segments after puzzle, which have to
        // be joined again before the whole is escaped as one value.
        QTest::newRow("puzzle fen ranks")
            << site + "/puzzle/" + QString(kFen).replace(" ", "%20")
            << "/create-board/xiangqi?fen=" + encodeLocationComponent(kFen) + "&mode=puzzle" << "";
        QTest::newRow("puzzle alone with id") << site + "/puzzle?id=q1" << "/xiangqi/puzzle-play?puzzleId=q1" << "";
        QTest::newRow("puzzle alone") << site + "/puzzle" << "/" << "";
        QTest::newRow("book") << site + "/book/endgame" << "/book/xiangqi/endgame" << "";
        QTest::newRow("book alone") << site + "/book" << "/book/xiangqi/opening" << "";
        QTest::newRow("collection title") << site + "/collection/7?title=C%E1%BB%9D%20t%C6%B0%E1%BB%9Bng"
                                          << "/book/xiangqi/collections/7?title=C%E1%BB%9D%20t%C6%B0%E1%BB%9Bng" << "";
        QTest::newRow("collection no title") << site + "/collection/7" << "/book/xiangqi/collections/7?title=" << "";
        QTest::newRow("collection alone") << site + "/collection" << "/book/xiangqi/opening" << "";
        QTest::newRow("live web") << site + "/live" << "/live-tv" << "";
        QTest::newRow("live-tv web") << site + "/live-tv" << "/live-tv" << "";
        QTest::newRow("leaderboard") << site + "/leaderboard" << "/leaderboard" << "";
        QTest::newRow("history") << site + "/history" << "/history" << "";
        QTest::newRow("ai") << site + "/ai" << "/ai-opponent-selection?game=xiangqi" << "";
        QTest::newRow("train") << "http://pelvaro.app/train" << "/ai-opponent-selection?game=xiangqi" << "";
        QTest::newRow("offline") << site + "/offline" << "/offline/xiangqi" << "";
        QTest::newRow("analysis fen") << site + "/analysis?fen=" + QString(kFen).replace(" ", "%20").replace("/", "%2F")
                                      << "/analytic/xiangqi?fen=" + encodeLocationComponent(kFen) << "";
        QTest::newRow("analytic alone") << site + "/analytic" << "/analytic/xiangqi" << "";
        QTest::newRow("login") << site + "/login" << "/login" << "";
        // An unknown path on the site gives no location and is logged, whereas an unknown key in
        // the app's own scheme quietly opens the root.
        QTest::newRow("unknown path") << site + "/shop" << "-" << "unknown_path";
        // A foreign host is logged under the same event as a foreign scheme, even though http
        // itself is accepted for the site.
        QTest::newRow("other host") << "http://example.com/game/1" << "-" << "unknown_scheme";
        QTest::newRow("other scheme") << "ftp://pelvaro.app/game/1" << "-" << "unknown_scheme";
    }
    void linksMapToLocations() {
        QFETCH(QString, link);
        QFETCH(QString, location);
        QFETCH(QString, logged);
        QStringList events;
        QJsonObject lastMeta;
        const auto got = resolveDeepLink(QUrl(link), DeepLinkConfig{}, [&](const QString&, const QString& e, const QJsonObject& m) {
            events << e;
            lastMeta = m;
        });
        QCOMPARE(got.value_or("-"), location);
        // An empty string means that nothing was logged. Joining also catches repeats, since two
        // events would read as a,b and match no row.
        QCOMPARE(events.join(","), logged);
        if (logged == "unknown_scheme") QVERIFY(lastMeta.contains("scheme"));
        if (logged == "unknown_path") QCOMPARE(lastMeta.value("path").toString(), QString("shop"));
        // Every location a link yields parses back without extra parameters.
        if (got && *got != "/live-tv") QVERIFY2(navigationStateFor(*got), qPrintable(*got));
    }

    // A space is %20 in the link, is escaped again in the location and is decoded by queryValue.
    // Escaping it twice would leave a literal %20 in the result.
    void fenSurvivesTheRoundTrip() {
        const auto location = resolveDeepLink(QUrl("https://pelvaro.app/puzzle/" + QString(kFen).replace(" ", "%20")));
        const auto state = navigationStateFor(*location);
        QCOMPARE(state->queryValue("fen").value_or(""), QString(kFen));
        QCOMPARE(state->queryValue("mode").value_or(""), QString("puzzle"));
    }

    void nearestExistingScreen_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("nearest");
        QTest::newRow("live tv goes to the live games tab") << "/live-tv" << "/?homeTab=1&communityTab=2";
        QTest::newRow("existing kept") << "/leaderboard?x=1" << "/leaderboard?x=1";
        // The result is the longest leading part that has a screen: neither /history/extra/more
        // nor /history/extra has one, but /history does.
        QTest::newRow("deeper path") << "/history/extra/more" << "/history";
        QTest::newRow("nothing near") << "/nowhere/at/all" << "/";
    }
    void nearestExistingScreen() {
        QFETCH(QString, location);
        QTEST(nearestExistingLocation(location), "nearest");
    }

    void webHostIsASetting() {
        // The capital E checks that case is ignored: QUrl lowercases the host of a link, so a
        // setting compared as typed would not match.
        qputenv("PELVARO_WEB_HOST", "Example.org");
        const DeepLinkConfig config = DeepLinkConfig::fromEnvironment();
        qunsetenv("PELVARO_WEB_HOST");
        QCOMPARE(resolveDeepLink(QUrl("https://www.example.org/history"), config).value_or("-"), QString("/history"));
        // The setting replaces the default host instead of adding to it.
        QVERIFY(!resolveDeepLink(QUrl("https://pelvaro.app/history"), config));
    }
};

QTEST_GUILESS_MAIN(DeepLinkRoutesTest)
#include "test_deep_link_routes.moc"
