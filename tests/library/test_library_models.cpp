// Readers, paging, introductions and the famous players' records.
#include "library/collections/page_state_cache.h"
#include "library/famous/famous_models.h"
#include "library/library_models.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "rules/fen_text.h"

#include <QTest>

using namespace pelvaro;

// Feeds literal JSON, text and small numbers to the library's readers and helpers and compares
// what comes back, with no window, server or file involved. Slots whose name also exists with
// "_data" run once per row of that table and fetch the row's columns by name. Expected Vietnamese
// words and messages come from one container, made the default scope before the first slot and
// withdrawn after the last. No slot changes that container or leaves anything for another, so a
// slot can be run alone or in any order.
class LibraryModelsTest : public QObject {
    Q_OBJECT
    ProviderContainer texts_;  // the default scope: its table gives the Vietnamese texts
private slots:
    // Qt Test calls this once before the first slot. Outcome words and error messages are looked
    // up through the default container, so it must be in place before a test compares them.
    void initTestCase() {
        texts_.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        setDefaultContainer(&texts_);
    }
    // The default is a bare pointer to a member of this object, so it is cleared while that member
    // still exists.
    void cleanupTestCase() { setDefaultContainer(nullptr); }
    void pagingStartsEveryPageAtItsOwnOffset() {
        // Ten games fill a page, so 23 games need three pages. 9995 games would need 1000, and the
        // expected 999 pins the upper limit.
        QCOMPARE(collectionPageCount(23), 3);
        QCOMPARE(collectionPageCount(9995), 999);
        QCOMPARE(collectionPageCount(0), 0);
        QCOMPARE(collectionOffset(1), 0);
        QCOMPARE(collectionOffset(2), 10);
        QCOMPARE(collectionOffset(3), 20);
        // The number shown is the page's offset plus the index plus one: page 2, index 0 gives 10
        // + 0 + 1 = 11, and page 3, index 2 gives 20 + 2 + 1 = 23.
        QCOMPARE(collectionGameNumber(2, 0), 11);
        QCOMPARE(collectionGameNumber(3, 2), 23);
    }

    void gameDetailMoves_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("moves");
        QTest::newRow("empty list takes full_data")
            << QByteArray(R"({"data":{"moves":[],"full_data":{"moves":["h2e2","h9g7"]}}})") << QStringList{"h2e2", "h9g7"};
        // An empty text counts as an answer and ends the search, unlike the empty list above,
        // which lets the reader go on to full_data.
        QTest::newRow("empty text gives none")
            << QByteArray(R"({"data":{"moves":"","full_data":{"moves":["h2e2"]}}})") << QStringList{};
        QTest::newRow("text split at blanks") << QByteArray(R"({"data":{"moves":"h2e2  h9g7 "}})") << QStringList{"h2e2", "h9g7"};
        QTest::newRow("blank entries dropped") << QByteArray(R"({"data":{"moves":["h2e2","","h9g7"]}})") << QStringList{"h2e2", "h9g7"};
    }
    void gameDetailMoves() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, moves);
        QCOMPARE(BookGameDetail::fromJson(Json::parse(body.toStdString())).moves, moves);
    }

    void strictReadersFailTheWholeReply() {
        // An id sent as text, a move sent as a number and categories that are no list each throw.
        // One bad entry costs the whole reply, so no half-read page is shown.
        QVERIFY_THROWS_EXCEPTION(LibraryReadError, CollectionGamesPageData::fromJson(Json::parse(R"({"data":{"games":[{"id":"7"}]}})")));
        QVERIFY_THROWS_EXCEPTION(LibraryReadError, BookGameDetail::fromJson(Json::parse(R"({"data":{"moves":[1]}})")));
        QVERIFY_THROWS_EXCEPTION(LibraryReadError, readLibraryCategories(Json::parse(R"({"success":true,"data":{}})")));
        // Missing fields and fractions are still accepted: 12.7 is cut to 12, and without a total
        // in the reply the three entries are counted.
        const auto page = CollectionGamesPageData::fromJson(Json::parse(R"({"data":{"games":[{"id":12.7},{},{}]}})"));
        QCOMPARE(page.total, 3);
        QCOMPARE(page.games.first().id, 12);
        // The null comment is dropped and the number 4 becomes the text "4", which leaves two of
        // the three.
        const auto detail = BookGameDetail::fromJson(Json::parse(R"({"data":{"comments":{"1":"a","2":null,"3":4}}})"));
        QCOMPARE(detail.comments.size(), 2);
        QCOMPARE(detail.comments.value("3"), QString("4"));
    }

    void bodiesWithBadBytesAreRepairedOrFailWithTheEncodingText() {
        // The byte e9 alone is not valid UTF-8. It is replaced by U+FFFD, whose UTF-8 bytes are ef
        // bf bd, and the rest of the title survives.
        const QByteArray repaired("{\"data\":{\"title\":\"caf\xe9\"}}");
        QCOMPARE(BookGameDetail::fromJson(decodeLibraryBody(repaired)).title, QString::fromUtf8("caf\xef\xbf\xbd"));
        try {
            // Replacing the bad byte cannot complete this cut-off object, so the decoder has to
            // give up with its own error type.
            decodeLibraryBody(QByteArray("{\"data\": \xff"));
            QFAIL("no failure");
        } catch (const LibraryFormatError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString("Lỗi xử lý dữ liệu từ server (encoding). Vui lòng thử lại sau."));
        }
    }

    void introductionFollowsTheLanguageAndItsFallbacks() {
        // The text has no Vietnamese section, so "vi" gets the English one, which ends where the
        // next "##" heading starts.
        const QString readme = "## English Introduction\n* **Source:** Club\nLine one\n## Other\nx";
        QCOMPARE(selectIntroduction(readme, QString("vi")), QString("* **Source:** Club\nLine one"));
        // With no section to fall back on for "zh", the whole text comes back, heading included.
        QCOMPARE(selectIntroduction("## Vietnamese Introduction\nXin chào\n", QString("zh")),
                 QString("## Vietnamese Introduction\nXin chào\n"));
        QVERIFY(!introductionSection("## English Introduction", "## English Introduction"));
        // Five lines give four rows because the blank one makes none. Indentation is what turns a
        // bullet into a sub-bullet.
        const auto rows = introductionRows("* **Tác giả:** An\n    * sub\n* top\n\nplain");
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].label, QString("Tác giả"));
        QCOMPARE(rows[1].kind, IntroductionRow::Kind::subBullet);
        QCOMPARE(rows[2].text, QString("top"));
    }

    void languagesAndFen() {
        QCOMPARE(normalizeLibraryLang(QString("EN")), std::optional<QString>("en"));
        QVERIFY(!normalizeLibraryLang(QString("fr")));
        // Outer blanks are trimmed and a bare board gets the missing fields. A text that already
        // has them keeps its own counters, here 3 and 7.
        QCOMPARE(completeFenSuffix("  rnbakabnr/9/9/9/9/9/9/9/9/RNBAKABNR "), QString("rnbakabnr/9/9/9/9/9/9/9/9/RNBAKABNR w - - 0 1"));
        QCOMPARE(completeFenSuffix(" 9/9 b - - 3 7 "), QString("9/9 b - - 3 7"));
    }

    void cacheKeySortsItsParameters() {
        PageStateCache cache;
        PageStateEntry a;
        a.routeKey = "/book/xiangqi/collection/7";
        a.params = {{"page", 2}, {"lang", "vi"}, {"collectionId", 7}};
        a.scrollOffset = 10;
        cache.put(a);
        a.scrollOffset = 20;
        // The second put has the same route and parameters, so it replaces the first entry: the
        // size stays 1 and the later offset, 20, is found.
        cache.put(a);
        QCOMPARE(cache.size(), 1);
        QCOMPARE(a.cacheKey(), QString(R"(/book/xiangqi/collection/7|{"collectionId":7,"lang":"vi","page":2})"));
        QCOMPARE(cache.lookup(a.routeKey, {{"collectionId", 7}, {"page", 2}, {"lang", "vi"}})->scrollOffset, 20.0);
        QVERIFY(!cache.lookup(a.routeKey, {{"collectionId", 7}, {"page", 3}, {"lang", "vi"}}));
    }

    void famousOutcomeTakesThePlayersSide_data() {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("white");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lost with white") << "0-1" << "white" << "" << "Thua";
        QTest::newRow("won with black") << "0-1" << "B" << "" << "Thắng";
        // No colour is given here, so the side is found by comparing White's name with the
        // player's, "An".
        QTest::newRow("side from the name") << "1-0" << "" << "An" << "Thắng";
        QTest::newRow("side unknown shows the score") << "0-1" << "" << "Other" << "0-1";
        QTest::newRow("draw") << "1/2-1/2" << "" << "" << "Hòa";
    }
    void famousOutcomeTakesThePlayersSide() {
        QFETCH(QString, result);
        QFETCH(QString, color);
        QFETCH(QString, white);
        QFETCH(QString, expected);
        FamousGame g;
        g.resultText = result;
        // An empty column leaves the optional unset, which stands for a field the record lacks
        // rather than one that is present and empty.
        if (!color.isEmpty()) g.playerColor = color;
        if (!white.isEmpty()) g.white = white;
        QCOMPARE(famousOutcomeFor(g, "An").text, expected);
    }

    // A player's counts: fractions cut, a mistyped or out-of-range value
    // refuses the record (the page then leaves it out), a missing one reads 0.
    void famousPlayerNumbers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");  // "games|elo" or "refused"
        QTest::newRow("whole") << QByteArray(R"({"total_games": 12, "elo": 2400})") << "12|2400";
        QTest::newRow("fraction cut") << QByteArray(R"({"game_count": 12.9, "elo": 2400.5})") << "12|2400";
        QTest::newRow("missing") << QByteArray(R"({"player": "An"})") << "0|none";
        QTest::newRow("text") << QByteArray(R"({"total_games": "12"})") << "refused";
        // The value is a valid JSON number but far beyond a 64-bit integer, so it must be refused
        // before it is converted.
        QTest::newRow("out of range") << QByteArray(R"({"total_games": 1e308})") << "refused";
    }
    void famousPlayerNumbers() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QString got;
        try {
            const auto p = FamousPlayer::fromJson(Json::parse(json.toStdString()));
            got = QString::number(p.totalGames) + "|" + (p.rating ? QString::number(*p.rating) : QString("none"));
        } catch (const std::runtime_error&) {
            got = "refused";
        }
        QCOMPARE(got, expected);
    }

    void famousPagesAreTolerantPerItemAndStrictPerPage() {
        // Only {"player":"An"} can be read. The number, the null and the mistyped elo are left
        // out, yet the total still counts all four entries.
        const auto page = FamousPlayersPageData::fromResponse(Json::parse(R"({"data":{"players":[1,null,{"player":"An"},{"elo":"x"}]}})"));
        QCOMPARE(page.players.size(), 1);
        QCOMPARE(page.total, 4);
        QVERIFY_THROWS_EXCEPTION(std::exception, FamousPlayersPageData::fromResponse(Json::parse(R"({"data":{"players":"x"}})")));
        QCOMPARE(FamousGamesPageData::fromResponse(Json::parse(R"([1,2])")).total, 0);
        // An empty list still has one page here, while collectionPageCount(0) is 0. 25000 at ten a
        // page would be 2500 and is held at 999.
        QCOMPARE(famousPageCount(0, 10), 1);
        QCOMPARE(famousPageCount(25000, 10), 999);
        QCOMPARE(famousPagingText(1, 1, 0, "kỳ thủ"), QString("Trang 1 / 1  ·  0 kỳ thủ"));
        // Bare numbers such as "1." are dropped, while "1..." and "3.Bb5" stay as they stand. The
        // result "1-0" ends the reading, so "a3" is not taken.
        QCOMPARE(*sanMovesFromText("1. e4 e5\n2. Nf3 1... Nc6 3.Bb5 1-0 a3"), (QStringList{"e4", "e5", "Nf3", "1...", "Nc6", "3.Bb5"}));
    }
};

QTEST_GUILESS_MAIN(LibraryModelsTest)
#include "test_library_models.moc"
