/*
 * Covers the widgets and helpers that show pieces: the plain view, score labels and badge colours,
 * the flipping sprite, the count badge and the cache of scaled images. The view and the sprite
 * draw on glyphs held by the shared board scope, so the slot that needs them absent comes first.
 * Flip tests poll with time limits because the animation runs on the event loop. The cache test
 * grows the size step by step and checks the memory held along the way.
 */
#include "board/piece_texture_manager.h"
#include "board/piece_views.h"
#include "board_test_scope.h"

#include <QtTest>

using namespace pelvaro;

// Lets an optional double serve as a column type in the badge colour table.
Q_DECLARE_METATYPE(std::optional<double>)

class PieceViewsTest : public QObject {
    Q_OBJECT
    testing::BoardTestScope scope_;

private slots:
    // Runs first, before any glyph is loaded in this process.
    void pieceViewBeforeGlyphsIsAnEmptyBox() {
        // The same view object is asked again after loading, so it must look for its texture anew
        // and not hold on to the first empty answer.
        XiangqiPieceView view("k", true, 40);
        QCOMPARE(view.size(), QSize(40, 40));
        QVERIFY(!view.hasTexture());
        const QImage img = view.grab().toImage();
        QCOMPARE(img.pixelColor(20, 20).alpha(), 0);
        scope_.textures().loadGlyphs();
        QVERIFY(view.hasTexture());
        XiangqiPieceView covered("u", false, 40);  // "u" counts as face-down
        QVERIFY(covered.hasTexture());
    }

    void scoreText_data() {
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("text");
        // A mate score is 10000 less the number shown: 10000 - 9997 = 3 gives M3, and -9995 gives
        // -M5.
        QTest::newRow("mate for") << 9997.0 << "M3";
        QTest::newRow("mate against") << -9995.0 << "-M5";
        // Below 10 in size the text has two decimals, from there on one. Positive scores get a
        // plus sign, zero gets none.
        QTest::newRow("small positive") << 0.35 << "+0.35";
        QTest::newRow("large negative") << -12.34 << "-12.3";
        QTest::newRow("zero") << 0.0 << "0.00";
        // The mate range starts above 9000, so 9000 itself is printed as an ordinary score.
        QTest::newRow("9000 is not mate") << 9000.0 << "+9000.0";
        QTest::newRow("just below 10") << 9.994 << "+9.99";
    }
    void scoreText() {
        QFETCH(double, score);
        QFETCH(QString, text);
        QCOMPARE(scoreLabelText(score), text);
    }

    void badgeColour_data() {
        QTest::addColumn<std::optional<double>>("best");
        QTest::addColumn<std::optional<double>>("score");
        QTest::addColumn<QColor>("colour");
        using O = std::optional<double>;
        QTest::newRow("no score") << O(1.0) << O() << QColor(0x78716C);
        // A mate score is coloured by its sign alone, so it needs no best score to compare with.
        QTest::newRow("mate for") << O() << O(9995.0) << QColor(0x22C55E);
        QTest::newRow("mate against") << O(0.0) << O(-9995.0) << QColor(0xEF4444);
        QTest::newRow("no best") << O() << O(0.5) << QColor(0x78716C);
        // Otherwise the gap to the best score decides: 1.0 - 0.75 = 0.25 is green, 0.8 is amber
        // and 1.5 is red.
        QTest::newRow("within 0.3") << O(1.0) << O(0.75) << QColor(0x22C55E);
        QTest::newRow("within 1.0") << O(1.0) << O(0.2) << QColor(0xFBBF24);
        QTest::newRow("beyond 1.0") << O(1.0) << O(-0.5) << QColor(0xEF4444);
        // At exactly 9000 the gap of 0.5 still counts and gives amber; treated as a mate it would
        // be green.
        QTest::newRow("9000 compares with best") << O(9000.5) << O(9000.0) << QColor(0xFBBF24);
    }
    void badgeColour() {
        QFETCH(std::optional<double>, best);
        QFETCH(std::optional<double>, score);
        QFETCH(QColor, colour);
        QCOMPARE(scoreBadgeColor(best, score), colour);
    }

    void revealFlip() {
        scope_.textures().loadGlyphs();
        XiangqiPieceSpriteV3::Inputs in;
        in.letter = "r";
        // Starts the sprite hidden and turns it over at once, although the inputs describe a
        // face-up chariot.
        in.revealOnStart = true;
        in.pieceSet = &XiangqiPieceSetV3::byId("code_classic");
        XiangqiPieceSpriteV3 sprite(in);
        QCOMPARE(sprite.shownLetter(), QString("u"));
        QVERIFY(sprite.flipping());
        // The width shrinks first with the hidden face still showing. The letter changes while the
        // piece is narrow, then the width grows back to 1.0.
        QTRY_VERIFY_WITH_TIMEOUT(sprite.flipScale() < 0.6, 300);  // narrowing
        QCOMPARE(sprite.shownLetter(), QString("u"));
        QTRY_COMPARE_WITH_TIMEOUT(sprite.shownLetter(), QString("r"), 400);
        QTRY_VERIFY_WITH_TIMEOUT(!sprite.flipping(), 600);
        QCOMPARE(sprite.flipScale(), 1.0);
    }

    void inputsChangingDuringAFlip() {
        XiangqiPieceSpriteV3::Inputs in;
        in.letter = "u";
        in.faceDown = true;
        in.pieceSet = &XiangqiPieceSetV3::byId("code_classic");
        XiangqiPieceSpriteV3 sprite(in);
        QCOMPARE(sprite.shownLetter(), QString("u"));
        in.letter = "c";
        in.faceDown = false;
        sprite.setInputs(in);  // face-down to face-up: flip
        QVERIFY(sprite.flipping());
        QCOMPARE(sprite.shownLetter(), QString("u"));
        in.letter = "n";
        // The flip goes on with the newest letter: the hidden face stays until the turn, and what
        // comes up is n, not the c that started it.
        sprite.setInputs(in);  // changed again mid-flip
        QCOMPARE(sprite.shownLetter(), QString("u"));
        QTRY_COMPARE_WITH_TIMEOUT(sprite.shownLetter(), QString("n"), 400);
        // No trigger: shown at once.
        QTRY_VERIFY_WITH_TIMEOUT(!sprite.flipping(), 600);
        in.letter = "r";
        // Face up before and after, so there is nothing to turn over and the new letter appears
        // without animation.
        sprite.setInputs(in);
        QVERIFY(!sprite.flipping());
        QCOMPARE(sprite.shownLetter(), QString("r"));
    }

    void countBadge() {
        PieceCountBadge one("p", true, 1, 1.0, 1.0);
        PieceCountBadge two("p", true, 2, 1.0, 1.0);
        // The second figure makes the badge three pixels wider.
        QCOMPARE(two.sizeHint().width() - one.sizeHint().width(), 3);
        one.setCount(2);
        QVERIFY(one.popping());
        // The size changes at once with the count and does not wait for the pop animation.
        QCOMPARE(one.sizeHint(), two.sizeHint());
    }

    // A board dragged through every size from small to large, then back to one
    // size: what is held for sizes stays within the budgets, and the size shown
    // last is still drawn right.
    void sizedPieceImagesStayWithinBudget() {
        PieceImageCache cache;
        const QString path = QStringLiteral("images/pieces/piece1/a.webp");
        // Each of the 360 sizes is a new entry, so without eviction the total would keep growing.
        for (int px = 40; px < 400; ++px) {
            QVERIFY(!cache.scaled(path, QSize(px, px)).isNull());
            QVERIFY(!cache.shadow(path, QSize(px, px), 4).isNull());
            QVERIFY(cache.scaledKiB() <= PieceImageCache::kScaledBudgetKiB);
            QVERIFY(cache.shadowKiB() <= PieceImageCache::kShadowBudgetKiB);
        }
        QCOMPARE(cache.scaled(path, QSize(120, 120)).size(), QSize(120, 120));
        // A blur of 4 adds a margin of 12 on each side, giving 144 x 144.
        QCOMPARE(cache.shadow(path, QSize(120, 120), 4).size(), QSize(120 + 2 * 12, 120 + 2 * 12));

        // A size past the whole budget is kept, not redrawn at every paint.
        const QImage huge = cache.scaled(path, QSize(1400, 1400));
        // Equal data pointers mean the same pixels were handed out again. Holding on to huge keeps
        // its memory from being reused, so a fresh drawing could not match by chance.
        QCOMPARE(cache.scaled(path, QSize(1400, 1400)).constBits(), huge.constBits());

        PieceTextureManager textures;
        textures.loadGlyphs();
        BoardStyleSettings s;
        const qsizetype start = textures.pieceImage(s, "k", true, false, false, 40).sizeInBytes();
        QVERIFY(start > 0);
        for (int px = 40; px < 400; ++px) QVERIFY(!textures.pieceImage(s, "k", true, false, false, px).isNull());
        const QImage last = textures.pieceImage(s, "k", true, false, false, 399);
        // The same pointer test for the manager's sized images: the latest size must survive
        // whatever was dropped for the earlier ones.
        QCOMPARE(textures.pieceImage(s, "k", true, false, false, 399).constBits(), last.constBits());
    }
};

QTEST_MAIN(PieceViewsTest)
#include "test_piece_views.moc"
