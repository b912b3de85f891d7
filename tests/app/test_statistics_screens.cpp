// The statistics screens against the development server over real sockets:
// the profile's overview tab, "/analytics", the cards, the filter views and
// the moves-by-quality page; screenshots of all three (loaded, empty, error)
// in both sizes, themes and languages.
#include "analysis/statistics/analytics_overview.h"
#include "analysis/statistics/metrics_analysis_page.h"
#include "analysis/statistics/moves_by_quality_page.h"
#include "analysis/statistics/statistics_cards.h"
#include "analysis/statistics/statistics_filter_bar.h"
#include "analysis/statistics/statistics_services.h"
#include "analysis/statistics/statistics_widgets.h"
#include "account/current_user.h"
#include "app/profile/profile_screen.h"
#include "board/xiangqi_board_v2.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "devserver/analysis_module.h"
#include "services/player_figures.h"
#include "shared/move_list/move_quality.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/notices.h"
#include "shell/popups/sheet_look.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "../account/auth_fixture.h"
#include "screen_check.h"

#include "loading_check.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QAreaSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QPointer>
#include <QPushButton>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace pelvaro;
using namespace authtest;
using devserver::Fault;
using devserver::Json;

namespace {

// The Xiangqi start position, ranks 9 down to 0, with "w" to move. The white cannons stand on b2
// and h2, so the moves "h2e2" and "b2e2" used below both fit it.
const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// A moves-by-quality reply of `n` moves (ply from `first`), as the server would send it.
Json movesBody(int n, bool hasMore, std::optional<int> total, int first = 1, const char* quality = "Blunder",
               const std::function<void(int, Json&)>& edit = {}) {
    // Plies count up from `first`: n = 2 and first = 11 give plies 11 and 12. The score difference
    // counts from 250 by position in the page, so the second move of any page has 251.
    Json moves = Json::array();
    for (int i = 0; i < n; ++i) {
        Json m{{"game_id", "g1"},           {"ply", first + i},          {"move_uci", "h2e2"},
               {"fen_before", kStart},      {"best_move", "b2e2"},       {"quality", quality},
               {"score_diff_cp", 250 + i},  {"side_to_move", "w"},       {"phase", "OPENING"},
               {"game_start_time", "2024-03-05T08:09:00Z"},              {"game_result", "win"},
               {"opponent_name", "Lan Anh"}, {"player_color", "white"}};
        // The hook gets the ply, not the index, and runs before the move is copied into the array,
        // so a test can spoil a single field of a single move.
        if (edit) edit(first + i, m);
        moves.push_back(m);
    }
    Json data{{"moves", moves}, {"quality", quality}};
    // Without a total the key is left out of the reply altogether, not sent as null.
    if (total) data["total"] = *total;
    // `pagination` sits beside `data`, not inside it, while the total is part of `data`.
    return Json{{"success", true}, {"data", data}, {"pagination", {{"has_more", hasMore}}}};
}

// A signed-in app in one window, talking to the development server that AuthWorld starts. The
// constructor leaves it at the home page with the player's figures loaded and no analysis request
// made, so each test can compare the request log with an exact list.
struct StatsUi : AuthWorld {
    // Tests fill this with designated initialisers such as `{.size = size, .fixture = false}`,
    // which must follow the order of the fields. The screenshots fill it by position, so a new or
    // moved field affects them too.
    struct Options {
        QString language = "vi";
        Brightness brightness = Brightness::light;
        QSize size = QSize(1280, 720);
        // Whether the server gets the recorded games. Tests that script their replies or build
        // cards by hand turn it off.
        bool fixture = true;
    };
    // Set by `addUser()` in the constructor. The request paths below are built from it, so they
    // mean nothing before that.
    QString userId;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<RecordingAnalyticsBackend> events = std::make_shared<RecordingAnalyticsBackend>();

    StatsUi() : StatsUi(Options()) {}
    explicit StatsUi(Options o) {
        start({analyticsProvider.overrideWithValue(std::make_shared<AppAnalytics>(events)),
               statisticsTimingProvider.overrideWithValue(StatisticsTiming{0, 0, 0})});
        // The user has to exist before the games are loaded, since they are stored under this id,
        // and before the sign-in.
        userId = auth().addUser("demo@example.com", "secret1", "Demo");
        if (o.fixture) {
            QString error;
            // The games are loaded relative to the present time, so they keep falling inside
            // ranges such as the last 30 days whenever the tests run.
            if (!server->analysis().loadStatisticsGames(userId, devserver::AnalysisModule::statisticsFixturePath(),
                                                        QDateTime::currentDateTimeUtc(), &error))
                qFatal("%s", qPrintable(error));
        }
        const auto r = login("demo@example.com", "secret1");
        // A constructor cannot report a failed test, and nothing below makes sense without a
        // session, so this stops the whole run.
        if (!r || !r->isOk()) qFatal("sign-in failed");
        c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(r->value().session));
        // The function is stored in the same container it points to, so the raw pointer cannot
        // outlive it. It looks up the user at each call and gives an empty id once nobody is
        // signed in.
        c->set(statisticsUserIdProvider, std::function<QString()>([cc = c.get()] {
                   const auto user = cc->read(currentUserProvider).user();
                   return user ? user->id : QString();
               }));
        // Language, brightness, fonts and style are set before the window is built, so the first
        // widgets already have their final look.
        c->set(appLocalizationsProvider, &AppLocalizations::load(o.language));
        c->read(themeControllerProvider)->setBrightness(o.brightness);
        AppFonts::load();
        AppTheme::apply(*qApp, c->read(themeControllerProvider)->colors());
        setDefaultContainer(c.get());
        window = std::make_unique<QWidget>();
        // Ties the container to the window, so widgets placed inside it find this one by going up
        // their parents.
        attachContainer(window.get(), *c);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the navigator to the layout makes it a child of the window, so searches from the
        // window find the routed pages too.
        layout->addWidget(router()->navigator());
        // Simple labels for the home page and a second page give the navigation tests somewhere to
        // start from and return to.
        router()->setBuilder("/", [](const NavigationState&) -> QWidget* { return new QLabel("home"); });
        router()->setBuilder("/other", [](const NavigationState&) -> QWidget* { return new QLabel("other"); });
        installStatisticsPages(*router(), *c);
        window->resize(o.size);
        // The scale follows the window's size and is set before the first route is opened, so
        // pages are laid out for it from the start.
        c->set(screenScaleProvider, ScreenScale::forWindow(o.size));
        window->show();
        router()->go("/");
        QTRY_COMPARE(router()->currentLocation(), QString("/"));
        // The owner of the player's figures asks for the profile alone at
        // sign-in, as the home card reads it; every analysis request is a screen's.
        c->read(playerFiguresProvider);
        QTRY_VERIFY(c->read(playerFiguresProvider).loaded);
        // The figures were read once and must have cost exactly one request. The explicit
        // `qsizetype` is needed because QCOMPARE wants both sides of the same type.
        QCOMPARE(server->requestsTo("/api/users/" + userId + "/profile").size(), qsizetype(1));
        // The baseline for the tests: whatever appears on this path later was asked for by a
        // screen the test opened.
        QCOMPARE(server->requestsTo(analysisPath()).size(), qsizetype(0));
    }
    // The window and its pages go first, while the container they read from is still there. The
    // base class takes the container down after this body has run.
    ~StatsUi() {
        window.reset();
        setDefaultContainer(nullptr);
    }
    AppRouter* router() { return c->read(routerProvider).get(); }
    QString analysisPath() const { return "/api/users/" + userId + "/analysis"; }
    // The game types asked for, in the order the server received them. A repeated request shows up
    // as a repeated entry, so comparing this list also proves that nothing was fetched twice.
    QStringList analysisTypes() {
        QStringList out;
        for (const auto& r : server->requestsTo(analysisPath())) out << r.query.queryItemValue("type");
        return out;
    }
    // The offsets asked for, in order. A request without an offset also reads as 0, because
    // `toInt()` gives 0 for an empty string.
    QList<int> movesOffsets() {
        QList<int> out;
        for (const auto& r : server->requestsTo("/api/users/moves-by-quality")) out << r.query.queryItemValue("offset").toInt();
        return out;
    }
    // The profile is shown in the window without the router: the navigator is hidden and the
    // screen takes its place in the layout. The layout makes it a child of the window, which
    // deletes it at the end.
    ProfileScreen* openProfile() {
        auto* screen = new ProfileScreen(*c);
        router()->navigator()->hide();
        window->layout()->addWidget(screen);
        return screen;
    }
    // Pushes the page and runs the event loop until its first load has ended, well or badly. After
    // ten seconds it gives nullptr, so callers check the pointer before use. Replies must be
    // scripted before this call.
    MovesByQualityPage* openMoves(const QString& quality) {
        auto* page = new MovesByQualityPage(*c, quality);
        router()->pushPage(page);
        return QTest::qWaitFor([&] { return !page->isLoading(); }, 10000) ? page : nullptr;
    }
    // Waits 200 ms so that animations and late layouts settle before the grab. `holds` tells the
    // screenshot check which state the page has to keep, such as a scroll position.
    void shot(const QString& name, const testsupport::LayoutHeldState& holds = {}) {
        QTest::qWait(200);
        testsupport::saveScreenIfAsked(window, window->grab().toImage(), name + ".png", {}, holds);
    }
};

// Gives nullptr when no label has that name.
QLabel* labelNamed(const QWidget* w, const QString& name) { return w->findChild<QLabel*>(name); }

}  // namespace

// The slots are independent of one another: each builds its own StatsUi with a new server, user
// and window, so no request log or theme passes between them.
class TestStatisticsScreens : public QObject {
    Q_OBJECT
private slots:
    void overviewKeysKindsAndError() {
        StatsUi ui;
        auto* screen = ui.openProfile();
        AnalyticsOverview* overview = screen->analyticsOverview();
        // The overview swaps its body as the load goes on, and the body's object name tells which
        // state it is in. It is asked for anew each time because the old body may be gone.
        QTRY_VERIFY(overview->body() && overview->body()->objectName() == "overviewData");
        QCOMPARE(ui.analysisTypes(), QStringList{"xiangqi"});
        QVERIFY(overview->findChild<QWidget*>("moveQualityPanel"));
        QVERIFY(overview->findChild<QWidget*>("statisticsOverviewCard"));
        // The hidden-piece kind: a new key, no phase card or move-quality panel.
        screen->setSelectedGameKind(1);
        QTRY_VERIFY(overview->body() && overview->body()->objectName() == "overviewData");
        // Switching the kind adds exactly one request and does not ask for the first kind again.
        QCOMPARE(ui.analysisTypes(), (QStringList{"xiangqi", "xiangqi_hidden"}));
        QCOMPARE(overview->key(), (UserAnalysisQuery{GameType::xiangqi_hidden, AnalyticsRange::last30Days, TimeControlType::rapid}));
        QVERIFY(!overview->body()->findChild<QWidget*>("moveQualityPanel"));
        QVERIFY(!overview->body()->findChild<QWidget*>("statisticsOverviewCard"));
        QVERIFY(overview->body()->findChild<QWidget*>("eloInfoCard"));
        // An error: the text and what the failure means, in both languages.
        for (const auto& [lang, text] : {std::pair{"vi", "Lỗi tải phân tích: Lỗi máy chủ"},
                                         std::pair{"en", "Error loading analytics: Server error"}}) {
            // Language and fault are both in place before the overview is built. The fault answers
            // one request, so each pass of the loop scripts its own.
            ui.c->set(appLocalizationsProvider, &AppLocalizations::load(lang));
            ui.server->script(ui.analysisPath(), Fault::withStatus(500));
            AnalyticsOverview fresh(*ui.c, 0);
            // The key for kind 0 already holds figures from the start of this test. Dropping them
            // forces a new request, which then meets the scripted 500.
            ui.c->invalidate(userAnalysisProvider(fresh.key()));
            QTRY_VERIFY(fresh.body() && fresh.body()->objectName() == "overviewError");
            // In the error state the body itself is the label, so the cast needs no search.
            QCOMPARE(static_cast<QLabel*>(fresh.body())->text(), QString(text));
        }
    }

    // The overview's rating is where its chart ends, for both kinds.
    void theOverviewsRatingEndsItsChart() {
        StatsUi ui;
        auto* screen = ui.openProfile();
        AnalyticsOverview* overview = screen->analyticsOverview();
        // The rating shown and the chart's last point, read afresh: the body is rebuilt as figures come.
        auto shown = [overview]() -> QPair<QString, QString> {
            // No meta-object of its own: found by name.
            auto* card = overview->body() ? static_cast<EloInfoCard*>(overview->body()->findChild<QWidget*>("eloInfoCard")) : nullptr;
            auto* current = card ? card->findChild<QLabel*>("eloCurrent") : nullptr;
            if (!current || card->chart()->points().isEmpty()) return {};
            // The cast drops the fraction, so a last point of 1487.6 is compared as "1487".
            return {current->text(), QString::number(qint64(card->chart()->points().last().elo))};
        };
        for (int kind : {0, 1}) {
            screen->setSelectedGameKind(kind);
            // The rating and the chart depend on two separate requests. Waiting for the figures,
            // then for a filled label, and retrying the comparison lets either one arrive first.
            QTRY_VERIFY(ui.c->read(playerFiguresProvider).loaded);
            QTRY_VERIFY(!shown().first.isEmpty());
            QTRY_COMPARE(shown().first, shown().second);
        }
    }

    // Builds the cards straight from hand-made figures, with no request, to reach values the
    // recorded games do not have.
    void ringCardAndCardEdges() {
        StatsUi ui({.fixture = false});
        QWidget host;
        attachContainer(&host, *ui.c);
        UserAnalysisStats s;
        // Three wins out of no games, and a rate above 100: the bar's share must not divide by
        // zero, the count is still shown as given, and the ring stops at 1.0 instead of 1.4.
        s.totalGames = 0;
        s.wins = 3;
        s.winRate = 140;
        ResultsRingCard ring(s, &host);
        QCOMPARE(ring.shownBar(0), 0.0);  // no games: an empty bar
        QCOMPARE(ring.shownCount(0), qint64(3));
        QCOMPARE(ring.shownRing(), 1.0);  // held to a full ring
        // The curves: ease-out cubic is well ahead of linear at the middle.
        QVERIFY(easeOutCubicCurve().valueForProgress(0.5) > 0.85);
        // Ease-in-out is symmetric, so it stands at one half in the middle. Ease-out cubic,
        // checked before it, gives 1 - 0.5 × 0.5 × 0.5 = 0.875 there, hence its bound of 0.85.
        QVERIFY(std::abs(easeInOutCurve().valueForProgress(0.5) - 0.5) < 0.01);

        // No rating points: a flat line at 0, y from -25 to 25, no bottom labels.
        EloInfoCard elo(UserAnalysisStats{}, std::nullopt, std::nullopt, &host);
        QCOMPARE(elo.chart()->axes().minY, -25.0);
        QCOMPARE(elo.chart()->axes().maxY, 25.0);
        // A line needs two points to be drawn, so an empty history becomes 0 at both x = 0 and x =
        // 1.
        QCOMPARE(elo.chart()->axes().points, (QList<QPointF>{{0, 0}, {1, 0}}));
        QVERIFY(elo.chart()->bottomLabels().isEmpty());
        // The labels are the multiples of ten inside -25 to 25; the ends of the axis get none.
        QCOMPARE(elo.chart()->leftLabels(), (QStringList{"-20", "-10", "0", "10", "20"}));
        // The pill for a gain, a loss and no change.
        for (const auto& [change, text] : {std::pair{8, "+8"}, std::pair{-8, "-8"}, std::pair{0, "0"}}) {
            // Zero is written without a sign and a gain with its plus, so the three cases cannot
            // be told apart by the number alone.
            UserAnalysisStats st;
            st.lastEloChange = change;
            EloInfoCard card(st, std::nullopt, std::nullopt, &host);
            QCOMPARE(card.changePill()->property("changeText").toString(), QString(text));
        }
        QCOMPARE(eloChangeLook(8).foreground, QColor(0xFF2E7D32));
        QCOMPARE(eloChangeLook(-8).foreground.red() > 150, true);

        // Skills alone start with their heading; phases 0 show 0% three times.
        StatisticsOverviewCard phases(UserAnalysisStats{}, PhaseSkills{}, false, std::nullopt, &host);
        // `findChildren()` lists siblings in the order they were added, so the first label is the
        // card's first line.
        const auto labels = phases.findChildren<QLabel*>();
        QCOMPARE(labels.first()->text(), QString("Kỹ năng theo giai đoạn"));
        int zeros = 0;
        // A bool added to an int counts the labels that match; the name is checked as well, so
        // another "0%" on the card would not count.
        for (auto* l : labels) zeros += l->objectName() == "phaseValue" && l->text() == "0%";
        QCOMPARE(zeros, 3);
        // With the overview part turned off the donut is not built at all, while the next card has
        // one that is merely empty.
        QVERIFY(!phases.donut());
        // The donut: no slices without games, three with.
        StatisticsOverviewCard none(UserAnalysisStats{}, PhaseSkills{}, true, std::nullopt, &host);
        QCOMPARE(none.donut()->series()->count(), 0);
        UserAnalysisStats played;
        played.totalGames = 10;
        played.wins = 5;
        played.draws = 2;
        played.losses = 3;
        StatisticsOverviewCard some(played, PhaseSkills{}, true, std::nullopt, &host);
        // 5 wins, 2 draws and 3 losses give one slice each.
        QCOMPARE(some.donut()->series()->count(), 3);
        QVERIFY(!some.donut()->series()->slices().first()->isLabelVisible());

        // The move-quality panel with no moves.
        MoveQualityPanel empty(0, 0, 0, 0, 0, std::nullopt, [](const QString&) {}, &host);
        int rows = 0;
        for (auto* l : empty.findChildren<QLabel*>()) rows += l->objectName() == "qualityValue" && l->text() == "0 (0%)";
        // With no moves every share is a division by zero, which has to end as 0% in each of the
        // three rows.
        QCOMPARE(rows, 3);
        ui.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        // A second panel is built after the language change, so this checks the texts a panel
        // starts with, not a switch while it is shown.
        MoveQualityPanel en(0, 0, 0, 0, 0, std::nullopt, [](const QString&) {}, &host);
        QCOMPARE(labelNamed(&en, "qualityAccuracy")->text(), QString("0% (0 moves)"));
    }

    void chartHoverShowsThePoint() {
        StatsUi ui;
        QWidget host;
        attachContainer(&host, *ui.c);
        host.resize(600, 260);
        auto* chart = new RatingChart(&host);
        chart->setGeometry(0, 0, 600, 240);
        QList<RatingPoint> points;
        // Point i lies at 1400 + 3 × i, so point 10 is at 1430, the position the hover is aimed
        // at.
        for (int i = 0; i < 30; ++i) points << RatingPoint{QString("%1/3").arg(i + 1), 1400.0 + i * 3};
        chart->setPoints(points);
        host.show();
        // The plot area has its real size only once the window has been laid out; the mapping
        // below would be off before that.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Goes from the chart's values to the chart item, from there to the scene and then to the
        // view, because `hoverAt()` takes view coordinates.
        const QPointF at = chart->mapFromScene(chart->chart()->mapToScene(chart->chart()->mapToPosition(QPointF(10, 1430))));
        chart->hoverAt(at);
        QCOMPARE(chart->hoverIndex(), std::optional<int>(10));
        chart->clearHover();
        QVERIFY(!chart->hoverIndex());
        // Thirty points must not give thirty labels: at most seven stay along the bottom.
        QVERIFY(chart->bottomLabels().size() <= 7);
    }

    // However narrow or short the chart, its axis labels never overlap one another.
    void chartLabelsNeverOverlap() {
        StatsUi ui;
        QWidget host;
        attachContainer(&host, *ui.c);
        auto* chart = new RatingChart(&host);
        QList<RatingPoint> points;
        // Long date labels and ratings that jump between 1400 and 1640 make both axes as crowded
        // as they can get here. The day wraps after 28, so 40 points still give plausible dates.
        for (int i = 0; i < 40; ++i) points << RatingPoint{QString("%1/12/2026").arg(i % 28 + 1), 1400.0 + (i % 7) * 40};
        chart->setPoints(points);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        for (const QSize size : {QSize(600, 240), QSize(260, 180), QSize(180, 120)}) {
            host.resize(size);
            chart->setGeometry(QRect(QPoint(0, 0), size));
            // Lets the resize take effect, so the labels are read where the new size puts them.
            QApplication::processEvents();
            const auto placed = chart->placedLabels();
            // Without at least two labels the loops below would compare nothing and pass.
            QVERIFY(placed.size() >= 2);
            for (int i = 0; i < placed.size(); ++i)
                for (int j = i + 1; j < placed.size(); ++j)
                    QVERIFY2(!placed[i].first.intersects(placed[j].first),
                             qPrintable(QString("%1 over %2 at %3x%4").arg(placed[i].second, placed[j].second)
                                            .arg(size.width()).arg(size.height())));
        }
    }

    // A closed chart takes its chart, series and the area's edges with it.
    void closedChartsLeaveNothing() {
        StatsUi ui;
        QWidget host;
        attachContainer(&host, *ui.c);
        auto* rating = new RatingChart(&host);
        rating->setPoints({RatingPoint{"1/3", 1400.0}, RatingPoint{"2/3", 1410.0}});
        auto* donut = new ResultsDonut(UserAnalysisStats{}, &host);
        // A QPointer turns null when its object is destroyed, so these can be asked after the
        // charts are gone without owning anything.
        QList<QPointer<QObject>> owned{QPointer<QObject>(rating->chart()), QPointer<QObject>(donut->chart())};
        for (QChartView* view : {static_cast<QChartView*>(rating), static_cast<QChartView*>(donut)})
            for (QAbstractSeries* series : view->chart()->series()) {
                // An area's upper and lower edges are series of their own that the chart does not
                // list, so they have to be added by hand to be watched.
                owned << QPointer<QObject>(series);
                if (auto* area = qobject_cast<QAreaSeries*>(series))
                    owned << QPointer<QObject>(area->upperSeries()) << QPointer<QObject>(area->lowerSeries());
            }
        // Makes sure the search found everything: if a series were missed, the check after the
        // deletes would pass without having looked at it.
        QCOMPARE(owned.size(), 7);  // two charts, the donut, the line, the area and its two edges
        // Deleted directly while the parent still lives, so what disappears is due to the charts
        // themselves and not to the host's end.
        delete rating;
        delete donut;
        for (const auto& object : owned) QVERIFY(!object);
    }

    // The profile's overview is the way in to the full statistics page.
    void theOverviewOpensTheStatisticsPage() {
        StatsUi ui;
        // The profile replaces the navigator in the window, yet the new page is still found below:
        // `findChild()` also searches hidden widgets.
        auto* screen = ui.openProfile();
        QPushButton* open = screen->statisticsButton();
        QVERIFY(open);
        QCOMPARE(open->text(), QString("Xem thống kê chi tiết"));
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY(ui.window->findChild<QWidget*>("metricsAnalysisPage"));
        QCOMPARE(ui.router()->currentLocation(), QString("/analytics"));
    }

    void metricsPage() {
        StatsUi ui;
        // Puts another page under the statistics, so that going back can be seen to lead home and
        // not to the page before.
        ui.router()->push("/other");
        ui.router()->push("/analytics");
        MetricsAnalysisPage* page = nullptr;
        // The page is looked up by its object name as a plain QWidget and cast, and the lookup is
        // repeated until the route has been built.
        QTRY_VERIFY((page = static_cast<MetricsAnalysisPage*>(ui.window->findChild<QWidget*>("metricsAnalysisPage"))) != nullptr);
        QCOMPARE(page->titleLabel()->text(), QString("Phân tích chỉ số - Cờ vua"));
        // The key joins the game's index, the time control's index and the range: first game,
        // first control, last 30 days.
        QCOMPARE(page->contentKey(), QString("0_0_last30Days"));
        QTRY_COMPARE(ui.analysisTypes(), QStringList{"chess"});
        QVERIFY(page->filterBar() && page->filterBar()->isVisible());
        QTest::mouseClick(page->tab(1), Qt::LeftButton);
        // Compared without waiting, so the title and the key change with the click itself; the
        // figures follow when the request returns.
        QCOMPARE(page->titleLabel()->text(), QString("Phân tích chỉ số - Cờ tướng"));
        QCOMPARE(page->contentKey(), QString("1_0_last30Days"));
        QCOMPARE(page->content()->key(), (UserAnalysisQuery{GameType::xiangqi, AnalyticsRange::last30Days, TimeControlType::rapid, true}));
        QTRY_COMPARE(ui.analysisTypes(), (QStringList{"chess", "xiangqi"}));
        QTRY_VERIFY(page->content()->findChild<QWidget*>("eloInfoCard"));
        // Once, whatever happens after.
        QTRY_COMPARE(ui.events->events.size(), size_t(1));
        // The view is reported once per opening of the page. Changing the tab did not add a second
        // event, and the count is checked again after leaving.
        QCOMPARE(ui.events->events[0].name, QString("view_system_stats"));
        QCOMPARE(ui.events->events[0].parameters, Json({{"stats_type", "general"}}));
        // The theme button swaps its icon with the brightness.
        const QString before = page->themeButton()->text();
        QTest::mouseClick(page->themeButton(), Qt::LeftButton);
        QCOMPARE(ui.c->read(themeControllerProvider)->brightness(), Brightness::dark);
        QVERIFY(page->themeButton()->text() != before);
        // Back leads home, not to the page it came from.
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QTRY_COMPARE(ui.router()->currentLocation(), QString("/"));
        // An empty stack shows that "/other" was dropped as well, not just covered by the home
        // page.
        QVERIFY(!ui.router()->canPop());
        QCOMPARE(ui.events->events.size(), size_t(1));
        // A failed load shows what the failure means instead of the cards, never the server's words.
        ui.server->script(ui.analysisPath(), Fault::withStatus(500, Json{{"message", "down"}}));
        // A key no earlier step has loaded, so the view must send a request and meets the scripted
        // failure. It stands alone, without the page, since the page has just been left.
        StatisticsContentView failed(*ui.c, GameType::xiangqi_hidden, TimeControlType::blitz, AnalyticsRange::today);
        QTRY_VERIFY(failed.findChild<QLabel*>("statisticsError"));
        QCOMPARE(failed.findChild<QLabel*>("statisticsError")->text(), QString("Lỗi máy chủ"));
        QVERIFY(!failed.findChild<QWidget*>("eloInfoCard"));
    }

    // Waiting for the figures: the kit's ring within 100 ms, gone with the reply.
    void aRingTurnsWhileTheFiguresAreFetched() {
        // Two passes cover both themes and both languages without trying all four pairs.
        for (const bool dark : {false, true}) {
            StatsUi::Options o;
            o.language = dark ? "en" : "vi";
            o.brightness = dark ? Brightness::dark : Brightness::light;
            StatsUi ui(o);
            // Held back for 900 ms, the reply leaves enough time for the ring to be seen; an
            // immediate one could arrive before the first look.
            ui.server->script(ui.analysisPath(), Fault::delayed(900));
            const qint64 ringMs = testsupport::uiMsUntil([&] { ui.router()->push("/analytics"); }, [&] {
                return testsupport::kitRingShows(ui.window->findChild<QWidget*>("metricsAnalysisPage"));
            });
            // The time counted is the UI thread's processor time, so a busy machine does not fail
            // the test. A negative result fails as well, as no time at which the ring showed.
            QVERIFY2(ringMs >= 0 && ringMs <= 100, qPrintable(QString("ring after %1 ms of the UI thread's processor time").arg(ringMs)));
            QTRY_VERIFY_WITH_TIMEOUT(!testsupport::kitRingShows(ui.window->findChild<QWidget*>("metricsAnalysisPage")), 5000);
            // Shows that the ring belonged to a real request and not to figures that were there
            // already.
            QVERIFY(!ui.server->requestsTo(ui.analysisPath()).isEmpty());
        }
    }

    void metricsFiltersChangeTheFigures() {
        // The fixture's Xiangqi games are all blitz, spread over the last 30 days.
        StatsUi ui;
        ui.router()->push("/analytics");
        MetricsAnalysisPage* page = nullptr;
        QTRY_VERIFY((page = static_cast<MetricsAnalysisPage*>(ui.window->findChild<QWidget*>("metricsAnalysisPage"))) != nullptr);
        page->setGameIndex(1);
        // Looks the figures up under the page's current key at each call, so it follows every
        // change of filter. It gives nothing while a key has no value yet.
        auto shown = [&]() -> std::optional<UserAnalysis> {
            const auto v = ui.c->read(userAnalysisProvider(page->content()->key()));
            if (!v.hasValue()) return std::nullopt;
            return v.value();
        };
        auto totalShown = [&] {
            // A timeout gives -1, which no count of games can be, so it is not mistaken for an
            // empty result.
            if (!QTest::qWaitFor([&] { return shown().has_value(); }, 5000)) return qint64(-1);
            return shown()->stats.totalGames;
        };
        // `last()` needs at least one request in the log, so this is called after `totalShown()`
        // has waited for an answer.
        auto lastQuery = [&] { return ui.server->requestsTo(ui.analysisPath()).last().query; };
        // Rapid, the last 30 days: sent, applied, and none of the games is rapid.
        QCOMPARE(totalShown(), qint64(0));
        QCOMPARE(lastQuery().queryItemValue("time_control"), QString("rapid"));
        const QDateTime from = QDateTime::fromString(lastQuery().queryItemValue("from"), Qt::ISODate);
        const QDateTime to = QDateTime::fromString(lastQuery().queryItemValue("to"), Qt::ISODate);
        // Both ends are local midnights and the upper one is the start of tomorrow, so today
        // counts in full. On 30 June the range runs from 1 June 00:00 to 1 July 00:00, which is 30
        // days.
        QCOMPARE(from.toLocalTime(), QDateTime(QDate::currentDate().addDays(-29), QTime(0, 0)));
        QCOMPARE(to.toLocalTime(), QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
        // The server applied the filter, so neither the flag nor the note about unfiltered figures
        // may appear.
        QVERIFY(!shown()->unfiltered);
        QVERIFY(!page->content()->findChild<QLabel*>("statisticsUnfilteredNote"));
        // Blitz: every game of the month.
        QTest::mouseClick(page->filterBar()->chips()[1], Qt::LeftButton);
        QCOMPARE(page->contentKey(), QString("1_1_last30Days"));
        QVERIFY(page->filterBar()->chips()[1]->selected());
        const qint64 month = totalShown();
        // More than ten games, so that the comparisons with the shorter and the longer range below
        // say something.
        QVERIFY(month > 10);
        // Each game of the range gives one point on the rating line.
        QCOMPARE(shown()->stats.ratingProgress.size(), month);
        // The last 7 days hold fewer; all time at least the month, and without dates.
        page->filterBar()->choose(AnalyticsRange::last7Days);
        QCOMPARE(page->filterBar()->rangeButton()->property("label").toString(), QString("7 ngày qua"));
        const qint64 week = totalShown();
        QVERIFY(week > 0 && week < month);
        page->filterBar()->choose(AnalyticsRange::allTime);
        // "At least" and not "more", since the recorded games may all lie inside the month.
        QVERIFY(totalShown() >= month);
        // All time is asked for by leaving both dates out, not by sending very early and late
        // ones.
        QVERIFY(!lastQuery().hasQueryItem("from") && !lastQuery().hasQueryItem("to"));
        // A custom range before the fixture: nothing; the label reads its days.
        page->setRangePicker([](QWidget*, const std::optional<DateRange>&) {
            // Answers in place of the dialog, which would otherwise wait for a user. The range
            // ends years before the recorded games begin.
            return std::optional<DateRange>(DateRange{QDate(2021, 3, 5), QDate(2021, 4, 12)});
        });
        page->filterBar()->choose(AnalyticsRange::custom);
        QCOMPARE(page->range(), AnalyticsRange::custom);
        QCOMPARE(page->filterBar()->rangeButton()->property("label").toString(), QString("5/3 - 12/4"));
        QCOMPARE(totalShown(), qint64(0));
        // A server that ignores the filter: its figures, said to be unfiltered;
        // the rating line, whose points carry dates, is still cut to the range.
        ui.server->analysis().setIgnoreStatisticsFilters(true);
        // The key has not changed, so the page would keep the filtered figures it already has;
        // dropping them makes it ask again.
        ui.c->invalidate(userAnalysisProvider(page->content()->key()));
        QTRY_VERIFY(shown() && shown()->unfiltered);
        // The server now sends its full totals although the range from 2021 is still chosen, so
        // the count is at least the month's.
        QVERIFY(shown()->stats.totalGames >= month);
        // All the points are dated after the chosen range, so the cut leaves none of them.
        QVERIFY(shown()->stats.ratingProgress.isEmpty());
        QTRY_VERIFY(page->content()->findChild<QLabel*>("statisticsUnfilteredNote"));
        QVERIFY(page->content()->findChild<QLabel*>("statisticsUnfilteredNote")->text().startsWith("Máy chủ chưa lọc"));
        ui.shot("statistics_metrics_unfiltered_vi_light");
    }

    void filterViews() {
        StatsUi ui({.fixture = false});
        QWidget host;
        attachContainer(&host, *ui.c);
        // The callbacks write into these lists. They are declared before the bar, so they outlive
        // the functions that refer to them.
        QList<int> chips;
        QList<AnalyticsRange> ranges;
        QList<DateRange> picked;
        const DateRange stored{QDate(2024, 1, 5), QDate(2024, 2, 3)};
        StatisticsFilterBar::Inputs in;
        in.timeControlIndex = 0;
        in.customRange = stored;
        in.onTimeControlChanged = [&](int i) { chips << i; };
        in.onRangeSelected = [&](AnalyticsRange r) { ranges << r; };
        in.onCustomRangePicked = [&](DateRange d) { picked << d; };
        in.rangeLabel = [&](AnalyticsRange r) { return rangeLabel(r, stored); };
        StatisticsFilterBar bar(in, &host);
        // In the app's language (the Vietnamese day/month for a chosen range).
        QCOMPARE(bar.rangeButton()->property("label").toString(), QString("30 ngày qua"));
        // The last entry is the custom range, which shows its own days because one is stored: 5
        // January to 3 February reads "5/1 - 3/2".
        QCOMPARE(bar.menuLabels(), (QStringList{"Hôm nay", "Hôm qua", "7 ngày qua", "30 ngày qua", "Toàn thời gian", "5/1 - 3/2"}));
        QTest::mouseClick(bar.chips()[0], Qt::LeftButton);  // already selected: still reported
        QTest::mouseClick(bar.chips()[2], Qt::LeftButton);
        QCOMPARE(chips, (QList<int>{0, 2}));
        // The bar reports a click but does not move its own selection: chip 2 was clicked, yet
        // chip 0 stays selected. Whoever owns the bar has to pass the new index in.
        QVERIFY(bar.chips()[0]->selected() && !bar.chips()[1]->selected());
        bar.choose(AnalyticsRange::yesterday);
        QCOMPARE(ranges, QList<AnalyticsRange>{AnalyticsRange::yesterday});
        std::optional<DateRange> initial;
        // Returning nothing is how a picker says it was cancelled. It also records which range it
        // was offered to start from.
        bar.setPicker([&](QWidget*, const std::optional<DateRange>& i) { initial = i; return std::optional<DateRange>(); });
        bar.choose(AnalyticsRange::custom);  // cancelled: nothing reported
        QCOMPARE(initial, std::optional<DateRange>(stored));
        QVERIFY(picked.isEmpty());
        // The count is still the one from "yesterday", so a cancelled custom range is not reported
        // through the other callback either.
        QCOMPARE(ranges.size(), 1);
        bar.setPicker([](QWidget*, const std::optional<DateRange>&) { return std::optional<DateRange>(DateRange{QDate(2024, 3, 5), QDate(2024, 4, 12)}); });
        bar.choose(AnalyticsRange::custom);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(rangeLabel(AnalyticsRange::custom, picked[0]), QString("5/3 - 12/4"));
        // The picker itself: bounds, two taps make a range, an early second tap swaps.
        DateRangePickerDialog dialog(std::nullopt, &host);
        QCOMPARE(dialog.calendar()->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(dialog.calendar()->maximumDate(), QDate::currentDate());
        // Confirming stays off until both ends of a range are known.
        QVERIFY(!dialog.confirmButton()->isEnabled());
        dialog.pick(QDate(2019, 12, 31));  // before the first day: ignored
        // The day before the first allowed one must not count as the first tap; otherwise the next
        // pick would complete a range.
        QVERIFY(!dialog.range());
        dialog.pick(QDate(2024, 2, 3));
        // The second day lies before the first, so the two are swapped: 3 February and then 5
        // January give 5 January to 3 February, equal to `stored`.
        dialog.pick(QDate(2024, 1, 5));
        QCOMPARE(dialog.range(), std::optional<DateRange>(stored));
        QVERIFY(dialog.confirmButton()->isEnabled());
    }

    // The date picker is the app's sheet in either theme, not Qt's white dialog.
    void datePickerTakesTheSheetLook() {
        for (const bool dark : {false, true}) {
            // The dialog takes its look from the theme of the window it belongs to, so the
            // brightness is set through the world and not on the dialog.
            StatsUi ui({.brightness = dark ? Brightness::dark : Brightness::light});
            DateRangePickerDialog dialog(std::nullopt, ui.window.get());
            dialog.resize(380, 400);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const QString fill = sheetLook(dark).fill.name();
            const QImage shot = dialog.grab().toImage();
            // Six pixels in at half height lies beside the content and away from the corners, so
            // it shows the sheet's own fill. Comparing names leaves the alpha value out.
            QCOMPARE(QColor(shot.pixel(6, shot.height() / 2)).name(), fill);
            // The calendar is grabbed by itself, since it paints its own background and could stay
            // white inside a dark sheet.
            const QImage days = dialog.calendar()->grab().toImage();
            QCOMPARE(QColor(days.pixel(days.width() - 4, days.height() - 4)).name(), fill);
        }
    }

    void movesByQualityFromThePanel() {
        StatsUi ui;
        // The callback is left empty, so the panel has to open the page by itself through the
        // router. It finds that one through the container attached on the next line.
        MoveQualityPanel panel(80, 3, 2, 1, 100, std::nullopt, {}, ui.window.get());
        attachContainer(&panel, *ui.c);
        for (const char* quality : {"Mistake", "Blunder", "Brilliant"}) {
            QTest::mouseClick(panel.findChild<QPushButton*>(QString("qualityRow_") + quality), Qt::LeftButton);
            MovesByQualityPage* page = nullptr;
            // The page may be the navigator's current widget or sit deeper inside the window, so
            // both places are tried until one gives it.
            QTRY_VERIFY((page = qobject_cast<MovesByQualityPage*>(ui.router()->navigator()->currentWidget())) ||
                        (page = ui.window->findChild<MovesByQualityPage*>()));
            QTRY_VERIFY(!page->isLoading());
            // The row's name ends in the quality, and the same word must reach the server as the
            // filter.
            QCOMPARE(ui.server->requestsTo("/api/users/moves-by-quality").last().query.queryItemValue("quality"), QString(quality));
            QVERIFY(!page->hasError());
            QVERIFY(!page->moves().isEmpty());
            QVERIFY(page->board()->isVisible());
            ui.router()->pop();
            QTRY_VERIFY(!ui.window->findChild<MovesByQualityPage*>() || ui.router()->currentLocation() == "/");
            // Gives the popped page time to be deleted, so the search in the next pass does not
            // find the old one.
            QTest::qWait(20);
        }
    }

    void pagingAndPrefetch() {
        StatsUi ui({.fixture = false});
        const QString path = "/api/users/moves-by-quality";
        // 37 moves without more: "1 / 37" and no further request, to the end.
        ui.server->script(path, Fault::withStatus(200, movesBody(37, false, 99)));
        // The reply says there is no more but names a total of 99. The counter goes by the 37
        // moves that can be reached.
        auto* page = ui.openMoves("Blunder");
        QVERIFY(page);
        QCOMPARE(page->counterText(), QString("1 / 37"));
        // Four steps more than needed: the first 36 reach the last move and the rest must leave
        // the index where it is.
        for (int i = 0; i < 40; ++i) page->goNext();
        QCOMPARE(page->selectedIndex(), 36);
        QCOMPARE(page->counterText(), QString("37 / 37"));
        QCOMPARE(ui.movesOffsets(), QList<int>{0});
        QVERIFY(!page->nextButton()->isEnabled());
        ui.router()->pop();

        // Ten moves with more: offset 100 at once.
        ui.server->clearRequestLog();
        ui.server->script(path, Fault::withStatus(200, movesBody(10, true, 340)));
        // Plies go on from 11, so the 100 moves of this page do not repeat the first ten.
        ui.server->script(path, Fault::withStatus(200, movesBody(100, true, 340, 11)));
        page = ui.openMoves("Blunder");
        // The next offset is a full page on, 100, although just ten moves came. With so few moves
        // left ahead, the page asks for more without waiting for a step.
        QTRY_COMPARE(ui.movesOffsets(), (QList<int>{0, 100}));
        QTRY_VERIFY(!page->isLoadingMore());
        QCOMPARE(page->moves().size(), 110);
        // While more pages exist the counter shows the server's total, not the 110 moves loaded so
        // far.
        QCOMPARE(page->counterText(), QString("1 / 340"));
        QCOMPARE(page->nextOffset(), 200);
        ui.router()->pop();

        // A failed further page is asked again at the same offset on a later step.
        ui.server->clearRequestLog();
        ui.server->script(path, Fault::withStatus(200, movesBody(100, true, 340)));
        ui.server->script(path, Fault::withStatus(500));
        ui.server->script(path, Fault::withStatus(200, movesBody(100, false, 340, 101)));
        page = ui.openMoves("Blunder");
        // Ninety steps reach index 90, shown as 91. They run without going back to the event loop,
        // so the failed reply is handled after the last of them and none of these steps can ask
        // again.
        for (int i = 0; i < 90; ++i) page->goNext();
        QTRY_COMPARE(ui.movesOffsets(), (QList<int>{0, 100}));
        QTRY_VERIFY(!page->isLoadingMore());
        // A failure leaves both the flag and the offset as they were; if the offset moved on, 100
        // moves would be missing from the list for good.
        QVERIFY(page->hasMore());
        QCOMPARE(page->nextOffset(), 100);
        QCOMPARE(page->counterText(), QString("91 / 340"));
        // One more step is the retry: the page asks at 100 again, as it is still near the end of
        // what it has.
        page->goNext();
        QTRY_COMPARE(ui.movesOffsets(), (QList<int>{0, 100, 100}));
        QTRY_COMPARE(page->moves().size(), 200);
        QVERIFY(!page->hasMore());
        // With the last page in, the counter changes from the server's total to the 200 loaded
        // moves, while `total()` keeps the 340 it was sent.
        QCOMPARE(page->counterText(), QString("92 / 200"));
        QCOMPARE(page->total(), qint64(340));
    }

    // Upright, the preview board takes the room of the window: the column's
    // width, or all the height the cards under it leave (a tall window is not
    // left with an empty band under the cards); a short window keeps it at two
    // thirds of the column and scrolls. Beside the cards it fills the height.
    void previewBoardSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("upright");
        QTest::newRow("tall") << QSize(900, 1600) << true;
        QTest::newRow("narrow") << QSize(600, 1000) << true;
        QTest::newRow("short upright") << QSize(700, 800) << true;
        QTest::newRow("wide") << QSize(1280, 720) << false;
    }
    void previewBoardSize() {
        QFETCH(QSize, size);
        QFETCH(bool, upright);
        StatsUi ui({.size = size, .fixture = false});
        ui.server->script("/api/users/moves-by-quality", Fault::withStatus(200, movesBody(2, false, 2, 1, "Mistake")));
        auto* page = ui.openMoves("Mistake");
        QVERIFY(page && !page->hasError());
        auto* view = page->findChild<QScrollArea*>("mbqContent");
        QTRY_VERIFY(view && view->isVisible());
        // Carries out the layout requests already posted, so the sizes read below are the final
        // ones and not those of a pass half done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(50);
        // The width the board may use. A viewport of 900 px gives 868, and two thirds of that is
        // 578.
        const int column = view->viewport()->width() - 32;
        const int board = page->board()->width();
        if (upright) {
            // The pager's foot: what the content shows last, under its own 48 px.
            QWidget* next = page->findChild<QWidget*>("mbqNext");
            const int foot = next->mapTo(view->viewport(), QPoint(0, next->height())).y() + 48;
            // Becomes negative when the content runs past the viewport, which then passes as "no
            // empty band"; this is the short window that scrolls.
            const int band = view->viewport()->height() - foot;
            // Two demands at once: the board never falls under two thirds of the column, and it is
            // either as wide as the column or leaves at most 24 px empty below. The single pixels
            // allow for rounding.
            QVERIFY2(board >= column * 2 / 3 - 1 && (board >= column - 1 || band <= 24),
                     qPrintable(QString("%1x%2: the board %3 of a %4 px column, %5 px empty under the pager")
                                    .arg(size.width()).arg(size.height()).arg(board).arg(column).arg(band)));
        } else {
            // Beside the cards the height sets the size: the board comes within 40 px of the
            // viewport's and stays under 60% of the width.
            QVERIFY2(board < column * 0.6 && page->board()->height() >= view->viewport()->height() - 40,
                     qPrintable(QString("%1 x %2").arg(board).arg(page->board()->height())));
        }
        ui.router()->pop();
    }

    // A theme or language switch builds the page again; the move and its best-move arrow stay.
    void aLookSwitchKeepsTheBestMove_data() {
        QTest::addColumn<bool>("theme");
        QTest::newRow("theme") << true;
        QTest::newRow("language") << false;
    }
    void aLookSwitchKeepsTheBestMove() {
        QFETCH(bool, theme);
        StatsUi ui({.fixture = false});
        ui.server->script("/api/users/moves-by-quality", Fault::withStatus(200, movesBody(3, false, 3, 1, "Mistake")));
        auto* page = ui.openMoves("Mistake");
        QVERIFY(page && !page->hasError());
        // Goes to the second move first, so a rebuild that fell back to the start would show in
        // the counter.
        page->goNext();
        QTest::mouseClick(page->bestMoveRow(), Qt::LeftButton);
        QVERIFY(page->bestMoveShown());
        if (theme) ui.c->read(themeControllerProvider)->setBrightness(Brightness::dark);
        else ui.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        QTRY_COMPARE(page->counterText(), QString("2 / 3"));
        QVERIFY(page->bestMoveShown());
        QCOMPARE(page->previewBoard().arrows().size(), 1);
        // The label is looked up again through the page, since the one from before the switch may
        // have been deleted with the old widgets.
        QVERIFY(page->bestMoveRow()->findChild<QLabel*>("mbqBestState")->property("shown").toBool());
    }

    void bestMoveBoardAndFaults() {
        StatsUi ui({.fixture = false});
        const QString path = "/api/users/moves-by-quality";
        // Four moves, each for one case: ply 1 is untouched, ply 2 is played by black, ply 3 has a
        // position that cannot be read and ply 4 has a best move one letter short.
        ui.server->script(path, Fault::withStatus(200, movesBody(4, false, 4, 1, "Mistake", [](int ply, Json& m) {
                              if (ply == 2) m["player_color"] = "black";
                              if (ply == 3) m["fen_before"] = "not a position";
                              if (ply == 4) m["best_move"] = "b2e";
                          })));
        auto* page = ui.openMoves("Mistake");
        QVERIFY(page && !page->hasError());
        QVERIFY(!page->board()->params().flipped);
        // The best move stays hidden until asked for, while the played move is marked from the
        // start.
        QVERIFY(page->previewBoard().arrows().isEmpty());
        QVERIFY(page->previewBoard().highlightFrom().has_value());
        auto* state = page->bestMoveRow()->findChild<QLabel*>("mbqBestState");
        QTest::mouseClick(page->bestMoveRow(), Qt::LeftButton);
        QVERIFY(page->bestMoveShown());
        QCOMPARE(page->previewBoard().arrows().size(), 1);
        QCOMPARE(page->previewBoard().arrows()[0].color, quint32(0xFF22C55E));
        // The arrow starts where "b2e2" does, so it shows the best move and not the played "h2e2".
        QCOMPARE(page->previewBoard().arrows()[0].from, parseAlgebraicSquare("b2"));
        QVERIFY(state->property("shown").toBool());
        // A second click on the same row hides the arrow again; the third shows it once more, so
        // that the next step has something to clear.
        QTest::mouseClick(page->bestMoveRow(), Qt::LeftButton);
        QVERIFY(page->previewBoard().arrows().isEmpty());
        QTest::mouseClick(page->bestMoveRow(), Qt::LeftButton);
        // Moving on hides it; "black" turns the board.
        page->goNext();
        QVERIFY(!page->bestMoveShown());
        QVERIFY(page->previewBoard().arrows().isEmpty());
        QVERIFY(!state->property("shown").toBool());
        QVERIFY(page->board()->params().flipped);
        // Counted from white's right, h is file 2 and e is file 5, and "=" marks a sideways move,
        // so "h2e2" reads as 2=5.
        QCOMPARE(page->findChild<QLabel*>("mbqPlayed")->property("plainText").toString(), QString("Đã đi: 炮 2=5"));
        // The second move of the page: 250 plus its index of 1.
        QCOMPARE(page->findChild<QLabel*>("mbqCp")->text(), QString("+251 cp"));
        // A refused position: the notice in the board's place, cards and navigation stay.
        page->goNext();
        // A bad position further down the list affects its own board alone. The list stays usable
        // and the counter goes on.
        QVERIFY(page->positionRefused());
        QVERIFY(page->findChild<QLabel*>("mbqRefused")->isVisible());
        QVERIFY(!page->board()->isVisible());
        QCOMPARE(page->counterText(), QString("3 / 4"));
        QVERIFY(page->nextButton()->isEnabled() && page->prevButton()->isEnabled());
        // A three-letter best move: the icon turns green without an arrow.
        page->goNext();
        // The board comes back with the next readable position, so the refusal does not stick to
        // the page.
        QVERIFY(page->board()->isVisible());
        QTest::mouseClick(page->bestMoveRow(), Qt::LeftButton);
        // The row's state and the arrow are separate: the row switches although "b2e" gives no
        // target square to draw to.
        QVERIFY(page->bestMoveShown());
        QVERIFY(page->previewBoard().arrows().isEmpty());
        ui.router()->pop();

        // Bad squares: no highlight, no arrow, no message.
        ui.server->script(path, Fault::withStatus(200, movesBody(1, false, 1, 1, "Mistake", [](int, Json& m) {
                              // Squares outside the board in both moves, with a good position
                              // around them, so the board itself must still show.
                              m["move_uci"] = "z9y9";
                              m["best_move"] = "x1x2";
                          })));
        page = ui.openMoves("Mistake");
        QVERIFY(page && !page->hasError());
        QVERIFY(!page->previewBoard().highlightFrom());
        QTest::mouseClick(page->bestMoveRow(), Qt::LeftButton);
        QVERIFY(page->previewBoard().arrows().isEmpty());
        ui.router()->pop();

        // A refused first position, then a failed request: the error view; Retry starts at 0.
        ui.server->clearRequestLog();
        ui.server->script(path, Fault::withStatus(200, movesBody(1, false, 1, 1, "Mistake",
                                                                 [](int, Json& m) { m["fen_before"] = "zzz"; })));
        page = ui.openMoves("Mistake");
        // When the first position is refused the whole page shows the error view, unlike the
        // refusal further down the list above.
        QVERIFY(page && page->hasError());
        // A reply with status 200 whose data is not an object counts as a failure, so Retry leads
        // back to the error view.
        ui.server->script(path, Fault::withStatus(200, Json{{"data", "x"}}));
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->hasError());
        // An empty list is a valid answer, so the error goes and the empty state takes its place.
        ui.server->script(path, Fault::withStatus(200, movesBody(0, false, 0)));
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!page->hasError());
        QVERIFY(page->moves().isEmpty());
        // One request for opening and one for each of the two retries, each from the start.
        QCOMPARE(ui.movesOffsets(), (QList<int>{0, 0, 0}));
        QVERIFY(page->findChild<QLabel*>("mbqEmptyTitle")->isVisible());
        QCOMPARE(page->findChild<QLabel*>("mbqEmptyTitle")->text(), QString("Không có nước đi sai lầm! 🎉"));
    }

    // An empty list: the success check only where no moves is good news (no
    // mistakes, no blunders); no brilliant moves yet is the quality's own sign
    // in the secondary ink, never the green check that reads as "done".
    void emptyListSign_data() {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("goodNews");
        QTest::newRow("mistake") << "Mistake" << true;
        QTest::newRow("blunder") << "Blunder" << true;
        QTest::newRow("brilliant") << "Brilliant" << false;
        QTest::newRow("other label") << "Inaccuracy" << false;
    }
    void emptyListSign() {
        QFETCH(QString, quality);
        QFETCH(bool, goodNews);
        StatsUi ui({.fixture = false});
        // The text behind `qPrintable()` lives until the end of this statement, which is long
        // enough because `movesBody()` copies it into the reply.
        ui.server->script("/api/users/moves-by-quality", Fault::withStatus(200, movesBody(0, false, 0, 1, qPrintable(quality))));
        auto* page = ui.openMoves(quality);
        QVERIFY(page && !page->hasError() && page->moves().isEmpty());
        // The empty state's one label in the icon font.
        QLabel* sign = nullptr;
        // The sign has no name of its own, so it is told from the other labels by its font family.
        // If several matched, the last one would be used.
        for (auto* label : page->findChild<QWidget*>("mbqEmpty")->findChildren<QLabel*>())
            if (label->font().family() == kitIconFont(72).family()) sign = label;
        QVERIFY(sign && sign->isVisible());
        const QString check = kitIconGlyph(0xE15A);
        const QColor green = themeToken(Brightness::light, kAppVisualStyle, ThemeToken::statisticsWin);
        const QColor ink = sign->palette().color(QPalette::WindowText);
        if (goodNews) {
            QCOMPARE(sign->text(), check);
            QCOMPARE(ink.name(), green.name());
        } else {
            QCOMPARE(sign->text(), kitIconGlyph(moveQualityIcon(quality)));
            // Here the test says only what the colour must not be, so the secondary ink can change
            // without touching this test.
            QVERIFY2(ink.name() != green.name(), qPrintable(ink.name()));
        }
    }

    // Retry is the app's primary (crimson in the light theme, gold in the dark
    // one) in every colour theme, never the colour theme's own green, teal or blue.
    void retryIsTheAppsPrimary_data() {
        // The enums travel as plain ints, which QTest can store without further registration, and
        // are cast back in the test.
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("color");
        // Two brightnesses and three colours give six rows, named for example after the brightness
        // and the colour's storage key.
        for (Brightness b : {Brightness::light, Brightness::dark})
            for (AppThemeColor t : {AppThemeColor::green, AppThemeColor::teal, AppThemeColor::blue})
                QTest::addRow("%s %s", qPrintable(brightnessName(b)), qPrintable(themeColorStorageKey(t))) << int(b) << int(t);
    }
    void retryIsTheAppsPrimary() {
        QFETCH(int, brightness);
        QFETCH(int, color);
        StatsUi ui({.brightness = Brightness(brightness), .fixture = false});
        // The colour theme is set after the world is built, so the application has to be styled
        // again with the new colours before the page opens.
        ui.c->read(themeControllerProvider)->setThemeColor(AppThemeColor(color));
        const AppColors colors = ui.c->read(themeControllerProvider)->colors();
        AppTheme::apply(*qApp, colors);
        // An unusable reply is the quickest way to the error view, where the Retry button is.
        ui.server->script("/api/users/moves-by-quality", Fault::withStatus(200, Json{{"data", "x"}}));
        auto* page = ui.openMoves("Mistake");
        QVERIFY(page && page->hasError());
        QPushButton* retry = page->retryButton();
        // Waits until the button has its real width; a grab before the layout could miss the fill.
        QTRY_VERIFY(retry->isVisible() && retry->width() > 40);
        const QImage shot = retry->grab().toImage();
        // The fill above the text, clear of the rounded ends.
        const QColor fill = shot.pixelColor(shot.width() / 2, 4);
        QCOMPARE(fill.name(), appPrimaryColor(colors).name());
        // Proves that the two colours differ at all. If the primary equalled the accent, the
        // comparison above could not tell which one was used.
        QVERIFY(fill.name() != themeAccentColor(colors).name());
    }

    // The metrics page's chosen game is the same primary (crimson in the light
    // theme, gold in the dark one), the other tab bare on its track.
    void chosenGameTabIsTheAppsPrimary_data() { retryIsTheAppsPrimary_data(); }
    void chosenGameTabIsTheAppsPrimary() {
        QFETCH(int, brightness);
        QFETCH(int, color);
        StatsUi ui({.brightness = Brightness(brightness), .fixture = false});
        ui.c->read(themeControllerProvider)->setThemeColor(AppThemeColor(color));
        const AppColors colors = ui.c->read(themeControllerProvider)->colors();
        AppTheme::apply(*qApp, colors);
        ui.router()->push("/analytics");
        MetricsAnalysisPage* page = nullptr;
        QTRY_VERIFY((page = static_cast<MetricsAnalysisPage*>(ui.window->findChild<QWidget*>("metricsAnalysisPage"))) != nullptr);
        // Chooses the second tab, so the test sees the fill move with the choice and not just the
        // state the page opens in.
        QTest::mouseClick(page->tab(1), Qt::LeftButton);
        QTRY_VERIFY(page->tab(1)->isVisible() && page->tab(1)->width() > 40);
        // Reads the same point as the Retry test: the middle of the width, 4 px from the top,
        // above the text.
        const auto fillOf = [](QPushButton* tab) {
            const QImage shot = tab->grab().toImage();
            return shot.pixelColor(shot.width() / 2, 4).name();
        };
        const QColor primary = themeToken(colors.brightness(), kAppVisualStyle, ThemeToken::woodAccent);
        QCOMPARE(fillOf(page->tab(1)), primary.name());
        // The other tab, selected when the page opened, must have given up the fill.
        QVERIFY(fillOf(page->tab(0)) != primary.name());
        QVERIFY(primary.name() != themeAccentColor(colors).name());
    }

    // The statistics widgets without Q_OBJECT are found by their object names.
    // Written only with PELVARO_SCREENSHOT_DIR.
    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("no screenshot directory");
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)})
            for (const Brightness b : {Brightness::light, Brightness::dark})
                for (const QString lang : {"vi", "en"}) {
                    // Gives for example "1280x720_light_vi", which ends every file name of the
                    // pass. Its parts between the underscores are also what the layout check uses
                    // to leave a pass out.
                    const QString tag = QString("%1x%2_%3_%4").arg(size.width()).arg(size.height())
                                            .arg(b == Brightness::dark ? "dark" : "light", lang);
                    if (testsupport::layoutCheckSkips(tag.split('_'))) continue;
                    StatsUi ui({lang, b, size, true});
                    auto* screen = ui.openProfile();
                    QTRY_VERIFY(screen->analyticsOverview()->body() &&
                                screen->analyticsOverview()->body()->objectName() == "overviewData");
                    ui.shot("statistics_overview_" + tag);
                    // The end of the page, held there while a variant's switch reloads the overview.
                    QScrollBar* bar = screen->overviewScrollArea()->verticalScrollBar();
                    // Scrolls to the end, and the connection below repeats it whenever the range
                    // changes, because a reload makes the page shorter and longer again and would
                    // leave the bar somewhere in between.
                    bar->setValue(bar->maximum());
                    const auto atTheEnd = QObject::connect(bar, &QScrollBar::rangeChanged, bar,
                                                           [bar](int, int end) { bar->setValue(end); });
                    // The condition also asks for a maximum above 0; without it a page too short
                    // to scroll would count as being at its end.
                    ui.shot("statistics_overview_end_" + tag,
                            [bar] { return bar->maximum() > 0 && bar->value() == bar->maximum(); });
                    // The connection is needed for this one picture and is cut before the test
                    // moves on.
                    QObject::disconnect(atTheEnd);
                    // Undoes what `openProfile()` did: the profile goes and the navigator, which
                    // holds the routed pages, is shown again.
                    screen->hide();
                    ui.router()->navigator()->show();
                    ui.router()->push("/analytics");
                    MetricsAnalysisPage* page = nullptr;
                    QTRY_VERIFY((page = static_cast<MetricsAnalysisPage*>(ui.window->findChild<QWidget*>("metricsAnalysisPage"))) != nullptr);
                    QTest::mouseClick(page->tab(1), Qt::LeftButton);
                    QTRY_VERIFY(page->content()->findChild<QWidget*>("eloInfoCard"));
                    if (auto* chart = page->content()->findChild<RatingChart*>()) {
                        QTest::qWait(100);
                        // Hovers at 60% of the width, so the picture shows the chart with a point
                        // marked. The wait before it lets the chart take its size.
                        chart->hoverAt(QPointF(chart->width() * 0.6, chart->height() / 2));
                    }
                    ui.shot("statistics_metrics_" + tag);
                    auto* mbq = ui.openMoves("Mistake");
                    QVERIFY(mbq);
                    QTest::mouseClick(mbq->bestMoveRow(), Qt::LeftButton);
                    // The arrow grows in an animation, so a grab right after the click would show
                    // it unfinished.
                    QTest::qWait(600);  // the arrow has grown
                    ui.shot("statistics_moves_" + tag, [mbq] { return mbq->bestMoveShown(); });
                    ui.router()->pop();
                    // The normal games are on the server in this test, so the empty and the failed
                    // list have to be scripted just before the page that meets them is opened.
                    ui.server->script("/api/users/moves-by-quality", Fault::withStatus(200, movesBody(0, false, 0, 1, "Brilliant")));
                    mbq = ui.openMoves("Brilliant");
                    ui.shot("statistics_moves_empty_" + tag);
                    ui.router()->pop();
                    ui.server->script("/api/users/moves-by-quality", Fault::withStatus(500));
                    mbq = ui.openMoves("Blunder");
                    ui.shot("statistics_moves_error_" + tag);
                    ui.router()->pop();
                }
    }
};

// Creates the QApplication and runs the slots in order. The .moc file follows because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestStatisticsScreens)
#include "test_statistics_screens.moc"
