/*
 * Runs toast cards against the real clock and checks when they enter, how long they live and in
 * what order they lie. In two tests notices go into a shared list, a presenter hands them to its
 * stack, and a card whose life is over leads to its notice leaving the list. The life-cycle test
 * uses a bare stack and plays the presenter's part itself: it answers each dismissal with the
 * notices that remain. The timings are shortened, and the margins around them allow for a busy
 * machine.
 */
#include <QtTest>

#include "app/popups/toast_stack.h"

#include <QElapsedTimer>

using namespace pelvaro;

namespace {
// Fast timings keep the proportions that matter: stagger apart, a life, a fade.
const ToastTiming kTiming{20, 100, 600};

// The key ends up as the notice's messageKey, which is how the tests tell the cards apart.
AppNotice notice(const char* key, NoticeLevel level = NoticeLevel::info) {
    return AppNotice::create(level, key, "notice_info");
}
}  // namespace

class ToastStackTest : public QObject {
    Q_OBJECT
private slots:
    void cardsEnterStaggeredNewestOnTop() {
        QWidget host;
        host.resize(1280, 720);
        auto list = std::make_shared<NoticeListNotifier>();
        NoticePresenter presenter(&host, list, kTiming);
        host.show();
        list->add(notice("first"));
        list->add(notice("second"));
        list->add(notice("third"));
        // Added one by one in the same turn of the loop, they still count as one arrival each.
        ToastStack* stack = presenter.stack();
        QCOMPARE(stack->cards().size(), 3);
        QCOMPARE(stack->cards().first()->notice().messageKey, QString("third"));  // newest on top
        QVERIFY(stack->cards().first()->y() < stack->cards().last()->y());
        // On a host 720 high the stack's lower edge has to lie above 710.
        QVERIFY(stack->geometry().bottom() < host.height() - 10);
    }

    void staggerLifeAndCloseById() {
        QWidget host;
        host.resize(1280, 720);
        auto list = std::make_shared<NoticeListNotifier>();
        ToastStack stack(&host, kTiming);
        // There is no presenter here to place the stack, so the test does it.
        stack.placeIn(host.rect());
        host.show();
        // The window is shown and settled before the clock starts, so its first paint is not
        // counted in the entrance times.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::qWait(50);
        QVector<AppNotice> three;
        for (const char* key : {"a", "b", "c"}) {
            AppNotice n = notice(key);
            // Serials run 1, 2, 3 in order of arrival; the loop below closes number 2 as the
            // middle one.
            n.serial = three.size() + 1;
            three.append(n);
        }
        QElapsedTimer clock;
        clock.start();
        QHash<quint64, qint64> appeared, left;
        connect(&stack, &ToastStack::dismissed, &stack, [&](quint64 serial) {
            // Recorded before the rest is gathered, so the card that is leaving is already left
            // out of it.
            left.insert(serial, clock.elapsed());
            QVector<AppNotice> rest;
            for (const AppNotice& n : three)
                if (!left.contains(n.serial)) rest.append(n);
            stack.setNotices(rest);  // the presenter removes it; the others' timers must survive
        });
        stack.setNotices(three);
        // The last card should be gone at about 200 + 620 = 820 ms. The limit of 1200 ms ends the
        // loop if one never leaves.
        while (clock.elapsed() < 1200 && left.size() < 3) {
            for (const AppNotice& n : three)
                if (ToastCard* c = stack.cardFor(n.serial); c && c->opacity() > 0 && !appeared.contains(n.serial))
                    appeared.insert(n.serial, clock.elapsed());
            if (clock.elapsed() >= 300 && !left.contains(2) && stack.cardFor(2)) stack.dismiss(2);  // close the middle
            QTest::qWait(2);
        }
        QCOMPARE(appeared.size(), 3);
        const auto report = [&] {
            return qPrintable(QString("appeared %1 %2 %3, left %4 %5 %6").arg(appeared[1]).arg(appeared[2])
                                  .arg(appeared[3]).arg(left[1]).arg(left[2]).arg(left[3]));
        };
        // Measured from the first card's entrance: 100 and 200 ms apart.
        QVERIFY2(qAbs(appeared[2] - appeared[1] - 100) < 70, report());
        QVERIFY2(qAbs(appeared[3] - appeared[1] - 200) < 70, report());
        // The middle one went when closed; the others 600 ms (+ fade) after they first appeared.
        QVERIFY2(left[2] >= 300 && left[2] < 400, report());
        // 620 is the life of 600 ms and the 20 ms from kTiming, counted from the card's own
        // entrance and not from the start of the clock.
        QVERIFY2(qAbs(left[1] - appeared[1] - 620) < 90, report());
        QVERIFY2(qAbs(left[3] - appeared[3] - 620) < 90, report());
    }

    void laterArrivalKeepsEarlierClocks() {
        QWidget host;
        host.resize(1280, 720);
        auto list = std::make_shared<NoticeListNotifier>();
        NoticePresenter presenter(&host, list, kTiming);
        host.show();
        QElapsedTimer clock;
        clock.start();
        list->add(notice("early", NoticeLevel::error));
        QTest::qWait(300);
        list->add(notice("late", NoticeLevel::success));
        // The early card is not replayed: still fully shown right after the later arrival.
        QTest::qWait(30);
        // The newest card is first, so the last one is the early card.
        QCOMPARE(presenter.stack()->cards().last()->opacity(), 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(int(list->notices().size()), 1, 1000);
        // Had the later arrival restarted the early card's life, it would have stayed until about
        // 300 + 620 = 920 ms; on its own clock it is gone near 620.
        QVERIFY2(clock.elapsed() < 800, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(list->notices().first().messageKey, QString("late"));
        QTRY_COMPARE_WITH_TIMEOUT(int(list->notices().size()), 0, 1000);
        // With its last notice gone the stack hides itself.
        QVERIFY(!presenter.stack()->isVisible());
    }

    void levelLooks() {
        // QColor::rgb() gives alpha as 0xFF, hence the leading FF in these constants.
        QCOMPARE(toastLook(NoticeLevel::error).main.rgb(), 0xFFC0392Bu);
        QCOMPARE(toastLook(NoticeLevel::error).icon, 0xE238u);
        QCOMPARE(toastLook(NoticeLevel::info).main.rgb(), 0xFFD4A843u);
        QCOMPARE(toastLook(NoticeLevel::info).accent.rgb(), 0xFFE8C96Au);
        QCOMPARE(toastLook(NoticeLevel::warning).icon, 0xF02A0u);
        QCOMPARE(toastLook(NoticeLevel::success).icon, 0xE15Au);
    }
};

QTEST_MAIN(ToastStackTest)
#include "test_toast_stack.moc"
