// The analysis page against the development server with fairy-stockfish: a
// 120-ply game loaded from a games file without rows is opened by its id and
// its rows with qualities arrive (classified at 100 ms a position); then
// Analyze with 3 lines on each of its 121 positions, stepping with the move
// list, timed from Analyze to the arrows. A 16 ms heartbeat on the UI thread
// notes its longest wait, and every paint of the page is timed.
//   analysis_engine
#include "analysis/page/engine_analysis.h"
#include "analysis/page/xiangqi_analytic.h"
#include "board/board_style_settings.h"
#include "board/piece_texture_manager.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "devserver/analysis_module.h"
#include "devserver/dev_server.h"
#include "devserver/engine_module.h"
#include "devserver/ws_module.h"
#include "services/deployment_settings.h"
#include "services/network_providers.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "shared/analysis/analysis_options_panel.h"
#include "shared/move_list/move_history_panel.h"
#include "shell/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

using namespace pelvaro;

namespace {

QString squareText(BoardSquare s) { return QChar(u'a' + s.col) + QString::number(9 - s.row); }

// A legal game of `plies` random moves that does not end early.
QStringList randomGame(int plies) {
    std::mt19937 rng(11);
    QStringList out;
    while (out.size() < plies) {
        out.clear();
        BoardState b;
        for (int guard = 0; out.size() < plies && guard < plies * 3; ++guard) {
            QList<QPair<BoardSquare, BoardSquare>> moves;
            const Side side = b.isRedToMove() ? Side::red : Side::black;
            for (const auto& [sq, piece] : b.pieceEntries())
                if (piece && piece->side == side)
                    for (const BoardSquare& t : b.legalTargetsFor(sq)) moves.append({sq, t});
            if (moves.isEmpty()) break;
            const auto m = moves[int(rng() % moves.size())];
            const QString uci = squareText(m.first) + squareText(m.second);
            if (!applyUciMove(b, uci)) break;
            out << uci;
        }
    }
    return out;
}

// Processor time of the calling thread: a frame's own work, without the
// time the thread waited for the processor on a loaded machine.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Times every paint event of the widgets it watches.
class PaintTimer : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || inside_) return false;
        auto* w = static_cast<QWidget*>(watched);
        inside_ = true;
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        // Deliver it here so the time covers the widget's own painting.
        const bool handled = QCoreApplication::sendEvent(w, event);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        worstCpu = std::max(worstCpu, threadCpuMs() - cpu0);
        if (ms > 16) ++over;
        if (ms > worst) {
            worst = ms;
            worstName = QString::fromLatin1(w->metaObject()->className()) + "/" + w->objectName();
        }
        ++count;
        inside_ = false;
        return handled;
    }
    double worst = 0;
    double worstCpu = 0;  // the most processor time one paint took
    QString worstName;
    int count = 0;
    int over = 0;  // paints over 16 ms

private:
    bool inside_ = false;
};

// Times every event the application delivers, nested ones too, and keeps
// the slow ones with what received them, so a long wait names its cause.
class TimedApp : public QApplication {
public:
    using QApplication::QApplication;
    struct Slow {
        double ms;
        double cpu;  // of which the thread ran
        int depth;
        QString what;
        QString phase;
    };
    bool notify(QObject* receiver, QEvent* event) override {
        // Only the UI thread's deliveries (the engine's jobs run on their own).
        if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs() - cpu0;
        --depth_;
        if (ms >= 8) {
            QString what = QString::fromLatin1(receiver->metaObject()->className());
            if (!receiver->objectName().isEmpty()) what += "/" + receiver->objectName();
            what += QStringLiteral(" event %1").arg(int(event->type()));
            if (event->type() == QEvent::MetaCall) what += " (queued call)";
            else if (event->type() == QEvent::Timer) what += " (timer)";
            else if (event->type() == QEvent::Paint) what += " (paint)";
            else if (event->type() == QEvent::UpdateRequest) what += " (frame)";
            else if (event->type() == QEvent::SockAct) what += " (socket)";
            slow.push_back({ms, cpu, depth_, what, phase});
        }
        return handled;
    }
    // The slowest outermost deliveries of a phase, each with its slowest nested ones.
    void report(const QString& of, int count) const {
        std::vector<size_t> outer;
        for (size_t i = 0; i < slow.size(); ++i)
            if (slow[i].depth == 0 && slow[i].phase == of) outer.push_back(i);
        std::sort(outer.begin(), outer.end(), [&](size_t a, size_t b) { return slow[a].ms > slow[b].ms; });
        for (size_t k = 0; k < outer.size() && int(k) < count; ++k) {
            const size_t i = outer[k];
            std::printf("  %6.1f ms (%5.1f running)  %s\n", slow[i].ms, slow[i].cpu, qPrintable(slow[i].what));
            // Nested deliveries are recorded before their outer one.
            for (size_t j = i; j-- > 0 && slow[j].depth > 0;)
                std::printf("  %*s%6.1f ms (%5.1f running)  %s\n", 2 * slow[j].depth, "", slow[j].ms, slow[j].cpu,
                            qPrintable(slow[j].what));
        }
    }
    std::vector<Slow> slow;
    QString phase = QStringLiteral("load");

private:
    int depth_ = -1;
};

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        // Sleeps until an event comes (the heartbeat brings one every 16 ms).
        // processEvents with a time limit would spin and starve the engine,
        // which runs niced on the same core.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    TimedApp app(argc, argv);
    QTemporaryDir dir;
    LocalStore::setDefaultDirectory(dir.path());
    devserver::DevServer server;
    if (!server.listen(0)) return 2;
    if (!server.engine().engineAvailable()) {
        std::printf("SKIP: fairy-stockfish is not installed\n");
        return 0;
    }
    server.ws().allowToken("tok-bench");
    // A running server has its engine loaded; the first Analyze should not
    // time the development server starting one.
    server.engine().warmUp();
    const QStringList game = randomGame(120);
    {
        QFile f(dir.filePath("games.json"));
        if (!f.open(QIODevice::WriteOnly)) return 2;
        nlohmann::ordered_json moves = nlohmann::ordered_json::array();
        for (const QString& m : game) moves.push_back(m.toStdString());
        f.write(QByteArray::fromStdString(
            nlohmann::ordered_json{{"game_id", "bench-1"}, {"game_type_id", 2}, {"moves", moves}}.dump()));
    }
    QString error;
    if (!server.analysis().loadGames(dir.filePath("games.json"), &error)) {
        std::printf("games file: %s\n", qPrintable(error));
        return 2;
    }
    server.analysis().setClassifyMoveTimeMs(100);

    auto settings = std::make_shared<DeploymentSettings>();
    settings->apiBaseUrl = server.httpUrl();
    settings->wsUrl = server.wsUrl();
    ProviderContainer c({deploymentSettingsProvider.overrideWithValue(settings),
                         localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path()))});
    setDefaultContainer(&c);
    c.set(appLocalizationsProvider, &AppLocalizations::load(QStringLiteral("vi")));
    c.set(screenScaleProvider, ScreenScale::forWindow(QSizeF(1280, 720)));
    AppFonts::load();

    // The app's home draws the piece textures at start, before any page opens.
    c.read(pieceTextureManagerProvider)->preloadNow(c.read(boardStyleSettingsProvider)->state());

    QElapsedTimer beat;
    qint64 worstGap = 0;
    QTimer heart;
    heart.setInterval(16);
    QObject::connect(&heart, &QTimer::timeout, [&] {
        if (beat.isValid()) worstGap = std::max(worstGap, beat.elapsed());
        beat.restart();
    });
    heart.start();

    QElapsedTimer clock;
    clock.start();
    AnalyticArgs args;
    args.gameId = QStringLiteral("bench-1");
    args.gameTypeId = 2;
    auto* page = new XiangqiAnalytic(c, args);
    PaintTimer paints;
    page->installEventFilter(&paints);
    for (QWidget* w : page->findChildren<QWidget*>()) w->installEventFilter(&paints);
    page->resize(1280, 720);
    page->show();
    if (!waitFor([&] { return page->session().historyReady() && !page->session().qualityKeys().isEmpty(); }, 60000)) {
        std::printf("FAIL: the rows never came\n");
        return 1;
    }
    const double perPly = double(clock.elapsed()) / game.size();
    // The page's first frames (textures, fonts) and the rows' arrival apart from the stepping.
    waitFor([] { return false; }, 300);
    const qint64 loadGap = worstGap;
    const double loadPaint = paints.worst, loadPaintCpu = paints.worstCpu;
    worstGap = 0;
    paints.worst = 0;
    paints.worstCpu = 0;
    paints.over = 0;
    paints.count = 0;

    bool connected = false, answered = false;
    c.read(wsRepositoryProvider)->connect(QStringLiteral("tok-bench"), [&](std::optional<QString> e) {
        connected = !e;
        answered = true;
    });
    if (!waitFor([&] { return answered; }, 5000) || !connected) {
        std::printf("FAIL: no socket\n");
        return 1;
    }
    EngineAnalysis& engine = *page->engineAnalysis();
    page->optionsPanel()->slider()->setValue(3);
    std::vector<double> times;
    // Each position's time apart: the server's wait for its engine thread and
    // the search, the rest being the client and the socket.
    struct Split {
        int row;
        double total;
        qint64 waited = -1, search = -1;
        int engine = -1;
    };
    std::vector<Split> splits;
    Split timed{};
    QObject::connect(&server.engine(), &devserver::EngineModule::taskTimed, &app,
                     [&](const QString&, qint64 waited, qint64 search, int engineMs) {
                         timed.waited = waited;
                         timed.search = search;
                         timed.engine = engineMs;
                     });
    int missing = 0;
    MoveHistoryPanel* list = page->sidePanel()->moveList();
    app.phase = QStringLiteral("analyse");
    // The tap and the click run here, outside a delivered event: timed as one.
    const auto timedStep = [&](const QString& what, const std::function<void()>& step) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        step();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (ms >= 8) app.slow.push_back({ms, threadCpuMs() - cpu0, 0, what, app.phase});
    };
    for (int row = -1; row < int(game.size()); ++row) {
        timedStep(QStringLiteral("move list tap"), [&] {
            if (row >= 0) list->tapEntry(row);
            else page->session().selectRow(-1);
        });
        QCoreApplication::processEvents();
        timed = Split{row, 0};
        QElapsedTimer t;
        t.start();
        timedStep(QStringLiteral("Analyze click"), [&] { page->optionsPanel()->analyzeButton()->click(); });
        if (!waitFor([&] { return !engine.isAnalyzing(); }, 5000)) {
            std::printf("FAIL: no answer at row %d\n", row);
            return 1;
        }
        if (page->session().board().arrows().isEmpty()) ++missing;
        times.push_back(double(t.elapsed()));
        timed.total = times.back();
        splits.push_back(timed);
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2], worst = times.back();
    std::printf("rows with qualities: %.1f ms a ply (limit 130)\n", perPly);
    std::printf("analyze to arrows over %zu positions: median %.0f ms (limit 1200), worst %.0f ms (limit 1400); "
                "%d without arrows\n",
                times.size(), median, worst, missing);
    std::sort(splits.begin(), splits.end(), [](const Split& a, const Split& b) { return a.total > b.total; });
    std::printf("slowest positions (server: engine-thread wait + search, engine's own time; the rest is client and socket):\n");
    for (size_t i = 0; i < splits.size() && i < 5; ++i) {
        const Split& p = splits[i];
        std::printf("  row %3d: %5.0f ms = wait %lld + search %lld (engine %d) + rest %.0f\n", p.row, p.total,
                    static_cast<long long>(p.waited), static_cast<long long>(p.search), p.engine,
                    p.total - double(std::max<qint64>(p.waited, 0) + std::max<qint64>(p.search, 0)));
    }
    std::printf("while loading: worst heartbeat wait %lld ms, worst paint %.1f ms (%.1f ms running)\n",
                static_cast<long long>(loadGap), loadPaint, loadPaintCpu);
    std::printf("while analysing: worst heartbeat wait %lld ms (limit 50), worst paint %.1f ms (limit 16) in %s, "
                "%.1f ms running at the most; %d of %d paints over 16 ms\n",
                static_cast<long long>(worstGap), paints.worst, qPrintable(paints.worstName), paints.worstCpu, paints.over,
                paints.count);
    std::printf("slowest deliveries while loading:\n");
    app.report(QStringLiteral("load"), 5);
    std::printf("slowest deliveries while analysing:\n");
    app.report(QStringLiteral("analyse"), 8);
    const bool ok = perPly <= 130 && median <= 1200 && worst <= 1400 && worstGap <= 50 && paints.worst <= 16 && missing == 0 && loadGap <= 50 &&
                    loadPaint <= 16;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    delete page;
    setDefaultContainer(nullptr);
    return ok ? 0 : 1;
}
