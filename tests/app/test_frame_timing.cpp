// The program's application class times each frame of a top-level window
// (the update request, painting and flush) and hands it to the frame-rate
// monitor; child widgets' own updates are not frames of their own.
#include "app/startup/pelvaro_application.h"
#include "core/local_store.h"
#include "shell/app_lifecycle.h"
#include "telemetry/frame_rate_monitor.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;

class FrameTimingTest : public QObject {
    Q_OBJECT

private slots:
    void rootFramesReachTheMonitor() {
        auto* app = qobject_cast<PelvaroApplication*>(qApp);
        QVERIFY(app);
        QTemporaryDir dir;
        AppLifecycle lifecycle;
        FrameRateMonitor monitor(std::make_shared<LocalStore>(dir.path()), &lifecycle);
        QList<qint64> durations;
        app->setFrameSink([&](qint64 start, qint64 finish) {
            durations << finish - start;
            monitor.onTimings({{start, finish}});
        });
        QWidget root;
        auto* layout = new QVBoxLayout(&root);
        auto* label = new QLabel("frame");
        layout->addWidget(label);
        root.resize(300, 200);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        const qint64 before = monitor.frameCount();
        for (int i = 0; i < 5; ++i) {
            label->setText(QString::number(i));
            QTest::qWait(30);
        }
        QTRY_VERIFY(monitor.frameCount() >= before + 3);
        QCOMPARE(app->framesTimed(), qint64(durations.size()));
        for (qint64 d : durations) QVERIFY(d >= 0);
        app->setFrameSink({});
    }
};

int main(int argc, char** argv) {
    PelvaroApplication app(argc, argv);
    FrameTimingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_frame_timing.moc"
