// The history records and their readers, and the page request against the
// development server over real sockets.
#include "account/history/game_history.h"
#include "devserver/history_module.h"
#include "auth_fixture.h"

#include <nlohmann/json.hpp>

using namespace pelvaro;
using namespace authtest;

namespace {

// On success page is set and both texts stay empty. On failure page is empty and kind tells which
// sort of failure it was, so tests check page first and print kind or error when it is missing.
struct Fetched {
    std::optional<HistoryPage> page;
    QString error;
    QString kind;  // "request", "format", "type" or "other"
};

// Turns a future into a plain value that a test can compare. Waiting with qWaitFor keeps the event
// loop running, whereas calling result() at once would block this thread until the future
// finished.
Fetched await(QFuture<HistoryPage> f) {
    Fetched out;
    // After 10 seconds the kind becomes "hang" and result() is not called, so a request that never
    // ends fails one test instead of blocking the whole run.
    if (!QTest::qWaitFor([&] { return f.isFinished(); }, 10000)) {
        out.kind = "hang";
        return out;
    }
    try {
        // result() rethrows an exception stored in the future, which is how a failed request
        // reaches the handlers below.
        out.page = f.result();
    } catch (const HistoryRequestError& e) {
        out.kind = "request";
        out.error = e.error.message;
    } catch (const HistoryFormatError& e) {
        out.kind = "format";
        out.error = QString::fromUtf8(e.what());
    } catch (const HistoryTypeError& e) {
        out.kind = "type";
        out.error = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        // The general handler comes last because handlers are tried in order; placed earlier, it
        // would also take any of the specific errors that derive from std::exception.
        out.kind = "other";
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

Json parse(const char* text) { return Json::parse(text); }

// A world with one user whose access token is already stored, so the tests can ask for history
// without logging in first. The refresh token is just the text "rt", not one issued by the server.
struct HistoryWorld : AuthWorld {
    QString userId;
    HistoryWorld() {
        userId = auth().addUser("mai@example.com", "secret1", "Mai");
        bool done = false;
        c->read(authTokenStoreProvider)->setTokens(auth().issueToken(userId), QStringLiteral("rt"),
                                                   [&](StorageError) { done = true; });
        // The callback writes to the local variable done, so the constructor waits for it here.
        // This also means the token is stored before the first request.
        QTRY_VERIFY(done);
    }
    UserHistoryApi& api() { return *c->read(userHistoryApiProvider); }
    QUrlQuery lastQuery() {
        const auto r = server->requestsTo("/api/users/history");
        // Calling last() on an empty list is not allowed, so an empty query is returned when
        // nothing has been asked yet.
        return r.isEmpty() ? QUrlQuery() : r.last().query;
    }
};

}  // namespace

class TestGameHistory : public QObject {
    Q_OBJECT
private slots:
    void pageReaders_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("games");
        QTest::addColumn<int>("total");
        QTest::newRow("stats total") << R"({"data": [], "stats": {"total_games_played": 42}})" << 0 << 42;
        QTest::newRow("pagination total") << R"({"data": [], "pagination": {"total": 7}})" << 0 << 7;
        // All four totals differ, so the expected 3 can only come from the top level and not from
        // the 4, 5 or 6 further in.
        QTest::newRow("top level wins") << R"({"total_games_played": 3, "stats": {"total_games_played": 4}, "pagination": {"total_games_played": 5, "total": 6}})" << 0 << 3;
        // Without a top-level total, the 4 in stats is taken before the 5 in pagination.
        QTest::newRow("stats before pagination") << R"({"stats": {"total_games_played": 4}, "pagination": {"total_games_played": 5}})" << 0 << 4;
        // The fraction is cut off, not rounded: 9.9 gives 9.
        QTest::newRow("real total truncated") << R"({"pagination": {"total": 9.9}})" << 0 << 9;
        // A reply that is a list instead of an object gives an empty page with total 0, not an
        // error.
        QTest::newRow("a list") << R"([{"game_id": 1}])" << 0 << 0;
        QTest::newRow("no data") << R"({"success": true})" << 0 << 0;
        // An empty object still counts as a game, so the page holds two.
        QTest::newRow("two games") << R"({"data": [{}, {"game_id": "b"}], "pagination": {"total": 2, "has_more": false}})" << 2 << 2;
    }
    void pageReaders() {
        QFETCH(QString, reply);
        // The text goes through Json::parse directly, so this test covers the page reader without
        // the decoding step that has its own test below.
        const HistoryPage page = HistoryPage::fromJson(Json::parse(reply.toStdString()));
        QFETCH(int, games);
        QFETCH(int, total);
        QCOMPARE(page.games.size(), qsizetype(games));
        QCOMPARE(page.totalGamesPlayed, total);
    }

    // Each row is valid JSON with one value of the wrong kind. A single bad field inside one game
    // fails the whole page; the game is not skipped.
    void wrongKindsFailThePage_data() {
        QTest::addColumn<QString>("reply");
        // The number of a move is the first element of its inner array, so a text in that place is
        // an error, while an empty inner array or a null is read as 0 in gameReaders.
        QTest::newRow("move score text") << R"({"data": [{"moves": [["x"]]}]})";
        QTest::newRow("data text") << R"({"data": "[]"})";
        QTest::newRow("game not object") << R"({"data": [3]})";
        QTest::newRow("elo change text") << R"({"data": [{"player_elo_change": "12"}]})";
        QTest::newRow("pagination limit text") << R"({"pagination": {"limit": "5"}})";
        QTest::newRow("stats not object") << R"({"stats": 4})";
        // Each row of quality has to be an array itself; a bare 3 is refused.
        QTest::newRow("quality row number") << R"({"data": [{"quality": [3]}]})";
        QTest::newRow("time type text") << R"({"data": [{"time_type_id": "blitz"}]})";
    }
    void wrongKindsFailThePage() {
        QFETCH(QString, reply);
        QVERIFY_THROWS_EXCEPTION(HistoryTypeError, HistoryPage::fromJson(Json::parse(reply.toStdString())));
    }

    void gameReaders() {
        // Opponent: missing, empty, id only as a number.
        QCOMPARE(HistoryGame::fromJson(parse("{}")).opponent.username, QString("Unknown"));
        QCOMPARE(HistoryGame::fromJson(parse("{}")).opponent.id, QString());
        // An empty opponent object differs from a missing one: the name is then an empty text, not
        // "Unknown".
        const HistoryOpponent empty = HistoryGame::fromJson(parse(R"({"opponent": {}})")).opponent;
        QCOMPARE(empty.username, QString());
        QCOMPARE(empty.id, QString());
        QVERIFY(!empty.elo && !empty.avatar && !empty.country);
        QCOMPARE(HistoryGame::fromJson(parse(R"({"opponent": {"id": 17}})")).opponent.id, QString("17"));
        // When both are present, user_id is taken before id.
        QCOMPARE(HistoryGame::fromJson(parse(R"({"opponent": {"user_id": "u1", "id": 17}})")).opponent.id, QString("u1"));
        // An opponent that is not an object is read like a missing one. This is more lenient than
        // the fields in wrongKindsFailThePage, which throw.
        QCOMPARE(HistoryGame::fromJson(parse(R"({"opponent": "bob"})")).opponent.username, QString("Unknown"));
        QCOMPARE(HistoryGame::fromJson(parse(R"({"opponent": {"elo": 1530.8}})")).opponent.elo, std::optional<int>(1530));

        // Moves: [35, uci], [], [null], 12.9 and the move count that falls back to them.
        const HistoryGame g = HistoryGame::fromJson(parse(R"({"moves": [[35, "h2e2"], [], [null], [12.9, "x"], [-40.7]]})"));
        QList<int> values;
        for (const auto& m : g.moves) values << m.value;
        // The empty move and the null move both read as 0 and keep their place, so all five
        // entries count towards moveCount. The fractions are cut: 12.9 gives 12 and -40.7 gives
        // -40.
        QCOMPARE(values, (QList<int>{35, 0, 0, 12, -40}));
        QCOMPARE(g.moveCount, 5);
        // The double braces build an object with the single key "moves", to which the loop adds 37
        // entries. With no move_count given, the count must come out as 37.
        Json many{{"moves", Json::array()}};
        for (int i = 0; i < 37; ++i) many["moves"].push_back(Json::array({i, "a0a1"}));
        QCOMPARE(HistoryGame::fromJson(many).moveCount, 37);
        // A move_count that is present wins over the length of the list, here 80 against one move.
        QCOMPARE(HistoryGame::fromJson(parse(R"({"move_count": 80, "moves": [[1]]})")).moveCount, 80);

        // Numbers truncate toward zero; texts take any value's text form.
        QCOMPARE(HistoryGame::fromJson(parse(R"({"player_elo_change": 12.7})")).eloChange, 12);
        QCOMPARE(HistoryGame::fromJson(parse(R"({"player_elo_change": -3.2})")).eloChange, -3);
        QCOMPARE(HistoryGame::fromJson(parse(R"({"game_id": 991})")).gameId, QString("991"));
        QCOMPARE(HistoryGame::fromJson(parse(R"({"opening_name": "Pháo đầu"})")).openingName, std::optional<QString>("Pháo đầu"));
        QVERIFY(!HistoryGame::fromJson(parse("{}")).openingName);
        const HistoryGame q = HistoryGame::fromJson(parse(R"({"quality": [[1, 2.5, 3], [4]]})"));
        // The rows may differ in length, and 2.5 is cut to 2 like the other numbers.
        QCOMPARE(q.quality, (QList<QList<int>>{{1, 2, 3}, {4}}));

        // Start time: a UTC instant in local time; other texts none.
        const HistoryGame t = HistoryGame::fromJson(parse(R"({"start_time": "2024-05-01T10:00:00Z"})"));
        QVERIFY(t.startTime);
        QCOMPARE(t.startTime->timeSpec(), Qt::LocalTime);
        // The comparison is made in UTC, so it holds in whatever time zone the machine runs.
        QCOMPARE(t.startTime->toUTC(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        QVERIFY(!HistoryGame::fromJson(parse(R"({"start_time": ""})")).startTime);
        QVERIFY(!HistoryGame::fromJson(parse(R"({"start_time": "yesterday"})")).startTime);
    }

    void decoding() {
        // Ill-formed UTF-8 is decoded again with U+FFFD in its place.
        const Json repaired = decodeServerJson(QByteArray("{\"name\": \"L\xFFu\"}"));
        QCOMPARE(QString::fromStdString(repaired["name"].get<std::string>()), QString("L") + QChar(0xFFFD) + "u");
        // Repairing the encoding does not repair the structure: a list that is cut off still ends
        // in a format error.
        QVERIFY_THROWS_EXCEPTION(HistoryFormatError, decodeServerJson(QByteArray("{\"data\": [1, 2")));
        // 300 opened lists with none closed must also give a format error.
        QVERIFY_THROWS_EXCEPTION(HistoryFormatError, decodeServerJson(QByteArray(300, '[')));
        // A list at the top level decodes without error; what it means for a page is left to
        // HistoryPage::fromJson.
        QCOMPARE(decodeServerJson(QByteArray("[1]")), Json::array({1}));
    }

    void requestsCarryTheClampedQuery() {
        HistoryWorld w;
        struct Case {
            int limit;
            std::optional<int> type;
            int offset;
            QString query;
        };
        // The limit is held between 1 and 200 and the offset at 0 or more: 0 becomes 1, 500
        // becomes 200 and -10 becomes 0. Without a game type the parameter is left out altogether.
        for (const Case& k : {Case{0, std::nullopt, -10, "limit=1&offset=0"}, Case{500, std::nullopt, 5, "limit=200&offset=5"},
                              Case{5, 3, 10, "limit=5&offset=10&game_type_id=3"}}) {
            const Fetched f = await(w.api().fetchHistory(k.limit, k.type, k.offset));
            QVERIFY2(f.page, qPrintable(f.kind + ": " + f.error));
            // The query is compared as text, so the order limit, offset, game_type_id is part of
            // the check.
            QCOMPARE(w.lastQuery().toString(), k.query);
        }
        const auto last = w.server->requestsTo("/api/users/history").last();
        QVERIFY(last.header("Authorization").startsWith("Bearer at_"));
    }

    void pagesComeNewestFirstAndFiltered() {
        HistoryWorld w;
        // A fixed time is passed in, so the seeded games do not depend on when the test runs.
        w.server->history().seedDemoGames(w.userId, QDateTime(QDate(2024, 5, 20), QTime(9, 0), Qt::UTC));
        const Fetched all = await(w.api().fetchHistory(5, std::nullopt, 0));
        QVERIFY(all.page);
        // The total counts all 13 seeded games although the page holds only 5.
        QCOMPARE(all.page->totalGamesPlayed, 13);
        QCOMPARE(all.page->games.size(), 5);
        // The comparison is strict, so two neighbours with equal start times would fail too. Each
        // game needs a start time, as both are dereferenced.
        for (int i = 1; i < all.page->games.size(); ++i)
            QVERIFY(*all.page->games[i - 1].startTime > *all.page->games[i].startTime);
        const Fetched hidden = await(w.api().fetchHistory(5, 3, 0));
        QVERIFY(hidden.page);
        QVERIFY(hidden.page->totalGamesPlayed > 0);
        for (const auto& g : hidden.page->games) QCOMPARE(g.gameTypeId, 3);
        const Fetched chess = await(w.api().fetchHistory(5, 1, 0));
        // The total follows the filter: of the 13 games only one is of type 1.
        QCOMPARE(chess.page->totalGamesPlayed, 1);

        // A game added later tops a page asked for afterwards.
        w.server->history().addGame(w.userId, devserver::historyGame("fresh", 2, QDateTime::currentDateTimeUtc(), "win", "white", 9,
                                                                     devserver::Json{{"user_id", "bot"}, {"username", "Bot"}},
                                                                     devserver::Json::array()));
        // The new game carries the current time, while the seeds were placed around a day in 2024,
        // so it has to come first. The page is asked for again, so an answer kept from the earlier
        // calls would fail here.
        QCOMPARE(await(w.api().fetchHistory(5)).page->games.first().gameId, QString("fresh"));
    }

    // All steps share one world and run in order, each expecting its own result, so a fault still
    // in force from one step would show up in the next.
    void failures() {
        HistoryWorld w;
        w.server->history().seedDemoGames(w.userId);
        const QString encoding = QString::fromUtf8(kHistoryEncodingMessage);

        // A body cut short.
        w.server->script("/api/users/history", Fault::malformedJson());
        Fetched f = await(w.api().fetchHistory(5));
        QCOMPARE(f.kind, QString("format"));
        // The caller gets the fixed encoding message, not the JSON parser's own text.
        QCOMPARE(f.error, encoding);

        // An opponent name in invalid UTF-8 arrives with U+FFFD and the page reads.
        w.server->history().scriptNext(devserver::HistoryModule::Script::invalidUtf8Name);
        f = await(w.api().fetchHistory(5));
        QVERIFY2(f.page, qPrintable(f.error));
        QCOMPARE(f.page->games.first().opponent.username, QString("L") + QChar(0xFFFD) + "u Bi");

        // "data" as a text fails with the type error, unchanged.
        w.server->history().scriptNext(devserver::HistoryModule::Script::dataAsText);
        f = await(w.api().fetchHistory(5));
        // The body is well-formed JSON here, so the kind must be "type" and not "format".
        QCOMPARE(f.kind, QString("type"));

        // A server error and a missing token reach the caller as request failures.
        w.server->script("/api/users/history", Fault::withStatus(500, Json{{"message", "boom"}}));
        f = await(w.api().fetchHistory(5));
        QCOMPARE(f.kind, QString("request"));
        QVERIFY2(f.error.contains("500"), qPrintable(f.error));
        bool cleared = false;
        // Clearing answers through a callback, so the test waits for it; otherwise the next
        // request could still carry the token. This step comes last because no request after it is
        // signed in.
        w.c->read(authTokenStoreProvider)->clear([&](StorageError) { cleared = true; });
        QTRY_VERIFY(cleared);
        f = await(w.api().fetchHistory(5));
        QCOMPARE(f.kind, QString("request"));
        QVERIFY2(f.error.contains("401"), qPrintable(f.error));
    }

    void pagesAreHeldUntilDiscarded() {
        HistoryWorld w;
        w.server->history().seedDemoGames(w.userId);
        // The 2 in the key is the game type and appears as game_type_id=2 in the query checked
        // below.
        const auto& entry = userHistoryPageProvider(HistoryPageKey{2, 5});
        QTRY_VERIFY(w.c->read(entry).hasValue());
        QCOMPARE(w.lastQuery().toString(), QString("limit=5&offset=5&game_type_id=2"));
        // The count is taken once the page has loaded, so the checks below see only what later
        // reads add.
        const auto asked = w.server->requestsTo("/api/users/history").size();
        QVERIFY(w.c->read(entry).hasValue());
        // The second read is answered from the held page: the number of requests has not moved.
        QCOMPARE(w.server->requestsTo("/api/users/history").size(), asked);
        QVERIFY(w.c->discard(entry));
        // After discard the next read starts over in the loading state and sends exactly one more
        // request.
        QVERIFY(w.c->read(entry).isLoading());
        QTRY_VERIFY(w.c->read(entry).hasValue());
        QCOMPARE(w.server->requestsTo("/api/users/history").size(), asked + 1);
    }
};

QTEST_MAIN(TestGameHistory)
#include "test_game_history.moc"
