/*
 * Checks the opening book from lookup to play. Small handmade tables pin down the search for a key
 * and the weighted draw, and the real table is then tested for order and walked move by move with
 * the engine. A table is a flat run of numbers in threes, key, move and weight, sorted by key, so
 * that the moves of one position stand next to each other. The last test confirms that the
 * engine's search answers from the book and falls back to a real search when those moves are
 * refused.
 */
#include <set>
#include <vector>

#include <QtTest>

#include "book/opening_book.h"
#include "engine/builtin_engine.h"
#include "engine/builtin_engine_worker.h"

using namespace pelvaro;

namespace {

// The two starts differ only in the side to move, so the book is entered with either colour first.
const QString kStartRed = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
const QString kStartBlack = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1");

// Keys 3 and 5 become 3, 103, 1, 5, 105, 1. The keys must be given in ascending order, because
// nothing is sorted here.
std::vector<std::uint32_t> tableOfKeys(const QList<int>& keys) {
    std::vector<std::uint32_t> table;
    for (int k : keys) table.insert(table.end(), {std::uint32_t(k), std::uint32_t(100 + k), 1u});
    return table;
}

// Starts at the first entry of the key and reads on while the key stays the same. findBookEntry
// counts entries, so its result is multiplied by 3 to index the table. A miss is -1, which is
// raised to 0 before the unsigned conversion while the loop condition keeps the list empty.
QList<int> bookMovesOf(std::int64_t key) {
    const BookTableView table = openingBookTable();
    QList<int> moves;
    const int first = findBookEntry(key);
    for (std::size_t i = std::size_t(std::max(first, 0)) * 3; first >= 0 && i < table.size() && table[i] == key; i += 3)
        moves << int(table[i + 1]);
    return moves;
}

// Replays every book move from the two start positions; returns false on the
// first one that is not a legal move of its position.
bool walkBook(BuiltinEngine& engine, std::set<std::uint32_t>& seen, int depth, QString* failure) {
    const auto key = std::uint32_t(engine.bookKey());
    // A position reached by another order of moves is walked once, which also ends cycles. The
    // depth is tested first, so a position beyond ply 40 is not marked as seen.
    if (depth > 40 || !seen.insert(key).second) return true;
    for (int move : bookMovesOf(key)) {
        const std::vector<int> legal = engine.generateMoves(false);
        if (std::find(legal.begin(), legal.end(), move) == legal.end() || !engine.makeMove(move)) {
            *failure = QString("book move %1 (0x%2) is not legal at ply %3").arg(engineMoveText(move)).arg(move, 0, 16).arg(depth);
            return false;
        }
        const bool ok = walkBook(engine, seen, depth + 1, failure);
        // Taken back before the result is looked at, so the engine returns to the caller's
        // position on failure too.
        engine.unmakeMove();
        if (!ok) return false;
    }
    return true;
}

}  // namespace

class TestOpeningBook : public QObject {
    Q_OBJECT

private slots:
    // The index counts entries, not numbers in the table: among 3, 5, 5, 5, 9 the key 5 gives 1.
    void findsFirstEntryOfKey_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("index");
        const QList<int> keys{3, 5, 5, 5, 9};
        QTest::newRow("duplicates give the first") << keys << 5 << 1;
        QTest::newRow("key of triple 0") << keys << 3 << 0;
        QTest::newRow("last key") << keys << 9 << 4;
        QTest::newRow("between keys") << keys << 4 << -1;
        QTest::newRow("below all") << keys << 1 << -1;
        QTest::newRow("above all") << keys << 10 << -1;
        // The middle of three entries is the second 5, so a plain bisection would stop at 1; the
        // lookup has to go back to 0.
        QTest::newRow("bisection lands on the last duplicate") << QList<int>{5, 5, 7} << 5 << 0;
        QTest::newRow("empty table") << QList<int>{} << 3 << -1;
    }
    void findsFirstEntryOfKey() {
        QFETCH(QList<int>, keys);
        QFETCH(int, key);
        QFETCH(int, index);
        const std::vector<std::uint32_t> table = tableOfKeys(keys);
        QCOMPARE(pelvaro::findBookEntry(BookTableView(table), key), index);
    }

    // Moves of key 7 weigh 2, 3 and 5: draws 0-1, 2-4 and 5-9 pick them.
    void probeFollowsTheWeights_data() {
        QTest::addColumn<quint64>("draw");
        QTest::addColumn<int>("move");
        const QList<std::pair<quint64, int>> rows{{0, 70}, {1, 70}, {2, 71}, {4, 71}, {5, 72}, {9, 72}};
        for (const auto& [draw, move] : rows) QTest::addRow("r=%llu", draw) << draw << move;
    }
    void probeFollowsTheWeights() {
        QFETCH(quint64, draw);
        QFETCH(int, move);
        // The neighbours, keys 3 and 8, carry weights 4 and 9. Were they counted, the bound would
        // be 23 instead of 10.
        const std::vector<std::uint32_t> table{3, 30, 4, 7, 70, 2, 7, 71, 3, 7, 72, 5, 8, 80, 9};
        quint64 seenBound = 0;
        // The draw function receives the sum of the weights as an exclusive bound, which is why 9
        // is the highest draw tried.
        const int got = probeOpeningBook(7, table, [&](std::uint64_t bound) {
            seenBound = bound;
            return draw;
        });
        QCOMPARE(seenBound, quint64(10));
        QCOMPARE(got, move);
    }

    void probeWithoutMoves_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("missing key") << 5;
        QTest::newRow("weights add up to 0") << 6;
    }
    void probeWithoutMoves() {
        QFETCH(int, key);
        const std::vector<std::uint32_t> table{3, 30, 4, 6, 60, 0, 6, 61, 0, 8, 80, 9};
        bool drew = false;
        // The answer is 0, meaning no move, both for a missing key and for weights that sum to 0.
        // The draw must not happen at all, since no number lies below a bound of 0.
        QCOMPARE(probeOpeningBook(key, table, [&](std::uint64_t) {
                     drew = true;
                     return std::uint64_t(0);
                 }),
                 0);
        QVERIFY(!drew);
    }

    void tableIsSortedAndWeighted() {
        const BookTableView table = openingBookTable();
        QCOMPARE(table.size() % 3, std::size_t(0));
        QVERIFY2(table.size() / 3 >= 10000, qPrintable(QString::number(table.size() / 3)));
        for (std::size_t i = 0; i < table.size(); i += 3) {
            QVERIFY(table[i] < (1u << 31));
            QVERIFY(table[i + 2] >= 1);
            if (i > 0) {
                // Within one key the moves must strictly rise, so the same move cannot be listed
                // twice for a position.
                const bool ordered = table[i - 3] < table[i] || (table[i - 3] == table[i] && table[i - 2] < table[i + 1]);
                QVERIFY2(ordered, qPrintable(QString("entry %1 out of order").arg(i / 3)));
            }
        }
    }

    // Every entry is reachable from a start position through legal book moves.
    void everyBookMoveIsLegalAndReachable() {
        // Shared by both starts, so the second walk skips what the first has covered.
        std::set<std::uint32_t> seen;
        QString failure;
        for (const QString& fen : {kStartRed, kStartBlack}) {
            BuiltinEngine engine;
            engine.loadFen(fen);
            QVERIFY2(!bookMovesOf(engine.bookKey()).isEmpty(), qPrintable(fen));
            QVERIFY2(walkBook(engine, seen, 0, &failure), qPrintable(failure));
        }
        std::set<std::uint32_t> keys;
        const BookTableView table = openingBookTable();
        for (std::size_t i = 0; i < table.size(); i += 3) keys.insert(table[i]);
        std::size_t reached = 0;
        // The walk also marks positions that have no book entry, such as the ends of lines.
        // Counting the book's keys among those seen is therefore the test, not comparing the sizes
        // of the two sets.
        for (std::uint32_t k : keys) reached += seen.count(k);
        QCOMPARE(reached, keys.size());
    }

    void mainLinesReachEightPlies() {
        for (const QString& fen : {kStartRed, kStartBlack}) {
            BuiltinEngine engine;
            engine.loadFen(fen);
            int plies = 0;
            for (QList<int> moves = bookMovesOf(engine.bookKey()); !moves.isEmpty() && plies < 8;
                 moves = bookMovesOf(engine.bookKey())) {
                // The heaviest move of each position is the main line.
                const BookTableView table = openingBookTable();
                int best = 0;
                std::uint32_t bestWeight = 0;
                // The lookup cannot miss here, since the outer loop runs only while the position
                // has book moves. On equal weights the first entry stays, as a later one must be
                // strictly heavier.
                for (std::size_t i = std::size_t(pelvaro::findBookEntry(engine.bookKey())) * 3;
                     i < table.size() && table[i] == engine.bookKey(); i += 3)
                    if (table[i + 2] > bestWeight) {
                        bestWeight = table[i + 2];
                        best = int(table[i + 1]);
                    }
                QVERIFY(engine.makeMove(best));
                ++plies;
            }
            QCOMPARE(plies, 8);
        }
    }

    void searchPlaysBookMovesUnlessRefused() {
        for (const QString& fen : {kStartRed, kStartBlack}) {
            BuiltinEngine engine;
            engine.loadFen(fen);
            const QList<int> bookMoves = bookMovesOf(engine.bookKey());
            // A book answer comes back without searching, so the requested depth of 4 is not
            // reflected in completedDepth.
            const int move = engine.search(4, 0);
            QVERIFY2(bookMoves.contains(move), qPrintable(engineMoveText(move)));
            QCOMPARE(engine.completedDepth(), 0);  // no search ran

            // With the book's moves refused the search runs as on a miss.
            QStringList texts;
            for (int m : bookMoves) texts << engineMoveText(m);
            BuiltinEngine refused;
            refused.loadFen(fen);
            // All the book's moves for this position are excluded at the root, so the answer has
            // to be a nonzero move from outside the list, found at the full depth of 3.
            refused.setExcludedRootMoves(texts);
            const int other = refused.search(3, 0);
            QVERIFY(other != 0 && !bookMoves.contains(other));
            QCOMPARE(refused.completedDepth(), 3);
        }
        QFuture<EngineSearchResult> future = runBuiltInEngine(kStartRed, 1000);
        // Waits with the event loop running, and makes sure that result() below does not block.
        QTRY_VERIFY(future.isFinished());
        BuiltinEngine engine;
        engine.loadFen(kStartRed);
        QVERIFY(bookMovesOf(engine.bookKey()).contains(future.result().move));
    }
};

QTEST_GUILESS_MAIN(TestOpeningBook)
#include "test_opening_book.moc"
