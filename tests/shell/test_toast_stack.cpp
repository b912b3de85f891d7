#include <QtTest>

#include "core/scaling.h"
#include "core/theme_tokens.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/toast_stack.h"

#include <QLabel>
#include <QVBoxLayout>

#include <QTimer>

using namespace pelvaro;

namespace {
// Fast timings keep the proportions that matter: stagger apart, a life, a fade.
const ToastTiming kTiming{20, 100, 600};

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
        QVERIFY(stack->geometry().bottom() < host.height() - 10);
    }

    // The host sits inside the window, as the app root does; a sheet opened on
    // the window covers the host, and a snack bar added then shows above it.
    void snackBarsShowAboveAnOpenSheet() {
        QWidget window;
        window.resize(1280, 720);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* host = new QWidget;
        layout->addWidget(host);
        auto list = std::make_shared<NoticeListNotifier>();
        auto* presenter = new NoticePresenter(host, list, kTiming);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* sheet = new QLabel("sheet");
        sheet->setFixedSize(1200, 700);
        ModalLayer::Options options;
        options.durationMs = 0;
        auto* layer = new ModalLayer(host, sheet, options);
        layer->open();
        QTRY_VERIFY(sheet->isVisible());
        list->add(notice("over the sheet"));
        QTRY_COMPARE(presenter->stack()->cards().size(), 1);
        ToastCard* card = presenter->stack()->cards().first();
        QTRY_VERIFY(card->isVisible());
        const QPoint middle = card->mapTo(&window, card->rect().center());
        QWidget* seen = window.childAt(middle);
        QVERIFY2(seen == card || card->isAncestorOf(seen), seen ? seen->metaObject()->className() : "nothing");
        // The stack goes with its presenter.
        QPointer<ToastStack> stack(presenter->stack());
        delete presenter;
        QVERIFY(!stack);
    }

    // A dialog as tall as the window and a snack bar never overlap: the centred
    // dialog stands above the bar while it shows (scrolling inside), a bottom
    // sheet keeps its edge, and both go back when the bar goes.
    void dialogsKeepClearOfSnackBars() {
        QWidget window;
        window.resize(1280, 720);
        auto list = std::make_shared<NoticeListNotifier>();
        NoticePresenter presenter(&window, list, kTiming);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        struct Case {
            ModalLayer::Placement placement;
            bool movesUp;
        };
        for (const Case& c : {Case{ModalLayer::Placement::center, true}, Case{ModalLayer::Placement::bottom, false}}) {
            // Wants 700 of the 720 px, and may shrink (it would scroll inside).
            auto* dialog = new QWidget;
            auto* column = new QVBoxLayout(dialog);
            column->setContentsMargins(0, 0, 0, 0);
            column->addSpacerItem(new QSpacerItem(520, 700, QSizePolicy::Fixed, QSizePolicy::Preferred));
            ModalLayer::Options options;
            options.durationMs = 0;
            options.placement = c.placement;
            auto* layer = new ModalLayer(&window, dialog, options);
            layer->open();
            QTRY_VERIFY(dialog->isVisible());
            const QRect alone = dialog->geometry();
            list->add(notice("Please enter bug title", NoticeLevel::warning));
            QTRY_COMPARE(presenter.stack()->cards().size(), 1);
            const QRect bar = presenter.stack()->geometry();
            if (c.movesUp) {
                QVERIFY2(dialog->geometry().bottom() < bar.top(),
                         qPrintable(QString("the dialog ends at %1, the bar starts at %2")
                                        .arg(dialog->geometry().bottom())
                                        .arg(bar.top())));
                QVERIFY(dialog->geometry().top() >= 0);
            } else {
                QCOMPARE(dialog->geometry(), alone);
            }
            list->dismiss(0);
            QTRY_COMPARE(dialog->geometry(), alone);
            layer->close();
            QTRY_VERIFY(window.findChildren<ModalLayer*>().isEmpty());
        }
    }

    // A navigation bar at the window's foot keeps its labels: the snack bars stand above it.
    void snackBarsKeepAboveTheNavigationBar() {
        QWidget window;
        window.resize(1280, 720);
        auto* nav = new QWidget(&window);
        nav->setProperty("navigationBar", true);
        nav->setGeometry(128, 592, 1024, 112);
        auto list = std::make_shared<NoticeListNotifier>();
        NoticePresenter presenter(&window, list, kTiming);
        window.show();
        list->add(notice("Friend request sent"));
        QTRY_COMPARE(presenter.stack()->cards().size(), 1);
        QVERIFY2(presenter.stack()->geometry().bottom() < nav->y(),
                 qPrintable(QString("the stack ends at %1, the bar starts at %2")
                                .arg(presenter.stack()->geometry().bottom())
                                .arg(nav->y())));
    }

    void staggerLifeAndCloseById() {
        QWidget host;
        host.resize(1280, 720);
        ToastStack stack(&host, kTiming);
        stack.placeIn(host.rect());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVector<AppNotice> three;
        for (const char* key : {"a", "b", "c"}) {
            AppNotice n = notice(key);
            n.serial = three.size() + 1;
            three.append(n);
        }
        auto timer = [&](quint64 serial, const char* name) {
            ToastCard* card = stack.cardFor(serial);
            return card ? card->findChild<QTimer*>(name) : nullptr;
        };
        QList<quint64> order, left;
        connect(&stack, &ToastStack::dismissed, &stack, [&](quint64 serial) {
            left << serial;
            QVector<AppNotice> rest;
            for (const AppNotice& n : three)
                if (!left.contains(n.serial)) rest.append(n);
            stack.setNotices(rest);  // as the presenter does: the list shrinks under the others
        });
        stack.setNotices(three);
        // Entrances 0, 100 and 200 ms after arrival.
        QCOMPARE(timer(1, "entrance")->interval(), 0);
        QCOMPARE(timer(2, "entrance")->interval(), 100);
        QCOMPARE(timer(3, "entrance")->interval(), 200);
        QTRY_VERIFY(stack.cardFor(3)->opacity() > 0);
        QVERIFY(timer(1, "life")->isActive() && timer(3, "life")->isActive());
        QCOMPARE(timer(1, "life")->interval(), kTiming.lifeMs);
        QTimer* firstLife = timer(1, "life");
        QTimer* lastLife = timer(3, "life");
        const int firstBefore = firstLife->remainingTime();
        const int lastBefore = lastLife->remainingTime();
        // Closing the middle card removes that one only.
        stack.dismiss(2);
        QTRY_COMPARE(left, QList<quint64>{2});
        QCOMPARE(stack.cards().size(), 2);
        QCOMPARE(timer(1, "life"), firstLife);  // same cards, same clocks
        QCOMPARE(timer(3, "life"), lastLife);
        QVERIFY(firstLife->isActive() && firstLife->remainingTime() <= firstBefore);
        QVERIFY(lastLife->isActive() && lastLife->remainingTime() <= lastBefore);
        QTRY_COMPARE_WITH_TIMEOUT(left.size(), 3, 3000);
        QCOMPARE(left, (QList<quint64>{2, 1, 3}));  // the others leave in the order they came
    }

    void aNoticeMayNameItsOwnLife() {
        QWidget host;
        host.resize(800, 600);
        ToastStack stack(&host, kTiming);
        host.show();
        AppNotice brief = notice("brief");
        brief.serial = 1;
        brief.lifeMs = 250;
        AppNotice usual = notice("usual");
        usual.serial = 2;
        stack.setNotices({brief, usual});
        auto life = [&](quint64 serial) { return stack.cardFor(serial)->findChild<QTimer*>("life"); };
        QTRY_VERIFY(life(2)->isActive());
        QCOMPARE(life(1)->interval(), 250);
        QCOMPARE(life(2)->interval(), kTiming.lifeMs);
    }

    // A caller may fill a card with its level's own colour (the amber warning): the level's mark still
    // reads on it, at 3:1, in both themes.
    void theMarkReadsOnACallersFill_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QColor>("fill");
        const auto role = [](Brightness b, ThemeToken t) { return themeToken(b, kAppVisualStyle, t); };
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            const char* theme = b == Brightness::dark ? "dark" : "light";
            QTest::newRow(qPrintable(QStringLiteral("warning, %1").arg(theme))) << int(NoticeLevel::warning) << role(b, ThemeToken::warning);
            QTest::newRow(qPrintable(QStringLiteral("success, %1").arg(theme))) << int(NoticeLevel::success) << role(b, ThemeToken::success);
            QTest::newRow(qPrintable(QStringLiteral("error, %1").arg(theme))) << int(NoticeLevel::error) << role(b, ThemeToken::error);
        }
    }
    void theMarkReadsOnACallersFill() {
        QFETCH(int, level);
        QFETCH(QColor, fill);
        AppNotice n = AppNotice::create(NoticeLevel(level), "Please enter bug title", "common_warning");
        n.fill = fill;
        ToastCard card(n);
        card.resize(card.sizeHint());
        card.setOpacity(1);
        const QImage shot = card.grab().toImage();
        const int side = int(sr(36));
        const QRect mark(int(sw(16)), (card.height() - side) / 2, side, side);
        qreal best = 1;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x) best = std::max(best, contrastRatio(shot.pixelColor(x, y), fill));
        QVERIFY2(best >= 3.0, qPrintable(QStringLiteral("the mark at %1:1 on %2").arg(best, 0, 'f', 2).arg(fill.name())));
        // The message, as painted (its ink's veil over the fill), reads at 4.5:1.
        const int textLeft = mark.right() + int(sw(12));
        const QRect message(textLeft, card.height() / 2, card.width() - textLeft - int(sw(60)), card.height() / 2 - int(sh(6)));
        qreal bestText = 1;
        for (int y = message.top(); y <= message.bottom(); ++y)
            for (int x = message.left(); x <= message.right(); ++x)
                bestText = std::max(bestText, contrastRatio(shot.pixelColor(x, y), fill));
        QVERIFY2(bestText >= 4.5, qPrintable(QStringLiteral("the message at %1:1 on %2").arg(bestText, 0, 'f', 2).arg(fill.name())));
    }

    void levelLooks() {
        QCOMPARE(toastLook(NoticeLevel::error).main.rgb(), 0xFFC0392Bu);
        QCOMPARE(toastLook(NoticeLevel::error).icon, 0xE238u);
        QCOMPARE(toastLook(NoticeLevel::info).main.rgb(), 0xFFD4A843u);
        QCOMPARE(toastLook(NoticeLevel::info).accent.rgb(), 0xFFE8C96Au);
        QCOMPARE(toastLook(NoticeLevel::warning).icon, 0xF02A0u);
        QCOMPARE(toastLook(NoticeLevel::success).icon, 0xE15Au);
        // Frame and icon of one colour for the other levels, the same in every theme.
        for (auto [level, rgb] : {std::pair{NoticeLevel::success, 0xFF10B981u}, std::pair{NoticeLevel::warning, 0xFFF59E0Bu},
                                  std::pair{NoticeLevel::error, 0xFFC0392Bu}}) {
            QCOMPARE(toastLook(level).main.rgba(), rgb);
            QCOMPARE(toastLook(level).accent.rgba(), rgb);
        }
    }
};

QTEST_MAIN(ToastStackTest)
#include "test_toast_stack.moc"
