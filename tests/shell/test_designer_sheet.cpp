/*
 * Checks the designer sheet's width limit, the launcher page that opens the sheet by itself, and
 * the button image that loads in the background. The launcher is built by a route of a real
 * router, so the test follows it from navigation through the opened ModalLayer to the return home.
 * The scope set in initTestCase() shortens the popup animations and has to be in place before a
 * sheet opens.
 */
#include <QtTest>

#include "core/container_scope.h"
#include "shell/popups/designer_sheet.h"
#include "shell/popups/modal_layer.h"
#include "shell/router.h"

#include <QLabel>

using namespace pelvaro;

class DesignerSheetTest : public QObject {
    Q_OBJECT
    ProviderContainer scope_{std::vector<Override>{popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1})}};

private slots:
    void initTestCase() { setDefaultContainer(&scope_); }

    void widthLimit_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("limit");
        // At 1000 the sheet is held to 780; at 500 it gets 480, which is 20 less than the screen.
        QTest::newRow("1000 wide") << 1000 << 780;
        QTest::newRow("500 wide") << 500 << 480;
    }
    void widthLimit() {
        QFETCH(int, screen);
        QTEST(designerSheetMaxWidth(screen), "limit");
    }

    void launcherOpensOnceAndGoesHomeWhenAlone() {
        QWidget window;
        window.resize(1000, 700);
        AppRouter router;
        router.navigator()->setParent(&window);
        router.navigator()->resize(window.size());
        // Counts how often the launcher builds the sheet's content, which shows whether a second
        // sheet was opened.
        int made = 0;
        router.setBuilder("/button-background-test", [&](const NavigationState&) -> QWidget* {
            return new DesignerSheetLauncher(&router, [&](QWidget* parent) {
                ++made;
                return new QLabel("designer", parent);
            });
        });
        window.show();
        router.go("/button-background-test");
        auto* launcher = qobject_cast<DesignerSheetLauncher*>(router.navigator()->currentWidget());
        QVERIFY(launcher);
        QTRY_VERIFY(launcher->opened());
        launcher->hide();
        launcher->show();  // shown again: no second sheet
        QTest::qWait(30);
        QCOMPARE(made, 1);
        ModalLayer* layer = window.findChild<ModalLayer*>();
        QVERIFY(layer);
        QVERIFY(layer->content()->width() <= 780);
        layer->close();
        // The launcher was the only page, so closing its sheet leads to the home route.
        QTRY_COMPARE(router.currentLocation(), QString("/"));
    }

    void boxImageLoadsInTheBackground() {
        BoxButtonImage box("images/boxbutton/box2.webp", QRect(QPoint(24, 24), QPoint(76, 76)));
        QSignalSpy loaded(&box, &BoxButtonImage::imageLoaded);
        QVERIFY(loaded.wait(3000));
        QVERIFY(box.loaded());
        // A view that is gone before its image arrives drops it quietly.
        delete new BoxButtonImage("images/boxbutton/box2.webp", QRect(24, 24, 52, 52));
        // Keeps the event loop running so that a late image for the deleted view can still be
        // delivered.
        QTest::qWait(50);
    }
};

QTEST_MAIN(DesignerSheetTest)
#include "test_designer_sheet.moc"
