// Whole pages drawn in the app's own look: what covers most of a page is the
// page ground or the sheets' parchment and wood of its brightness, not a
// grey, slate or mint of some other palette.
#include "app/app_root.h"
#include "core/local_store.h"
#include "core/localization.h"
#include "core/theme_controller.h"
#include "shell/popups/sheet_look.h"
#include "shell/router.h"
#include "screenshots.h"

#include <QHash>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace pelvaro;

namespace {

// How far, in the largest channel difference, a pixel lies from the segment
// between two colours (a gradient drawn from one to the other).
int distanceToRamp(QColor c, QColor a, QColor b) {
    const double ax = a.red(), ay = a.green(), az = a.blue();
    const double dx = b.red() - ax, dy = b.green() - ay, dz = b.blue() - az;
    const double len = dx * dx + dy * dy + dz * dz;
    double t = len > 0 ? ((c.red() - ax) * dx + (c.green() - ay) * dy + (c.blue() - az) * dz) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double d = std::max({std::abs(c.red() - (ax + t * dx)), std::abs(c.green() - (ay + t * dy)),
                               std::abs(c.blue() - (az + t * dz))});
    return int(std::lround(d));
}

// The grounds a page of that brightness may lie on.
QList<QPair<QColor, QColor>> groundsOf(bool dark) {
    const QGradientStops page = pageGroundStops(dark);
    const SheetLook sheet = sheetLook(dark);
    const QColor header = sheet.header.toRgb();
    return {{page.first().second, page.last().second}, {sheet.fill, sheet.fillEnd}, {header, header}};
}

// The share of a grid of pixels over the image that lies on one of the grounds,
// and the commonest colour off them.
double groundShare(const QImage& image, bool dark, QColor* commonestOff) {
    const auto grounds = groundsOf(dark);
    QHash<QRgb, int> off;
    int on = 0, all = 0;
    for (int y = 4; y < image.height(); y += 12)
        for (int x = 4; x < image.width(); x += 12) {
            const QColor c = image.pixelColor(x, y);
            int best = 255;
            for (const auto& g : grounds) best = std::min(best, distanceToRamp(c, g.first, g.second));
            ++all;
            if (best <= 8) ++on;
            else ++off[c.rgb()];
        }
    int most = 0;
    for (auto it = off.cbegin(); it != off.cend(); ++it)
        if (it.value() > most) most = it.value(), *commonestOff = QColor(it.key());
    return all ? double(on) / all : 0;
}

}  // namespace

class PageGroundsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() { LocalStore::setDefaultDirectory(dir_.path()); }

    void pagesLieOnTheThemeGround_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const char* b = dark ? "dark" : "light";
            QTest::addRow("settings %s", b) << "/settings" << "SettingsScreen" << dark;
            QTest::addRow("history %s", b) << "/history" << "GameHistoryScreen" << dark;
            QTest::addRow("statistics %s", b) << "/analytics" << "metricsAnalysisPage" << dark;
            QTest::addRow("opening books %s", b) << "/book/xiangqi/opening" << "libraryPage" << dark;
            QTest::addRow("famous players %s", b) << "/famous-players" << "libraryPage" << dark;
        }
    }
    void pagesLieOnTheThemeGround() {
        QFETCH(QString, route);
        QFETCH(QString, page);
        QFETCH(bool, dark);
        QTemporaryDir data;
        ProviderContainer c({localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(data.path()))});
        c.read(localeProvider)->setLocale(QStringLiteral("en"));
        AppRootSetup setup;
        setup.themeSettings = std::make_shared<MemoryTextSettings>();
        AppRoot root(c, setup);
        root.resize(1000, 700);
        root.show();
        root.router()->go(route);
        QWidget* shown = nullptr;
        QTRY_VERIFY((shown = root.router()->navigator()->currentWidget()) && shown->objectName() == page &&
                    shown->isVisible());
        c.read(themeControllerProvider)->setBrightness(dark ? Brightness::dark : Brightness::light);
        QTRY_COMPARE(c.read(themeControllerProvider)->colors().isDark(), dark);
        QCoreApplication::processEvents();
        const QImage image = shown->grab().toImage();
        testsupport::saveScreenshotIfAsked(image, QStringLiteral("ground_%1_%2.png").arg(page, dark ? "dark" : "light"));
        QColor commonest;
        const double share = groundShare(image, dark, &commonest);
        QVERIFY2(share >= 0.6, qPrintable(QStringLiteral("%1 of the page on the theme's grounds; e.g. %2")
                                              .arg(share, 0, 'f', 2)
                                              .arg(commonest.name())));
    }
};

QTEST_MAIN(PageGroundsTest)
#include "test_page_grounds.moc"
