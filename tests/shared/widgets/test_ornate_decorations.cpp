#include "core/work_pool.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include "screenshots.h"
#include "core/theme_tokens.h"
#include "shared/widgets/box_shadow.h"
#include "shared/widgets/ornate_decorations.h"

using namespace pelvaro;

// Holds every worker of the global pool until it goes (a failed check
// included), then waits for them to finish.
struct BusyPool {
    BusyPool() {
        for (int i = 0; i < workers; ++i) pool->start([this] { hold.acquire(); });
    }
    ~BusyPool() {
        hold.release(workers);
        pool->waitForDone();
    }
    QThreadPool* pool = &workPool();
    const int workers = pool->maxThreadCount();
    QSemaphore hold;
};

class OrnateDecorationsTest : public QObject {
    Q_OBJECT
private slots:
    void frameDecorationByStyle() {
        const auto jade = ornateFrameDecoration(AppVisualStyle::jade);
        QCOMPARE(jade.radius, 30.0);
        QCOMPARE(jade.borderWidth, 1.5);
        QCOMPARE(jade.gradient.first().second, QColor::fromRgba(0xFF52B788));
        QCOMPARE(jade.gradient.last().second, QColor::fromRgba(0xFF2D6A4F));
        QCOMPARE(jade.shadows.size(), 1);
        QCOMPARE(jade.shadows[0].blur, 12.0);
        QVERIFY(!jade.fill);
        for (auto style : {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic})
            QCOMPARE(ornateFrameDecoration(style, 44).radius, 22.0);
        const auto royal = ornateFrameDecoration(AppVisualStyle::royal);
        QCOMPARE(royal.shadows.size(), 3);
        QCOMPARE(royal.shadows[2].spread, -2.0);
        QCOMPARE(royal.borderColor, QColor::fromRgba(0xFFFFE066));
        QCOMPARE(ornateFrameDecoration().radius, 30.0);  // the current style, height 60
    }

    void panelDecoration() {
        const auto royal = themedPanelDecoration(0.9, 20, 0.35, AppVisualStyle::royal, 2, 1.2);
        QCOMPARE(royal.radius, 20.0);  // royal ignores the scaling
        QCOMPARE(royal.borderWidth, 2.0);
        QCOMPARE(*royal.fill, withOpacity(QColor::fromRgba(0xFF3A2518), 0.9));
        QCOMPARE(royal.shadows.size(), 3);
        QVERIFY(qAbs(royal.shadows[0].color.alphaF() - 0.35) < 0.01);
        QVERIFY(qAbs(royal.shadows[1].color.alphaF() - 0.14) < 0.01);

        const auto jade = themedPanelDecoration(0.9, 20, 0.35, AppVisualStyle::jade, 2, 1.2);
        QVERIFY(qFuzzyCompare(jade.radius, 24.0));
        QVERIFY(qFuzzyCompare(jade.borderWidth, 2.4));
        QVERIFY(qFuzzyCompare(jade.shadows[0].blur, 48.0));
        QVERIFY(qFuzzyCompare(jade.shadows[0].spread, 4.8));
        QVERIFY(qFuzzyCompare(jade.shadows[1].offset.y(), 14.4));
        QVERIFY(qFuzzyCompare(jade.shadows[1].blur, 38.4));

        const auto noGlow = themedPanelDecoration(1, 20, 0, AppVisualStyle::classic, 2, 1);
        QCOMPARE(noGlow.shadows[0].color.alpha(), 0);
        QVERIFY(noGlow.shadows[1].color.alpha() > 0);
    }

    void paintsShadowFillAndBorder() {
        QImage image(280, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        const BoxDecoration d = themedPanelDecoration(1, 10, 0.35, AppVisualStyle::classic, 2, 1);
        {
            QPainter p(&image);
            paintBoxDecoration(p, QRectF(80, 70, 120, 60), d);
        }
        // The fill is the light sheets' parchment, running from its top colour to its foot's.
        const QColor top = themeToken(Brightness::light, AppVisualStyle::classic, ThemeToken::sheetFill);
        const QColor foot = themeToken(Brightness::light, AppVisualStyle::classic, ThemeToken::sheetFillEnd);
        const QColor mid(image.pixel(140, 100));
        auto between = [](int v, int a, int b) { return v >= std::min(a, b) - 1 && v <= std::max(a, b) + 1; };
        QVERIFY2(between(mid.red(), top.red(), foot.red()) && between(mid.green(), top.green(), foot.green()) &&
                     between(mid.blue(), top.blue(), foot.blue()),
                 qPrintable(mid.name()));
        QVERIFY(QColor(image.pixel(140, 140)).lightness() < 250);               // drop shadow below
        QVERIFY(80 - boxDecorationOverhang(d) > 2);
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::white));                 // nothing beyond the reach
    }

    // Shadows of one geometry in two colours: each paint shows its own colour,
    // whatever was painted before it.
    void shadowsOfOneGeometryKeepTheirColours() {
        auto shadowAt = [](QColor color) {
            BoxDecoration d;
            d.shadows = {{color, QPointF(0, 0), 20, 0}};
            QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            paintBoxDecoration(p, QRectF(60, 40, 80, 40), d);
            p.end();
            return QColor(image.pixel(100, 36));  // just above the box, inside the blur
        };
        const QColor red = shadowAt(Qt::red), blue = shadowAt(Qt::blue);
        QVERIFY(red.red() > red.blue());
        QVERIFY(blue.blue() > blue.red());
        QCOMPARE(shadowAt(Qt::red), red);
    }

    // A shadow blurred from a shorter shape and stretched is the one blurred
    // whole, pixel for pixel, at any pixel ratio.
    void shadowMatchesTheWholeShapeBlurred_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<qreal>("spread");
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("window-wide sheet") << QSize(1280, 420) << 48.0 << 80.0 << 0.0 << 1.0;
        QTest::newRow("tall, spread") << QSize(70, 900) << 8.0 << 30.0 << 4.0 << 1.0;
        QTest::newRow("small card") << QSize(90, 60) << 12.0 << 20.0 << 0.0 << 1.0;
        QTest::newRow("panel at 2x") << QSize(600, 400) << 20.0 << 40.0 << 4.0 << 2.0;
        // Narrower than its rounding: the stretch runs along one side only.
        QTest::newRow("thin bar, round ends") << QSize(6, 700) << 24.0 << 16.0 << 0.0 << 1.0;
        QTest::newRow("negative spread") << QSize(300, 44) << 22.0 << 4.0 << -2.0 << 1.0;
    }
    void shadowMatchesTheWholeShapeBlurred() {
        QFETCH(QSize, size);
        QFETCH(qreal, radius);
        QFETCH(qreal, blur);
        QFETCH(qreal, spread);
        QFETCH(qreal, dpr);
        const QColor color(212, 168, 67, 128);
        const qreal sigma = (blur * 0.57735 + 0.5) * dpr;
        const int pad = int(std::ceil(sigma * 3)) + 1;
        const QSize shape = (size + QSize(2 * int(spread), 2 * int(spread))) * dpr;
        QImage mask(shape + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            const qreal r = qMax<qreal>(0, radius + spread) * dpr;
            p.drawRoundedRect(QRectF(QPointF(pad, pad), shape), r, r);
        }
        const QImage alpha = blurredImage(mask, sigma);
        QImage expected(alpha.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(color);
        {
            QPainter p(&expected);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, alpha);
        }
        QImage painted(expected.size(), QImage::Format_ARGB32_Premultiplied);
        painted.setDevicePixelRatio(dpr);
        painted.fill(Qt::transparent);
        {
            QPainter p(&painted);
            const qreal at = pad / dpr + spread;
            paintBoxShadow(p, QRectF(QPointF(at, at), size), radius, {color, {}, blur, spread});
        }
        painted.setDevicePixelRatio(1);
        QCOMPARE(painted, expected);
    }

    // Panels of every size with the same corners blur once: the next screen's
    // panel costs a copy, not a blur, and other screens cannot evict much.
    void panelsOfAnySizeShareOneBlur() {
        const BoxShadowSpec shadow{QColor(10, 20, 30, 90), QPointF(0, 12), 37, 3};
        QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        paintBoxShadow(p, QRectF(100, 100, 900, 500), 20, shadow);
        const int blurred = cachedShadowSprites();
        for (int i = 0; i < 30; ++i) paintBoxShadow(p, QRectF(40, 40, 1000 + 13 * i, 700 - 9 * i), 20, shadow);
        QCOMPARE(cachedShadowSprites(), blurred);
    }

    // An overlay's shadow is blurred on workers before its entrance paints
    // it: prepared several times at once and painted while that runs, the
    // box is blurred once, and the paint shows the prepared shadow.
    void preparedShadowsBlurOnceOffThePaintingThread() {
        const BoxShadowSpec shadow{QColor(60, 30, 10, 120), QPointF(0, -9), 21, 2};
        const QSizeF size(1180, 430);
        const int before = cachedShadowSprites();
        {
            // Every worker busy: the caller does not blur it itself.
            BusyPool busy;
            prepareBoxShadow(size, 31, shadow);
            QCOMPARE(cachedShadowSprites(), before);
        }
        workPool().waitForDone();
        QCOMPARE(cachedShadowSprites(), before + 1);
        QImage once(1400, 700, QImage::Format_ARGB32_Premultiplied);
        once.fill(Qt::white);
        {
            QPainter p(&once);
            paintBoxShadow(p, QRectF(QPointF(110, 140), size), 31, shadow);
        }
        QCOMPARE(cachedShadowSprites(), before + 1);

        const BoxShadowSpec other{QColor(10, 30, 60, 120), QPointF(0, -9), 19, 2};
        const int next = cachedShadowSprites();
        for (int i = 0; i < 4; ++i) prepareBoxShadow(size, 31, other);
        QImage raced(1400, 700, QImage::Format_ARGB32_Premultiplied);
        raced.fill(Qt::white);
        {
            QPainter p(&raced);
            paintBoxShadow(p, QRectF(QPointF(110, 140), size), 31, other);
        }
        workPool().waitForDone();
        QCOMPARE(cachedShadowSprites(), next + 1);
        QVERIFY(QColor(raced.pixel(700, 140)).lightness() < 250);  // shadow along the top edge
    }

    // Qt splits a large image draw across its global pool and waits for the
    // pieces. A paint making a shadow while preparations of the same shadow
    // are queued must finish with that pool as small as on two cores: the
    // preparations neither run there nor hold a worker waiting for the paint.
    void aPaintRacingItsPreparationsFinishesOnTwoCores() {
        QThreadPool* qtPool = QThreadPool::globalInstance();
        const int qtWorkers = qtPool->maxThreadCount();
        qtPool->setMaxThreadCount(2);
        const QSizeF size(1180, 430);
        QImage canvas(1400, 700, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 96; ++i) {
            const BoxShadowSpec shadow{QColor(20, 10 + i, 40, 110), QPointF(0, 6), 20 + i / 4.0, 1};
            for (int k = 0; k < 4; ++k) prepareBoxShadow(size, 29, shadow);
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            paintBoxShadow(p, QRectF(QPointF(110, 140), size), 29, shadow);
            p.end();
            QVERIFY(QColor(canvas.pixel(700, 140)).lightness() < 250);
        }
        workPool().waitForDone();
        qtPool->setMaxThreadCount(qtWorkers);
    }

    void styleSheet() {
        QWidget sheet;
        sheet.setStyleSheet("background: #CDBFA6;");
        auto* row = new QHBoxLayout(&sheet);
        for (auto style : {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic}) {
            auto* panel = new DecoratedBox(themedPanelDecoration(0.92, 20, 0.35, style, 2, 1));
            auto* inner = new QVBoxLayout(panel);
            auto* pill = new DecoratedBox(ornateFrameDecoration(style, 44));
            pill->setFixedHeight(44 + pill->contentsMargins().top() * 2);
            auto* label = new QLabel(QString("Phong cách %1").arg(int(style)));
            label->setStyleSheet("background: transparent;");
            inner->addWidget(label);
            inner->addWidget(pill);
            row->addWidget(panel);
        }
        sheet.resize(900, 260);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QImage shot = sheet.grab().toImage();
        QVERIFY(!shot.isNull());
        // Every panel paints over the sheet's background.
        for (int i = 0; i < row->count(); ++i)
            QVERIFY(shot.pixel(row->itemAt(i)->widget()->geometry().center()) != QColor(0xCD, 0xBF, 0xA6).rgb());
        QVERIFY(testsupport::saveScreenshotIfAsked(shot, "decorations.png"));
    }
};

QTEST_MAIN(OrnateDecorationsTest)
#include "test_ornate_decorations.moc"
