// The analysis page over its session: the layout by size, the title and the
// players line, the back action, the route as the game history opens it
// (loaded from the development server over real sockets), the name dialog of
// a new line, the covered-piece toggle, and screenshots in both themes and
// languages, wide and tall, standard and hidden-piece.
#include "analysis/page/xiangqi_analytic.h"

#include "analysis/page/engine_analysis.h"
#include "board/board_side_views.h"
#include "board/art_cache.h"
#include "board/xiangqi_board_v2.h"
#include "held_work_pool.h"
#include "core/app_analytics.h"
#include "devserver/engine_module.h"
#include "devserver/ws_module.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "shared/analysis/analysis_options_panel.h"
#include "test_env.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/analysis_module.h"
#include "devserver/dev_server.h"
#include "screen_check.h"
#include "services/network_providers.h"
#include "shared/analysis/variation_branch_sheet.h"
#include "shared/move_list/move_history_panel.h"
#include "shell/router.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using devserver::DevServer;
using devserver::Json;

namespace {

// Ten plies with Red first. Indexes count from 0 and plies from 1, so index 6 is ply 7, Red's
// h0h7, the move World marks as the blunder.
const QStringList kGame{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "h0h7", "h9h7", "b0c2", "a9a8"};

// A development server, a container and a router wired together for one test. Members are
// destroyed in reverse order: the router goes before the container, and both before the server and
// the directory that holds the local store.
struct World {
    QTemporaryDir dir;
    DevServer server;
    std::unique_ptr<ProviderContainer> c;
    std::shared_ptr<AppRouter> router;
    // Handed to AppAnalytics below, so a test can count and name the events the page reports.
    std::shared_ptr<RecordingAnalyticsBackend> events = std::make_shared<RecordingAnalyticsBackend>();

    explicit World(const QString& lang = "vi", bool dark = false, QSize size = {1280, 720}) {
        // Port 0 lets the system pick a free port, so the server must be listening before its two
        // URLs are read into the settings.
        server.listen(0);
        // The same token connectSocket() presents.
        server.ws().allowToken("tok-page");
        // Caps each engine search at 150 ms, well within the 8 seconds the tests wait for an
        // analysis to end.
        server.engine().setSearchTimeCapMs(150);
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->wsUrl = server.wsUrl();
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
            analyticsProvider.overrideWithValue(std::make_shared<AppAnalytics>(events))});
        // Registers a plain pointer to the container as the default, so the destructor has to
        // clear it before the container is destroyed.
        setDefaultContainer(c.get());
        c->set(appLocalizationsProvider, &AppLocalizations::load(lang));
        c->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(size)));
        // The controller is toggled here, not set, so the current brightness is compared first; an
        // unconditional toggle would give the wrong theme whenever the start already matched.
        if (dark != c->read(themeControllerProvider)->colors().isDark()) c->read(themeControllerProvider)->toggleBrightness();
        router = c->read(routerProvider);
        attachContainer(router->navigator(), *c);
        // A plain label serves as home, which gives the back action a page to land on.
        router->setBuilder("/", [](const NavigationState&) -> QWidget* { return new QLabel("home"); });
        installAnalysisPages(*router, *c);
        router->start();
        router->go("/");
        Json rows = Json::array();
        const char* qualities[] = {"Book Move", "Book Move", "Good", "Excellent", "Best Move",
                                   "Good", "Blunder", "Best Move", "Inaccuracy", "Mistake"};
        // The scores drop from 40 to -420 at index 6, in step with "Blunder" in the list above.
        // Both arrays are indexed by kGame's length, so a longer game needs more entries in each.
        const int scores[] = {30, 25, 40, 35, 45, 40, -420, -430, -410, -380};
        for (int i = 0; i < kGame.size(); ++i)
            rows.push_back(Json{{"ply", i + 1}, {"move_uci", kGame[i].toStdString()}, {"quality", qualities[i]},
                                {"move_score", scores[i]}});
        server.analysis().addGame(Json{{"game_id", "finished-1"}, {"game_type_id", 2}, {"moves", rows}});
        Json hidden = Json::array();
        for (const char* m : {"a3a4", "a6a5", "c3c4", "g6g5", "b2b9"}) hidden.push_back(m);
        // start_fen holds two positions in a row: the first writes the covered men as u and U, the
        // second gives the piece letters on the same squares. The moves are plain strings without
        // quality or score, unlike those of the standard game.
        server.analysis().addGame(Json{{"game_id", "hidden-1"},
                                       {"game_type_id", 3},
                                       {"start_fen", "uuuukuuuu/9/1u5u1/u1u1u1u1u/9/9/U1U1U1U1U/1U5U1/9/UUUUKUUUU w - - 0 1 "
                                                     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR"},
                                       {"moves", hidden}});
    }
    ~World() { setDefaultContainer(nullptr); }

    // The app's socket, signed in with a token the server knows.
    bool connectSocket() {
        // The outer optional tells whether an answer came at all, the inner one whether it was an
        // error. Success is therefore an outer value with an empty inner one; a timeout and a
        // refusal both return false.
        std::optional<std::optional<QString>> result;
        c->read(wsRepositoryProvider)->connect("tok-page", [&](std::optional<QString> e) { result = e; });
        return QTest::qWaitFor([&] { return result.has_value(); }, 5000) && !result->has_value();
    }

    // Pushes the route and waits up to a second for the page to be built, then up to two more for
    // its moves. Returns null when no page appears, but a page whose history is still not ready is
    // returned as it is.
    XiangqiAnalytic* open(const QVariantMap& extra, QSize size = {1280, 720}) {
        auto* nav = router->navigator();
        // Pages opened earlier may still be in the navigator, so the new one is found as the one
        // missing from this list.
        const auto before = nav->findChildren<XiangqiAnalytic*>();
        router->push("/analytic/xiangqi", extra);
        nav->resize(size);
        nav->show();
        XiangqiAnalytic* page = nullptr;
        for (int i = 0; i < 200 && !page; ++i) {
            QTest::qWait(5);
            for (auto* p : nav->findChildren<XiangqiAnalytic*>())
                if (!before.contains(p)) page = p;
        }
        if (page) {
            for (int i = 0; i < 400 && !page->session().historyReady(); ++i) QTest::qWait(5);
            // Gives events still queued after the moves arrive a chance to reach the widgets.
            QTest::qWait(30);
        }
        return page;
    }
};

}  // namespace

class TestXiangqiAnalytic : public QObject {
    Q_OBJECT
private slots:
    // The page is wide when width divided by height is strictly above 1.1: 1100 by 1000 is tall,
    // 1101 by 1000 is wide. The tall board there is 1000 - 352 - 24 = 624, the wide one min(976,
    // 669) = 669.
    void layoutBySize_data() {
        QTest::addColumn<QSize>("body");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("board");
        QTest::newRow("exactly 1.1") << QSize(1100, 1000) << false << 1000 - (92 + 260) - 24;
        QTest::newRow("wider") << QSize(1101, 1000) << true << std::min(1000 - 24, 1101 - 400 - 32);
        // The board never shrinks below 180, even where that is more than the body itself.
        QTest::newRow("tiny") << QSize(120, 100) << true << 180;
        // The height alone would allow 2976, so the upper bound of 1200 decides.
        QTest::newRow("huge") << QSize(4000, 3000) << true << 1200;
        // Here the width is the limit: 900 - 16 = 884, while the height would leave 1544 - 352 -
        // 24 = 1168.
        QTest::newRow("tall") << QSize(900, 1544) << false << 900 - 16;
    }
    void layoutBySize() {
        QFETCH(QSize, body);
        QFETCH(bool, wide);
        QFETCH(int, board);
        const AnalyticLayout l = analyticLayout(body, false, false, false);
        QCOMPARE(l.wide, wide);
        QCOMPARE(l.boardSize, board);
        // The panel's bounds hold for every row, the tiny and the tall body included.
        QVERIFY(l.sidePanelWidth >= 250 && l.sidePanelWidth <= 400);
        // These two heights are fixed: the same values are expected for bodies from 120 to 4000
        // wide.
        QCOMPARE(analyticLayout(body, true, true, false).toggleHeight, 56);
        QCOMPARE(analyticLayout(body, true, false, false).headerHeight, 80);
    }

    // Pushed while every worker is busy, the page still has its board's art
    // and its move list's card when the navigation returns: it finishes what
    // it starts, so its first frame waits for no worker.
    void theNavigationFinishesTheArtItStarts() {
        World w;
        // Art left in the caches by an earlier test would let this one pass without the page
        // making anything.
        artCache().clear();
        lookCache().clear();
        const std::function<void()> release = holdWorkPool();
        w.router->push("/analytic/xiangqi", QVariantMap{{"openingName", "Pháo đầu"}});
        // Looked up straight after push, without running the event loop, so the page must have
        // been built inside the call itself.
        auto* page = w.router->navigator()->findChild<XiangqiAnalytic*>();
        // Sampled while the workers are still held. The checks come after release(), because a
        // failed QVERIFY returns at once and would leave the pool blocked for the tests that
        // follow.
        const bool boardMade = page && page->findChild<XiangqiBoardV2*>()->artMade();
        const qsizetype looks = lookCache().bytes();
        release();
        // Work queued by the page is finished before World is torn down.
        workPool().waitForDone();
        QVERIFY2(page, "not built inside the navigation");
        QVERIFY2(boardMade, "the board's art was left to the workers");
        QVERIFY2(looks > 0, "the move list's card was left to the workers");
    }

    // Walks through the title's order of preference: the book's title wins over the opening's
    // name, and with neither the page shows its own localized title.
    void titleHeaderAndBack() {
        World w;
        XiangqiAnalytic* page = w.open({{"bookTitle", "Kỳ phổ"}, {"openingName", "Pháo đầu"}, {"fromRoute", ""}});
        QVERIFY(page);
        QCOMPARE(page->session().title(), QString("Kỳ phổ"));
        QVERIFY(page->playersHeader()->isHidden());
        // A missing name falls back to the side's word, "Black" or "Red", whereas an empty or
        // blank one becomes "Unknown". With both missing the line is empty. The last argument
        // chooses Vietnamese or English for the side in brackets.
        QCOMPARE(analyticPlayersText(QString("An"), std::nullopt, true), QString("An (Đỏ)  vs  Black (Đen)"));
        QCOMPARE(analyticPlayersText(std::nullopt, QString("Bình"), false), QString("Red (Red)  vs  Bình (Black)"));
        QVERIFY(analyticPlayersText(std::nullopt, std::nullopt, true).isEmpty());
        // A nameless opponent is the unknown player, never a blank before its side.
        QCOMPARE(analyticPlayersText(QString("demo"), QString(""), false), QString("demo (Red)  vs  Unknown (Black)"));
        QCOMPARE(analyticPlayersText(QString(" "), QString("demo"), true), QString("Unknown (Đỏ)  vs  demo (Đen)"));
        // "fromRoute" "" acts as none: back pops to home.
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QTRY_COMPARE(w.router->currentLocation(), QString("/"));
        page = w.open({{"openingName", "Pháo đầu"}});
        QCOMPARE(page->session().title(), QString("Pháo đầu"));
        page = w.open({{"fromRoute", "/"}});
        QCOMPARE(page->session().title(), QString("Phân tích"));
        // Calls the action directly, where the first round went through a click on the button.
        page->goBack();
        QTRY_COMPARE(w.router->currentLocation(), QString("/"));
    }

    void historyRouteLoadsAndBranches() {
        World w;
        // What the game history hands over.
        XiangqiAnalytic* page = w.open({{"gameId", "finished-1"}, {"gameTypeId", qint64(2)}, {"flipped", false},
                                        {"redPlayerName", "An"}, {"blackPlayerName", "Bình"}});
        QVERIFY(page);
        AnalysisSession& s = page->session();
        QCOMPARE(s.variations().first().movesUci, kGame);
        QVERIFY(page->playersHeader()->isVisible());
        MoveHistoryPanel* list = page->sidePanel()->moveList();
        QCOMPARE(list->params().moves.size(), kGame.size());
        QCOMPARE(list->qualityOf(6), std::optional<QString>("Blunder"));
        list->tapEntry(6);
        QCOMPARE(s.selectedMoveIndex(), std::optional<int>(6));
        QVERIFY(page->board()->params().lastMoveQuality);
        QCOMPARE(page->board()->params().lastMoveQuality->label, QString("Blunder"));
        // The selected row's score is -420, so the value handed to the board has to be negative.
        QVERIFY(page->board()->params().evaluation && *page->board()->params().evaluation < 0);
        // A new move opens the name dialog, prefilled with the name the picker
        // reads; blank "OK" keeps it.
        list->tapEntry(5);
        // With row 5 selected six plies are on the board and Red is to move. The game goes on with
        // h0h7, so c3c4 departs from it and starts a second line instead of stepping along the
        // first.
        QVERIFY(s.playUci("c3c4"));
        QTRY_VERIFY(page->renameDialog());
        auto* field = page->renameDialog()->findChild<QLineEdit*>("renameBranchField");
        QCOMPARE(field->text(), QString("Biến thể 1"));
        QCOMPARE(field->placeholderText(), QString("Nhập tên nhánh..."));
        // Spaces alone count as blank.
        field->setText("  ");
        QTest::mouseClick(page->renameDialog()->findChild<QPushButton*>("renameBranchOk"), Qt::LeftButton);
        QTRY_VERIFY(!page->renameDialog());
        QCOMPARE(s.currentLine()->name, QString("Biến thể 1"));
        // The picker shows the name the app gave in the language on screen.
        QCOMPARE(page->sidePanel()->picker()->label(), QString("Biến thể 1"));
        // The game's own line and the new branch.
        QVERIFY(list->params().variations && list->params().variations->size() == 2);
        // Switched back in the sheet.
        page->sidePanel()->picker()->openSheet();
        QTRY_VERIFY(page->sidePanel()->picker()->sheet());
        // "main" is the id of the line the game was loaded into. Going back to it restores the
        // full ten moves in the list.
        page->sidePanel()->picker()->sheet()->tapRow("main");
        QCOMPARE(s.currentVariationId(), QString("main"));
        QCOMPARE(list->params().moves.size(), kGame.size());
    }

    // While the game is fetched the board is empty: a ring turns over it from
    // the page's first frame, and goes once the moves (or a failure) arrive.
    void aRingShowsWhileTheGameIsFetched() {
        World w;
        // Holding the moves back for 700 ms makes the loading state last long enough to be
        // observed. open() is not used here, since it would wait until the history is ready and
        // miss it.
        w.server.script("/api/users/moves", devserver::Fault::delayed(700));
        auto* nav = w.router->navigator();
        nav->resize(1280, 720);
        nav->show();
        w.router->push("/analytic/xiangqi", QVariantMap{{"gameId", "finished-1"}, {"gameTypeId", qint64(2)}});
        QPointer<XiangqiAnalytic> page;
        QTRY_VERIFY((page = nav->findChild<XiangqiAnalytic*>()));
        auto* ring = page->findChild<QWidget*>("analysisLoading");
        QVERIFY(ring);
        // isVisibleTo(page) can be true before the page is on screen, whereas isVisible() needs
        // the parents shown as well, hence the wait on the next line.
        QVERIFY(ring->isVisibleTo(page));  // from the page's first frame
        QTRY_VERIFY(ring->isVisible());
        QVERIFY(!page->session().historyReady());
        // Over the middle of the board.
        QVERIFY(qAbs(ring->geometry().center().x() - page->board()->width() / 2) <= 2);
        QTRY_VERIFY_WITH_TIMEOUT(page->session().historyReady(), 5000);
        QVERIFY(!ring->isVisible());
        QCOMPARE(page->session().variations().first().movesUci, kGame);
    }

    // The page's engine analysis over the app's socket: the panel, the board's
    // inputs, the arrows and a real tap on the best piece.
    void engineAnalysisOnTheBoard() {
        // Without the engine the test is skipped on a developer's machine but still runs in CI,
        // where a missing engine then shows up as a failure.
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi())
            QSKIP("fairy-stockfish is not installed");
        World w;
        XiangqiAnalytic* page = w.open({{"openingName", "Pháo đầu"}});
        QVERIFY(page && page->engineAnalysis() && page->optionsPanel());
        QCOMPARE(page->sidePanel()->optionsPanel(), static_cast<QWidget*>(page->optionsPanel()));
        QVERIFY(w.connectSocket());
        EngineAnalysis& e = *page->engineAnalysis();
        page->optionsPanel()->slider()->setValue(3);
        QCOMPARE(e.bestMoveCount(), 3.0);
        QTest::mouseClick(page->optionsPanel()->analyzeButton(), Qt::LeftButton);
        // The click starts the analysis before it returns, so this needs no waiting. The panel's
        // parameters may follow later and are polled.
        QVERIFY(e.isAnalyzing());
        QTRY_VERIFY(page->optionsPanel()->params().isAnalyzing);
        QVERIFY(!page->optionsPanel()->slider()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!e.isAnalyzing(), 8000);
        QVERIFY(page->optionsPanel()->slider()->isEnabled());
        // One run of the analysis reports one event.
        QCOMPARE(w.events->events.size(), size_t(1));
        QCOMPARE(w.events->events[0].name, QString("use_analysis"));
        const XiangqiBoardV2::Params& p = page->board()->params();
        // The slider was set to 3, so three moves come back with a score.
        QCOMPARE(p.moveScores.size(), 3);
        QCOMPARE(p.pieceEvaluations, e.boardSquareScores());
        QVERIFY(p.evaluation);
        QVERIFY(page->board()->evaluationBar());
        // Kept as a copy, because the taps below change what the session holds and the last
        // comparison needs the arrows as they were.
        const QList<BoardArrow> arrows = page->session().board().arrows();
        QVERIFY(!arrows.isEmpty());
        QCOMPARE(arrows[0].color, EngineAnalysis::kBestArrow);
        // A tap on the best move's piece: its targets' scores, then hidden again.
        const BoardSquare from = arrows[0].from;
        // The centre is in the board's own coordinates, which is what a click sent to the board
        // widget takes.
        QTest::mouseClick(page->board(), Qt::LeftButton, {}, page->board()->squareCentre(from).toPoint());
        QTRY_VERIFY(e.scoreSquare());
        QVERIFY(!e.scoreTargets().isEmpty());
        QCOMPARE(page->board()->selectedSquare(), std::optional<BoardSquare>(from));
        QCOMPARE(page->session().board().arrows().first().from, from);
        // The second tap on the same square hides the targets' scores and brings back the same
        // arrows as before.
        QTest::mouseClick(page->board(), Qt::LeftButton, {}, page->board()->squareCentre(from).toPoint());
        QTRY_VERIFY(!e.scoreSquare());
        QCOMPARE(page->session().board().arrows(), arrows);
        // A hidden-piece game offers no engine.
        XiangqiAnalytic* hidden = w.open({{"gameId", "hidden-1"}, {"gameTypeId", 3}});
        QVERIFY(hidden && !hidden->engineAnalysis() && !hidden->sidePanel()->optionsPanel());
        QVERIFY(!hidden->board()->params().evaluation);
    }

    // Takes three pictures per size, theme and language: while the analysis runs, with its scores,
    // and after a tap on the best move's piece.
    void engineScreenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        if (testenv::fairyStockfishPath().isEmpty()) QSKIP("fairy-stockfish is not installed");
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
            for (const bool dark : {false, true})
                for (const QString lang : {"vi", "en"}) {
                    // The check switches the variants itself: the first world is enough.
                    if (testsupport::layoutCheckSkips(
                            {lang, dark ? "dark" : "light", QString("%1x%2").arg(size.width()).arg(size.height())}))
                        continue;
                    // Language, theme and scale are set in World's constructor, so each
                    // combination gets a new one.
                    World w(lang, dark, size);
                    XiangqiAnalytic* page = w.open({{"gameId", "finished-1"}, {"gameTypeId", 2}, {"openingName", "Pháo đầu"},
                                                    {"redPlayerName", "An"}, {"blackPlayerName", "Bình"}},
                                                   size);
                    QVERIFY(page && w.connectSocket());
                    EngineAnalysis& e = *page->engineAnalysis();
                    page->session().selectRow(3);
                    const QString name = QString("analysis_engine_%1_%2_%3x%4")
                                             .arg(dark ? "dark" : "light", lang)
                                             .arg(size.width())
                                             .arg(size.height());
                    // The analysis is held running until every picture of it is taken.
                    devserver::EngineModule::Script slow;
                    // The script has to be in place before the click, as it applies to the next
                    // task the server receives.
                    slow.held = true;
                    w.server.engine().scriptNextTask(slow);
                    page->optionsPanel()->slider()->setValue(5);
                    QTest::mouseClick(page->optionsPanel()->analyzeButton(), Qt::LeftButton);
                    QTRY_VERIFY(e.isAnalyzing());
                    // The last argument tells the helper whether the analysis is still running
                    // while it takes its pictures; the check after it confirms the same for the
                    // end.
                    testsupport::saveScreenIfAsked(w.router->navigator(), w.router->navigator()->grab().toImage(),
                                                   name + "_busy.png", {}, [&e] { return e.isAnalyzing(); });
                    QVERIFY2(e.isAnalyzing(), "the analysis ended while its busy pictures were taken");
                    w.server.engine().releaseHeldReplies();
                    QTRY_VERIFY_WITH_TIMEOUT(!e.isAnalyzing(), 8000);
                    // The tap below starts from the first arrow, so an empty list has to be ruled
                    // out before first() is called.
                    QTRY_VERIFY2(!page->session().board().arrows().isEmpty(), "the analysis drew no lines");
                    testsupport::saveScreenIfAsked(w.router->navigator(), w.router->navigator()->grab().toImage(), name + "_scores.png");
                    const BoardSquare from = page->session().board().arrows().first().from;
                    QTest::mouseClick(page->board(), Qt::LeftButton, {}, page->board()->squareCentre(from).toPoint());
                    QTest::qWait(700);
                    testsupport::saveScreenIfAsked(w.router->navigator(), w.router->navigator()->grab().toImage(), name + "_tapped.png");
                }
    }

    // Walks through two sizes, two themes, two languages and both kinds of game, sixteen
    // combinations when none is skipped. The hidden-piece game is shown with its toggle clicked,
    // the standard one with a branch added.
    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
            for (const bool dark : {false, true})
                for (const QString lang : {"vi", "en"})
                    for (const bool hidden : {false, true}) {
                        // The check switches the variants itself: the first world is enough.
                        if (testsupport::layoutCheckSkips(
                                {lang, dark ? "dark" : "light", QString("%1x%2").arg(size.width()).arg(size.height())}))
                            continue;
                        World w(lang, dark, size);
                        XiangqiAnalytic* page =
                            hidden ? w.open({{"gameId", "hidden-1"}, {"gameTypeId", 3}, {"redPlayerName", "An"},
                                             {"blackPlayerName", "Bình"}},
                                            size)
                                   : w.open({{"gameId", "finished-1"}, {"gameTypeId", 2}, {"openingName", "Pháo đầu"},
                                             {"redPlayerName", "An"}, {"blackPlayerName", "Bình"}},
                                            size);
                        QVERIFY(page);
                        AnalysisSession& s = page->session();
                        if (hidden) {
                            s.selectRow(3);
                            QTest::mouseClick(page->coveredToggle(), Qt::LeftButton);
                        } else {
                            s.selectRow(5);
                            s.playUci("c3c4");
                            // The branch's name dialog opens on its own after the new move. It is
                            // accepted with its prefilled name and must be gone before the next
                            // picture, which shows the page alone.
                            QTRY_VERIFY(page->renameDialog());
                            QTest::mouseClick(page->renameDialog()->findChild<QPushButton*>("renameBranchOk"),
                                              Qt::LeftButton);
                            QTRY_VERIFY(!page->renameDialog());
                            // Black's reply continues the branch just created, so the picture
                            // shows a line of more than one move.
                            s.playUci("h7h3");
                        }
                        QTest::qWait(350);
                        // The name carries every varying part, for example
                        // "analysis_branch_dark_vi_1280x720", so no combination overwrites the
                        // picture of another.
                        const QString name = QString("analysis_%1_%2_%3_%4x%5")
                                                 .arg(hidden ? "hidden" : "branch", dark ? "dark" : "light", lang)
                                                 .arg(size.width())
                                                 .arg(size.height());
                        testsupport::saveScreenIfAsked(w.router->navigator(), w.router->navigator()->grab().toImage(), name + ".png");
                        // The dialog is pictured for the wide, light branch alone, once per
                        // language.
                        if (!hidden && size.width() == 1280 && !dark) {
                            s.playUci("h0h9");
                            page->openRenameDialog(s.currentVariationId(), s.currentLine()->name);
                            QTest::qWait(300);
                            // The whole window is grabbed here, where the other pictures take the
                            // navigator.
                            testsupport::saveScreenIfAsked(w.router->navigator()->window(), w.router->navigator()->window()->grab().toImage(), name + "_dialog.png");
                        }
                    }
    }
};

// As the test class is declared in this source file, its moc output is included after it.
QTEST_MAIN(TestXiangqiAnalytic)
#include "test_xiangqi_analytic.moc"
