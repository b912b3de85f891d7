/*
 * Checks the arithmetic that places a board and its pieces and turns points back into squares. A
 * layout gives a picture size and a grid, and the grid gives the point, piece box and label box of
 * a cell. The hit test goes the other way, from a point to a cell or to nothing. Cells count rows
 * from the top, so row 0 is rank 9 and row 9 is rank 0, and a flipped board is turned by half a
 * circle. The remaining tests cover how the board shares its room with other parts.
 */
#include "board/board_geometry.h"
#include "board/piece_sets.h"

#include <QtTest>

#include <limits>

using namespace pelvaro;

// Lets the optional cell travel through QVariant, which the test data columns use. It has to stand
// outside any namespace, hence the full name.
Q_DECLARE_METATYPE(std::optional<pelvaro::BoardCell>)

class BoardGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void sampleSkinLayout() {
        const auto layout = layoutSkinBoard(sampleBoardSkin(), QSizeF(470, 520));
        QCOMPARE(layout.imageSize, QSizeF(470, 520));
        // Nine files have 8 gaps and ten ranks have 9, so 400 / 8 and 450 / 9 both give cells of
        // 50.
        QCOMPARE(layout.grid, (GridRect{35, 35, 400, 450}));
        QCOMPARE(layout.grid.cellWidth(), 50.0);
        QCOMPARE(layout.grid.cellHeight(), 50.0);
    }

    void unusableSkinFallsBackToSample() {
        XiangqiBoardSkinV3 broken = XiangqiBoardSkinV3::byId("board2");
        // With left and right corners equal the grid has no width, and a cell size could not be
        // worked out from it.
        broken.topRight = broken.topLeft;
        broken.bottomRight = broken.bottomLeft;
        QCOMPARE(layoutSkinBoard(broken, {470, 520}).skin->id, QString("sample_board"));
        XiangqiBoardSkinV3 empty = broken;
        // A picture without a size is the second way a skin can be unusable; it ends in the same
        // sample grid.
        empty.imageSize = QSizeF(0, 0);
        QCOMPARE(layoutSkinBoard(empty, {470, 520}).grid, (GridRect{35, 35, 400, 450}));
    }

    void unboundedParentTakesPixelSize() {
        // With no bound in either direction there is nothing to scale to, so the picture keeps its
        // own pixels.
        const double inf = std::numeric_limits<double>::infinity();
        const auto& board7 = XiangqiBoardSkinV3::byId("board7");
        QCOMPARE(layoutSkinBoard(board7, {inf, inf}).imageSize, QSizeF(1055, 1108));
        // The height bound wins when it is the tighter one.
        QCOMPARE(layoutSkinBoard(sampleBoardSkin(), {940, 520}).imageSize, QSizeF(470, 520));
    }

    // A point belongs to the nearest crossing, up to half a cell away, which is 25 pixels here.
    // The rows just inside and just outside that limit sit on the outer lines, where no neighbour
    // could take the point.
    void hitTests_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<std::optional<BoardCell>>("expected");
        // Grid 35, 35, 400 x 450: cells of 50.
        QTest::newRow("0.49 cell left of file a") << QPointF(35 - 24.5, 35 + 3 * 50) << false
                                                  << std::optional<BoardCell>(BoardCell{3, 0});
        QTest::newRow("0.51 cell left of file a") << QPointF(35 - 25.5, 35 + 3 * 50) << false
                                                  << std::optional<BoardCell>();
        QTest::newRow("0.49 cell below rank 0") << QPointF(35 + 4 * 50, 485 + 24.5) << false
                                                << std::optional<BoardCell>(BoardCell{9, 4});
        QTest::newRow("0.51 cell below rank 0") << QPointF(35 + 4 * 50, 485 + 25.5) << false
                                                << std::optional<BoardCell>();
        // 25 / 50 is exactly 0.5 in both directions and rounds up to 1.
        QTest::newRow("halfway goes away from zero") << QPointF(35 + 25, 35 + 25) << false
                                                     << std::optional<BoardCell>(BoardCell{1, 1});
        QTest::newRow("flipped bottom right is row 0 col 0") << QPointF(435, 485) << true
                                                             << std::optional<BoardCell>(BoardCell{0, 0});
        // Turned round, the point is (435 - 36) / 50 = 7.98 columns and (485 - 34) / 50 = 9.02
        // rows in, so column 8 and row 9.
        QTest::newRow("flipped top left is row 9 col 8") << QPointF(36, 34) << true
                                                         << std::optional<BoardCell>(BoardCell{9, 8});
    }
    void hitTests() {
        QFETCH(QPointF, point);
        QFETCH(bool, flipped);
        QFETCH(std::optional<BoardCell>, expected);
        const GridRect grid{35, 35, 400, 450};
        QCOMPARE(hitTest(grid, point, flipped), expected);
    }

    // Drawing and hit testing each handle the flip, so they must agree: all 90 cells go to a point
    // and back, both ways up.
    void flippedDrawingMatchesHitTest() {
        const GridRect grid{35, 35, 400, 450};
        const QPointF p = grid.pointOf({0, 0}, true);
        QCOMPARE(p, QPointF(435, 485));
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 9; ++col)
                for (bool flipped : {false, true})
                    QCOMPARE(hitTest(grid, grid.pointOf({row, col}, flipped), flipped),
                             std::optional<BoardCell>(BoardCell{row, col}));
    }

    // Pieces stay round on stretched cells because the box takes the cell's width for both sides.
    // The crossing is at (10 + 4 * 50, 20 + 9 * 60) = (210, 560), and the box reaches 25 to each
    // side of it.
    void pieceBoxUsesCellWidthOnNonSquareCells() {
        const GridRect grid{10, 20, 400, 540};  // cells 50 x 60
        const QRectF box = grid.pieceBox({9, 4}, false);
        QCOMPARE(box, QRectF(10 + 200 - 25, 20 + 540 - 25, 50, 50));
        const QRectF label = grid.labelBox({9, 4}, false);
        // 51.75 is 1.035 times the cell width, around the same centre as the piece.
        QCOMPARE(label.width(), 51.75);
        QCOMPARE(label.center(), box.center());
        QCOMPARE(grid.unit(), 50.0);
    }

    void boardBoxFit_data() {
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<double>("reserved");
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("wide space: height bound") << QSizeF(1000, 520) << 0.0 << QSizeF(470, 520);
        QTest::newRow("tall space: width bound") << QSizeF(470, 2000) << 0.0 << QSizeF(470, 520);
        // The strip comes off the height first: 556 - 36 = 520, which again gives 470 x 520.
        QTest::newRow("reserved strip") << QSizeF(1000, 556) << 36.0 << QSizeF(470, 520);
        QTest::newRow("reserved eats all") << QSizeF(400, 100) << 100.0 << QSizeF(0, 0);
        // A strip higher than the space must give an empty box, not a negative one.
        QTest::newRow("reserved above height") << QSizeF(400, 100) << 150.0 << QSizeF(0, 0);
    }
    void boardBoxFit() {
        QFETCH(QSizeF, available);
        QFETCH(double, reserved);
        QFETCH(QSizeF, expected);
        // Compared with a small tolerance, since the scaled sides are not exact in floating point.
        const QSizeF got = fitBoardBox(available, reserved);
        QVERIFY2(qAbs(got.width() - expected.width()) < 1e-9 && qAbs(got.height() - expected.height()) < 1e-9,
                 qPrintable(QString("%1 x %2").arg(got.width()).arg(got.height())));
    }

    // The list's least height is served first, then the board up to its need, and what is left
    // goes to the list. For 600 the board gets 600 - 107 = 493; for 1400 it gets its full 973 and
    // the list 427.
    void boardColumnSplit_data() {
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("need");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("board");
        QTest::addColumn<int>("list");
        // A tall window: the board takes what it draws, the list the rest.
        QTest::newRow("tall: list takes the band") << 1400 << 973 << 107 << 973 << 427;
        // A short one: the board shrinks to keep the list's least height.
        QTest::newRow("short: list keeps its least") << 600 << 973 << 107 << 493 << 107;
        QTest::newRow("exact fit") << 1080 << 973 << 107 << 973 << 107;
        // With less room than the list's least, the list takes all 80 and the board nothing.
        // Negative room counts as none.
        QTest::newRow("room below the least") << 80 << 973 << 107 << 0 << 80;
        QTest::newRow("no room") << -5 << 973 << 107 << 0 << 0;
    }
    void boardColumnSplit() {
        QFETCH(int, room);
        QFETCH(int, need);
        QFETCH(int, least);
        QFETCH(int, board);
        QFETCH(int, list);
        QCOMPARE(splitBoardColumn(room, need, least), (BoardColumnSplit{board, list}));
    }

    void woodFrame() {
        const auto layout = woodFrameLayout({940, 520});
        QCOMPARE(layout.size, QSizeF(470, 520));
        // 470 / 9.4 = 50, so the margin is 35 and the grid 400 x 450.
        const double c = 470 / 9.4;
        QCOMPARE(layout.grid, (GridRect{0.7 * c, 0.7 * c, 8 * c, 9 * c}));
        // The lower margin equals the upper one: 35 + 450 + 35 = 520.
        QVERIFY(qAbs(layout.grid.top + layout.grid.height + 0.7 * c - 520) < 1e-9);
    }

    void squareTexts() {
        // The digit is 9 minus the row, so row 9 gives "e0" and row 0 gives "a9".
        QCOMPARE(squareText({9, 4}), QString("e0"));
        QCOMPARE(squareText({0, 0}), QString("a9"));
        QCOMPARE(cellFromSquareText("e0"), std::optional<BoardCell>(BoardCell{9, 4}));
        // The files end at i, and a text without a digit is refused as well; both give no cell.
        QCOMPARE(cellFromSquareText("j0"), std::optional<BoardCell>());
        QCOMPARE(cellFromSquareText("e"), std::optional<BoardCell>());
    }
};

// Nothing here needs a window, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(BoardGeometryTest)
#include "test_board_geometry.moc"
