// Plays win.mp4 in a game-result overlay over a 1280 x 720 page (real time,
// null audio) and paints the page into an image at every new video frame.
// Prints the median and 95th-percentile paint times and the share of video
// frames mpv dropped; exits 1 when the median passes 8 ms or more than 5 %
// of the frames were dropped.
//   result_video
#include "shared/media/game_result_video_overlay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pelvaro;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qEnvironmentVariableIsEmpty("PELVARO_AUDIO_OUTPUT")) qputenv("PELVARO_AUDIO_OUTPUT", "null");
    qunsetenv("PELVARO_MEDIA_SPEED");
    QApplication app(argc, argv);
    useCNumericLocale();

    QWidget page;
    page.resize(1280, 720);
    auto* below = new QLabel(QStringLiteral("game page"), &page);
    below->setGeometry(page.rect());
    auto* card = new QLabel(QStringLiteral("RESULT"));
    card->setAlignment(Qt::AlignCenter);
    bool closed = false;
    auto* overlay = new GameResultVideoOverlay(
        {.effect = GameResultVideoEffect::win, .onClosed = [&] { closed = true; }, .child = card}, &page);
    overlay->setGeometry(page.rect());
    page.show();

    QImage target(page.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paints;
    QObject::connect(&overlay->player(), &MpvPlayer::frameReady, [&] {
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&target);
        page.render(&painter);
        painter.end();
        paints.push_back(timer.nsecsElapsed() / 1e6);
    });
    QTimer::singleShot(20000, &app, &QApplication::quit);
    QObject::connect(overlay, &GameResultVideoOverlay::closed, &app, &QApplication::quit);
    app.exec();

    const qint64 dropped = overlay->player().droppedFrames();
    const int rendered = overlay->player().renderedFrames();
    if (paints.empty()) {
        std::printf("no video frame was painted\n");
        return 1;
    }
    std::sort(paints.begin(), paints.end());
    const double median = paints[paints.size() / 2];
    const double p95 = paints[std::min(paints.size() - 1, paints.size() * 95 / 100)];
    const double dropShare = double(dropped) / double(std::max<qint64>(1, rendered + dropped));
    std::printf("result_video: %zu frames painted, median %.2f ms, p95 %.2f ms, dropped %lld of %lld (%.1f %%)%s\n",
                paints.size(), median, p95, static_cast<long long>(dropped), static_cast<long long>(rendered + dropped),
                dropShare * 100, closed ? "" : ", overlay did not close");
    return median < 8.0 && dropShare <= 0.05 && closed ? 0 : 1;
}
