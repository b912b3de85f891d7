#include "board/piece_palette.h"

#include <QtTest>

using namespace pelvaro;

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
        for (int i = 0; i < 3; ++i) palette.tapTile(3);
        QCOMPARE(got, (QStringList{"n", "none", "n"}));
        QCOMPARE(palette.selectedTile(), 3);
    }

    void givenSelectionBelongsToTheParent() {
        QStringList got;
        PiecePalette::Params params{fullSideSet(Side::black), 64, [&](std::optional<BoardPiece> p) {
                                        got << (p ? pieceLetter(p->type) : QString("none"));
                                    }};
        params.selected = BoardPiece{PieceType::chariot, Side::black};
        PiecePalette palette(params);
        QCOMPARE(palette.selectedTile(), 4);
        palette.tapTile(4);  // matches the given selection: none
        palette.tapTile(0);
        QCOMPARE(got, (QStringList{"none", "k"}));
        QCOMPARE(palette.selectedTile(), 4);  // unchanged until the parent passes another
    }

    void dragPayloadRoundTrip() {
        const BoardPiece piece{PieceType::elephant, Side::black};
        const auto back = decodePieceMime(encodePieceMime(piece));
        QVERIFY(back);
        QCOMPARE(back->type, piece.type);
        QCOMPARE(back->side, piece.side);
        QVERIFY(!decodePieceMime("zz"));
        QVERIFY(!decodePieceMime("kx"));
    }
};

QTEST_MAIN(PiecePaletteTest)
#include "test_piece_palette.moc"
