#include "board/art_cache.h"
#include "board/board_frames.h"
#include "board/piece_sets.h"
#include "board_test_scope.h"

#include <QtTest>

using namespace pelvaro;

namespace {

// 10 x 10 ARGB: 400 bytes each.
QImage tile(QRgb colour) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

}  // namespace

class ArtCacheTest : public QObject {
    Q_OBJECT
    testing::BoardTestScope scope_;

private slots:
    // Steps: "+k" inserts a 400-byte picture under k, "?k" looks k up;
    // the budget holds three.
    void leastRecentlyUsedGoFirst_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("kept");
        QTest::newRow("within the budget") << "+a +b +c" << "abc";
        QTest::newRow("the oldest goes") << "+a +b +c +d" << "bcd";
        QTest::newRow("a look-up keeps it") << "+a +b +c ?a +d" << "acd";
        QTest::newRow("a miss changes nothing") << "+a +b +c ?x +d" << "bcd";
        QTest::newRow("inserted again: counted once, newest") << "+a +b +a +c +d" << "acd";
    }
    void leastRecentlyUsedGoFirst() {
        QFETCH(QString, steps);
        QFETCH(QString, kept);
        ArtCache cache(3 * 400);
        for (const QString& step : steps.split(' ')) {
            if (step[0] == '+') cache.insert(step.mid(1), tile(qRgb(step[1].unicode(), 0, 0)));
            else (void)cache.find(step.mid(1));
        }
        QString found;
        for (const QChar key : QStringLiteral("abcdx"))
            if (cache.contains(key)) found += key;
        QCOMPARE(found, kept);
        QCOMPARE(cache.bytes(), kept.size() * 400);
        // What is kept is the picture last inserted.
        QCOMPARE(cache.find(kept.left(1))->pixel(0, 0), qRgb(kept[0].unicode(), 0, 0));
    }

    void budgetEdges() {
        ArtCache cache(1000);
        // Alone over the budget: kept rather than drawn again at every paint.
        const QImage big(100, 100, QImage::Format_ARGB32_Premultiplied);
        cache.insert("big", big);
        QVERIFY(cache.contains("big"));
        cache.insert("bigger", QImage(120, 120, QImage::Format_ARGB32_Premultiplied));
        QVERIFY(!cache.contains("big"));
        QVERIFY(cache.contains("bigger"));
        // A picture that cannot be drawn is an answer too.
        cache.insert("missing", QImage());
        const std::optional<QImage> missing = cache.find("missing");
        QVERIFY(missing && missing->isNull());
        QVERIFY(!cache.find("never"));
        // A smaller budget drops the oldest at once.
        cache.setBudget(400);
        cache.insert("a", tile(qRgb(1, 2, 3)));
        QVERIFY(!cache.contains("bigger"));
        QVERIFY(cache.bytes() <= cache.budget());
        cache.clear();
        QCOMPARE(cache.bytes(), 0);
    }

    // A board dragged through many sizes with two skins, as a resize and
    // screen after screen do: every board picture the process keeps stays
    // under the one budget, and the size shown last is ready to blit.
    void boardArtOfManySizesStaysWithinTheBudget() {
        const XiangqiBoardSkinV3& wood = XiangqiBoardSkinV3::byId("board4");
        const XiangqiBoardSkinV3& stone = XiangqiBoardSkinV3::byId("board9");
        QImage canvas(1000, 1100, QImage::Format_ARGB32_Premultiplied);
        for (int side = 300; side <= 1000; side += 35) {
            const XiangqiBoardSkinV3& skin = side % 2 ? wood : stone;
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            paintSkinBoard(p, QRectF(0, 0, side, side * 1.1), skin, boardLineStyle(PieceBoardBg::bg1), false);
            p.end();
            QVERIFY2(artCache().bytes() <= artCache().budget(),
                     qPrintable(QStringLiteral("%1 bytes at %2").arg(artCache().bytes()).arg(side)));
            QVERIFY(skinBoardReady(skin, QSizeF(side, side * 1.1)));
        }
    }

    // A board whose shadow is faded out in the room under it keeps its
    // layer once: the fade is only its foot, not a second copy.
    void aFadedBoardKeepsItsLayerOnce() {
        const XiangqiBoardSkinV3& skin = XiangqiBoardSkinV3::byId("board4");
        const QRectF space(0, 0, 520, 572);
        QImage canvas(600, 700, QImage::Format_ARGB32_Premultiplied);
        auto paintedBytes = [&](double roomBelow) {
            artCache().clear();
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            paintSkinBoard(p, space, skin, boardLineStyle(PieceBoardBg::bg1), false, roomBelow);
            p.end();
            return artCache().bytes() - artCache().find("decoded:" + layoutSkinBoard(skin, space.size()).skin->imagePath)->sizeInBytes();
        };
        const qsizetype whole = paintedBytes(-1);
        const qsizetype faded = paintedBytes(6);
        QVERIFY2(faded < whole * 5 / 4,
                 qPrintable(QStringLiteral("%1 KB kept for a faded board, %2 KB without the fade").arg(faded / 1024).arg(whole / 1024)));
        artCache().clear();
    }
};

QTEST_MAIN(ArtCacheTest)
#include "test_art_cache.moc"
