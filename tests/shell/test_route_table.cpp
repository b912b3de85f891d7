/*
 * Checks how a location string becomes typed screen arguments. navigationStateFor matches the path
 * against the route table and returns a state, or nothing for an unknown path; functions such as
 * onlineGameArgs and analyticArgs then read that state's path parameters, query and optional extra
 * value. The tests pin the defaults, which source wins when two give the same value, and what
 * happens to values of the wrong kind. Two further tests cover the text helpers: repairUtf16, and
 * buildLocation, whose result is parsed again to prove the round trip.
 */
#include <QtTest>

#include "shell/route_table.h"

using namespace pelvaro;

class RouteTableTest : public QObject {
    Q_OBJECT
private slots:
    // Thirty rows cover 29 routes: "collections" and "three segments" reach the same screen
    // through the same pattern, with a different category. A new route needs a row here and a new
    // count in the size test below.
    void everyPatternMatchesItsExample_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("params");  // "name=value;..." of path parameters
        QTest::newRow("splash") << "/splash" << "SplashScreen" << "";
        QTest::newRow("onboarding") << "/onboarding" << "OnboardingScreen" << "";
        QTest::newRow("home") << "/" << "HomeScreen" << "";
        QTest::newRow("settings") << "/settings" << "SettingsScreen" << "";
        QTest::newRow("login") << "/login" << "LoginScreen" << "";
        QTest::newRow("notice demo") << "/notice-demo" << "NoticeDemoPage" << "";
        QTest::newRow("theme demo") << "/theme-demo" << "ThemeDemoPage" << "";
        QTest::newRow("create play") << "/create-play/xiangqi?fen=x&ai_red=true" << "XiangqiCreatePlayPage" << "";
        QTest::newRow("analytic") << "/analytic/xiangqi?fen=x" << "XiangqiAnalytic" << "";
        // The game segment alone separates this from the row above: /analytic/chess has a screen
        // of its own.
        QTest::newRow("chess score sheet") << "/analytic/chess?fen=x" << "ChessGameRecordPage" << "";
        QTest::newRow("offline") << "/offline/xiangqi?fen=x" << "OfflineXiangqi" << "";
        QTest::newRow("offline hidden") << "/offline/xiangqi-hidden" << "HiddenOffline" << "";
        QTest::newRow("create board") << "/create-board/xiangqi?fen=x&mode=puzzle" << "XiangqiCreateBoard" << "";
        QTest::newRow("ai selection") << "/ai-opponent-selection?game=xiangqi" << "AiOpponentSelectionScreen" << "";
        QTest::newRow("online") << "/online-game-v2?odId=7" << "OnlineGamePageV2" << "";
        // The parameter arrives decoded: %20 is the space and 42 is plain text, so "room%2042"
        // gives "room 42".
        QTest::newRow("spectator") << "/spectator/room%2042" << "SpectatorGameScreen" << "roomId=room 42";
        QTest::newRow("collections") << "/book/xiangqi/endgame" << "XiangqiCollectionsPage" << "category=endgame";
        // With three segments the last one is a category, even when it is the word "collections";
        // only a fourth segment, as in the next row, selects a single collection.
        QTest::newRow("three segments") << "/book/xiangqi/collections" << "XiangqiCollectionsPage"
                                        << "category=collections";
        QTest::newRow("collection games") << "/book/xiangqi/collections/7?title=T" << "XiangqiCollectionGamesPage"
                                          << "collectionId=7";
        QTest::newRow("puzzle") << "/xiangqi/puzzle-play?x=1" << "XiangqiAiPage" << "";
        QTest::newRow("analytics") << "/analytics" << "MetricsAnalysisPage" << "";
        QTest::newRow("history") << "/history" << "GameHistoryScreen" << "";
        QTest::newRow("famous") << "/famous-players" << "FamousPlayersPage" << "";
        QTest::newRow("engine") << "/engine-test" << "EngineConsolePage" << "";
        QTest::newRow("button bg") << "/button-background-test" << "ButtonBackgroundTestPage" << "";
        QTest::newRow("win video") << "/win-video-test" << "ResultVideoPreviewPage" << "";
        QTest::newRow("review") << "/review-test" << "ReviewPromptDebugPage" << "";
        QTest::newRow("board demo") << "/board-v2-demo" << "WoodBoardDemoPage" << "";
        QTest::newRow("leaderboard") << "/leaderboard" << "LeaderboardPage" << "";
        QTest::newRow("force update") << "/force-update" << "ForceUpdateScreen" << "";
    }
    void everyPatternMatchesItsExample() {
        QFETCH(QString, location);
        QFETCH(QString, screen);
        QFETCH(QString, params);
        // QVERIFY2 returns from the test when there is no match, so the state is dereferenced
        // below only when it exists.
        const auto state = navigationStateFor(location);
        QVERIFY2(state, qPrintable(location));
        QString found;
        // The state carries the pattern, not the screen, so the screen is looked up in the table.
        // If no entry has the pattern, found stays empty and the comparison fails.
        for (const RouteDef& r : appRoutes())
            if (r.pattern == state->pattern) found = r.screen;
        QCOMPARE(found, screen);
        QHash<QString, QString> expected;
        // "roomId=room 42" becomes the key roomId with the value "room 42". An empty column gives
        // an empty hash, so a route that yields an unexpected parameter fails as well.
        for (const QString& pair : params.split(';', Qt::SkipEmptyParts))
            expected.insert(pair.section('=', 0, 0), pair.section('=', 1));
        QCOMPARE(state->pathParams, expected);
    }

    void tableHasTwentyNineRoutesAndUnknownPathsMatchNothing() {
        QCOMPARE(appRoutes().size(), 29);
        QVERIFY(!navigationStateFor("/live-tv"));
        // A parameter segment is required: /spectator without a room id is no match, and neither
        // is a collection path with one segment too many.
        QVERIFY(!navigationStateFor("/spectator"));
        QVERIFY(!navigationStateFor("/book/xiangqi/collections/7/extra"));
    }

    void onlineGameInputs_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("elo");
        QTest::addColumn<bool>("autoMatch");
        QTest::addColumn<QString>("reconnect");  // "-" for none
        // These are the defaults for a bare link. The qint64 casts are needed because QtTest
        // checks each value against its column's type, and a plain int would be rejected.
        QTest::newRow("no query") << "/online-game-v2" << "" << "Player" << qint64(1000) << false << "-";
        QTest::newRow("full") << "/online-game-v2?odId=u1&username=Lan&elo=1650&autoMatch=true" << "u1" << "Lan"
                              << qint64(1650) << true << "-";
        QTest::newRow("elo not a number") << "/online-game-v2?elo=abc" << "" << "Player" << qint64(1000) << false << "-";
        // A sign is accepted and the value is not clamped: -12 stays -12, while text that is no
        // number gives 1000.
        QTest::newRow("signed elo") << "/online-game-v2?elo=-12" << "" << "Player" << qint64(-12) << false << "-";
        // Only the lower-case word counts as true.
        QTest::newRow("upper-case TRUE") << "/online-game-v2?autoMatch=TRUE" << "" << "Player" << qint64(1000) << false
                                         << "-";
        // gameId serves as the reconnect id when reconnectGameId is absent; the next row shows
        // that reconnectGameId wins when both are given.
        QTest::newRow("gameId alone") << "/online-game-v2?gameId=g9" << "" << "Player" << qint64(1000) << false << "g9";
        QTest::newRow("reconnect wins") << "/online-game-v2?gameId=g9&reconnectGameId=r1" << "" << "Player"
                                        << qint64(1000) << false << "r1";
        // Encoding turns the ampersand into %26, so the text after it stays in the name. Were the
        // query decoded before it is split, autoMatch would come out true here.
        QTest::newRow("encoded name keeps its ampersand")
            << "/online-game-v2?username=" + encodeLocationComponent("a&autoMatch=true") << "" << "a&autoMatch=true"
            << qint64(1000) << false << "-";
        // A leading byte-order mark is part of the value, not a marker to drop.
        QTest::newRow("encoded name keeps a leading U+FEFF")
            << "/online-game-v2?username=" + encodeLocationComponent(QString(QChar(0xFEFF)) + "Lan") << ""
            << QString(QChar(0xFEFF)) + "Lan" << qint64(1000) << false << "-";
        // E2 82 is the start of a three-byte UTF-8 sequence. The expected text comes from
        // QString::fromUtf8, so the parser has to treat the broken end exactly as Qt does.
        QTest::newRow("a cut-short sequence is a replacement character")
            << "/online-game-v2?username=Lan%E2%82" << "" << QString::fromUtf8("Lan\xE2\x82") << qint64(1000) << false
            << "-";
    }
    void onlineGameInputs() {
        QFETCH(QString, location);
        const auto state = navigationStateFor(location);
        QVERIFY(state);
        const OnlineGameArgs a = onlineGameArgs(*state);
        QTEST(a.odId, "id");
        QTEST(a.username, "name");
        QTEST(a.elo, "elo");
        QTEST(a.autoMatch, "autoMatch");
        // Fetched by hand rather than through QTEST because the field is optional: value_or maps
        // an absent id to the "-" used in the rows.
        QFETCH(QString, reconnect);
        QCOMPARE(a.reconnectGameId.value_or("-"), reconnect);
        QVERIFY(!a.gameType && !a.baseTimeMs && !a.roomId);
        QVERIFY(!a.snapshot.isValid());
    }

    void onlineGameIgnoresForeignExtra() {
        // The extra map holds nothing that belongs to a game, so the snapshot stays invalid while
        // the query is still read in full.
        const auto state = navigationStateFor("/online-game-v2?timeMode=2&baseTimeMs=600000", QVariantMap{{"a", 1}});
        const OnlineGameArgs a = onlineGameArgs(*state);
        QCOMPARE(a.timeMode.value_or(-1), 2);
        QCOMPARE(a.baseTimeMs.value_or(-1), 600000);
        QVERIFY(!a.snapshot.isValid());
    }

    void createPlayTimes() {
        auto a = createPlayArgs(*navigationStateFor("/create-play/xiangqi?red_time=2.5&ai_black=true"));
        QCOMPARE(a.redTime, 2.5);
        QCOMPARE(a.blackTime, 5.0);
        QVERIFY(!a.aiRed && a.aiBlack);
        // Text that is no number falls back to 5.0, as a missing time does, but a negative number
        // is passed on unchanged.
        a = createPlayArgs(*navigationStateFor("/create-play/xiangqi?red_time=x&black_time=-3"));
        QCOMPARE(a.redTime, 5.0);
        QCOMPARE(a.blackTime, -3.0);
    }

    void collectionIdFallsBackToZero() {
        // The path matches whatever the segment holds; the conversion to a number happens only
        // when the arguments are read, and "abc" then gives 0.
        QCOMPARE(collectionGamesArgs(*navigationStateFor("/book/xiangqi/collections/abc")).collectionId, 0);
        // %E1%BB%9D holds the three UTF-8 bytes of one letter, so the title must be decoded as
        // UTF-8 and not byte by byte.
        const auto a = collectionGamesArgs(*navigationStateFor("/book/xiangqi/collections/12?title=C%E1%BB%9D&cover=c"));
        QCOMPARE(a.collectionId, 12);
        QCOMPARE(a.title.value_or(""), QString::fromUtf8("Cờ"));
        QVERIFY(!a.category);
    }

    void analysisReadsQueryFirstAndDropsWrongKinds() {
        // The map mixes usable values with wrong kinds: a number for gameId, a text for flipped
        // and half a surrogate pair in a player's name. Each wrong kind is dropped on its own and
        // the remaining entries still count.
        const QVariantMap extra{{"initialFen", "map-fen"},   {"gameId", 42},       {"openingName", "Pháo đầu"},
                                {"customBookId", 7},         {"moves", QStringList{"h2e2", "b9c7"}},
                                {"gameTypeId", 3},           {"flipped", "yes"},
                                {"redPlayerName", QString(QChar(0xD800)) + "A"}};
        auto a = analyticArgs(*navigationStateFor("/analytic/xiangqi?fen=query-fen", extra));
        // Both sources give a position and the query wins; the same map without a query, further
        // down, yields "map-fen".
        QCOMPARE(a.fen.value_or(""), QString("query-fen"));
        QVERIFY(!a.gameId);  // a number where a text belongs
        QCOMPARE(a.openingName.value_or(""), QString::fromUtf8("Pháo đầu"));
        QCOMPARE(a.customBookId.value_or(-1), 7);
        // The list came from "moves" because there is no "movesUci" here. When both are present,
        // as in the third case, "movesUci" is taken.
        QCOMPARE(a.movesUci, QStringList({"h2e2", "b9c7"}));
        // Type 3 makes the game blind chess; type 2 below does not.
        QVERIFY(a.isBlindChess());
        QVERIFY(!a.flipped);
        // The lone high surrogate is replaced by U+FFFD and the letter after it is kept.
        QCOMPARE(a.redPlayerName.value_or(""), QString(QChar(0xFFFD)) + "A");

        a = analyticArgs(*navigationStateFor("/analytic/xiangqi", extra));
        QCOMPARE(a.fen.value_or(""), QString("map-fen"));
        a = analyticArgs(*navigationStateFor("/analytic/xiangqi", QVariantMap{{"gameTypeId", 2}, {"flipped", true},
                                                                             {"movesUci", QVariantList{"a0a1"}},
                                                                             {"moves", QStringList{"x"}}}));
        QVERIFY(!a.isBlindChess());
        QVERIFY(a.flipped);
        QCOMPARE(a.movesUci, QStringList({"a0a1"}));
        // The server's lines and the way back; an empty way back is none.
        const QVariantList lines{QVariantMap{{"currentId", 1}, {"moves", QVariantList{"h2e2"}}}};
        a = analyticArgs(*navigationStateFor("/analytic/xiangqi", QVariantMap{{"variations", lines}, {"fromRoute", "/history"}}));
        QCOMPARE(a.variations, lines);
        QCOMPARE(a.fromRoute, std::optional<QString>("/history"));
        // A text where the list of lines belongs gives an empty list rather than one line.
        a = analyticArgs(*navigationStateFor("/analytic/xiangqi", QVariantMap{{"variations", "x"}, {"fromRoute", ""}}));
        QVERIFY(a.variations.isEmpty());
        QVERIFY(!a.fromRoute);
        // Not a map: everything but the query is ignored.
        a = analyticArgs(*navigationStateFor("/analytic/xiangqi", QString("initialFen")));
        QVERIFY(!a.fen);
    }

    void puzzleFromLinkHasDefaults() {
        // The title in the query is not read, so the default title appears, while puzzleId is
        // taken from the same query.
        PuzzleArgs a = puzzleArgs(*navigationStateFor("/xiangqi/puzzle-play?puzzleId=p1&title=ignored"));
        QCOMPARE(a.title, QString::fromUtf8("Cờ thế"));
        QVERIFY(!a.fen && a.moves.isEmpty() && !a.bookTitle && !a.fromRoute);
        QCOMPARE(a.puzzleId.value_or(""), QString("p1"));
        a = puzzleArgs(*navigationStateFor("/xiangqi/puzzle-play",
                                           QVariantMap{{"title", "T"}, {"fen", "F"}, {"moves", QStringList{"m1"}},
                                                       {"fromRoute", "/"}}));
        QCOMPARE(a.title, QString("T"));
        QCOMPARE(a.fen.value_or(""), QString("F"));
        QCOMPARE(a.moves, QStringList{"m1"});
        QCOMPARE(a.fromRoute.value_or(""), QString("/"));
    }

    void repairUtf16_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString emoji = QString::fromUtf8("😀");
        // The first two are the halves of the emoji above, which form one character only in the
        // order high, low.
        const QChar high(0xD83D), low(0xDE00), bad(0xFFFD);
        QTest::newRow("paired emoji kept") << "a" + emoji << "a" + emoji;
        QTest::newRow("lone high at end") << QString("ab") + high << QString("ab") + bad;
        // In the wrong order neither half has a partner, so each becomes its own U+FFFD and the
        // length stays 2.
        QTest::newRow("low then high") << QString(low) + high << QString(bad) + bad;
        QTest::newRow("high then letter") << QString(high) + "x" << QString(bad) + "x";
        QTest::newRow("plain") << "Lê Văn" << "Lê Văn";
    }
    void repairUtf16() {
        QFETCH(QString, input);
        // The namespace must be spelled out: inside the class the plain name means this test slot,
        // which takes no argument.
        QTEST(pelvaro::repairUtf16(input), "expected");
    }

    void locationsAreBuiltWithValuesEncodedOnce() {
        const QString location =
            buildLocation("/online-game-v2", {{"odId", "id 1"}, {"username", "Tú&autoMatch=true"}, {"elo", "1500"}});
        // The space becomes %20, the accented letter its two bytes %C3%BA, and the & and = inside
        // the name %26 and %3D, so the only separators left are those buildLocation wrote.
        QCOMPARE(location, QString("/online-game-v2?odId=id%201&username=T%C3%BA%26autoMatch%3Dtrue&elo=1500"));
        const OnlineGameArgs a = onlineGameArgs(*navigationStateFor(location));
        QCOMPARE(a.username, QString::fromUtf8("Tú&autoMatch=true"));
        QVERIFY(!a.autoMatch);
    }
};

// No GUI application is created, so a test that needs a widget cannot go in this class.
QTEST_GUILESS_MAIN(RouteTableTest)
#include "test_route_table.moc"
