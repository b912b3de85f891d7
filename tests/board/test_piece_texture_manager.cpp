/*
 * Tests the store that draws pieces into images from glyph files. Glyphs have to be loaded first,
 * by preload(), preloadNow() or loadGlyphs(); until then every request here comes back empty.
 * After that getTexture() returns shared 300 x 300 textures, drawing and keeping those it does not
 * have yet, while pieceImage() draws at a requested pixel size without adding to them. The drawing
 * tests sample pixels instead of comparing whole pictures, so small rendering differences do not
 * break them.
 */
#include "board/piece_texture_manager.h"

#include "core/asset_paths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;

namespace {

// The font defaults to yuji, so tests that name only a style read their glyphs from that folder.
BoardStyleSettings styled(PieceStyle style, PieceFont font = PieceFont::yuji) {
    BoardStyleSettings s;
    s.pieceStyle = style;
    s.pieceFont = font;
    return s;
}

// The preload reports through a callback, so the event loop has to run until it arrives. The wait
// gives up after five seconds.
void preloadAndWait(PieceTextureManager& m, const BoardStyleSettings& s) {
    bool done = false;
    m.preload(s, [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
}

// Pixel of the 300 x 300 texture at a piece-box point (60-unit box at offset 20, scale 3).
QColor at(const QImage& img, double x, double y) { return img.pixelColor(int((x + 20) * 3), int((y + 20) * 3)); }

// Count of pixels whose colour is close to the given one, inside the glyph square.
int glyphPixels(const QImage& img, QColor colour) {
    int n = 0;
    for (int y = 105; y < 195; ++y)
        for (int x = 105; x < 195; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 30 && qAbs(c.green() - colour.green()) < 30 &&
                qAbs(c.blue() - colour.blue()) < 30)
                ++n;
        }
    return n;
}

}  // namespace

class PieceTextureManagerTest : public QObject {
    Q_OBJECT
private slots:
    void nothingBeforePreloadThen56() {
        PieceTextureManager m;
        QVERIFY(!m.getTexture(styled(PieceStyle::classic), "k", true, false, false));
        QVERIFY(!m.getTexture(styled(PieceStyle::classic), "k", true, true, false));  // face-down too
        QCOMPARE(m.textureCount(), 0);
        preloadAndWait(m, styled(PieceStyle::wood));
        // Two fonts with 14 glyph files each. Both fonts are loaded, although the settings name
        // only one.
        QCOMPARE(m.glyphCount(), 28);
        QCOMPARE(m.textureCount(), 56);
        auto a = m.getTexture(styled(PieceStyle::wood), "k", true, false, false);
        auto b = m.getTexture(styled(PieceStyle::wood), "k", true, false, false);
        QVERIFY(a);
        // Equal pointers show that the second request was served from the store and not drawn
        // again.
        QCOMPARE(a.get(), b.get());
        QCOMPARE(a->size(), QSize(300, 300));
        QCOMPARE(m.textureCount(), 56);
        // Another style draws on demand and keeps the old ones.
        QVERIFY(m.getTexture(styled(PieceStyle::modern), "k", true, false, false));
        QCOMPARE(m.textureCount(), 57);
    }

    void lettersAndKeys() {
        PieceTextureManager m;
        m.preloadNow(styled(PieceStyle::classic));
        QCOMPARE(PieceTextureManager::glyphPath(PieceFont::yuji, "b", true), QString("assets/images/yuji/E.svg"));
        QCOMPARE(PieceTextureManager::glyphPath(PieceFont::wenkai, "b", false), QString("assets/images/wenkai/eb.svg"));
        QCOMPARE(PieceTextureManager::glyphPath(PieceFont::yuji, "e", false), QString("assets/images/yuji/eb.svg"));
        // The preload has already drawn one of the two elephant letters, so asking for both adds a
        // single texture.
        const int before = m.textureCount();
        auto b = m.getTexture(styled(PieceStyle::classic), "b", true, false, false);
        auto e = m.getTexture(styled(PieceStyle::classic), "e", true, false, false);
        QVERIFY(b && e);
        QVERIFY(b.get() != e.get());  // same glyph file, different key
        QCOMPARE(m.textureCount(), before + 1);
        // Different objects with the same pixels: the key keeps the letter as given, while the
        // glyph file is chosen by the piece it stands for.
        QCOMPARE(*b, *e);
        // A face-up letter without a glyph file: nothing.
        QVERIFY(!m.getTexture(styled(PieceStyle::classic), "u", true, false, false));
        // Face-down needs no glyph, so even a letter without a file gets a texture.
        QVERIFY(m.getTexture(styled(PieceStyle::classic), "u", true, true, false));
    }

    // Colours to expect per style. The style travels as an int and is cast back in the test.
    void drawing_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QColor>("body");   // disc colour near the rim, inside the ring
        QTest::addColumn<QColor>("glyph");
        QTest::newRow("modern red") << int(PieceStyle::modern) << true << QColor("#B91C1C") << QColor("#FFFFFF");
        QTest::newRow("modern black") << int(PieceStyle::modern) << false << QColor("#1F2937") << QColor("#FFFFFF");
        QTest::newRow("classic black") << int(PieceStyle::classic) << false << QColor("#FDF2E9") << QColor("#101111");
        QTest::newRow("wood red") << int(PieceStyle::wood) << true << QColor("#F3D2AE") << QColor("#990000");
        // An invalid body colour switches off the disc check for this style, leaving only the
        // glyph to compare.
        QTest::newRow("premium red") << int(PieceStyle::premium) << true << QColor() << QColor("#F96666");
        QTest::newRow("obsidian black") << int(PieceStyle::obsidian) << false << QColor() << QColor("#E7E0D4");
    }
    void drawing() {
        QFETCH(int, style);
        QFETCH(bool, red);
        QFETCH(QColor, body);
        QFETCH(QColor, glyph);
        PieceTextureManager m;
        // Only glyphs are loaded, so both textures below are drawn on demand.
        m.loadGlyphs();
        auto face = m.getTexture(styled(PieceStyle(style)), "k", red, false, false);
        auto down = m.getTexture(styled(PieceStyle(style)), "k", red, true, false);
        QVERIFY(face && down);
        if (body.isValid()) {
            // The point is 20.5 units above the centre of the 60-unit box. In the texture that is
            // column 150, row (9.5 + 20) * 3 = 88.
            const QColor c = at(*face, 30, 30 - 20.5);  // between the gloss and the ring
            QVERIFY2(qAbs(c.red() - body.red()) < 40 && qAbs(c.blue() - body.blue()) < 40,
                     qPrintable(c.name()));
        }
        // The square holds 8100 pixels, so 300 is a low bar that a thin glyph still clears but an
        // empty disc does not.
        QVERIFY2(glyphPixels(*face, glyph) > 300, qPrintable(QString::number(glyphPixels(*face, glyph))));
        // Face-down pieces carry no glyph.
        QVERIFY(glyphPixels(*down, glyph) < glyphPixels(*face, glyph) / 10);
        // Outside the disc and its shadow the texture is transparent.
        QCOMPARE(face->pixelColor(2, 2).alpha(), 0);
    }

    void highlightAddsOnlyTheGlow() {
        PieceTextureManager m;
        m.loadGlyphs();
        auto plain = m.getTexture(styled(PieceStyle::classic), "r", false, false, false);
        auto lit = m.getTexture(styled(PieceStyle::classic), "r", false, false, true);
        // Amber around the disc, same centre.
        const QColor glow = at(*lit, 30, 30 - 30);
        QVERIFY(glow.alpha() > 0 && glow.red() > glow.blue());
        // The margin of 20 is needed because the ordinary shadow may leave some alpha at this
        // point too.
        QVERIFY(at(*plain, 30, 0).alpha() + 20 < glow.alpha());
        QCOMPARE(at(*lit, 30, 30), at(*plain, 30, 30));
    }

    // Boards draw pieces straight at their pixel size; that must look like the
    // texture cut to the box and scaled, and follow the same availability.
    void sizedImageMatchesTheTexture_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("faceDown");
        QTest::newRow("premium") << int(PieceStyle::premium) << false;
        QTest::newRow("lacquer") << int(PieceStyle::lacquer) << false;
        QTest::newRow("wood face-down") << int(PieceStyle::wood) << true;
    }
    void sizedImageMatchesTheTexture() {
        QFETCH(int, style);
        QFETCH(bool, faceDown);
        const auto s = styled(PieceStyle(style));
        PieceTextureManager m;
        // An empty answer given before loading must not be remembered, since the same request has
        // to succeed after loadGlyphs().
        QVERIFY(m.pieceImage(s, "k", true, faceDown, false, 60).isNull());
        m.loadGlyphs();
        const QImage sized = m.pieceImage(s, "k", true, faceDown, false, 60);
        QCOMPARE(sized.size(), QSize(60, 60));
        // Images drawn to size do not enter the texture store.
        QCOMPARE(m.textureCount(), 0);
        QVERIFY(m.pieceImage(s, "u", true, false, false, 60).isNull());
        // The texture's box (60..240) scaled to 60 px.
        const QImage cut = m.getTexture(s, "k", true, faceDown, false)
                               ->copy(60, 60, 180, 180)
                               .scaled(60, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double diff = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                const QColor a = sized.pixelColor(x, y), b = cut.pixelColor(x, y);
                diff += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) +
                        qAbs(a.alpha() - b.alpha());
            }
        // Mean difference per channel: 3600 pixels times four channels. Below 4 of 255 allows for
        // smoothing in the scaled copy but not for a shifted or missing glyph.
        diff /= 60 * 60 * 4;
        QVERIFY2(diff < 4, qPrintable(QString::number(diff)));
    }

    void missingGlyphIsRetriedOnNextPreload() {
        QTemporaryDir dir;
        // This folder stands in for the assets folder, so the paths beneath it begin at images. It
        // is declared before the manager and therefore outlives it.
        const QString root = dir.path();
        QDir().mkpath(root + "/images/yuji");
        QDir().mkpath(root + "/images/wenkai");
        for (const QString font : {"yuji", "wenkai"})
            for (const QString g : {"K", "A", "E", "N", "R", "C", "P", "kb", "ab", "eb", "nb", "rb", "cb", "pb"}) {
                if (font == "yuji" && g == "K") continue;  // the red general is missing at first
                QVERIFY(QFile::copy(assetPath("images/" + font + "/" + g + ".svg"),
                                    root + "/images/" + font + "/" + g + ".svg"));
            }
        PieceTextureManager m;
        m.setAssetRoot(root);
        // Has to be registered before the preload that logs it. Qt Test also fails the test if the
        // message never comes, so this checks the warning as well.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\\[PieceTextureManager\\] CRITICAL ERROR loading vector "
                                                "assets/images/yuji/K.svg: "));
        preloadAndWait(m, styled(PieceStyle::classic));
        // One of 28 is absent. Only the red general seen face up is affected; its face-down form
        // and the black general still draw.
        QCOMPARE(m.glyphCount(), 27);
        QVERIFY(!m.getTexture(styled(PieceStyle::classic), "k", true, false, false));
        QVERIFY(m.getTexture(styled(PieceStyle::classic), "k", true, true, false));
        QVERIFY(m.getTexture(styled(PieceStyle::classic), "k", false, false, false));
        QVERIFY(QFile::copy(assetPath("images/yuji/K.svg"), root + "/images/yuji/K.svg"));
        // A second preload picks up the file that has appeared meanwhile, so neither the failed
        // load nor the empty texture may have been kept.
        preloadAndWait(m, styled(PieceStyle::classic));
        QCOMPARE(m.glyphCount(), 28);
        QVERIFY(m.getTexture(styled(PieceStyle::classic), "k", true, false, false));
    }
};

QTEST_MAIN(PieceTextureManagerTest)
#include "test_piece_texture_manager.moc"
