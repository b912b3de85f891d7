/*
 * Checks what the board painters draw and the arithmetic behind them. Pixel tests paint into a
 * fresh transparent image, mostly through render(), then read single points back with at() in
 * canvas coordinates or ask blank() whether anything was drawn. Easing, arrow geometry and
 * shouldRepaint() are checked on returned values, with no image. Expected positions follow from
 * the canvas size: column c and row r meet at (50c, 50r). The tests share no image or painter, so
 * none depends on another having run.
 */
#include "board/board_painters.h"
#include "board/easing.h"
#include "board/soft_shapes.h"

#include <QImage>
#include <QtTest>

#include <cmath>

using namespace pelvaro;

namespace {

constexpr int kMargin = 40;
const QSizeF kCanvas(400, 450);  // cells of 50

// Paints into a transparent image with a margin around the grid rectangle.
template <typename Painter>
QImage render(const Painter& painter) {
    // 480 by 530 pixels, so marks reaching past the outer grid lines land in the image instead of
    // being clipped.
    QImage img(int(kCanvas.width()) + 2 * kMargin, int(kCanvas.height()) + 2 * kMargin,
               QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without this fill the alpha checks would read
    // garbage.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(kMargin, kMargin);
    painter.paint(p, kCanvas);
    return img;
}

QColor at(const QImage& img, QPointF canvasPoint) {
    // Floor, not a plain cast, because points left of or above the grid are negative: x = -6.375
    // gives -7 and then image column 33, where truncation towards zero would give 34.
    return img.pixelColor(int(std::floor(canvasPoint.x())) + kMargin, int(std::floor(canvasPoint.y())) + kMargin);
}

bool blank(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0) return false;
    return true;
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name.
class BoardPaintersTest : public QObject {
    Q_OBJECT
private slots:
    void easingCurves() {
        // QCOMPARE on doubles is a relative comparison, so against 0.0 it passes only for an exact
        // zero.
        QCOMPARE(kEaseOutBack(0), 0.0);
        QCOMPARE(kEaseOutBack(1), 1.0);
        double peak = 0;
        for (int i = 1; i < 100; ++i) peak = std::max(peak, kEaseOutBack(i / 100.0));
        QVERIFY(peak > 1.0);  // overshoots before settling
        QVERIFY(qAbs(kEaseInOut(0.5) - 0.5) < 1e-6);
        QVERIFY(kEaseOutCubic(0.3) > 0.5);
    }

    void softDiscProfile() {
        // A wide disc keeps its colour in the middle and is half covered at its edge.
        QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        drawSoftDisc(p, {100, 100}, 60, 4, QColor(255, 0, 0));
        p.end();
        QVERIFY(qAlpha(img.pixel(100, 100)) > 250);
        // Pixel 160 lies on the edge, 60 from the centre, where half of 255 is about 128; the
        // tolerance allows for the pixel's centre being half a pixel further out.
        QVERIFY(qAbs(qAlpha(img.pixel(160, 100)) - 128) < 20);
        QCOMPARE(qAlpha(img.pixel(199, 100)), 0);
    }

    void lastMoveProgress() {
        LastMoveHighlightPainter none{{1, 2}, {1, 5}, 0, false};
        QVERIFY(blank(render(none)));
        LastMoveHighlightPainter full{{1, 2}, {1, 5}, 1, false};
        const QImage img = render(full);
        // The outer ring at its full radius 0.48 m on the destination.
        const QColor ring = at(img, QPointF(50 + 0.48 * 50, 250));
        QVERIFY2(ring.blue() > 200 && ring.red() < 150, qPrintable(ring.name(QColor::HexArgb)));
        LastMoveHighlightPainter check{{1, 2}, {1, 5}, 1, true};
        const QColor red = at(render(check), QPointF(50 + 0.48 * 50, 250));
        QVERIFY2(red.red() > 200 && red.blue() < 120, qPrintable(red.name(QColor::HexArgb)));
    }

    void arrowGrowth_data() {
        // The column type must match the QFETCH type exactly, hence the quint32 casts in the rows.
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<double>("grown");  // fraction of the way from start to end
        // Green and red split one timeline at 0.6. Green's own progress is progress / 0.6, so 0.03
        // gives 0.05; red's is (progress - 0.6) / 0.4, so 0.7 gives 0.25.
        QTest::newRow("green complete at 0.6") << quint32(kArrowGreen) << 0.6 << true << 1.0;
        QTest::newRow("red not started at 0.6") << quint32(kArrowRed) << 0.6 << false << 0.0;
        QTest::newRow("red a quarter at 0.7") << quint32(kArrowRed) << 0.7 << true << 0.25;
        QTest::newRow("other colour over the whole") << quint32(0xFF2196F3) << 0.5 << true << 0.5;
        QTest::newRow("green at 5 percent own progress") << quint32(kArrowGreen) << 0.03 << false << 0.0;
    }
    void arrowGrowth() {
        QFETCH(quint32, colour);
        QFETCH(double, progress);
        QFETCH(bool, visible);
        QFETCH(double, grown);
        const DisplayArrow arrow{1, 7, 1, 2, QRgb(colour)};  // five cells up
        const auto shape = MoveArrowsPainter::shapeOf(arrow, progress, kCanvas);
        QCOMPARE(shape.visible, visible);
        // An invisible arrow has no tip worth checking, so grown is unused in those rows.
        if (!visible) return;
        // Start a quarter cell out of the from point.
        QVERIFY(qAbs(shape.start.y() - (350 - 12.5)) < 1e-9);
        // The start is at y = 337.5 and the full tip at 100, so a quarter grown puts the tip at
        // 337.5 - 59.375 = 278.125.
        const double expectTip = shape.start.y() + (100 - shape.start.y()) * grown;
        QVERIFY2(qAbs(shape.tip.y() - expectTip) < 1e-9, qPrintable(QString::number(shape.tip.y())));
    }

    void arrowsTooShortAreSkipped() {
        const DisplayArrow same{3, 3, 3, 3, kArrowGreen};
        QVERIFY(!MoveArrowsPainter::shapeOf(same, 1, kCanvas).visible);
        // One cell: shown length 37.5 at full growth, head 17.5: drawn; at 20 % growth 7.5 < 8.75: not.
        const DisplayArrow one{3, 3, 3, 4, 0xFF2196F3};
        QVERIFY(MoveArrowsPainter::shapeOf(one, 1, kCanvas).visible);
        QVERIFY(!MoveArrowsPainter::shapeOf(one, 0.2, kCanvas).visible);
        MoveArrowsPainter empty;
        QVERIFY(blank(render(empty)));
    }

    void repaintTests() {
        auto list = std::make_shared<const std::vector<DisplayArrow>>(std::vector<DisplayArrow>{{1, 7, 1, 2, kArrowGreen}});
        // Equal arrows in a separate allocation, to tell pointer comparison from comparison by
        // contents.
        auto copy = std::make_shared<const std::vector<DisplayArrow>>(*list);
        const MoveArrowsPainter a{list, 0.5};
        const MoveArrowsPainter same{list, 0.5}, other{copy, 0.5}, later{list, 0.6};
        QVERIFY(!same.shouldRepaint(a));
        QVERIFY(other.shouldRepaint(a));  // identity, not contents
        QVERIFY(later.shouldRepaint(a));
        const LegalMoveTargetsPainter t{{{1, 1}, {2, 2}}, {{2, 2}}, 0.3};
        const LegalMoveTargetsPainter equal{{{1, 1}, {2, 2}}, {{2, 2}}, 0.3};
        // Unlike the arrow list, targets compare by value, and their order counts.
        const LegalMoveTargetsPainter reordered{{{2, 2}, {1, 1}}, {{2, 2}}, 0.3};
        const LegalMoveTargetsPainter noCaptures{{{1, 1}, {2, 2}}, {}, 0.3};
        QVERIFY(!equal.shouldRepaint(t));
        QVERIFY(reordered.shouldRepaint(t));
        QVERIFY(noCaptures.shouldRepaint(t));
        XiangqiGridPainter g;
        XiangqiGridPainter g2 = g;
        QVERIFY(!g2.shouldRepaint(g));
        g2.blendMode = QPainter::CompositionMode_Multiply;
        QVERIFY(g2.shouldRepaint(g));
    }

    void checkWarningNeedsBothCoordinates() {
        QVERIFY(blank(render(CheckWarningPainter{std::nullopt, 3, 0.5})));
        QVERIFY(blank(render(CheckWarningPainter{4, std::nullopt, 0.5})));
        QVERIFY(!blank(render(CheckWarningPainter{4, 0, 0.5})));
    }

    void impactPhases() {
        // Shadow only in the first 32 %: nothing gold on the ring radius.
        const QImage early = render(CaptureImpactPainter{4, 4, 0.2});
        // The ring starts at 0.32 of a cell, 16 pixels, so this reads (216, 200).
        const QColor ringEarly = at(early, QPointF(200 + 0.32 * 50, 200));
        QVERIFY2(ringEarly.alpha() == 0, qPrintable(ringEarly.name(QColor::HexArgb)));
        const QColor shadow = at(early, QPointF(200, 206));
        QVERIFY(shadow.alpha() > 0 && shadow.red() < 30);
        const QImage mid = render(CaptureImpactPainter{4, 4, 0.4});
        // The ring phase fills the remaining 68 % of the progress. Its radius goes from 16 pixels
        // at s = 0 to 32 at s = 1.
        const double s = kEaseOutCubic((0.4 - 0.32) / 0.68);
        const QColor gold = at(mid, QPointF(200, 200 - (0.32 + 0.32 * s) * 50));
        QVERIFY2(gold.red() > 200 && gold.green() > 150 && gold.blue() < 140, qPrintable(gold.name(QColor::HexArgb)));
        QVERIFY(blank(render(CaptureImpactPainter{4, 4, 1.0})));
        QCOMPARE(CaptureImpactPainter::squash(0.32), 1.0);
    }

    void positionMarksOnEdgeFiles() {
        XiangqiGridPainter grid;
        grid.lineColor = QColor(0, 0, 0);
        const QImage img = render(grid);
        // The arm is 7.5 long and the gap 2.625, so the probes sit mid-arm, 6.375 to the side of
        // the point and 2.625 above its row line.
        const double arm = 0.15 * 50, gap = 0.35 * arm;
        // Horizontal arm of the upper-left corner of a mark at (row, col).
        auto leftArm = [&](int row, int col) {
            return at(img, QPointF(col * 50 - gap - arm / 2, row * 50 - gap)).alpha() > 0;
        };
        auto rightArm = [&](int row, int col) {
            return at(img, QPointF(col * 50 + gap + arm / 2, row * 50 - gap)).alpha() > 0;
        };
        // On the first file the left half of a mark would fall outside the grid, so only the right
        // half is drawn; the last file mirrors this.
        QVERIFY(!leftArm(3, 0));
        QVERIFY(rightArm(3, 0));
        QVERIFY(leftArm(3, 8));
        QVERIFY(!rightArm(3, 8));
        QVERIFY(leftArm(3, 2) && rightArm(3, 2));
        QVERIFY(leftArm(7, 7) && rightArm(7, 7));
        // No inner file lines across the river.
        QCOMPARE(at(img, QPointF(100, 225)).alpha(), 0);
        // The same file one row higher does have a line, which shows that the empty probe in the
        // river is aimed at the right x.
        QVERIFY(at(img, QPointF(100, 175)).alpha() > 0);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT code to link.
QTEST_MAIN(BoardPaintersTest)
#include "test_board_painters.moc"
