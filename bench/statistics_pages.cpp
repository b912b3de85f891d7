// The statistics pages: the metrics content over a reply of 500 games (500
// rating points) from the reply's arrival to the cards on screen, a hover
// frame of the rating chart, and 200 presses of Next on the moves-by-quality
// page with its prefetches from the development server. Prints the median
// and worst times.
//   statistics_pages
// BENCH_DETAIL=1 names the slow frames. Under callgrind
// (--collect-atstart=no) only the timed work is counted, one dump per part.
#include "analysis/statistics/moves_by_quality_page.h"
#include "analysis/statistics/statistics_cards.h"
#include "analysis/statistics/statistics_services.h"
#include "analysis/statistics/statistics_widgets.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "devserver/dev_server.h"
#include "services/network_providers.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TIMED_ON() CALLGRIND_TOGGLE_COLLECT
#define TIMED_OFF() CALLGRIND_TOGGLE_COLLECT
#define PART_DONE(name) CALLGRIND_DUMP_STATS_AT(name)
#else
#define TIMED_ON()
#define TIMED_OFF()
#define PART_DONE(name)
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pelvaro;
using devserver::Json;

namespace {

struct Stats {
    double median = 0, worst = 0;
};
Stats stats(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

Json analysisData(int games) {
    Json points = Json::array();
    for (int i = 0; i < games; ++i)
        points.push_back(Json{{"date", QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC).addSecs(3600 * 7 * i)
                                               .toString(Qt::ISODate).toStdString()},
                              {"elo", 1200 + (i * 37) % 200 + i / 5}});
    return Json{{"basic_stats", {{"total_games", games}, {"wins", games / 2}, {"draws", games / 10}, {"losses", games * 4 / 10},
                                 {"win_rate", 50.0}, {"total_moves", games * 40}}},
                {"elo_info", {{"current", 1300}, {"peak", 1400}, {"global_rank", 12}, {"last_diff", 8}}},
                {"rating_progress", points},
                {"move_quality", {{"accuracy", 81.2}, {"mistake", 300}, {"blunder", 120}, {"brilliant", 40}}},
                {"skills_by_phase", {{"opening", 80}, {"middlegame", 70}, {"endgame", 60}}}};
}

Json movesPage(int first, bool more) {
    Json moves = Json::array();
    for (int i = 0; i < 100; ++i)
        moves.push_back(Json{{"game_id", "g"}, {"ply", first + i}, {"move_uci", "h2e2"},
                             {"fen_before", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"},
                             {"best_move", "b2e2"}, {"quality", "Blunder"}, {"score_diff_cp", 300}, {"side_to_move", "w"},
                             {"phase", "OPENING"}, {"game_start_time", "2024-03-05T08:09:00Z"}, {"game_result", "win"},
                             {"opponent_name", "Lan"}, {"player_color", i % 2 ? "black" : "white"}});
    return Json{{"data", {{"moves", moves}, {"quality", "Blunder"}, {"total", 300}}}, {"pagination", {{"has_more", more}}}};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    devserver::DevServer server;
    server.listen(0);
    auto settings = std::make_shared<DeploymentSettings>();
    settings->apiBaseUrl = server.httpUrl();
    ProviderContainer c({deploymentSettingsProvider.overrideWithValue(settings)});
    setDefaultContainer(&c);
    AppFonts::load();
    AppTheme::apply(app, c.read(themeControllerProvider)->colors());
    QWidget window;
    attachContainer(&window, c);
    auto* box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    window.resize(900, 1600);
    window.show();
    // In the app the window has been painted long before a reply comes. A first
    // paint and a first write of a new image are a page fault every 4 KB (tens
    // of milliseconds for this size), none of which the cards cost.
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::printf("the window was not exposed\n");
        return 1;
    }
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // 1. The reply read and the three cards on screen. The views draw made-up
    // cards once while their request is out; so does this.
    prepareStatisticsCards(&window);
    const std::string body = Json{{"success", true}, {"data", analysisData(500)}}.dump();
    std::vector<double> shown;
    RatingChart* chart = nullptr;
    // Each round as the metrics page shows a reply: the column of cards in
    // its scroll area, laid out and drawn once. The rating curve then rises
    // over its 150 ms entrance from the flat line of the empty chart.
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer t;
        t.start();
        TIMED_ON();
        const UserAnalysis a = UserAnalysis::fromJson(Json::parse(body)["data"]);
        QScrollArea* scroll = statisticsCardsScroll(a, &window);
        const double built = ms(t);
        box->addWidget(scroll, 1);
        scroll->show();
        QApplication::processEvents();
        const double laid = ms(t);
        QPainter p(&image);
        window.render(&p);
        p.end();
        TIMED_OFF();
        shown.push_back(ms(t));
        if (qEnvironmentVariableIsSet("BENCH_DETAIL")) std::printf("  built %.1f laid %.1f shown %.1f\n", built, laid, ms(t));
        if (round < 14) {
            delete scroll;
        } else {
            chart = scroll->findChild<RatingChart*>();
        }
    }
    PART_DONE("metrics");
    const Stats s1 = stats(shown);
    std::printf("metrics content, 500 rating points: median %.2f ms, worst %.2f ms (limit 50)\n", s1.median, s1.worst);

    // 2. Hover frames over the chart.
    QTest::qWait(300);  // the series animation has run
    std::vector<double> hover;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        TIMED_ON();
        chart->hoverAt(QPointF(chart->width() * (0.05 + 0.9 * (i % 100) / 100.0), chart->height() / 2.0));
        chart->viewport()->repaint();
        TIMED_OFF();
        hover.push_back(ms(t));
        if (qEnvironmentVariableIsSet("BENCH_DETAIL") && hover.back() > 4)
            std::printf("  slow hover frame %d: %.1f ms\n", i + 1, hover.back());
    }
    PART_DONE("hover");
    const Stats s2 = stats(hover);
    std::printf("chart hover frame: median %.2f ms, worst %.2f ms (limit 8)\n", s2.median, s2.worst);

    // 3. 200 presses of Next with the prefetches answered by the server.
    const QString path = "/api/users/moves-by-quality";
    server.script(path, devserver::Fault::withStatus(200, movesPage(1, true)));
    server.script(path, devserver::Fault::withStatus(200, movesPage(101, true)));
    server.script(path, devserver::Fault::withStatus(200, movesPage(201, false)));
    auto* page = new MovesByQualityPage(c, "Blunder", &window);
    box->addWidget(page);
    page->show();
    if (!QTest::qWaitFor([&] { return !page->isLoading(); }, 10000)) {
        std::printf("the first page did not arrive\n");
        return 1;
    }
    std::vector<double> steps;
    const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
    QImage pageImage(page->size(), QImage::Format_ARGB32_Premultiplied);
    pageImage.fill(Qt::transparent);
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        TIMED_ON();
        const qsizetype loaded = page->moves().size();
        page->goNext();
        const double stepped = ms(t);
        QApplication::processEvents();
        const double handled = ms(t);
        QPainter p(&pageImage);
        page->render(&p);
        p.end();
        TIMED_OFF();
        steps.push_back(ms(t));
        if (detail && steps.back() > 8)
            std::printf("  slow step %d: next %.1f events %.1f painted %.1f%s%s\n", i + 1, stepped, handled, ms(t),
                        page->isLoadingMore() ? " (page asked)" : "",
                        page->moves().size() != loaded ? " (page arrived)" : "");
        // The prefetch comes over the socket between presses.
        if (page->isLoadingMore()) (void)QTest::qWaitFor([&] { return !page->isLoadingMore(); }, 5000);
    }
    PART_DONE("next");
    const Stats s3 = stats(steps);
    std::printf("moves by quality, 200 x Next (at %d / %lld, %lld loaded): median %.2f ms, worst %.2f ms (limit 16)\n",
                page->selectedIndex() + 1, static_cast<long long>(page->total()),
                static_cast<long long>(page->moves().size()), s3.median, s3.worst);
    setDefaultContainer(nullptr);
    const bool ok = s1.worst < 50 && s2.worst < 8 && s3.worst < 16 && page->selectedIndex() == 200;
    return ok ? 0 : 2;
}
