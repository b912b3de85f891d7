// Frame times of the coach marks: the overlay over a 1920 x 1080 window
// while a step's bubble enters and types, and the onboarding screen while the
// companion slides in. Time moves by hand, 16 ms a frame; each frame paints
// the whole window (and every child) into a picture. Prints the median and worst, and
// the same window without the overlay as the reference of this run.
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
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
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

// `frames` repaints of `window`, the clock moved 16 ms before each.
Stats frames(QWidget& window, ManualCoachClock* clock, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        if (clock) clock->advance(16);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        const QPixmap painted = window.grab();
        Q_UNUSED(painted);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return statsOf(times);
}

void print(const char* what, Stats s, Stats reference) {
    std::printf("%-34s median %6.2f ms, worst %6.2f ms  (%.2fx the bare window)\n", what, s.median, s.worst,
                reference.median > 0 ? s.median / reference.median : 0.0);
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

    const QString text = QStringLiteral("Đây là nơi bạn luyện tập với AI: hai mươi đối thủ, từ tập sự đến đại kiện tướng.");
    QList<CoachMarkStep> steps{{[target] { return target; }, text, BubbleTailDirection::top, false},
                               {[target] { return target; }, text, BubbleTailDirection::top, false}};
    auto* overlay = new CoachMarkOverlay(*clock, CoachMarkConfig::home(), steps, [] {}, &window);
    overlay->show();
    // The bubble's entrance and the first characters, then the typing on.
    const Stats entrance = frames(window, clock.get(), 40);
    const Stats typing = frames(window, clock.get(), count);
    delete overlay;
    window.hide();

    QWidget screenWindow;
    screenWindow.resize(1920, 1080);
    auto* screenLayout = new QGridLayout(&screenWindow);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new OnboardingScreen(c, nullptr, &screenWindow, [] { return 0.5; });
    screenLayout->addWidget(screen);
    screenWindow.show();
    // The companion's slide-in lasts OnboardingScreen::slideInMs.
    const Stats slide = frames(screenWindow, clock.get(), OnboardingScreen::slideInMs / 16);
    const Stats settled = frames(screenWindow, clock.get(), count);

    print("overlay, bubble entrance", entrance, bare);
    print("overlay, typing", typing, bare);
    print("onboarding, companion slide-in", slide, bare);
    print("onboarding, after the slide-in", settled, bare);
    std::printf("bare 1920 x 1080 window: median %.2f ms\n", bare.median);
    delete screen;
    setDefaultContainer(nullptr);
    return 0;
}
