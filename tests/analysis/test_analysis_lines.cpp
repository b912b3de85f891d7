// The tree of lines as plain functions: FEN completion and covering, the
// moves that reach a branch point, the walk towards an ancestor, the stored
// form and its reading back, and the route's server lines.
#include "analysis/page/analysis_lines.h"

#include <QtTest>

using namespace pelvaro;
using namespace pelvaro::analysis;

namespace {

// The id doubles as the name and one list fills both move fields, so a test states only what it
// cares about. A start of -1 with an empty parent stands for the main line, which branches from
// nothing.
AnalysisVariation line(const QString& id, const QStringList& uci, int start, const QString& parent) {
    return AnalysisVariation{id, id, uci, uci, start, parent, {}};
}

}  // namespace

class TestAnalysisLines : public QObject {
    Q_OBJECT
private slots:
    // Missing fields are filled in from the right place on: a bare placement gains " w - - 0 1",
    // three fields gain "- 0 1", and five gain only the final "1". A text of blanks gives an empty
    // string, not a default position.
    void fenTexts_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        const QString layout = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";
        QTest::newRow("placement") << layout << layout + " w - - 0 1";
        // The leading spaces must go, and the side already given must survive the filling: "b"
        // stays "b".
        QTest::newRow("side") << "  " + layout + " b " << layout + " b - - 0 1";
        QTest::newRow("three") << layout + " w -" << layout + " w - - 0 1";
        QTest::newRow("five") << layout + " w - - 3" << layout + " w - - 3 1";
        // With all six fields present nothing is reset, so the move number 7 comes back unchanged.
        QTest::newRow("six stay") << layout + " b - - 0 7" << layout + " b - - 0 7";
        QTest::newRow("empty") << "   " << "";
    }
    void fenTexts() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(completeFenFields(in), out);
    }

    // Covering replaces each piece letter except the kings by u or U, and the case still tells the
    // side; digits and slashes stay, so "1c5c1" becomes "1u5u1". The move text is cut after four
    // characters, while a shorter one passes as it is.
    void coverAndCut() {
        QCOMPARE(coverHiddenPlacement("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR"),
                 QString("uuuukuuuu/9/1u5u1/u1u1u1u1u/9/9/U1U1U1U1U/1U5U1/9/UUUUKUUUU"));
        QCOMPARE(normalizeUciText("h2e2"), QString("h2e2"));
        QCOMPARE(normalizeUciText("h2e2R"), QString("h2e2"));
        QCOMPARE(normalizeUciText("h2"), QString("h2"));
    }

    // Main: m0..m9; A from main at 6; B from A at 8; C from B at 9; D under a missing parent.
    void ancestorWalk_data() {
        // Counts and start indexes are measured in plies from the beginning of the game, not from
        // the start of the branch. For B and 9, main gives its first 6 moves, A adds 8 - 6 = 2,
        // and B adds 9 - 8 = 1; a2 lies past the point where B leaves and must not appear.
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("main") << "main" << 3 << QStringList{"m0", "m1", "m2"};
        // Asking for 40 moves of a ten-move line returns the ten and does not read past the end.
        QTest::newRow("main clamped") << "main" << 40 << QStringList{"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"};
        QTest::newRow("branch of branch") << "B" << 9
                                          << QStringList{"m0", "m1", "m2", "m3", "m4", "m5", "a0", "a1", "b0"};
        // A starts at 6, so a count of 6 takes no move of its own and only the main line
        // contributes.
        QTest::newRow("at branch point") << "A" << 6 << QStringList{"m0", "m1", "m2", "m3", "m4", "m5"};
        // The parent "gone" is not in the map: the walk ends there and still returns the moves of
        // D itself.
        QTest::newRow("missing parent") << "D" << 2 << QStringList{"d0", "d1"};
    }
    void ancestorWalk() {
        QFETCH(QString, parent);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        VariationMap map{line("main", {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"}, -1, ""),
                         line("A", {"a0", "a1", "a2"}, 6, "main"), line("B", {"b0", "b1"}, 8, "A"),
                         line("C", {"c0"}, 9, "B"), line("D", {"d0", "d1"}, 0, "gone")};
        QCOMPARE(collectAncestorMoves(map, parent, count), expected);
    }

    void branchWalkAndDescendants() {
        // Start indexes here lie beyond the single move each line holds; these two functions
        // follow the parent links and report the stored index without clamping it.
        VariationMap map{line("main", {"m0"}, -1, ""), line("A", {"a0"}, 6, "main"), line("B", {"b0"}, 8, "A"),
                         line("C", {"c0"}, 9, "B"), line("E", {"e0"}, 2, "main")};
        // The answer is the start of the line directly under the ancestor, not of the line asked
        // about. C climbs through B and A to main, so main yields A's 6, and stopping at A yields
        // B's 8.
        QCOMPARE(branchStartOnPath(map, "C", "main"), std::optional<int>(6));
        QCOMPARE(branchStartOnPath(map, "C", "A"), std::optional<int>(8));
        // A line is not its own ancestor, and E reaches main without passing A; both give no
        // value.
        QCOMPARE(branchStartOnPath(map, "A", "A"), std::nullopt);
        QCOMPARE(branchStartOnPath(map, "E", "A"), std::nullopt);
        // The result begins with the line itself, then takes in children and their children; a
        // childless line returns alone.
        QCOMPARE(lineWithDescendants(map, "A"), (QStringList{"A", "B", "C"}));
        QCOMPARE(lineWithDescendants(map, "E"), QStringList{"E"});
    }

    void storedForm() {
        VariationMap map{line("main", {"h2e2"}, -1, "")};
        // The main line is not written as a branch, so a map holding only main stores nothing.
        QVERIFY(buildStoredVariations(map).isEmpty());
        AnalysisVariation v = line("variation_1", {"b0c2", "h9g7"}, 4, "main");
        v.name = "Variation 1";
        map << v;
        AnalysisVariation w = line("variation_2", {"c3c4"}, 5, "variation_1");
        // Quotes and accented letters in the name put the JSON escaping to the test in both
        // directions.
        w.name = "Nhánh \"gắt\"";
        map << w;
        const auto stored = buildStoredVariations(map);
        QCOMPARE(stored.size(), 2);
        // Compared as raw text, so the key order and the absence of spaces are part of the stored
        // form.
        QCOMPARE(stored[0].tag, QString("__custom_book_variation_v1__:{\"id\":\"variation_1\",\"name\":\"Variation 1\","
                                        "\"parentId\":\"main\",\"parentMoveIndex\":4}"));
        QCOMPARE(stored[0].moves, (QStringList{"b0c2", "h9g7"}));
        QCOMPARE(stored[0].moveIndex, 4);
        QVERIFY(stored[1].tag.contains(QString("\"name\":\"Nhánh \\\"gắt\\\"\"")));
        // The 7 is only the number for a made-up id; this tag carries its own id, which wins.
        const StoredLineHeader h = decodeStoredLine(stored[1], 7);
        QCOMPARE(h.id, QString("variation_2"));
        QCOMPARE(h.name, w.name);
        QCOMPARE(h.parentId, QString("variation_1"));
        QCOMPARE(h.startIndex, 5);
        // Only the prefix followed by its colon and data marks a coded branch. The same words
        // without the colon count as a user's plain note, while the main-line tag does not.
        QVERIFY(!isPlainUserVariation(stored[0]));
        QVERIFY(!isPlainUserVariation(CustomVariation{kMainLineTag, {}, 0}));
        QVERIFY(isPlainUserVariation(CustomVariation{"__custom_book_variation_v1__", {}, 0}));
        QVERIFY(isPlainUserVariation(CustomVariation{"Thế hay", {}, 0}));
    }

    void decodeEdgeCases_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("start");
        // Each row is decoded with number 3 and stored index 2, so the fallbacks read
        // "saved_variation_3", the whole tag as name, "main" and 2.
        const QString p = "__custom_book_variation_v1__:";
        QTest::newRow("broken json") << p + "{\"id\":" << "saved_variation_3" << p + "{\"id\":" << "main" << 2;
        QTest::newRow("array") << p + "[1,2]" << "saved_variation_3" << p + "[1,2]" << "main" << 2;
        QTest::newRow("empty id and name") << p + "{\"id\":\"\",\"name\":\"\",\"parentId\":\"\"}" << "saved_variation_3"
                                           << p + "{\"id\":\"\",\"name\":\"\",\"parentId\":\"\"}" << "main" << 2;
        // Fields fall back one by one: the id "x" is kept, while the missing name, the missing
        // parent and the index given as a string are replaced.
        QTest::newRow("index not a number") << p + "{\"id\":\"x\",\"parentMoveIndex\":\"4\"}" << "x"
                                            << p + "{\"id\":\"x\",\"parentMoveIndex\":\"4\"}" << "main" << 2;
        // A fractional index is accepted and cut down, not rounded: 7.9 gives 7.
        QTest::newRow("real index") << p + "{\"id\":\"x\",\"name\":\"N\",\"parentId\":\"y\",\"parentMoveIndex\":7.9}"
                                    << "x" << "N" << "y" << 7;
        QTest::newRow("plain") << "Thế hay" << "saved_variation_3" << "Thế hay" << "main" << 2;
    }
    void decodeEdgeCases() {
        QFETCH(QString, tag);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(int, start);
        const StoredLineHeader h = decodeStoredLine(CustomVariation{tag, {"h2e2"}, 2}, 3);
        QCOMPARE(h.id, id);
        QCOMPARE(h.name, name);
        QCOMPARE(h.parentId, parent);
        QCOMPARE(h.startIndex, start);
    }

    void routeEntries() {
        const QVariantList entries{
            QVariantMap{{"currentId", 0}, {"parentId", 0}, {"moveIndex", 3}, {"moves", QVariantList{"h2e2"}}},
            QVariantMap{{"currentId", 4}, {"parentId", 0}, {"moveIndex", 3}, {"moves", QVariantList{}}},
            QVariantMap{{"currentId", 5}, {"parentId", 0}, {"moveIndex", 3}, {"moves", QVariantList{"c3c4", 7}}},
            QVariantMap{{"currentId", 6}, {"parentId", 5}, {"moveIndex", 99}, {"moves", QVariantList{"a3a4"}}},
            QVariantMap{{"currentId", 7}, {"moveIndex", 0}, {"moves", QVariantList{"a3a4"}}},
            QString("not a map")};
        // Three of six entries survive: the one with id 0, the one without moves and the one that
        // is no map are dropped. The server's moveIndex is one higher than the start, so 3 becomes
        // 2; 99 is held to the limit of 10 and 0 stays at 0.
        const auto lines = routeLines(entries, 10, true);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].id, QString("api_var_5"));
        QCOMPARE(lines[0].parentId, QString("main"));
        QCOMPARE(lines[0].startIndex, 2);
        QCOMPARE(lines[0].name, QString("Biến thể 5"));
        // The number 7 in the move list is left out, and the line keeps its one text move.
        QCOMPARE(lines[0].movesUci, QStringList{"c3c4"});
        QCOMPARE(lines[1].parentId, QString("api_var_5"));
        QCOMPARE(lines[1].startIndex, 10);
        QCOMPARE(lines[2].startIndex, 0);
        QCOMPARE(routeLines(entries, 10, false)[0].name, QString("Variation 5"));
    }
};

// Nothing here needs a window, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestAnalysisLines)
#include "test_analysis_lines.moc"
