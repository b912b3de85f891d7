/*
 * Checks move generation against a referee engine that is asked about the same FEN. Hand-picked
 * rows cover blocked pieces, screens, mate and stalemate, and seeded random playouts add 18 more
 * positions. For each row the legal moves are compared first, then the perft counts at depths 2
 * and 3. One referee, set up in initTestCase, serves all the rows.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "rules/position.h"
#include "test_env.h"
#include "uci_referee.h"

using namespace pelvaro;

namespace {

// The last ply asks countLegal instead of building a list, so the counts test that path too. Depth
// must start at 1 or more.
std::uint64_t perft(Position& pos, int depth) {
    const MoveGenerator gen = pos.generator();
    if (depth == 1) return std::uint64_t(gen.countLegal(pos.sideToMove()));
    std::uint64_t n = 0;
    for (const Move& m : gen.generate(pos.sideToMove())) {
        pos.makeMove(m, std::nullopt, ChaseBookkeeping::off);
        n += perft(pos, depth - 1);
        pos.undo();
    }
    return n;
}

// A position reached by random legal play from the start (fixed seed).
QString playout(quint32 seed, int plies) {
    Position pos;
    QRandomGenerator rng(seed);
    for (int i = 0; i < plies; ++i) {
        const auto moves = pos.legalMovesWith({});
        // The game ended before all plies were played; the final position is still used as a row.
        if (moves.empty()) break;
        // Captures are favoured so that the games open up.
        std::vector<Move> captures;
        for (const Move& m : moves)
            if (m.isCapture()) captures.push_back(m);
        // With a capture available, one draw in three picks among captures only; otherwise any
        // move may come up. The draw is skipped when there is no capture, so reordering this
        // condition would change the playouts of every seed.
        const auto& pool = !captures.empty() && rng.bounded(3) == 0 ? captures : moves;
        pos.makeMove(pool[rng.bounded(quint32(pool.size()))], std::nullopt, ChaseBookkeeping::off);
    }
    return QString::fromStdString(pos.toFen());
}

}  // namespace

// Move generation against an independent engine: same legal-move sets and
// the same perft counts to depth 3.
class MovegenOracleTest : public QObject {
    Q_OBJECT
    testsupport::UciReferee referee;

private slots:
    void initTestCase() {
        START_REFEREE_OR_SKIP(referee);
    }

    void matchesReference_data() {
        QTest::addColumn<QString>("fen");
        QTest::newRow("start") << kStandardStartFen;
        QTest::newRow("start, black") << "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1";
        QTest::newRow("cannon check through a screen") << "3k5/9/9/9/4c4/9/9/4N4/9/4K4 w - - 0 1";
        QTest::newRow("shield between generals") << "3ak4/9/9/p8/9/4N4/9/9/4A4/4K4 w - - 0 1";
        QTest::newRow("blocked elephant eye and horse legs") << "3k5/9/9/9/9/9/9/9/3N5/2B1K4 w - - 0 1";
        QTest::newRow("soldiers across the river") << "3k5/9/9/2P1P4/9/9/p7p/9/9/4K4 w - - 0 1";
        // The general on d9 can only take the chariot on d8, since e9 would face the general on
        // e0.
        QTest::newRow("one legal move") << "3k5/3R5/9/9/9/9/9/9/9/4K4 b - - 0 1";
        QTest::newRow("checkmated") << "3k5/9/9/9/9/9/9/9/9/3RK4 b - - 0 1";
        // No check here, but the chariot covers d8 and e9 faces the other general, so both move
        // lists must be empty.
        QTest::newRow("stalemated") << "3k5/R8/9/9/9/9/9/9/9/4K4 b - - 0 1";
        QTest::newRow("double cannon") << "4k4/9/4b4/9/9/4C4/9/4C4/9/4K4 b - - 0 1";
        QTest::newRow("horse check, legs") << "4k4/9/3N5/9/9/9/9/9/9/3K5 b - - 0 1";
        QTest::newRow("opening, screen lines") << "r1bakabr1/9/1cn4cn/p1p1p1p1p/9/9/P1P1P1P1P/1CN3NC1/9/R1BAKAB1R w - - 4 3";
        int added = 0;
        for (quint32 seed = 1; added < 18; ++seed) {
            // Spreads the game lengths: seed 1 plays up to 15 plies, seed 12 up to 92, and seed 13
            // wraps round to 9.
            const int plies = 8 + int(seed * 7 % 90);
            const QString fen = playout(seed, plies);
            QTest::newRow(qPrintable(QString("playout %1/%2").arg(seed).arg(plies))) << fen;
            ++added;
        }
    }
    void matchesReference() {
        QFETCH(QString, fen);
        Position pos;
        QVERIFY2(pos.loadFen(fen.toStdString()), qPrintable(QString::fromStdString(pos.fenError().value_or(""))));
        // The side that just moved is never left in check.
        QVERIFY(!pos.status().isInCheck(opposite(pos.sideToMove())));

        QStringList ours;
        for (const Move& m : pos.legalMovesWith({})) ours << QString::fromStdString(m.coordinateText());
        QStringList theirs = referee.legalMoves(fen);
        // Only the set of moves matters here, so both sides are sorted before they are compared.
        ours.sort();
        theirs.sort();
        QCOMPARE(ours, theirs);
        // Depth 1 is already covered by the move lists above.
        for (int depth = 2; depth <= 3; ++depth)
            QCOMPARE(perft(pos, depth), std::uint64_t(referee.perft(fen, depth)));
    }
};

QTEST_GUILESS_MAIN(MovegenOracleTest)
#include "test_movegen_oracle.moc"
