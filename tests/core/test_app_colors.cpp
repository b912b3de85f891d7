/*
 * Pins the colours and scaling the interface is built on: the choice of white or black text, the
 * named colours per theme and brightness, the visual styles, and the mapping from design size to
 * window. A few values are fixed exactly, while the rest are held by properties such as minimum
 * contrast, order of emphasis and full opacity, so a shade may change as long as it stays
 * readable. Scaled decorations read the default container, so that test installs its own container
 * and screen scale before asking for them.
 */
#include <QtTest>

#include "core/app_colors.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"

using namespace pelvaro;

namespace {

using Getter = QColor (AppColors::*)() const;
// Pairs each name with its getter so that one loop can check the colours and a failure can name
// the culprit. A getter added to AppColors is covered by those loops once it is listed here.
const QHash<QString, Getter> kNamed{
    {"background", &AppColors::background},         {"surface", &AppColors::surface},
    {"cardBackground", &AppColors::cardBackground}, {"onCardBackground", &AppColors::onCardBackground},
    {"textPrimary", &AppColors::textPrimary},       {"textStrong", &AppColors::textStrong},
    {"textSecondary", &AppColors::textSecondary},   {"textHint", &AppColors::textHint},
    {"disabled", &AppColors::disabled},             {"border", &AppColors::border},
    {"outline", &AppColors::outline},               {"success", &AppColors::success},
    {"warning", &AppColors::warning},               {"warningSurface", &AppColors::warningSurface},
    {"error", &AppColors::error},                   {"info", &AppColors::info},
    {"accentRed", &AppColors::accentRed},           {"secondary", &AppColors::secondary}};

}  // namespace

// The data tables give exact cases, and the loops below repeat the same rules over themes,
// brightnesses and many backgrounds.
class AppColorsTest : public QObject {
    Q_OBJECT
private slots:
    // White is chosen as soon as it reaches 4.5:1, even where black would contrast more; below
    // that, the stronger of the two wins.
    void contrastRule_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor white(Qt::white), black(Qt::black);
        QTest::newRow("grey 757575") << QColor(0x75, 0x75, 0x75) << white;
        QTest::newRow("gold bright") << QColor(0xFD, 0xD8, 0x35) << black;
        // One step past the limit: white reaches 4.48 on this grey and black about 4.69, so the
        // choice changes to black.
        QTest::newRow("grey 119") << QColor(119, 119, 119) << black;
        QTest::newRow("white") << white << black;
        QTest::newRow("black") << black << white;
        QTest::newRow("green primary") << QColor(0x0B, 0x6E, 0x4F) << white;
        QTest::newRow("dark primary") << QColor(0x4F, 0xAE, 0x8A) << black;
        QTest::newRow("light card") << QColor(0xEB, 0xEE, 0xF0) << black;
        QTest::newRow("dark card") << QColor(0x34, 0x3C, 0x44) << white;
        // Between luminance 0.179 and 0.183 black contrasts more, yet white reaches 4.5.
        QTest::newRow("white wins the tie band") << QColor(0x76, 0x76, 0x76) << white;
    }
    void contrastRule() {
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QCOMPARE(contrastingTextColor(background), text);
        // The variant that takes the app's colours must agree with the plain rule on these
        // backgrounds.
        QCOMPARE(readableTextColor(AppColors(), background), text);
    }

    // For one ground, the ratios against white and black multiply to 21, which makes these numbers
    // easy to check: 4.61 times 4.56 is about 21.
    void contrastRatios() {
        QVERIFY(qAbs(contrastRatio(QColor(0x75, 0x75, 0x75), Qt::white) - 4.61) < 0.01);
        QVERIFY(qAbs(contrastRatio(QColor(0x75, 0x75, 0x75), Qt::black) - 4.56) < 0.01);
        QVERIFY(qAbs(contrastRatio(QColor(119, 119, 119), Qt::white) - 4.48) < 0.01);
        // The largest possible ratio: luminance 1 against 0, with 0.05 added to both, gives 1.05 /
        // 0.05.
        QCOMPARE(contrastRatio(Qt::white, Qt::black), 21.0);
    }

    // Rows the product fixes; the rest of the named colours is held by the
    // properties below.
    void namedColours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRgb>("light");
        QTest::addColumn<QRgb>("dark");
        QTest::newRow("background") << "background" << 0xFFF6F7F8u << 0xFF22272Du;
        QTest::newRow("textPrimary") << "textPrimary" << 0xFF343C44u << 0xFFEBEEF0u;
        QTest::newRow("onCardBackground") << "onCardBackground" << 0xFF000000u << 0xFFFFFFFFu;
        QTest::newRow("accentRed") << "accentRed" << 0xFFC62828u << 0xFFC62828u;
    }
    void namedColours() {
        QFETCH(QString, name);
        QFETCH(QRgb, light);
        QFETCH(QRgb, dark);
        const auto getter = kNamed.value(name);
        // An unknown name gives a null getter, so a typing error in a row stops here instead of
        // being called.
        QVERIFY(getter);
        // The alpha byte is compared too, so a colour that turns translucent fails even if its
        // shade is right.
        QCOMPARE((AppColors(Brightness::light).*getter)().rgba(), light);
        QCOMPARE((AppColors(Brightness::dark).*getter)().rgba(), dark);
    }

    void namedColourProperties() {
        for (AppThemeColor theme : allThemeColors())
            for (Brightness b : {Brightness::light, Brightness::dark}) {
                const AppColors c(b, theme);
                const QString where = QString("theme %1 %2").arg(int(theme)).arg(brightnessName(b));
                // Full opacity matters for the contrast checks below, which take each colour as it
                // stands and not blended with what lies beneath it.
                for (auto it = kNamed.cbegin(); it != kNamed.cend(); ++it)
                    QVERIFY2((c.*it.value())().alpha() == 255, qPrintable(where + ": " + it.key()));
                for (const QColor& ground : {c.background(), c.surface(), c.cardBackground()}) {
                    // Body texts reach 7:1 on every ground, secondary ones 3:1,
                    // in falling order of emphasis.
                    const qreal strong = contrastRatio(c.textStrong(), ground);
                    const qreal primary = contrastRatio(c.textPrimary(), ground);
                    const qreal secondary = contrastRatio(c.textSecondary(), ground);
                    const qreal hint = contrastRatio(c.textHint(), ground);
                    QVERIFY2(primary >= 7 && strong > primary, qPrintable(where));
                    // Hint text may equal secondary text in contrast, but the steps above them are
                    // strict: strong over primary, and primary over secondary.
                    QVERIFY2(secondary >= 3 && hint >= 3 && primary > secondary && secondary >= hint, qPrintable(where));
                }
                // Held to 4.5:1 rather than the 7:1 of body text, and tested only on the card it
                // is meant for.
                QVERIFY2(contrastRatio(c.onCardBackground(), c.cardBackground()) >= 4.5, qPrintable(where));
            }
        // Dark mode darkens the grounds and lightens the texts; status colours
        // change with it, the red accent does not.
        const AppColors light(Brightness::light), dark(Brightness::dark);
        for (const char* ground : {"background", "surface", "cardBackground", "border"})
            QVERIFY2(relativeLuminance((dark.*kNamed.value(ground))()) < relativeLuminance((light.*kNamed.value(ground))()),
                     ground);
        for (const char* text : {"textStrong", "textPrimary", "textSecondary", "textHint", "disabled", "onCardBackground"})
            QVERIFY2(relativeLuminance((dark.*kNamed.value(text))()) > relativeLuminance((light.*kNamed.value(text))()),
                     text);
        for (const char* status : {"success", "warning", "warningSurface", "error", "info", "secondary", "outline"})
            QVERIFY2((dark.*kNamed.value(status))() != (light.*kNamed.value(status))(), status);
    }

    // White or black, whichever the rule gives, and never the worse of the
    // two unless white already reaches 4.5:1.
    void contrastingTextIsReadable() {
        QList<QColor> grounds;
        // Steps of 5 give 52 greys, 52 mixed tones and 52 shades from red to yellow. The palette
        // colours of the themes follow, as real backgrounds for text.
        for (int v = 0; v < 256; v += 5) grounds << QColor(v, v, v) << QColor(v, 255 - v, 128) << QColor(255, v, 0);
        for (AppThemeColor theme : allThemeColors()) {
            const ThemePalette& p = themePalette(theme);
            grounds << p.deepest << p.deep << p.primary << p.bright << p.light << p.pale;
        }
        for (const QColor& ground : grounds) {
            const QColor text = contrastingTextColor(ground);
            const qreal white = contrastRatio(ground, Qt::white), black = contrastRatio(ground, Qt::black);
            QVERIFY2(text == QColor(Qt::white) || text == QColor(Qt::black), qPrintable(ground.name()));
            // The two branches mirror the rule. White needs 4.5:1 or at least a tie with black;
            // black needs to be strictly better while white falls short, so exactly one answer is
            // right for a given ground.
            if (text == QColor(Qt::white))
                QVERIFY2(white >= 4.5 || white >= black, qPrintable(ground.name()));
            else
                QVERIFY2(black > white && white < 4.5, qPrintable(ground.name()));
        }
    }

    void themesAndGradients() {
        const AppColors light(Brightness::light, AppThemeColor::teal);
        const AppColors dark(Brightness::dark, AppThemeColor::teal);
        QCOMPARE(light.accentGradientStart().rgb(), 0xFF00695Cu);
        QCOMPARE(light.secondary().rgb(), 0xFF00E5FFu);
        QCOMPARE(dark.secondary().rgb(), 0xFF84FFFFu);
        QCOMPARE(themeAccentColor(AppColors(Brightness::light)).rgb(), 0xFF0B6E4Fu);
        QCOMPARE(themeAccentColor(AppColors(Brightness::dark)).rgb(), 0xFF4FAE8Au);
        // Alpha 102 is 0.4 of 255 and 153 is 0.6, so shadows are denser in dark mode.
        QCOMPARE(light.shadowBase().alpha(), 102);
        QCOMPARE(dark.shadowBase().alpha(), 153);
        QCOMPARE(AppColors(Brightness::dark).colorScheme().primary.rgb(), 0xFF4FAE8Au);
        QCOMPARE(AppColors(Brightness::light).colorScheme().surface.rgb(), 0xFFFFFFFFu);
        // Storage keys map back to the value that wrote them.
        for (AppThemeColor c : allThemeColors()) QCOMPARE(themeColorFromStorageKey(themeColorStorageKey(c)), c);
        // An unknown key gives no value instead of some default theme, so the caller has to choose
        // the fallback.
        QVERIFY(!themeColorFromStorageKey("Green"));
        // Default page gradient: two green tints at 0.8 and 0.6.
        const QGradientStops stops = pageBackgroundGradient(AppColors(Brightness::light), QRectF(0, 0, 10, 10)).stops();
        QCOMPARE(stops.size(), 2);
        QCOMPARE(stops[0].second.rgba(), withOpacity(QColor(0x79, 0xC1, 0xA7), 0.8).rgba());
        QCOMPARE(stops[1].second.rgba(), withOpacity(QColor(0x9F, 0xD3, 0xC1), 0.6).rgba());
    }

    void visualStyleColours() {
        QCOMPARE(stylePrimaryTextColor(AppVisualStyle::classic).rgb(), 0xFF3E2D20u);
        QCOMPARE(styleTitleColor(AppVisualStyle::royal).rgb(), 0xFF1A0E08u);
        // The first argument becomes the alpha of the style's own panel colour.
        QCOMPARE(stylePanelColor(0.35, AppVisualStyle::jade).rgba(), withOpacity(QColor(0x52, 0xB7, 0x88), 0.35).rgba());
        QCOMPARE(styleAccentColor(AppVisualStyle::classic).rgb(), 0xFF775235u);
        QCOMPARE(styleHeaderGradient(AppVisualStyle::royal).size(), 3);
        // Header gradients list pairs of position and colour; the second of the three stops sits
        // halfway.
        QCOMPARE(styleHeaderGradient(AppVisualStyle::royal)[1].first, 0.5);
        // The app's style (classic) is used where none is given.
        QCOMPARE(styleCardColor().rgba(), withOpacity(QColor(0xE7, 0xD9, 0xC1), 0.9).rgba());
        for (AppVisualStyle s : {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic})
            QCOMPARE(visualStyleFromStorageKey(visualStyleStorageKey(s)), s);
    }

    void cardDecorationScalesExceptRoyal() {
        ProviderContainer scope;  // the default scope's scaling is what the shortcuts read
        // Set before any decoration is asked for, because the shortcuts take no scale argument and
        // look it up in the default container.
        setDefaultContainer(&scope);
        scope.set(screenScaleProvider, ScreenScale::forWindow(QSizeF(960, 540)));  // factor 0.5 wide, 700/1080 high
        // A width of 960 out of 1920 gives 0.5. The height of 540 counts as 700 and gives about
        // 0.65; r() uses the smaller factor.
        const qreal r = ScreenScale::current().r(1);
        QCOMPARE(r, 0.5);
        const BoxDecoration jade = styleCardDecoration(0.7, AppVisualStyle::jade, 2);
        QCOMPARE(jade.radius, 16.0);
        // The requested border of 2 is halved by the factor for jade, while royal below keeps it
        // at 2.
        QCOMPARE(jade.borderWidth, 1.0);
        QVERIFY(jade.shadows.isEmpty());
        const BoxDecoration royal = styleCardDecoration(0.7, AppVisualStyle::royal, 2);
        QCOMPARE(royal.radius, 16.0);
        QCOMPARE(royal.borderWidth, 2.0);
        QCOMPARE(royal.shadows.size(), 1);
    }

    // Widths of 600 and 601 pin the border: up to 600 these windows get the tall design size,
    // above it the wide one. The 1000x1200 row shows that being taller than wide is not enough for
    // the tall layout.
    void designSize_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QSizeF>("design");
        QTest::newRow("1280x720") << QSizeF(1280, 720) << QSizeF(1920, 1080);
        QTest::newRow("500x900") << QSizeF(500, 900) << QSizeF(880, 1920);
        QTest::newRow("1000x1200 wide enough") << QSizeF(1000, 1200) << QSizeF(1920, 1080);
        QTest::newRow("600x600 square") << QSizeF(600, 600) << QSizeF(880, 1920);
        QTest::newRow("601x900") << QSizeF(601, 900) << QSizeF(1920, 1080);
    }
    void designSize() {
        QFETCH(QSizeF, window);
        // Compares directly with the design column of the row, so that column needs no fetch of
        // its own.
        QTEST(ScreenScale::forWindow(window).designSize(), "design");
    }

    // Low windows are scaled as if they were 700 high, so content keeps a usable size instead of
    // shrinking further with the window.
    void heightCountsAsAtLeast700() {
        const ScreenScale s = ScreenScale::forWindow(QSizeF(1920, 540));
        QCOMPARE(s.scaleWidth(), 1.0);
        QCOMPARE(s.h(1080), 700.0);
        // The width factor is 1 and the height factor 700 / 1080, so r(10) is about 6.48; the
        // smaller factor wins here as well.
        QCOMPARE(s.r(10), 10 * 700.0 / 1080.0);
        // At 720 the height is above the floor, so the true size is used and the full design size
        // maps exactly onto the window.
        const ScreenScale small = ScreenScale::forWindow(QSizeF(1280, 720));
        QVERIFY(qAbs(small.w(1920) - 1280) < 1e-9);
        QVERIFY(qAbs(small.h(1080) - 720) < 1e-9);
    }
};

// Colours and sizes need no window, so the test runs with a core application and no display.
QTEST_GUILESS_MAIN(AppColorsTest)
#include "test_app_colors.moc"
