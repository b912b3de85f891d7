// The online game page under a running game: from a move broadcast to the
// painted page, and one tick of the game clock (only the clock boxes and the
// per-move bars repaint). Prints the median and worst of each. Ticks are
// timed twice: right after each move (the move's own animation frames fall
// into them) and on a settled page, where the widgets a tick painted are
// listed too.
//   online_page
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "online/online_clock.h"
#include "online/online_game_page.h"
#include "online/v2_controller.h"
#include "rules/position.h"
#include "services/deployment_settings.h"
#include "services/network_providers.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

using namespace pelvaro;

namespace {

struct PaintTimer : QObject {
    QHash<QString, double> total;
    QHash<QString, int> counts;  // paints while `counting`
    bool counting = false;
    QObject* inside = nullptr;  // the widget whose paint is being timed
    // On the application, so widgets made later are timed too.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o != inside) {
            QElapsedTimer t; t.start();
            QObject* outer = std::exchange(inside, o);
            QCoreApplication::sendEvent(o, e);
            inside = outer;
            const QString name = QString::fromLatin1(o->metaObject()->className()) + "/" + o->objectName();
            total[name] += t.nsecsElapsed() / 1e6;
            if (counting) ++counts[name];
            return true;
        }
        return false;
    }
};

struct Stats {
    double median = 0, worst = 0;
};

Stats statsOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

QString nextMove(const QStringList& history, int pick) {
    Position pos(false, false);
    for (const auto& uci : history)
        for (const auto& m : pos.legalMovesWith({std::nullopt, false, true}))
            if (QString::fromStdString(m.coordinateText()) == uci) {
                pos.makeMove(m);
                break;
            }
    const auto legal = pos.legalMovesWith({std::nullopt, false, true});
    return legal.empty() ? QString() : QString::fromStdString(legal[size_t(pick) % legal.size()].coordinateText());
}

// One tick of the game clock until its paint is on the window's backing
// store. Its own function so that callgrind can count it alone:
//   valgrind --tool=callgrind --toggle-collect='*settledTick*' online_page
[[gnu::noinline]] double settledTick(ManualOnlineClock& clock) {
    QElapsedTimer tick;
    tick.start();
    clock.advance(100);
    QCoreApplication::processEvents();
    return double(tick.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto clock = std::make_shared<ManualOnlineClock>();
    auto settings = std::make_shared<DeploymentSettings>();
    settings->apiBaseUrl = QStringLiteral("http://127.0.0.1:9");  // nothing listens: the page is fed by hand
    settings->wsUrl = QStringLiteral("ws://127.0.0.1:9");
    ProviderContainer c({onlineClockProvider.overrideWithValue(clock), deploymentSettingsProvider.overrideWithValue(settings)});
    c.set(appLocalizationsProvider, &AppLocalizations::load(QStringLiteral("vi")));
    AppFonts::load();
    AppTheme::apply(app, c.read(themeControllerProvider)->colors());
    setDefaultContainer(&c);
    const QSize size(1280, 760);
    c.set(screenScaleProvider, ScreenScale::forWindow(size));
    QWidget window;
    attachContainer(&window, c);
    window.resize(size);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    OnlineGameArgs args;
    args.odId = QStringLiteral("me");
    if (qEnvironmentVariableIsSet("ROOM")) args.roomId = QStringLiteral("r1");
    auto* page = new OnlineGamePageV2(c, args, &window);
    layout->addWidget(page);
    window.show();
    QCoreApplication::processEvents();

    V2Controller& controller = c.notifier(v2ControllerProvider);
    RoomSnapshot s;
    s.roomId = QStringLiteral("r1");
    s.status = RoomStatus::playing;
    RoomPlayer me, opp;
    me.odId = QStringLiteral("me");
    me.username = QStringLiteral("Minh Anh");
    opp.odId = QStringLiteral("opp");
    opp.username = QStringLiteral("Hoàng Long");
    s.players = {me, opp};
    s.playerColors = QMap<QString, QString>{{QStringLiteral("me"), QStringLiteral("w")}, {QStringLiteral("opp"), QStringLiteral("b")}};
    RoomGame game;
    game.gameId = QStringLiteral("g1");
    game.startFen = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
    game.currentFen = game.startFen;
    game.timeRemaining = TimeRemaining{300000, 300000};
    s.game = game;
    controller._processSnapshot(s);
    QCoreApplication::processEvents();

    PaintTimer pt;
    app.installEventFilter(&pt);
    std::vector<double> moves, ticks;
    QStringList history;
    for (int i = 0; i < 80; ++i) {
        const QString uci = nextMove(history, i * 7);
        if (uci.isEmpty()) break;
        history << uci;
        MoveBroadcast b;
        b.uci = uci;
        b.nextToMove = i % 2 == 0 ? QStringLiteral("b") : QStringLiteral("w");
        QElapsedTimer t;
        t.start();
        controller._onMoveBroadcast(b);
        window.repaint();
        moves.push_back(double(t.nsecsElapsed()) / 1e6);
        for (int k = 0; k < 3; ++k) {
            QElapsedTimer tick;
            tick.start();
            clock->advance(100);
            QCoreApplication::processEvents();
            ticks.push_back(double(tick.nsecsElapsed()) / 1e6);
        }
    }
    // A settled page: the last move's animation is over before the ticks.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::vector<double> settledTicks;
    pt.counting = true;
    const int kSettledTicks = 200;
    for (int i = 0; i < kSettledTicks; ++i) settledTicks.push_back(settledTick(*clock));
    pt.counting = false;
    QList<QPair<double, QString>> rows;
    for (auto it = pt.total.begin(); it != pt.total.end(); ++it) rows.append({it.value(), it.key()});
    std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (int i = 0; i < std::min<int>(25, rows.size()); ++i) std::printf("%9.1f ms %s\n", rows[i].first, qPrintable(rows[i].second));
    for (const QWidget* layer : window.findChildren<QWidget*>())
        if (layer->inherits("pelvaro::OnlinePhaseLayer") && layer->isVisible())
            std::printf("warning: %s was shown: the figures include it\n", qPrintable(layer->objectName()));
    std::printf("paints per settled tick:");
    for (auto it = pt.counts.begin(); it != pt.counts.end(); ++it)
        std::printf(" %s %.2f", qPrintable(it.key()), double(it.value()) / kSettledTicks);
    std::printf("\n");
    const Stats m = statsOf(moves), k = statsOf(ticks), q = statsOf(settledTicks);
    std::printf("move broadcast to painted page: median %.2f ms, worst %.2f ms (%zu moves)\n", m.median, m.worst,
                moves.size());
    std::printf("clock tick after a move: median %.3f ms, worst %.3f ms (%zu ticks)\n", k.median, k.worst, ticks.size());
    std::printf("clock tick, settled page: median %.3f ms, worst %.3f ms (%zu ticks)\n", q.median, q.worst,
                settledTicks.size());
    delete page;
    setDefaultContainer(nullptr);
    return 0;
}
