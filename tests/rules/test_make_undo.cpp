/*
 * Plays moves on Position and checks what each one changes: side to move, clocks, undo and redo
 * stacks, recorded generals and turned-up pieces. Undo must then put these back. Moves are written
 * as text such as "h2e2"; the helpers turn that into squares and look the move up among the legal
 * ones before making it. The last tables cover the verdicts on check, mate, stalemate, material
 * and the fifty-move count, which partly differ between the standard and the hidden game.
 */
#include <QtTest>

#include "rules/position.h"

using namespace pelvaro;

namespace {

// Returns the generated Move and not one built by hand, so whatever the generator stored in it is
// kept. The start square is fixed by the query, so comparing the destination is enough. Malformed
// text throws from parseAlgebraicSquare; a move that is not legal gives nullopt.
std::optional<Move> find(Position& pos, const std::string& text) {
    const BoardSquare from = parseAlgebraicSquare(text.substr(0, 2));
    const BoardSquare to = parseAlgebraicSquare(text.substr(2, 2));
    for (const Move& m : pos.legalMovesFrom(from.index()))
        if (m.to == to.index()) return m;
    return std::nullopt;
}

// False means either that the move is not legal or that makeMove refused it; a test that needs to
// tell these apart must call find itself. reveal names the type a face-down mover turns into.
bool play(Position& pos, const std::string& text, std::optional<PieceType> reveal = std::nullopt) {
    const auto m = find(pos, text);
    return m && pos.makeMove(*m, reveal);
}

int sq(const char* name) { return parseAlgebraicSquare(name).index(); }

// Everything make/undo must put back, in one comparable value.
struct State {
    // Covers the board, the side to move and both clocks, and in a hidden game the identities as
    // well.
    std::string fen;
    // Position answers for the generals' squares separately from the board, so an undo could
    // restore one and not the other; the FEN alone would miss that.
    KingSquares kings;
    ChaseTracker chase;
    // The redo stack is left out on purpose: undo itself adds an entry there, so including it
    // would make a correct undo look wrong.
    std::size_t undoDepth;
    bool operator==(const State& o) const {
        return fen == o.fen && kings == o.kings && chase.attacksOnRed == o.chase.attacksOnRed &&
               chase.attacksOnBlack == o.chase.attacksOnBlack && chase.redChases == o.chase.redChases &&
               chase.blackChases == o.chase.blackChases && undoDepth == o.undoDepth;
    }
};
State stateOf(const Position& p) { return {p.toFen(), p.kingSquares(), p.status().chaseTracker, p.undoStack().size()}; }

}  // namespace

class MakeUndoTest : public QObject {
    Q_OBJECT
private slots:
    void countersAndStacks() {
        Position pos;
        // With nothing to take back, undo returns an empty result instead of throwing.
        QVERIFY(!pos.undo());
        QVERIFY(play(pos, "h2e2"));
        QCOMPARE(pos.sideToMove(), Side::black);
        QCOMPARE(pos.halfmoveClock(), 1);
        // The move number rises only after Black has moved, so it is still 1 here and becomes 2
        // after h9g7.
        QCOMPARE(pos.fullmoveNumber(), 1);
        QCOMPARE(pos.undoStack().size(), std::size_t(1));
        QCOMPARE(pos.redoStack().size(), std::size_t(0));
        QVERIFY(play(pos, "h9g7"));
        QCOMPARE(pos.halfmoveClock(), 2);
        QCOMPARE(pos.fullmoveNumber(), 2);
        QVERIFY(play(pos, "c3c4"));  // soldier resets the clock
        QCOMPARE(pos.halfmoveClock(), 0);
        QVERIFY(play(pos, "i9i8"));
        QVERIFY(play(pos, "e2e6"));  // capture resets it too
        QCOMPARE(pos.halfmoveClock(), 0);
        // Five moves were made, three by Red and two by Black, hence Black to move and move number
        // 3. The cannon stands on e6 in place of the captured soldier.
        QCOMPARE(pos.toFen(), std::string("rnbakab2/8r/1c4nc1/p1p1C1p1p/9/2P6/P3P1P1P/1C7/9/RNBAKABNR b - - 0 3"));
    }

    void undoRestoresEverything() {
        Position pos;
        // These moves build up a middle position, so the snapshot holds a non-empty undo stack and
        // displaced pieces before the capture under test.
        for (const char* m : {"h2e2", "h9g7", "b0c2", "b7e7"}) QVERIFY(play(pos, m));
        const State before = stateOf(pos);
        const auto move = find(pos, "e2e6");
        QVERIFY(move && pos.makeMove(*move));
        // Guards the test itself: if the snapshot could not see the move, the equality after undo
        // would prove nothing.
        QVERIFY(!(stateOf(pos) == before));
        // undo hands back the very move it took back, wrapped in an optional.
        QCOMPARE(pos.undo(), move);
        QVERIFY(stateOf(pos) == before);
        QCOMPARE(pos.redoStack().size(), std::size_t(1));
        // A new move ends the undone line, so its redo entry has to go.
        QVERIFY(play(pos, "a3a4"));
        QCOMPARE(pos.redoStack().size(), std::size_t(0));
    }

    void capturedGeneralComesBack() {
        Position pos;
        QVERIFY(pos.loadFen("4k4/9/9/9/9/9/9/9/4R4/3K5 w - - 0 1", true));
        // The legal moves include taking the general, which a forced position like this one makes
        // possible.
        QVERIFY(play(pos, "e1e9"));
        // The recorded square must be cleared, not left pointing at e9, where Red's chariot now
        // stands.
        QCOMPARE(pos.kingSquares()[Side::black], std::nullopt);
        QVERIFY(pos.isGameOver());  // the general of the side that moved last is still there, the other is gone
        pos.undo();
        QCOMPARE(pos.kingSquares()[Side::black], std::optional<int>(4));
        QCOMPARE(pos.board()[4]->type, PieceType::general);
    }

    // Piece types travel as int, with -1 for "none", and are turned back into optionals in the
    // test.
    void reveals_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("reveal");  // -1: none
        QTest::addColumn<int>("typeAfter");
        QTest::addColumn<int>("hiddenAfter");  // -1: none
        QTest::addColumn<int>("clockAfter");
        const QString start = kHiddenStartFen;
        const int none = -1, u = int(PieceType::unknown), n = int(PieceType::horse), r = int(PieceType::chariot),
                  p = int(PieceType::soldier);
        // b0 hides a horse in the start layout and also moves like one, so without a type from the
        // caller it turns up as itself.
        QTest::newRow("own identity") << start << "b0c2" << none << n << n << 1;
        // The type passed in replaces the stored identity as well as the visible type.
        QTest::newRow("caller's type wins") << start << "b0c2" << r << r << r << 1;
        // The clock follows what the piece turns out to be, not the square it left: a chariot from
        // a3 counts on to 1, while a soldier making the same step resets it to 0.
        QTest::newRow("soldier square as chariot") << start << "a3a4" << r << r << r << 1;
        QTest::newRow("soldier square as soldier") << start << "a3a4" << p << p << p << 0;
        // With the identity unknown there is nothing to turn up, so the piece moves but stays face
        // down, and the clock counts on.
        QTest::newRow("no identity stays down")
            << "4k4/9/9/9/9/9/U8/9/9/3K5 w - - 0 1 4k4/9/9/9/9/9/U8/9/9/3K5" << "a3a4" << none << u << u << 1;
    }
    void reveals() {
        QFETCH(QString, fen);
        QFETCH(QString, move);
        QFETCH(int, reveal);
        QFETCH(int, typeAfter);
        QFETCH(int, hiddenAfter);
        QFETCH(int, clockAfter);
        Position pos(true);
        QVERIFY(pos.loadFen(fen.toStdString()));
        const int from = sq(move.left(2).toLatin1()), to = sq(move.mid(2).toLatin1());
        // A copy, because the move empties this cell and the original is needed again after undo.
        const Piece before = *pos.board()[from];
        QVERIFY(play(pos, move.toStdString(), reveal < 0 ? std::nullopt : std::optional(PieceType(reveal))));
        const Piece& after = *pos.board()[to];
        QCOMPARE(int(after.type), typeAfter);
        QCOMPARE(after.hiddenType, hiddenAfter < 0 ? std::nullopt : std::optional(PieceType(hiddenAfter)));
        // The piece keeps its id while its type changes, so it can still be followed across the
        // reveal.
        QCOMPARE(after.idNumber, before.idNumber);
        QCOMPARE(pos.halfmoveClock(), clockAfter);
        pos.undo();
        // Compares the whole piece, so its face-down state and identity must return, not just the
        // square it stood on.
        QCOMPARE(*pos.board()[from], before);
        QVERIFY(!pos.board()[to]);
    }

    // The fifty-move count starts again only after a capture or a soldier's
    // step forward; a sideways step can be walked back, so it counts on.
    void fiftyMoveClock_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("reveal");      // -1: none
        QTest::addColumn<int>("clockAfter");  // -1: the move is refused
        // Red soldiers c3 (home side) and e6 (crossed), Black soldiers c6 (home
        // side) and e2 (crossed); Black horses on f6 and a5, a Red horse on f2.
        const QString board = "3k5/9/9/2p1Pn3/n8/9/2P6/4pN3/9/R3K4";
        // Starting at 7 keeps the outcomes apart: 0 is a reset, 8 a counted move, and 7 a refused
        // move or an undone one.
        const QString red = board + " w - - 7 20", black = board + " b - - 7 20";
        // Every piece is face up, so the hidden game's seventh field simply repeats the board.
        const QString hiddenRed = red + ' ' + board, hiddenBlack = black + ' ' + board;
        const int none = -1, refused = -1, r = int(PieceType::chariot), p = int(PieceType::soldier);
        for (bool hidden : {false, true}) {
            const QString set = hidden ? "hidden: " : "standard: ";
            const QString w = hidden ? hiddenRed : red, b = hidden ? hiddenBlack : black;
            QTest::newRow(qPrintable(set + "red forward before the river")) << hidden << w << "c3c4" << none << 0;
            QTest::newRow(qPrintable(set + "red forward after the river")) << hidden << w << "e6e7" << none << 0;
            QTest::newRow(qPrintable(set + "red sideways after the river")) << hidden << w << "e6d6" << none << 8;
            QTest::newRow(qPrintable(set + "red sideways before the river")) << hidden << w << "c3d3" << none << refused;
            // A sideways step alone would count on; here the capture on f6 is what resets the
            // clock.
            QTest::newRow(qPrintable(set + "red soldier captures sideways")) << hidden << w << "e6f6" << none << 0;
            QTest::newRow(qPrintable(set + "red chariot captures")) << hidden << w << "a0a5" << none << 0;
            QTest::newRow(qPrintable(set + "red chariot quiet")) << hidden << w << "a0a1" << none << 8;
            QTest::newRow(qPrintable(set + "black forward before the river")) << hidden << b << "c6c5" << none << 0;
            QTest::newRow(qPrintable(set + "black forward after the river")) << hidden << b << "e2e1" << none << 0;
            QTest::newRow(qPrintable(set + "black sideways after the river")) << hidden << b << "e2d2" << none << 8;
            QTest::newRow(qPrintable(set + "black sideways before the river")) << hidden << b << "c6b6" << none << refused;
            QTest::newRow(qPrintable(set + "black soldier captures sideways")) << hidden << b << "e2f2" << none << 0;
            QTest::newRow(qPrintable(set + "black horse quiet")) << hidden << b << "a5b7" << none << 8;
        }
        // Face-down pieces on the soldiers' squares step forward as soldiers.
        const QString start = QString(kHiddenStartFen).replace(" 0 1", " 7 1");
        // The same step from the same square in both rows; only the revealed type decides between
        // a reset and a count.
        QTest::newRow("hidden: turns up a soldier") << true << start << "a3a4" << p << 0;
        QTest::newRow("hidden: turns up a chariot") << true << start << "a3a4" << r << 8;
    }
    void fiftyMoveClock() {
        QFETCH(bool, hidden);
        QFETCH(QString, fen);
        QFETCH(QString, move);
        QFETCH(int, reveal);
        QFETCH(int, clockAfter);
        Position pos(hidden);
        QVERIFY(pos.loadFen(fen.toStdString()));
        QCOMPARE(pos.halfmoveClock(), 7);
        const bool played = play(pos, move.toStdString(), reveal < 0 ? std::nullopt : std::optional(PieceType(reveal)));
        QCOMPARE(played, clockAfter >= 0);
        // A refused move must leave the clock where it was.
        QCOMPARE(pos.halfmoveClock(), played ? clockAfter : 7);
        if (!played) return;
        pos.undo();
        QCOMPARE(pos.halfmoveClock(), 7);
    }

    void capturingFaceDownPiece() {
        Position pos(true);
        // A face-down piece moves by the type of its starting square, so h2 acts as a cannon and
        // jumps over the piece on h7 to reach h9.
        QVERIFY(play(pos, "h2h9"));  // face-down cannon takes the face-down horse
        QCOMPARE(pos.board()[sq("h9")]->type, PieceType::cannon);
        pos.undo();
        QCOMPARE(pos.board()[sq("h9")]->type, PieceType::unknown);
        // Undo must bring the victim back face down with its identity, not turned up by its
        // capture.
        QCOMPARE(pos.board()[sq("h9")]->hiddenType, std::optional(PieceType::horse));
        QCOMPARE(pos.board()[sq("h9")]->side, Side::black);
    }

    void refusedMovesChangeNothing() {
        Position pos;
        const std::string fen = pos.toFen();
        // The piece on h7 stands in the way and h8 is empty; a cannon may jump only to capture.
        QVERIFY(!pos.makeMoveBySquares(sq("h2"), sq("h8")));  // not a cannon move
        QVERIFY(!pos.makeMoveBySquares(sq("h7"), sq("h6")));  // Black's piece, Red to move
        QVERIFY(!pos.makeMoveBySquares(sq("e5"), sq("e4")));  // empty square
        Move empty;
        empty.from = sq("e5");
        empty.to = sq("e4");
        // A hand-made move skips the lookup in find, so makeMove itself has to notice that the
        // start square is empty.
        QVERIFY(!pos.makeMove(empty));
        Move outside;
        outside.from = 300;
        // An index outside the cell array is treated differently from an illegal move: it throws
        // instead of returning false.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, pos.makeMove(outside));
        QCOMPARE(pos.toFen(), fen);
        QVERIFY(pos.undoStack().empty());
    }

    void startCells() {
        // Arguments are row and column, not a square number, and the result carries no colour.
        // Cells that are empty at the start, or off the board such as row 10, give nullopt.
        QCOMPARE(pieceTypeOfStartCell(9, 4), std::optional(PieceType::general));
        QCOMPARE(pieceTypeOfStartCell(0, 1), std::optional(PieceType::horse));
        QCOMPARE(pieceTypeOfStartCell(7, 7), std::optional(PieceType::cannon));
        QCOMPARE(pieceTypeOfStartCell(6, 8), std::optional(PieceType::soldier));
        for (auto [r, c] : {std::pair{2, 4}, {3, 1}, {5, 0}, {10, 0}}) QCOMPARE(pieceTypeOfStartCell(r, c), std::nullopt);
    }

    void gameStatus_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("fen");
        QTest::addColumn<bool>("check");
        QTest::addColumn<bool>("mate");
        QTest::addColumn<bool>("stalemate");
        QTest::addColumn<bool>("insufficient");
        QTest::addColumn<bool>("over");
        const QString b = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";
        QTest::newRow("start red") << false << b + " w - - 0 1" << false << false << false << false << false;
        QTest::newRow("start black") << false << b + " b - - 0 1" << false << false << false << false << false;
        QTest::newRow("clock 49") << false << b + " w - - 49 30" << false << false << false << false << false;
        // The count ends the game on reaching 50, and each side's move adds one; 49 in the row
        // above is still in play.
        QTest::newRow("clock 50") << false << b + " w - - 50 30" << false << false << false << false << true;
        QTest::newRow("bare generals") << false << "3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1" << false << false << false << true << true;
        QTest::newRow("advisors elephants") << false << "3k5/4a4/4b4/9/9/9/9/4B4/4A4/5K3 w - - 0 1" << false << false
                                            << false << true << true;
        // A lone advisor cannot win a standard game, but it counts as enough material in a hidden
        // one, where it may leave the palace. An elephant is too little in both.
        QTest::newRow("advisor standard") << false << "3k5/9/9/9/9/9/9/9/4A4/5K3 w - - 0 1" << false << false << false
                                          << true << true;
        QTest::newRow("advisor hidden") << true << "3k5/9/9/9/9/9/9/9/4A4/5K3 w - - 0 1" << false << false << false
                                        << false << false;
        QTest::newRow("elephant hidden") << true << "3k5/9/9/9/9/9/9/4B4/9/5K3 w - - 0 1" << false << false << false
                                         << true << true;
        QTest::newRow("one chariot") << false << "3k5/9/9/9/9/9/9/9/r8/4K4 w - - 0 1" << false << false << false
                                     << false << false;
        // A face-down piece is weighed by its identity: a hidden chariot keeps the game going,
        // while an unknown identity in the next row adds nothing.
        QTest::newRow("face-down chariot") << true << "3k5/9/9/9/9/9/9/9/9/U3K4 w - - 0 1 3k5/9/9/9/9/9/9/9/9/R3K4"
                                           << false << false << false << false << false;
        QTest::newRow("face-down nothing") << true << "3k5/9/9/9/9/9/9/9/9/U3K4 w - - 0 1 3k5/9/9/9/9/9/9/9/9/U3K4"
                                           << false << false << false << true << true;
        // The chariot covers the whole d-file, and stepping to e9 would face Red's general on the
        // open e-file, so Black has no reply.
        QTest::newRow("checkmate") << false << "3k5/9/9/9/9/9/9/9/9/3RK4 b - - 0 1" << true << true << false << false << true;
        // Black is not in check, but the chariot holds rank 8 and e9 faces the other general.
        // Having no move ends the game here, as mate does.
        QTest::newRow("stalemate") << false << "3k5/R8/9/9/9/9/9/9/9/4K4 b - - 0 1" << false << false << true << false << true;
        // The only escape is the freed advisor's capture outside the palace:
        // mate in the standard game, a playable move in the hidden game.
        const QString escape = "5k3/9/4r4/9/9/9/2n6/3A5/3K5/8r w - - 0 1";
        // The horse on c3 checks d1, while the chariots cover d0 and e1. Only the advisor taking
        // c3 helps, and that square is outside the palace.
        QTest::newRow("advisor escape standard") << false << escape << true << true << false << false << true;
        QTest::newRow("advisor escape hidden") << true << escape << true << false << false << false << false;
        // Game over looks at the general of the side that is not to move. That side's general is
        // gone, so Black would find Red's missing only when Black moved last; with Red to move in
        // the next row the result is false.
        QTest::newRow("red general missing, black to move") << false << "3k5/9/9/9/9/4p4/4P4/9/r8/9 b - - 0 1" << false
                                                            << false << false << false << true;
        QTest::newRow("red general missing, red to move") << false << "3k5/9/9/9/9/4p4/4P4/9/r8/9 w - - 0 1" << false
                                                          << false << false << false << false;
    }
    void gameStatus() {
        QFETCH(bool, hidden);
        QFETCH(QString, fen);
        QFETCH(bool, check);
        QFETCH(bool, mate);
        QFETCH(bool, stalemate);
        QFETCH(bool, insufficient);
        QFETCH(bool, over);
        Position pos(hidden);
        // Forced, because some hidden rows have only six fields and two rows lack a general, which
        // a strict read refuses.
        QVERIFY(pos.loadFen(fen.toStdString(), true));
        QCOMPARE(pos.isInCheck(), check);
        QCOMPARE(pos.isCheckmate(), mate);
        QCOMPARE(pos.isStalemate(), stalemate);
        QCOMPARE(pos.status().isInsufficientMaterial(), insufficient);
        QCOMPARE(pos.isGameOver(), over);
        // A game is never over by mate or stalemate while a move is offered.
        if (mate || stalemate) QVERIFY(pos.legalMovesWith({}).empty());
    }
};

QTEST_GUILESS_MAIN(MakeUndoTest)
#include "test_make_undo.moc"
