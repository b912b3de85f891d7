/*
 * Pins down what the move generator returns on small positions: the exact order of whole lists,
 * node counts below the start position, checks, pins and squares off the board. Data-driven tests
 * come in pairs, where a `_data` slot fills rows and the slot of the same name runs once per row.
 * Moves are compared as coordinate text joined by spaces, so a changed order fails just as a
 * missing move does. Where standard and hidden rules part, the same FEN goes through both kinds of
 * Position.
 */
#include <QtTest>

#include "rules/position.h"

using namespace pelvaro;

namespace {

QStringList moveTexts(const std::vector<Move>& moves) {
    QStringList out;
    for (const Move& m : moves) out << QString::fromStdString(m.coordinateText());
    return out;
}

// The caller says whether advisors and elephants are freed; it does not follow from pos.isHidden()
// as it does in perft below.
std::vector<Move> allLegal(Position& pos, bool freed) {
    MoveGenOptions options;
    options.freeAdvisorsElephants = freed;
    return pos.generator().generate(pos.sideToMove(), options);
}

// Counts leaf positions by playing each move, recursing and undoing. Start at depth 1 or more, the
// only depth that stops the recursion; there the list size is the answer and nothing is played.
// From the start position depth 1 gives 44, and depth 2 adds up the 44 reply lists to 1920.
std::uint64_t perft(Position& pos, int depth) {
    MoveGenOptions options;
    options.freeAdvisorsElephants = pos.isHidden();
    const auto moves = pos.generator().generate(pos.sideToMove(), options);
    if (depth == 1) return moves.size();
    std::uint64_t n = 0;
    for (const Move& m : moves) {
        pos.makeMove(m, std::nullopt, ChaseBookkeeping::off);
        n += perft(pos, depth - 1);
        pos.undo();
    }
    return n;
}

// Moves run by origin square, top row first and a to i within a row, so Red's soldiers come before
// the cannons and the back row comes last.
const char* kRedStartOrder =
    "a3a4 c3c4 e3e4 g3g4 i3i4 b2b3 b2b4 b2b5 b2b6 b2b9 b2b1 b2a2 b2c2 b2d2 b2e2 b2f2 b2g2 h2h3 h2h4 h2h5 h2h6 "
    "h2h9 h2h1 h2g2 h2f2 h2e2 h2d2 h2c2 h2i2 a0a1 a0a2 b0a2 b0c2 c0a2 c0e2 d0e1 e0e1 f0e1 g0e2 g0i2 h0g2 h0i2 "
    "i0i1 i0i2";
const char* kBlackStartOrder =
    "a9a8 a9a7 b9a7 b9c7 c9e7 c9a7 d9e8 e9e8 f9e8 g9i7 g9e7 h9g7 h9i7 i9i8 i9i7 b7b8 b7b6 b7b5 b7b4 b7b3 b7b0 "
    "b7a7 b7c7 b7d7 b7e7 b7f7 b7g7 h7h8 h7h6 h7h5 h7h4 h7h3 h7h0 h7g7 h7f7 h7e7 h7d7 h7c7 h7i7 a6a5 c6c5 e6e5 "
    "g6g5 i6i5";

}  // namespace

class MoveGenerationTest : public QObject {
    Q_OBJECT
private slots:
    void startPositionOrder_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("captures");
        QTest::newRow("standard red") << false << "w" << kRedStartOrder << QStringList{"b2b9", "h2h9"};
        QTest::newRow("standard black") << false << "b" << kBlackStartOrder << QStringList{"b7b0", "h7h0"};
        QTest::newRow("hidden red") << true << "w" << kRedStartOrder << QStringList{"b2b9", "h2h9"};
    }
    void startPositionOrder() {
        QFETCH(bool, hidden);
        QFETCH(QString, side);
        QFETCH(QString, expected);
        QFETCH(QStringList, captures);
        Position pos(hidden);
        std::string fen = hidden ? kHiddenStartFen : kStandardStartFen;
        // Spelled out: GCC 12 sees a false overlap in `" " + text + " "` (-Wrestrict).
        const std::string turn = std::string(" ").append(side.toStdString()).append(" ");
        // The start FENs must contain " w ": otherwise find gives npos and replace throws
        // std::out_of_range.
        fen.replace(fen.find(" w "), 3, turn);
        QVERIFY(pos.loadFen(fen));
        const auto moves = allLegal(pos, hidden);
        QCOMPARE(moveTexts(moves).join(' '), expected);
        for (const Move& m : moves) {
            const bool capture = captures.contains(QString::fromStdString(m.coordinateText()));
            QCOMPARE(m.flags, capture ? Move::kCapture : Move::kQuiet);
            // Squares count 16 to a row from the top, so e9 is 0 * 16 + 4 = 4 and e0 is 9 * 16 + 4
            // = 148. In the hidden start position only the generals have a known type.
            const bool general = m.from == 148 || m.from == 4;
            QCOMPARE(m.moverType == PieceType::unknown, hidden && !general);
        }
    }

    void perftFromStart_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("depth");
        QTest::addColumn<qulonglong>("nodes");
        QTest::newRow("d1") << false << 1 << 44ull;
        QTest::newRow("d2") << false << 2 << 1920ull;
        QTest::newRow("d3") << false << 3 << 79666ull;
        QTest::newRow("d4") << false << 4 << 3290240ull;
    }
    void perftFromStart() {
        QFETCH(bool, hidden);
        QFETCH(int, depth);
        QFETCH(qulonglong, nodes);
        Position pos(hidden);
        QCOMPARE(perft(pos, depth), nodes);
        // Holds only if every makeMove in the walk was matched by an undo that restored the board,
        // the side and the counters.
        QCOMPARE(pos.toFen(), std::string(kStandardStartFen));
    }

    // Face-up advisors and elephants are freed only where the caller asks.
    void freedAdvisorsAndElephants_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QString>("hidden");
        // The standard advisor on d2 can only step to e1; freed, it has all four diagonals. It
        // also screens the d file from the general on d9, which is why e0d0 is legal in this row.
        QTest::newRow("advisor d2") << "3k5/9/9/9/9/9/9/3A5/9/4K4 w - - 0 1" << "d2e1 e0e1 e0d0 e0f0"
                                    << "d2c3 d2e1 d2c1 d2e3 e0e1 e0d0 e0f0";
        // Here the d file is empty, so e0d0 would face the general on d9 and is absent. Freed, the
        // elephant also crosses the river to a5 and e5.
        QTest::newRow("elephant c3") << "3k5/9/9/9/9/9/2B6/9/9/4K4 w - - 0 1" << "c3e1 c3a1 e0e1 e0f0"
                                     << "c3a5 c3e1 c3a1 c3e5 e0e1 e0f0";
    }
    void freedAdvisorsAndElephants() {
        QFETCH(QString, fen);
        QFETCH(QString, standard);
        QFETCH(QString, hidden);
        Position plain;
        QVERIFY(plain.loadFen(fen.toStdString(), true));
        QCOMPARE(moveTexts(plain.legalMovesFrom(-1)).size(), 0);
        QCOMPARE(moveTexts(allLegal(plain, false)).join(' '), standard);
        Position upturned(true);
        QVERIFY(upturned.loadFen(fen.toStdString(), true));
        QCOMPARE(moveTexts(allLegal(upturned, true)).join(' '), hidden);
    }

    void checks_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<bool>("standardCheck");
        QTest::addColumn<bool>("hiddenCheck");
        // The elephant on c3 reaches e1 over its eye d2. Under standard rules it gives no check
        // from this side of the river.
        QTest::newRow("elephant eye open") << "3k5/9/9/9/9/9/2b6/9/4K4/9 w - - 0 1" << false << true;
        QTest::newRow("elephant eye blocked") << "3k5/9/9/9/9/9/2b6/3P5/4K4/9 w - - 0 1" << false << false;
        QTest::newRow("advisor beside") << "3k5/9/9/9/9/9/9/3a5/4K4/9 w - - 0 1" << false << true;
        QTest::newRow("cannon over soldier") << "4k4/9/9/9/4c4/9/9/4P4/4K4/9 w - - 0 1" << true << true;
        // Going from d2 to e0 the horse's leg is d1, where the soldier stands.
        QTest::newRow("horse leg blocked") << "3k5/9/9/9/9/9/9/3n5/3P5/4K4 w - - 0 1" << false << false;
        QTest::newRow("horse leg open") << "3k5/9/9/9/9/9/9/3n5/9/4K4 w - - 0 1" << true << true;
        // Generals facing each other on an open file count as check for the side to move.
        QTest::newRow("open file") << "4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1" << true << true;
    }
    void checks() {
        QFETCH(QString, fen);
        QFETCH(bool, standardCheck);
        QFETCH(bool, hiddenCheck);
        Position plain;
        QVERIFY(plain.loadFen(fen.toStdString(), true));
        QCOMPARE(plain.isInCheck(), standardCheck);
        Position upturned(true);
        QVERIFY(upturned.loadFen(fen.toStdString(), true));
        QCOMPARE(upturned.isInCheck(), hiddenCheck);
    }

    void legalMovesUnderPinsAndChecks_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("expected");
        // The soldier is the cannon's screen: stepping forward keeps one screen.
        QTest::newRow("cannon screen") << "4k4/9/9/9/4c4/9/9/4P4/4K4/9 w - - 0 1" << "e1d1 e1f1";
        // A piece alone between the generals may only move along the file.
        QTest::newRow("shield between generals") << "4k4/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1"
                                                 << "e1e2 e1e3 e1e4 e1e5 e1e6 e1e7 e1e8 e0d0 e0f0";
        // The face-down piece on e4 has no moves here, yet it still blocks the e file, so d0e0
        // does not face the general on e9.
        QTest::newRow("face-down off start") << "4k4/9/9/9/9/4U4/9/9/9/3K5 w - - 0 1" << "d0d1 d0e0";
    }
    void legalMovesUnderPinsAndChecks() {
        QFETCH(QString, fen);
        QFETCH(QString, expected);
        Position pos;
        QVERIFY(pos.loadFen(fen.toStdString(), true));
        QStringList got = moveTexts(allLegal(pos, false));
        QCOMPARE(got.join(' '), expected);
    }

    void cannonJumpsExactlyOneScreen() {
        Position pos;
        // Red cannon a0, screen a3, Black chariot a5, Black horse a7 beyond it.
        QVERIFY(pos.loadFen("4k4/9/n8/9/r8/9/P8/9/9/C2K5 w - - 0 1", true));
        // 144 is a0, 9 * 16 + 0. Quiet moves stop at a2, below the screen, and at c0, because
        // Red's own general is on d0.
        QStringList targets = moveTexts(pos.legalMovesFrom(144));
        QCOMPARE(targets.join(' '), QString("a0a1 a0a2 a0a5 a0b0 a0c0"));
    }

    void generatorAcrossOffBoardFromSquares() {
        Position pos;
        // 9 is one column past file i in the top row, and 160 would open an eleventh row.
        for (int sq : {-1, 9, 160, 255, 1000}) QVERIFY(pos.legalMovesFrom(sq).empty());
    }
};

QTEST_GUILESS_MAIN(MoveGenerationTest)
#include "test_move_generation.moc"
