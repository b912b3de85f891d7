// Reading the engine's analysis replies in both of their shapes.
#include "services/engine_analysis_reply.h"

#include <nlohmann/json.hpp>

#include <QtTest>

using pelvaro::EngineAnalysisReply;
using Json = nlohmann::ordered_json;

namespace {
// Checks how the engine's analysis replies are read into one list of entries, whether they come as
// an object with move variations or as the older plain list. Each row holds a reply as JSON text,
// which this helper lets the table write with single quotes, and the entries expected from it,
// flattened into one text by summary(). The move key function, which gives the entries' keys their
// form, is tested on its own at the end.
QString q(const char* text) { return QString::fromUtf8(text).replace('\'', '"'); }

// "key cp mate reply" per entry, "|"-separated; mate "-" when none.
QString summary(const EngineAnalysisReply& reply) {
    QStringList parts;
    for (const auto& e : reply.entries)
        parts << QStringLiteral("%1 %2 %3 %4")
                     .arg(e.key())
                     .arg(e.centipawns)
                     .arg(e.mate ? QString::number(*e.mate) : QStringLiteral("-"))
                     .arg(e.reply.isEmpty() ? QStringLiteral("-") : e.reply);
    // No entries give an empty text, which the rows with nothing readable expect.
    return parts.join(QLatin1Char('|'));
}
}  // namespace

class EngineAnalysisReplyTest : public QObject {
    Q_OBJECT
private slots:
    void shapes_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("entries");
        // True when the first item of the engine's list gave an entry; later entries do not make
        // up for a skipped first one.
        QTest::addColumn<bool>("firstRead");
        using F = EngineAnalysisReply::Form;
        // The reply is the second move of the variation, so a variation of one move has none. A
        // null mate counts as no mate, and B2E2 is keyed in lower case.
        QTest::newRow("lines in the engine's order")
            << q("{'result':{'move_variations':[{'move':'h2e2','evaluation':35,'principal_variation':['h2e2','h9g7']},"
                 "{'move':'B2E2','evaluation':-20,'mate_in':null,'principal_variation':['b2e2']}]}}")
            << int(F::variations) << "h2-e2 35 - h9g7|b2-e2 -20 - -" << true;
        // The first item has a mate but no evaluation and is dropped, so the first line counts as
        // unread. In the second, "e9" is too short for a move, which leaves the reply empty.
        QTest::newRow("a mate needs an evaluation too")
            << q("{'result':{'move_variations':[{'move':'a0a9','mate_in':2},"
                 "{'move':'i0i9','evaluation':29999,'mate_in':1,'principal_variation':['i0i9','e9','x']}]}}")
            << int(F::variations) << "i0-i9 29999 1 -" << false;
        // Only the last item is kept. Its variation is a text and not a list, which costs the
        // reply but not the entry.
        QTest::newRow("short moves, strings and non-objects are skipped")
            << q("{'result':{'move_variations':[7,{'move':'h2','evaluation':1},{'move':'h2e2','evaluation':'12'},"
                 "{'move':'c3c4','evaluation':4,'principal_variation':'c3c4 c6c5'}]}}")
            << int(F::variations) << "c3-c4 4 - -" << false;
        // The number's JSON type decides the unit: the real 0.35 is pawns and becomes 35, while
        // the integers -120 and 1 are centipawns already.
        QTest::newRow("older list: integer centipawns, real pawns")
            << q("{'result':[{'move':'h2e2','score':0.35,'ponder_moves':['h9g7']},{'move':'b2e2','score':-120},"
                 "{'move':'c3c4','score':'x'},{'move':'g3g4','score':1,'ponder_moves':['g6']}]}")
            << int(F::legacy) << "h2-e2 35 - h9g7|b2-e2 -120 - -|g3-g4 1 - -" << true;
        QTest::newRow("neither shape") << q("{'result':'not a list'}") << int(F::none) << "" << false;
        // The object needs its list of variations to count as that form; a best move alone is not
        // enough.
        QTest::newRow("an object without lines") << q("{'result':{'best_move':'h2e2'}}") << int(F::none) << "" << false;
        QTest::newRow("no result") << q("{'error':'busy'}") << int(F::none) << "" << false;
        QTest::newRow("not an object") << q("[1,2]") << int(F::none) << "" << false;
        // 99999999999 is above 2147483647, so the item is skipped and not cut down to a wrong
        // score. The form is still recognised.
        QTest::newRow("an evaluation too large for an int")
            << q("{'result':{'move_variations':[{'move':'h2e2','evaluation':99999999999}]}}") << int(F::variations)
            << "" << false;
    }
    void shapes() {
        QFETCH(QString, reply);
        const auto read = pelvaro::readEngineAnalysisReply(Json::parse(reply.toStdString()));
        // The form is compared as an int because the column holds one.
        QTEST(int(read.form), "form");
        QTEST(summary(read), "entries");
        QTEST(read.firstLineRead(), "firstRead");
    }

    void moveKeys() {
        QCOMPARE(pelvaro::engineMoveKey("h2e2"), "h2-e2");
        // Only the first four characters count, in lower case; with fewer than four the key is
        // empty.
        QCOMPARE(pelvaro::engineMoveKey("H2E2x"), "h2-e2");
        QCOMPARE(pelvaro::engineMoveKey("h2e"), QString());
    }
};

QTEST_GUILESS_MAIN(EngineAnalysisReplyTest)
#include "test_engine_analysis_reply.moc"
