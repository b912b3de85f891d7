/*
 * Checks that a waiting dialog lives exactly as long as the operation it covers, and that the
 * operation's outcome reaches the caller. Each test hands LoadingService::run() a function
 * returning a future, mostly from a promise the test controls, and then finishes, fails, drops or
 * neglects that promise. The returned future and the number of open dialogs are checked together.
 * All tests share one window and one container, so a test that changes the timing or theme sets it
 * back at its end.
 */
#include <QtTest>

#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "shell/popups/sheet_look.h"
#include "shell/popups/loading_service.h"

#include <QPromise>

using namespace pelvaro;

namespace {

// Leaves out layers that are already closing, so a dialog still fading out counts as gone. Layers
// with another label are not counted.
int openDialogs(QWidget& window) {
    int n = 0;
    for (ModalLayer* layer : window.findChildren<ModalLayer*>())
        if (layer->options().label == "loading" && !layer->isClosing()) ++n;
    return n;
}

}  // namespace

class LoadingServiceTest : public QObject {
    Q_OBJECT
private:
    ProviderContainer container_{std::vector<Override>{popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1})}};
    QWidget window_;

private slots:
    void initTestCase() {
        // Comes before the first run(), so the dialogs find the short timing from the start.
        attachContainer(&window_, container_);  // the dialogs and limits of window_ follow its timing
        window_.resize(800, 600);
        window_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window_));
    }

    void runsPastTheLimitAndFails() {
        // The second number scales the time limit: 30000 ms x 0.001 = 30 ms.
        container_.set(popupTimingProvider, PopupTiming{0.05, 0.001});  // 30 s -> 30 ms
        // Held by a shared pointer so the promise outlives the call and can still deliver its late
        // result below.
        auto never = std::make_shared<QPromise<int>>();  // takes "31 s"
        never->start();
        int timeoutCalls = 0;
        LoadingOptions options;
        options.onTimeout = [&](QWidget* context) {
            ++timeoutCalls;
            // Inside the lambda a failed comparison leaves only the lambda; the test itself goes
            // on, marked as failed.
            QCOMPARE(context, &window_);
        };
        QFuture<int> result = LoadingService::run<int>(&window_, [never] { return never->future(); }, options);
        // No waiting here: the dialog is already open when run() returns.
        QCOMPARE(openDialogs(window_), 1);
        QTRY_VERIFY(result.isFinished());
        QCOMPARE(timeoutCalls, 1);
        QCOMPARE(openDialogs(window_), 0);
        try {
            result.waitForFinished();
            QFAIL("a timed-out operation must fail");
        } catch (const OperationTimeout& error) {
            QCOMPARE(QString(error.what()), QString("Operation timed out"));
            // The error reports the nominal 30 s, not the scaled 30 ms that really passed.
            QCOMPARE(error.limit(), std::chrono::milliseconds(30000));
        }
        // A late result is ignored.
        never->addResult(5);
        // The result already failed and the dialog is closed; finishing the operation now must
        // disturb neither.
        never->finish();
        QTest::qWait(10);
        // Without this, the tests after this one would time out after 30 ms.
        container_.set(popupTimingProvider, PopupTiming{0.05, 1});
    }

    // The waiting panel is the app's parchment or walnut, and turns with a theme
    // change while it is open.
    void thePanelFollowsTheTheme() {
        auto work = std::make_shared<QPromise<int>>();
        work->start();
        container_.read(themeControllerProvider)->setBrightness(Brightness::light);
        QFuture<int> result = LoadingService::run<int>(&window_, [work] { return work->future(); });
        QWidget* panel = nullptr;
        QTRY_VERIFY((panel = window_.findChild<QWidget*>("loadingDialog")) && panel->isVisible());
        const auto ground = [&] {
            // Sampled 6 px above the lower edge, at mid width, where the panel's own ground shows.
            const QImage shot = panel->grab().toImage();
            return shot.pixelColor(shot.width() / 2, shot.height() - 6);
        };
        const QColor light = ground();
        // Warm means blue at least 13 below red, which a grey or white surface cannot meet.
        QVERIFY2(std::abs(light.red() - sheetLook(false).fillEnd.red()) < 16 && light.blue() < light.red() - 12,
                 qPrintable(light.name()));  // warm parchment, not a grey or white surface
        container_.read(themeControllerProvider)->setBrightness(Brightness::dark);
        // Lets the pending repaint for the new theme run before the panel is grabbed again.
        QCoreApplication::processEvents();
        QVERIFY2(ground().lightness() < 70, qPrintable(ground().name()));
        container_.read(themeControllerProvider)->setBrightness(Brightness::light);
        work->addResult(1);
        work->finish();
        QTRY_VERIFY(result.isFinished());
    }

    void successGivesTheValueAndCloses() {
        auto work = std::make_shared<QPromise<int>>();
        work->start();
        QFuture<int> result = LoadingService::run<int>(&window_, [work] { return work->future(); });
        // Delivered from the event loop after run() has returned, so the dialog is open when the
        // value comes.
        QTimer::singleShot(20, [work] {
            work->addResult(42);
            work->finish();
        });
        QTRY_VERIFY(result.isFinished());
        QCOMPARE(result.result(), 42);
        // Checked without waiting: by the time the caller sees the result, the dialog must at
        // least be closing.
        QCOMPARE(openDialogs(window_), 0);
    }

    void immediateFailureLeavesNoDialog() {
        QFuture<int> result = LoadingService::run<int>(&window_, [] {
            QPromise<int> p;
            p.start();
            // The future has failed before run() ever sees it, which is the case where a dialog
            // could be opened and then forgotten.
            p.setException(std::make_exception_ptr(std::runtime_error("upload refused")));
            p.finish();
            return p.future();
        });
        QTRY_VERIFY(result.isFinished());
        QCOMPARE(openDialogs(window_), 0);
        try {
            result.waitForFinished();
            QFAIL("the operation's error must reach the caller");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString(error.what()), QString("upload refused"));
        }
    }

    void abandonedOperationFailsInsteadOfCrashing() {
        QFuture<int> result;
        {
            // The last owner to go destroys the promise, and Qt then cancels the unfinished
            // future. The caller must get an exception from that, not an endless wait.
            auto abandoned = std::make_shared<QPromise<int>>();
            abandoned->start();
            result = LoadingService::run<int>(&window_, [abandoned] { return abandoned->future(); });
        }  // the producer is gone without a value
        QTRY_VERIFY(result.isFinished());
        QCOMPARE(openDialogs(window_), 0);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, result.waitForFinished());
    }

    void dialogIgnoresBarrierAndEscape() {
        auto work = std::make_shared<QPromise<int>>();
        work->start();
        QFuture<int> result = LoadingService::run<int>(&window_, [work] { return work->future(); });
        // The last one is the newest; layers of earlier tests may still be waiting for deletion.
        ModalLayer* layer = window_.findChildren<ModalLayer*>().last();
        // A point in the corner lies on the barrier, well clear of the centred panel.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(layer, Qt::Key_Escape);
        QCOMPARE(openDialogs(window_), 1);
        work->addResult(1);
        work->finish();
        QTRY_VERIFY(result.isFinished());
        QTRY_COMPARE(openDialogs(window_), 0);
    }
};

QTEST_MAIN(LoadingServiceTest)
#include "test_loading_service.moc"
