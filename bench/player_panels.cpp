// Both player panels ticking, the opponent's bubble typing and the turn pulse
// running, in a 1280 × 720 window; prints the median frame against its
// budget (4 ms).
//   player_panels [--frames N]
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "online/player_panel.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pelvaro;

namespace {

// Takes the vector by value, so sorting leaves the caller's samples in the order they were taken.
// An even count gives the upper of the two middle values: 180 samples read index 90, the 91st
// smallest. An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

PlayerPanelParams seat(bool opponent) {
    PlayerPanelParams p;
    RoomPlayer player;
    player.odId = opponent ? "u-b" : "u-a";
    player.username = opponent ? "Trần Minh Bình" : "Nguyễn An";
    player.elo = opponent ? 1876 : 1642;
    player.country = QString("vn");
    player.avatar = QString("assets/images/avatar/avatar3.png");
    p.player = player;
    p.isOpponent = opponent;
    // Both seats are active with a running clock, whichever side is asked for, so the two panels
    // tick at once.
    p.isActive = true;
    p.isClockRunning = true;
    p.timeMs = opponent ? 25000 : 185000;
    p.moveTimeLimitMs = 60000;
    p.moveTimeRemainingMs = 21000;
    p.isPlaying = true;
    p.unreadCount = 4;
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, which is when Qt picks its platform plugin.
    // A platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int frames = 180;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i)
        if (args[i] == "--frames" && i + 1 < args.size()) frames = args[++i].toInt();

    ProviderContainer c;
    c.set(appLocalizationsProvider, &AppLocalizations::load("vi"));
    c.set(screenScaleProvider, ScreenScale::forWindow(QSize(1280, 720)));
    setDefaultContainer(&c);
    AppFonts::load();

    QWidget window;
    window.resize(1280, 720);
    auto* column = new QVBoxLayout(&window);
    auto* opponent = new PlayerPanel(seat(true), &window);
    auto* own = new PlayerPanel(seat(false), &window);
    column->addWidget(opponent);
    column->addStretch(1);
    column->addWidget(own);
    window.show();
    app.processEvents();
    // The same seat as the panel was built with; only the last message differs.
    PlayerPanelParams typing = seat(true);
    RoomChatMessage m;
    m.userId = "u-b";
    m.username = "Bình";
    m.message = QStringLiteral("Nước đi hay đấy, nhưng chưa đủ để thắng ván này đâu bạn ơi! 😀 Cố lên nhé, còn dài lắm.");
    m.timestamp = 1;
    typing.lastMessage = m;
    opponent->setParams(typing);
    QThread::msleep(400);  // past the bubble's grow-in: the typing frames are measured
    // The sleep runs no events, so timers that came due during it are handled here, before the
    // first timed frame.
    app.processEvents();

    QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        QThread::msleep(16);
        app.processEvents();
        // Started after the wait and the event handling, so a sample covers only clearing the
        // image and painting the window into it.
        QElapsedTimer t;
        t.start();
        target.fill(Qt::transparent);
        QPainter p(&target);
        window.render(&p);
        p.end();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    const double frame = median(times);
    std::printf("two panels ticking, a bubble typing, the turn pulse: median %.2f ms (budget 4 ms) %s\n", frame,
                frame < 4 ? "ok" : "OVER");
    // The container lives on this stack frame, so the global pointer to it is cleared before it
    // goes.
    setDefaultContainer(nullptr);
    // Compares the unrounded median: 3.996 prints as 4.00 and still passes, while exactly 4 fails.
    return frame < 4 ? 0 : 1;
}
