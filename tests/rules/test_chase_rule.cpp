#include <QtTest>

#include "rules/position.h"

using namespace pelvaro;

namespace {

int sq(const std::string& name) { return parseAlgebraicSquare(name).index(); }

bool listed(Position& pos, const std::string& move) {
    for (const Move& m : pos.legalMovesFrom(sq(move.substr(0, 2))))
        if (m.to == sq(move.substr(2, 2))) return true;
    return false;
}

bool play(Position& pos, const std::string& move) {
    const std::vector<Move> moves = pos.generator().generate(pos.sideToMove(), {});
    for (const Move& m : moves)
        if (m.coordinateText() == move) return pos.makeMove(m);
    return false;
}

ChaseEntry entry(std::set<int> ids, int count) { return ChaseEntry{std::move(ids), count}; }

}  // namespace

class ChaseRuleTest : public QObject {
    Q_OBJECT
private slots:
    // Red's chariot keeps chasing Black's horse; six chasing moves stand,
    // the seventh is refused and left out of the chariot's targets.
    void seventhChaseIsRefused() {
        Position pos;
        QVERIFY(pos.loadFen("4k4/9/1n7/9/9/9/9/9/R8/3K5 w - - 0 1"));
        const int horse = pos.board()[sq("b7")]->idNumber;
        const char* red[] = {"a1b1", "b1a1"};
        const char* black[] = {"b7a5", "a5b7"};
        for (int i = 0; i < 6; ++i) {
            QVERIFY2(play(pos, red[i % 2]), red[i % 2]);
            QCOMPARE(pos.status().chaseTracker.redChases.at(horse).count, i + 1);
            QVERIFY(play(pos, black[i % 2]));
        }
        QVERIFY(!pos.isInCheck());
        const std::string before = pos.toFen();
        const ChaseMap chases = pos.status().chaseTracker.redChases;
        QVERIFY(!listed(pos, "a1b1"));
        QVERIFY(listed(pos, "a1a2"));
        QVERIFY(!pos.makeMoveBySquares(sq("a1"), sq("b1")));
        QVERIFY(!play(pos, "a1b1"));
        QCOMPARE(pos.toFen(), before);
        QCOMPARE(pos.status().chaseTracker.redChases, chases);
        QCOMPARE(pos.undoStack().size(), std::size_t(12));
    }

    // The same chase, but Black's sixth reply gives check; Red's seventh
    // chasing move blocks the horse's leg and stands, since Red was in check.
    void chasingWhileInCheckIsAllowed() {
        Position pos;
        QVERIFY(pos.loadFen("4k4/9/1n7/9/9/9/9/3K5/9/2R6 w - - 0 1"));
        const int horse = pos.board()[sq("b7")]->idNumber;
        const char* red[] = {"c0b0", "b0c0"};
        const char* black[] = {"b7c5", "c5b7"};
        for (int i = 0; i < 6; ++i) {
            QVERIFY2(play(pos, red[i % 2]), red[i % 2]);
            QCOMPARE(pos.status().chaseTracker.redChases.at(horse).count, i + 1);
            QVERIFY(play(pos, i == 5 ? "c5b3" : black[i % 2]));
        }
        QVERIFY(pos.isInCheck());
        QVERIFY(listed(pos, "c0c3"));
        QVERIFY(play(pos, "c0c3"));
        QCOMPARE(pos.status().chaseTracker.redChases.at(horse).count, 7);
    }

    // Perpetual check is a chase of the general.
    void seventhCheckIsRefused() {
        Position pos;
        QVERIFY(pos.loadFen("4k4/R8/9/9/9/9/9/9/9/3K5 w - - 0 1"));
        const char* red[] = {"a8a9", "a9a8"};
        const char* black[] = {"e9e8", "e8e9"};
        for (int i = 0; i < 6; ++i) {
            QVERIFY2(play(pos, red[i % 2]), red[i % 2]);
            QVERIFY(pos.isInCheck());
            QVERIFY(play(pos, black[i % 2]));
        }
        QVERIFY(!play(pos, "a8a9"));
        QVERIFY(play(pos, "a8a7"));
    }

    void resetAndEndOfChase() {
        Position pos;
        QVERIFY(pos.loadFen("4k4/9/1n7/9/9/9/9/9/R8/3K5 w - - 0 1"));
        const int horse = pos.board()[sq("b7")]->idNumber;
        QVERIFY(play(pos, "a1b1"));
        QVERIFY(play(pos, "b7a5"));
        QVERIFY(play(pos, "b1a1"));
        QCOMPARE(pos.status().chaseTracker.redChases.at(horse).count, 2);
        QVERIFY(play(pos, "e9f9"));
        // Still attacked by the same chariot, nobody new: back to 1.
        QVERIFY(play(pos, "a1a2"));
        QCOMPARE(pos.status().chaseTracker.redChases.at(horse).count, 1);
        QVERIFY(play(pos, "f9e9"));
        // No longer attacked: the chase ends.
        QVERIFY(play(pos, "a2b2"));
        QVERIFY(!pos.status().chaseTracker.redChases.count(horse));
    }

    void captureEndsEveryChase() {
        Position pos;
        // Red chariot a1 chases the horse; Black's chariot h8 turns to chase Red's soldier i3.
        QVERIFY(pos.loadFen("4k4/7r1/1n7/9/9/9/8P/9/R8/3K5 w - - 0 1"));
        QVERIFY(play(pos, "a1b1"));
        QVERIFY(play(pos, "h8i8"));
        QVERIFY(!pos.status().chaseTracker.redChases.empty());
        QVERIFY(!pos.status().chaseTracker.blackChases.empty());
        QVERIFY(play(pos, "b1b7"));  // takes the horse
        const ChaseTracker& t = pos.status().chaseTracker;
        QVERIFY(t.blackChases.empty());
        for (const auto& [target, e] : t.redChases) QCOMPARE(e.count, 1);
    }

    void limits_data() {
        QTest::addColumn<int>("attackers");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("within");
        QTest::newRow("1 x 6") << 1 << 6 << true;
        QTest::newRow("1 x 7") << 1 << 7 << false;
        QTest::newRow("2 x 12") << 2 << 12 << true;
        QTest::newRow("2 x 13") << 2 << 13 << false;
        QTest::newRow("3 x 18") << 3 << 18 << true;
        QTest::newRow("3 x 19") << 3 << 19 << false;
        QTest::newRow("4 x 100") << 4 << 100 << true;
    }
    void limits() {
        QFETCH(int, attackers);
        QFETCH(int, count);
        QFETCH(bool, within);
        std::set<int> ids;
        for (int i = 0; i < attackers; ++i) ids.insert(100 + i);
        QCOMPARE(ChaseTracker::withinLimits(ChaseMap{{7, entry(ids, count)}}), within);
    }

    void advanceRules() {
        // Target 1: chased by 10, now also attacked by 11 (new) -> grows.
        // Target 2: chased by 10, attacked by 10 again only -> back to 1.
        // Target 3: chased, no longer attacked -> dropped.
        // Target 4: attacked before and after, not chased -> no entry.
        // Target 5: newly attacked -> new entry at 1.
        ChaseMap map{{1, entry({10}, 3)}, {2, entry({10}, 5)}, {3, entry({12}, 2)}};
        const AttackList earlier{{1, 10}, {2, 10}, {4, 13}};
        const AttackList now{{1, 10}, {1, 11}, {2, 10}, {4, 13}, {5, 14}};
        ChaseTracker::advanceChases(map, now, earlier);
        const ChaseMap expected{{1, entry({10, 11}, 4)}, {2, entry({10}, 1)}, {5, entry({14}, 1)}};
        QCOMPARE(map, expected);
    }
};

QTEST_GUILESS_MAIN(ChaseRuleTest)
#include "test_chase_rule.moc"
