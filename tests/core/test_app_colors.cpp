#include <QtTest>

#include "core/app_colors.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"

using namespace pelvaro;

class AppColorsTest : public QObject {
    Q_OBJECT
private slots:
    void contrastRule_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor white(Qt::white), black(Qt::black);
        QTest::newRow("grey 757575") << QColor(0x75, 0x75, 0x75) << white;
        QTest::newRow("gold bright") << QColor(0xFD, 0xD8, 0x35) << black;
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
        QCOMPARE(readableTextColor(AppColors(), background), text);
    }

    void contrastRatios() {
        QVERIFY(qAbs(contrastRatio(QColor(0x75, 0x75, 0x75), Qt::white) - 4.61) < 0.01);
        QVERIFY(qAbs(contrastRatio(QColor(0x75, 0x75, 0x75), Qt::black) - 4.56) < 0.01);
        QVERIFY(qAbs(contrastRatio(QColor(119, 119, 119), Qt::white) - 4.48) < 0.01);
        QCOMPARE(contrastRatio(Qt::white, Qt::black), 21.0);
    }

    void namedColours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRgb>("light");
        QTest::addColumn<QRgb>("dark");
        QTest::newRow("background") << "background" << 0xFFF6F7F8u << 0xFF22272Du;
        QTest::newRow("surface") << "surface" << 0xFFF6F7F8u << 0xFF343C44u;
        QTest::newRow("cardBackground") << "cardBackground" << 0xFFEBEEF0u << 0xFF343C44u;
        QTest::newRow("onCardBackground") << "onCardBackground" << 0xFF000000u << 0xFFFFFFFFu;
        QTest::newRow("textPrimary") << "textPrimary" << 0xFF343C44u << 0xFFEBEEF0u;
        QTest::newRow("textStrong") << "textStrong" << 0xFF22272Du << 0xFFF6F7F8u;
        QTest::newRow("textSecondary") << "textSecondary" << 0xFF6A7580u << 0xFFB8C0C6u;
        QTest::newRow("textHint (textMuted)") << "textHint" << 0xFF6A7580u << 0xFF909AA3u;
        QTest::newRow("disabled (textDisabled)") << "disabled" << 0xFF909AA3u << 0xFFB8C0C6u;
        QTest::newRow("border") << "border" << 0xFFD7DCE0u << 0xFF4C5560u;
        QTest::newRow("outline (borderStrong)") << "outline" << 0xFFB8C0C6u << 0xFF6A7580u;
        QTest::newRow("success") << "success" << 0xFF2E7D32u << 0xFF194D1Cu;
        QTest::newRow("warning") << "warning" << 0xFFF9A825u << 0xFF6A4C0Au;
        QTest::newRow("warningSurface (amberSurface)") << "warningSurface" << 0xFFFFF1CCu << 0xFF4D3C12u;
        QTest::newRow("error") << "error" << 0xFFC62828u << 0xFF5C0F10u;
        QTest::newRow("info") << "info" << 0xFF1976D2u << 0xFF0D3C69u;
        QTest::newRow("accentRed") << "accentRed" << 0xFFC62828u << 0xFFC62828u;
        QTest::newRow("secondary (accentGradientEnd)") << "secondary" << 0xFF8BC34Au << 0xFFAED581u;
    }
    void namedColours() {
        QFETCH(QString, name);
        QFETCH(QRgb, light);
        QFETCH(QRgb, dark);
        const QHash<QString, QColor (AppColors::*)() const> getters{
            {"background", &AppColors::background},         {"surface", &AppColors::surface},
            {"cardBackground", &AppColors::cardBackground}, {"onCardBackground", &AppColors::onCardBackground},
            {"textPrimary", &AppColors::textPrimary},       {"textStrong", &AppColors::textStrong},
            {"textSecondary", &AppColors::textSecondary},   {"textHint", &AppColors::textHint},
            {"disabled", &AppColors::disabled},             {"border", &AppColors::border},
            {"outline", &AppColors::outline},               {"success", &AppColors::success},
            {"warning", &AppColors::warning},               {"warningSurface", &AppColors::warningSurface},
            {"error", &AppColors::error},                   {"info", &AppColors::info},
            {"accentRed", &AppColors::accentRed},           {"secondary", &AppColors::secondary}};
        const auto getter = getters.value(name);
        QVERIFY(getter);
        QCOMPARE((AppColors(Brightness::light).*getter)().rgba(), light);
        QCOMPARE((AppColors(Brightness::dark).*getter)().rgba(), dark);
    }

    void themesAndGradients() {
        const AppColors light(Brightness::light, AppThemeColor::teal);
        const AppColors dark(Brightness::dark, AppThemeColor::teal);
        QCOMPARE(light.accentGradientStart().rgb(), 0xFF00695Cu);
        QCOMPARE(light.secondary().rgb(), 0xFF00E5FFu);
        QCOMPARE(dark.secondary().rgb(), 0xFF84FFFFu);
        QCOMPARE(themeAccentColor(AppColors(Brightness::light)).rgb(), 0xFF0B6E4Fu);
        QCOMPARE(themeAccentColor(AppColors(Brightness::dark)).rgb(), 0xFF4FAE8Au);
        QCOMPARE(light.shadowBase().alpha(), 102);
        QCOMPARE(dark.shadowBase().alpha(), 153);
        QCOMPARE(AppColors(Brightness::dark).colorScheme().primary.rgb(), 0xFF4FAE8Au);
        QCOMPARE(AppColors(Brightness::light).colorScheme().surface.rgb(), 0xFFFFFFFFu);
        // Storage keys map back to the value that wrote them.
        for (AppThemeColor c : allThemeColors()) QCOMPARE(themeColorFromStorageKey(themeColorStorageKey(c)), c);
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
        QCOMPARE(stylePanelColor(0.35, AppVisualStyle::jade).rgba(), withOpacity(QColor(0x52, 0xB7, 0x88), 0.35).rgba());
        QCOMPARE(styleAccentColor(AppVisualStyle::classic).rgb(), 0xFF775235u);
        QCOMPARE(styleHeaderGradient(AppVisualStyle::royal).size(), 3);
        QCOMPARE(styleHeaderGradient(AppVisualStyle::royal)[1].first, 0.5);
        // The app's style (classic) is used where none is given.
        QCOMPARE(styleCardColor().rgba(), withOpacity(QColor(0xE7, 0xD9, 0xC1), 0.9).rgba());
        for (AppVisualStyle s : {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic})
            QCOMPARE(visualStyleFromStorageKey(visualStyleStorageKey(s)), s);
    }

    void cardDecorationScalesExceptRoyal() {
        ProviderContainer scope;  // the default scope's scaling is what the shortcuts read
        setDefaultContainer(&scope);
        scope.set(screenScaleProvider, ScreenScale::forWindow(QSizeF(960, 540)));  // factor 0.5 wide, 700/1080 high
        const qreal r = ScreenScale::current().r(1);
        QCOMPARE(r, 0.5);
        const BoxDecoration jade = styleCardDecoration(0.7, AppVisualStyle::jade, 2);
        QCOMPARE(jade.radius, 16.0);
        QCOMPARE(jade.borderWidth, 1.0);
        QVERIFY(jade.shadows.isEmpty());
        const BoxDecoration royal = styleCardDecoration(0.7, AppVisualStyle::royal, 2);
        QCOMPARE(royal.radius, 16.0);
        QCOMPARE(royal.borderWidth, 2.0);
        QCOMPARE(royal.shadows.size(), 1);
    }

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
        QTEST(ScreenScale::forWindow(window).designSize(), "design");
    }

    void heightCountsAsAtLeast700() {
        const ScreenScale s = ScreenScale::forWindow(QSizeF(1920, 540));
        QCOMPARE(s.scaleWidth(), 1.0);
        QCOMPARE(s.h(1080), 700.0);
        QCOMPARE(s.r(10), 10 * 700.0 / 1080.0);
        const ScreenScale small = ScreenScale::forWindow(QSizeF(1280, 720));
        QVERIFY(qAbs(small.w(1920) - 1280) < 1e-9);
        QVERIFY(qAbs(small.h(1080) - 720) < 1e-9);
    }
};

QTEST_GUILESS_MAIN(AppColorsTest)
#include "test_app_colors.moc"
