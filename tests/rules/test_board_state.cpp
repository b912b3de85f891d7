/*
 * Checks a Xiangqi board model that keeps its own pieces, move history, highlights and arrows on
 * top of a rules bridge. Moves go through the bridge and come back as history records, while
 * loading, editing and undo show where the two layers can differ. Hidden games add face-down
 * pieces, whose identities the bridge holds and the board reports as unknown. Several tests also
 * compare exact log lines, which the shared capture collects.
 */
#include <QtTest>

#include "rules/board_state.h"
#include "rules_log_capture.h"

using namespace pelvaro;

namespace {

BoardSquare sq(const char* name) { return parseAlgebraicSquare(name); }

// Entries without a piece are skipped. In a hidden game a face-down piece counts as unknown,
// whatever its identity.
int countType(const BoardState& b, PieceType t) {
    int n = 0;
    for (const auto& [square, piece] : b.pieceEntries())
        if (piece && piece->type == t) ++n;
    return n;
}

// Pieces, face-down identities and side, as the bridge holds them.
QString rulesView(const BoardState& b) {
    // The first board field shows the visible layout and the second adds the identities, so two
    // equal strings mean the same game underneath as well as on the surface.
    const Position& p = b.bridge().position();
    return QString::fromStdString(p.boardField(false) + " " + p.boardField(true) + " " + sideLetter(p.sideToMove()));
}

// The letter and number pairs count the face-down pieces by type: five pairs of 2 and one of 5
// make 15 a side, 30 together. The two generals stand face up and are left out.
const char* kHiddenStartPerspective =
    "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2r2N2n2B2b2A2a2C2c2P5p5 - 0 1";

}  // namespace

class BoardStateTest : public QObject {
    Q_OBJECT
    testsupport::RulesLogCapture log;

private slots:
    // Qt Test calls this before each test function and each data row, so first() and last() see
    // just the messages of the running case.
    void init() { log.lines.clear(); }

    void newBoards() {
        BoardState standard;
        QCOMPARE(standard.pieceEntries().size(), std::size_t(32));
        QVERIFY(standard.isRedToMove());
        QCOMPARE(standard.historyIndex(), -1);
        // The whole text is compared, so a change of wording or of field order in the log fails
        // here.
        QCOMPARE(log.lines.last(), QString("[BoardState] _syncFromEngine: enginePieceCount=32, unknownTypes=0, "
                                       "_pieces.length=32, isHiddenMode=false, engineIsHidden=false"));
        QCOMPARE(standard.fen(), QString(kStandardStartFen));
        QCOMPARE(standard.perspectiveFen(Side::red), standard.fen());
        // Images by type and side: tests/board/test_piece_assets.
        QCOMPARE(standard.pieceAt(sq("c0")), std::optional(BoardPiece{PieceType::elephant, Side::red}));
        QCOMPARE(standard.pieceAt(sq("c9")), std::optional(BoardPiece{PieceType::elephant, Side::black}));

        // The second argument turns shuffling off, which keeps the identities on their standard
        // squares and lets the FEN be compared with a constant.
        BoardState hidden(true, false);
        QVERIFY(hidden.shuffle() == false);
        QCOMPARE(countType(hidden, PieceType::unknown), 30);
        QCOMPARE(hidden.pieceAt(sq("a0")), std::optional(BoardPiece{PieceType::unknown, Side::red}));
        QCOMPARE(hidden.pieceAt(sq("a9")), std::optional(BoardPiece{PieceType::unknown, Side::black}));
        QVERIFY(log.lines.last().contains("unknownTypes=30"));
        // Nothing has been captured yet, so both sides know the same and get the same text.
        QCOMPARE(hidden.perspectiveFen(Side::red), QString(kHiddenStartPerspective));
        QCOMPARE(hidden.perspectiveFen(Side::black), QString(kHiddenStartPerspective));
        // The seventh field carries the identities the bridge holds.
        QCOMPARE(hidden.fen(), QString(kHiddenStartFen));
        // With the second argument left out, a hidden board shuffles.
        QVERIFY(BoardState(true).shuffle());
    }

    // Undo steps the index back and keeps the later records; the next move cuts them off before
    // adding its own.
    void historyAndUndo() {
        BoardState b;
        QVERIFY(!b.tryMoveWithRules(sq("e5"), sq("e4")));  // empty
        QVERIFY(!b.tryMoveWithRules(sq("h7"), sq("e7")));  // Black's piece
        // Squares are numbered 16 x row + column, so column 16 of row 0 would become 16, the first
        // square of row 1. The range has to be checked on row and column.
        QVERIFY(!b.tryMoveWithRules(sq("h2"), {0, 16}));  // off the board
        QVERIFY(!b.undo());
        QVERIFY(b.history().isEmpty() && !b.lastMove() && !b.highlightFrom());

        QVERIFY(b.tryMoveWithRules(sq("h2"), sq("e2")));
        QVERIFY(b.tryMoveWithRules(sq("h9"), sq("g7")));
        QVERIFY(b.tryMoveWithRules(sq("h0"), sq("g2")));
        QCOMPARE(b.lastMove()->notation, QString("N2+3"));
        QVERIFY(b.undo());
        QVERIFY(b.undo());
        // Three records stay although two moves were taken back; index 0 points at h2e2.
        QCOMPARE(b.history().size(), 3);
        QCOMPARE(b.historyIndex(), 0);
        QCOMPARE(b.lastMove()->uci, QString("h2e2"));
        QCOMPARE(b.highlightFrom(), std::optional(sq("h2")));
        QVERIFY(b.tryMoveWithRules(sq("b9"), sq("c7")));
        // Playing from index 0 drops records 1 and 2 and appends the new one: size 2, index 1.
        QCOMPARE(b.history().size(), 2);
        QCOMPARE(b.historyIndex(), 1);

        QVERIFY(b.undo());
        QVERIFY(b.undo());
        QCOMPARE(b.historyIndex(), -1);
        QVERIFY(!b.lastMove() && !b.highlightFrom() && !b.highlightTo());
        QCOMPARE(b.history().size(), 2);
        QVERIFY(b.tryMoveWithRules(sq("c3"), sq("c4")));
        // From index -1 both old records go, which leaves the new move alone.
        QCOMPARE(b.history().size(), 1);

        // Clearing empties the list but not the undo stack of the bridge. The undo therefore
        // succeeds, and the index stays at -1 instead of falling below it.
        b.clearHistory();
        QVERIFY(b.undo());  // the bridge still holds the move
        QCOMPARE(b.historyIndex(), -1);
        QVERIFY(!b.highlightFrom());
        QCOMPARE(b.fen(), QString(kStandardStartFen));
    }

    void loadKeepsHistoryAndReportsErrors() {
        BoardState b;
        QVERIFY(b.tryMoveWithRules(sq("h2"), sq("e2")));
        b.loadFromFen("4k4/9/9/9/9/9/9/9/9/3K5 w - - 0 1");
        // The record and its index survive the load, yet lastMove() is empty: it does not simply
        // return the record at the index.
        QCOMPARE(b.history().size(), 1);
        QCOMPARE(b.historyIndex(), 0);
        QVERIFY(!b.lastMove() && !b.highlightFrom());
        QCOMPARE(b.pieceEntries().size(), std::size_t(2));
        QCOMPARE(log.lines.last(), QString("[BoardState] loadFromFen: after sync, _pieces.length=2"));

        log.lines.clear();
        // Both generals stand on the open e file, facing each other, so the position is refused
        // with an exception.
        QVERIFY_THROWS_EXCEPTION(FenLoadError, b.loadFromFen("4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1"));
        QVERIFY(log.lines.first().startsWith("[BoardState] loadFromFen CALLED: forceLoad=false, fen=4k4/9/9/9/9/9/9/9/9/"
                                         "4K4 w - - 0 1..., engineHash="));
        QCOMPARE(log.lines.last(), QString("[BoardState] loadFromFen: EXCEPTION: Exception: Failed to load FEN: "
                                       "Lỗi lộ mặt tướng: Hai tướng không được nhìn mặt nhau"));
        // The failed load left the earlier two-piece position in place, and the game goes on from
        // it. The new move joins the kept record, which makes two.
        QCOMPARE(b.pieceEntries().size(), std::size_t(2));
        QVERIFY(b.tryMoveWithRules(sq("d0"), sq("d1")));
        QCOMPARE(b.history().size(), 2);
    }

    void targetCache() {
        BoardState b;
        // A piece of the side not to move is answered before the cache is filled, so targetsFen()
        // stays empty.
        QVERIFY(b.legalTargetsFor(sq("h7")).isEmpty());  // Black's piece
        QVERIFY(b.targetsFen().isEmpty());                // the cache was not built
        const TargetSet cannon = b.legalTargetsFor(sq("h2"));
        // Up the file h3 to h6 and the capture on h9 over h7 make 5, h1 adds 1, g2 to c2 add 5 and
        // i2 adds 1: 12 targets.
        QCOMPARE(cannon.size(), 12);
        QCOMPARE(cannon.first(), sq("h3"));
        QCOMPARE(b.targetsFen(), b.bridge().fen());
        QCOMPARE(b.legalTargetsFor(sq("h2")), cannon);

        // A change made on the bridge directly is noticed by the FEN check.
        QVERIFY(b.bridge().makeMoveDetailed(7, 7, 7, 4));
        // Black's reply gives the turn back to Red, without which the Red squares asked for below
        // would have no targets.
        QVERIFY(b.bridge().makeMoveDetailed(0, 7, 2, 6));
        QCOMPARE(b.legalTargetsFor(sq("h0")), (TargetSet{sq("g2"), sq("i2")}));
        QCOMPARE(b.targetsFen(), b.bridge().fen());
        QVERIFY(b.legalTargetsFor(sq("h2")).isEmpty());  // the cannon has gone to e2
    }

    void arrowsAndEditing() {
        BoardState b;
        b.addArrow(sq("h2"), sq("e2"), 0xFF4CAF50);
        // A reset leaves the arrows alone; setArrows() with an empty list removes them.
        b.reset();
        QCOMPARE(b.arrows().size(), 1);
        QVERIFY(!b.addArrow(sq("h2"), {3, 9}, 0xFFE53935));
        // One square off the board refuses the whole list, and the arrow set before stays.
        QVERIFY(!b.setArrows({{sq("a0"), {-1, 0}, 0}}));
        QCOMPARE(b.arrows().size(), 1);
        QVERIFY(b.setArrows({}));
        QVERIFY(b.arrows().isEmpty());
        // A bad second square refuses the pair, so the valid first one is not set either. A
        // missing second square is allowed.
        QVERIFY(!b.setHighlight(sq("a0"), BoardSquare{0, 12}));
        QVERIFY(!b.highlightFrom());
        QVERIFY(b.setHighlight(sq("a0"), std::nullopt));
        QCOMPARE(b.highlightFrom(), std::optional(sq("a0")));

        const QString bridgeFen = b.bridge().fen();
        // Without the third argument an edit changes the board's own pieces and its FEN, but not
        // the bridge.
        QVERIFY(b.setPieceAt(sq("e5"), BoardPiece{PieceType::chariot, Side::red}));
        QVERIFY(!b.setPieceAt({0, 9}, BoardPiece{PieceType::chariot, Side::red}));
        QVERIFY(!b.setPieceAt({10, 0}, std::nullopt));
        QCOMPARE(b.fen(), QString("rnbakabnr/9/1c5c1/p1p1p1p1p/4R4/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"));
        QCOMPARE(b.bridge().fen(), bridgeFen);
        // Passing true hands the edited board to the bridge, including the chariot placed on e5
        // earlier.
        QVERIFY(b.setPieceAt(sq("a0"), std::nullopt, true));
        QCOMPARE(b.bridge().fen(), QString("rnbakabnr/9/1c5c1/p1p1p1p1p/4R4/9/P1P1P1P1P/1C5C1/9/1NBAKABNR w - - 0 1"));
    }

    // A hidden game written with fen() and read back keeps every identity.
    void hiddenGameSurvivesReload_data() {
        QTest::addColumn<bool>("dealt");
        QTest::newRow("standard layout") << false;
        QTest::newRow("dealt layout") << true;
    }
    void hiddenGameSurvivesReload() {
        QFETCH(bool, dealt);
        BoardState b(true, dealt);
        // A fixed seed repeats the same choices for the same move lists. The unsigned product
        // wraps by definition, and the shift drops the low bits, which repeat quickly in such a
        // generator.
        std::uint32_t seed = 12345;
        for (int i = 0; i < 10; ++i) {
            const auto moves = b.bridge().legalMoves({});
            QVERIFY(!moves.empty());
            seed = seed * 1103515245u + 12345u;
            const BridgeMove m = moves[(seed >> 8) % moves.size()];
            // Turns a bridge index back into row and column: 119 / 16 = 7 and 119 % 16 = 7, the
            // square h2.
            QVERIFY(b.tryMoveWithRules({m.from / 16, m.from % 16}, {m.to / 16, m.to % 16}));
        }
        const QString fen = b.fen();
        // Shuffling is off here, since it would deal new identities on loading and the comparison
        // would fail.
        BoardState copy(true, false);
        copy.loadFromFen(fen);
        QCOMPARE(rulesView(copy), rulesView(b));
        QCOMPARE(copy.fen(), fen);

        // With shuffle on, only the still face-down pieces trade identities.
        BoardState shuffled(true, true);
        shuffled.loadFromFen(fen);
        QCOMPARE(QString::fromStdString(shuffled.bridge().position().boardField(false)),
                 QString::fromStdString(b.bridge().position().boardField(false)));
    }

    void perspectiveCounts() {
        BoardState b(true, false);
        // Red's face-down cannon takes Black's face-down horse on h9 and is revealed.
        QVERIFY(b.tryMoveWithRules(sq("h2"), sq("h9")));
        // Red knows what it took: n falls to 1 and the field after the counts reads n1. Black sees
        // a face-down piece gone without learning its type, so n stays 2 and that field is a dash.
        // C is 1 for both, as the cannon is revealed.
        QCOMPARE(b.perspectiveFen(Side::red),
                 QString("xxxxkxxCx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X7/9/XXXXKXXXX b R2r2N2n1B2b2A2a2C1c2P5p5 n1 0 1"));
        QCOMPARE(b.perspectiveFen(Side::black),
                 QString("xxxxkxxCx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X7/9/XXXXKXXXX b R2r2N2n2B2b2A2a2C1c2P5p5 - 0 1"));
        // A capture taken back still counts until the next move drops it.
        QVERIFY(b.undo());
        QVERIFY(b.perspectiveFen(Side::red).contains(" n1 "));
        QVERIFY(b.tryMoveWithRules(sq("a3"), sq("a4")));
        QVERIFY(b.perspectiveFen(Side::red).contains(" - "));
    }

    // A move text goes through the rules; every refusal leaves the board as it was.
    void uciMoveTexts_data() {
        // Each row gives a position, a text and whether the move is made.
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("made");
        const QString start = kStandardStartFen;
        const QString blackToMove = QString(kStandardStartFen).replace(" w ", " b ");
        QTest::newRow("cannon to the centre") << start << "h2e2" << true;
        QTest::newRow("characters after the fourth are ignored") << start << "h2e2 ponder h9g7" << true;
        QTest::newRow("upper-case file letters parse") << start << "H2E2" << true;
        QTest::newRow("two characters") << start << "h2" << false;
        QTest::newRow("empty") << start << "" << false;
        QTest::newRow("file beyond i") << start << "j2e2" << false;
        QTest::newRow("rank that is no digit") << start << "h2ex" << false;
        QTest::newRow("Black to move") << blackToMove << "h2e2" << false;
        QTest::newRow("illegal for the piece") << start << "b0b2" << false;
        QTest::newRow("empty square") << start << "e5e4" << false;
    }
    void uciMoveTexts() {
        QFETCH(QString, fen);
        QFETCH(QString, text);
        QFETCH(bool, made);
        BoardState board;
        board.loadFromFen(fen);
        const QString before = board.fen();
        const qsizetype history = board.history().size();
        QCOMPARE(applyUciMove(board, text), made);
        if (made) {
            // The record holds the first four characters in lower case, so "H2E2" is stored as
            // h2e2.
            QCOMPARE(board.lastMove()->uci, text.left(4).toLower());
            QCOMPARE(board.history().size(), history + 1);
        } else {
            QCOMPARE(board.fen(), before);
            QCOMPARE(board.history().size(), history);
            QVERIFY(!board.lastMove());
        }
    }
};

QTEST_GUILESS_MAIN(BoardStateTest)
#include "test_board_state.moc"
