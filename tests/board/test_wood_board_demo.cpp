/*
 * Plays on the wooden demo board as a user would, and checks how the board's picture is prepared.
 * Mouse events go to the page's layer, and the results are read back through selection, targets,
 * last move and side to move. The picture for a given size is made on the worker pool, so those
 * tests paint once to set it going and then wait for artReady(). Glyphs are loaded once for all
 * slots, in a scope shared by them.
 */
#include "board/piece_texture_manager.h"
#include "board/wood_board_demo_page.h"
#include "core/theme_controller.h"
#include "core/work_pool.h"
#include "shell/theme.h"
#include "board_test_scope.h"
#include "screenshots.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <memory>

using namespace pelvaro;

namespace {

// Both events are delivered before this returns, so a caller can check the outcome directly.
// sendEvent() does not take ownership, which is why they can live on the stack.
void click(QWidget* w, QPointF pos) {
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The page marks the side to move by setting its label in bold.
bool active(QLabel* label) { return label->font().weight() == QFont::Bold; }

}  // namespace

class WoodBoardDemoTest : public QObject {
    Q_OBJECT
    testing::BoardTestScope scope_;

private slots:
    void initTestCase() { scope_.textures().loadGlyphs(); }

    void playByMouse() {
        WoodBoardDemoPage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.layer());
        QCOMPARE(page.pieces().size(), 32);
        QVERIFY(active(page.redLabel()) && !active(page.blackLabel()));
        // A black piece at start: nothing selected.
        click(page.layer(), page.cellCentre({1, 0}));
        QVERIFY(!page.selected());
        // Red horse b0 (col 1, row 9) to c2 (col 2, row 7).
        click(page.layer(), page.cellCentre({1, 9}));
        QCOMPARE(page.selected(), std::optional<WoodBoardCell>(WoodBoardCell{1, 9}));
        QVERIFY(page.targets().contains(WoodBoardCell{2, 7}));
        click(page.layer(), page.cellCentre({2, 7}));
        QCOMPARE(page.lastTo(), std::optional<WoodBoardCell>(WoodBoardCell{2, 7}));
        // Polled, as the label may follow the move a little later.
        QTRY_VERIFY(active(page.blackLabel()));
        QVERIFY(!page.redToMove());
        // Tapping the selected piece again clears it.
        click(page.layer(), page.cellCentre({1, 0}));
        QVERIFY(page.selected());
        click(page.layer(), page.cellCentre({1, 0}));
        QVERIFY(!page.selected());
        // Undo restores the pieces and keeps the last-move mark.
        page.undoButton()->click();
        QVERIFY(page.redToMove());
        QCOMPARE(page.lastTo(), std::optional<WoodBoardCell>(WoodBoardCell{2, 7}));
        page.newGameButton()->click();
        QVERIFY(!page.lastTo());
        // A tap more than half a cell outside the grid is ignored.
        page.selectCell({1, 9});
        page.tapGrid(QPointF(-page.frame()->grid().cellWidth() * 0.6, 0));
        QVERIFY(page.selected());
    }

    // The board is kept as painted: a resize must not show the old picture.
    void boardFollowsSize() {
        // The first grab makes the frame ask for its art and is thrown away; the second, after the
        // wait, shows the finished picture. A null image means the art was not ready within five
        // seconds.
        auto drawn = [](XiangqiWoodBoardFrame& f) {
            (void)f.grab();
            if (!QTest::qWaitFor([&] { return f.artReady(); }, 5000)) return QImage();
            return f.grab().toImage();
        };
        // A new frame that has never had another size serves as the reference.
        auto fresh = [&](QSize size) {
            XiangqiWoodBoardFrame f;
            f.resize(size);
            return drawn(f);
        };
        XiangqiWoodBoardFrame frame;
        frame.resize(420, 480);
        const QImage first = drawn(frame);
        QVERIFY(!first.isNull());
        QCOMPARE(first, fresh({420, 480}));
        frame.resize(360, 520);
        // If the frame kept its 420 x 480 picture after the resize, it would differ from the
        // reference here.
        QCOMPARE(drawn(frame), fresh({360, 520}));
    }

    // The window-sized art is made on a worker: a first paint with the
    // workers busy draws the stand-in and does not wait for them.
    void firstPaintDoesNotWaitForTheArt() {
        QThreadPool& pool = workPool();
        // Shared ownership lets the semaphore outlive this function for as long as a blocked job
        // still uses it.
        auto held = std::make_shared<QSemaphore>();
        // One blocking job per thread fills the pool, so the art job can only queue behind them.
        for (int i = 0; i < pool.maxThreadCount(); ++i) pool.start([held] { held->acquire(); });
        XiangqiWoodBoardFrame frame;
        frame.resize(380, 430);
        QElapsedTimer clock;
        clock.start();
        const QImage standIn = frame.grab().toImage();
        const qint64 took = clock.elapsed();
        // Stored now but checked after the release: a check failing here would return with the
        // workers still blocked.
        const bool readyWhileHeld = frame.artReady();
        held->release(pool.maxThreadCount());
        QVERIFY(!readyWhileHeld);
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        QTRY_VERIFY_WITH_TIMEOUT(frame.artReady(), 5000);
        QVERIFY(frame.grab().toImage() != standIn);
    }

    void refusedMoveOnlyClears() {
        WoodBoardDemoPage page;
        page.selectCell({0, 9});
        // Five columns across and four rows up is a step no piece can make. The selection goes,
        // but no move is marked and red stays to move.
        page.tryMove({0, 9}, {5, 5});
        QVERIFY(!page.selected());
        QVERIFY(!page.lastTo());
        QVERIFY(page.redToMove());
    }

    // The page in each theme after a move, for a look by eye.
    void screenshots() {
        // Skipped unless the variable names a folder, so ordinary runs write no images.
        if (qEnvironmentVariableIsEmpty("PELVARO_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
        ThemeController* theme = scope_.container().read(themeControllerProvider).get();
        for (const bool dark : {false, true}) {
            theme->setBrightness(dark ? Brightness::dark : Brightness::light);
            AppTheme::apply(*qApp, theme->colors());
            WoodBoardDemoPage page;
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            page.tryMove({1, 9}, {2, 7});
            // Runs the event loop for a while after the move, so that the picture is not taken in
            // the middle of a change.
            QTest::qWait(400);
            QVERIFY(testsupport::saveScreenshotIfAsked(page.grab().toImage(),
                                                       QString("wood_board_demo_%1.png").arg(dark ? "dark" : "light")));
        }
        // The theme belongs to the scope shared by the whole class, so it is set back to light.
        theme->setBrightness(Brightness::light);
    }
};

QTEST_MAIN(WoodBoardDemoTest)
#include "test_wood_board_demo.moc"
