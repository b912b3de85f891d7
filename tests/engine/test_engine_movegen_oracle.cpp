/*
 * Each row's FEN is loaded into a fresh BuiltinEngine and put to the UCI referee, which is started
 * once and shared by the rows. The one-ply move texts are compared first, so a failure there names
 * the moves; perft to depth 3 then counts the lines below them.
 */
#include <QtTest>

#include "engine/builtin_engine.h"
#include "engine_perft.h"
#include "test_env.h"
#include "uci_referee.h"

using namespace pelvaro;

namespace {

// A generated move may still be illegal: makeMove refuses it, and a refused move needs no
// unmakeMove. An accepted one is taken back at once, so the engine ends on the position it began
// with, which the later perft relies on.
QStringList legalTexts(BuiltinEngine& engine) {
    QStringList texts;
    for (int m : engine.generateMoves(false)) {
        if (!engine.makeMove(m)) continue;
        engine.unmakeMove();
        texts << engineMoveText(m);
    }
    texts.sort();
    return texts;
}

}  // namespace

// The engine's own move generation and check test against an independent
// engine: the same legal moves and the same perft counts.
class TestEngineMovegenOracle : public QObject {
    Q_OBJECT
    testsupport::UciReferee referee;

private slots:
    void initTestCase() {
        START_REFEREE_OR_SKIP(referee);
    }

    void matchesReference_data() {
        QTest::addColumn<QString>("fen");
        QTest::newRow("middle game 1") << "3akab2/1r7/r1n1b1n2/3Np4/pcp3pcp/7C1/P3P3P/2C3N2/9/1RBAKAB1R w - - 0 14";
        QTest::newRow("middle game 2") << "rn2kab2/1C2a4/b1c3n2/p3p3p/6p2/C7P/P1p1c1P2/5RNr1/N3A4/R1B1KAB2 w - - 0 15";
        QTest::newRow("middle game 3") << "2baka3/5n3/r1n1br2c/p3p1p2/1cp6/3R1CP2/P1P1P3p/2N1B1N2/3RA4/2BAK4 w - - 6 17";
        QTest::newRow("middle game 4") << "3a1a3/4k4/b1n3n1b/2p6/p2c2pcp/2PNC4/P3P1P1P/4B3N/4A4/3AK1BR1 w - - 11 20";
        QTest::newRow("middle game 5, Black") << "1rb1ka3/n3a4/c3b4/2R6/4n1p1p/PC2p1BrP/4P1c2/2N4CR/4A4/4KABN1 b - - 5 22";
        // The rook on d1 checks the general on d9, and d8 is on the same file, so d9e9 is the only
        // legal move.
        QTest::newRow("pinned by facing generals") << "3k5/9/9/9/9/9/9/9/3R5/3K5 b - - 0 1";
        QTest::newRow("cannon check with two screens") << "4k4/9/9/9/4c4/9/4p4/9/4P4/4K4 w - - 0 1";
        QTest::newRow("horse checks, blocked legs") << "4k4/9/3N1N3/9/9/9/9/9/9/3K5 b - - 0 1";
        QTest::newRow("soldiers beside the general") << "4k4/9/9/9/9/9/9/9/3pK4/5p3 w - - 0 1";
    }
    void matchesReference() {
        QFETCH(QString, fen);
        BuiltinEngine engine;
        engine.loadFen(fen);
        QStringList reference = referee.legalMoves(fen);
        reference.sort();
        QCOMPARE(legalTexts(engine), reference);
        QCOMPARE(testsupport::enginePerft(engine, 3), referee.perft(fen, 3));
    }
};

QTEST_GUILESS_MAIN(TestEngineMovegenOracle)
#include "test_engine_movegen_oracle.moc"
