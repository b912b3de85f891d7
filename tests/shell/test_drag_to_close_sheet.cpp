/*
 * Checks when a dragged sheet closes and where its header stands over its content. Most drag cases
 * call dragUpdate() and dragEnd() directly; one sends real mouse events to the header to show that
 * they reach the same logic. The drag adds up to an offset, and on release that offset and the
 * velocity decide between the close callback and snapping back to 0. The alignment cases compare
 * edges after mapping them all into the sheet's coordinates, so the sheet has to be laid out and
 * shown first.
 */
#include <QtTest>

#include "shell/popups/drag_to_close_sheet.h"
#include "sheet_edges.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace pelvaro;

namespace {

// The bodies sheets hold: a notice's column with the style's margins, a form
// with margins of its own, rows flush to their holder, a bare label.
QWidget* column(std::optional<QMargins> margins) {
    // Returned without a parent; the sheet it is passed to takes it in.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    // Without margins given, the layout keeps those of the style, which is the notice case.
    if (margins) layout->setContentsMargins(*margins);
    layout->addWidget(new QLabel(QStringLiteral("Lan sent you a friend request.")));
    layout->addWidget(new QPushButton(QStringLiteral("Accept")));
    return body;
}

// Where the body's parts start and end, in the sheet.
std::pair<int, int> bodyEdges(QWidget* content, QWidget* sheet) {
    // Only direct children count as parts. A bare label has none, so it stands for itself.
    QList<QWidget*> parts = content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (parts.isEmpty()) parts << content;
    // Start values that the first part replaces in both comparisons.
    int left = INT_MAX, right = INT_MIN;
    for (QWidget* w : parts) {
        const QPoint at = w->mapTo(sheet, QPoint(0, 0));
        left = std::min(left, at.x());
        right = std::max(right, at.x() + w->width());
    }
    return {left, right};
}

}  // namespace

// Lets a std::function travel through a test data column, which QFETCH needs.
Q_DECLARE_METATYPE(std::function<QWidget*()>)

class DragToCloseSheetTest : public QObject {
    Q_OBJECT
private slots:
    void releaseDecides_data() {
        QTest::addColumn<QList<qreal>>("drags");
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<qreal>("offsetBeforeRelease");
        // The limit is exclusive: 80 stays open, 81 closes.
        QTest::newRow("exactly 80 snaps back") << QList<qreal>{80} << 0.0 << false << 80.0;
        QTest::newRow("81 closes") << QList<qreal>{81} << 0.0 << true << 81.0;
        // Far below the distance limit, so the velocity alone closes it; 501 is over its limit and
        // 500 is not.
        QTest::newRow("fling after a few pixels") << QList<qreal>{4} << 501.0 << true << 4.0;
        QTest::newRow("500 is no fling") << QList<qreal>{4} << 500.0 << false << 4.0;
        // The -100 is dropped, not subtracted: the offset stays at 300.
        QTest::newRow("upward moves ignored") << QList<qreal>{300, -100} << 0.0 << true << 300.0;
        QTest::newRow("limited to 600") << QList<qreal>{1000} << 0.0 << true << 600.0;
        // 40 + 0 + 41 gives 81, so the steps add up and a zero step does no harm.
        QTest::newRow("in steps") << QList<qreal>{40, 0, 41} << 0.0 << true << 81.0;
    }
    void releaseDecides() {
        QFETCH(QList<qreal>, drags);
        QFETCH(qreal, velocity);
        int closed = 0;
        DragToCloseSheet sheet("Title", nullptr, [&] { ++closed; });
        for (qreal dy : drags) sheet.dragUpdate(dy);
        // Read before dragEnd(), because a sheet that stays open goes back to 0 on release.
        QTEST(sheet.dragOffset(), "offsetBeforeRelease");
        sheet.dragEnd(velocity);
        QFETCH(bool, closes);
        QCOMPARE(closed, closes ? 1 : 0);
        if (!closes) QCOMPARE(sheet.dragOffset(), 0.0);
    }

    // The header's row (its first piece, the title or an icon before it) starts
    // where the body's parts start, and the close sign's ink ends where they end.
    void titleStandsOverTheBody_data() {
        // The rows hold factories, not widgets, so each run builds a fresh body for its own sheet.
        QTest::addColumn<std::function<QWidget*()>>("body");
        QTest::addColumn<bool>("leading");
        QTest::newRow("notice") << std::function<QWidget*()>([] { return column(std::nullopt); }) << false;
        QTest::newRow("form") << std::function<QWidget*()>([] { return column(QMargins(28, 8, 28, 8)); }) << false;
        QTest::newRow("flush rows") << std::function<QWidget*()>([] { return column(QMargins()); }) << false;
        QTest::newRow("bare label") << std::function<QWidget*()>([]() -> QWidget* { return new QLabel("Waiting"); })
                                    << false;
        QTest::newRow("chat with an icon") << std::function<QWidget*()>([] { return column(QMargins(6, 0, 6, 0)); })
                                           << true;
    }
    void titleStandsOverTheBody() {
        QFETCH(std::function<QWidget*()>, body);
        QFETCH(bool, leading);
        QWidget* content = body();
        DragToCloseSheet sheet("Friend request received", content, [] {});
        if (leading) sheet.header()->addLeadingWidget(new QLabel(QStringLiteral("*")));
        sheet.resize(900, 420);
        sheet.show();
        // Positions are settled only once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const auto [title, closeEnd] = testsupport::sheetTitleEdges(&sheet, &sheet);
        const auto [left, right] = bodyEdges(content, &sheet);
        // The title must match to the pixel; the close sign may be off by one, as its edge is that
        // of drawn ink.
        QVERIFY2(title == left && std::abs(closeEnd - right) <= 1,
                 qPrintable(QStringLiteral("title from %1, close to %2; the body from %3 to %4").arg(title).arg(closeEnd).arg(left).arg(right)));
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
            // Built by hand so that the event carries the held left button. The global position is
            // mapped anew at each step, since the sheet may have moved under the pointer.
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, step * 10)),
                             header->mapToGlobal(QPointF(start + QPoint(0, step * 10))), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(header, &move);
        }
        // Ten moves of 10 px each, counted from the press point.
        QCOMPARE(sheet.dragOffset(), 100.0);
        // Lets the speed of the moves die away, so the 100 px, over the limit of 80, are what
        // closes the sheet.
        QTest::qWait(150);  // a pause: no fling
        QTest::mouseRelease(header, Qt::LeftButton, {}, start + QPoint(0, 100));
        QCOMPARE(closed, 1);
    }
};

QTEST_MAIN(DragToCloseSheetTest)
#include "test_drag_to_close_sheet.moc"
