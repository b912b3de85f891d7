#include <QtTest>

#include "shell/popups/drag_to_close_sheet.h"

using namespace pelvaro;

class DragToCloseSheetTest : public QObject {
    Q_OBJECT
private slots:
    void releaseDecides_data() {
        QTest::addColumn<QList<qreal>>("drags");
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<qreal>("offsetBeforeRelease");
        QTest::newRow("exactly 80 snaps back") << QList<qreal>{80} << 0.0 << false << 80.0;
        QTest::newRow("81 closes") << QList<qreal>{81} << 0.0 << true << 81.0;
        QTest::newRow("fling after a few pixels") << QList<qreal>{4} << 501.0 << true << 4.0;
        QTest::newRow("500 is no fling") << QList<qreal>{4} << 500.0 << false << 4.0;
        QTest::newRow("upward moves ignored") << QList<qreal>{300, -100} << 0.0 << true << 300.0;
        QTest::newRow("limited to 600") << QList<qreal>{1000} << 0.0 << true << 600.0;
        QTest::newRow("in steps") << QList<qreal>{40, 0, 41} << 0.0 << true << 81.0;
    }
    void releaseDecides() {
        QFETCH(QList<qreal>, drags);
        QFETCH(qreal, velocity);
        int closed = 0;
        DragToCloseSheet sheet("Title", nullptr, [&] { ++closed; });
        for (qreal dy : drags) sheet.dragUpdate(dy);
        QTEST(sheet.dragOffset(), "offsetBeforeRelease");
        sheet.dragEnd(velocity);
        QFETCH(bool, closes);
        QCOMPARE(closed, closes ? 1 : 0);
        if (!closes) QCOMPARE(sheet.dragOffset(), 0.0);
    }

    void headerDragMovesTheSheet() {
        int closed = 0;
        DragToCloseSheet sheet("Title", nullptr, [&] { ++closed; });
        sheet.resize(600, 400);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QWidget* header = sheet.header();
        const QPoint start(header->width() / 2, header->height() / 2);
        QTest::mousePress(header, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step) {
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, step * 10)),
                             header->mapToGlobal(QPointF(start + QPoint(0, step * 10))), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(header, &move);
        }
        QCOMPARE(sheet.dragOffset(), 100.0);
        QTest::qWait(150);  // a pause: no fling
        QTest::mouseRelease(header, Qt::LeftButton, {}, start + QPoint(0, 100));
        QCOMPARE(closed, 1);
    }
};

QTEST_MAIN(DragToCloseSheetTest)
#include "test_drag_to_close_sheet.moc"
