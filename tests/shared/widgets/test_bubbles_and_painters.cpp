/*
 * Checks drawn shapes by their geometry and by the pixels they leave. Bubble borders, the pointer
 * and the radar chart are asked for their paths or points, which are compared with positions
 * worked out by hand. Controls, spotlights, the sliced image and the board grid are painted into
 * images, where colours or alpha values are read at chosen spots. The control tests first apply a
 * theme to the whole application and read the accent from its palette.
 */
#include <QPainter>
#include <QtTest>

#include "shared/widgets/small_painters.h"
#include "shared/widgets/speech_bubble_border.h"
#include "shell/control_style.h"
#include "shell/theme.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>

using namespace pelvaro;

namespace {

// Lists where each piece of a path ends, starting with the opening move, so tests can look for
// corners and tips without caring about curve control points. A cubic takes three elements: one
// starting at index 4 ends at index 6, and the loop goes on at 7.
QList<QPointF> endPoints(const QPainterPath& path) {
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        auto e = path.elementAt(i);
        if (e.type == QPainterPath::CurveToElement) {  // a cubic: its end is the second data element
            i += 2;
            e = path.elementAt(i);
        }
        points << QPointF(e.x, e.y);
    }
    return points;
}

// Compares with a small tolerance, since path coordinates come from floating-point arithmetic. The
// order of the points does not matter.
bool hasPoint(const QList<QPointF>& points, QPointF p) {
    for (const QPointF& q : points)
        if (qAbs(q.x() - p.x()) < 1e-6 && qAbs(q.y() - p.y()) < 1e-6) return true;
    return false;
}

// Works with any type that has paint(QPainter&, QSizeF). The image starts fully transparent, so
// the alpha read later is what the painter itself put there.
template <class Painter>
QImage render(const Painter& painter, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.paint(p, QSizeF(size));
    return image;
}

}  // namespace

class BubblesAndPaintersTest : public QObject {
    Q_OBJECT
private slots:
    // Check boxes, switches, radio buttons and sliders are the app's own, in the theme's accent.
    void controlsCarryTheThemedStyle() {
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            // The theme has to be applied before the accent is read, because the palette still
            // holds the previous theme's colour until then.
            AppTheme::apply(*qApp, AppColors(b));
            const QColor accent = qApp->palette().color(QPalette::Highlight);
            const auto accentPixels = [&](QWidget* w) {
                // Takes the control's preferred size but at least 160 x 28, so the pixel counts
                // below do not hang on a very small control.
                w->resize(w->sizeHint().expandedTo(QSize(160, 28)));
                const QImage shot = w->grab().toImage();
                int n = 0;
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x) {
                        const QColor c = shot.pixelColor(x, y);
                        // A pixel counts as accent when its red, green and blue differences add up
                        // to less than 24, which leaves room for slight blending. The comparison
                        // is a bool and adds 0 or 1.
                        n += qAbs(c.red() - accent.red()) + qAbs(c.green() - accent.green()) + qAbs(c.blue() - accent.blue()) < 24;
                    }
                return n;
            };
            QCheckBox box("On");
            box.setChecked(true);
            QVERIFY(accentPixels(&box) > 60);
            QCheckBox toggle;
            // The property turns a check box into a switch for the style, so it has to be set
            // before the width is measured and the control painted.
            toggle.setProperty(ControlStyle::kSwitchProperty, true);
            toggle.setChecked(true);
            // The widget is passed along because the style needs it to tell a switch from a plain
            // check box.
            QCOMPARE(qApp->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &toggle), 40);
            QVERIFY(accentPixels(&toggle) > 200);
            QRadioButton radio("Vi");
            radio.setChecked(true);
            QVERIFY(accentPixels(&radio) > 20);
            QSlider slider(Qt::Horizontal);
            slider.setRange(0, 10);
            slider.setValue(7);
            QVERIFY(accentPixels(&slider) > 100);
        }
    }

    // A slider's accent runs from its minimum to the knob: the left (right when inverted) of a lying
    // one, the foot (head when inverted) of an upright one.
    void slidersFillFromTheirMinimum_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("inverted");
        QTest::newRow("lying") << int(Qt::Horizontal) << false;
        QTest::newRow("lying inverted") << int(Qt::Horizontal) << true;
        QTest::newRow("upright") << int(Qt::Vertical) << false;
        QTest::newRow("upright inverted") << int(Qt::Vertical) << true;
    }
    void slidersFillFromTheirMinimum() {
        QFETCH(int, orientation);
        QFETCH(bool, inverted);
        AppTheme::apply(*qApp, AppColors(Brightness::light));
        const QColor accent = qApp->palette().color(QPalette::Highlight);
        QSlider slider{Qt::Orientation(orientation)};
        slider.setRange(0, 10);
        // At 8 of 10 the knob stands near 80 % of the length, which leaves a free stretch beyond
        // it to test.
        slider.setValue(8);
        slider.setInvertedAppearance(inverted);
        const bool lying = orientation == Qt::Horizontal;
        // The slider is 200 long and 28 across whichever way it lies; accentBetween() relies on
        // both numbers.
        slider.resize(lying ? QSize(200, 28) : QSize(28, 200));
        const QImage shot = slider.grab().toImage();
        // Accent pixels along the slider from `from` to `to` (0 the left or the head, 1 the right or the foot).
        const auto accentBetween = [&](qreal from, qreal to) {
            // The positions are fractions of the length: 0.1 to 0.5 scans pixels 20 to 99. For an
            // upright slider x and y change places, so one loop serves both directions.
            int n = 0;
            for (int along = int(from * 200); along < int(to * 200); ++along)
                for (int across = 0; across < 28; ++across) {
                    const QColor c = lying ? shot.pixelColor(along, across) : shot.pixelColor(across, along);
                    n += qAbs(c.red() - accent.red()) + qAbs(c.green() - accent.green()) + qAbs(c.blue() - accent.blue()) < 24;
                }
            return n;
        };
        // The minimum's end: the left of a lying slider, the foot of an upright one, unless inverted.
        const bool minimumFirst = lying != inverted;
        // The sampled stretch stays clear of the slider's end and of the knob. When the minimum is
        // at the far end, both stretches are mirrored.
        const int nearMinimum = minimumFirst ? accentBetween(0.1, 0.5) : accentBetween(0.5, 0.9);
        const int pastKnob = minimumFirst ? accentBetween(0.93, 1) : accentBetween(0, 0.07);
        QVERIFY2(nearMinimum > 100, qPrintable(QString::number(nearMinimum)));
        // Not one accent pixel may lie beyond the knob; a bar filled from the wrong end would show
        // up here.
        QCOMPARE(pastKnob, 0);
    }

    void tailBubbleLimits() {
        const QRectF rect(0, 0, 200, 100);
        // Tail larger than the rectangle: the plain rectangle.
        TailBubbleBorder huge{.tailWidth = 300, .tailSide = BubbleTailEdge::left};
        QPainterPath plain;
        plain.addRect(rect);
        // The tail is 300 wide in a rectangle of 200, so no room is left for a body.
        QCOMPARE(huge.outerPath(rect), plain);

        // Left tail on a body exactly 2r + 2 high: no tail, so nothing reaches x = 0.
        TailBubbleBorder flat{.radius = 10, .tailWidth = 14, .tailHeight = 18, .tailSide = BubbleTailEdge::left};
        // The body still starts at x = 14: the tail's width stays reserved even when no tail is
        // drawn.
        QVERIFY(flat.outerPath(QRectF(0, 0, 200, 22)).boundingRect().left() >= 14);
        // Tail height 20 on a body 2r + 15 high: a tail 15 long, right below the top arc.
        TailBubbleBorder shortTail{.radius = 10, .tailWidth = 14, .tailHeight = 20, .tailPosition = 0.5,
                                   .tailSide = BubbleTailEdge::left};
        // Of the height of 35, the two arcs take 20 and leave 15 for the tail. It therefore runs
        // from y = 10 to y = 25 with its tip 40 % of the way down, at y = 16, and the position of
        // 0.5 has no slack to work with.
        const auto pts = endPoints(shortTail.outerPath(QRectF(0, 0, 200, 35)));
        QVERIFY(hasPoint(pts, QPointF(14, 10)));
        QVERIFY(hasPoint(pts, QPointF(14, 25)));
        QVERIFY(hasPoint(pts, QPointF(0, 10 + 0.4 * 15)));

        // A radius above half the body is reduced to half the smaller side.
        TailBubbleBorder round{.radius = 100, .tailSide = BubbleTailEdge::right};
        // The path starts where the top-left arc ends, so its first point shows the radius really
        // used. The body is 40 high, so 100 is cut to 20.
        QCOMPARE(endPoints(round.outerPath(QRectF(0, 0, 214, 40))).first(), QPointF(20, 0));
        SpeechBubbleBorder keeps{.radius = 100, .tailSide = BubbleTailDirection::right};
        // SpeechBubbleBorder does not reduce the radius: the same rectangle starts at x = 100. The
        // two border types differ here on purpose of the check, so shared code must keep both
        // results.
        QCOMPARE(endPoints(keeps.outerPath(QRectF(0, 0, 214, 40))).first(), QPointF(100, 0));
    }

    void topTailPlacement() {
        TailBubbleBorder tail{.radius = 12, .tailWidth = 20, .tailHeight = 10, .tailSide = BubbleTailEdge::top};
        const auto pts = endPoints(tail.outerPath(QRectF(0, 0, 300, 80)));
        // The tail stands near the right end, from x = 260 to x = 280, and y = 10 is the body's
        // top edge below the tail's height.
        QVERIFY(hasPoint(pts, QPointF(300 - 12 - 8, 10)));       // ends 8 before the top-right arc
        QVERIFY(hasPoint(pts, QPointF(300 - 12 - 8 - 20, 10)));  // starts w before that
        SpeechBubbleBorder speech{.radius = 16, .tailWidth = 20, .tailHeight = 18, .tailSide = BubbleTailDirection::top};
        const auto spts = endPoints(speech.outerPath(QRectF(0, 0, 300, 80)));
        // The second point is where the tail leaves the body's top edge. It stands near the left
        // here, at radius 16 plus 10, unlike the other border's tail.
        QCOMPARE(spts.value(1), QPointF(26, 18));
        QVERIFY(hasPoint(spts, QPointF(26 + 0.4 * 20, 0)));  // the tip reaches the top
    }

    void sideTailPositions_data() {
        QTest::addColumn<qreal>("position");
        QTest::addColumn<qreal>("tailTop");
        // The position moves the tail along the straight part between the arcs. With 100 - 32 - 18
        // = 50 to spare, 0 puts its top at 16, 0.5 at 16 + 25 = 41 and 1 at 66.
        QTest::newRow("0: below the top arc") << 0.0 << 16.0;
        QTest::newRow("1: above the bottom arc") << 1.0 << 100.0 - 16 - 18;
        QTest::newRow("half") << 0.5 << 16 + (100.0 - 32 - 18) / 2;
    }
    void sideTailPositions() {
        QFETCH(qreal, position);
        QFETCH(qreal, tailTop);
        // Both border types have to place a side tail by the same rule.
        for (bool speech : {true, false}) {
            const QRectF rect(0, 0, 200, 100);
            const auto pts = speech ? endPoints(SpeechBubbleBorder{.radius = 16, .tailWidth = 14, .tailHeight = 18,
                                                                   .tailPosition = position,
                                                                   .tailSide = BubbleTailDirection::right}
                                                    .outerPath(rect))
                                    : endPoints(TailBubbleBorder{.radius = 16, .tailWidth = 14, .tailHeight = 18,
                                                                 .tailPosition = position, .tailSide = BubbleTailEdge::right}
                                                    .outerPath(rect));
            // The body's right edge is 200 - 14 = 186. The tail starts and ends there, and its tip
            // touches x = 200 at 40 % of its height, 7.2 below its top.
            QVERIFY2(hasPoint(pts, QPointF(186, tailTop)), speech ? "speech" : "tail");
            QVERIFY(hasPoint(pts, QPointF(186, tailTop + 18)));
            QVERIFY(hasPoint(pts, QPointF(200, tailTop + 0.4 * 18)));
        }
    }

    void insetsScaleAndStroke() {
        SpeechBubbleBorder b{.radius = 16, .tailWidth = 14, .tailHeight = 18, .tailPosition = 0.25,
                             .side = {QColor(0xD4, 0xAF, 0x37), 0.5, true}, .tailSide = BubbleTailDirection::top};
        // Room is kept on the tail's side alone: the tail's height for top and bottom, its width
        // for the left.
        QCOMPARE(b.insets(), QMarginsF(0, 18, 0, 0));
        const auto twice = b.scaled(2);
        QCOMPARE(twice.radius, 32.0);
        QCOMPARE(twice.tailWidth, 28.0);
        QCOMPARE(twice.tailHeight, 36.0);
        QCOMPARE(twice.side.width, 1.0);
        // Scaling doubles the lengths, including the stroke's width, but the position is a
        // fraction and must stay.
        QCOMPARE(twice.tailPosition, 0.25);
        const TailBubbleBorder bottom{.tailHeight = 9, .tailSide = BubbleTailEdge::bottom};
        const TailBubbleBorder left{.tailWidth = 7, .tailSide = BubbleTailEdge::left};
        QCOMPARE(bottom.insets(), QMarginsF(0, 0, 0, 9));
        QCOMPARE(left.insets(), QMarginsF(7, 0, 0, 0));

        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            SpeechBubbleBorder none = b;
            // With the stroke switched off, paint() must leave the image untouched. The
            // surrounding block ends the painter before the image is compared.
            none.side.solid = false;
            none.paint(p, QRectF(5, 5, 100, 60));
        }
        QImage blank(120, 80, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        QCOMPARE(image, blank);
    }

    void spotlightHoles_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<bool>("hasHole");
        QTest::addColumn<QRectF>("hole");
        // The home hole is 6 larger on each side: 100 - 6 = 94 and 50 + 12 = 62. The profile hole
        // grows by 4: 10 - 4 = 6 and 20 + 8 = 28.
        QTest::newRow("home target") << int(SpotlightVariant::home) << QRectF(100, 100, 50, 30) << true
                                     << QRectF(94, 94, 62, 42);
        // An empty target still opens a hole here, 12 x 12 around the origin, while learn and
        // profile open none.
        QTest::newRow("home empty target") << int(SpotlightVariant::home) << QRectF() << true << QRectF(-6, -6, 12, 12);
        QTest::newRow("learn empty target") << int(SpotlightVariant::learn) << QRectF() << false << QRectF();
        QTest::newRow("profile target") << int(SpotlightVariant::profile) << QRectF(10, 10, 20, 20) << true
                                        << QRectF(6, 6, 28, 28);
        QTest::newRow("profile empty target") << int(SpotlightVariant::profile) << QRectF() << false << QRectF();
    }
    void spotlightHoles() {
        QFETCH(int, variant);
        QFETCH(QRectF, target);
        QFETCH(bool, hasHole);
        QFETCH(QRectF, hole);
        const TutorialSpotlightPainter painter{target, static_cast<SpotlightVariant>(variant)};
        QCOMPARE(painter.hole().has_value(), hasHole);
        if (hasHole) QCOMPARE(*painter.hole(), hole);
        const QImage image = render(painter, QSize(300, 200));
        // Outside any hole the screen is dimmed at 75 %.
        QCOMPARE(qAlpha(image.pixel(290, 190)), 191);
        // The centre of the hole for an empty home target is the image's corner at (0, 0), so the
        // check for full transparency is left out there.
        if (hasHole && hole.center().x() > 0) QCOMPARE(qAlpha(image.pixel(hole.center().toPoint())), 0);
        // The point (1, 1) would lie inside the hole that home opens for an empty target, so it
        // tells the two behaviours apart.
        if (!hasHole) QCOMPARE(qAlpha(image.pixel(1, 1)), 191);
    }

    void spotlightRepaintAndScrim() {
        const TutorialSpotlightPainter a{QRectF(1, 2, 3, 4)};
        // The argument is the painter used before. Equal fields need no repaint, and a change of 1
        // in the target's height is enough to ask for one.
        QVERIFY(!TutorialSpotlightPainter{QRectF(1, 2, 3, 4)}.shouldRepaint(a));
        QVERIFY(TutorialSpotlightPainter{QRectF(1, 2, 3, 5)}.shouldRepaint(a));
        const QImage scrim = render(TutorialScrimPainter{}, QSize(20, 20));
        QCOMPARE(qAlpha(scrim.pixel(10, 10)), 191);
    }

    void nineSliceKeepsCornersAndSkipsEmptyAreas() {
        QImage source(100, 100, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::blue);
        // The temporary painter ends with this statement, so the source is no longer being painted
        // on when it is used.
        QPainter(&source).fillRect(QRect(0, 0, 24, 24), Qt::red);
        const NineSliceImagePainter painter{source};
        const QImage wide = render(painter, QSize(300, 120));
        QCOMPARE(QColor(wide.pixel(20, 20)), QColor(Qt::red));   // corner kept at its size
        // Plain stretching from 100 to 300 would widen the red corner from 24 to 72 and make x =
        // 30 red. Blue shows that the corner kept its width.
        QCOMPARE(QColor(wide.pixel(30, 20)), QColor(Qt::blue));
        QImage empty(1, 50, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        // The image is 1 wide because one of width 0 would be null and could not be painted on.
        // The width of 0 is passed to paint() instead.
        QImage zero(QSize(1, 50), QImage::Format_ARGB32_Premultiplied);
        zero.fill(Qt::transparent);
        {
            QPainter p(&zero);
            painter.paint(p, QSizeF(0, 50));
        }
        QCOMPARE(zero, empty);
    }

    void cropTriangleAndGrid() {
        const CircleCropPainter crop{Qt::white, QColor(255, 248, 231, 180)};
        const QPainterPath mask = crop.maskPath(QSizeF(200, 100));
        // The mask is the area around the circle, so a corner is inside it and the centre is not.
        QVERIFY(mask.contains(QPointF(2, 2)));
        QVERIFY(!mask.contains(QPointF(100, 50)));
        // The circle has radius 50 around (100, 50) and ends at x = 150. One sized by the width
        // would cover x = 160.
        QVERIFY(mask.contains(QPointF(160, 50)));  // the circle has the shorter side's diameter

        const auto tri = endPoints(TrianglePointerPainter{Qt::black}.path(QSizeF(20, 10)));
        // The first point is the middle of the bottom edge, so the triangle points down.
        QCOMPARE(tri.value(0), QPointF(10, 10));

        // 90 x 100: files every 10, ranks every 10; no file line inside the river.
        const QImage grid = render(MiniBoardGridPainter{}, QSize(90, 100));
        // The lines start half a cell in, so x = 5 is the outer file and x = 15 the next. The
        // river lies between the ranks at y = 45 and y = 55, and y = 50 is its middle.
        QVERIFY(qAlpha(grid.pixel(15, 30)) > 0);
        QCOMPARE(qAlpha(grid.pixel(15, 50)), 0);
        QVERIFY(qAlpha(grid.pixel(5, 50)) > 0);  // the river's closing edge
    }

    void radarGeometry() {
        RadarChartPainter radar{.value1 = 100, .value2 = 100, .value3 = 100, .heightScale = 0.8, .minScale = 0.5};
        const QSizeF size(400, 300);
        // The centre sits 16 below the middle of the box.
        QCOMPARE(radar.centre(size), QPointF(200, 150 + 16));
        // The radius is the height times heightScale, 300 x 0.8 = 240, and may be larger than half
        // the box.
        QCOMPARE(radar.radius(size), 240.0);
        QCOMPARE(radar.dotRadius(), 6.0);
        const auto outer = radar.ring(size, 1);
        const auto corners = radar.valueCorners(size);
        for (int i = 0; i < 3; ++i) {
            // A value of 100 has to land exactly on the outermost ring, on all three axes.
            QVERIFY(QLineF(outer[i], corners[i]).length() < 1e-9);
        }
        QCOMPARE(outer[0], QPointF(200, 166 - 240));  // straight up, above the box as the chart allows
        QVERIFY(outer[1].x() > 200 && outer[1].y() > 166);  // lower right
        QVERIFY(outer[2].x() < 200 && outer[2].y() > 166);  // lower left
        radar.value1 = radar.value2 = radar.value3 = 0;
        // Values of 0 fall together at the centre, even though minScale is 0.5 here.
        for (const QPointF& p : radar.valueCorners(size)) QVERIFY(QLineF(p, radar.centre(size)).length() < 1e-9);
        RadarChartPainter other = radar;
        // A copy has the same fields and needs no repaint; one changed value is enough to need it.
        QVERIFY(!other.shouldRepaint(radar));
        other.value2 = 5;
        QVERIFY(other.shouldRepaint(radar));
    }
};

QTEST_MAIN(BubblesAndPaintersTest)
#include "test_bubbles_and_painters.moc"
