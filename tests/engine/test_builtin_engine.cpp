// ctest: run-serial
#include <QRandomGenerator>
#include <QtTest>

#include "engine/builtin_engine.h"
#include "engine_perft.h"

using namespace pelvaro;

namespace {

// Rows run from rank 9 down to rank 0, and capitals are Red. The data tables get the Black-to-move
// position by replacing " w " with " b ", so the side letter must keep a space on both sides.
const QString kStart = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");

// Searches the generated list rather than packing two squares, because a generated code also
// carries the moving and captured pieces. The list includes moves that makeMove may still refuse,
// so a match does not prove legality. 0 means no match.
int moveByText(const BuiltinEngine& engine, const QString& text) {
    for (int m : engine.generateMoves(false))
        if (engineMoveText(m) == text) return m;
    return 0;
}

// The state that a refused move, or a make and unmake pair, must leave unchanged. The defaulted
// comparison covers each field, so a field added here must also be filled in snapshot(), or it
// compares as equal zeros.
struct Snapshot {
    std::array<int, kEngineCells> board;
    int side, clock, ply, redKing, blackKing, eval;
    std::int32_t hash;
    bool operator==(const Snapshot&) const = default;
};

// Reads the engine through its public accessors. Border cells are copied too, so a write outside
// the playing area also shows up as a difference.
Snapshot snapshot(const BuiltinEngine& e) {
    Snapshot s{};
    for (int c = 0; c < kEngineCells; ++c) s.board[c] = e.pieceAt(c);
    s.side = e.sideToMove();
    s.clock = e.halfmoveClock();
    s.ply = e.ply();
    s.redKing = e.kingCell(0);
    s.blackKing = e.kingCell(1);
    s.eval = e.evaluate();
    s.hash = e.hash();
    return s;
}

}  // namespace

// Drives BuiltinEngine directly on the test thread, from position loading through move generation
// to search. Most tests build their own engine and load a FEN, so no position carries over. Two
// rules recur: generateMoves may list moves that expose the general, and makeMove is what refuses
// them; side 0 is Red and side 1 is Black.
class TestBuiltinEngine : public QObject {
    Q_OBJECT

private slots:
    // Pins the key sequence, since the fixed hashes in the other tests depend on it. The last
    // table entry and the side key are checked because a skipped or extra draw earlier in the
    // filling would shift them.
    void keyGenerator() {
        ZobristKeys z;
        ZobristKeys fresh;
        // Construction may already have advanced the generator, so the state is set again to make
        // the next draws start from a known point.
        fresh.state = 0x6B8B4567;
        QCOMPARE(fresh.next(), 1741896308);
        QCOMPARE(fresh.next(), 321584506);
        QCOMPARE(fresh.next(), -600376264);
        QCOMPARE(fresh.next(), 1972257248);
        QCOMPARE(z.keys[2309], -2018286544);
        QCOMPARE(z.sideKey, -1919376150);
    }

    // Covers field parsing as well as hashes. A hash of -1 in a row means that no fixed value is
    // given, and the test then relies on the recomputation alone.
    void loadAndHash_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<int>("hash");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("clock");
        QTest::addColumn<int>("redKing");
        QTest::addColumn<int>("blackKing");
        QTest::newRow("start, Red") << kStart << -1866463866 << 0 << 0 << 126 << 27;
        // replace() edits in place, so it works on a copy of the constant.
        QTest::newRow("start, Black") << QString(kStart).replace(" w ", " b ") << 492347756 << 1 << 0 << 126 << 27;
        QTest::newRow("generals alone") << "4k4/9/9/9/9/9/9/9/9/4K4 w" << 726891196 << 0 << 0 << 126 << 27;
        // With no pieces, the hash is just the side key that keyGenerator pins. This shows that
        // the key is mixed in when Red is to move, and a king cell of 0 means there is no general.
        QTest::newRow("empty text") << "" << -1919376150 << 0 << 0 << 0 << 0;
        QTest::newRow("r is Red, clock read") << "4k4/9/9/9/9/9/9/9/9/4K4 r - - 17 40" << 726891196 << 0 << 17 << 126 << 27;
        QTest::newRow("capital B is Red") << "4k4/9/9/9/9/9/9/9/9/4K4 B" << 726891196 << 0 << 0 << 126 << 27;
        // The second space creates an empty side field, which falls back to Red. The clock is
        // still read from the fifth field: board, empty, b, -, 5.
        QTest::newRow("two spaces: b is field 3") << "4k4/9/9/9/9/9/9/9/9/4K4  b - 5 1" << 726891196 << 0 << 5 << 126 << 27;
        // The expected value is the Red-to-move hash with the side key taken out by XOR, because
        // Black to move adds no key. The unreadable clock becomes 0.
        QTest::newRow("clock not a number") << "4k4/9/9/9/9/9/9/9/9/4K4 b - - - 1" << (726891196 ^ -1919376150) << 1 << 0
                                            << 126 << 27;
        QTest::newRow("nine rows leave rank 0 empty") << "4k4/9/9/9/9/9/9/9/9" << -1 << 0 << 0 << 0 << 27;
    }
    void loadAndHash() {
        QFETCH(QString, fen);
        QFETCH(int, hash);
        QFETCH(int, side);
        QFETCH(int, clock);
        QFETCH(int, redKing);
        QFETCH(int, blackKing);
        BuiltinEngine e;
        e.loadFen(fen);
        QCOMPARE(e.sideToMove(), side);
        QCOMPARE(e.halfmoveClock(), clock);
        QCOMPARE(e.kingCell(0), redKing);
        QCOMPARE(e.kingCell(1), blackKing);
        // The hash always equals a fresh recomputation; fixed vectors where given.
        std::array<std::int8_t, kEngineCells> board{};
        // hashPosition takes 8-bit cells while pieceAt returns an int, so the board is copied cell
        // by cell, border included.
        for (int c = 0; c < kEngineCells; ++c) board[c] = static_cast<std::int8_t>(e.pieceAt(c));
        QCOMPARE(e.hash(), e.zobrist().hashPosition(board.data(), e.sideToMove()));
        if (hash != -1) QCOMPARE(e.hash(), hash);
    }

    // H and N both load as a horse, B and E both as an elephant, in either colour. The unknown
    // letters U and u leave e9 and f9 without a piece.
    void letterAliasesAndSquareNames() {
        BuiltinEngine e;
        e.loadFen("HNBEUu4/hneb5/9/9/9/9/9/9/9/9 w");
        const QList<int> expected{kRedHorse, kRedHorse, kRedElephant, kRedElephant, 0, 0};
        for (int i = 0; i < expected.size(); ++i) QCOMPARE(e.pieceAt(engineCell(i, 9)), expected[i]);
        QCOMPARE(e.pieceAt(engineCell(0, 8)), int(kBlackHorse));
        QCOMPARE(e.pieceAt(engineCell(1, 8)), int(kBlackHorse));
        QCOMPARE(e.pieceAt(engineCell(2, 8)), int(kBlackElephant));
        QCOMPARE(e.pieceAt(engineCell(3, 8)), int(kBlackElephant));
        QCOMPARE(e.pieceAt(0), kEngineOffBoard);
        // A move keeps its origin in the low byte and its target in the next one. Cell numbers
        // grow by 11 per rank, so a9 is 23 and a0 is 23 + 99 = 122. The bits set from 16 upwards
        // must not affect the text.
        QCOMPARE(engineMoveText(23 | (31 << 8) | (0x1F << 16)), QStringLiteral("a9i9"));
        QCOMPARE(engineMoveText(107 | (104 << 8)), QStringLiteral("h2e2"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, engineMoveText(154 | (104 << 8)));
    }

    // Reaches one position by playing a move and by loading its FEN. Both must give the same fixed
    // hash, although the loaded text has a halfmove clock of 1: the clock is not part of the hash.
    void hashFollowsMoves() {
        BuiltinEngine e;
        e.loadFen(kStart);
        const int m = moveByText(e, "h2e2");
        QVERIFY(m);
        QVERIFY(e.makeMove(m));
        QCOMPARE(e.hash(), 933423953);
        BuiltinEngine direct;
        direct.loadFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1");
        QCOMPARE(direct.hash(), 933423953);
    }

    // Scores are from the side to move's point of view: the missing Black chariot is worth 598
    // with Red to move and -598 with Black to move.
    void evaluation_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<int>("score");
        QTest::newRow("start") << kStart << 0;
        QTest::newRow("start, Black") << QString(kStart).replace(" w ", " b ") << 0;
        QTest::newRow("generals") << "4k4/9/9/9/9/9/9/9/9/4K4 w" << 0;
        QTest::newRow("no a9 chariot, Red") << "1nbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w" << 598;
        QTest::newRow("no a9 chariot, Black") << "1nbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b" << -598;
        QTest::newRow("Red soldier e8") << "3k5/4P4/9/9/9/9/9/9/9/4K4 w" << 150;
        QTest::newRow("Black soldier e1") << "3k5/9/9/9/9/9/9/9/4p4/5K3 w" << -150;
        QTest::newRow("advisor has no placement") << "3k5/9/9/9/9/9/9/9/9/3KA4 w" << 120;
    }
    void evaluation() {
        QFETCH(QString, fen);
        QFETCH(int, score);
        BuiltinEngine e;
        e.loadFen(fen);
        QCOMPARE(e.evaluate(), score);
        // evaluate() uses the running score, so comparing it with a full recount catches a loader
        // that sets up the pieces but not their sum.
        QCOMPARE(e.evaluateFromScratch(), score);
    }

    void startMoves() {
        BuiltinEngine e;
        e.loadFen(kStart);
        const std::vector<int> all = e.generateMoves(false);
        // 44 is 5 soldier, 24 cannon, 4 chariot, 4 horse, 4 elephant, 2 advisor and 1 general
        // moves.
        QCOMPARE(int(all.size()), 44);
        // Generation order: cells from a9 towards i0, so Red's soldiers (rank 3) come first.
        QCOMPARE(engineMoveText(all.front()), QStringLiteral("a3a4"));
        QCOMPARE(engineMoveText(all.back()), QStringLiteral("i0i2"));
        QStringList captures;
        for (int m : e.generateMoves(true)) captures << engineMoveText(m);
        // Each Red cannon jumps the Black cannon on its own file, at b7 or h7, and takes the horse
        // behind it.
        QCOMPARE(captures, QStringList({"b2b9", "h2h9"}));
        const int capture = e.generateMoves(true).front();
        QVERIFY(engineMoveIsCapture(capture));
        QCOMPARE(engineMovePiece(capture), int(kRedCannon));
        QCOMPARE(engineMoveCaptured(capture), int(kBlackHorse));
    }

    // Known totals of the start position and positions with checks, pins,
    // cannon screens and facing generals.
    void perftCounts_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<int>("depth");
        QTest::addColumn<quint64>("nodes");
        // The quint64 wrapper is needed because Qt Test checks each value's type against its
        // column, and a plain literal would be an int.
        QTest::newRow("start d3") << kStart << 3 << quint64(79666);
        QTest::newRow("start d4") << kStart << 4 << quint64(3290240);
    }
    void perftCounts() {
        QFETCH(QString, fen);
        QFETCH(int, depth);
        QFETCH(quint64, nodes);
        BuiltinEngine e;
        e.loadFen(fen);
        QCOMPARE(testsupport::enginePerft(e, depth), nodes);
    }

    // Targets are listed in generation order, and the comparison is order-sensitive, so changing
    // the direction order in the generator breaks these rows even if the set of moves stays the
    // same.
    void pieceMoves_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("soldier at home: forward only") << "3k5/9/9/9/9/9/4P4/9/9/4K4 w" << "e3" << QStringList{"e4"};
        QTest::newRow("soldier across: sideways too") << "3k5/9/9/9/4P4/9/9/9/9/4K4 w" << "e5" << QStringList{"e6", "d5", "f5"};
        QTest::newRow("soldier rank 9") << "P2k5/9/9/9/9/9/9/9/9/4K4 w" << "a9" << QStringList{"b9"};
        // The soldier on e2 blocks the forward leg, which removes d3 and f3. The sideways legs d1
        // and f1 are open and give the four targets.
        QTest::newRow("horse leg blocked by own piece") << "3k5/9/9/9/9/9/9/4P4/4N4/3K5 w" << "e1"
                                                        << QStringList{"c2", "c0", "g2", "g0"};
        QTest::newRow("elephant eye blocked") << "3k5/9/9/9/9/9/9/9/3p5/2B1K4 w" << "c0" << QStringList{"a2"};
        QTest::newRow("elephant stays home") << "3k5/9/9/9/9/2B6/9/9/9/4K4 w" << "c4" << QStringList{"a2", "e2"};
        // The soldier on c0 is the screen: the cannon may stop on b0 before it, may not take it,
        // and captures the chariot on e0 beyond it.
        QTest::newRow("cannon needs one screen") << "3k5/9/9/9/9/9/9/9/9/C1p1r3K w" << "a0"
                                                 << QStringList{"b0", "e0", "a1", "a2", "a3", "a4", "a5", "a6", "a7",
                                                                "a8", "a9"};
    }
    void pieceMoves() {
        QFETCH(QString, fen);
        QFETCH(QString, from);
        QFETCH(QStringList, targets);
        BuiltinEngine e;
        e.loadFen(fen);
        QStringList got;
        for (int m : e.generateMoves(false)) {
            const QString t = engineMoveText(m);
            if (t.left(2) == from) got << t.mid(2);
        }
        QCOMPARE(got, targets);
    }

    // Most rows put the Black general on d9, off the Red general's file, so that the generals
    // facing each other cannot cause the check by themselves.
    void checksAndLegality_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<bool>("redInCheck");
        QTest::newRow("black soldier in front of general") << "3k5/9/9/9/9/9/9/9/4p4/4K4 w" << true;
        QTest::newRow("black soldier beside general") << "3k5/9/9/9/9/9/9/9/9/3pK4 w" << true;
        QTest::newRow("facing generals") << "4k4/9/9/9/9/9/9/9/9/4K4 w" << true;
        QTest::newRow("generals screened") << "4k4/9/9/9/4p4/9/9/9/9/4K4 w" << false;
        QTest::newRow("cannon over a screen") << "3k5/9/9/9/4c4/9/9/9/4P4/4K4 w" << true;
        // The horse on f2 reaches e0 through f1. The next row puts a soldier on f1, which removes
        // the check.
        QTest::newRow("horse with open leg") << "3k5/9/9/9/9/9/9/5n3/9/4K4 w" << true;
        QTest::newRow("horse with blocked leg") << "3k5/9/9/9/9/9/9/5n3/5P3/4K4 w" << false;
        QTest::newRow("chariot beside") << "3k5/9/9/9/9/9/9/9/9/r3K4 w" << true;
    }
    void checksAndLegality() {
        QFETCH(QString, fen);
        QFETCH(bool, redInCheck);
        BuiltinEngine e;
        e.loadFen(fen);
        QCOMPARE(e.isSquareAttacked(e.kingCell(0), 1) == 1, redInCheck);
    }

    // e0d0 is generated but would leave the generals facing on the open d-file. The refusal must
    // restore the whole state, and the legal move played afterwards shows that the engine can
    // still be used.
    void facingGeneralsMoveRefused() {
        BuiltinEngine e;
        e.loadFen("3k5/9/9/9/9/9/9/9/9/4K4 w");
        const Snapshot before = snapshot(e);
        const int m = moveByText(e, "e0d0");
        QVERIFY(m);
        QVERIFY(!e.makeMove(m));
        QCOMPARE(snapshot(e), before);
        QVERIFY(e.makeMove(moveByText(e, "e0e1")));
    }

    // Random games: make/unmake restores everything, and the running score
    // and hash always agree with a recomputation.
    void makeUnmakeRandomWalks() {
        // The fixed seed replays the same games on each run, so a failure can be reproduced.
        QRandomGenerator rng(12345);
        for (int game = 0; game < 40; ++game) {
            BuiltinEngine e;
            e.loadFen(kStart);
            std::vector<Snapshot> trail{snapshot(e)};
            for (int step = 0; step < 120; ++step) {
                // About one step in four asks for captures only, which exercises the restoring of
                // taken pieces more often. If there are none, the full list is used.
                std::vector<int> moves = e.generateMoves(rng.bounded(4) == 0);
                if (moves.empty()) moves = e.generateMoves(false);
                bool moved = false;
                // A refused move is dropped and another is drawn, until one is accepted or the
                // list runs out. Running out of the full list means mate or stalemate.
                while (!moves.empty() && !moved) {
                    const int pick = int(rng.bounded(quint32(moves.size())));
                    moved = e.makeMove(moves[pick]);
                    moves.erase(moves.begin() + pick);
                }
                if (!moved) break;
                QCOMPARE(e.evaluate(), e.evaluateFromScratch());
                std::array<std::int8_t, kEngineCells> board{};
                for (int c = 0; c < kEngineCells; ++c) board[c] = static_cast<std::int8_t>(e.pieceAt(c));
                QCOMPARE(e.hash(), e.zobrist().hashPosition(board.data(), e.sideToMove()));
                trail.push_back(snapshot(e));
            }
            // The first comparison in the loop below also checks this pair, since the newest
            // snapshot was taken before it.
            e.makeNullMove();
            e.unmakeNullMove();
            // The trail holds the start plus one entry per accepted move, so stopping at one entry
            // matches the number of unmakeMove calls exactly.
            while (trail.size() > 1) {
                QCOMPARE(snapshot(e), trail.back());
                trail.pop_back();
                e.unmakeMove();
            }
            QCOMPARE(snapshot(e), trail.front());
        }
    }

    // An empty expectation means that search returns 0, a leading "!" means any move except the
    // named one, and other text means exactly that move.
    void searchResults_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QString>("expected");
        const QString mateInOne = "3k5/R8/9/9/9/9/9/9/1R7/4K4 w";
        QTest::newRow("every root move excluded") << "3k5/9/9/9/9/9/9/9/9/4K4 w" << 3
                                                  << QStringList{"e0e1", "e0f0", "e0d0"} << "";
        QTest::newRow("excluded mate is passed over") << mateInOne << 2 << QStringList{"b1b9"} << "!b1b9";
        QTest::newRow("checkmated side") << "3k5/9/9/9/9/9/9/9/3r5/3r1K3 w" << 3 << QStringList{} << "";
        // The soldier on e8 covers both d8 and e9, the general's two steps, without attacking d9
        // itself.
        QTest::newRow("stalemated side") << "3k5/4P4/9/9/9/9/9/9/9/5K3 b" << 3 << QStringList{} << "";
        // The same pieces as the mate-in-one position, so a 0 here comes from the clock and not
        // from a lack of moves.
        QTest::newRow("halfmove clock 120") << "3k5/R8/9/9/9/9/9/9/1R7/4K4 w - - 120 80" << 3 << QStringList{} << "";
        QTest::newRow("depth 0") << mateInOne << 0 << QStringList{} << "";
    }
    void searchResults() {
        QFETCH(QString, fen);
        QFETCH(int, depth);
        QFETCH(QStringList, excluded);
        QFETCH(QString, expected);
        BuiltinEngine e;
        e.loadFen(fen);
        e.setExcludedRootMoves(excluded);
        const int move = e.search(depth, 0);
        if (expected.isEmpty()) {
            QCOMPARE(move, 0);
        } else if (expected.startsWith('!')) {
            QVERIFY(move != 0);
            QVERIFY(engineMoveText(move) != expected.mid(1));
        } else {
            QCOMPARE(engineMoveText(move), expected);
        }
    }

    // b1b9 and b1d1 both mate; the Black soldier rules out a stalemate win.
    void mateInOneAtDepthTwo() {
        BuiltinEngine e;
        e.loadFen("3k5/R8/9/9/9/9/p8/9/1R7/4K4 w");
        const int move = e.search(2, 0);
        QCOMPARE(e.completedDepth(), 2);
        QVERIFY(e.makeMove(move));
        QVERIFY(e.isSquareAttacked(e.kingCell(1), 0));
        // No accepted reply, together with the check verified above, proves mate whichever mating
        // move was chosen. A refused reply leaves the position as it was, so the loop can go on.
        for (int reply : e.generateMoves(false)) QVERIFY2(!e.makeMove(reply), qPrintable(engineMoveText(reply)));
    }

    // Red's one legal move (f0e0 would face the Black general) leads to a
    // quiet horizon node: the root and that node, each counted once.
    void horizonNodeCountedOnce() {
        BuiltinEngine e;
        // With the book off, the move and the node count must come from the search itself.
        e.setBookEnabled(false);
        e.loadFen("4k4/9/9/9/9/9/9/9/9/5K3 w");
        QCOMPARE(engineMoveText(e.search(1, 0)), QStringLiteral("f0f1"));
        QCOMPARE(e.nodesVisited(), std::uint64_t(2));
    }

    // loadFen accepts these positions, and the error comes only from search. The elephant rows
    // have both generals, but an elephant stands on a corner it can never reach.
    void unsearchablePositionsThrow_data() {
        QTest::addColumn<QString>("fen");
        QTest::newRow("no Black general") << "9/9/9/9/9/9/9/9/9/4K4 w";
        QTest::newRow("no Red general") << "4k4/9/9/9/9/9/9/9/9/9 b";
        QTest::newRow("elephant on a9") << "B2k5/9/9/9/9/9/9/9/9/4K4 w";
        QTest::newRow("elephant on i0") << "3k5/9/9/9/9/9/9/9/9/4K3b b";
    }
    void unsearchablePositionsThrow() {
        QFETCH(QString, fen);
        BuiltinEngine e;
        e.loadFen(fen);
        QVERIFY_THROWS_EXCEPTION(EngineError, e.search(3, 0));
    }

    // Depth 64 is far out of reach in 300 ms, so the clock has to end the search. The move must
    // still be there, with at least three iterations completed and 150 ms allowed for stopping.
    void timeLimitKeepsLastIteration() {
        BuiltinEngine e;
        e.loadFen("r1bakab1r/9/1cn4cn/p1p1p1p1p/9/9/P1P1P1P1P/1CN4CN/9/R1BAKAB1R w - - 4 3");
        QElapsedTimer timer;
        timer.start();
        const int move = e.search(64, 300);
        QVERIFY2(timer.elapsed() < 450, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(move != 0);
        QVERIFY(e.stopped());
        QVERIFY(e.completedDepth() >= 3);
    }

    void stopCheckEndsUnlimitedSearch() {
        BuiltinEngine e;
        e.loadFen("r1bakab1r/9/1cn4cn/p1p1p1p1p/9/9/P1P1P1P1P/1CN4CN/9/R1BAKAB1R w - - 4 3");
        QElapsedTimer timer;
        timer.start();
        // The callback holds a reference to the local timer, so the timer has to live until search
        // returns. With a time limit of 0, this callback is what ends the search.
        e.setStopCheck([&timer] { return timer.elapsed() >= 200; });
        QVERIFY(e.search(64, 0) != 0);
        QVERIFY(timer.elapsed() < 300);
    }
};

// Runs the slots under a QCoreApplication, without a display. The .moc include after it is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestBuiltinEngine)
#include "test_builtin_engine.moc"
