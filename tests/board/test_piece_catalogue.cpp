/*
 * Pins down the catalogue of piece sets and board skins: how many there are, how an id finds its
 * entry, and which names, image paths and display sizes an entry gives. Most tests are tables
 * whose _data slot feeds the slot of the same name one row at a time. The lookups go through
 * byId(), so a wrong fallback there would also show up in the path and size tests.
 */
#include "board/piece_sets.h"

#include <QtTest>

using namespace pelvaro;

class PieceCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void catalogueShape() {
        QCOMPARE(XiangqiPieceSetV3::all().size(), 19);
        QCOMPARE(XiangqiBoardSkinV3::all().size(), 12);
        // Sets drawn by code are counted apart from those made of image files: 7 of the 19,
        // leaving 12 with images.
        int drawn = 0;
        for (const auto& s : XiangqiPieceSetV3::all()) drawn += s.codeRendered() ? 1 : 0;
        QCOMPARE(drawn, 7);
        for (const auto& s : XiangqiBoardSkinV3::all()) QVERIFY2(s.usable(), qPrintable(s.id));
    }

    void pieceLookup_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("english");
        QTest::newRow("piece4") << "piece4" << "Terracotta";
        // Ids match whatever their case.
        QTest::newRow("upper case") << "PIECE4" << "Terracotta";
        // An empty or unlisted id does not fail; it gives the piece4 set, hence the same English
        // name as the first row.
        QTest::newRow("empty") << "" << "Terracotta";
        QTest::newRow("unknown") << "piece13" << "Terracotta";
        QTest::newRow("drawn wood") << "code_wood" << "Lacquer Wood Yuji";
        QTest::newRow("piece12") << "piece12" << "Pictographic";
    }
    void pieceLookup() {
        QFETCH(QString, id);
        QFETCH(QString, english);
        QCOMPARE(XiangqiPieceSetV3::byId(id).displayName("en"), english);
    }

    void skinLookup_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("english");
        QTest::newRow("board1") << "board1" << "Amethyst";
        // The sample skin has an id of its own but stays out of the list, so looking it up ends at
        // the fallback skin just as board99 does.
        QTest::newRow("sample board is not listed") << "sample_board" << "Celadon Jade";
        QTest::newRow("unknown") << "board99" << "Celadon Jade";
        QTest::newRow("board11") << "board11" << "Cyber Sci-Fi";
    }
    void skinLookup() {
        QFETCH(QString, id);
        QFETCH(QString, english);
        QCOMPARE(XiangqiBoardSkinV3::byId(id).displayName("en"), english);
    }

    void displayNames() {
        QCOMPARE(XiangqiBoardSkinV3::byId("board1").displayName("vi"), QString::fromUtf8("Thạch Anh Tím"));
        QCOMPARE(XiangqiPieceSetV3::byId("piece1").displayName("vi"), QString::fromUtf8("Hồng Ngọc (Ruby)"));
        // A language without a name of its own falls back to the English one.
        QCOMPARE(XiangqiPieceSetV3::byId("piece1").displayName("fr"), QString("Ruby Jade"));
        QCOMPARE(sampleBoardSkin().displayName("vi"), QString("Sample Board V3"));
        QCOMPARE(sampleBoardSkin().displayName("en"), QString("Sample Board V3"));
    }

    void paths_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<bool>("faceDown");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("path");
        const QString p4 = "assets/images/pieces/piece4/";
        // Red files carry an r in front and black ones nothing. That makes r.webp the black
        // chariot, not a red piece, while the red general is rk.webp.
        QTest::newRow("red general") << "piece4" << false << true << "k" << p4 + "rk.webp";
        QTest::newRow("black chariot") << "piece4" << false << false << "r" << p4 + "r.webp";
        // A face-down piece ignores its letter and uses u, with the same r in front for red, so
        // the file name does not give the piece away.
        QTest::newRow("red face-down") << "piece4" << true << true << "k" << p4 + "ru.webp";
        QTest::newRow("black face-down") << "piece4" << true << false << "c" << p4 + "u.webp";
        QTest::newRow("letter u is face-down") << "piece4" << false << true << "u" << p4 + "ru.webp";
        // Other letters for the same piece are brought to the one used in the file names: E
        // becomes b, h becomes n and G becomes k, in either case.
        QTest::newRow("E is elephant") << "piece4" << false << true << "E" << p4 + "rb.webp";
        QTest::newRow("h is horse") << "piece4" << false << false << "h" << p4 + "n.webp";
        QTest::newRow("G is general") << "piece4" << false << false << "G" << p4 + "k.webp";
        // Sets drawn by code have no image folder, so the path starts at the slash. The hidden
        // form keeps only the side.
        QTest::newRow("drawn face up") << "code_wood" << false << true << "k" << "/red/k.webp";
        QTest::newRow("drawn hidden") << "code_wood" << true << true << "k" << "/hidden/red.webp";
    }
    void paths() {
        QFETCH(QString, set);
        QFETCH(bool, faceDown);
        QFETCH(bool, red);
        QFETCH(QString, letter);
        QFETCH(QString, path);
        QCOMPARE(XiangqiPieceSetV3::byId(set).imagePath(faceDown, red, letter), path);
    }

    void sizes_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<double>("box");
        QTest::addColumn<QSizeF>("expected");
        // The longer side takes 95% of the box and the other follows the image's proportions: 60 *
        // 0.95 = 57, and here the height is 57 * 52 / 53.
        QTest::newRow("piece1 box 60") << "piece1" << true << "k" << 60.0 << QSizeF(57, 55.924528301886795);
        QTest::newRow("piece2 red general") << "piece2" << true << "k" << 60.0 << QSizeF(56.5, 57);
        QTest::newRow("piece2 black advisor") << "piece2" << false << "a" << 60.0 << QSizeF(57, 57);
        QTest::newRow("piece2 red advisor") << "piece2" << true << "a" << 60.0 << QSizeF(56.5, 57);
        // A box of zero must give a zero size, not a division error or a negative number.
        QTest::newRow("box 0") << "piece4" << true << "k" << 0.0 << QSizeF(0, 0);
        QTest::newRow("drawn set is t x t") << "code_classic" << true << "k" << 60.0 << QSizeF(57, 57);
    }
    void sizes() {
        QFETCH(QString, set);
        QFETCH(bool, red);
        QFETCH(QString, letter);
        QFETCH(double, box);
        QFETCH(QSizeF, expected);
        const QSizeF got = XiangqiPieceSetV3::byId(set).displaySize(false, red, letter, box);
        // The sizes come from divisions, so they are compared with a tolerance instead of exactly.
        QVERIFY2(qAbs(got.width() - expected.width()) < 1e-9 && qAbs(got.height() - expected.height()) < 1e-9,
                 qPrintable(QString("%1 x %2").arg(got.width()).arg(got.height())));
    }

    // These pixel sizes explain the piece2 rows above: the red advisor is 113 x 114, so at height
    // 57 its width is 57 * 113 / 114 = 56.5.
    void piece2PixelSizes() {
        const auto& p2 = XiangqiPieceSetV3::byId("piece2");
        QCOMPARE(p2.imageSize(false, false, "a"), QSizeF(114, 114));
        QCOMPARE(p2.imageSize(false, true, "a"), QSizeF(113, 114));
    }
};

QTEST_GUILESS_MAIN(PieceCatalogueTest)
#include "test_piece_catalogue.moc"
