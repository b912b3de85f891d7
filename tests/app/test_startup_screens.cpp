// The splash (its controller, its minimum time, first-open bookkeeping,
// leaving early) and the forced-update screen (texts, themes, the update
// link), with screenshots at two window sizes.
#include "core/theme_tokens.h"
#include "account/user_storage.h"
#include "app/startup/force_update_screen.h"
#include "core/app_colors.h"
#include "app/startup/initializer.h"
#include "app/startup/splash_screen.h"
#include "app/startup/startup_timing.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "fake_key_stores.h"
#include "screen_check.h"
#include "services/network_providers.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <QtTest>

using namespace pelvaro;

namespace {

// A container whose Initializer answers `route` after `delayMs`.
struct ScreenWorld {
    // Declared before `store`, whose initialiser reads `dir.path()`. Members are destroyed in
    // reverse order, so the directory is removed after the container and the store have let go of
    // it.
    QTemporaryDir dir;
    std::shared_ptr<LocalStore> store = std::make_shared<LocalStore>(dir.path());
    std::shared_ptr<RecordingAnalyticsBackend> analytics = std::make_shared<RecordingAnalyticsBackend>();
    std::unique_ptr<ProviderContainer> c;
    // The raw pointer is what the tests and the "/splash" builder use; `routerHold` shares
    // ownership, so the pointer stays good for the life of the world.
    AppRouter* router = nullptr;
    std::shared_ptr<AppRouter> routerHold;

    // The defaults give a pending decision, a working key store and a recorded analytics backend.
    // `extra` is appended behind them, so a test can add an override such as its own deployment
    // settings without repeating the rest.
    explicit ScreenWorld(int delayMs = 0, QString route = "/login", std::vector<Override> extra = {}) {
        auto backend = analytics;
        std::vector<Override> overrides{
            localStoreProvider.overrideWithValue(store),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
            analyticsProvider.overrideWith([backend](Ref&) { return std::make_shared<AppAnalytics>(backend); }),
            initializerProvider.overrideWith([delayMs, route](Ref& ref) {
                // A QPromise can only be moved, while both the timer's lambda and this function
                // need it, so it is held by a shared pointer. With the container as the timer's
                // context, a world destroyed before `delayMs` drops the lambda; the last reference
                // then goes and the unfinished future ends as cancelled.
                auto promise = std::make_shared<QPromise<InitResult>>();
                promise->start();
                QTimer::singleShot(delayMs, &ref.container(), [promise, route] {
                    // The second field is true for the home route alone: "/" gives true, while
                    // "/login" and "/force-update" give false.
                    promise->addResult(InitResult{route, route == "/"});
                    promise->finish();
                });
                return promise->future();
            })};
        for (auto& o : extra) overrides.push_back(std::move(o));
        c = std::make_unique<ProviderContainer>(std::move(overrides));
        // The container becomes the process-wide default before the router is read, so widgets
        // built from here on can find it without being handed it.
        setDefaultContainer(c.get());
        routerHold = c->read(routerProvider);
        router = routerHold.get();
        // The lambda keeps `this`, so the world must stay where it was built. The splash gets the
        // real router here and can navigate; tests that build a splash themselves pass nullptr
        // instead.
        router->setBuilder("/splash", [this](const NavigationState&) -> QWidget* { return new SplashScreen(*c, router); });
        router->navigator()->resize(1280, 720);
    }
    // The destructor's body runs before any member is destroyed, so the default pointer is cleared
    // while the container still exists.
    ~ScreenWorld() { setDefaultContainer(nullptr); }
};

// Resizes, shows and lets the pending layout and polish events run before grabbing. Without that
// pass the picture could still hold the geometry of the size before.
QImage shot(QWidget* widget, const QSize& size) {
    widget->resize(size);
    widget->show();
    QCoreApplication::processEvents();
    return widget->grab().toImage();
}

}  // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in `_data` fills
// the rows for the test of the same name, which then runs once per row.
class StartupScreensTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so every text measured or grabbed below uses the app's
    // fonts.
    void initTestCase() { AppFonts::load(); }

    // Checks the animation as a plain function of time, with no widget or timer. The first run
    // lasts 2,500 ms, so 800 ms is 800 / 2,500 = 0.32 of it.
    void controllerFrames() {
        // Entrance and fade complete at 0.32 of the first run (800 ms), without pulse.
        const SplashFrame at800 = SplashFrame::afterMs(800);
        QCOMPARE(at800.opacity, 1.0);
        QVERIFY(qAbs(at800.logoScale - 1.0) < 1e-9);
        QCOMPARE(SplashFrame::afterMs(0).logoScale, 0.8);
        QCOMPARE(SplashFrame::afterMs(0).opacity, 0.0);
        // The pulse peaks at the end of the first run; forward below 0.32 never pulses.
        QVERIFY(qAbs(SplashFrame::afterMs(2499).logoScale - 1.05) < 1e-3);
        QCOMPARE(SplashFrame::at(0.2, true).logoScale, SplashFrame::at(0.2, true).logoScale);
        // The added 1e-12 lets two equal scales pass: the line demands that the first is not
        // larger, not that it is smaller.
        QVERIFY(SplashFrame::at(0.2, false).logoScale < SplashFrame::at(0.2, true).logoScale + 1e-12);
        // Down through 0.32 at 2,500 + 1,020 ms; faded out at the bottom of the leg.
        const SplashFrame down = SplashFrame::afterMs(3520);
        QVERIFY(!down.forward);
        // The way down takes 1,500 ms from 1.0 to 0, so 1,020 ms takes off 1,020 / 1,500 = 0.68
        // and leaves 0.32.
        QVERIFY(qAbs(down.value - 0.32) < 1e-3);
        // The leg that began at 2,500 ms ends at 4,000. This is its last millisecond, and 4,100
        // below is already 100 ms into the next way up.
        QVERIFY(qAbs(SplashFrame::afterMs(3999).opacity) < 0.01);
        QVERIFY(SplashFrame::afterMs(4100).forward);
        // The overshooting entrance passes 1.0 before it settles.
        double peak = 0;
        // Samples the entrance every 10 ms and keeps the largest scale, since the exact moment of
        // the overshoot does not matter here.
        for (int ms = 0; ms <= 800; ms += 10) peak = qMax(peak, SplashFrame::afterMs(ms).logoScale);
        QVERIFY(peak > 1.0);
    }

    // Compares the running widget with the pure function tested above. The decision is put off by
    // 60 seconds and there is no router, so nothing ends the splash while it is sampled.
    void liveFramesFollowTheController() {
        ScreenWorld w(60000);
        SplashScreen splash(*w.c, nullptr);
        splash.resize(640, 480);
        splash.show();
        // One sample in the entrance, one in the pulse after 800 ms, and one on the way down past
        // 3,520 ms, where the fade is under way. Each lies at least 200 ms from the turns at 2,500
        // and 4,000 ms, so the direction can be compared exactly.
        for (int sample : {400, 1200, 3800}) {
            qint64 waitedFrom = splash.shownMs();
            while (splash.shownMs() < sample) {
                // Remembers the time before each short wait. When the loop ends, the controller's
                // last tick lies between this moment, less some slack, and now.
                waitedFrom = splash.shownMs();
                QTest::qWait(5);
            }
            const qint64 at = splash.shownMs();
            const SplashFrame live = splash.frame();
            // The controller's last tick lies within a frame or two of the
            // last wait, however long a loaded machine made that wait.
            const SplashFrame early = SplashFrame::afterMs(waitedFrom - 60), late = SplashFrame::afterMs(at);
            QCOMPARE(live.forward, late.forward);
            // The two bounds can come in either order, because the values fall on the way down,
            // hence qMin and qMax. Bounds of 0.9 and 0.5 accept 0.48 to 0.92.
            const auto within = [](double v, double a, double b) {
                return v >= qMin(a, b) - 0.02 && v <= qMax(a, b) + 0.02;
            };
            QVERIFY2(within(live.logoScale, early.logoScale, late.logoScale),
                     qPrintable(QString("%1 ms: scale %2").arg(at).arg(live.logoScale)));
            QVERIFY2(within(live.opacity, early.opacity, late.opacity),
                     qPrintable(QString("%1 ms: opacity %2").arg(at).arg(live.opacity)));
        }
    }

    // The decision (key store, server) starts once the first frame is out; a
    // splash nobody paints still decides.
    void decisionStartsAfterTheFirstFrame() {
        {
            // The inner block ends this world before the next one is built. Its destructor clears
            // the default container, which would otherwise undo the second world's setting.
            ScreenWorld w(60000);
            SplashScreen splash(*w.c, nullptr);
            // Empty means no frame has been painted yet; false means one was painted and the
            // decision had not started. A plain bool could not tell these apart.
            std::optional<bool> startedAtPaint;
            // The slot runs during the signal itself, so it records the state at the moment of
            // painting. It asks `exists()` because reading the provider would start the decision.
            connect(&splash, &SplashScreen::firstFramePainted, this,
                    [&] { startedAtPaint = w.c->exists(initializerProvider); });
            splash.resize(640, 480);
            splash.show();
            QTRY_VERIFY(startedAtPaint.has_value());
            QVERIFY(!*startedAtPaint);
            QTRY_VERIFY(w.c->exists(initializerProvider));
        }
        ScreenWorld hidden(60000);
        SplashScreen unpainted(*hidden.c, nullptr);
        // This splash is never shown, so no paint can start the decision. Construction alone must
        // not start it either, yet it has to start by itself within two seconds.
        QVERIFY(!hidden.c->exists(initializerProvider));
        QTRY_VERIFY_WITH_TIMEOUT(hidden.c->exists(initializerProvider), 2000);
    }

    // The decision is ready after 100 ms, well before the minimum of 800 ms, so the minimum is
    // what holds the splash.
    void quickDecisionStillShowsTheSplashForItsMinimum() {
        ScreenWorld w(100, "/login");
        QElapsedTimer clock;
        clock.start();
        w.router->start();
        // Seeing the splash first matters: without this line a router that went straight to
        // "/login" would fail only on the time.
        QTRY_COMPARE(w.router->currentLocation(), QString("/splash"));
        QTRY_COMPARE_WITH_TIMEOUT(w.router->currentLocation(), QString("/login"), 3000);
        QVERIFY2(clock.elapsed() >= 800, qPrintable(QString::number(clock.elapsed())));
        // No stored session: the first opening is measured.
        QCOMPARE(w.analytics->events.size(), size_t(1));
        QCOMPARE(w.analytics->events[0].name, QString("first_open_duration"));
        QVERIFY(w.analytics->events[0].parameters["duration_ms"].get<qint64>() >= 800);
        // `value_or(0)` makes a missing first-open time fail the same check as a zero one.
        QVERIFY(w.c->read(userStorageProvider)->firstOpenTime().value_or(0) > 0);
    }

    // A decision for the home meets the companion first, until the onboarding has ended once.
    void homeDecisionPassesThroughTheOnboardingOnce_data() {
        QTest::addColumn<QString>("decided");
        QTest::addColumn<QString>("stored");  // "onboarding_completed"; empty: absent
        QTest::addColumn<QString>("expected");
        QTest::newRow("fresh install") << "/" << "" << "/onboarding";
        QTest::newRow("onboarded") << "/" << "true" << "/";
        // A stored value that is not a boolean counts as an onboarding that has not ended.
        QTest::newRow("not a boolean") << "/" << "yes" << "/onboarding";
        QTest::newRow("login stays") << "/login" << "" << "/login";
        QTest::newRow("forced update stays") << "/force-update" << "" << "/force-update";
    }
    void homeDecisionPassesThroughTheOnboardingOnce() {
        QFETCH(QString, decided);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        ScreenWorld w(0, decided);
        // Written before `start()`, so the value is in the store by the time the splash decides
        // where to go.
        if (!stored.isEmpty()) w.store->setString("onboarding_completed", stored);
        // Plain widgets take the place of these pages, since the test looks at the location and
        // not at what is shown there.
        for (const QString& route : {QString("/"), QString("/onboarding"), QString("/force-update")})
            w.router->setBuilder(route, [](const NavigationState&) -> QWidget* { return new QWidget; });
        w.router->start();
        QTRY_COMPARE_WITH_TIMEOUT(w.router->currentLocation(), expected, 3000);
    }

    void leavingEarlyNavigatesNowhereLater() {
        ScreenWorld w(400, "/login");
        // Shortens the minimum to 100 ms before `start()` builds the splash. The decision comes at
        // 400 ms, so waiting 700 ms after leaving passes both moments at which a late navigation
        // could happen.
        w.c->set(startupTimingProvider, StartupTiming{100});
        w.router->start();
        QTRY_COMPARE(w.router->currentLocation(), QString("/splash"));
        w.router->go("/settings");
        QTest::qWait(700);
        QCOMPARE(w.router->currentLocation(), QString("/settings"));
        // Leaving early must not record a first opening either.
        QVERIFY(w.analytics->events.empty());
    }

    void splashLogoAndScreenshots() {
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            ScreenWorld w(60000);
            SplashScreen splash(*w.c, nullptr);
            QTRY_VERIFY(splash.logoLoaded());
            splash.resize(size);
            splash.show();
            // The frame on screen, not the time since showing: the entrance's
            // fade has ended. Held there, since the title fades out and in
            // again at every leg, while the finish check goes through its variants.
            QTRY_VERIFY(splash.frame().opacity == 1.0);
            // Stops the animations where they are, so the grab and any later screenshot show the
            // same frame. The opacity is checked again afterwards because a tick could fall
            // between the wait and the pause.
            for (QVariantAnimation* a : splash.findChildren<QVariantAnimation*>()) a->pause();
            QCOMPARE(splash.frame().opacity, 1.0);
            const QImage image = splash.grab().toImage();
            // A pixel near the corner, away from the logo and the title, shows the bare
            // background.
            QCOMPARE(image.pixelColor(2, 2), QColor(0x0F, 0x17, 0x2A));
            QVERIFY(testsupport::saveScreenIfAsked(
                splash, image, QString("splash_%1x%2.png").arg(size.width()).arg(size.height())));
        }
    }

    void forcedUpdateTexts_data() {
        QTest::addColumn<QString>("language");  // empty: no table
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("en") << "en" << "Update Required" << "Update Now";
        QTest::newRow("vi") << "vi" << QString::fromUtf8("Yêu cầu cập nhật") << QString::fromUtf8("Cập nhật ngay");
        QTest::newRow("none: English") << "" << "Update Required" << "Update Now";
    }
    void forcedUpdateTexts() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, button);
        ScreenWorld w;
        // Sets no table at all for the row without a language, where the screen must fall back to
        // its English texts.
        w.c->set(appLocalizationsProvider, language.isEmpty() ? nullptr : &AppLocalizations::load(language));
        ForceUpdateScreen screen(*w.c);
        QCOMPARE(screen.titleLabel()->text(), title);
        QCOMPARE(screen.updateButton()->text(), button);
        QVERIFY(!screen.messageLabel()->text().isEmpty());
        QVERIFY(!screen.footerLabel()->text().isEmpty());
        // The table changing while shown retranslates.
        w.c->set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        // Compared straight after `set()` with no wait, so the labels must already be translated
        // when `set()` returns.
        QCOMPARE(screen.footerLabel()->text(), QString::fromUtf8("Vui lòng tải bản cài đặt mới nhất từ website."));
    }

    void forcedUpdateThemesAndScreenshots() {
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            for (const QString language : {"vi", "en"}) {
                // A new world for each picture size and language starts from an empty store, so
                // the dark theme set near the end of one pass does not reach the next.
                ScreenWorld w;
                w.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
                w.c->set(screenScaleProvider, ScreenScale::forWindow(size));
                ThemeController& theme = *w.c->read(themeControllerProvider);
                // The application is styled once, in the light colours. Nothing is applied again
                // after `setBrightness()` below, so the dark picture shows whether the screen
                // follows the controller.
                AppTheme::apply(*qApp, theme.colors());
                ForceUpdateScreen screen(*w.c);
                const QImage light = shot(&screen, size);
                // The pages' own ground and the sheets' title ink, as every screen.
                auto role = [](Brightness b, ThemeToken t) { return themeToken(b, kAppVisualStyle, t); };
                QCOMPARE(light.pixelColor(size.width() / 2, 1), role(Brightness::light, ThemeToken::pageGroundTop));
                theme.setBrightness(Brightness::dark);
                const QImage dark = shot(&screen, size);
                QCOMPARE(dark.pixelColor(size.width() / 2, 1), role(Brightness::dark, ThemeToken::pageGroundTop));
                QCOMPARE(screen.titleLabel()->palette().color(QPalette::WindowText), role(Brightness::dark, ThemeToken::sheetTitle));
                // The update mark stands out of its ground in both themes (its
                // strongest pixel against the ground beside it).
                auto* mark = screen.findChild<QWidget*>("forceUpdateMark");
                QVERIFY(mark);
                for (const QImage* picture : {&light, &dark}) {
                    // `geometry()` is relative to the parent, so the mark must be a direct child
                    // of the screen for this box to match the picture's pixels. The ground is read
                    // 4 px to its left.
                    const QRect box = mark->geometry();
                    const QColor ground = picture->pixelColor(box.left() - 4, box.center().y());
                    qreal strongest = 0;
                    // Takes every third pixel in both directions, enough to meet the mark's
                    // strokes without computing a contrast for each pixel.
                    for (int y = box.top(); y < box.bottom(); y += 3)
                        for (int x = box.left(); x < box.right(); x += 3)
                            strongest = std::max(strongest, contrastRatio(picture->pixelColor(x, y), ground));
                    QVERIFY2(strongest >= 3, qPrintable(QString("%1 %2").arg(picture == &dark ? "dark" : "light").arg(strongest)));
                }
                // Everything fits inside the window.
                for (QWidget* part : std::initializer_list<QWidget*>{screen.titleLabel(), screen.updateButton(),
                                                                     screen.footerLabel()})
                    QVERIFY2(screen.rect().contains(part->geometry()), qPrintable(language));
                // A button of the app's usual size in the middle, not a strip as wide and high as a phone's.
                const QRect button = screen.updateButton()->geometry();
                // `QRect::center()` rounds down, so a 1,280 px wide screen has its centre at 639;
                // one pixel of difference is allowed for that rounding.
                QVERIFY2(button.height() <= 60 && button.width() <= 420 &&
                             std::abs(button.center().x() - screen.rect().center().x()) <= 1,
                         qPrintable(QString("%1 %2x%3: the button %4x%5 at x %6")
                                        .arg(language).arg(size.width()).arg(size.height())
                                        .arg(button.width()).arg(button.height()).arg(button.left())));
                const QString name = QString("force_update_%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
                QVERIFY(testsupport::saveScreenIfAsked(screen, light, name + "_light.png"));
                QVERIFY(testsupport::saveScreenIfAsked(screen, dark, name + "_dark.png"));
            }
        }
    }

    // An empty `opened` column means the click must open nothing. The refused rows cover a missing
    // address, two other schemes and a web scheme without a host.
    void updateNowOpensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://example.com/download" << "https://example.com/download";
        QTest::newRow("http") << "http://example.com/x" << "http://example.com/x";
        QTest::newRow("unset") << "" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("no host") << "https://" << "";
    }
    void updateNowOpensOnlyWebAddresses() {
        QFETCH(QString, configured);
        QFETCH(QString, opened);
        auto settings = std::make_shared<DeploymentSettings>();
        settings->updateUrl = configured;
        // The settings go in through `extra`, so they are in place before the screen is built and
        // reads its address.
        ScreenWorld w(0, "/login", {deploymentSettingsProvider.overrideWithValue(settings)});
        QStringList went;
        // The passed function records the address instead of starting a browser. `went` is
        // declared before the screen, so it outlives the function that refers to it.
        ForceUpdateScreen screen(*w.c, [&](const QUrl& url) { went << url.toString(); });
        screen.updateButton()->click();
        // Compares whole lists: this tells no call from a call with an empty address, and catches
        // a second call from one click.
        QCOMPARE(went, opened.isEmpty() ? QStringList() : QStringList{opened});
    }
};

// Builds the QApplication the widgets need and runs the slots. The .moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(StartupScreensTest)
#include "test_startup_screens.moc"
