// The date-time reader shared by server and stored times.
#include "core/date_time.h"

#include <QtTest>

using namespace pelvaro;

// Each row pairs a text with one string that encodes the outcome, and reading() decodes it: empty
// means refused, a "local:" prefix means a time without a zone, and the rest is a UTC instant.
class DateTimeTest : public QObject {
    Q_OBJECT
private slots:
    void reading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");  // ISO form of the UTC instant; empty = none; "local:" = a local time
        QTest::newRow("Z") << "2024-03-05T10:20:30Z"
                           << "2024-03-05T10:20:30.000Z";
        // A clock seven hours ahead of UTC shows 10:20:30 when UTC is at 03:20:30.
        QTest::newRow("offset") << "2024-03-05T10:20:30+07:00"
                                << "2024-03-05T03:20:30.000Z";
        // A blank may stand for the T and the seconds may be left out; 10:20 plus 1 h 30 min gives
        // 11:50.
        QTest::newRow("negative offset without colon") << "2024-03-05 10:20-0130"
                                                       << "2024-03-05T11:50:00.000Z";
        QTest::newRow("fraction cut to ms") << "2024-03-05T10:20:30.123456Z"
                                            << "2024-03-05T10:20:30.123Z";
        QTest::newRow("basic format") << "20240305T102030Z"
                                      << "2024-03-05T10:20:30.000Z";
        QTest::newRow("date only") << "2024-03-05"
                                   << "local:2024-03-05T00:00:00.000";
        QTest::newRow("no zone") << "2024-03-05T10:20:30.5"
                                 << "local:2024-03-05T10:20:30.500";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("word") << "yesterday"
                              << "";
        // The day is checked against its month, not rolled over into March.
        QTest::newRow("no such day") << "2024-02-30"
                                     << "";
        QTest::newRow("hour 25") << "2024-03-05T25:00:00Z"
                                 << "";
        QTest::newRow("trailing text") << "2024-03-05T10:20:30Z tomorrow"
                                       << "";
    }
    void reading() {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const auto value = tryParseDateTime(text);
        if (utc.isEmpty()) {
            QVERIFY(!value.has_value());
            return;
        }
        QVERIFY(value.has_value());
        if (utc.startsWith("local:")) {
            QCOMPARE(value->timeSpec(), Qt::LocalTime);
            // Local times print without a zone, so the result does not depend on the machine's
            // time zone. mid(6) cuts off the six characters of "local:".
            QCOMPARE(value->toString(Qt::ISODateWithMs), utc.mid(6));
        } else {
            QCOMPARE(value->timeSpec(), Qt::UTC);
            QCOMPARE(value->toString(Qt::ISODateWithMs), utc);
        }
    }
};

QTEST_GUILESS_MAIN(DateTimeTest)
#include "test_date_time.moc"
