// One-line texts of the UI kit: whatever the text, a row made of them keeps
// its height and its width, and the text is read on one line to its end.
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtTest>

#include "shared/widgets/one_line_label.h"

using namespace pelvaro;

class OneLineLabelTest : public QObject {
    Q_OBJECT
private slots:
    void aRowKeepsItsShape_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "Hẹn mai" << false;
        QTest::newRow("5,000 characters") << QString(5000, QLatin1Char('x')) << true;
        QTest::newRow("words without end") << QString("chơi cờ ").repeated(600) << true;
        QTest::newRow("line breaks") << "một\nhai\r\nba\n\n\nbốn" << false;
        QTest::newRow("long with breaks") << QString("dòng\n").repeated(800) << true;
    }
    void aRowKeepsItsShape() {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QWidget row;
        auto* h = new QHBoxLayout(&row);
        auto* column = new QVBoxLayout;
        auto* name = new OneLineLabel(QStringLiteral("Giang"), &row);
        auto* line = new OneLineLabel(text, &row);
        column->addWidget(name);
        column->addWidget(line);
        h->addLayout(column, 1);
        row.resize(320, 10);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const int oneLine = line->fontMetrics().height();
        QCOMPARE(line->height(), oneLine);
        QVERIFY2(row.minimumSizeHint().width() <= 320, qPrintable(QString::number(row.minimumSizeHint().width())));
        QVERIFY2(row.sizeHint().height() <= 2 * oneLine + 40, qPrintable(QString::number(row.sizeHint().height())));
        QVERIFY(line->width() <= row.width());
        QCOMPARE(line->text(), text);  // the whole text stays with the label
        const QString shown = line->shownText();
        QVERIFY(!shown.contains(QLatin1Char('\n')) && !shown.contains(QLatin1Char('\r')));
        QCOMPARE(line->isCut(), cut);
        QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
        QVERIFY(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width());
        // Wider, more of the text; the height stays one line.
        row.resize(900, 10);
        QCoreApplication::processEvents();
        QCOMPARE(line->height(), oneLine);
        QVERIFY(line->shownText().size() >= shown.size());
    }
};

QTEST_MAIN(OneLineLabelTest)
#include "test_one_line_label.moc"
