// The avatar adjust view with a 4000 x 3000 photo: frames while the picture is
// panned and zoomed, and the capture of the square as PNG. The same steps on
// a photo no larger than the view are measured in this run as the reference.
// Targets: median frame under 8 ms; capture and PNG under 150 ms.
//   avatar_adjust [--steps N] [--size WxH] [--runs N]
#include "account/avatar/avatar_picker.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/theme_controller.h"
#include "shell/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace pelvaro;

namespace {

struct Stats {
    double median = 0, worst = 0;
};

Stats statsOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

// A camera-like picture: soft gradients, a few shapes and sensor noise, so
// neither the scaling nor the PNG coder gets an easy flat image.
QByteArray photoJpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(70, 120, 170));
    sky.setColorAt(1, QColor(220, 180, 120));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(QColor(180, 90, 60));
    p.drawEllipse(QRectF(w * 0.3, h * 0.2, w * 0.4, h * 0.6));
    p.setBrush(QColor(40, 60, 40));
    p.drawRect(QRectF(0, h * 0.8, w, h * 0.2));
    p.end();
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255), std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return jpeg;
}

struct Run {
    double pickMs = 0;
    Stats frames;
    double captureMs = 0;
    double renderMs = 0;
    qsizetype pngBytes = 0;
};

// One pick, `steps` gesture steps each followed by a painted frame of the
// square, then the capture as the upload takes it.
Run measure(AvatarPicker& picker, const QByteArray& photo, int steps) {
    Run run;
    QElapsedTimer t;
    t.start();
    if (!picker.setPickedBytes(photo)) qFatal("the photo did not decode");
    run.pickMs = t.nsecsElapsed() / 1e6;
    picker.resetFrame();
    AvatarCropView* crop = picker.cropView();
    QCoreApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
        t.restart();
        if (i % 2 == 0) {
            // A drag: a small circle of moves.
            const double a = i * 0.15;
            picker.beginGesture();
            picker.updateGesture(1.0, QPointF(std::cos(a) * 6, std::sin(a) * 6));
        } else {
            // A pinch: the zoom sweeps 0.5 … 4 and back.
            const double z = 0.5 + 3.5 * (0.5 - 0.5 * std::cos(i * 2 * M_PI / steps * 2));
            picker.beginGesture();
            picker.updateGesture(z / picker.zoom(), QPointF());
        }
        const QPixmap frame = crop->grab();
        Q_UNUSED(frame);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    run.frames = statsOf(times);
    picker.setZoom(1.3);
    t.restart();
    const QImage square = crop->capture();
    run.renderMs = t.nsecsElapsed() / 1e6;
    Q_UNUSED(square);
    t.restart();
    const QByteArray png = crop->capturePng();
    run.captureMs = t.nsecsElapsed() / 1e6;
    run.pngBytes = png.size();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int steps = 200, runs = 3;
    QSize size(900, 1600);
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--steps") steps = args[i + 1].toInt();
        if (args[i] == "--runs") runs = std::max(1, args[i + 1].toInt());
        if (args[i] == "--size") {
            const QStringList wh = args[i + 1].split('x');
            if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
        }
    }
    AppFonts::load();
    QTemporaryDir dir;
    ProviderContainer c({localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
                         analyticsProvider.overrideWith([](Ref&) { return std::make_shared<AppAnalytics>(); })});
    setDefaultContainer(&c);
    c.set(appLocalizationsProvider, &AppLocalizations::load(QStringLiteral("vi")));
    AppTheme::apply(app, c.read(themeControllerProvider)->colors());

    // The picker as the profile opens it over a window of this size.
    QWidget window;
    window.resize(size);
    auto* layout = new QVBoxLayout(&window);
    auto* picker = new AvatarPicker(c);
    picker->setFixedSize(int(size.width() * 0.95), int(size.height() * 0.95));
    picker->cropView()->setFixedSize(QSize(1, 1) * int(picker->height() * 0.45));
    layout->addWidget(picker);
    window.show();
    QCoreApplication::processEvents();
    const int side = picker->cropView()->width();

    const QByteArray big = photoJpeg(4000, 3000);
    // The reference: a photo whose short side is the square's.
    const QByteArray small = photoJpeg(side * 4 / 3, side);
    std::vector<double> bigFrames, smallFrames, bigCaptures, smallCaptures, picks;
    Run last;
    for (int r = 0; r < runs; ++r) {
        const Run ref = measure(*picker, small, steps);
        picker->back();
        const Run run = measure(*picker, big, steps);
        picker->back();
        smallFrames.push_back(ref.frames.median);
        smallCaptures.push_back(ref.captureMs);
        bigFrames.push_back(run.frames.median);
        bigCaptures.push_back(run.captureMs);
        picks.push_back(run.pickMs);
        last = run;
        std::printf("run %d: frame median %.2f ms (worst %.2f), reference %.2f ms; capture %.1f ms (drawing alone %.1f), "
                    "reference %.1f ms; pick %.0f ms\n",
                    r + 1, run.frames.median, run.frames.worst, ref.frames.median, run.captureMs, run.renderMs, ref.captureMs,
                    run.pickMs);
    }
    const double frame = statsOf(bigFrames).median, frameRef = statsOf(smallFrames).median;
    const double capture = statsOf(bigCaptures).median, captureRef = statsOf(smallCaptures).median;
    std::printf("square %d px, %d steps, %d runs (medians of the runs)\n", side, steps, runs);
    std::printf("frame, 4000 x 3000 photo      median %6.2f ms  (%.2fx the small photo's %.2f ms)  target < 8 ms: %s\n",
                frame, frameRef > 0 ? frame / frameRef : 0.0, frameRef, frame < 8 ? "PASS" : "MISS");
    std::printf("capture and PNG (%lld bytes)  %6.1f ms  (%.2fx the small photo's %.1f ms)  target < 150 ms: %s\n",
                static_cast<long long>(last.pngBytes), capture, captureRef > 0 ? capture / captureRef : 0.0, captureRef,
                capture < 150 ? "PASS" : "MISS");
    std::printf("pick (decode and working copies)  %6.0f ms\n", statsOf(picks).median);
    delete picker;
    setDefaultContainer(nullptr);
    return 0;
}
