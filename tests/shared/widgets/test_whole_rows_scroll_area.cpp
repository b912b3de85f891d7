// A list or a card that scrolls ends its view between two rows at rest, in
// each kind of content that holds one: a search's rows, a card's grid of
// cells under a block taller than a row, and a row too tall to keep whole.
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include "shared/widgets/whole_rows_scroll_area.h"

using namespace pelvaro;

class WholeRowsScrollAreaTest : public QObject {
    Q_OBJECT
private slots:
    void theViewEndsBetweenRows_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("cut");
        // Rows of 72 px, 8 apart: 300 px falls inside the fourth.
        QTest::newRow("a search's rows") << "rows" << 300 << true;
        QTest::newRow("a search's rows, ending on a gap") << "rows" << 316 << false;
        // A 200 px block, then cells two a row of 60 px: 300 px cuts the second row of cells.
        QTest::newRow("a card's cells") << "cells" << 300 << true;
        // One row of 400 px: ending above it would leave the view empty.
        QTest::newRow("a row taller than half the view") << "tall" << 300 << false;
    }
    void theViewEndsBetweenRows() {
        QFETCH(QString, content);
        QFETCH(int, room);
        QFETCH(bool, cut);
        QWidget holder;
        auto* column = new QVBoxLayout(&holder);
        column->setContentsMargins(0, 0, 0, 0);
        auto* area = new WholeRowsScrollArea(&holder);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column->addWidget(area);
        auto* rows = new QWidget;
        auto* list = new QVBoxLayout(rows);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(8);
        auto row = [&](int height, QLayout* into = nullptr, int at = 0) {
            auto* label = new QLabel(QStringLiteral("Em\nEm@test.local"), rows);
            label->setFixedHeight(height);
            if (auto* grid = qobject_cast<QGridLayout*>(into)) grid->addWidget(label, at / 2, at % 2);
            else list->addWidget(label);
        };
        if (content == "rows") {
            for (int i = 0; i < 8; ++i) row(72);
        } else if (content == "cells") {
            row(200);
            auto* grid = new QGridLayout;
            grid->setSpacing(12);
            list->addLayout(grid);
            for (int i = 0; i < 4; ++i) row(60, grid, i);
            row(30);
        } else {
            row(400);
            row(72);
        }
        list->addStretch(1);
        area->setRows(rows);
        holder.resize(320, room);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        QTest::qWait(20);
        QWidget* view = area->viewport();
        QCOMPARE(area->rowCut() > 0, cut);
        QCOMPARE(view->height() + area->rowCut(), room);
        for (QLabel* label : rows->findChildren<QLabel*>()) {
            const QRect shown = QRect(label->mapTo(view, QPoint(0, 0)), label->size()) & view->rect();
            if (shown.isEmpty() || (content == "tall" && label->height() == 400)) continue;
            QVERIFY2(shown.height() == label->height(),
                     qPrintable(QString("a row cut to %1 of its %2 px by a view %3 high")
                                    .arg(shown.height()).arg(label->height()).arg(view->height())));
        }
    }
};

QTEST_MAIN(WholeRowsScrollAreaTest)
#include "test_whole_rows_scroll_area.moc"
