// The room chat with 500 messages (50 of them stickers) scrolled end to end,
// and the quick chat sheet with its eight stickers playing; prints the median
// frame of each against its budget (8 ms and 2 ms).
//   chat_stickers [--frames N]
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "online/in_game_chat_panel.h"
#include "online/quick_chat_sheet.h"
#include "shared/widgets/lottie_emote.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pelvaro;

namespace {

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the two middle values, and no samples give 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Draws the widget synchronously into the caller's image, so the time covers the clear and the
// painting but no event handling or flush to a screen.
double frame(QWidget* w, QImage& target) {
    QElapsedTimer t;
    t.start();
    target.fill(Qt::transparent);
    QPainter p(&target);
    w->render(&p);
    p.end();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, because the platform plugin is chosen there. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int frames = 120;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i)
        if (args[i] == "--frames" && i + 1 < args.size()) frames = args[++i].toInt();

    ProviderContainer c;
    c.set(appLocalizationsProvider, &AppLocalizations::load("vi"));
    c.set(screenScaleProvider, ScreenScale::forWindow(QSize(900, 800)));
    setDefaultContainer(&c);
    AppFonts::load();

    QList<RoomChatMessage> messages;
    for (int i = 0; i < 500; ++i) {
        RoomChatMessage m;
        // Every third message, from index 0, is the user's own, so both sides of the chat get
        // painted.
        m.userId = i % 3 ? "u-other" : "u-me";
        m.username = "Người chơi";
        m.timestamp = 1'700'000'000'000 + i * 1000;
        // Indices 5, 15, ... 495 become stickers, which makes 50 of the 500.
        m.message = i % 10 == 5 ? QStringLiteral("tpl:e_smile") : QStringLiteral("Tin nhắn số %1 của ván cờ").arg(i);
        messages << m;
    }
    InGameChatPanel::Params params;
    params.messages = messages;
    params.myUserId = "u-me";
    InGameChatPanel panel(params);
    panel.resize(900, 480);
    panel.show();
    app.processEvents();
    QScrollBar* bar = panel.list()->verticalScrollBar();
    QImage target(panel.size() * panel.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> scrollTimes;
    // Both ends are included: with 120 frames there are 121 samples, from value 0 through half the
    // range at i = 60 to the maximum.
    for (int i = 0; i <= frames; ++i) {
        bar->setValue(bar->maximum() * i / frames);
        // Work the scroll step queued runs here, before frame() starts its clock, so it is left
        // out of the sample.
        app.processEvents();
        scrollTimes.push_back(frame(&panel, target));
    }
    const double scrollMedian = median(scrollTimes);

    QuickChatSheet sheet([](const QString&) {}, [] {});
    sheet.resize(700, 420);
    sheet.show();
    app.processEvents();
    const QList<LottieView*> stickers = sheet.findChildren<LottieView*>();
    QImage sheetTarget(sheet.size(), QImage::Format_ARGB32_Premultiplied);
    // One frame: every sticker drawn at its place; the first loop renders each
    // frame once (timed too), later loops take them from the shared cache.
    std::vector<double> firstLoop, stickerTimes;
    for (int i = 0; i < 2 * 125; ++i) {
        // The pause lets real time pass so the animations can move on. It and the event turn stay
        // outside the timer.
        QThread::msleep(16);
        app.processEvents();
        QElapsedTimer t;
        t.start();
        QPainter p(&sheetTarget);
        // render() takes its offset in the painter's coordinates, so each sticker's origin is
        // mapped to the sheet. The sheet's own background is not drawn or timed.
        for (LottieView* v : stickers) v->render(&p, v->mapTo(&sheet, QPoint(0, 0)));
        p.end();
        (i < 125 ? firstLoop : stickerTimes).push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("quick chat sheet, first loop (frames rendered): median %.2f ms\n", median(firstLoop));
    const double stickerMedian = median(stickerTimes);
    std::printf("chat sheet, 500 messages scrolled: median %.2f ms (budget 8 ms) %s\n", scrollMedian,
                scrollMedian < 8 ? "ok" : "OVER");
    std::printf("quick chat sheet, 8 stickers playing: median %.2f ms (budget 2 ms) %s\n", stickerMedian,
                stickerMedian < 2 ? "ok" : "OVER");
    // The default container is a pointer to the local c, so it is cleared before c is destroyed.
    setDefaultContainer(nullptr);
    // The first loop's median is only printed; the exit code depends on the other two.
    return scrollMedian < 8 && stickerMedian < 2 ? 0 : 1;
}
