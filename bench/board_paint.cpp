// Paints the start position with highlights and two arrows at 1280 x 720 into
// an image, per board skin and piece set, and prints the times. The default
// set and skin come first, after the decode the start-up runs on a worker
// while the splash shows, so the first paint is the first board of a run.
//   board_paint [--frames N] [--save DIR] [--cold]   (--cold: without that decode)
// N is at least 1: a warm average of no frames would print a pass never
// measured. Beside the figures, a reference frame (one full-size picture
// blitted into the same image) gives the ratios, which a loaded machine
// moves less than the milliseconds.
#include "core/work_pool.h"
#include "board/board_frames.h"
#include "board/piece_texture_manager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

using namespace pelvaro;

namespace {

BoardScene benchScene() {
    BoardScene s = BoardScene::fromFen(QString::fromLatin1(kStartFen));
    // Red cannon h2-e2 just played; black horse b9 selected with its targets.
    s.at({7, 4}) = s.at({7, 7});
    s.at({7, 7}).reset();
    s.lastFrom = BoardCell{7, 7};
    s.lastTo = BoardCell{7, 4};
    s.selected = BoardCell{0, 1};
    s.selectionPulse = 0.5;
    s.targets = {BoardCell{2, 0}, BoardCell{2, 2}};
    s.arrowSquares = {{BoardCell{9, 7}, BoardCell{7, 6}}, {BoardCell{0, 7}, BoardCell{2, 6}}};
    s.arrowColours = {kArrowGreen, kArrowRed};
    s.arrowProgress = 1;
    return s;
}

// The calling thread's processor time, ms: on a shared machine a paint's
// wall time also counts the time it waited for a core.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double paintOnce(QImage& img, const BoardScene& scene) {
    QElapsedTimer t;
    t.start();
    img.fill(QColor(0x20, 0x24, 0x2a));
    QPainter p(&img);
    paintBoardScene(p, QRectF(0, 0, img.width(), img.height()), scene);
    p.end();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int frames = 20;
    QString saveDir;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--frames") {
            bool ok = false;
            frames = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || frames < 1) {
                std::fprintf(stderr, "board_paint: --frames needs a whole number of at least 1\n");
                return 2;
            }
        } else if (args[i] == "--save" && i + 1 < args.size()) {
            saveDir = args[++i];
        } else if (args[i] != "--cold") {
            std::fprintf(stderr, "usage: board_paint [--frames N] [--save DIR] [--cold]\n");
            return 2;
        }
    }
    if (!saveDir.isEmpty()) QDir().mkpath(saveDir);
    const bool cold = args.contains("--cold");

    QElapsedTimer glyphs;
    glyphs.start();
    auto textures = std::make_shared<PieceTextureManager>();
    textures->loadGlyphs();
    std::printf("glyph load: %.1f ms\n", glyphs.nsecsElapsed() / 1e6);

    // The default choice first, as a fresh install shows it.
    const BoardStyleSettings defaults;
    QList<const XiangqiPieceSetV3*> sets;
    QList<const XiangqiBoardSkinV3*> skins;
    for (const auto& set : XiangqiPieceSetV3::all()) sets.append(&set);
    for (const auto& skin : XiangqiBoardSkinV3::all()) skins.append(&skin);
    std::stable_partition(sets.begin(), sets.end(), [&](auto* s) { return s->id == defaults.pieceSetId; });
    std::stable_partition(skins.begin(), skins.end(), [&](auto* s) { return s->id == defaults.boardSkinId; });
    if (!cold) {
        QElapsedTimer warm;
        warm.start();
        const XiangqiBoardSkinV3 skin = *skins.first();
        const XiangqiPieceSetV3 set = *sets.first();
        workPool().start([skin, set] { decodeBoardArt(skin, set); });
        workPool().waitForDone();
        std::printf("start-up decode on a worker (during the splash): %.1f ms\n", warm.nsecsElapsed() / 1e6);
    }

    QImage img(1280, 720, QImage::Format_ARGB32_Premultiplied);
    // The reference: the cheapest full frame, one picture of the frame's size blitted.
    QImage picture(img.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0xc8, 0xa0, 0x70));
    std::vector<double> refs;
    for (int f = 0; f < std::max(frames, 20); ++f) {
        QElapsedTimer t;
        t.start();
        img.fill(QColor(0x20, 0x24, 0x2a));
        QPainter p(&img);
        p.drawImage(0, 0, picture);
        p.end();
        refs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(refs.begin(), refs.end());
    const double ref = refs[refs.size() / 2];
    std::printf("reference frame (one full-size blit): %.3f ms\n", ref);

    BoardScene scene = benchScene();
    scene.art.textures = textures;
    std::map<QString, std::pair<double, int>> perSkin;
    double worst = 0, firstOfRun = -1, worstFirst = 0, firstCpu = 0, firstAllCpu = 0;
    QString worstName;
    std::printf("%-16s %14s %14s\n", "piece set", "first paint", "warm (avg)");
    for (const XiangqiPieceSetV3* setp : sets) {
        const XiangqiPieceSetV3& set = *setp;
        scene.pieceSet = &set;
        double first = -1, sum = 0;
        int count = 0;
        for (const XiangqiBoardSkinV3* skinp : skins) {
            const XiangqiBoardSkinV3& skin = *skinp;
            scene.skin = &skin;
            const double cpu0 = threadCpuMs(), all0 = processCpuMs();
            const double firstMs = paintOnce(img, scene);
            if (firstOfRun < 0) {
                firstCpu = threadCpuMs() - cpu0;
                firstAllCpu = processCpuMs() - all0;
            }
            if (first < 0) first = firstMs;
            if (firstOfRun < 0) firstOfRun = firstMs;
            worstFirst = std::max(worstFirst, firstMs);
            paintOnce(img, scene);
            paintOnce(img, scene);
            double skinSum = 0;
            for (int f = 0; f < frames; ++f) skinSum += paintOnce(img, scene);
            const double avg = skinSum / frames;
            sum += avg;
            ++count;
            perSkin[skin.id].first += avg;
            perSkin[skin.id].second += 1;
            if (avg > worst) {
                worst = avg;
                worstName = skin.id + " / " + set.id;
            }
            if (!saveDir.isEmpty() && (&set == &XiangqiPieceSetV3::all()[3] || &skin == &XiangqiBoardSkinV3::all()[3]))
                img.save(saveDir + "/" + skin.id + "_" + set.id + ".png");
        }
        std::printf("%-16s %11.1f ms %11.2f ms\n", qPrintable(set.id), first, sum / count);
    }
    std::printf("\n%-16s %14s\n", "board skin", "warm (avg)");
    for (const auto& skin : XiangqiBoardSkinV3::all())
        std::printf("%-16s %11.2f ms\n", qPrintable(skin.id), perSkin[skin.id].first / perSkin[skin.id].second);
    std::printf("\nfirst paint of the run: %.1f ms = %.0fx the reference (goal <= 50 ms: %s)\n", firstOfRun,
                firstOfRun / ref, firstOfRun <= 50 ? "met" : "NOT met");
    std::printf("its processor time: %.1f ms on the painting thread, %.1f ms in all threads\n", firstCpu, firstAllCpu);
    std::printf("slowest first paint of a skin or set: %.1f ms = %.0fx the reference\n", worstFirst, worstFirst / ref);
    std::printf("slowest warm frame average: %.2f ms = %.1fx the reference (%s; goal <= 2.5 ms: %s)\n", worst,
                worst / ref, qPrintable(worstName), worst <= 2.5 ? "met" : "NOT met");
    return 0;
}
