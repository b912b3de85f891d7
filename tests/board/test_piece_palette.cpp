/*
 * Exercises the tray from which pieces are picked: how a list of pieces becomes tiles, how taps
 * turn into a selection, how the tray is coloured, and how a dragged piece is encoded. A tap
 * reports through the callback given in the parameters, and the tests collect those reports as
 * letters to check their order. The selection lives in the palette unless the parent passes one
 * in, and both cases are covered.
 */
#include "board/piece_palette.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"

#include <QtTest>

using namespace pelvaro;

// Painting a widget needs a full QApplication, hence QTEST_MAIN at the end.
class PiecePaletteTest : public QObject {
    Q_OBJECT
private slots:
    void sixteenRedPiecesGiveSevenTiles() {
        PiecePalette palette({fullSideSet(Side::red), 64, {}});
        const auto tiles = palette.tiles();
        QCOMPARE(tiles.size(), 7);
        QCOMPARE(tiles.first().type, PieceType::general);
        QCOMPARE(tiles.last().type, PieceType::soldier);
    }

    void groupsByTypeOnly() {
        QList<BoardPiece> mixed = {{PieceType::horse, Side::black},
                                   {PieceType::horse, Side::red},
                                   {PieceType::cannon, Side::red}};
        // The two horses share one tile although their sides differ. The tile takes its side from
        // the first horse in the list, here the black one.
        PiecePalette palette({mixed, 64, {}});
        QCOMPARE(palette.tiles().size(), 2);
        QCOMPARE(palette.tiles().first().side, Side::black);
        PiecePalette empty({{}, 64, {}});
        QVERIFY(empty.tiles().isEmpty());
    }

    void threeTapsWithoutAGivenSelection() {
        QStringList got;
        PiecePalette palette({fullSideSet(Side::red), 64, [&](std::optional<BoardPiece> p) {
                                  got << (p ? pieceLetter(p->type) : QString("none"));
                              }});
        // Tile 3 is the horse. Tapping it selects, tapping again clears, and a third tap selects
        // once more, so an odd number of taps leaves it selected.
        for (int i = 0; i < 3; ++i) palette.tapTile(3);
        QCOMPARE(got, (QStringList{"n", "none", "n"}));
        QCOMPARE(palette.selectedTile(), 3);
    }

    void givenSelectionBelongsToTheParent() {
        QStringList got;
        PiecePalette::Params params{fullSideSet(Side::black), 64, [&](std::optional<BoardPiece> p) {
                                        got << (p ? pieceLetter(p->type) : QString("none"));
                                    }};
        // With a selection passed in, the palette only reports taps and leaves its own highlight
        // alone. The chariot sits at tile 4.
        params.selected = BoardPiece{PieceType::chariot, Side::black};
        PiecePalette palette(params);
        QCOMPARE(palette.selectedTile(), 4);
        palette.tapTile(4);  // matches the given selection: none
        palette.tapTile(0);
        QCOMPARE(got, (QStringList{"none", "k"}));
        QCOMPARE(palette.selectedTile(), 4);  // unchanged until the parent passes another
    }

    // The tray is painted in the theme in force: the cream card in the light
    // theme, dark wood in the dark one, with the pieces still standing out.
    void trayFollowsTheTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void trayFollowsTheTheme() {
        QFETCH(bool, dark);
        ProviderContainer scope;
        // The palette finds its theme through the default container, so this has to be set before
        // the palette is built and painted.
        setDefaultContainer(&scope);
        scope.read(themeControllerProvider)->setBrightness(dark ? Brightness::dark : Brightness::light);
        PiecePalette palette({fullSideSet(Side::red), 64, {}});
        palette.resize(palette.sizeHint());
        const QImage shot = palette.grab().toImage();
        // Cleared before the first check, because a failing check returns at once and would leave
        // the global pointer aimed at a dead local.
        setDefaultContainer(nullptr);
        // A middle tile's corner, clear of its piece and of the tray's rounded ends.
        const QRectF tile = palette.tileRect(3);
        const QColor tray = shot.pixelColor((tile.topLeft() + QPointF(2, 2)).toPoint());
        const QColor want = themeToken(dark ? Brightness::dark : Brightness::light, kAppVisualStyle, ThemeToken::pieceTray);
        QCOMPARE(tray.name(), want.name());
        if (!dark) return;
        // Lightness runs from 0 to 255, so the dark tray must stay in roughly the lowest quarter.
        QVERIFY2(tray.lightness() < 70, qPrintable(tray.name()));
        // The piece's face stands out plainly from the wood.
        const QColor piece = shot.pixelColor((tile.center() + QPointF(0, tile.height() / 4)).toPoint());
        QVERIFY2(piece.lightness() - tray.lightness() > 60, qPrintable(piece.name() + " on " + tray.name()));
    }

    void dragPayloadRoundTrip() {
        const BoardPiece piece{PieceType::elephant, Side::black};
        const auto back = decodePieceMime(encodePieceMime(piece));
        QVERIFY(back);
        QCOMPARE(back->type, piece.type);
        QCOMPARE(back->side, piece.side);
        // Text that does not decode to a piece gives an empty result: zz has no valid letter, and
        // kx has a valid one followed by an unknown side.
        QVERIFY(!decodePieceMime("zz"));
        QVERIFY(!decodePieceMime("kx"));
    }
};

QTEST_MAIN(PiecePaletteTest)
#include "test_piece_palette.moc"
