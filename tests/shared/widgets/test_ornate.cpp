/*
 * Tests the drawing of ornate buttons and surfaces, first as plain numbers and then as real
 * widgets. The early tests call free functions that turn a size, shape and style into decode
 * sizes, outlines, corner transforms, motif paths and pens, and compare the results with worked
 * values. The later ones build widgets from option structs and check names, default heights,
 * clicks and grabbed pixels. Painted layers are shared between views through the look cache, so
 * the test of that sharing empties the cache before each picture that has to start fresh. The last
 * test lays many variants out on one sheet.
 */
#include <QGridLayout>
#include <QLabel>
#include <QtTest>

#include "screenshots.h"
#include "board/art_cache.h"
#include "shared/widgets/ornate_background_button.h"

using namespace pelvaro;

// Lets the options struct travel through a test data column, which stores its values by meta type.
// The macro specialises a Qt template, so it has to stay outside the anonymous namespace below.
Q_DECLARE_METATYPE(pelvaro::OrnateSurfaceOptions)

namespace {

// Corner points of a path's first polygon.
QList<QPointF> polygonOf(const QPainterPath& path) {
    // A path without subpaths gives an empty list. The callers read points with value(), which
    // returns a default point when the index is out of range, so a missing outline fails a
    // comparison instead of crashing the run.
    const QList<QPolygonF> polys = path.toSubpathPolygons();
    return polys.isEmpty() ? QList<QPointF>() : QList<QPointF>(polys.first().begin(), polys.first().end());
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The class has no fields, so a test can be changed or run alone without regard to the
// others.
class OrnateTest : public QObject {
    Q_OBJECT
private slots:
    void decodeSizes_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("decodeWidth");
        QTest::addColumn<int>("decodeHeight");
        // Both sides fall under the lower limits here: 100 × 1 is raised to 160 and 58 × 1 to 80.
        QTest::newRow("narrow button") << 100.0 << 58.0 << 1.0 << 160 << 80;
        QTest::newRow("very wide button") << 2000.0 << 58.0 << 1.0 << 1024 << 80;
        // Within the limits a side is just multiplied by the ratio: 300 × 2 = 600 and 92 × 2 =
        // 184.
        QTest::newRow("ratio 2") << 300.0 << 92.0 << 2.0 << 600 << 184;
        // An infinite width cannot be scaled, so the 1920 passed in the test takes its place and
        // is then cut to the upper limit of 1024.
        QTest::newRow("unbounded width uses the screen") << qInf() << 74.0 << 1.0 << 1024 << 80;
        // A negative height stands for no height at all; the test turns it into an empty optional.
        QTest::newRow("no height") << 400.0 << -1.0 << 1.0 << 400 << -1;
        // The upper limit holds for the height too: 900 × 1.5 = 1350 becomes 1024, while the width
        // stays at 400 × 1.5 = 600.
        QTest::newRow("tall") << 400.0 << 900.0 << 1.5 << 600 << 1024;
    }
    void decodeSizes() {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, ratio);
        QFETCH(int, decodeWidth);
        QFETCH(int, decodeHeight);
        // The empty optional must come back empty: value_or(-1) below turns it into the -1 that
        // the row expects, so a height made up by the function would fail.
        const auto d = ornateDecodeSize(width, height < 0 ? std::nullopt : std::optional<qreal>(height), ratio, 1920);
        QCOMPARE(d.width, decodeWidth);
        QCOMPARE(d.height.value_or(-1), decodeHeight);
    }

    void chamferCuts() {
        // Clip of a 50 px high button with radius 30: min(25, 22.5) = 22.5.
        const auto clip = polygonOf(ornateFramePath(QRectF(0, 0, 200, 50), OrnateButtonShape::chamfered, 30));
        // Point 0 is where the top edge starts after the top left cut, and point 2 is where the
        // right edge starts after the top right cut. The indexes depend on the outline starting
        // there and running clockwise.
        QCOMPARE(clip.value(0), QPointF(22.5, 0));
        QCOMPARE(clip.value(2), QPointF(200, 22.5));
        // The edge frame rectangle is 46.4 high: min(23.2, 20.88) = 20.88.
        const auto g = ornateFrameGeometry(QSizeF(200, 50), OrnateButtonLayout::cta, OrnateButtonBorderPlacement::edge);
        // The edge frame sits 1.8 inside each side: 200 - 1.8 = 198.2 and 50 - 1.8 = 48.2, which
        // leaves the height of 46.4 used above.
        QCOMPARE(g.frame, QRectF(QPointF(1.8, 1.8), QPointF(198.2, 48.2)));
        const auto frame = polygonOf(ornateFramePath(g.frame, OrnateButtonShape::chamfered, 30));
        // The cut is measured from the frame's own left side, so the first point lies at 1.8 +
        // 20.88 = 22.68, not at 20.88.
        QVERIFY(qFuzzyCompare(frame.value(0).x(), 1.8 + 20.88));
        QVERIFY(qFuzzyCompare(frame.value(0).y(), 1.8));
    }

    void zeroRadiusAndLimits() {
        const QRectF r(0, 0, 120, 40);
        for (auto shape : {OrnateButtonShape::chamfered, OrnateButtonShape::concave}) {
            QPainterPath plain;
            plain.addRect(r);
            // Path equality compares the elements in order, so a zero radius has to give the very
            // path addRect builds, not merely one covering the same area.
            QCOMPARE(ornateFramePath(r, shape, 0), plain);
        }
        // Rounded radius above half the short side is limited to 20.
        QCOMPARE(ornateFramePath(r, OrnateButtonShape::rounded, 90).boundingRect(), r);
        QPainterPath limited;
        limited.addRoundedRect(r, 20, 20);
        QCOMPARE(ornateFramePath(r, OrnateButtonShape::rounded, 90), limited);
        // Concave corners curve inwards: the corner point itself is outside the outline.
        const auto concave = ornateFramePath(r, OrnateButtonShape::concave, 12);
        QVERIFY(!concave.contains(QPointF(1, 1)));
        // The centre must be inside, otherwise an empty path would pass the corner check above.
        QVERIFY(concave.contains(QPointF(60, 20)));
    }

    void motifSizes_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("d");
        // The rows fit 0.32 of the short side with a ceiling of 24: 40 gives 12.8, while 100 would
        // give 32 and is held at 24.
        QTest::newRow("40 high") << QSizeF(300, 40) << 12.8;
        QTest::newRow("100 square") << QSizeF(100, 100) << 24.0;
        QTest::newRow("large") << QSizeF(500, 300) << 24.0;
    }
    void motifSizes() {
        QFETCH(QSizeF, size);
        QFETCH(qreal, d);
        QVERIFY(qFuzzyCompare(ornateFrameGeometry(size, OrnateButtonLayout::wide, OrnateButtonBorderPlacement::edge).motifSize, d));
    }

    void insetPlacementAndGap() {
        const auto wide = ornateFrameGeometry(QSizeF(300, 92), OrnateButtonLayout::wide, OrnateButtonBorderPlacement::inset);
        // With inset placement the frame's distance from the edge and the gap to the inner line
        // both depend on the layout: wide has 6.5 and a gap of 4, nav has 5.5 and a gap of 3.
        QCOMPARE(wide.frame.topLeft(), QPointF(6.5, 6.5));
        QCOMPARE(wide.inner.topLeft(), QPointF(10.5, 10.5));
        const auto nav = ornateFrameGeometry(QSizeF(80, 74), OrnateButtonLayout::nav, OrnateButtonBorderPlacement::inset);
        QCOMPARE(nav.frame.topLeft(), QPointF(5.5, 5.5));
        QCOMPARE(nav.inner.topLeft(), QPointF(8.5, 8.5));
    }

    // Every corner's frame points its motif into the view.
    void cornerFramesPointInwards() {
        const auto g = ornateFrameGeometry(QSizeF(200, 100), OrnateButtonLayout::wide, OrnateButtonBorderPlacement::edge);
        const QPointF centre = g.inner.center();
        for (const QTransform& t : g.corners) {
            const QPointF origin = t.map(QPointF(0, 0));
            // A motif is drawn in the positive quadrant of its own coordinates, so (5, 5) must
            // land nearer the centre than the corner's origin. A transform that mirrors the wrong
            // axis would send it outwards.
            const QPointF inward = t.map(QPointF(5, 5));
            QVERIFY(QLineF(inward, centre).length() < QLineF(origin, centre).length());
            // The small margin absorbs rounding in the mapped coordinates.
            QVERIFY(g.inner.adjusted(-0.01, -0.01, 0.01, 0.01).contains(inward));
        }
    }

    void motifsScaleWithSizeButDotsDoNot() {
        const auto small = ornateCornerMotif(OrnateButtonCornerStyle::bracket, 10);
        const auto large = ornateCornerMotif(OrnateButtonCornerStyle::bracket, 20);
        // The bracket's strokes reach 0.88 of the motif size: 8.8 for 10 and 17.6 for 20.
        QCOMPARE(small.stroke.boundingRect(), QRectF(0, 0, 8.8, 8.8));
        QCOMPARE(large.stroke.boundingRect(), QRectF(0, 0, 17.6, 17.6));
        QCOMPARE(small.fill.boundingRect().width(), large.fill.boundingRect().width());  // 2 × 2.3
        QVERIFY(qFuzzyCompare(small.fill.boundingRect().width(), 4.6));
        QVERIFY(ornateCornerMotif(OrnateButtonCornerStyle::none, 20).stroke.isEmpty());
        QVERIFY(ornateCornerMotif(OrnateButtonCornerStyle::cloud, 20).fill.isEmpty());
    }

    void paintsAndRepaintRule() {
        OrnateFrameSpec a{OrnateButtonPalette::crimson()};
        // The copy is taken again before each further change, so every check sees exactly one
        // differing field.
        OrnateFrameSpec b = a;
        QVERIFY(!b.shouldRepaint(a));
        b.selected = true;
        QVERIFY(b.shouldRepaint(a));
        b = a;
        // NaN compares unequal to every number, so a plain comparison of the radii reports a
        // change.
        b.radius = qQNaN();
        QVERIFY(b.shouldRepaint(a));
        b = a;
        b.frameColor = QColor::fromRgba(0xFF8FD8B3);
        QVERIFY(b.shouldRepaint(a));

        const auto plain = ornateFramePaints(a);
        QCOMPARE(plain.outer, a.palette.borderShadeColor);
        QCOMPARE(plain.mainWidth, 1.25);
        QCOMPARE(plain.outerWidth, 2.8);
        // The spec stays selected from here on, so the coloured paints below are those of a
        // selected frame.
        a.selected = true;
        const auto selected = ornateFramePaints(a);
        QCOMPARE(selected.mainWidth, 1.7);
        QCOMPARE(selected.outerWidth, 3.8);
        QCOMPARE(selected.ornamentWidth, 0.85);
        a.frameColor = QColor(200, 100, 50);
        const auto coloured = ornateFramePaints(a);
        // A frame colour of its own replaces the palette's shade: the outer line takes 0.45 of
        // each channel, 200 giving 90 and 100 giving 45, while the main line keeps the colour
        // unchanged.
        QCOMPARE(coloured.outer.red(), qRound(200 * 0.45));
        QCOMPARE(coloured.outer.green(), qRound(100 * 0.45));
        // QColor keeps its channels as integers, so the alpha can only come close to 0.65.
        QVERIFY(qAbs(coloured.outer.alphaF() - 0.65) < 0.01);
        QCOMPARE(coloured.main, QColor(200, 100, 50));
    }

    void buttonKeysHeightsAndTaps() {
        int taps = 0;
        // No height is given, so the 92 checked below comes from the wide layout. The callback
        // holds a reference to the counter, which is declared first and so outlives the button.
        OrnateBackgroundButton button({.id = "play", .assetPath = "images/ornate/crimson_silk.webp", .title = "Play",
                                       .icon = 0xE037, .layout = OrnateButtonLayout::wide},
                                      [&] { ++taps; });
        QCOMPARE(button.objectName(), QStringLiteral("ornate-button-play"));
        // The accessible name is the id "play", not the title "Play"; only the case of the first
        // letter tells them apart here.
        QCOMPARE(button.accessibleName(), QStringLiteral("play"));
        QCOMPARE(button.height(), 92);
        button.resize(320, 92);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(160, 46));
        QCOMPARE(taps, 1);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));  // outside the chamfer
        QCOMPARE(taps, 1);

        // Without a callback the button is inert: it takes no focus and lets the mouse through to
        // whatever lies beneath it.
        OrnateBackgroundButton inert({.id = "x", .title = "Inert", .layout = OrnateButtonLayout::nav});
        QCOMPARE(inert.height(), 74);
        QVERIFY(!inert.isTappable());
        QVERIFY(inert.testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(inert.focusPolicy(), Qt::NoFocus);

        // An explicit height wins over the layout's own, and with no corner radius given the
        // rounded shape settles on 18.
        OrnateBackgroundButton fixed({.id = "f", .title = "F", .height = 44, .shape = OrnateButtonShape::rounded});
        QCOMPARE(fixed.height(), 44);
        QCOMPARE(fixed.options().effectiveRadius(), 18.0);
    }

    void surfaceOverlayAndFrameRules() {
        // fromRgba keeps the alpha byte, which is zero here, so the overlay would be invisible and
        // no layer is made for it.
        OrnateSurface plain({.id = "bar", .overlayColor = QColor::fromRgba(0x00000000)}, new QLabel("x"));
        QCOMPARE(plain.objectName(), QStringLiteral("ornate-surface-bar"));
        QVERIFY(!plain.hasOverlayLayer());
        OrnateSurface tinted({.id = "t", .borderPlacement = OrnateButtonBorderPlacement::inset,
                              .overlayColor = QColor::fromRgba(0x40000000)},
                             nullptr);
        QVERIFY(tinted.hasOverlayLayer());
        const auto spec = tinted.options().frameSpec();
        // A surface draws its frame at the edge and in the wide layout, even though inset was
        // asked for above.
        QCOMPARE(spec.borderPlacement, OrnateButtonBorderPlacement::edge);
        QCOMPARE(spec.layout, OrnateButtonLayout::wide);
        QVERIFY(!spec.selected);
    }

    // Views built anew share the painted layers: each set of options must
    // still show its own, whichever view of the same size painted first.
    void sharedLayersFollowTheirOptions_data() {
        QTest::addColumn<OrnateSurfaceOptions>("options");
        // Must stay equal to the options painted first in the test below, since the "same" row
        // relies on both giving one picture.
        const OrnateSurfaceOptions base{.id = "a", .assetPath = "images/ornate/dark_wood.webp",
                                        .overlayColor = QColor::fromRgba(0x40000000)};
        // Each row changes a fresh copy of the base, so a row differs from it in a single option.
        auto with = [&](auto change) {
            OrnateSurfaceOptions o = base;
            change(o);
            return o;
        };
        QTest::newRow("same") << base;
        QTest::newRow("overlay") << with([](auto& o) { o.overlayColor = QColor::fromRgba(0x60C02020); });
        QTest::newRow("palette") << with([](auto& o) { o.palette = OrnateButtonPalette::gold(); });
        QTest::newRow("frame colour") << with([](auto& o) { o.frameColor = QColor(40, 200, 120); });
        QTest::newRow("shape") << with([](auto& o) { o.shape = OrnateButtonShape::chamfered; });
        QTest::newRow("radius") << with([](auto& o) { o.cornerRadius = 4; });
        QTest::newRow("no frame") << with([](auto& o) { o.showFrame = false; });
        QTest::newRow("picture") << with([](auto& o) { o.assetPath = "images/ornate/crimson_silk.webp"; });
    }
    void sharedLayersFollowTheirOptions() {
        QFETCH(OrnateSurfaceOptions, options);
        auto paint = [](const OrnateSurfaceOptions& o) {
            // Every call builds a new view of the same size, so two views can differ only in their
            // options and a layer can be reused only through the shared cache.
            OrnateSurface view(o, nullptr);
            view.resize(240, 120);
            return view.grab().toImage();
        };
        // The reference picture is painted with nothing cached, so it cannot hold layers of
        // another view.
        lookCache().clear();
        const QImage alone = paint(options);
        // Emptied again so that the base options are the ones filling the cache; the view painted
        // after them would show their layers if an option were left out of the lookup.
        lookCache().clear();
        const QImage first = paint({.id = "a", .assetPath = "images/ornate/dark_wood.webp",
                                    .overlayColor = QColor::fromRgba(0x40000000)});
        QCOMPARE(paint(options), alone);
        // Guards against an empty pass: if the changed option made no visible difference, equality
        // with the reference would prove nothing.
        if (QByteArray(QTest::currentDataTag()) != "same") QVERIFY(alone != first);
    }

    // A sheet of the variants, saved when PELVARO_SCREENSHOT_DIR is set.
    void variantSheet() {
        QWidget sheet;
        // A style without a selector also reaches the child widgets, which is why the label
        // further down sets its own transparent background.
        sheet.setStyleSheet("background: #2a1a12;");
        auto* grid = new QGridLayout(&sheet);
        grid->setSpacing(14);
        grid->setContentsMargins(18, 18, 18, 18);
        // The empty callback makes the buttons tappable, so the sheet shows them in their live
        // state. The layout hands each button to the sheet, which deletes it.
        const auto add = [&](int row, int col, OrnateButtonOptions o, int span = 1) {
            grid->addWidget(new OrnateBackgroundButton(std::move(o), [] {}), row, col, 1, span);
        };
        add(0, 0, {.id = "cta", .assetPath = "images/ornate/crimson_silk.webp", .title = "CHƠI NGAY", .icon = 0xE037,
                   .palette = OrnateButtonPalette::crimson()}, 2);
        add(0, 2, {.id = "cta2", .assetPath = "images/ornate/gold_leaf.webp", .title = "Cài đặt", .icon = 0xE8B8,
                   .palette = OrnateButtonPalette::gold(), .shape = OrnateButtonShape::rounded,
                   .cornerStyle = OrnateButtonCornerStyle::scroll});
        add(1, 0, {.id = "wide", .assetPath = "images/ornate/dark_wood.webp", .title = "Đấu với máy", .icon = 0xE7FD,
                   .subtitle = "20 cấp độ từ dễ đến khó, mở khoá dần theo tiến trình", .palette = OrnateButtonPalette::dark(),
                   .layout = OrnateButtonLayout::wide, .cornerStyle = OrnateButtonCornerStyle::bracket, .showChevron = true}, 2);
        add(1, 2, {.id = "wide2", .assetPath = "images/ornate/parchment.webp", .title = "Thư viện", .icon = 0xE0AF,
                   .subtitle = "Khai cuộc, trung cuộc, tàn cuộc", .palette = OrnateButtonPalette::light(),
                   .layout = OrnateButtonLayout::wide, .shape = OrnateButtonShape::concave,
                   .cornerStyle = OrnateButtonCornerStyle::leaf, .showChevron = true});
        add(2, 0, {.id = "sq", .assetPath = "images/ornate/jade_silk.webp", .title = "Luyện tập", .icon = 0xE30A,
                   .palette = OrnateButtonPalette::dark(), .layout = OrnateButtonLayout::square,
                   .borderPlacement = OrnateButtonBorderPlacement::inset, .frameColor = QColor::fromRgba(0xFF8FD8B3)});
        add(2, 1, {.id = "sq2", .assetPath = "images/ornate/crimson_silk.webp", .title = "Câu đố", .icon = 0xE8E8,
                   .palette = OrnateButtonPalette::crimson(), .layout = OrnateButtonLayout::square,
                   .cornerStyle = OrnateButtonCornerStyle::cloud, .selected = true});
        // The four navigation buttons get a row widget of their own, so together they fill one
        // cell of the three-column grid.
        auto* navRow = new QWidget;
        auto* nav = new QHBoxLayout(navRow);
        nav->setContentsMargins(0, 0, 0, 0);
        int i = 0;
        // The list type is spelled out because nested braces alone give the loop no type to
        // deduce.
        for (auto [icon, label] : std::initializer_list<std::pair<uint, const char*>>{
                 {0xE7EF, "Cộng đồng"}, {0xE88A, "Trang chủ"}, {0xE80C, "Học"}, {0xE7FD, "Hồ sơ"}}) {
            // The counter makes the ids nav0 to nav3 and marks the second button as the selected
            // one.
            nav->addWidget(new OrnateBackgroundButton(
                {.id = QString("nav%1").arg(i), .assetPath = "images/ornate/dark_wood.webp", .title = label, .icon = icon,
                 .palette = OrnateButtonPalette::dark(), .layout = OrnateButtonLayout::nav, .shape = OrnateButtonShape::nav,
                 .frameStyle = OrnateButtonFrameStyle::premium, .cornerStyle = OrnateButtonCornerStyle::diamond,
                 .selected = i == 1},
                [] {}));
            ++i;
        }
        grid->addWidget(navRow, 2, 2);
        auto* label = new QLabel("Bảng đấu trực tuyến");
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet("background: transparent; color: #FFDFAB; font-size: 20px; font-weight: 700;");
        grid->addWidget(new OrnateSurface({.id = "panel", .assetPath = "images/ornate/dark_wood.webp", .height = 120,
                                           .frameStyle = OrnateButtonFrameStyle::premium,
                                           .cornerStyle = OrnateButtonCornerStyle::stepped, .cornerRadius = 18,
                                           .overlayColor = QColor::fromRgba(0x33000000)},
                                          label),
                        3, 0, 1, 3);
        sheet.resize(900, 520);
        sheet.show();
        // Waiting until the window is exposed lets the layout settle, so the grab shows the
        // widgets at their final sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QImage shot = sheet.grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(testsupport::saveScreenshotIfAsked(shot, "ornate_variants.png"));
    }
};

// The test class is defined in this source file, so the moc output has to be included after it for
// its slots to be found.
QTEST_MAIN(OrnateTest)
#include "test_ornate.moc"
