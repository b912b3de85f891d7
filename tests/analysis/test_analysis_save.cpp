// The analysis page's save against the development server's personal records
// over real sockets, with the library's own sheet installed: overwriting a
// recorded game, rewriting an entry's lines, filing by reference, making a
// recorded game for a position without a source of its own (and deleting it
// when the filing is refused), failures, one save at a time, a page closed
// before the reply; screenshots of the save sheet.
#include "analysis/page/analysis_save.h"
#include "analysis/page/xiangqi_analytic.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/analysis_module.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/records_module.h"
#include "fake_key_stores.h"
#include "library/records/custom_book_repository.h"
#include "library/records/records_pages.h"
#include "screen_check.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"
#include "shell/popups/modal_layer.h"
#include "shell/router.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using devserver::DevServer;
using devserver::Fault;
using devserver::Json;

namespace {

// Six plies serve both as the main line given to pages and as the moves of the seeded game
// "finished-1", so stored moves can be compared with one list.
const QStringList kGame{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7"};

// One complete app against its own server, built anew for each test. Members are destroyed in
// reverse order, so the container goes before the server it talks to and the directory its local
// store uses.
struct World {
    QTemporaryDir dir;
    DevServer server;
    std::unique_ptr<ProviderContainer> c;
    std::shared_ptr<AppRouter> router;
    QString userId;

    explicit World(const QString& lang = "vi", bool dark = false, QSize size = {1280, 720}) {
        // Port 0 asks the system for a free port, so the address can be read only once the server
        // listens.
        server.listen(0);
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        // Overrides are handed over at construction, before any provider is read. The local store
        // lives in the temporary directory and the key store is a fake, so a run leaves the user's
        // own data alone; popup times are cut so that dialogs hold up the waits as little as
        // possible.
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
            popupTimingProvider.overrideWithValue(PopupTiming{0.01, 0.01})});
        setDefaultContainer(c.get());
        c->set(appLocalizationsProvider, &AppLocalizations::load(lang));
        c->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(size)));
        // The toggle takes no target, so it is called only when the current brightness differs
        // from the wanted one.
        if (dark != c->read(themeControllerProvider)->colors().isDark()) c->read(themeControllerProvider)->toggleBrightness();
        userId = server.auth().addUser("an@example.com", "secret1", "An");
        bool stored = false;
        // Storing the tokens ends in a callback. The wait keeps pages from opening, and sending
        // requests as this user, before the tokens are in place.
        c->read(authTokenStoreProvider)->setTokens(server.auth().issueToken(userId), QStringLiteral("rt"),
                                                   [&](StorageError) { stored = true; });
        QTRY_VERIFY(stored);
        router = c->read(routerProvider);
        attachContainer(router->navigator(), *c);
        // A bare label stands in for the home page: it gives the router somewhere to start, and
        // going back to "/" later is how a test closes the analysis page.
        router->setBuilder("/", [](const NavigationState&) -> QWidget* { return new QLabel("home"); });
        installAnalysisPages(*router, *c);
        // Installs the library's sheet, the one a save opens when the page has no target to
        // overwrite.
        installPersonalRecords(*c);
        router->start();
        router->go("/");
        router->navigator()->resize(size);
        router->navigator()->show();
        Json rows = Json::array();
        // Plies are numbered from 1 while the list counts from 0, hence i + 1.
        for (int i = 0; i < kGame.size(); ++i) rows.push_back(Json{{"ply", i + 1}, {"move_uci", kGame[i].toStdString()}});
        server.analysis().addGame(Json{{"game_id", "finished-1"}, {"game_type_id", 2}, {"moves", rows}});
    }
    // This body runs before the members are destroyed, so popups and pages are deleted while the
    // container and server still exist. Popup layers go first, then the pages one at a time, and
    // the default container is cleared last so that nothing global points at a dead one.
    ~World() {
        for (auto* layer : router->navigator()->window()->findChildren<ModalLayer*>()) delete layer;
        router->navigator()->hide();
        while (router->navigator()->count()) delete router->navigator()->widget(0);
        setDefaultContainer(nullptr);
    }

    // Opens a route and returns the page it made, or null if none appeared within two seconds,
    // which callers check. Earlier pages can still be in the navigator, so the pages present
    // before the push are noted and the new one is whichever is not among them.
    XiangqiAnalytic* open(QVariantMap extra, const QString& location = "/analytic/xiangqi") {
        auto* nav = router->navigator();
        const auto before = nav->findChildren<XiangqiAnalytic*>();
        router->push(location, extra);
        XiangqiAnalytic* page = nullptr;
        (void)QTest::qWaitFor([&] {
            for (auto* p : nav->findChildren<XiangqiAnalytic*>())
                if (!before.contains(p)) page = p;
            return page != nullptr;
        }, 2000);
        // The history may arrive from the server after the page is built; a click before that
        // could save an incomplete game.
        if (page) (void)QTest::qWaitFor([&] { return page->session().historyReady(); }, 2000);
        return page;
    }
    // A branch after the second move, its name dialog answered.
    void addBranch(XiangqiAnalytic* page, const QString& uci = "c3c4", int row = 1) {
        // The last added branch may still be selected, so main is chosen first; each branch made
        // here therefore hangs from main. A move played on row r that differs from the main line
        // starts a branch at r + 1: row 1 gives index 2, row 3 gives index 4.
        page->session().selectVariation("main");
        page->session().selectRow(row);
        QVERIFY(page->session().playUci(uci));
        QTRY_VERIFY(page->renameDialog());
        QTest::mouseClick(page->renameDialog()->findChild<QPushButton*>("renameBranchOk"), Qt::LeftButton);
        // The dialog has to be gone before the helper returns, or the next click would meet a page
        // still under it.
        QTRY_VERIFY(!page->renameDialog());
    }
    // Keeps only requests to the personal records, so history or sign-in traffic does not disturb
    // the counts. The log grows until cleared, and tests clear it just before the action they
    // measure.
    QList<devserver::RecordedRequest> recordsCalls() const {
        QList<devserver::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.path.startsWith("/api/custom-books")) out << r;
        return out;
    }
    // Waits up to two seconds for an open save sheet and returns null if there is none. A sheet
    // inside a layer that is already closing is skipped: it is still a child of the window, and
    // counting it would make a finished save look unfinished.
    SaveToCustomBookSheet* sheet() {
        SaveToCustomBookSheet* found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (auto* s : router->navigator()->window()->findChildren<SaveToCustomBookSheet*>())
                if (s->isVisible() && !(qobject_cast<ModalLayer*>(s->parentWidget()) &&
                                        qobject_cast<ModalLayer*>(s->parentWidget())->isClosing()))
                    found = s;
            return found != nullptr;
        }, 2000);
        return found;
    }
    // Reads the record through the app's own list and not from the server's memory, so the sheet
    // is handed a value the app loaded itself. The list loads on its own time, hence the wait; the
    // result is empty if the id has not shown up after two seconds.
    std::optional<CustomBook> bookOf(qint64 id) {
        auto books = c->read(customBookListProvider);
        books->watch();
        (void)QTest::qWaitFor([&] { return books->book(id).has_value(); }, 2000);
        return books->book(id);
    }
};

// Turns a JSON list of moves into one comparable with kGame; an element that is not a string makes
// get throw.
QStringList texts(const Json& list) {
    QStringList out;
    for (const auto& m : list) out << QString::fromStdString(m.get<std::string>());
    return out;
}

// Flattens the lines into text, one string each, so a single comparison covers ids, names,
// parents, starts, moves and their order. A branch may read "variation_1|Variation 1|main|2|c3c4".
QStringList shape(const VariationMap& lines) {
    QStringList out;
    for (const auto& l : lines)
        out << l.id + "|" + l.name + "|" + l.parentId + "|" + QString::number(l.startIndex) + "|" + l.movesUci.join(',');
    return out;
}

// Gives an empty text when there is no page or no message yet, so it can be polled while a reply
// is still on its way.
QString snackOf(XiangqiAnalytic* page) { return page && page->snackBar() ? page->snackBar()->text() : QString(); }

}  // namespace

// Tests build a fresh World, so records, request logs and made ids do not carry over; one test
// relies on this when it expects the first made game to be cg_1.
class TestAnalysisSave : public QObject {
    Q_OBJECT
private slots:
    // Registers the type under its full name with the namespace, for lookups that go by that text.
    // The test library runs this slot before the others.
    void initTestCase() { qRegisterMetaType<CustomVariation>("pelvaro::CustomVariation"); }

    // Rows give the route's data, whether a branch exists, and the expected plan. The type stays
    // blank in the overwrite rows, where it is not compared.
    void planFollowsTheSource_data() {
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<bool>("branch");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("id");
        const QVariantMap both{{"customBookId", 3}, {"customBookEntryId", 4}};
        QVariantMap studio = both;
        // All three ids are present here, which tests the order of preference: the recorded game
        // is overwritten, not the entry that refers to it.
        studio.insert("studioGameId", "cg_9");
        QTest::newRow("studio game wins over the entry") << studio << true << int(analysis::SaveKind::overwriteGame) << "" << "cg_9";
        QTest::newRow("both record ids") << both << false << int(analysis::SaveKind::overwriteEntry) << "" << "";
        // A record without an entry names no place to overwrite, and there is no game id to refer
        // to, so a new game has to be made.
        QTest::newRow("record id alone") << QVariantMap{{"customBookId", 3}} << false << int(analysis::SaveKind::fileNewGame)
                                         << "studio" << "";
        QTest::newRow("finished game unchanged") << QVariantMap{{"gameId", "g1"}} << false
                                                 << int(analysis::SaveKind::fileByReference) << "game_history" << "g1";
        QTest::newRow("library game") << QVariantMap{{"gameId", "17"}, {"sourceType", "xiangqi_book"}} << false
                                      << int(analysis::SaveKind::fileByReference) << "xiangqi_book" << "17";
        // A source word that is not recognised does not reach the plan; "book" falls back to
        // "game_history" while the id 17 is kept.
        QTest::newRow("unknown source word") << QVariantMap{{"gameId", "17"}, {"sourceType", "book"}} << false
                                             << int(analysis::SaveKind::fileByReference) << "game_history" << "17";
        // Same game as in the unchanged row, but the added branch turns filing by reference into
        // making a new game, and the id g1 is no longer used as the source.
        QTest::newRow("finished game with a branch") << QVariantMap{{"gameId", "g1"}} << true
                                                     << int(analysis::SaveKind::fileNewGame) << "studio" << "";
        QTest::newRow("position only") << QVariantMap{{"openingName", "x"}} << false << int(analysis::SaveKind::fileNewGame)
                                       << "studio" << "";
    }
    void planFollowsTheSource() {
        QFETCH(QVariantMap, extra);
        QFETCH(bool, branch);
        QFETCH(int, kind);
        QFETCH(QString, type);
        QFETCH(QString, id);
        NavigationState state;
        state.extra = extra;
        // The data passes through the route parser first, so the rows also cover how ids and
        // source words are read from it.
        const AnalyticArgs args = analyticArgs(state);
        VariationMap lines{AnalysisVariation{"main", "Nhánh chính", {}, kGame, -1, {}, {}}};
        if (branch) lines.append(AnalysisVariation{"variation_1", "Variation 1", {}, {"c3c4"}, 2, "main", {}});
        const analysis::SavePlan plan = analysis::planSave(args, lines);
        QCOMPARE(int(plan.kind), kind);
        // Only the two filing kinds carry a source type worth comparing; the source id below is
        // checked for each kind and is empty when the plan has none.
        if (kind == int(analysis::SaveKind::fileByReference) || kind == int(analysis::SaveKind::fileNewGame))
            QCOMPARE(plan.sourceType, type);
        QCOMPARE(plan.sourceId, id);
    }

    // The page knows both a recorded game and an entry that refers to it. Saving must send one PUT
    // to the game and leave the entry's notes as they were.
    void overwritesTheRecordedGameOnly() {
        World w;
        const QString gameId = w.server.records().addGame(w.userId, Json{{"title", "Ván tự ghi"}, {"moves", Json::array()}});
        const qint64 book = w.server.records().addBook(w.userId, "Khai cuộc");
        const qint64 entry = w.server.records().addEntry(book, "studio", gameId);
        // Taken as a copy, so it can be compared with the entry after the save.
        const Json before = w.server.records().entry(book, entry)->userVariations;
        XiangqiAnalytic* page = w.open({{"studioGameId", gameId}, {"customBookId", book}, {"customBookEntryId", entry},
                                        {"initialMovesUci", kGame}});
        QVERIFY(page);
        QVERIFY(page->saveButton()->property("linked").toBool());
        w.addBranch(page);
        // Cleared after the branch is made, so whatever is counted below comes from the click.
        w.server.clearRequestLog();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(snackOf(page), QString("Đã lưu đè ván cờ."));
        const auto calls = w.recordsCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].method, QString("PUT"));
        QCOMPARE(calls[0].path, "/api/custom-books/games/" + gameId);
        const Json body = calls[0].json();
        // Checks the text, since comparing parsed values would not show key order: the ten
        // characters are exactly {"moves":[ and so moves is the first key.
        QCOMPARE(QString::fromStdString(body.dump()).left(10), QString("{\"moves\":["));
        QCOMPARE(texts(body["moves"]), kGame);
        QCOMPARE(body["variations"].size(), 1u);
        const Json line = body["variations"][0];
        // Everything up to the first colon is the first key, so this fixes tag ahead of moves and
        // move_index.
        QCOMPARE(QString::fromStdString(line.dump()).section(':', 0, 0), QString("{\"tag\""));
        QVERIFY(QString::fromStdString(line["tag"].get<std::string>()).startsWith(kBranchTagPrefix));
        QCOMPARE(texts(line["moves"]), QStringList{"c3c4"});
        // The branch was played on row 1, after two plies, so it starts at index 2.
        QCOMPARE(line["move_index"].get<int>(), 2);
        QCOMPARE(w.server.records().games().value(gameId)["variations"], body["variations"]);
        QCOMPARE(w.server.records().entry(book, entry)->userVariations, before);
    }

    // An entry holds plain notes next to the coded lines. A save replaces the coded ones and must
    // keep the plain ones, in their order and ahead of the rest.
    void rewritesTheEntryLines() {
        World w;
        const qint64 book = w.server.records().addBook(w.userId, "Khai cuộc");
        const qint64 entry = w.server.records().addEntry(book, "xiangqi_book", "17");
        // Seeds four kinds at once: a plain note, an old main line, an old coded branch and a
        // plain note without moves. The two coded ones must be gone after the save, and the empty
        // note must not be lost.
        w.server.records().entry(book, entry)->userVariations = Json::array(
            {Json{{"tag", "Ghi chú"}, {"moves", Json::array({"a3a4"})}, {"move_index", 4}},
             Json{{"tag", kMainLineTag.toStdString()}, {"moves", Json::array({"b2b9"})}, {"move_index", 0}},
             Json{{"tag", (kBranchTagPrefix + R"({"id":"old","name":"Old","parentId":"main","parentMoveIndex":1})").toStdString()},
                  {"moves", Json::array({"h9h7"})},
                  {"move_index", 1}},
             Json{{"tag", "Thử"}, {"moves", Json::array()}, {"move_index", 0}}});
        XiangqiAnalytic* page =
            w.open({{"customBookId", book}, {"customBookEntryId", entry}, {"initialMovesUci", kGame}});
        QVERIFY(page);
        QVERIFY(page->saveButton()->property("linked").toBool());
        // Only the main line: the plain entries, then the main-line entry.
        w.server.clearRequestLog();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(snackOf(page), QString("Đã lưu đè ván cờ vào kỳ phổ."));
        auto calls = w.recordsCalls();
        // The save reads before it writes: the plain notes exist only on the server and have to be
        // fetched to be sent back with the new lines.
        QCOMPARE(calls.size(), 2);
        const QString path = QString("/api/custom-books/%1/entries/%2/annotations").arg(book).arg(entry);
        QCOMPARE(calls[0].method + " " + calls[0].path, "GET " + path);
        QCOMPARE(calls[1].method + " " + calls[1].path, "PUT " + path);
        Json body = calls[1].json();
        QCOMPARE(body.size(), 1u);
        // Two plain notes and one main line; the old "b2b9" main line and the branch "Old" are
        // replaced, not added to.
        QCOMPARE(body["user_variations"].size(), 3u);
        QCOMPARE(body["user_variations"][0]["tag"], Json("Ghi chú"));
        QCOMPARE(body["user_variations"][1]["tag"], Json("Thử"));
        QCOMPARE(body["user_variations"][2]["tag"], Json(kMainLineTag.toStdString()));
        QCOMPARE(texts(body["user_variations"][2]["moves"]), kGame);

        // Two lines, saved twice: still one main-line entry and one per line.
        w.addBranch(page);
        w.addBranch(page, "b2b9", 3);
        // The second round reads back the five entries the first one wrote. If coded lines were
        // appended and not replaced, the count would grow past five here.
        for (int round = 0; round < 2; ++round) {
            w.server.clearRequestLog();
            QTest::mouseClick(page->saveButton(), Qt::LeftButton);
            QTRY_COMPARE(w.recordsCalls().size(), 2);
            // The request is in the log before the page has handled the reply. Without this wait
            // the next click could fall into a running save and be ignored.
            QTRY_VERIFY(!page->session().saving());
        }
        // The log was cleared at the start of the last round, so index 1 is that round's PUT.
        body = w.recordsCalls()[1].json();
        const Json stored = w.server.records().entry(book, entry)->userVariations;
        QCOMPARE(stored, body["user_variations"]);
        // Two plain notes, one main line and two branches, in that order.
        QCOMPARE(stored.size(), 5u);
        QCOMPARE(stored[2]["tag"], Json(kMainLineTag.toStdString()));
        for (int i : {3, 4}) QVERIFY(QString::fromStdString(stored[i]["tag"].get<std::string>()).startsWith(kBranchTagPrefix));
        QCOMPARE(texts(stored[4]["moves"]), QStringList{"b2b9"});
        QCOMPARE(stored[4]["move_index"].get<int>(), 4);
    }

    // A game that already exists elsewhere is filed by its kind and id, without making a recorded
    // copy. The three pages opened here differ only in what the route says about the source.
    void filesByReference() {
        World w;
        const qint64 book = w.server.records().addBook(w.userId, "Ván đã chơi");
        // A finished online game, as the history opens it.
        XiangqiAnalytic* page = w.open({{"gameId", "finished-1"}, {"gameTypeId", qint64(2)}, {"redPlayerName", "An"},
                                        {"blackPlayerName", "Bình"}});
        QVERIFY(page);
        // With neither a recorded game nor an entry in the route there is nothing to overwrite, so
        // the click opens the sheet.
        QVERIFY(!page->saveButton()->property("linked").toBool());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        SaveToCustomBookSheet* sheet = w.sheet();
        QVERIFY(sheet);
        const auto target = w.bookOf(book);
        QVERIFY(target);
        // Calls the sheet's own save with a loaded record, in place of a click on its row.
        sheet->saveTo(*target);
        QTRY_COMPARE(w.server.records().book(book)->entries.size(), 1);
        auto e = w.server.records().book(book)->entries.first();
        QCOMPARE(e.sourceType + " " + e.sourceGameId, QString("game_history finished-1"));
        QCOMPARE(e.customRed, Json("An"));
        // Filing by reference must not leave a recorded game behind.
        QVERIFY(w.server.records().games().isEmpty());

        // A library game names its own kind.
        page = w.open({{"gameId", "17"}, {"sourceType", "xiangqi_book"}, {"moves", kGame}, {"openingName", "Pháo đầu"}});
        QVERIFY(page);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        sheet = w.sheet();
        QVERIFY(sheet);
        // The opening's name reads in the app's language, here and after a switch; the entry keeps it as given.
        auto* subtitle = sheet->findChild<QLabel*>("sheetGameTitle");
        QCOMPARE(subtitle->text(), QString("Pháo đầu"));
        // Switched while the sheet is open, so the label has to follow the change without being
        // rebuilt by the test.
        w.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        QCOMPARE(subtitle->text(), QString("Central Cannon"));
        sheet->saveTo(*target);
        QTRY_COMPARE(w.server.records().book(book)->entries.size(), 2);
        w.c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        // New entries come first in the server's list, so first() is now the library game and not
        // the finished one filed before.
        e = w.server.records().book(book)->entries.first();
        QCOMPARE(e.sourceType + " " + e.sourceGameId, QString("xiangqi_book 17"));
        // Filed while the app was in English, yet the title is the text from the route, not the
        // translated label.
        QCOMPARE(e.customTitle, Json("Pháo đầu"));

        // A record id without an entry id opens the sheet too.
        page = w.open({{"customBookId", book}, {"gameId", "finished-1"}});
        QVERIFY(page);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(w.sheet());
    }

    // A position with no source has to become a recorded game before a record can refer to it. The
    // test follows both steps, then saves again to see that the page now belongs to that game.
    void makesARecordedGameForAPositionWithABranch() {
        World w("en");
        const qint64 book = w.server.records().addBook(w.userId, "Studies");
        // Only the placement and the side are given; the saved game must hold the completed text
        // ending in " - - 0 1".
        const QString fen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";
        // The text holds spaces and slashes, so it is percent-encoded to pass through the query
        // whole.
        XiangqiAnalytic* page = w.open({{"redPlayerName", "An"}}, "/analytic/xiangqi?fen=" + QUrl::toPercentEncoding(fen));
        QVERIFY(page);
        for (const QString& m : QStringList{"h2e2", "h9g7", "h0g2"}) QVERIFY(page->session().playUci(m));
        // Row 0 is the first ply, so b9c7 becomes an alternative to h9g7 at index 1.
        w.addBranch(page, "b9c7", 0);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        SaveToCustomBookSheet* sheet = w.sheet();
        QVERIFY(sheet);
        QVERIFY(w.server.records().games().isEmpty());  // nothing is made before a record is picked
        sheet->saveTo(*w.bookOf(book));
        QTRY_COMPARE(w.server.records().book(book)->entries.size(), 1);
        QCOMPARE(w.server.records().games().size(), 1);
        // The id is chosen by the server, so it is read back here and used for the checks that
        // follow.
        const QString made = w.server.records().games().keys().first();
        const Json game = w.server.records().games().value(made);
        QCOMPARE(game["title"], Json("Custom game"));
        QCOMPARE(game["initial_fen"], Json((fen + " - - 0 1").toStdString()));
        QCOMPARE(texts(game["moves"]), (QStringList{"h2e2", "h9g7", "h0g2"}));
        QCOMPARE(game["variations"].size(), 1u);
        QCOMPARE(game["red_name"], Json("An"));
        const auto e = w.server.records().book(book)->entries.first();
        // The entry points at the made game by id under the kind "studio"; the moves themselves
        // live in the game.
        QCOMPARE(e.sourceType + " " + e.sourceGameId, "studio " + made);
        QTRY_VERIFY(page->saveButton()->property("linked").toBool());
        // The sheet may still be fading out; the helper ignores closing ones, so this passes once
        // no open sheet is left.
        QTRY_VERIFY(!w.sheet());

        // The page is linked: the next save overwrites that game.
        w.addBranch(page, "c3c4", 1);
        w.server.clearRequestLog();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(snackOf(page), QString("The game was overwritten."));
        const auto calls = w.recordsCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].method + " " + calls[0].path, "PUT /api/custom-books/games/" + made);
        // The earlier branch and the new one: the overwrite sends the full set of lines, not just
        // what changed.
        QCOMPARE(w.server.records().games().value(made)["variations"].size(), 2u);
    }

    // Making the game and filing it are two requests. When the second is refused, the first has to
    // be undone, or the server would keep a game that no record refers to.
    void aRefusedFilingDeletesTheMadeGame() {
        World w;
        const qint64 book = w.server.records().addBook(w.userId, "Khai cuộc");
        XiangqiAnalytic* page = w.open({{"openingName", "Pháo đầu"}, {"initialMovesUci", kGame}});
        QVERIFY(page);
        // Only the filing path is made to fail, so the game is still created first and there is
        // something to delete.
        w.server.script(QString("/api/custom-books/%1/entries").arg(book),
                        Fault::withStatus(500, Json{{"success", false}, {"error", "BOOM"}}));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        SaveToCustomBookSheet* sheet = w.sheet();
        QVERIFY(sheet);
        sheet->saveTo(*w.bookOf(book));
        // The server's first made game is cg_1, and a request to its own path can only come after
        // its creation.
        QTRY_VERIFY(!w.server.requestsTo("/api/custom-books/games/cg_1").isEmpty());
        const auto deleted = w.server.requestsTo("/api/custom-books/games/cg_1");
        QCOMPARE(deleted.last().method, QString("DELETE"));
        QTRY_VERIFY(w.server.records().games().isEmpty());
        QTRY_VERIFY(!sheet->saving());  // the sheet stays for another pick
        QVERIFY(!page->saveButton()->property("linked").toBool());
        // The page must not keep the deleted game's id, or its next save would try to overwrite a
        // game that no longer exists.
        QVERIFY(!page->session().args().studioGameId);
    }

    void failuresKeepTheLines() {
        World w;
        const QString gameId = w.server.records().addGame(w.userId, Json{{"title", "T"}, {"moves", Json::array()}});
        XiangqiAnalytic* page = w.open({{"studioGameId", gameId}, {"initialMovesUci", kGame}});
        QVERIFY(page);
        w.addBranch(page);
        // Taken after the branch is added and before the failing save, so any change the failure
        // makes to the lines would show.
        const QStringList lines = shape(page->session().variations());
        w.server.script("/api/custom-books/games/" + gameId, Fault::withStatus(500, Json{{"success", false}, {"error", "DB down"}}));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(snackOf(page).startsWith("Không thể lưu ván cờ: "));
        // The message must go on after the fixed words, so some reason is given to the user.
        QVERIFY(snackOf(page).size() > QString("Không thể lưu ván cờ: ").size());
        QCOMPARE(shape(page->session().variations()), lines);
        // The saving flag has to be released on failure too, otherwise later clicks would be
        // ignored and no retry would be possible.
        QVERIFY(!page->session().saving());

        // An entry whose notes cannot be read is not written.
        const qint64 book = w.server.records().addBook(w.userId, "K");
        // Entry 999 does not exist, so reading its notes fails. Writing anyway would replace notes
        // the page has never seen.
        page = w.open({{"customBookId", book}, {"customBookEntryId", 999}, {"initialMovesUci", kGame}});
        QVERIFY(page);
        w.server.clearRequestLog();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(snackOf(page).startsWith("Không thể lưu ván cờ: "));
        // The single call is the failed read; no PUT follows.
        QCOMPARE(w.recordsCalls().size(), 1);
    }

    void oneSaveAtATimeAndNothingAfterClosing() {
        World w;
        const QString gameId = w.server.records().addGame(w.userId, Json{{"title", "T"}, {"moves", Json::array()}});
        XiangqiAnalytic* page = w.open({{"studioGameId", gameId}, {"initialMovesUci", kGame}});
        QVERIFY(page);
        // Held-back replies keep the first save running while the other clicks arrive, and later
        // leave time to close the page before its answer.
        w.server.script("/api/custom-books/games/" + gameId, Fault::delayed(300), 3);
        w.server.clearRequestLog();
        for (int i = 0; i < 3; ++i) QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(page->session().saving());
        QTRY_VERIFY_WITH_TIMEOUT(!page->session().saving(), 3000);
        // Three clicks, one request: the second and third found a save running and sent nothing.
        QCOMPARE(w.recordsCalls().size(), 1);

        // Closed before the reply: nothing is shown anywhere.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // The guarded pointer turns null when the page is deleted, which a plain pointer could not
        // show.
        QPointer<XiangqiAnalytic> guard(page);
        w.router->go("/");
        QTRY_VERIFY(!guard);
        // Waits past the scripted delay, so the late reply has come in and would have shown its
        // message by now.
        QTest::qWait(500);
        // The log was not cleared in between: one request from the three clicks and one sent just
        // before closing.
        QCOMPARE(w.recordsCalls().size(), 2);
        // Searches the whole window and not the page, since the page is gone and a stray message
        // could only sit elsewhere.
        QVERIFY(w.router->navigator()->window()->findChildren<QLabel*>("analyticSnack").isEmpty());
    }

    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        // Two sizes, two brightnesses and two languages make eight pictures, each from its own
        // world because all three are set at construction.
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
            for (const bool dark : {false, true})
                for (const QString lang : {"vi", "en"}) {
                    // The check switches the variants itself: the first world is enough.
                    if (testsupport::layoutCheckSkips(
                            {lang, dark ? "dark" : "light", QString("%1x%2").arg(size.width()).arg(size.height())}))
                        continue;
                    World w(lang, dark, size);
                    w.server.records().addBook(w.userId, lang == "vi" ? "Khai cuộc" : "Openings", "#EF4444");
                    const qint64 b = w.server.records().addBook(w.userId, lang == "vi" ? "Tàn cuộc" : "Endgames", "#10B981");
                    w.server.records().addEntry(b, "xiangqi_book", "17");
                    XiangqiAnalytic* page = w.open({{"gameId", "finished-1"}, {"gameTypeId", qint64(2)},
                                                    {"openingName", "Pháo đầu"}, {"redPlayerName", "An"},
                                                    {"blackPlayerName", "Bình"}});
                    QVERIFY(page);
                    w.addBranch(page);
                    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
                    QVERIFY(w.sheet());
                    // The rows appear once the list of records has loaded; two are expected, one
                    // for each record added above.
                    QTRY_VERIFY(w.sheet()->findChildren<QPushButton*>("recordRow").size() == 2);
                    QTest::qWait(300);
                    // The two-text arg fills %1 and %2 in one step, and the sizes follow:
                    // save_sheet_dark_vi_1280x720 for example.
                    const QString name = QString("save_sheet_%1_%2_%3x%4")
                                             .arg(dark ? "dark" : "light", lang)
                                             .arg(size.width())
                                             .arg(size.height());
                    testsupport::saveScreenIfAsked(w.router->navigator()->window(), w.router->navigator()->window()->grab().toImage(), name + ".png");
                }
    }
};

// Real widgets are shown and clicked, so this needs the full application object.
QTEST_MAIN(TestAnalysisSave)
#include "test_analysis_save.moc"
