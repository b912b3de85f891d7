// Branch records: JSON and text forms, strict reading, and the branch map a
// page builds from its lines.
#include "rules/branch_records.h"

#include <QtTest>

using namespace pelvaro;

// Covers writing, reading and building branches; comparisons use the records' own equality.
class BranchRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void jsonRoundTripAndTextForms() {
        // The name holds quotes and a non-ASCII letter, so the dump checks escaping and UTF-8 as
        // well.
        const Branch b{"v1", "Nhánh \"A\"", {{"h2e2", "C2=5"}, {"h9g7", "N8+7"}}, QString("main"), 4};
        // The ordered type keeps keys as inserted, which allows a comparison of the whole text.
        const nlohmann::ordered_json j = toJson(b);
        QCOMPARE(QString::fromStdString(j.dump()),
                 QString::fromUtf8("{\"id\":\"v1\",\"name\":\"Nhánh \\\"A\\\"\",\"moves\":[{\"uci\":\"h2e2\",\"san\":\"C2=5\"},"
                                   "{\"uci\":\"h9g7\",\"san\":\"N8+7\"}],\"parentBranchId\":\"main\",\"startFromIndex\":4}"));
        QCOMPARE(branchFromJson(j), std::optional<Branch>(b));
        QCOMPARE(toString(b), QString("Branch(id: v1, name: Nhánh \"A\", moves: 2, parent: main, startFrom: 4)"));
        QCOMPARE(toString(b.moves[0]), QString("GameMove(uci: h2e2, san: C2=5)"));
        const Branch main{"main", "Main", {}, std::nullopt, 0};
        // A missing parent is written as an explicit null and read back as no value.
        QVERIFY(toJson(main)["parentBranchId"].is_null());
        QCOMPARE(branchFromJson(toJson(main)), std::optional<Branch>(main));
    }

    void strictReadingRefusesBadShapes_data() {
        // The texts are valid JSON, so parse() succeeds and the refusal comes from
        // branchFromJson().
        QTest::addColumn<QString>("json");
        QTest::newRow("not an object") << "[]";
        QTest::newRow("no id") << "{\"name\":\"a\",\"moves\":[],\"startFromIndex\":0}";
        QTest::newRow("start as text") << "{\"id\":\"a\",\"name\":\"a\",\"moves\":[],\"startFromIndex\":\"0\"}";
        QTest::newRow("move without san") << "{\"id\":\"a\",\"name\":\"a\",\"moves\":[{\"uci\":\"h2e2\"}],\"startFromIndex\":0}";
        // This is 2^32 + 1, which would become 1 if cut to 32 bits.
        QTest::newRow("start past an int") << "{\"id\":\"a\",\"name\":\"a\",\"moves\":[],\"startFromIndex\":4294967297}";
        // This is 2^64 - 1, which would turn into -1 as a signed 64-bit number.
        QTest::newRow("start past a 64-bit int") << "{\"id\":\"a\",\"name\":\"a\",\"moves\":[],\"startFromIndex\":18446744073709551615}";
        QTest::newRow("parent as number") << "{\"id\":\"a\",\"name\":\"a\",\"moves\":[],\"parentBranchId\":3,\"startFromIndex\":0}";
    }
    void strictReadingRefusesBadShapes() {
        QFETCH(QString, json);
        QVERIFY(!branchFromJson(nlohmann::ordered_json::parse(json.toStdString())));
    }

    void branchMapFromLines() {
        AnalysisVariation main{"main", "Main", {"C2=5", "N8+7"}, {"h2e2", "h9g7"}, -1, "", {"v1"}};
        // The slot has the same name as the function under test and hides it, so the namespace
        // must be spelled out.
        QVERIFY(!pelvaro::branchMapFromLines({main}));  // one line: no map
        // Three coordinate moves meet two display moves, the second one empty, so both fallbacks
        // are reached. The coordinate list sets the length.
        AnalysisVariation v1{"v1", "Side", {"R1+1", ""}, {"a0a1", "i9i8", "b0c2"}, 1, "main", {}};
        const std::optional<BranchMap> map = pelvaro::branchMapFromLines({main, v1});
        QVERIFY(map);
        QCOMPARE(map->size(), 2);
        QCOMPARE(map->at(0).id, QString("main"));
        QVERIFY(!map->at(0).parentBranchId);
        QCOMPARE(map->at(0).startFromIndex, 0);  // the main line's -1 becomes 0
        // Missing or empty display moves fall back to the coordinate text.
        const QList<GameMove> expected{{"a0a1", "R1+1"}, {"i9i8", "i9i8"}, {"b0c2", "b0c2"}};
        QVERIFY(map->at(1).moves == expected);
        QCOMPARE(map->at(1).parentBranchId, std::optional<QString>("main"));
        QCOMPARE(map->at(1).startFromIndex, 1);
    }
};

QTEST_MAIN(BranchRecordsTest)
#include "test_branch_records.moc"
