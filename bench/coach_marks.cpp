// Frame times of the coach marks: the overlay over a 1920 x 1080 window
// while a step's bubble enters and types, and the onboarding screen while the
// companion slides in. Time moves by hand, 16 ms a frame. A frame is what the
// screen gets: the animations' tick, then the window's update request, which
// paints what was marked dirty into the backing store and flushes it (run it
// under xvfb-run with QT_QPA_PLATFORM=xcb to include a real X flush). Prints
// the median and worst, the share of the window repainted, and as the run's
// reference a full repaint of the bare window.
//   coach_marks [--frames N]
#include "app/onboarding/onboarding_screen.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/theme_controller.h"
#include "shared/coach_marks/coach_clock.h"
#include "shared/widgets/coach_mark_overlay.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QPixmap>
#include <QPaintEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

using namespace pelvaro;

namespace {

struct Stats {
    double median = 0, worst = 0;
    double repainted = 0;  // mean share of the window painted a frame
};

// What a frame repainted: the union of every paint event in the window.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintedArea() override { qApp->removeEventFilter(this); }
    qint64 take() {
        qint64 area = 0;
        for (const QRect& r : std::exchange(region_, {})) area += qint64(r.width()) * r.height();
        return area;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() == window_)
            region_ += static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(window_, QPoint(0, 0)));
        return false;
    }

private:
    QWidget* window_;
    QRegion region_;
};

Stats statsOf(std::vector<double> v, double repainted) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back(), repainted};
}

// `count` frames of `window`: the clock moved 16 ms, then what that marked
// dirty painted and flushed. Without a clock every frame repaints it all.
// `whole`: each frame renders the whole window into a picture instead (what
// a step change, a resize or the first frame costs).
Stats frames(QWidget& window, ManualCoachClock* clock, int count, bool whole = false) {
    PaintedArea painted(&window);
    QCoreApplication::processEvents();
    painted.take();
    std::vector<double> times;
    qint64 area = 0;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        if (clock)
            clock->advance(16);
        else if (!whole)
            window.update();
        if (whole) {
            const QPixmap picture = window.grab();
            Q_UNUSED(picture);
        }
        QCoreApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e6);
        area += whole ? qint64(window.width()) * window.height() : painted.take();
    }
    return statsOf(times, double(area) / count / (window.width() * window.height()));
}

void print(const char* what, Stats s, Stats reference) {
    std::printf("%-40s median %6.2f ms, worst %6.2f ms, %5.1f %% repainted  (%.2fx the bare window)\n", what,
                s.median, s.worst, 100 * s.repainted, reference.median > 0 ? s.median / reference.median : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int count = 120;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--frames") count = args[i + 1].toInt();
    AppFonts::load();
    QTemporaryDir dir;
    auto clock = std::make_shared<ManualCoachClock>();
    ProviderContainer c({localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
                         coachClockProvider.overrideWithValue(clock),
                         analyticsProvider.overrideWith([](Ref&) { return std::make_shared<AppAnalytics>(); })});
    setDefaultContainer(&c);
    c.set(appLocalizationsProvider, &AppLocalizations::load(QStringLiteral("vi")));
    AppTheme::apply(app, c.read(themeControllerProvider)->colors());

    // A home-like window: a grid of buttons, one of them the step's target.
    QWidget window;
    window.resize(1920, 1080);
    auto* grid = new QGridLayout(&window);
    QPushButton* target = nullptr;
    for (int i = 0; i < 12; ++i) {
        auto* b = new QPushButton(QStringLiteral("Nút %1").arg(i + 1), &window);
        b->setMinimumHeight(120);
        grid->addWidget(b, i / 4, i % 4);
        if (i == 5) target = b;
    }
    window.show();
    QCoreApplication::processEvents();
    const Stats bare = frames(window, nullptr, count);
    const Stats bareWhole = frames(window, nullptr, count, true);

    const QString text = QStringLiteral("Đây là nơi bạn luyện tập với AI: hai mươi đối thủ, từ tập sự đến đại kiện tướng.");
    QList<CoachMarkStep> steps{{[target] { return target; }, text, BubbleTailDirection::top, false},
                               {[target] { return target; }, text, BubbleTailDirection::top, false}};
    // The bubble's entrance and the first characters, then the typing on.
    auto overlayRun = [&](bool whole) {
        auto* overlay = new CoachMarkOverlay(*clock, CoachMarkConfig::home(), steps, [] {}, &window);
        overlay->show();
        const Stats entrance = frames(window, clock.get(), 40, whole);
        const Stats typing = frames(window, clock.get(), count, whole);
        delete overlay;
        return std::pair{entrance, typing};
    };
    const auto [entrance, typing] = overlayRun(false);
    const auto [entranceWhole, typingWhole] = overlayRun(true);
    window.hide();

    QWidget screenWindow;
    screenWindow.resize(1920, 1080);
    auto* screenLayout = new QGridLayout(&screenWindow);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenWindow.show();
    // The companion's slide-in lasts OnboardingScreen::slideInMs.
    auto screenRun = [&](bool whole) {
        auto* screen = new OnboardingScreen(c, nullptr, &screenWindow, [] { return 0.5; });
        screenLayout->addWidget(screen);
        const Stats slide = frames(screenWindow, clock.get(), OnboardingScreen::slideInMs / 16, whole);
        const Stats settled = frames(screenWindow, clock.get(), count, whole);
        delete screen;
        return std::pair{slide, settled};
    };
    const auto [slide, settled] = screenRun(false);
    const auto [slideWhole, settledWhole] = screenRun(true);

    std::printf("Frames (what changed, painted and flushed):\n");
    print("overlay, bubble entrance", entrance, bare);
    print("overlay, typing", typing, bare);
    print("onboarding, companion slide-in", slide, bare);
    print("onboarding, after the slide-in", settled, bare);
    std::printf("bare 1920 x 1080 window, repainted whole: median %.2f ms\n", bare.median);
    std::printf("Whole window rendered every frame (a step change, a resize, the first frame):\n");
    print("overlay, bubble entrance", entranceWhole, bareWhole);
    print("overlay, typing", typingWhole, bareWhole);
    print("onboarding, companion slide-in", slideWhole, bareWhole);
    print("onboarding, after the slide-in", settledWhole, bareWhole);
    std::printf("bare 1920 x 1080 window, rendered whole: median %.2f ms\n", bareWhole.median);
    setDefaultContainer(nullptr);
    return 0;
}
