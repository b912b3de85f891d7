/*
 * Checks the layer that turns row and column calls into rule-checked moves on a Position and
 * returns a record with notation, coordinates, piece types and the FEN afterwards. A bridge owns
 * its Position, which is created as a standard or a hidden game and then loaded from a FEN.
 * Refused moves come back empty and refused loads throw, and in both cases the position must stay
 * as it was. The log capture shows which calls write messages and which stay silent.
 */
#include <QtTest>

#include "rules/engine_bridge.h"
#include "rules_log_capture.h"

using namespace pelvaro;

namespace {

const QString kStart = kStandardStartFen;
// Just the board field, so tests can add a side to move or check the defaults.
const QString kBoard = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";

// A fresh Position for each call, so no moves carry over between tests.
EngineBridge standardBridge() { return EngineBridge(std::make_unique<Position>()); }

BoardSquare at(const QString& name) { return parseAlgebraicSquare(name.toStdString()); }

}  // namespace

class EngineBridgeTest : public QObject {
    Q_OBJECT
    testsupport::RulesLogCapture log;

private slots:
    void init() { log.lines.clear(); }

    // Files are numbered from the mover's own right: h is 2 for Red, b is 2 for Black. Straight
    // moves forward or back end in the number of rows, sideways and diagonal ones in the target
    // file.
    void notation_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("reveal");  // -1: none given
        QTest::addColumn<QString>("notation");
        QTest::addColumn<int>("pieceType");
        const QString black = kBoard + " b - - 0 1";
        const QString faceDownHorse = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RUBAKABNR w - - 0 1";
        const int none = -1;
        QTest::newRow("cannon sideways") << kStart << "h2e2" << none << "C2=5" << int(PieceType::cannon);
        QTest::newRow("red horse") << kStart << "h0g2" << none << "N2+3" << int(PieceType::horse);
        QTest::newRow("black horse") << black << "b9c7" << none << "N2+3" << int(PieceType::horse);
        QTest::newRow("chariot forward") << kStart << "a0a1" << none << "R9+1" << int(PieceType::chariot);
        // The file d is 6 and e is 5 for Red. A diagonal step names the file it reaches, hence
        // A6+5 and not a row count.
        QTest::newRow("advisor diagonal") << kStart << "d0e1" << none << "A6+5" << int(PieceType::advisor);
        QTest::newRow("general forward") << kStart << "e0e1" << none << "K5+1" << int(PieceType::general);
        QTest::newRow("soldier sideways") << "3k5/9/9/9/4P4/9/9/9/9/5K3 w - - 0 1" << "e5d5" << none << "P5=6"
                                          << int(PieceType::soldier);
        QTest::newRow("black cannon backward") << black << "b7b8" << none << "C2-1" << int(PieceType::cannon);
        // A given type decides the notation: as a chariot the piece counts two rows, "8+2".
        // Without one it is read as the horse of its start square and names file c, "8+7".
        QTest::newRow("face-down revealed as chariot")
            << faceDownHorse << "b0c2" << int(PieceType::chariot) << "R?8+2" << int(PieceType::chariot);
        QTest::newRow("face-down without identity")
            << faceDownHorse << "b0c2" << none << "N?8+7" << int(PieceType::horse);
        // A hidden-game piece whose identity nobody knows is written U?, and
        // counts rows as the unknown type does.
        QTest::newRow("hidden mover without identity")
            << "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RUBAKABNR w - - 0 1 "
               "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RUBAKABNR"
            << "b0c2" << none << "U?8+2" << int(PieceType::unknown);
        // The chariot checks along the top rank, but the general can still step down to d8, so the
        // mark is "!" and not "#".
        QTest::newRow("check") << "3k5/9/9/9/9/9/9/9/9/R3K4 w - - 0 1" << "a0a9" << none << "R9+9!"
                               << int(PieceType::chariot);
        // The chariot holds the d file and Red's general on e0 bars e9, since the generals may not
        // face each other. No square is left.
        QTest::newRow("mate") << "3k5/9/9/9/9/9/9/9/9/R3K4 w - - 0 1" << "a0d0" << none << "R9=6#"
                              << int(PieceType::chariot);
    }
    void notation() {
        QFETCH(QString, fen);
        QFETCH(QString, move);
        QFETCH(int, reveal);
        QFETCH(QString, notation);
        QFETCH(int, pieceType);
        // Seven fields mean a hidden game, and the Position has to be created in that mode before
        // the FEN is loaded. Shuffling is off so that identities stay put.
        EngineBridge bridge(std::make_unique<Position>(fen.split(' ').size() == 7, false));
        bridge.loadFen(fen);
        const BoardSquare from = at(move.left(2)), to = at(move.mid(2));
        // The -1 of the data row becomes an empty optional, meaning that no type was given.
        const auto record = bridge.makeMoveDetailed(
            from.row, from.col, to.row, to.col,
            reveal < 0 ? std::nullopt : std::optional(PieceType(reveal)));
        QVERIFY(record);
        QCOMPARE(record->notation, notation);
        QCOMPARE(record->uci, move);
        QCOMPARE(int(record->pieceType), pieceType);
        // The record stores the first six fields, so the identities are cut from the bridge's FEN
        // before comparing.
        QCOMPARE(record->fenAfter, bridge.fen().section(' ', 0, 5));
    }

    void recordOfHiddenMoveAndCapture() {
        EngineBridge bridge(std::make_unique<Position>(true, false));
        const auto first = bridge.makeMoveDetailed(7, 7, 0, 7);  // h2xh9, face-down cannon takes face-down horse
        QVERIFY(first);
        QVERIFY(first->wasHidden);
        // Seven rows forward, from rank 2 to rank 9. The question mark says the piece was face
        // down.
        QCOMPARE(first->notation, QString("C?2+7"));
        QCOMPARE(first->pieceType, PieceType::cannon);
        QCOMPARE(first->revealedType, std::optional(PieceType::cannon));
        // Two fields describe the captured piece: what the board showed, and what it was
        // underneath.
        QCOMPARE(first->capturedType, std::optional(PieceType::unknown));
        QCOMPARE(first->capturedRevealedType, std::optional(PieceType::horse));
        QCOMPARE(first->fenAfter.split(' ').size(), 6);
        QCOMPARE(bridge.fen().split(' ').size(), 7);
        QCOMPARE(bridge.pieceAt(0, 7), (BridgePiece{PieceType::cannon, Side::red}));
        QVERIFY(bridge.undo());
        // Undo also turns the piece face down again. The second call finds no move left and
        // returns false.
        QCOMPARE(bridge.pieceAt(7, 7), (BridgePiece{PieceType::unknown, Side::red}));
        QVERIFY(!bridge.undo());
    }

    void loadFallbacksAndErrors() {
        EngineBridge bridge = standardBridge();
        // A lone board field is completed with Red to move and default counters, which gives the
        // start FEN.
        bridge.loadFen(kBoard);
        QCOMPARE(bridge.fen(), kStart);
        bridge.loadFen("4k4/9/9/9/9/9/9/9/9/3K5");  // Red to move is fine
        QCOMPARE(bridge.sideToMove(), Side::red);

        const QString before = bridge.fen();
        try {
            // Red has generals on e1 and d0, which breaks the rule of one a side.
            bridge.loadFen("4k4/9/9/9/9/9/9/9/4K4/3K5 w - - 0 1");
            QFAIL("no error");
        } catch (const FenLoadError& e) {
            QCOMPARE(e.toString(), QString("Exception: Failed to load FEN: Mỗi bên phải có đúng 1 quân Tướng"));
        }
        QCOMPARE(bridge.fen(), before);
        QVERIFY(log.lines.isEmpty());

        EngineBridge hidden(std::make_unique<Position>(true, false));
        try {
            hidden.loadFen(kStart);
            QFAIL("no error");
        } catch (const FenLoadError& e) {
            QCOMPARE(e.message(), QString("Failed to load FEN: FEN cờ úp phải có 7 trường"));
        }
        // The forced load takes the six fields that loadFen() has just refused for a hidden game.
        // Unlike loadFen(), it logs its attempts, with the FEN cut to 60 characters.
        hidden.loadFenForce(kStart);
        QCOMPARE(log.lines, QStringList{"[EngineBridge] loadFenForce variant[0]: result=true, fen=" + kStart.left(60) + "..."});
        log.lines.clear();
        // A bare word is no FEN, but its fallback with the default fields loads.
        hidden.loadFenForce("x");
        QCOMPARE(log.lines, (QStringList{"[EngineBridge] loadFenForce variant[0]: result=false, fen=x...",
                                     "[EngineBridge] loadFenForce variant[1]: result=true, fen=x w - - 0 1..."}));
    }

    void refusalsAndRanges() {
        EngineBridge bridge = standardBridge();
        const QString fen = bridge.fen();
        QVERIFY(!bridge.makeMoveDetailed(2, 7, 2, 4));   // Black's cannon, Red to move
        QVERIFY(!bridge.makeMoveDetailed(5, 4, 4, 4));   // empty square
        QVERIFY(!bridge.makeMoveDetailed(7, 7, 7, 16));  // would wrap into the next row
        QVERIFY(!bridge.makeMoveDetailed(-1, 0, 0, 0));
        QVERIFY(!bridge.makeMoveDetailed(7, 7, 2, 7));   // no screen to jump
        QCOMPARE(bridge.fen(), fen);
        // Columns run from 0 to 8 and rows from 0 to 9; outside them the result is empty.
        QVERIFY(!bridge.pieceAt(0, 9));
        QVERIFY(!bridge.pieceAt(16, 0));
        QVERIFY(!bridge.pieceAt(-1, 0));
        QVERIFY(bridge.legalMovesFrom(0, 16).empty());
        QVERIFY(bridge.legalMovesFrom(0, 0).empty());  // Black's chariot
        QCOMPARE(bridge.legalMovesFrom(9, 1).size(), std::size_t(2));
        // Chariots, horses and elephants give 4 a pair, advisors 2, the general 1, cannons 24 and
        // soldiers 5: 44.
        QCOMPARE(bridge.legalMoves({}).size(), std::size_t(44));
        // 96 is row 6, column 0, and 80 is row 5, column 0: the soldier move a3a4.
        QCOMPARE(bridge.legalMoves({}).front(), (BridgeMove{96, 80}));
        QVERIFY(log.lines.isEmpty());
    }

    void faceDownPieceMovesAsItsStartSquare() {
        EngineBridge bridge(std::make_unique<Position>(true, false));
        // The face-down piece on a0 is a chariot underneath but moves as one
        // from a0 anyway; the one on c3 moves as a soldier.
        std::vector<BoardSquare> expected{{8, 0}, {7, 0}};
        // The order counts too: nearest square first, a1 before a2.
        QCOMPARE(bridge.legalMovesFrom(9, 0), expected);
        expected = {{5, 2}};
        QCOMPARE(bridge.legalMovesFrom(6, 2), expected);
    }

    void chaseBreachIsOnlyARefusal() {
        EngineBridge bridge = standardBridge();
        bridge.loadFen("4k4/9/1n7/9/9/9/9/9/R8/3K5 w - - 0 1");
        // In coordinates: a1b1, b7a5, b1a1, a5b7. The cycle brings back the starting position.
        const int moves[][4] = {{8, 0, 8, 1}, {2, 1, 4, 0}, {8, 1, 8, 0}, {4, 0, 2, 1}};
        // Twelve half-moves are three rounds, in which Red attacks the horse six times. The next
        // a1b1 would be the seventh chase.
        for (int i = 0; i < 12; ++i) {
            const auto& m = moves[i % 4];
            QVERIFY(bridge.makeMoveDetailed(m[0], m[1], m[2], m[3]));
        }
        QVERIFY(!bridge.makeMoveDetailed(8, 0, 8, 1));
        // The refused square is missing from the targets as well, so both calls agree.
        for (const BoardSquare& t : bridge.legalMovesFrom(8, 0)) QVERIFY(!(t == BoardSquare{8, 1}));
        QVERIFY(log.lines.isEmpty());
        // The breach ends nothing: the same side can go on with another move.
        QVERIFY(!bridge.isInCheck());
        QVERIFY(!bridge.isGameOver());
    }
};

QTEST_GUILESS_MAIN(EngineBridgeTest)
#include "test_engine_bridge.moc"
