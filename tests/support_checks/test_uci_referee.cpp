#include <QtTest>

#include "test_env.h"
#include "uci_referee.h"

// The referee is the oracle of other suites; a wrong translation here would
// make them agree with a wrong rule set.
class UciRefereeTest : public QObject {
    Q_OBJECT
    testsupport::UciReferee referee;
    const QString start = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
private slots:
    void initTestCase() {
        START_REFEREE_OR_SKIP(referee);
    }
    void squareTexts_data() {
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("theirs");
        QTest::newRow("cannon") << "h2e2" << "h3e3";
        QTest::newRow("back rank") << "a0a1" << "a1a2";
        QTest::newRow("top rank") << "e9e8" << "e10e9";
    }
    void squareTexts() {
        QFETCH(QString, ours);
        QFETCH(QString, theirs);
        QCOMPARE(testsupport::UciReferee::toEngineMove(ours), theirs);
        QCOMPARE(testsupport::UciReferee::fromEngineMove(theirs), ours);
    }
    void startPosition() {
        const QStringList moves = referee.legalMoves(start);
        QCOMPARE(moves.size(), 44);
        QVERIFY(moves.contains("h2e2"));
        QVERIFY(moves.contains("b0c2"));
        QCOMPARE(referee.perft(start, 2), quint64(1920));
        QMap<QString, quint64> divide;
        QCOMPARE(referee.perft(start, 2, &divide), quint64(1920));
        QCOMPARE(divide.size(), 44);
        quint64 sum = 0;
        for (quint64 n : divide) sum += n;
        QCOMPARE(sum, quint64(1920));
        // Moves played before the position are translated too.
        QCOMPARE(quint64(referee.legalMoves(start, {"h2e2"}).size()), divide.value("h2e2"));
    }
    void searchFindsMateInOne() {
        // The soldier holds e8 and the red general holds the d file.
        const auto result = referee.search("4k4/9/4P4/9/9/9/9/9/9/R2K5 w - - 0 1", "depth 6");
        QCOMPARE(result.bestMove, QString("a0a9"));
        QVERIFY(result.last.mate);
        QCOMPARE(result.last.score, 1);
    }
};

QTEST_GUILESS_MAIN(UciRefereeTest)
#include "test_uci_referee.moc"
