// The analysis page against the development server with fairy-stockfish: a
// 120-ply game loaded from a games file without rows is opened by its id and
// its rows with qualities arrive (classified at 100 ms a position); then
// Analyze with 3 lines on each of its 121 positions, stepping with the move
// list, timed from Analyze to the arrows. A 16 ms heartbeat on the UI thread
// notes its longest wait, and every paint of the page is timed.
//   analysis_engine
#include "analysis/page/engine_analysis.h"
#include "analysis/page/xiangqi_analytic.h"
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
#include <QTimer>

#include <algorithm>
#include <cstdio>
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

// Times every paint event of the widgets it watches.
class PaintTimer : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || inside_) return false;
        auto* w = static_cast<QWidget*>(watched);
        inside_ = true;
        QElapsedTimer t;
        t.start();
        // Deliver it here so the time covers the widget's own painting.
        const bool handled = QCoreApplication::sendEvent(w, event);
        const double ms = double(t.nsecsElapsed()) / 1e6;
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
    QString worstName;
    int count = 0;
    int over = 0;  // paints over 16 ms

private:
    bool inside_ = false;
};

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    LocalStore::setDefaultDirectory(dir.path());
    devserver::DevServer server;
    if (!server.listen(0)) return 2;
    if (!server.engine().engineAvailable()) {
        std::printf("SKIP: fairy-stockfish is not installed\n");
        return 0;
    }
    server.ws().allowToken("tok-bench");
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
    const double loadPaint = paints.worst;
    worstGap = 0;
    paints.worst = 0;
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
    int missing = 0;
    MoveHistoryPanel* list = page->sidePanel()->moveList();
    for (int row = -1; row < int(game.size()); ++row) {
        if (row >= 0) list->tapEntry(row);
        else page->session().selectRow(-1);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        page->optionsPanel()->analyzeButton()->click();
        if (!waitFor([&] { return !engine.isAnalyzing(); }, 5000)) {
            std::printf("FAIL: no answer at row %d\n", row);
            return 1;
        }
        if (page->session().board().arrows().isEmpty()) ++missing;
        times.push_back(double(t.elapsed()));
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2], worst = times.back();
    std::printf("rows with qualities: %.1f ms a ply (limit 130)\n", perPly);
    std::printf("analyze to arrows over %zu positions: median %.0f ms (limit 1200), worst %.0f ms (limit 1400); "
                "%d without arrows\n",
                times.size(), median, worst, missing);
    std::printf("while loading: worst heartbeat wait %lld ms, worst paint %.1f ms\n", static_cast<long long>(loadGap),
                loadPaint);
    std::printf("while analysing: worst heartbeat wait %lld ms (limit 50), worst paint %.1f ms (limit 16) in %s; %d of %d paints over 16 ms\n",
                static_cast<long long>(worstGap), paints.worst, qPrintable(paints.worstName), paints.over, paints.count);
    const bool ok = perPly <= 130 && median <= 1200 && worst <= 1400 && worstGap <= 50 && paints.worst <= 16 && missing == 0 && loadGap <= 50 &&
                    loadPaint <= 16;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    delete page;
    setDefaultContainer(nullptr);
    return ok ? 0 : 1;
}
