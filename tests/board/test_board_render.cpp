#include "board/board_frames.h"
#include "board/piece_texture_manager.h"
#include "board/piece_views.h"
#include "screenshots.h"

#include <QImage>
#include <QLineF>
#include <cmath>
#include <QPainter>
#include <QtTest>

using namespace pelvaro;

namespace {

const QSize kSize(705, 780);

// The drawn-piece textures of every render, so the glyphs load once.
const std::shared_ptr<PieceTextureManager>& textures() {
    static const auto manager = std::make_shared<PieceTextureManager>();
    return manager;
}

QImage renderScene(BoardScene scene, GridRect* grid = nullptr) {
    scene.art.textures = textures();
    QImage img(kSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0x18, 0x1c, 0x22));
    QPainter p(&img);
    const GridRect g = paintBoardScene(p, QRectF(QPointF(0, 0), QSizeF(kSize)), scene);
    if (grid) *grid = g;
    return img;
}

int luminance(QRgb c) { return (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100; }

QRgb pixel(const QImage& img, QPointF pt) { return img.pixel(int(pt.x()), int(pt.y())); }

// Darkest or brightest departure of the line pixels around a point from the
// texture a quarter cell away.
int lineContrast(const QImage& img, const GridRect& g, QPointF pt) {
    int best = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int on = luminance(pixel(img, pt + QPointF(dx, dy)));
                        // Off every line, the palace diagonals included.
            const int off = luminance(pixel(img, pt + QPointF(g.cellWidth() * 0.3, g.cellHeight() * 0.12)));
            best = std::max(best, std::abs(on - off));
        }
    return best;
}

}  // namespace

class BoardRenderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { textures()->loadGlyphs(); }

    // A board with little room under it (a strip of captured pieces, the
    // window's foot): its shadow fades out within that room instead of ending
    // in an edge, which reads as a pale band under the board.
    void theShadowFadesWithinTheRoomBelow_data() {
        QTest::addColumn<int>("room");
        for (const int room : {1, 6, 14}) QTest::addRow("%d px", room) << room;
    }
    void theShadowFadesWithinTheRoomBelow() {
        QFETCH(int, room);
        BoardScene scene = BoardScene::fromFen(QString::fromLatin1(kStartFen));
        scene.art.textures = textures();
        scene.roomBelow = room;
        const QRgb ground = qRgb(0xEE, 0xDE, 0xC5);
        QImage img(kSize + QSize(0, room), QImage::Format_ARGB32_Premultiplied);
        img.fill(ground);
        {
            QPainter p(&img);
            paintBoardScene(p, QRectF(QPointF(0, 0), QSizeF(kSize)), scene);
        }
        const int x = kSize.width() / 2, foot = img.height() - 1;
        QVERIFY2(std::abs(luminance(img.pixel(x, foot)) - luminance(ground)) <= 3,
                 qPrintable(QStringLiteral("the shadow runs to the foot: %1 over a ground of %2")
                                .arg(luminance(img.pixel(x, foot)))
                                .arg(luminance(ground))));
    }

    // First in this program: a skin and set never painted before. The first
    // paint prepares them on several threads; it draws what a paint after
    // the start-up's decode draws, and leaves everything ready.
    void coldFirstPaintEqualsWarmPaint() {
        const XiangqiBoardSkinV3& skin = XiangqiBoardSkinV3::byId("board12");
        const XiangqiPieceSetV3& set = XiangqiPieceSetV3::byId("piece3");
        const QSizeF space = fitBoardBox(QSizeF(kSize), 0);
        QVERIFY(!skinBoardReady(skin, space));
        BoardScene scene = BoardScene::fromFen(QString::fromLatin1(kStartFen));
        scene.skin = &skin;
        scene.pieceSet = &set;
        const QImage cold = renderScene(scene);
        QVERIFY(skinBoardReady(skin, space));
        QVERIFY(pieceImageCache().decoded({set.imagePath(false, true, "k"), set.imagePath(true, false, "u")}));
        decodeBoardArt(skin, set);
        QCOMPARE(renderScene(scene), cold);
    }

    void everySkinWithSampleSets_data() {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("set");
        // Every skin with the default set and with one more, image and drawn sets in turn.
        const QStringList others{"piece11", "code_classic", "piece1", "code_premium", "piece7", "code_obsidian"};
        int i = 0;
        for (const auto& skin : XiangqiBoardSkinV3::all())
            for (const QString& set : {QString("piece4"), others[i++ % others.size()]})
                QTest::newRow(qPrintable(skin.id + "/" + set)) << skin.id << set;
    }
    void everySkinWithSampleSets() {
        QFETCH(QString, skin);
        QFETCH(QString, set);
        BoardScene empty;
        empty.skin = &XiangqiBoardSkinV3::byId(skin);
        empty.pieceSet = &XiangqiPieceSetV3::byId(set);
        BoardScene start = BoardScene::fromFen(kStartFen);
        start.skin = empty.skin;
        start.pieceSet = empty.pieceSet;
        GridRect g;
        const QImage bare = renderScene(empty, &g);
        const QImage full = renderScene(start);
        QVERIFY(testsupport::saveScreenshotIfAsked(full, "board_renders/" + skin + "_" + set + ".png"));

        // The grid lies where the catalogue says: the empty intersections of
        // the river banks and the palace centres carry line ink.
        for (const BoardCell c : {BoardCell{4, 1}, BoardCell{5, 7}, BoardCell{1, 4}, BoardCell{8, 4}, BoardCell{4, 4}})
            QVERIFY2(lineContrast(bare, g, g.pointOf(c, false)) > 18,
                     qPrintable(QString("no line at %1").arg(squareText(c))));
        // Pieces stand on their points; empty squares are left as they were.
        int changed = 0;
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 9; ++col) {
                const QPointF pt = g.pointOf({row, col}, false);
                const bool occupied = start.at({row, col}).has_value();
                const bool differs = pixel(bare, pt) != pixel(full, pt);
                if (occupied) {
                    QVERIFY2(differs, qPrintable("no piece on " + squareText({row, col})));
                    ++changed;
                } else if (row == 4 || row == 5) {
                    QVERIFY2(!differs, qPrintable("stray paint on " + squareText({row, col})));
                }
            }
        QCOMPARE(changed, 32);
        // Outside the board box the background stays untouched.
        QCOMPARE(full.pixel(2, 2), bare.pixel(2, 2));
    }

    // The check ring and the capture marks have a piece's radius: they are seen on the piece they mark,
    // with pieces that fill their box too.
    void marksOnOccupiedSquaresShow_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<bool>("flipped");
        QTest::newRow("image set") << "piece4" << false;
        QTest::newRow("image set, flipped") << "piece11" << true;
        QTest::newRow("drawn set") << "code_classic" << false;
    }
    void marksOnOccupiedSquaresShow() {
        QFETCH(QString, set);
        QFETCH(bool, flipped);
        BoardScene plain = BoardScene::fromFen(QStringLiteral("3k5/4a4/4b4/2r1p1n2/2C1R1p2/9/9/4B4/4A4/3AK4"));
        plain.skin = &XiangqiBoardSkinV3::byId("board4");
        plain.pieceSet = &XiangqiPieceSetV3::byId(set);
        plain.flipped = flipped;
        BoardScene marked = plain;
        const BoardCell chariot{4, 4}, pawn{3, 4}, far{4, 6}, general{0, 3};
        marked.selected = chariot;
        marked.targets = {pawn, far, BoardCell{5, 4}, BoardCell{4, 5}};
        marked.checkedGeneral = general;
        marked.inCheck = true;
        GridRect g;
        const QImage before = renderScene(plain, &g);
        const QImage after = renderScene(marked);
        const double m = g.unit();
        const auto redder = [&](BoardCell cell, double radius, double angle) {
            const QPointF at = g.pointOf(cell, flipped) + radius * m * QPointF(std::cos(angle), std::sin(angle));
            const QRgb was = pixel(before, at), now = pixel(after, at);
            return (qRed(now) - qGreen(now)) - (qRed(was) - qGreen(was));
        };
        // On the check ring, and midway along the first arc of each capture mark.
        for (const double angle : {0.0, M_PI / 2, M_PI})
            QVERIFY2(redder(general, 0.46, angle) > 40, qPrintable(QString("check ring hidden at %1").arg(angle)));
        for (const BoardCell c : {pawn, far})
            QVERIFY2(redder(c, 0.44, M_PI / 16 + M_PI / 6) > 40, qPrintable("capture mark hidden on " + squareText(c)));
    }

    // A piece's score label stands clear of its glyph, on a board drawn as small as the analysis page's.
    void scoreLabelsLeaveTheGlyphClear_data() {
        QTest::addColumn<QString>("square");
        QTest::addColumn<double>("score");
        QTest::newRow("soldier, short score") << "e3" << 0.64;
        QTest::newRow("cannon, negative") << "b2" << -1.88;
        QTest::newRow("top rank, two digits") << "a9" << -12.34;
        QTest::newRow("general, mate") << "e0" << 9997.0;
    }
    void scoreLabelsLeaveTheGlyphClear() {
        QFETCH(QString, square);
        QFETCH(double, score);
        const QSize size(440, 487);
        const auto render = [&](const BoardScene& scene, GridRect* grid) {
            QImage img(size, QImage::Format_ARGB32_Premultiplied);
            img.fill(QColor(0x18, 0x1c, 0x22));
            QPainter p(&img);
            const GridRect g = paintBoardScene(p, QRectF(QPointF(0, 0), QSizeF(size)), scene);
            if (grid) *grid = g;
            return img;
        };
        BoardScene plain = BoardScene::fromFen(QString::fromLatin1(kStartFen));
        plain.art.textures = textures();
        BoardScene scored = plain;
        scored.pieceScores.insert(square, score);
        scored.bestScore = score;
        GridRect g;
        const QImage before = render(plain, &g), after = render(scored, nullptr);
        const QPointF centre = g.pointOf(*cellFromSquareText(square), false);
        const double glyph = 0.3 * g.cellWidth();
        int changed = 0, onGlyph = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y)) continue;
                ++changed;
                if (QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() < glyph) ++onGlyph;
            }
        QVERIFY2(changed > 40, "the label is drawn");
        QVERIFY2(onGlyph == 0, qPrintable(QString("%1 px of the label over the glyph of %2").arg(onGlyph).arg(square)));
    }

    void flippedBoardPutsRedOnTop() {
        BoardScene scene = BoardScene::fromFen(kStartFen);
        scene.skin = &XiangqiBoardSkinV3::byId("board7");
        scene.pieceSet = &XiangqiPieceSetV3::byId("code_modern");  // red discs, dark discs
        scene.flipped = true;
        GridRect g;
        const QImage img = renderScene(scene, &g);
        // Red general (row 9) is drawn at the top when flipped.
        const QRgb top = pixel(img, g.point(4, 0) + QPointF(-g.cellWidth() * 0.3, 0));
        const QRgb bottom = pixel(img, g.point(4, 9) + QPointF(-g.cellWidth() * 0.3, 0));
        QVERIFY2(qRed(top) > qBlue(top) + 60, qPrintable(QColor(top).name()));
        QVERIFY2(qRed(bottom) < qBlue(bottom) + 30, qPrintable(QColor(bottom).name()));
    }

    void unloadableSkinImageGetsPaintedBoard() {
        XiangqiBoardSkinV3 missing = XiangqiBoardSkinV3::byId("board3");
        missing.imagePath = "assets/images/board/does_not_exist.webp";
        BoardScene scene;
        scene.skin = &missing;
        GridRect g;
        const QImage img = renderScene(scene, &g);
        // The painted board's tan fill between the lines.
        const QColor c(pixel(img, g.point(2, 4) + QPointF(g.cellWidth() / 3, g.cellHeight() / 3)));
        QVERIFY2(qAbs(c.red() - 0xD2) < 12 && qAbs(c.green() - 0xB4) < 12 && qAbs(c.blue() - 0x8C) < 12,
                 qPrintable(c.name()));
    }
};

QTEST_MAIN(BoardRenderTest)
#include "test_board_render.moc"
