// The Studio's tree of lines: following, extending and branching at the
// shown move, names, the rows and positions of each line against a replay on
// the rules, selection, deletion and the branch records the move list gets.

#include "local_play/studio/studio_variations.h"
#include "shared/move_list/move_list_analysis.h"
#include "rules/board_state.h"
#include "rules/position.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;

namespace {

const QString kStart = QString::fromLatin1(kStandardStartFen);
// Black to move: after Red's central cannon.
const QString kBlackFirst = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1");

// The position after `moves` from `fen`, by the rules.
QString replay(const QString& fen, const QStringList& moves) {
    BoardState b;
    b.loadFromFen(fen, true);
    for (const QString& m : moves)
        if (!applyUciMove(b, m)) return QStringLiteral("refused ") + m;
    return b.fen();
}

// Every row of every line shows the position a replay reaches.
void checkLinesAgainstReplay(StudioVariations& v) {
    for (const AnalysisVariation& line : VariationMap(v.lines())) {
        if (line.id != v.currentId()) QVERIFY(v.selectVariation(line.id).has_value());
        const QStringList moves = v.currentLineMoves();
        const QList<MoveHistoryEntry> rows = v.history();
        QCOMPARE(rows.size(), moves.size() + v.rowShift());
        for (int i = 0; i < moves.size(); ++i) {
            const int row = v.rowOfIndex(i);
            QCOMPARE(*rows[row].uci, moves[i]);
            QCOMPARE(*v.fenAtRow(row), replay(v.startFen(), moves.mid(0, i + 1)));
            const auto shown = v.selectRow(row);
            QVERIFY(shown);
            QCOMPARE(shown->fen, replay(v.startFen(), moves.mid(0, i + 1)));
            QCOMPARE(*shown->lastMove, moves[i]);
            QCOMPARE(v.currentIndex(), i);
        }
    }
}

}  // namespace

class TestStudioVariations : public QObject {
    Q_OBJECT
private slots:
    void followExtendAndBranch();
    void branchOfABranchTakesTheOwnerAsParent();
    void blackToMoveStartsWithThePlaceholder();
    void deleteRemovesTheSubtreeAndReturnsToTheStart();
    void branchRecordsOfTheTree();
};

void TestStudioVariations::followExtendAndBranch() {
    StudioVariations v;
    v.setUp(kStart, false);
    QCOMPARE(v.lines().size(), 1);
    QCOMPARE(v.current()->name, QStringLiteral("Main branch"));
    QCOMPARE(v.currentIndex(), -1);
    QVERIFY(!v.branchesForList());  // one line: no branch map
    for (const char* m : {"h2e2", "h9g7", "h0g2"})
        QCOMPARE(v.recordMove(QString(), QString::fromLatin1(m), 1, false), StudioVariations::Recorded::appended);
    QCOMPARE(v.currentIndex(), 2);

    // Back to m0: m1 again follows the line.
    QVERIFY(v.selectRow(0));
    QCOMPARE(v.currentIndex(), 0);
    const int version = v.historyVersion();
    QCOMPARE(v.recordMove(QString(), QStringLiteral("h9g7"), 2, false), StudioVariations::Recorded::followed);
    QCOMPARE(v.currentIndex(), 1);
    QCOMPARE(v.current()->movesUci.size(), 3);
    QCOMPARE(v.historyVersion(), version);  // nothing changed in the line

    // Another move than m1 opens the first variation, named by count.
    QVERIFY(v.selectRow(0));
    QCOMPARE(v.recordMove(QStringLiteral("M2.8/7"), QStringLiteral("b9c7"), 1000, false), StudioVariations::Recorded::branched);
    const AnalysisVariation* b1 = v.current();
    QCOMPARE(b1->id, QStringLiteral("variation_1000"));
    QCOMPARE(v.lastCreatedId(), b1->id);
    QCOMPARE(b1->name, QStringLiteral("Variation 1"));
    QCOMPARE(b1->startIndex, 1);
    QCOMPARE(b1->parentId, QStringLiteral("main"));
    QCOMPARE(b1->movesUci, QStringList{"b9c7"});
    QCOMPARE(v.line("main")->children, QStringList{"variation_1000"});
    QCOMPARE(v.currentIndex(), 1);
    QCOMPARE(v.currentLineMoves(), (QStringList{"h2e2", "b9c7"}));

    // Vietnamese names, and a clock that repeats still gives a fresh id.
    QVERIFY(v.selectVariation("main"));
    QVERIFY(v.selectRow(0));
    QCOMPARE(v.recordMove(QString(), QStringLiteral("c6c5"), 1000, true), StudioVariations::Recorded::branched);
    QCOMPARE(v.current()->name, QStringLiteral("Biến thể 2"));
    QCOMPARE(v.current()->id, QStringLiteral("variation_1001"));

    // Renaming: blank keeps the old name, text is trimmed.
    QVERIFY(v.rename(b1->id, QStringLiteral("   ")));
    QCOMPARE(v.line("variation_1000")->name, QStringLiteral("Variation 1"));
    QVERIFY(v.rename("variation_1000", QStringLiteral("  Horse first ")));
    QCOMPARE(v.line("variation_1000")->name, QStringLiteral("Horse first"));
    QVERIFY(!v.rename("nope", QStringLiteral("x")));

    // A language switch renames the given names, never the player's own.
    v.retitle(false);
    QCOMPARE(v.line("variation_1001")->name, QStringLiteral("Variation 2"));
    QCOMPARE(v.line("main")->name, QStringLiteral("Main branch"));
    QCOMPARE(v.line("variation_1000")->name, QStringLiteral("Horse first"));
    v.retitle(true);
    QCOMPARE(v.line("variation_1001")->name, QStringLiteral("Biến thể 2"));
    QCOMPARE(v.line("main")->name, QStringLiteral("Nhánh chính"));

    checkLinesAgainstReplay(v);
}

void TestStudioVariations::branchOfABranchTakesTheOwnerAsParent() {
    StudioVariations v;
    v.setUp(kStart, false);
    for (const char* m : {"h2e2", "h9g7", "h0g2"}) v.recordMove(QString(), QString::fromLatin1(m), 1, false);
    QVERIFY(v.selectRow(0));
    v.recordMove(QString(), QStringLiteral("b9c7"), 10, false);                 // var 1 at index 1
    QCOMPARE(v.recordMove(QString(), QStringLiteral("b0c2"), 11, false), StudioVariations::Recorded::appended);
    QCOMPARE(v.current()->movesUci, (QStringList{"b9c7", "b0c2"}));
    QCOMPARE(v.currentIndex(), 2);

    // Off var 1's own move at index 2: parent var 1, start 2.
    QVERIFY(v.selectRow(1));
    QCOMPARE(v.recordMove(QString(), QStringLiteral("g3g4"), 20, false), StudioVariations::Recorded::branched);
    const AnalysisVariation* b2 = v.current();
    QCOMPARE(b2->parentId, QStringLiteral("variation_10"));
    QCOMPARE(b2->startIndex, 2);
    QCOMPARE(v.currentLineMoves(), (QStringList{"h2e2", "b9c7", "g3g4"}));
    QCOMPARE(*v.variationStartFen(b2->id), replay(kStart, {"h2e2", "b9c7"}));

    // From var 2 at index 0, the move at index 1 belongs to var 1: the new
    // branch hangs there, not under var 2.
    QVERIFY(v.selectRow(0));
    QCOMPARE(v.recordMove(QString(), QStringLiteral("a9a8"), 30, false), StudioVariations::Recorded::branched);
    QCOMPARE(v.current()->parentId, QStringLiteral("variation_10"));
    QCOMPARE(v.current()->startIndex, 1);
    QCOMPARE(v.currentLineMoves(), (QStringList{"h2e2", "a9a8"}));
    QCOMPARE(v.ownerOf("variation_20", 0), QStringLiteral("main"));
    QCOMPARE(v.ownerOf("variation_20", 1), QStringLiteral("variation_10"));
    QCOMPARE(v.ownerOf("variation_20", 2), QStringLiteral("variation_20"));

    // Selecting a line shows its first own move.
    const auto shown = v.selectVariation("variation_20");
    QVERIFY(shown);
    QCOMPARE(v.currentIndex(), 2);
    QCOMPARE(*shown->lastMove, QStringLiteral("g3g4"));
    QCOMPARE(shown->fen, replay(kStart, {"h2e2", "b9c7", "g3g4"}));
    QVERIFY(!v.selectVariation("variation_20"));  // already shown
    QVERIFY(!v.selectVariation("unknown"));

    checkLinesAgainstReplay(v);
}

void TestStudioVariations::blackToMoveStartsWithThePlaceholder() {
    StudioVariations v;
    v.setUp(kBlackFirst, true);
    QCOMPARE(v.current()->name, QStringLiteral("Nhánh chính"));
    QVERIFY(v.startsWithBlack());
    QVERIFY(v.history().isEmpty());  // no moves: no placeholder either
    QCOMPARE(v.rowShift(), 0);
    for (const char* m : {"h9g7", "h0g2", "i9h9"}) v.recordMove(QString(), QString::fromLatin1(m), 1, true);
    const QList<MoveHistoryEntry> rows = v.history();
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows[0].notation.isEmpty());
    QCOMPARE(*rows[0].fen, replay(kBlackFirst, {}));
    QVERIFY(rows[0].isRed);
    QVERIFY(!rows[1].isRed);  // Black's first move
    QVERIFY(rows[2].isRed);
    QCOMPARE(rows[1].moveNumber, 1);
    QCOMPARE(rows[3].moveNumber, 2);
    QCOMPARE(v.highlightedRow(), 3);

    // Row 0 is the start; row k is move k - 1.
    auto shown = v.selectRow(0);
    QVERIFY(shown);
    QCOMPARE(v.currentIndex(), -1);
    QCOMPARE(shown->fen, replay(kBlackFirst, {}));
    QVERIFY(!shown->lastMove);
    QCOMPARE(v.highlightedRow(), 0);
    shown = v.selectRow(2);
    QCOMPARE(v.currentIndex(), 1);
    QCOMPARE(*shown->lastMove, QStringLiteral("h0g2"));

    // A branch from the start: index 0, its first row is still row 1.
    QVERIFY(v.selectRow(0));
    QCOMPARE(v.recordMove(QString(), QStringLiteral("b9c7"), 5, true), StudioVariations::Recorded::branched);
    QCOMPARE(v.current()->startIndex, 0);
    QCOMPARE(v.highlightedRow(), 1);
    checkLinesAgainstReplay(v);
    // The list's line switcher sits on that row and offers Black's two first moves.
    const std::optional<BranchMap> branches = v.branchesForList();
    QVERIFY(branches);
    QVERIFY(variationChoicesAt(*branches, v.currentId(), 0).size() < 2);
    const QList<VariationChoice> fork = variationChoicesAt(*branches, v.currentId(), 1);
    QCOMPARE(fork.size(), 2);
    for (const VariationChoice& c : fork) {
        QCOMPARE(variationMoveLabel(c.moveText, c.moveIndex).side, Side::black);
        QCOMPARE(c.moveText, v.line(c.id)->movesUci.first());  // recorded without a notation here
        QVERIFY(moveNotationIn(kBlackFirst, c.moveText));
    }
}

void TestStudioVariations::deleteRemovesTheSubtreeAndReturnsToTheStart() {
    StudioVariations v;
    v.setUp(kStart, false);
    for (const char* m : {"h2e2", "h9g7"}) v.recordMove(QString(), QString::fromLatin1(m), 1, false);
    QVERIFY(v.selectRow(0));
    v.recordMove(QString(), QStringLiteral("b9c7"), 10, false);
    v.recordMove(QString(), QStringLiteral("b0c2"), 11, false);
    QVERIFY(v.selectRow(1));
    v.recordMove(QString(), QStringLiteral("g3g4"), 20, false);  // child of var 10
    QVERIFY(v.selectVariation("main"));
    QVERIFY(v.selectRow(0));
    v.recordMove(QString(), QStringLiteral("c6c5"), 30, false);  // another child of main

    // Deleting a line that is not shown changes nothing on the board.
    QCOMPARE(v.currentId(), QStringLiteral("variation_30"));
    bool removed = false;
    QVERIFY(!v.deleteVariation("variation_20", &removed));
    QVERIFY(removed);
    QVERIFY(!v.line("variation_20"));
    QVERIFY(v.line("variation_10")->children.isEmpty());

    // Deleting the shown line's ancestor: back to the main line's start.
    QVERIFY(v.selectVariation("variation_10"));
    QVERIFY(v.selectRow(1));
    v.recordMove(QString(), QStringLiteral("g3g4"), 40, false);
    QCOMPARE(v.currentId(), QStringLiteral("variation_40"));
    const auto shown = v.deleteVariation("variation_10", &removed);
    QVERIFY(shown);
    QCOMPARE(shown->fen, replay(kStart, {}));
    QCOMPARE(v.currentId(), QStringLiteral("main"));
    QCOMPARE(v.currentIndex(), -1);
    QVERIFY(!v.line("variation_10"));
    QVERIFY(!v.line("variation_40"));  // its descendant went with it
    QCOMPARE(v.line("main")->children, QStringList{"variation_30"});
    QVERIFY(!v.deleteVariation("main", &removed));
    QVERIFY(!removed);
    checkLinesAgainstReplay(v);
}

void TestStudioVariations::branchRecordsOfTheTree() {
    StudioVariations v;
    v.setUp(kStart, false);
    v.recordMove(QStringLiteral("C2.5"), QStringLiteral("h2e2"), 1, false);
    v.recordMove(QString(), QStringLiteral("h9g7"), 1, false);
    QVERIFY(v.selectRow(0));
    v.recordMove(QStringLiteral("M2.3"), QStringLiteral("b9c7"), 7, false);
    const auto map = v.branchesForList();
    QVERIFY(map);
    QCOMPARE(map->size(), 2);
    const nlohmann::ordered_json main = toJson((*map)[0]);
    QCOMPARE(QString::fromStdString(main.dump()),
             QStringLiteral(R"({"id":"main","name":"Main branch","moves":[{"uci":"h2e2","san":"C2.5"},)"
                            R"({"uci":"h9g7","san":"h9g7"}],"parentBranchId":null,"startFromIndex":0})"));
    const nlohmann::ordered_json branch = toJson((*map)[1]);
    QCOMPARE(QString::fromStdString(branch.dump()),
             QStringLiteral(R"({"id":"variation_7","name":"Variation 1","moves":[{"uci":"b9c7","san":"M2.3"}],)"
                            R"("parentBranchId":"main","startFromIndex":1})"));
}

QTEST_GUILESS_MAIN(TestStudioVariations)
#include "test_studio_variations.moc"
