// A move list of 600 plies with 60 branch points, in the strip and in rows:
// scrolled end to end, then autoplay at 0.5 s with the preview open; and an
// evaluation bar while it animates. Prints the median and worst frame.
//   move_list_views
#include "board/board_side_views.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/move_list/move_list_controls.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pelvaro;

namespace {

// Entries share one notation, move and position; only the number, side and piece vary. Red has the
// even plies, so it gets cannons and chariots, and Black gets horses and soldiers.
QList<MoveHistoryEntry> moves(int n) {
    const PieceType types[] = {PieceType::cannon, PieceType::horse, PieceType::chariot, PieceType::soldier};
    QList<MoveHistoryEntry> out;
    for (int i = 0; i < n; ++i) {
        MoveHistoryEntry e;
        e.notation = QStringLiteral("C2=5");
        e.moveNumber = moveNumberForPly(i);
        e.isRed = i % 2 == 0;
        e.piece = types[i % 4];
        e.side = e.isRed ? Side::red : Side::black;
        e.uci = QStringLiteral("h2e2");
        e.fen = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1");
        out << e;
    }
    return out;
}

// Builds a main line and one-move variations spread evenly along it. With 600 plies and 60 forks
// the spacing is 10, so they start at 0, 10, 20 and so on up to 590. With no forks the loop is
// skipped and the division never happens.
BranchMap branches(int plies, int forks) {
    BranchMap map;
    Branch main{QStringLiteral("main"), QStringLiteral("Main"), {}, std::nullopt, 0};
    for (int i = 0; i < plies; ++i) main.moves << GameMove{QStringLiteral("h2e2"), QStringLiteral("C2=5")};
    map << main;
    for (int k = 0; k < forks; ++k)
        map << Branch{QStringLiteral("v%1").arg(k), QStringLiteral("Line %1").arg(k),
                      {{QStringLiteral("h2e2"), QStringLiteral("N2+3")}}, QStringLiteral("main"), k * (plies / forks)};
    return map;
}

struct Stats {
    double median = 0, worst = 0;
};
// Sorts its own copy, so the caller's samples keep their order. An empty input gives zeros rather
// than reading past the end.
Stats stats(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

// Pending events are handled inside the measured time, so layout work put off by a scroll or a
// parameter change counts towards the frame along with the painting.
double frame(QWidget& w, QImage& img) {
    QElapsedTimer t;
    t.start();
    QApplication::processEvents();
    QPainter p(&img);
    w.render(&p);
    p.end();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProviderContainer c{{popupTimingProvider.overrideWithValue(PopupTiming{0.01, 1})}};
    // Scale, fonts and theme are in place before the first widget is built.
    c.set(screenScaleProvider, ScreenScale::forWindow(QSize(900, 800)));
    AppFonts::load();
    AppTheme::apply(app, c.read(themeControllerProvider)->colors());
    setDefaultContainer(&c);
    bool ok = true;
    // The first pass measures the horizontal strip, the second the rows.
    for (int vertical = 0; vertical < 2; ++vertical) {
        QWidget window;
        attachContainer(&window, c);
        window.resize(vertical ? QSize(480, 720) : QSize(1100, 260));
        auto* layout = new QVBoxLayout(&window);
        MoveHistoryPanel::Params p;
        p.moves = moves(600);
        p.currentIndex = 0;
        p.vertical = vertical;
        p.showAutoplay = true;
        p.previewOnTap = true;
        p.variations = branches(600, 60);
        p.currentVariationId = QStringLiteral("main");
        MoveHistoryPanel* panel = nullptr;
        // Stands in for the owner of the panel: it stores the chosen index and passes the
        // parameters back. The panel is captured by reference because it is created only after
        // this callback, so the callback must not run before then.
        p.onMoveSelected = [&](int i) {
            p.currentIndex = i;
            panel->setParams(p);
        };
        panel = new MoveHistoryPanel(p, &window);
        layout->addWidget(panel);
        window.show();
        QApplication::processEvents();
        QImage img(window.size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> scroll;
        QScrollBar* bar = vertical ? panel->scrollArea()->verticalScrollBar() : panel->scrollArea()->horizontalScrollBar();
        // Aims at about 240 steps: a maximum of 24000 moves by 100 and gives 241 frames. The lower
        // bound of 1 keeps the loop moving when the maximum is below 240.
        for (int v = 0; v <= bar->maximum(); v += qMax(1, bar->maximum() / 240)) {
            bar->setValue(v);
            scroll.push_back(frame(window, img));
        }
        // Opens the preview, as previewOnTap is set. It comes after the scroll so that those
        // frames are measured without it.
        panel->tapEntry(10, QPoint(window.width() / 2, window.height() / 2));
        std::vector<double> autoplay;
        panel->setAutoplayInterval(0.5);
        // The loop makes the steps itself instead of waiting for the interval; 120 steps at 0.5 s
        // would take a minute. The parameter change runs before the frame's timer starts, so the
        // figure covers the events it leaves behind and the painting.
        for (int i = 0; i < 120; ++i) {
            // Stops at 599, the index of the last ply.
            const int next = qMin(599, p.currentIndex.value_or(0) + 1);
            p.onMoveSelected(next);  // one autoplay step
            autoplay.push_back(frame(window, img));
        }
        const Stats s = stats(scroll), a = stats(autoplay);
        std::printf("%-6s scroll: median %.2f ms, worst %.2f ms (%zu frames)\n", vertical ? "rows" : "strip", s.median,
                    s.worst, scroll.size());
        std::printf("%-6s autoplay + preview: median %.2f ms, worst %.2f ms\n", vertical ? "rows" : "strip", a.median,
                    a.worst);
        // One layout over its limits is enough to fail the whole run, since ok is carried through
        // both passes.
        ok = ok && s.median < 8 && a.median < 8 && s.worst < 16 && a.worst < 16;
    }
    {
        qint64 t = 0;
        EvaluationBar bar(0);
        bar.resize(16, 600);
        // The bar reads its time from t, so the animation does not depend on how fast the machine
        // is. The clock is set before the new evaluation, which therefore starts its change at
        // time 0.
        bar.setClock([&t] { return t; });
        bar.setEvaluation(8);
        QImage img(16, 600, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> frames;
        // The loop variable is the bar's clock: each frame moves it on by 16 ms, from 0 to 592,
        // which makes 38 frames.
        for (t = 0; t <= 600; t += 16) {
            QElapsedTimer timer;
            timer.start();
            QPainter p(&img);
            bar.render(&p);
            p.end();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
        const Stats s = stats(frames);
        std::printf("evaluation bar: median %.3f ms, worst %.3f ms a frame\n", s.median, s.worst);
        // The bar is held to a median under 1 ms; its worst frame is printed but not judged.
        ok = ok && s.median < 1;
    }
    // Cleared while the container still exists, so that no global pointer to a destroyed local
    // remains.
    setDefaultContainer(nullptr);
    std::printf("%s\n", ok ? "within budget" : "OVER BUDGET");
    return ok ? 0 : 1;
}
