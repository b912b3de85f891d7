// The live games list against the development server: the reply records,
// the controller's requests, filters and 15 s refresh, its failures, and the
// tab's views and tiles.
#include "board/board_thumbnail.h"
#include "core/asset_paths.h"
#include "online/live/active_games_controller.h"
#include "online/live/live_games_tab.h"
#include "online/live/spectator_api_service.h"
#include "online/online_clock.h"
#include "layout_check.h"
#include "loading_check.h"
#include "screen_check.h"
#include "services/session_state.h"
#include "services/ws_providers.h"
#include "shell/shell_state.h"
#include "ui_fixture.h"
#include "await_answer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QRawFont>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using namespace uitest;
using devserver::Fault;

namespace {

// Fault scripts and request counts both use this path, so a fault scripted on it meets the same
// requests that the tests count.
const QString kList = QStringLiteral("/api/spectator/active-games");

// A UI world whose online clock moves only when a test advances it, so the periodic refresh cannot
// slip in during a real wait. Building the tab sends the first list request. Rooms and faults
// meant for that request must therefore be in place before open().
struct LiveWorld : UiWorld {
    std::shared_ptr<ManualOnlineClock> clock;
    LiveGamesTab* tab = nullptr;
    QStringList opened;

    // The clock goes in as a provider override and is read back through the provider, so test and
    // tab share one object. The static cast holds because the override itself put a
    // ManualOnlineClock there. With onTab false the tab providers are left alone, which suits a
    // test that shows a single tile.
    explicit LiveWorld(const Look& look = Look(), bool onTab = true)
        : UiWorld(look, {onlineClockProvider.overrideWithValue(std::make_shared<ManualOnlineClock>())}) {
        clock = std::static_pointer_cast<ManualOnlineClock>(c->read(onlineClockProvider));
        if (onTab) watchTab();
    }
    // Both indexes are needed to bring the live games tab to the front. The refresh test later
    // moves only the community index to 0, and that alone stops the refresh.
    void watchTab() {
        c->set(homeTabIndexProvider, 1);
        c->set(communityTabProvider, 2);
    }
    // Starts a scripted room and steps it once for each move, so it is listed with its moves
    // already played: the default room has a moveCount of 2. An empty move list takes no step and
    // leaves the start position.
    QString room(int gameType, QStringList moves = {"h2e2", "h9g7"}) {
        devserver::RoomModule::ScriptedGame g;
        g.gameType = gameType;
        g.moves = moves;
        const QString id = server.rooms().startScriptedRoom(g);
        for (int i = 0; i < moves.size(); ++i) server.rooms().stepRoom(id);
        return id;
    }
    // The tab belongs to the page, and its callback holds this world, noting each opened room id
    // in opened. The call returns once the first fetch has ended, whether with games, with none or
    // with an error, so callers check view() themselves.
    void open() {
        tab = new LiveGamesTab(*c, page);
        tab->setOnOpenRoom([this](const QString& id) { opened << id; });
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(tab);
        waitShown();
    }
    // The end of loading covers failures too. The further 30 ms let the event loop bring the
    // widgets up to the new state before a test looks at them, and do not change the result
    // returned.
    bool waitShown(int ms = 5000) {
        const bool ok = QTest::qWaitFor([&] { return !tab->controller().state().loading; }, ms);
        QTest::qWait(30);
        return ok;
    }
    int listRequests() { return int(server.requestsTo(kList).size()); }
    // The count runs from the start of the world, so n is a running total and not a number of new
    // requests. It is reached when a request arrives at the server, which may be before its reply
    // is handled. Since more than n also passes, tests that forbid extra requests compare the
    // exact count afterwards.
    bool waitRequests(int n) { return QTest::qWaitFor([&] { return listRequests() >= n; }, 5000); }
};

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row.
class LiveGamesTest : public QObject {
    Q_OBJECT
private slots:
    void recordsRead_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expect");
        // A room without roomConfig reads as game type 2, time mode 2, 300000 ms and 2000 ms. An
        // empty player object still counts as a player and gets a default name, country and
        // rating.
        QTest::newRow("room defaults") << R"({"roomId":"r","players":[{}]})"
                                       << "r|2|2|300000|2000|Unknown|US|1000|opening|0";
        // 3.0 and 90000.0 are read as whole numbers. The expected text starts with a bar because
        // the missing roomId gives an empty string, and the empty player list adds no parts
        // between the times and the phase.
        QTest::newRow("numbers as decimals") << R"({"roomConfig":{"gameType":3.0,"baseTimeMs":90000.0},"players":[]})"
                                             << "|3|2|90000|2000|opening|0";
    }
    // Flattens the record into one string, so a single comparison covers all the fields and a
    // failure prints them together. The order is id, game type, time mode, base and bonus time,
    // then name, country and rating for each player, then phase and move count.
    void recordsRead() {
        QFETCH(QString, json);
        QFETCH(QString, expect);
        const LiveRoom r = LiveRoom::fromJson(Json::parse(json.toStdString()));
        QStringList parts{r.roomId, QString::number(r.roomConfig.gameType), QString::number(r.roomConfig.timeMode),
                          QString::number(r.roomConfig.baseTimeMs), QString::number(r.roomConfig.bonusTimeMs)};
        for (const auto& p : r.players) parts << p.name << p.country << QString::number(p.elo);
        parts << r.gameInfo.phase << QString::number(r.gameInfo.moveCount);
        QCOMPARE(parts.join('|'), expect);
    }

    void pageAndLabels() {
        const auto page = ActiveGamesPage::fromJson(Json::parse(R"({"data":[]})"));
        QCOMPARE(page.total, 0);
        QCOMPARE(page.pageSize, 20);
        // One unreadable room fails the whole page; it is not left out of the list. An object
        // where the array of rooms belongs fails as well.
        QVERIFY_THROWS_EXCEPTION(RoomReadError, ActiveGamesPage::fromJson(Json::parse(R"({"data":[{"roomId":5}]})")));
        QVERIFY_THROWS_EXCEPTION(RoomReadError, ActiveGamesPage::fromJson(Json::parse(R"({"data":{}})")));
        // Numbers may be decimals, never texts, and must fit.
        for (const char* room : {R"({"players":[{"elo":"1500"}]})", R"({"players":[{"elo":1e308}]})",
                                 R"({"roomConfig":{"baseTimeMs":true}})"})
            QVERIFY_THROWS_EXCEPTION(RoomReadError, LiveRoom::fromJson(Json::parse(room)));
        // Decimals are cut, not rounded: 1500.7 gives 1500.
        QCOMPARE(LiveRoom::fromJson(Json::parse(R"({"players":[{"elo":1500.7}]})")).players.value(0).elo, 1500);
        // The label is minutes plus seconds, both rounded with halves going up: 90000 ms is 1.5
        // minutes and shows as 2, 1500 ms shows as 2, and 2500 ms as 3. The word comes from the
        // mode and not from the times, as the two rows of 90000 ms show. No LiveWorld exists yet
        // at this point and the words are English; under the default Look a 5+5 room reads in
        // Vietnamese.
        const struct {
            qint64 base, bonus;
            int mode;
            const char* label;
        } rows[] = {{300000, 5000, 2, "5+5 • Blitz"}, {90000, 1500, 2, "2+2 • Blitz"}, {90000, 2500, 3, "2+3 • Rapid"},
                    {60000, 0, 1, "1+0 • Bullet"}, {600000, 0, 4, "10+0 • Classical"}, {300000, 2000, 5, "5+2 • Custom"}};
        for (const auto& row : rows)
            QCOMPARE(liveTimeControlLabel({2, row.mode, row.base, row.bonus}), QString::fromUtf8(row.label));
        QVERIFY(!hasLivePreview(LiveGameInfo{}));
        // The slash inside the id is encoded, so the id stays one path segment and cannot climb
        // out of /api/game. A bare ".." has nothing to encode and would still mean the parent, so
        // it gives no path at all.
        QCOMPARE(gameHistoryPath("../x").value_or(QString()), QStringLiteral("/api/game/..%2Fx/history"));
        QVERIFY(!gameHistoryPath("..").has_value());
    }

    void thumbnailPlacesDiscs() {
        // A 90 by 100 board has cells of 10 by 10. A disc takes 0.85 of a cell, 8.5, which leaves
        // a margin of (10 - 8.5) / 2 = 0.75 on each side. Discs come in FEN order, from Black's
        // rook at the top left to Red's at the bottom right.
        const auto start = thumbnailDiscs("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", 90, 100);
        QCOMPARE(start.size(), 32);
        QCOMPARE(start.first().disc.symbol(), QStringLiteral("車"));
        QCOMPARE(start.last().disc.symbol(), QStringLiteral("俥"));
        QCOMPARE(start.first().disc.pieceSize, 0.85 * 10);
        QCOMPARE(start.first().topLeft, QPointF(0.75, 0.75));
        // A FEN with three ranks gives no discs rather than a board drawn in part, and an empty
        // one does the same.
        QVERIFY(thumbnailDiscs("9/9/9", 90, 100).isEmpty());
        QVERIFY(thumbnailDiscs("", 90, 100).isEmpty());
        // A face-down piece still gets a disc, 9 on each back rank here, with an empty symbol. Its
        // side remains known from the letter's case, upper case being Red.
        const auto hidden = thumbnailDiscs("uuuukuuuu/9/9/9/9/9/9/9/9/UUUUKUUUU", 90, 100);
        QCOMPARE(hidden.size(), 18);
        QCOMPARE(hidden.first().disc.symbol(), QString());
        QVERIFY(hidden.last().disc.isRed);
        // Every name is in the bundled CJK face: a missing one is drawn in
        // another system font, and maps that whole file while it shows.
        const QRawFont cjk(assetPath(QStringLiteral("fonts/NotoSansSC-Subset.otf")), 12);
        // Without this check a font that did not load would be reported as a missing piece name,
        // since an invalid raw font supports no character.
        QVERIFY(cjk.isValid());
        for (const QChar letter : QStringLiteral("kabnrcp"))
            for (const bool red : {true, false}) {
                const QString name = ThumbnailPieceDisc{letter, red, 10}.symbol();
                QVERIFY2(cjk.supportsCharacter(name.at(0)), qPrintable(name));
            }
    }

    // The request count is a running tally through this test: 1 for opening, 2 and 3 from the
    // timer, 4 on leaving the tab, 5 on coming back. A step added in between shifts every later
    // number.
    void tilesFiltersAndRefresh() {
        LiveWorld w;
        const QString a = w.room(2);
        const QString b = w.room(3, {"h2e2"});
        w.open();
        QCOMPARE(w.tab->view(), LiveGamesTab::View::tiles);
        QCOMPARE(w.tab->tiles().size(), 2);
        QCOMPARE(w.tab->headerText(), QStringLiteral("2 ván đang chơi"));
        const LiveRoom first = w.tab->tiles().first()->room();
        QCOMPARE(liveTimeControlLabel(first.roomConfig), QStringLiteral("5+5 • Cờ chớp"));
        QCOMPARE(first.gameInfo.moveCount, 2);
        QVERIFY(hasLivePreview(first.gameInfo));
        QCOMPARE(w.listRequests(), 1);
        // No filter means that the parameter is absent, not that it is sent empty.
        QVERIFY(!w.server.requestsTo(kList).first().query.hasQueryItem("gameType"));

        // Every 15 s while the Watch Chess tab shows.
        w.clock->advance(14999);
        // The real wait gives a request sent too early time to reach the server; the manual clock
        // stays at 14999 ms meanwhile. The single millisecond that follows completes the 15000.
        QTest::qWait(50);
        QCOMPARE(w.listRequests(), 1);
        w.clock->advance(1);
        QVERIFY(w.waitRequests(2));
        w.clock->advance(15000);
        QVERIFY(w.waitRequests(3));
        // Another tab: one fetch for the switch, none after.
        w.c->set(communityTabProvider, 0);
        QVERIFY(w.waitRequests(4));
        // Four refresh periods go by on the hidden tab, so a timer left running would raise the
        // count above 4.
        w.clock->advance(60000);
        QTest::qWait(80);
        QCOMPARE(w.listRequests(), 4);
        QVERIFY(!w.tab->controller().refreshRunning());
        w.c->set(communityTabProvider, 2);
        QVERIFY(w.waitRequests(5));
        QVERIFY(w.tab->controller().refreshRunning());

        // Chips: "Cờ úp" asks with gameType 3; pressed twice, asks twice; "Tất cả" without.
        w.tab->chips()[2]->click();
        // Checked before the event loop runs again, so the change to the loading view must happen
        // within the click itself and not when the reply arrives.
        QCOMPARE(w.tab->view(), LiveGamesTab::View::loading);
        QVERIFY(w.waitShown());
        QCOMPARE(w.server.requestsTo(kList).last().query.queryItemValue("gameType"), QStringLiteral("3"));
        QCOMPARE(w.tab->tiles().size(), 1);
        QCOMPARE(w.tab->tiles().first()->room().roomId, b);
        const int before = w.listRequests();
        w.tab->chips()[2]->click();
        QVERIFY(w.waitRequests(before + 1));
        w.tab->chips()[0]->click();
        QVERIFY(w.waitShown());
        QVERIFY(!w.server.requestsTo(kList).last().query.hasQueryItem("gameType"));
        QCOMPARE(w.tab->tiles().size(), 2);

        w.tab->tiles().first()->tap();
        QCOMPARE(w.opened, QStringList{a});
    }

    // The grid takes as many columns as fit at a readable size: three games in a
    // wide window stand in one row, whole; a tall one keeps two columns.
    void tilesTakeTheColumnsThatFit_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("columns");
        QTest::newRow("1280x720") << QSize(1280, 720) << 3;
        QTest::newRow("900x1600") << QSize(900, 1600) << 2;
    }
    void tilesTakeTheColumnsThatFit() {
        QFETCH(QSize, size);
        QFETCH(int, columns);
        Look look;
        look.size = size;
        LiveWorld w(look);
        for (int i = 0; i < 3; ++i) w.room(2);
        w.open();
        QTest::qWait(30);
        const QList<LiveGameTile*> tiles = w.tab->tiles();
        QCOMPARE(tiles.size(), 3);
        QSet<int> tops;
        for (LiveGameTile* t : tiles) tops << t->geometry().top();
        // Tiles in one row share a top edge, so the distinct tops count the rows. The expected
        // number is the division rounded up: (3 + 3 - 1) / 3 = 1 row for three columns, (3 + 2 -
        // 1) / 2 = 2 rows for two.
        QCOMPARE(int(tops.size()), (3 + columns - 1) / columns);
        auto* viewport = w.tab->findChild<QScrollArea*>()->viewport();
        for (LiveGameTile* t : tiles) {
            // A tile's own geometry is relative to its parent inside the scroll area. Mapped to
            // the viewport, it tells whether the whole tile is in sight without scrolling.
            const QRect shown(t->mapTo(viewport, QPoint(0, 0)), t->size());
            QVERIFY2(viewport->rect().contains(shown),
                     qPrintable(QString("a tile at %1..%2 in a list %3 high").arg(shown.top()).arg(shown.bottom()).arg(viewport->height())));
        }
    }

    // The number is an index into the faults array of the test below, so rows and array must keep
    // the same order.
    void failuresShowTheErrorView_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("status 500") << 0;
        QTest::newRow("success false") << 1;
        QTest::newRow("malformed body") << 2;
        QTest::newRow("field of wrong type") << 3;
    }
    void failuresShowTheErrorView() {
        QFETCH(int, kind);
        LiveWorld w;
        w.room(2);
        const Fault faults[] = {Fault::withStatus(500, Json{{"success", false}}),
                                Fault::withStatus(200, Json{{"success", false}}), Fault::malformedJson(),
                                Fault::withStatus(200, Json{{"success", true}, {"data", Json{{"roomId", 1}}}})};
        // A scripted fault serves one request: the opening fetch takes it, and the retry below
        // gets the real list.
        w.server.script(kList, faults[kind]);
        w.open();
        QCOMPARE(w.tab->view(), LiveGamesTab::View::error);
        // Retry after recovery shows the tiles.
        w.tab->retryButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return w.tab->view() == LiveGamesTab::View::tiles; }, 5000));
        QCOMPARE(w.tab->tiles().size(), 1);
        // A failed refresh keeps them.
        w.server.script(kList, faults[kind]);
        w.tab->controller().refresh();
        // The third request is the refresh, after the failed opening and the retry. The fixed wait
        // then leaves time for its failing reply to be handled, because an unchanged view alone
        // cannot show that it was.
        QVERIFY(w.waitRequests(3));
        QTest::qWait(80);
        QCOMPARE(w.tab->view(), LiveGamesTab::View::tiles);
        // The error is recorded in the state although the old tiles stay up, which proves that the
        // refresh really failed.
        QVERIFY(w.tab->controller().state().error.has_value());
    }

    // Waiting for the list: the kit's ring over the grey tiles within 100 ms,
    // gone with the reply.
    void aRingTurnsWhileTheListIsFetched() {
        for (const bool dark : {false, true}) {
            Look look;
            look.brightness = dark ? Brightness::dark : Brightness::light;
            look.language = dark ? "en" : "vi";
            LiveWorld w(look);
            w.room(2);
            // The reply is held for 900 ms, well past the 100 ms limit, so the ring has to appear
            // while the request is still open.
            w.server.script(kList, Fault::delayed(900));
            // The tab is built inside the measured step and not through open(), which would return
            // only after loading had ended and the ring had gone. A negative result fails the
            // check as well as a late one.
            const qint64 ringMs = testsupport::uiMsUntil(
                [&] {
                    w.tab = new LiveGamesTab(*w.c, w.page);
                    auto* l = new QVBoxLayout(w.page);
                    l->setContentsMargins(0, 0, 0, 0);
                    l->addWidget(w.tab);
                },
                [&] { return testsupport::kitRingShows(w.tab); });
            QVERIFY2(ringMs >= 0 && ringMs <= 100, qPrintable(QString("ring after %1 ms of the UI thread's processor time").arg(ringMs)));
            QTRY_VERIFY_WITH_TIMEOUT(w.tab->view() == LiveGamesTab::View::tiles, 5000);
            QVERIFY(!testsupport::kitRingShows(w.tab));
        }
    }

    // The list failed while the server was away; once the socket is back
    // (the connector's own try, 30 s scaled) it loads again by itself.
    void aListThatFailedOfflineLoadsWhenTheConnectionReturns() {
        LiveWorld w;
        w.room(2);
        const QString me = w.server.auth().addUser("me@x", "pw", "me");
        const QString token = w.server.auth().issueToken(me);
        auto tokens = w.c->read(authTokenStoreProvider);
        // The store answers through a callback. The test waits for it so that the tokens are in
        // place before the login is confirmed and the connector starts.
        QVERIFY(testsupport::awaitAnswer<StorageError>([&](auto done) { tokens->setTokens(token, token, done); }, 3000));
        auto repo = w.c->read(wsRepositoryProvider);
        repo->setRetryTiming({10, 30, 0});
        auto connector = w.c->read(wsAutoConnectorProvider);
        connector->setConnectDelayMs(1);
        connector->setRetryIntervalMs(300);
        w.c->set(loginConfirmedProvider, true);
        QTRY_VERIFY(repo->isConnected());

        // The server goes down before the tab exists, so the first fetch fails. Waiting until the
        // client has noticed makes the later return a real change from disconnected to connected.
        w.server.goDown();
        QTRY_VERIFY(!repo->isConnected());
        w.open();
        QCOMPARE(w.tab->view(), LiveGamesTab::View::error);
        const int asked = w.listRequests();
        QVERIFY(w.server.comeBack());
        QVERIFY(QTest::qWaitFor([&] { return w.tab->view() == LiveGamesTab::View::tiles; }, 5000));
        QCOMPARE(w.tab->tiles().size(), 1);
        // Exactly one more request: the manual clock stands still in this test, so the 15 s
        // refresh cannot be what brought the list back.
        QCOMPARE(w.listRequests(), asked + 1);
    }

    // The tab stands on the hub's dark wood in both themes: what it writes
    // outside the tiles (the count line, the empty view) must read there.
    void textsReadOnTheHubsWood_data() {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<bool>("games");
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            const char* name = b == Brightness::light ? "light" : "dark";
            QTest::newRow(qPrintable(QStringLiteral("%1, games").arg(name))) << int(b) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, none").arg(name))) << int(b) << false;
        }
    }
    void textsReadOnTheHubsWood() {
        QFETCH(int, brightness);
        QFETCH(bool, games);
        Look look;
        look.language = QStringLiteral("en");
        look.brightness = Brightness(brightness);
        look.style = AppVisualStyle::classic;
        LiveWorld w(look);
        if (games) w.room(2);
        w.page->setObjectName(QStringLiteral("hubWood"));
        // A style sheet background on a plain widget subclass is painted only with this attribute.
        // The selector uses the object name so that the colour stays on the page and does not pass
        // to its children.
        w.page->setAttribute(Qt::WA_StyledBackground);
        w.page->setStyleSheet(QStringLiteral("#hubWood{background:#2B1B12;}"));
        w.open();
        QCOMPARE(w.tab->view(), games ? LiveGamesTab::View::tiles : LiveGamesTab::View::empty);
        // Only contrast findings count here; other layout findings are ignored. They are gathered
        // before the check so that one failure names every unreadable text.
        QStringList low;
        for (const testsupport::LayoutFinding& f : testsupport::inspectLayout(w.page, w.page->grab().toImage(), "en"))
            if (f.kind == QLatin1String("contrast")) low << f.widget + ": " + f.detail;
        QVERIFY2(low.isEmpty(), qPrintable(low.join('\n')));
    }

    void emptyAndStalledLists() {
        LiveWorld w;
        w.open();
        QCOMPARE(w.tab->view(), LiveGamesTab::View::empty);
        w.server.script(kList, Fault::stalled());
        w.tab->chips()[1]->click();
        // A fixed wait, because waitShown() would sit out its full 5000 ms on a reply that does
        // not come.
        QTest::qWait(100);
        QCOMPARE(w.tab->view(), LiveGamesTab::View::loading);
    }

    // The empty state's card is as wide as its title's one line where the window has the room.
    void theEmptyStateTitleKeepsItsLine_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char* language : {"vi", "en"}) {
            QTest::addRow("%s, 1280x720", language) << language << QSize(1280, 720);
            QTest::addRow("%s, 900x1600", language) << language << QSize(900, 1600);
        }
    }
    void theEmptyStateTitleKeepsItsLine() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        Look look;
        look.language = language;
        look.size = size;
        LiveWorld w(look);
        w.open();
        QCOMPARE(w.tab->view(), LiveGamesTab::View::empty);
        // More than one view can hold a label of this name, so the visible one is the one to
        // measure.
        QLabel* shown = nullptr;
        for (QLabel* l : w.tab->findChildren<QLabel*>("liveStateTitle"))
            if (l->isVisible()) shown = l;
        QVERIFY(shown);
        const int lines = shown->height() / shown->fontMetrics().lineSpacing();
        QVERIFY2(lines == 1,
                 qPrintable(QString("\"%1\" in %2 line(s), %3 px wide").arg(shown->text()).arg(lines).arg(shown->width())));
        // The line count alone would pass a label squeezed to one line's height while its text
        // wraps to two. The height must also be enough for the text at this width.
        QVERIFY(shown->height() >= shown->heightForWidth(shown->width()));
    }

    // The empty list says it refreshes when pulled down: with a mouse, a drag
    // down or the wheel turned up three notches does it; less does nothing.
    void theEmptyListRefreshesWhenPulled_data() {
        // For a drag the amount is in pixels, for the wheel in notches, where a negative number
        // turns it down.
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("drag 90 px down") << "drag" << 90 << true;
        QTest::newRow("drag 30 px down") << "drag" << 30 << false;
        QTest::newRow("three notches up") << "wheel" << 3 << true;
        QTest::newRow("two notches up") << "wheel" << 2 << false;
        QTest::newRow("three notches down") << "wheel" << -3 << false;
    }
    void theEmptyListRefreshesWhenPulled() {
        QFETCH(QString, gesture);
        QFETCH(int, amount);
        QFETCH(bool, refreshes);
        LiveWorld w;
        w.open();
        QCOMPARE(w.tab->view(), LiveGamesTab::View::empty);
        auto* empty = w.tab->findChild<QWidget*>("liveEmpty");
        QVERIFY(empty && empty->isVisible());
        const int before = w.listRequests();
        const QPointF at(empty->width() / 2.0, 20);
        if (gesture == "drag") {
            QMouseEvent press(QEvent::MouseButtonPress, at, empty->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(empty, &press);
            const QPointF to = at + QPointF(0, amount);
            QMouseEvent release(QEvent::MouseButtonRelease, to, empty->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(empty, &release);
        } else {
            for (int i = 0; i < std::abs(amount); ++i) {
                // An angle delta of 120 is one notch of a common wheel, positive when turned up.
                // Each notch is sent as its own event, so the widget has to add them up: three
                // make 360 and refresh, two make 240 and do not.
                QWheelEvent turn(at, empty->mapToGlobal(at), {}, QPoint(0, amount > 0 ? 120 : -120), Qt::NoButton,
                                 Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(empty, &turn);
            }
        }
        if (refreshes) {
            QVERIFY2(w.waitRequests(before + 1), qPrintable(gesture + ": the list was not asked for again"));
        } else {
            QTest::qWait(100);
            QCOMPARE(w.listRequests(), before);
        }
    }

    void refreshAnsweredAfterAFilterChangeIsDropped() {
        LiveWorld w;
        w.room(2);
        w.room(2);
        w.room(3);
        w.open();
        QCOMPARE(w.tab->tiles().size(), 3);
        w.server.script(kList, Fault::delayed(300));
        w.tab->controller().refresh();
        // The refresh must reach the server before the chip is pressed. Otherwise the chip's
        // request could take the 300 ms delay and the replies would no longer cross.
        QVERIFY(w.waitRequests(2));
        w.tab->chips()[2]->click();
        QVERIFY(w.waitShown());
        QCOMPARE(w.tab->tiles().size(), 1);
        QTest::qWait(400);  // the slow refresh for all games comes back now
        // The late reply lists all three rooms, so a count of 3 here would mean that it had
        // replaced the filtered list.
        QCOMPARE(w.tab->tiles().size(), 1);
        QCOMPARE(w.tab->tiles().first()->room().roomConfig.gameType, 3);
    }

    // A room with a single player gives a tile without content. Its zero size hint asks a layout
    // for no space.
    void tileOfOnePlayerIsEmpty() {
        LiveRoom r;
        r.players = {LivePlayer{}};
        LiveGameTile tile(r, {});
        QVERIFY(tile.isEmptyTile());
        QCOMPARE(tile.sizeHint(), QSize(0, 0));
    }

    // The chips sit in a band of their own: none covers a piece's square, none
    // another chip, at a tile of each window size and at the smallest, with
    // long counts in both languages.
    void chipsLeaveThePiecesFree_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        for (int width : {150, 200, 300})
            for (const char* language : {"vi", "en"})
                QTest::newRow(qPrintable(QString("%1_%2").arg(width).arg(language))) << width << QString(language);
    }
    void chipsLeaveThePiecesFree() {
        QFETCH(int, width);
        QFETCH(QString, language);
        Look look;
        look.language = language;
        LiveWorld w(look, false);
        const QString fen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
        // Large values make the chips as wide as they are likely to get: 12345 spectators, 188
        // moves, and 1800000 ms with 30000 ms, which is 30 minutes plus 30 seconds.
        const LiveRoom room = LiveRoom::fromJson(Json::parse(
            QString(R"({"roomId":"r1","spectatorCount":12345,"roomConfig":{"timeMode":4,"baseTimeMs":1800000,"bonusTimeMs":30000},)"
                    R"("players":[{"name":"A"},{"name":"B"}],"gameInfo":{"moveCount":188,"currentFen":"%1"}})")
                .arg(fen)
                .toStdString()));
        auto* tile = new LiveGameTile(room, {}, w.page);
        // The tile takes the height it asks for at this width, as a layout would give it. The
        // rectangles are read only after the pending events have been handled.
        tile->resize(width, tile->heightForWidth(width));
        tile->show();
        QCoreApplication::processEvents();
        const QRectF board = tile->boardRect();
        const QList<QRectF> chips = tile->chipRects();
        QCOMPARE(chips.size(), 3);
        const QList<PlacedDisc> discs = thumbnailDiscs(fen, board.width(), board.height());
        QCOMPARE(discs.size(), 32);
        const QSizeF cell(board.width() / 9, board.height() / 10);
        for (int i = 0; i < chips.size(); ++i) {
            const QRectF chip = chips[i];
            QVERIFY2(chip.width() > 0 && QRectF(tile->rect()).contains(chip), qPrintable(QString::number(i)));
            for (int j = i + 1; j < chips.size(); ++j) QVERIFY(!chip.intersects(chips[j]));
            for (const PlacedDisc& d : discs) {
                // The square is the whole cell around the disc's centre, which is larger than the
                // disc. On a 90 by 100 board the first disc starts at 0.75 and is 8.5 wide, so its
                // centre is at 5 and its square runs from 0 to 10.
                const QPointF centre = board.topLeft() + d.topLeft + QPointF(d.disc.pieceSize, d.disc.pieceSize) / 2;
                const QRectF square(centre - QPointF(cell.width(), cell.height()) / 2, cell);
                QVERIFY2(!chip.intersects(square), qPrintable(QString("chip %1 over %2").arg(i).arg(d.disc.symbol())));
            }
        }
    }

    void screenshots_data() { addLookRows(); }
    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        Look look = fetchedLook();
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            look.size = size;
            LiveWorld w(look);
            w.room(2);
            w.room(3, {"h2e2", "h9g7", "b0c2"});
            w.room(2, {});
            w.server.rooms().watch(w.server.rooms().roomIds().first(), w.server.auth().addUser("v@x", "pw", "V"));
            w.open();
            QTest::qWait(60);
            const QString suffix = QStringLiteral("%1_%2x%3.png").arg(look.name()).arg(size.width()).arg(size.height());
            testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("live_tiles_") + suffix);
            // The error and loading pictures are taken for one style and the tall window only; the
            // other looks stop after the tiles.
            if (look.style != AppVisualStyle::royal || size.width() != 900) continue;
            w.server.script(kList, Fault::withStatus(500));
            w.tab->controller().setGameTypeFilter(2);
            QVERIFY(w.waitShown());
            testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("live_error_") + suffix);
            w.server.script(kList, Fault::stalled());
            // A different filter value from the one before starts a new fetch, which meets the
            // stalled reply. The fixed wait follows because loading does not end here.
            w.tab->controller().setGameTypeFilter(3);
            QTest::qWait(60);
            testsupport::saveScreenIfAsked(w.window, w.shot(), QStringLiteral("live_loading_") + suffix);
        }
    }
};

QTEST_MAIN(LiveGamesTest)
#include "test_live_games.moc"
