#include "shared/widgets/widget_support.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace pelvaro;

namespace {

// Counts the times its style was resolved again after it was made.
class Row : public QLabel {
public:
    using QLabel::QLabel;
    int restyled = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::StyleChange) ++restyled;
        return QLabel::event(e);
    }
};

// A page with its own sheet whose rows are made by whenPlaced, as a routed page does.
struct Page {
    QWidget* widget = new QWidget;
    QList<Row*> rows;
    int builds = 0;
    Page() {
        widget->setStyleSheet("QLabel { color: #336699; padding: 2px; }");
        new QVBoxLayout(widget);
        whenPlaced(widget, [this] {
            ++builds;
            for (int i = 0; i < 5; ++i) {
                rows << new Row(QString::number(i), widget);
                widget->layout()->addWidget(rows.last());
                rows.last()->sizeHint();  // as a page's layout code asks for it
            }
        });
    }
};

}  // namespace

class TestWhenPlaced : public QObject {
    Q_OBJECT
private slots:
    void buildsOnceWhenPlaced_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("put in a stack under a styled window") << "stack";
        QTest::newRow("given a parent") << "parent";
        QTest::newRow("shown alone") << "shown";
    }
    void buildsOnceWhenPlaced() {
        QFETCH(QString, how);
        QWidget window;
        window.setStyleSheet("QLabel { color: #aa3300; } QWidget { font-size: 15px; }");
        auto* stack = new QStackedWidget(&window);
        window.resize(400, 300);
        window.show();
        Page page;
        QCOMPARE(page.builds, 0);  // nothing made while it stands alone
        if (how == "stack") {
            stack->addWidget(page.widget);
            stack->setCurrentWidget(page.widget);
        } else if (how == "parent") {
            page.widget->setParent(&window);
            page.widget->show();
        } else {
            page.widget->show();
        }
        QCOMPARE(page.builds, 1);
        QCOMPARE(page.rows.size(), 5);
        // Each row was styled where it stays: none resolved again by the move.
        for (Row* row : page.rows) QCOMPARE(row->restyled, 0);
        page.widget->hide();
        page.widget->show();
        QCOMPARE(page.builds, 1);
        if (how == "shown") delete page.widget;
    }

    void buildsAtOnceWhenAlreadyPlaced() {
        QWidget parent;
        auto* child = new QWidget(&parent);
        int builds = 0;
        whenPlaced(child, [&] { ++builds; });
        QCOMPARE(builds, 1);
        child->setParent(nullptr);
        child->setParent(&parent);
        QCOMPARE(builds, 1);
    }
};

QTEST_MAIN(TestWhenPlaced)
#include "test_when_placed.moc"
