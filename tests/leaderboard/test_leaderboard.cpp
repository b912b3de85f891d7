// The leaderboards: reading the boards, the screen's loads against the
// development server, and the texts of rows, own-place cards and header.
#include "core/work_pool.h"
#include "await_answer.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/leaderboard_module.h"
#include "leaderboard/leaderboard_page.h"
#include "leaderboard/leaderboard_views.h"
#include "screen_check.h"
#include "services/http_client.h"
#include "services/network_providers.h"
#include "shared/player/player_dialogs.h"
#include "shell/theme.h"
#include "fixed_bearer.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include "core/app_colors.h"

#include <QPointer>
#include <QtTest>

using namespace pelvaro;
using devserver::Fault;

namespace {

// The server and the page both use this instant. In the middle of a week, it gives a week of 6 to
// 12 January that resets on the 13th and a month that starts on the 1st, so the expected dates all
// differ.
const QDateTime kNow = QDateTime(QDate(2025, 1, 8), QTime(10, 0), Qt::UTC);  // a Wednesday

// A development server, a client signed in as one user, and a window ready to take the page. Each
// test makes its own, so ratings, scripted faults and the request log start fresh. A test adds its
// players first, then calls open() and idle(), and looks at the widgets after that.
struct Board {
    QTemporaryDir dir;
    devserver::DevServer server;
    QString me;
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    QStringList opened;
    // Owned by the window, its parent. A test that deletes the page itself sets this back to null.
    LeaderboardPage* page = nullptr;

    // The order matters: the server must listen before its address is read, the user must exist
    // before a token is issued, and the container must be filled before open() builds a page from
    // it.
    explicit Board(const QString& language = "en", bool dark = false, QSize size = {1280, 720},
                   AppVisualStyle style = AppVisualStyle::classic) {
        if (!server.listen()) qFatal("cannot listen");
        server.leaderboard().setClock([] { return kNow; });
        me = server.auth().addUser("me@test.local", "pw", "Tú");
        ApiClientOptions options;
        options.baseUrl = server.httpUrl();
        // Long enough for a held answer to outlast the loading page's pictures on a loaded machine.
        options.receiveTimeoutMs = 60000;
        api = std::make_shared<ApiClient>(options);
        // Requests carry the token of `me`, which is what makes the "my-rank" answers speak of
        // that user.
        api->addInterceptor(std::make_shared<testsupport::FixedBearer>(server.auth().issueToken(me)));
        // Two things are replaced: the client, now pointed at this server, and the profile
        // dialogs, which just note what they were asked to open.
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            apiClientProvider.overrideWithValue(api),
            playerProfileDialogProvider.overrideWithValue(std::make_shared<PlayerProfileDialogLauncher>(
                PlayerProfileDialogLauncher{[this](QWidget*, const QString& id) { opened << id; },
                                            [this](QWidget*, const QString& id, GameKind kind) {
                                                opened << id + " on " + enumName(kind);
                                            }}))});
        c->set(appLocalizationsProvider, &AppLocalizations::load(language));
        // Text functions such as ownPlaceName() take no container and find their language through
        // the default one.
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        attachContainer(window.get(), *c);
        // The page fills the window and follows its size, as in the router's stack.
        (new QVBoxLayout(window.get()))->setContentsMargins(0, 0, 0, 0);
        window->resize(size);
        // Set before the page exists, so its rows are built at the scale that belongs to this
        // window size.
        c->set(screenScaleProvider, ScreenScale::forWindow(window->size()));
        ThemeController& theme = *c->read(themeControllerProvider);
        theme.setBrightness(dark ? Brightness::dark : Brightness::light);
        c->set(visualStyleProvider, style);
        // The style goes to the whole application and outlives this object, so each Board applies
        // its own again.
        AppTheme::apply(*qApp, theme.colors());
        window->show();
    }
    // The window goes first, because the page inside it was built on the container. The default
    // pointer is cleared last, or the next test would start with one to a destroyed container.
    ~Board() {
        window.reset();
        c.reset();
        setDefaultContainer(nullptr);
    }
    // Adds n players who get better with their number: player i is rated 1000 + 50 * i and has 2 *
    // i good moves in each of five games. With n = 6 the last one leads both boards, with a rating
    // of 1300 and 60 good moves.
    void players(int n, QList<int> gameTypes = {2}) {
        for (int i = 1; i <= n; ++i) {
            const QString id = server.auth().addUser(QStringLiteral("p%1@test.local").arg(i), "pw", QStringLiteral("Player %1").arg(i));
            for (const int gameType : gameTypes) {
                server.auth().setRating(id, gameType, 2, 1000 + 50 * i);
                server.leaderboard().addResults(id, gameType, i, 1, 0);
                // Five games are the least that count for the best moves board. They lie one hour
                // before kNow and so fall within its day, week and month alike.
                for (int g = 0; g < 5; ++g)
                    server.leaderboard().addAnalysedGame(id, gameType, i * 2, 40, kNow.addSecs(-3600).toMSecsSinceEpoch());
            }
        }
    }
    // Returns while the first loads are still under way, which rowsArrivingKeepTheChips() relies
    // on. Other callers wait with idle() before they look at rows.
    LeaderboardPage* open() {
        page = new LeaderboardPage(*c, window.get());
        page->setClock([] { return kNow; });
        window->layout()->addWidget(page);
        page->show();
        return page;
    }
    // Turns the event loop until neither board is loading. It gives false after five seconds, and
    // it tells nothing about success: a failed load is idle too.
    bool idle() {
        return QTest::qWaitFor(
            [&] { return !page->state()->eloLoading() && !page->state()->bestMovesLoading(); }, 5000);
    }
    // The two boards load side by side: in no fixed order between them.
    QStringList askedSorted() const {
        QStringList out = asked();
        out.sort();
        return out;
    }
    // The leaderboard requests in the order the server got them, without the 17 characters of
    // "/api/leaderboard/". A request for the own place reads "my-rank?game_type_id=2". Requests to
    // other paths are left out.
    QStringList asked() const {
        QStringList out;
        for (const auto& r : server.requests())
            if (r.path.startsWith("/api/leaderboard/"))
                out << r.path.mid(17) + "?" + r.query.toString(QUrl::FullyDecoded);
        return out;
    }
    // Counts the row widgets that exist under the page, whether visible or not.
    QStringList rows() const {
        QStringList out;
        for (auto* r : page->findChildren<LeaderboardRow*>()) out << r->userId();
        return out;
    }
    void shot(const QString& name, const testsupport::LayoutHeldState& holds = {}) {
        // The page's backdrop is made on a worker: the picture is of the page once it is there.
        workPool().waitForDone();
        // The worker is done, but the page may still have to take up its result and repaint, which
        // happens in the event loop.
        QApplication::processEvents();
        testsupport::saveScreenIfAsked(window, window->grab().toImage(), name, {}, holds);
    }
};

// Turns a callback call into a return value. A failed request still returns, with ok() false and
// an error text; no answer at all ends the whole program, since a QVERIFY cannot leave a function
// that returns a value.
template <class T>
BoardReply<T> awaitReply(std::function<void(std::function<void(BoardReply<T>)>)> call) {
    auto r = testsupport::awaitAnswer<BoardReply<T>>(call);
    if (!r) qFatal("no board answer");
    return *r;
}

}  // namespace

class TestLeaderboard : public QObject {
    Q_OBJECT
private slots:
    void boardsReadWrappedOrBare() {
        // The values are slightly off on purpose: rank is 3.0 and the rate a whole number, which
        // must both be read, "vn" must become "VN", and the missing name becomes "Player". The
        // dates use the "week_" keys although the period is a month.
        const Json board{{"entries", Json::array({{{"rank", 3.0}, {"user_id", "a"}, {"country", "vn"}, {"good_move_rate", 45}}})},
                         {"period", "month"},
                         {"week_start", "2025-01-06"},
                         {"week_end", "2025-01-12"},
                         {"total", 1},
                         {"cached", true}};
        // The same expectations hold with the "success" and "data" wrapper and without it.
        for (const Json& body : {Json{{"success", true}, {"data", board}}, board}) {
            const auto b = BestMovesLeaderboard::fromJson(boardObjectOf(body));
            QCOMPARE(b.entries.size(), 1);
            QCOMPARE(b.entries[0].rank, 3);
            QCOMPARE(b.entries[0].country, std::optional<QString>("VN"));
            QCOMPARE(b.entries[0].goodMoveRate, 45.0);
            QCOMPARE(b.entries[0].username, QString("Player"));
            QCOMPARE(b.period, QString("month"));
            QCOMPARE(b.periodStart, QString("2025-01-06"));
            QCOMPARE(b.periodEnd, QString("2025-01-12"));
        }
        Json both = board;
        // When both keys are there, "period_start" wins over "week_start".
        both["period_start"] = "2025-01-01";
        QCOMPARE(BestMovesLeaderboard::fromJson(both).periodStart, QString("2025-01-01"));
        // An empty object is a valid board: no entries, the week as period, five games as the
        // minimum and an empty reset time.
        const auto defaults = BestMovesLeaderboard::fromJson(Json::object());
        QCOMPARE(defaults.minValidGames, 5);
        QCOMPARE(defaults.period, QString("week"));
        QCOMPARE(defaults.resetAt, QString());
        QVERIFY(defaults.entries.isEmpty());
        const auto elo = EloRankEntry::fromJson(Json{{"win_rate", 55}, {"elo_rating", 1650.7}});
        QVERIFY(!elo.country);
        // The fraction is cut off, not rounded: 1650.7 gives 1650, not 1651.
        QCOMPARE(elo.eloRating, 1650);
        QCOMPARE(elo.userId, QString());
    }

    // The error column is the full text of the exception. It names the key at fault, so a reader
    // of the log can tell which field was wrong.
    void malformedBoardsFail_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("entry a number") << QByteArray(R"({"entries":[1]})") << "an entry is not an object";
        QTest::newRow("entries an object") << QByteArray(R"({"entries":{}})") << "\"entries\" is not a list";
        QTest::newRow("rank a text") << QByteArray(R"({"entries":[{"rank":"1"}]})") << "\"rank\" is not a number";
        // 1e308 is a proper JSON number but fits no integer type, so it is refused with its own
        // message before any conversion.
        QTest::newRow("rank out of range") << QByteArray(R"({"entries":[{"rank":1e308}]})") << "\"rank\" is not a number in range";
        QTest::newRow("rate a text") << QByteArray(R"({"entries":[{"win_rate":"0.5"}]})") << "\"win_rate\" is not a number";
        QTest::newRow("not an object") << QByteArray(R"([1])") << "the board is not an object";
        // The server's own words are kept in the exception here. On the screen they are not shown,
        // as the retry test below checks.
        QTest::newRow("failure admitted") << QByteArray(R"({"success":false,"error":"db down"})") << "db down";
        QTest::newRow("failure without text") << QByteArray(R"({"success":false})") << "Failed to load leaderboard";
    }
    void malformedBoardsFail() {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        try {
            (void)EloLeaderboard::fromJson(boardObjectOf(Json::parse(body.toStdString())));
            QFAIL("read a broken board");
        } catch (const LeaderboardParseError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
        // A "success" that is not the boolean false does not count as a failure.
        QCOMPARE(EloLeaderboard::fromJson(boardObjectOf(Json{{"success", "false"}})).entries.size(), 0);
    }

    void ownPlacesOfEveryShape() {
        QVERIFY(!ownPlaceObjectOf(Json{{"success", true}, {"data", nullptr}}));
        QVERIFY(!ownPlaceObjectOf(Json{{"success", false}, {"data", {{"rank", 1}}}}));
        // Stricter than for boards: the own place counts only if "success" is the boolean true. A
        // text "true" gives no place, while a board is refused only for the boolean false.
        QVERIFY(!ownPlaceObjectOf(Json{{"success", "true"}, {"data", {{"rank", 1}}}}));
        QVERIFY(!ownPlaceObjectOf(Json::array()));
        QVERIFY(ownPlaceObjectOf(Json{{"success", true}, {"data", {{"rank", 1}}}}));
        // Success with data of the wrong kind is an error, unlike null data, which just means
        // there is no place.
        QVERIFY_THROWS_EXCEPTION(LeaderboardParseError, ownPlaceObjectOf(Json{{"success", true}, {"data", 3}}));
        const auto mine = MyBestMovesRank::fromJson(Json{{"valid_games", 3}, {"moves_to_next_rank", 3}, {"next_rank", 12}});
        QCOMPARE(mine.movesToNextRank, std::optional<qint64>(3));
        QCOMPARE(mine.nextRank, std::optional<qint64>(12));
    }

    void repositoryAsksTheRightPaths() {
        Board b;
        LeaderboardRepository repo(b.api);
        (void)awaitReply<BestMovesLeaderboard>([&](auto done) { repo.getBestMoves(2, "week", done); });
        (void)awaitReply<BestMovesLeaderboard>([&](auto done) { repo.getBestMoves(3, "day", done); });
        (void)awaitReply<std::optional<MyBestMovesRank>>([&](auto done) { repo.getMyBestMovesRank(3, "month", done); });
        // The calls are awaited one after the other, so the order is fixed here. "week" has a path
        // of its own with no period in the query; "day" and "month" share the other path and name
        // theirs.
        QCOMPARE(b.asked(), (QStringList{"weekly-best-moves?limit=100&offset=0&game_type_id=2",
                                         "best-moves?period=day&limit=100&offset=0&game_type_id=3",
                                         "best-moves/my-rank?period=month&game_type_id=3"}));
    }

    void serverBoardsFromTheSeed() {
        Board b;
        b.players(6);
        // With 90 good moves in each of three games this player would be far ahead of the leader's
        // 60, so only the five-game rule can keep them off the board.
        const QString few = b.server.auth().addUser("few@test.local", "pw", "Few");
        for (int g = 0; g < 3; ++g) b.server.leaderboard().addAnalysedGame(few, 2, 90, 100, kNow.toMSecsSinceEpoch() - 1000);
        for (int g = 0; g < 3; ++g) b.server.leaderboard().addAnalysedGame(b.me, 2, 9, 20, kNow.toMSecsSinceEpoch() - 1000);
        LeaderboardRepository repo(b.api);
        auto week = awaitReply<BestMovesLeaderboard>([&](auto done) { repo.getBestMoves(2, "week", done); });
        QVERIFY2(week.ok(), qPrintable(week.error));
        QCOMPARE(week.value->entries.size(), 6);  // "few" and I have under five games
        // Player 6 leads with 2 * 6 good moves in each of five games.
        QCOMPARE(week.value->entries[0].goodMoves, 60);
        QCOMPARE(week.value->periodStart, QString("2025-01-06"));
        QCOMPARE(week.value->periodEnd, QString("2025-01-12"));
        // The period's last day is inclusive: the week ends on the 12th and resets at midnight UTC
        // as the 13th begins. The month likewise resets on the first day of the next.
        QCOMPARE(week.value->resetAt, QString("2025-01-13T00:00:00Z"));
        auto month = awaitReply<BestMovesLeaderboard>([&](auto done) { repo.getBestMoves(2, "month", done); });
        QCOMPARE(month.value->resetAt, QString("2025-02-01T00:00:00Z"));
        QCOMPARE(month.value->periodStart, QString("2025-01-01"));
        auto mine = awaitReply<std::optional<MyBestMovesRank>>([&](auto done) { repo.getMyBestMovesRank(2, "day", done); });
        QVERIFY(mine.ok() && *mine.value);
        QCOMPARE((*mine.value)->validGames, 3);
        // With three of the five games the entry is there but the rank is 0, which stands for not
        // placed yet. The hint then counts the games still needed, 5 - 3 = 2.
        QCOMPARE((*mine.value)->rank, 0);
        QCOMPARE(ownGoodMoveHint(**mine.value), std::optional<QString>("2 more games needed to enter the leaderboard"));
        auto elo = awaitReply<EloLeaderboard>([&](auto done) { repo.getEloLeaderboard(2, done); });
        QCOMPARE(elo.value->entries.size(), 6);
        QCOMPARE(elo.value->entries[0].eloRating, 1300);
        auto myElo = awaitReply<std::optional<EloRankEntry>>([&](auto done) { repo.getMyEloRank(2, done); });
        QVERIFY(myElo.ok() && !*myElo.value);  // no games: no place
    }

    void openingAsksBothPairsAndChipsReload() {
        Board b;
        b.players(3);
        b.open();
        QVERIFY(b.idle());
        // Opening loads both boards and both own places, four requests, although only one tab is
        // in view. Switching tabs later needs no load of its own.
        QCOMPARE(b.askedSorted(), (QStringList{"combined?limit=100&offset=0&game_type_id=2", "my-rank?game_type_id=2",
                                               "weekly-best-moves/my-rank?game_type_id=2",
                                               "weekly-best-moves?limit=100&offset=0&game_type_id=2"}));
        QCOMPARE(b.rows().size(), 3);
        b.page->findChild<QPushButton*>("tab_bestMoves")->click();
        b.page->findChild<QPushButton*>("period_month")->click();
        QVERIFY(b.idle());
        // What has been asked so far is forgotten, so the checks below see only what the following
        // clicks cause.
        b.server.clearRequestLog();
        // The chip and the tab already chosen send nothing.
        b.page->findChild<QPushButton*>("chip_xiangqi")->click();
        b.page->findChild<QPushButton*>("tab_bestMoves")->click();
        b.page->findChild<QPushButton*>("period_month")->click();
        // That nothing is sent cannot be waited for, so a request gets 50 ms to show up in the
        // log.
        QTest::qWait(50);
        QVERIFY(b.asked().isEmpty());
        b.page->findChild<QPushButton*>("chip_xiangqi_hidden")->click();
        QVERIFY(b.idle());
        // A new game type reloads both tabs, and the best moves are asked for the month chosen
        // earlier, not for the week again.
        QCOMPARE(b.askedSorted(), (QStringList{"best-moves/my-rank?period=month&game_type_id=3",
                                               "best-moves?period=month&limit=100&offset=0&game_type_id=3",
                                               "combined?limit=100&offset=0&game_type_id=3", "my-rank?game_type_id=3"}));
        // The choice of tab and period belongs to the screen and survives the change of game.
        QCOMPARE(b.page->state()->selectedTab(), LeaderboardTab::weeklyBestMoves);
        QCOMPARE(b.page->state()->selectedPeriod(), BestMovesPeriod::month);
    }

    // Rows arriving change only the body: the chips stay the widgets they
    // were, not made and painted again in the frame that shows the rows; a
    // new choice still shows on them.
    void rowsArrivingKeepTheChips() {
        Board b;
        b.players(2);
        b.open();
        // A QPointer turns null when its widget is destroyed, so chips that were built anew show
        // up as null below.
        QPointer<QPushButton> chip = b.page->findChild<QPushButton*>("chip_xiangqi");
        QPointer<QPushButton> tab = b.page->findChild<QPushButton*>("tab_elo");
        // The loading flag is checked as well: the pointers must be taken before the rows arrive,
        // or the test would prove nothing.
        QVERIFY(chip && tab && b.page->state()->eloLoading());
        QVERIFY(b.idle());
        QCOMPARE(b.rows().size(), 2);
        QVERIFY2(chip && tab, "the chips were built again for the rows");
        QVERIFY(tab->property("selected").toBool());
        b.page->findChild<QPushButton*>("tab_bestMoves")->click();
        // Looked up by name again, so this part does not depend on whether a new choice keeps the
        // buttons or makes new ones.
        QTRY_VERIFY(b.page->findChild<QPushButton*>("tab_bestMoves")->property("selected").toBool());
        QVERIFY(!b.page->findChild<QPushButton*>("tab_elo")->property("selected").toBool());
    }

    // One column, one right edge: the toggles, the period row and the cards end
    // alike, the list's scroll bar in the margin beside them (not in a column
    // of its own that the cards stop short of), in either size.
    void theColumnHasOneRightEdge_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("900x1600") << QSize(900, 1600);
    }
    void theColumnHasOneRightEdge() {
        QFETCH(QSize, size);
        Board b("en", false, size);
        // Thirty rows, so that the list has more than it can show in the tall window too and its
        // scroll bar appears.
        b.players(30);
        b.open();
        QVERIFY(b.idle());
        b.page->findChild<QPushButton*>("tab_bestMoves")->click();
        // The period row is looked for after the switch to the best moves tab; then the event loop
        // runs once so the layout has its final places.
        QTRY_VERIFY(b.page->findChild<QWidget*>("period_day"));
        QApplication::processEvents();
        // The widgets have different parents, so their edges are compared in the page's
        // coordinates.
        const auto right = [&](const QWidget* w) { return w->mapTo(b.page, QPoint(w->width(), 0)).x(); };
        const int edge = right(b.page->findChild<QPushButton*>("tab_bestMoves"));
        QCOMPARE(right(b.page->findChild<QPushButton*>("chip_xiangqi_hidden")), edge);
        QCOMPARE(right(b.page->findChild<QPushButton*>("period_month")), edge);
        const auto rows = b.page->findChildren<LeaderboardRow*>();
        QVERIFY(!rows.isEmpty());
        for (const LeaderboardRow* row : rows) QCOMPARE(right(row), edge);
        QWidget* bar = nullptr;
        // More than one bar can carry this name, so the visible one is picked.
        for (QWidget* w : b.page->findChildren<QWidget*>("besideScrollBar"))
            if (w->isVisible()) bar = w;
        QVERIFY2(bar, "no scroll bar beside the list");
        QVERIFY(bar->mapTo(b.page, QPoint(0, 0)).x() > edge);
    }

    // A window turned tall changes the scale after the rows were built: their
    // medals and numbers must still be drawn as built, not grown past their discs.
    void ranksDrawTheSameAfterTheScaleChanges() {
        Board b;
        b.players(4);
        b.open();
        QVERIFY(b.idle());
        // The very same widgets are pictured before and after. Fetching them anew would hide a
        // change in the rows already on screen.
        const QList<QWidget*> badges = b.page->findChildren<QWidget*>("rankBadge");
        QVERIFY(badges.size() >= 4);
        QList<QImage> before;
        for (QWidget* badge : badges) before << badge->grab().toImage();
        // The container's scale changes but the window keeps its size, so a difference between the
        // pictures comes from the scale and not from a new layout.
        b.c->set(screenScaleProvider, ScreenScale::forWindow({900, 1600}));
        for (qsizetype i = 0; i < badges.size(); ++i) QCOMPARE(badges[i]->grab().toImage(), before[i]);
    }

    // The rows' dark cards lie on a dark ground in the dark theme, and the
    // ground changes with a theme switch.
    void theGroundFollowsTheTheme() {
        Board b;
        b.players(2);
        b.open();
        QVERIFY(b.idle());
        // Reads one pixel, four from the left edge at half height, where the ground shows beside
        // the column of cards. Events are processed first so that a pending repaint is in the
        // picture.
        const auto ground = [&] {
            QApplication::processEvents();
            const QImage shot = b.window->grab().toImage();
            return relativeLuminance(shot.pixelColor(4, shot.height() / 2));
        };
        QVERIFY2(ground() > 0.3, qPrintable(QString::number(ground())));
        b.c->read(themeControllerProvider)->setBrightness(Brightness::dark);
        b.page->update();
        QVERIFY2(ground() < 0.03, qPrintable(QString::number(ground())));
    }

    void soundsOnlyForRealChanges() {
        Board b;
        int clicks = 0;
        // The state works without a page: it is given a way to get the repository and a callback
        // for the click sound, which is counted here.
        auto* state = new LeaderboardState([&] { return std::make_shared<LeaderboardRepository>(b.api); },
                                           [&] { ++clicks; });
        // Declared after the Board, so the state is destroyed before the server and client it
        // loads from.
        std::unique_ptr<LeaderboardState> hold(state);
        state->start();
        // The elo tab and the week are what start() begins with, so choosing them again is no
        // change and makes no sound.
        state->selectTab(LeaderboardTab::elo);
        state->selectPeriod(BestMovesPeriod::week);
        QCOMPARE(clicks, 0);
        state->selectGameType(GameKind::xiangqi_hidden);  // no sound for the game type
        QCOMPARE(clicks, 0);
        state->selectTab(LeaderboardTab::weeklyBestMoves);
        state->selectPeriod(BestMovesPeriod::day);
        QCOMPARE(clicks, 2);
        // Lets the loads started above finish while the state and the server still exist.
        QVERIFY(QTest::qWaitFor([&] { return !state->eloLoading() && !state->bestMovesLoading(); }, 5000));
    }

    void leavingWhileLoadingChangesNothing() {
        Board b;
        b.players(2);
        // The reply is held back for 300 ms and the page deleted meanwhile. The wait of 450 ms
        // covers its arrival, so a callback into the deleted page would run within this test.
        b.server.script("/api/leaderboard/combined", Fault::delayed(300));
        b.open();
        delete b.page;
        b.page = nullptr;
        QTest::qWait(450);
        QVERIFY(!b.window->findChild<LeaderboardRow*>());
    }

    void aLatePeriodReplyIsDropped() {
        Board b;
        b.players(5);
        b.open();
        QVERIFY(b.idle());
        LeaderboardState* s = b.page->state();
        // Only the path for "day" is slowed; the week is asked on "weekly-best-moves". The older
        // request thus answers last.
        b.server.script("/api/leaderboard/best-moves", Fault::delayed(400));
        s->selectPeriod(BestMovesPeriod::day);
        s->selectPeriod(BestMovesPeriod::week);
        QVERIFY(b.idle());
        // idle() returns as soon as the week is there. This wait goes past the 400 ms, so the late
        // answer for the day has arrived when the board is checked.
        QTest::qWait(550);
        QVERIFY(s->bestMovesBoard());
        QCOMPARE(s->bestMovesBoard()->period, QString("week"));
        QVERIFY(!s->bestMovesLoading());
    }

    void failedOwnPlaceShowsRowsWithoutTheCard() {
        Board b;
        b.players(4);
        // One result gives me a place, so there is a card to lose. It also makes me the fifth row
        // beside the four players.
        b.server.leaderboard().addResults(b.me, 2, 1, 0, 0);
        b.open();
        QVERIFY(b.idle());
        QVERIFY(b.page->findChild<OwnPlaceCard*>());
        // Affects the own place of the next load alone. The board itself succeeds, so the rows
        // must stay and just the card go.
        b.server.leaderboard().failNextOwnPlace();
        b.page->state()->loadEloLeaderboard();
        QVERIFY(b.idle());
        QCOMPARE(b.rows().size(), 5);
        QVERIFY(!b.page->state()->myEloRank());
        QVERIFY(!b.page->findChild<OwnPlaceCard*>());
        // A board without its wrapper reads the same.
        b.server.leaderboard().unwrapNextBoard();
        b.page->state()->loadEloLeaderboard();
        QVERIFY(b.idle());
        QCOMPARE(b.rows().size(), 5);
    }

    void droppedBoardShowsRetryWhichBringsTheRowsBack() {
        Board b("vi");
        b.players(3);
        // Both drops are used up by the opening load. A single click on the retry button then
        // brings the rows.
        b.server.script("/api/leaderboard/combined", Fault::dropped(), 2);
        b.open();
        QVERIFY(b.idle());
        QVERIFY(b.page->state()->eloError());
        auto* retry = b.page->findChild<QPushButton*>("retryButton");
        QVERIFY(retry);
        QCOMPARE(retry->text(), QString("Thử lại"));
        QVERIFY(!b.page->findChild<QLabel*>("errorText")->text().isEmpty());
        b.shot("leaderboard_error_vi_light_1280x720.png");
        // The other tab is unaffected.
        QVERIFY(b.page->state()->bestMovesBoard());
        retry->click();
        QVERIFY(b.idle());
        QCOMPARE(b.rows().size(), 3);
        // A reply that admits a failure shows the server failure, not an empty board nor the server's words.
        b.server.script("/api/leaderboard/combined", Fault::withStatus(200, Json{{"success", false}, {"error", "db down"}}));
        b.page->state()->loadEloLeaderboard();
        QVERIFY(b.idle());
        QCOMPARE(b.page->findChild<QLabel*>("errorText")->text(), QString("Lỗi máy chủ"));
        QVERIFY(b.page->findChild<QPushButton*>("retryButton"));
    }

    void aRowOpensThePlayerCardOnTheBoardsGameType() {
        Board b;
        // Both game types get players, so each of the four combinations of chip and tab has a row
        // to click.
        b.players(2, {2, 3});
        b.open();
        for (const GameKind kind : {GameKind::xiangqi, GameKind::xiangqi_hidden}) {
            // In the first round this chip is already chosen and the click does nothing; in the
            // second it loads the other game type for both tabs.
            b.page->findChild<QPushButton*>("chip_" + enumName(kind))->click();
            for (const char* tab : {"tab_elo", "tab_bestMoves"}) {
                b.page->findChild<QPushButton*>(tab)->click();
                QVERIFY(b.idle());
                // Rows just made get their places in the event loop. Before that a click on the
                // middle of a row could miss.
                QApplication::processEvents();
                b.opened.clear();
                const auto rows = b.page->findChildren<LeaderboardRow*>();
                QVERIFY2(!rows.isEmpty(), tab);
                auto* row = rows.first();
                QVERIFY(row->isVisible());
                QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
                // The kind must be that of the board in view, so the player card opens on the same
                // game type.
                QCOMPARE(b.opened, QStringList{row->userId() + " on " + enumName(kind)});
            }
        }
    }

    void textFormats() {
        // Only a full year-month-day with dashes is turned into day and month. Other texts come
        // back unchanged, the empty one too.
        QCOMPARE(formatPeriodDate("2025-01-06"), QString("06/01"));
        QCOMPARE(formatPeriodDate("2025/01/06"), QString("2025/01/06"));
        QCOMPARE(formatPeriodDate("06-01"), QString("06-01"));
        QCOMPARE(formatPeriodDate(""), QString(""));
        const QDateTime now = kNow;
        auto at = [&](qint64 secs) { return now.addSecs(secs).toString(Qt::ISODate); };
        const struct {
            qint64 secs;
            // Two units are shown, the second with two digits, and the rest is cut off: 26 hours
            // and 5 minutes give "1 days 02 hours", 59 seconds give no minutes. A time already
            // past gives the short "0 hours".
            const char* en;
        } cases[] = {{26 * 3600 + 300, "1 days 02 hours"}, {3 * 3600 + 7 * 60, "3 hours 07 minutes"}, {59, "0 hours 00 minutes"},
                     {-1, "0 hours"}, {2 * 86400 + 5 * 3600 + 10, "2 days 05 hours"}};
        for (const auto& c : cases) QCOMPARE(formatResetCountdown(at(c.secs), now), QString(c.en));
        // An empty or unreadable time gives a placeholder, not zero, which would look like a reset
        // happening now.
        QCOMPARE(formatResetCountdown("", now), QString("--"));
        QCOMPARE(formatResetCountdown("soon", now), QString("--"));

        BestMovesEntry row;
        row.validGames = 12;
        row.goodMoveRate = 45.26;
        QCOMPARE(goodMoveRowStats(row), QString("12 Games · 45.3%"));
        EloRankEntry elo;
        elo.totalGames = 40;
        elo.winRate = 55;
        QCOMPARE(eloRowStats(elo), QString("Games: 40 · Wins: 55.0%"));
        MyBestMovesRank mine;
        mine.validGames = 3;
        mine.goodMoveRate = 40;
        QCOMPARE(ownGoodMoveStats(mine), QString("Games: 3 · Good Rate: 40.0%"));
        QCOMPARE(ownGoodMoveHint(mine), std::optional<QString>("2 more games needed to enter the leaderboard"));
        // No moves missing means there is no rank to reach for, even with a next rank given, so
        // the hint about games still needed stays.
        mine.movesToNextRank = 0;
        mine.nextRank = 12;
        QCOMPARE(ownGoodMoveHint(mine), std::optional<QString>("2 more games needed to enter the leaderboard"));
        // With moves missing and a next rank known, that hint goes first, although three games are
        // still below the minimum.
        mine.movesToNextRank = 3;
        QCOMPARE(ownGoodMoveHint(mine), std::optional<QString>("3 more good moves to reach rank #12"));
        mine = MyBestMovesRank{};
        mine.validGames = 5;
        // Enough games and no next rank: there is nothing left to hint at.
        QVERIFY(!ownGoodMoveHint(mine));
        QCOMPARE(ownPlaceName("   "), QString("You"));
        QCOMPARE(ownPlaceName("Tú"), QString("Tú"));
        BestMovesLeaderboard board;
        board.period = "month";
        board.periodStart = "2025-01-06";
        board.periodEnd = "2025-01-12";
        board.resetAt = at(2 * 86400 + 5 * 3600 + 10);
        // The title follows the period the board itself names, not the one passed in. Below, an
        // unknown name such as "fortnight" falls back to the passed one.
        QCOMPARE(bestMovesHeaderTitle(board, BestMovesPeriod::week), QString("Best moves of the month."));
        board.period = "fortnight";
        QCOMPARE(bestMovesHeaderTitle(board, BestMovesPeriod::week), QString("Best moves of the week."));
        QCOMPARE(bestMovesResetLine(board, BestMovesPeriod::week, now), QString("Week 06/01 - 12/01 | Resets in 2 days 05 hours"));
        QCOMPARE(bestMovesThresholdLine(board), QString("Minimum 5 valid games to enter the leaderboard"));

        // Up to here no default container is set and the texts come out in English. This one
        // switches the same functions to Vietnamese.
        ProviderContainer vi;
        vi.set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        setDefaultContainer(&vi);
        QCOMPARE(ownPlaceName(" "), QString("Bạn"));
        mine = MyBestMovesRank{};
        mine.validGames = 3;
        QCOMPARE(ownGoodMoveHint(mine), std::optional<QString>("Cần thêm 2 ván để vào BXH"));
        QCOMPARE(formatResetCountdown(at(26 * 3600 + 300), now), QString("1 ngày 02 giờ"));
        QCOMPARE(formatResetCountdown(at(3 * 3600 + 7 * 60), now), QString("3 giờ 07 phút"));
        QCOMPARE(bestMovesThresholdLine(board), QString("Tối thiểu 5 ván hợp lệ để vào BXH"));
        // Cleared before `vi` goes out of scope, so that no later test meets a pointer to it.
        setDefaultContainer(nullptr);
    }

    // Takes 24 sets of pictures: two languages, two brightnesses, two sizes and three styles. The
    // loading and day pictures are taken for the classic style alone, which makes eight of those.
    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        for (const QString lang : {"vi", "en"})
            for (bool dark : {false, true})
                for (QSize size : {QSize(1280, 720), QSize(900, 1600)})
                    for (AppVisualStyle style : {AppVisualStyle::classic, AppVisualStyle::jade, AppVisualStyle::royal}) {
                        if (testsupport::layoutCheckSkips({lang, dark ? "dark" : "light", visualStyleStorageKey(style),
                                                           QStringLiteral("%1x%2").arg(size.width()).arg(size.height())}))
                            continue;
                        Board b(lang, dark, size, style);
                        b.server.leaderboard().seedCommunity();
                        b.players(8);
                        b.server.auth().setCountry(b.me, "VN");
                        b.server.leaderboard().addResults(b.me, 2, 3, 2, 1);
                        // Three games are below the minimum, so my own card on the best moves tab
                        // shows the hint about games still needed.
                        for (int g = 0; g < 3; ++g)
                            b.server.leaderboard().addAnalysedGame(b.me, 2, 16, 40, kNow.toMSecsSinceEpoch() - 1000);
                        b.open();
                        QVERIFY(b.idle());
                        const QString tail = QStringLiteral("%1_%2_%3_%4x%5.png")
                                                 .arg(lang, dark ? "dark" : "light", visualStyleStorageKey(style))
                                                 .arg(size.width())
                                                 .arg(size.height());
                        b.shot("leaderboard_elo_" + tail);
                        b.page->findChild<QPushButton*>("tab_bestMoves")->click();
                        QApplication::processEvents();
                        b.shot("leaderboard_moves_" + tail);
                        if (style == AppVisualStyle::classic) {
                            // The answer is held until every picture of the loading page is taken.
                            const QString dayBoard = "/api/leaderboard/best-moves";
                            // Counted beforehand, so the check below waits for exactly one new
                            // request, whatever was asked on this path earlier.
                            const qsizetype asked = b.server.requestsTo(dayBoard).size();
                            // Scripted before the period is chosen, because choosing it sends the
                            // request.
                            b.server.script(dayBoard, Fault::held());
                            b.page->state()->selectPeriod(BestMovesPeriod::day);
                            QTRY_VERIFY(b.page->state()->bestMovesLoading());
                            // Released only once the server holds it: a quick picture is taken before the
                            // request arrives, and a release then finds nothing, the request held for good.
                            QTRY_COMPARE(b.server.requestsTo(dayBoard).size(), asked + 1);
                            b.shot("leaderboard_loading_" + tail, [&b] { return b.page->state()->bestMovesLoading(); });
                            QVERIFY2(b.page->state()->bestMovesLoading(), "the board came while its loading was pictured");
                            // Only now may the answer come; the same board then serves for the
                            // picture of the day.
                            b.server.releaseHeld();
                            QVERIFY(b.idle());
                            b.shot("leaderboard_day_" + tail);
                        }
                    }
    }
};

// Needs a full QApplication, since the tests build widgets, take pictures of them and style the
// application.
QTEST_MAIN(TestLeaderboard)
#include "test_leaderboard.moc"
