/*
 * Checks the widgets that paint a screen's background, the decoded pictures they draw from, and
 * the colour picker and demo page that go with them. The picture cases write their own PNG files
 * into a temporary directory and compare QImage cache keys, since an equal key means the same
 * pixel data came back without a new decode. The dragging case watches a count of decodes on the
 * painting thread instead. The last cases reach the demo page through the router, then drive it
 * through a theme controller that the case owns.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "screen_check.h"
#include "shared/widgets/theme_backgrounds.h"
#include "shared/widgets/ui_kit_pages.h"
#include "shared/widgets/widget_support.h"
#include "shell/router.h"

using namespace pelvaro;

class ThemeBackgroundsTest : public QObject {
    Q_OBJECT
private slots:
    void backgroundAssetsByStyle() {
        QCOMPARE(themedBackgroundAsset(AppVisualStyle::classic), QStringLiteral("images/Patterns/classicTheme/bg.webp"));
        QCOMPARE(themedBackgroundAsset(AppVisualStyle::royal), QStringLiteral("images/Patterns/mainBG.webp"));
        QCOMPARE(themedBackgroundAsset(AppVisualStyle::jade), QStringLiteral("images/Patterns/mainBG.webp"));
        // A colour channel is stored in whole steps, so 0.10 can't be held exactly: in 255 steps
        // it becomes 26, about 0.102. Hence the tolerance.
        QVERIFY(qAbs(themedBackgroundTint(AppVisualStyle::jade).alphaF() - 0.10) < 0.01);
        const auto dim = AppBackgroundImage::overlayStops(AppBackgroundImage::Overlay::dim);
        // Alpha runs from 0 to 255, so 51, 13 and 77 are opacities of about 0.20, 0.05 and 0.30.
        QCOMPARE(dim[0].second.alpha(), 51);
        QCOMPARE(dim[1].second.alpha(), 13);
        QCOMPARE(dim[2].second.alpha(), 77);
    }

    // Screens' backgrounds, megabytes each, leave the small pictures decoded:
    // the same pixels come back, not a new decode.
    void smallPicturesOutlastBackgrounds() {
        QTemporaryDir dir;
        QImage flag(48, 32, QImage::Format_ARGB32);
        flag.fill(Qt::red);
        const QString small = dir.filePath(QStringLiteral("flag.png"));
        QVERIFY(flag.save(small));
        // The key is only a number and doesn't keep the pixels alive, so nothing in this case
        // holds the picture while the backgrounds are decoded.
        const qint64 first = decodedImage(small, {}).cacheKey();
        // A null image has the key 0; without this check two failed decodes would compare equal at
        // the end.
        QVERIFY(first != 0);
        for (int i = 0; i < 6; ++i) {  // 6 MB each, more than the budget together
            QImage backdrop(1600, 1000, QImage::Format_ARGB32);
            backdrop.fill(QColor(i * 40, 0, 0));
            const QString path = dir.filePath(QStringLiteral("bg%1.png").arg(i));
            QVERIFY(backdrop.save(path));
            QVERIFY(!decodedImage(path, {}).isNull());
        }
        QCOMPARE(decodedImage(small, {}).cacheKey(), first);
    }

    // The home's pictures, decoded before other screens decode more than the
    // whole budget, come back as the same pixels; the others' are dropped.
    void keptPicturesOutlastOtherScreens() {
        QTemporaryDir dir;
        // Gives back an empty path when the file can't be written, which the check below turns
        // into a failure.
        auto backdrop = [&](const QString& name, int shade) {
            QImage image(1600, 1000, QImage::Format_ARGB32);  // 6 MB
            image.fill(QColor(shade, 0, 0));
            const QString path = dir.filePath(name);
            return image.save(path) ? path : QString();
        };
        const QString home = backdrop(QStringLiteral("home.png"), 10), other = backdrop(QStringLiteral("other.png"), 20);
        QVERIFY(!home.isEmpty() && !other.isEmpty());
        // Pictures are kept by path alone, so the decode at width 1280 below is covered without
        // naming its size.
        keepDecodedImages({home});
        const qint64 homeFirst = decodedImage(home, QSize(1280, 0)).cacheKey();
        const qint64 otherFirst = decodedImage(other, QSize(1280, 0)).cacheKey();
        // Six pictures of 1600 x 1000 x 4 bytes come to 38.4 million bytes, each under a new name
        // so that none is served from the cache.
        for (int i = 0; i < 6; ++i) QVERIFY(!decodedImage(backdrop(QStringLiteral("bg%1.png").arg(i), 30 + i), {}).isNull());
        QCOMPARE(decodedImage(home, QSize(1280, 0)).cacheKey(), homeFirst);
        // The counterpart to the check above: a new key here proves that the budget really was
        // exceeded, so the home picture stayed because it was kept and not because there was room.
        QVERIFY(decodedImage(other, QSize(1280, 0)).cacheKey() != otherFirst);
        // A window resized many times keeps only the last sizes.
        for (int w = 1000; w <= 1200; w += 40) QCOMPARE(decodedImage(home, QSize(w, 0)).width(), w);
        // The loop asked for six widths, 1000 to 1200 in steps of 40, which pushed out the 1280
        // one: being kept doesn't let a picture pile up sizes without end.
        QVERIFY(decodedImage(home, QSize(1280, 0)).cacheKey() != homeFirst);
    }

    // A window edge dragged over a background: each step paints the picture
    // it has, stretched, and the picture for the size is decoded on a worker;
    // the first is decoded at once, so the first frame is never a stand-in.
    void aDraggedBackgroundDecodesOffThePaintingThread() {
        QTemporaryDir dir;
        QImage art(1600, 1000, QImage::Format_ARGB32);
        art.fill(QColor(90, 60, 30));
        const QString path = dir.filePath(QStringLiteral("drag.png"));
        QVERIFY(art.save(path));
        AppBackgroundImage background(AppBackgroundImage::Overlay::standard, nullptr, path);
        background.resize(500, 300);
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        QVERIFY(!background.showsStandIn());
        // Counted after the first frame, whose decode does run on this thread.
        const int before = decodesOnThePaintingThread();
        for (int step = 1; step <= 12; ++step) {
            background.resize(500 + 7 * step, 300 + 5 * step);
            // repaint() paints before it returns, so the state read next belongs to this step's
            // size, from 507 x 305 up to 584 x 360.
            background.repaint();
            QVERIFY(background.showsStandIn());
        }
        QCOMPARE(decodesOnThePaintingThread(), before);
        // Runs the event loop while it waits, so the worker's picture for 584 x 360 can arrive.
        QTRY_VERIFY(!background.showsStandIn());
        // A size met before comes from the cache at once.
        background.resize(500, 300);
        // Asked without turning the event loop: a picture that still had to come from a worker
        // would fail here.
        QVERIFY(!background.showsStandIn());
        QCOMPARE(decodesOnThePaintingThread(), before);
    }

    void missingBackgroundShowsThePlainBox() {
        AppBackgroundImage missing(AppBackgroundImage::Overlay::standard, nullptr, "images/background/none.webp");
        QVERIFY(!missing.hasPicture());
        missing.resize(40, 30);
        // grab() renders a widget that was never shown, so no window is needed.
        const QImage shot = missing.grab().toImage();
        QCOMPARE(QColor(shot.pixel(20, 15)), QColor::fromRgba(0xFF140D09));
        AppBackgroundImage real;
        // The default picture does load, so the false above comes from the missing file and not
        // from pictures failing in general.
        QVERIFY(real.hasPicture());
        ThemedPageBackground page(AppVisualStyle::classic);
        page.resize(80, 60);
        QVERIFY(!page.grab().toImage().isNull());
    }

    void pickerSelectsAndReports() {
        std::vector<AppThemeColor> chosen;
        ColorThemePicker picker(AppThemeColor::teal, [&](AppThemeColor c) { chosen.push_back(c); });
        QCOMPARE(picker.swatches().size(), 10);
        int selected = 0;
        for (auto* s : picker.swatches()) selected += s->isSelected();
        QCOMPARE(selected, 1);
        QVERIFY(picker.swatches()[6]->isSelected());  // teal is the seventh theme
        QTest::mouseClick(picker.swatches()[2], Qt::LeftButton, {}, QPoint(30, 30));
        // Comparing the whole list also proves that one click reports once and that building the
        // picker reports nothing.
        QCOMPARE(chosen, std::vector<AppThemeColor>{AppThemeColor::red});
    }

    void demoPageIsARoute() {
        ProviderContainer scope;  // the page finds its theme controller here
        setDefaultContainer(&scope);
        AppRouter router;
        installUiKitPages(router);
        router.go(QStringLiteral("/theme-demo"));
        QTRY_COMPARE(router.currentLocation(), QStringLiteral("/theme-demo"));
        QVERIFY(router.navigator()->currentWidget());
        // findChild looks only below the widget it is called on, so the cast covers the page being
        // the current widget itself.
        QVERIFY(router.navigator()->currentWidget()->findChild<ThemeDemoPage*>() ||
                qobject_cast<ThemeDemoPage*>(router.navigator()->currentWidget()));
    }

    void demoPageFollowsTheController() {
        ThemeController controller;
        int changes = 0;
        connect(&controller, &ThemeController::changed, this, [&] { ++changes; });
        ThemeDemoPage page(&controller);
        page.resize(600, 900);
        QCOMPARE(page.brightnessIcon(), 0xE1B0u);
        auto* toggle = page.findChild<QToolButton*>("brightness-toggle");
        QVERIFY(toggle);
        auto* input = page.findChild<QLineEdit*>("theme-demo-input");
        QVERIFY(input);
        input->setText("Good game both");
        // setText leaves the cursor at the end, position 14 here, so it is moved afterwards. A
        // rebuild that carried over only the text would then show 14 instead of 4.
        input->setCursorPosition(4);
        toggle->click();
        QCOMPARE(controller.brightness(), Brightness::dark);
        // The page is rebuilt in the new colours; the typed text and cursor stay.
        QPointer<QLineEdit> old = input;
        // The pointer turns null when the old field is destroyed, which marks the rebuild as done.
        // From here on the field has to be looked up again, because input no longer points to a
        // live widget.
        QTRY_VERIFY(!old);
        QCOMPARE(page.findChild<QLineEdit*>("theme-demo-input")->text(), QString("Good game both"));
        QCOMPARE(page.findChild<QLineEdit*>("theme-demo-input")->cursorPosition(), 4);
        QCOMPARE(page.brightnessIcon(), 0xE37Au);
        QTRY_VERIFY(page.findChild<QLabel*>("theme-info") &&
                    page.findChild<QLabel*>("theme-info")->text().contains(QLatin1String("Mode: Dark")));
        // The toggle above has already raised the count, so only the difference from here matters.
        const int before = changes;
        controller.setThemeColor(controller.themeColor());  // the theme in use: nothing
        QCOMPARE(changes, before);
        auto swatches = page.findChildren<ColorThemeSwatch*>();
        QCOMPARE(swatches.size(), 10);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage shot = page.grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(testsupport::saveScreenIfAsked(page, shot, "theme_demo.png"));
    }
};

QTEST_MAIN(ThemeBackgroundsTest)
#include "test_theme_backgrounds.moc"
