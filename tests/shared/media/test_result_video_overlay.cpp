// The game-result video overlay: its pure timing rules, and the real videos
// played by mpv at four times speed (PELVARO_MEDIA_SPEED).

#include "shared/media/game_result_video_overlay.h"
#include "test_paths.h"
#include "shell/app_lifecycle.h"

#include "screenshots.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace pelvaro;

namespace {

// An assets folder whose video/win.mp4 and video/lose.mp4 are the given file.
struct ClipAssets {
    // The destructor body runs before members are destroyed, so the variable is unset before this
    // folder is removed.
    QTemporaryDir dir;
    // Both names get the same clip, so the effect a test picks does not change what is played. The
    // subfolder must be made first because QFile::copy() does not create directories.
    explicit ClipAssets(const QString& clip) {
        QDir(dir.path()).mkpath("video");
        for (const char* name : {"video/win.mp4", "video/lose.mp4"})
            QFile::copy(QStringLiteral(PELVARO_TEST_SOURCE_DIR "/data/media/") + clip, dir.filePath(name));
        // Tests declare ClipAssets before the page and the overlay: the variable must be set when
        // the overlay looks for its video, and the folder has to outlast them.
        qputenv("PELVARO_ASSETS_DIR", dir.path().toUtf8());
    }
    ~ClipAssets() { qunsetenv("PELVARO_ASSETS_DIR"); }
};

// A stand-alone window whose button fills it and plays the part of the game board. The window must
// stay declared before the button, whose initialiser takes its address as parent; the window then
// deletes the button.
struct Page {
    QWidget window;
    QPushButton* board = new QPushButton(QStringLiteral("board"), &window);
    Page() {
        window.resize(640, 480);
        board->setGeometry(window.rect());
    }
};

// The label is returned without a parent, so it belongs to whatever receives it as .child.
QWidget* card() {
    auto* card = new QLabel(QStringLiteral("CARD"));
    card->setAlignment(Qt::AlignCenter);
    card->setStyleSheet("background: rgba(40,30,20,220); color: gold; font: bold 30px;");
    return card;
}

}  // namespace

class TestResultVideoOverlay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useCNumericLocale();
        // Set before the first player is made. From here on positions and durations count media
        // time while the timeouts count real time: at four times speed the 9000 ms video runs for
        // about 2.25 s.
        qputenv("PELVARO_MEDIA_SPEED", "4");
    }

    // The rows pin one rule: the duration minus 1800 ms, capped at 5000 for win and 7000 for lose.
    // For win, 9000 gives 7200, cut to 5000; for lose, 8000 gives 6200, which stays. Clips of up
    // to 1800 ms use half their length instead, as the subtraction would leave nothing: 1800 gives
    // 900, not 0. With no duration at all the cap itself is used.
    void stampTime_data() {
        QTest::addColumn<int>("effect");
        QTest::addColumn<qint64>("known");
        QTest::addColumn<qint64>("player");
        QTest::addColumn<qint64>("expected");
        const int win = int(GameResultVideoEffect::win), lose = int(GameResultVideoEffect::lose);
        QTest::newRow("win 9 s: the cap") << win << qint64(9000) << qint64(0) << qint64(5000);
        QTest::newRow("lose 9 s: the cap") << lose << qint64(9000) << qint64(0) << qint64(7000);
        QTest::newRow("win 7 s: 5.2 capped") << win << qint64(7000) << qint64(0) << qint64(5000);
        QTest::newRow("lose 8 s: below the cap") << lose << qint64(8000) << qint64(0) << qint64(6200);
        QTest::newRow("1.5 s: half") << win << qint64(1500) << qint64(0) << qint64(750);
        QTest::newRow("1.8 s exactly: half") << win << qint64(1800) << qint64(0) << qint64(900);
        QTest::newRow("player's duration") << win << qint64(0) << qint64(3000) << qint64(1200);
        // A known duration beats the player's: 3000 - 1800 = 1200, while the player's 9000 would
        // have given the cap of 5000.
        QTest::newRow("known wins") << win << qint64(3000) << qint64(9000) << qint64(1200);
        QTest::newRow("no duration win") << win << qint64(0) << qint64(0) << qint64(5000);
        QTest::newRow("no duration lose") << lose << qint64(0) << qint64(0) << qint64(7000);
        // Half of 1 ms is 0.5, which must round up to 1; cutting it off would give 0.
        QTest::newRow("1 ms rounds") << win << qint64(1) << qint64(0) << qint64(1);
    }
    void stampTime() {
        QFETCH(int, effect);
        QFETCH(qint64, known);
        QFETCH(qint64, player);
        QFETCH(qint64, expected);
        QCOMPARE(resultStampTimeMs(GameResultVideoEffect(effect), known, player), expected);
    }

    void exitLengthAndFraction() {
        // The fade gets what is left of the video, but at least 160 ms. So 9000 - 6000 = 3000
        // stays, while 0 left, -400 left and an unknown duration of 0 all end at 160.
        QCOMPARE(resultExitLengthMs(9000, 6000), 3000);
        QCOMPARE(resultExitLengthMs(7000, 7000), 160);
        QCOMPARE(resultExitLengthMs(7000, 7400), 160);
        QCOMPARE(resultExitLengthMs(0, 6000), 160);
        // The fraction is clamped to 0..1, so a position past the end or below zero is harmless to
        // the animation, and a total of 0 gives 0 instead of a division by zero.
        QCOMPARE(resultTimelineFraction(3500, 7000), 0.5);
        QCOMPARE(resultTimelineFraction(9000, 7000), 1.0);
        QCOMPARE(resultTimelineFraction(-5, 7000), 0.0);
        QCOMPARE(resultTimelineFraction(100, 0), 0.0);
        // These fallbacks equal the lengths of the two real videos, which realVideoTiming checks
        // against the player.
        QCOMPARE(resultTimelineDefaultMs(GameResultVideoEffect::win), 7000);
        QCOMPARE(resultTimelineDefaultMs(GameResultVideoEffect::lose), 9000);
    }

    void wordSequences() {
        // The word grows from 0.25 beyond 1.16, is back at 1.16 at 0.18, rests at 1.0 by the
        // middle and shrinks to 0.2 at the end.
        QCOMPARE(resultWordScale(0), 0.25);
        QVERIFY(qAbs(resultWordScale(0.18) - 1.16) < 1e-6);
        QVERIFY(resultWordScale(0.12) > 1.16);  // ease-out-back overshoots
        QCOMPARE(resultWordScale(0.5), 1.0);
        QVERIFY(qAbs(resultWordScale(1) - 0.2) < 1e-6);
        QCOMPARE(resultWordOpacity(0), 0.0);
        QCOMPARE(resultWordOpacity(0.4), 1.0);
        // Checked with an absolute bound because QCOMPARE on doubles is relative: compared with 0,
        // even a tiny rounding remainder would fail.
        QVERIFY(qAbs(resultWordOpacity(1)) < 1e-9);
        QCOMPARE(resultWordText(GameResultVideoEffect::win, true), QStringLiteral("THẮNG"));
        QCOMPARE(resultWordText(GameResultVideoEffect::win, false), QStringLiteral("WIN"));
        QCOMPARE(resultWordText(GameResultVideoEffect::lose, true), QStringLiteral("THUA"));
        QCOMPARE(resultWordText(GameResultVideoEffect::lose, false), QStringLiteral("LOSS"));
    }

    // The real videos: card at the stamp time, fade to the end, one close.
    void realVideoTiming_data() {
        QTest::addColumn<int>("effect");
        QTest::addColumn<qint64>("stamp");
        QTest::addColumn<qint64>("duration");
        QTest::newRow("win") << int(GameResultVideoEffect::win) << qint64(5000) << qint64(7000);
        QTest::newRow("lose") << int(GameResultVideoEffect::lose) << qint64(7000) << qint64(9000);
    }
    void realVideoTiming() {
        QFETCH(int, effect);
        QFETCH(qint64, stamp);
        QFETCH(qint64, duration);
        Page page;
        int closes = 0;
        AppLifecycle lifecycle;
        auto* overlay = new GameResultVideoOverlay(
            {.key = "k", .effect = GameResultVideoEffect(effect), .onClosed = [&] { ++closes; }, .child = card()},
            &page.window, &lifecycle);
        overlay->setGeometry(page.window.rect());
        page.window.show();
        QVERIFY(overlay->player().isValid());
        // The duration is known only once the file has loaded. The card must still be hidden then,
        // which the check two lines on relies on being made early in playback.
        QTRY_VERIFY_WITH_TIMEOUT(overlay->player().durationMs() > 0, 5000);
        QCOMPARE(overlay->player().durationMs(), duration);
        QVERIFY(!overlay->stampShown());
        QTRY_VERIFY_WITH_TIMEOUT(overlay->stampShown(), 10000);
        // The 400 ms of slack are media time, so at four times speed the card may come about 100
        // ms of real time late, but never early.
        QVERIFY2(overlay->stampStartedAtMs() >= stamp && overlay->stampStartedAtMs() < stamp + 400,
                 qPrintable(QString::number(overlay->stampStartedAtMs())));
        QTRY_VERIFY_WITH_TIMEOUT(overlay->exitStarted(), 5000);
        const qint64 exitAt = overlay->exitStartedAtMs();
        // The exit starts 1000 ms after the stamp, with the same slack counted from the planned
        // stamp: 6000 to 6399 for win, 8000 to 8399 for lose.
        QVERIFY2(exitAt >= stamp + 1000 && exitAt < stamp + 1400, qPrintable(QString::number(exitAt)));
        // The fade lasts what is left, so it ends with the video.
        QCOMPARE(overlay->exitLengthMs(), duration - exitAt);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->exitValue() > 0.3, 3000);
        // The bound is 0.497. A straight fall from 0.7 would leave at most 0.7 * (1 - 0.3) = 0.49
        // once the exit value has passed 0.3.
        QVERIFY(overlay->videoOpacity() < 0.7 * 0.71);
        QVERIFY(overlay->player().renderedFrames() > 10);
        QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 5000);
        QVERIFY(overlay->videoCompleted());
        QCOMPARE(overlay->timelineValue(), 1.0);
        // Gives a second close the time to show up. The overlay is still read after onClosed, so
        // closing must not delete it.
        QTest::qWait(100);
        QCOMPARE(closes, 1);
    }

    void shortClipStampsAtHalfAndDoesNotFade() {
        ClipAssets assets(QStringLiteral("short_1500ms.mp4"));
        Page page;
        QSignalSpy closed(&page.window, &QObject::destroyed);
        int closes = 0;
        AppLifecycle lifecycle;
        auto* overlay = new GameResultVideoOverlay({.effect = GameResultVideoEffect::win, .onClosed = [&] { ++closes; },
                                                    .child = card()},
                                                   &page.window, &lifecycle);
        QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 5000);
        QVERIFY(overlay->stampShown());
        // Half of the duration the player reports, not a fixed 750, because the encoded length may
        // differ a little from the file's name.
        const qint64 half = overlay->player().durationMs() / 2;
        QVERIFY2(qAbs(overlay->stampStartedAtMs() - half) < 200, qPrintable(QString::number(overlay->stampStartedAtMs())));
        // With the card at about 750 ms, an exit 1000 ms later would fall at 1750, after the 1500
        // ms clip has ended, so completion closes the overlay with no fade.
        QVERIFY(!overlay->exitStarted());
    }

    void streamWithoutDurationUsesTheDefaults() {
        ClipAssets assets(QStringLiteral("no_duration.h264"));
        Page page;
        int closes = 0;
        AppLifecycle lifecycle;
        auto* overlay = new GameResultVideoOverlay(
            {.effect = GameResultVideoEffect::lose, .onClosed = [&] { ++closes; }, .child = card()}, &page.window,
            &lifecycle);
        QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 8000);
        QCOMPARE(overlay->player().durationMs(), 0);
        // 2 s of video never reach the 7 s cap; completion still closes it.
        QVERIFY(!overlay->stampShown());
        QVERIFY(overlay->videoCompleted());
        // Completion sets the timeline to its end: measured against the 9000 ms default for lose,
        // 2 s of video would only reach about 0.22.
        QCOMPARE(overlay->timelineValue(), 1.0);
    }

    void brokenFileLogsAndCloses() {
        ClipAssets assets(QStringLiteral("broken.mp4"));
        Page page;
        int closes = 0;
        bool shownWhenClosed = true;
        AppLifecycle lifecycle;
        // Must be registered before the overlay exists. It also serves as a check, since QtTest
        // fails the test if the expected warning does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[GameResultVideoOverlay\\] .+"));
        // The callback captures this variable by reference and reads it when called. It is null
        // until the constructor has returned, so onClosed must not run from inside the
        // constructor.
        GameResultVideoOverlay* overlay = nullptr;
        overlay = new GameResultVideoOverlay({.effect = GameResultVideoEffect::win, .onClosed = [&] {
                                                  ++closes;
                                                  shownWhenClosed = overlay->isShowing();
                                              }},
                                             &page.window, &lifecycle);
        QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 5000);
        // Hidden first; onClosed after that frame.
        QVERIFY(!shownWhenClosed);
        QVERIFY(overlay->isClosing());
        QTest::qWait(50);
        QCOMPARE(closes, 1);
    }

    void focusLostStopsAndReturnCloses() {
        Page page;
        int closes = 0;
        AppLifecycle lifecycle;
        auto* overlay = new GameResultVideoOverlay({.effect = GameResultVideoEffect::win, .onClosed = [&] { ++closes; }},
                                                   &page.window, &lifecycle);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->player().positionMs() > 200, 5000);
        // Losing focus stops playback at once but closes nothing; neither does going on to hidden.
        // The close is due on the return to resumed.
        lifecycle.setState(AppLifecycleState::inactive);
        QVERIFY(!overlay->player().isPlaying());
        lifecycle.setState(AppLifecycleState::hidden);
        QTest::qWait(300);
        QCOMPARE(closes, 0);
        QVERIFY(!overlay->videoCompleted());
        lifecycle.setState(AppLifecycleState::resumed);
        // One second tells the two causes apart: from around 200 ms the video would need another
        // 6800 / 4 = 1700 ms of real time to end, so a close this early comes from the return.
        QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 1000);
    }

    void clicksReachTheBoardBelow() {
        Page page;
        int clicks = 0;
        connect(page.board, &QPushButton::clicked, [&] { ++clicks; });
        AppLifecycle lifecycle;
        auto* overlay = new GameResultVideoOverlay({.effect = GameResultVideoEffect::win}, &page.window, &lifecycle);
        overlay->setGeometry(page.window.rect());
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        // The overlay covers the whole window, so childAt() finds the button only if the overlay
        // lets the mouse through.
        QCOMPARE(page.window.childAt(100, 100), page.board);
        // Sent to the native window so that Qt itself picks the receiving widget. A click aimed at
        // the button would bypass the overlay and prove nothing.
        QTest::mouseClick(page.window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
        QTRY_COMPARE(clicks, 1);
    }

    void changingTheEffectRestartsWithTheOtherVideo() {
        Page page;
        AppLifecycle lifecycle;
        int closes = 0;
        auto* overlay = new GameResultVideoOverlay({.effect = GameResultVideoEffect::win, .onClosed = [&] { ++closes; }},
                                                   &page.window, &lifecycle);
        // Lets the first video get well under way, so that the low position checked later shows a
        // real restart.
        QTRY_VERIFY_WITH_TIMEOUT(overlay->player().positionMs() > 500, 5000);
        overlay->setEffect(GameResultVideoEffect::lose);
        // Read without waiting, so setEffect() must open the new file before it returns. A count
        // of 2 shows the same player being used again, opened once per effect.
        QVERIFY(overlay->player().lastPath().endsWith("video/lose.mp4"));
        QCOMPARE(overlay->player().openCount(), 2);
        // The change from 7000 to 9000 tells that the second file has loaded. Cutting the first
        // one short must not count as its completion, hence no close.
        QTRY_COMPARE_WITH_TIMEOUT(overlay->player().durationMs(), 9000, 5000);
        QVERIFY(overlay->player().positionMs() < 2000);
        QCOMPARE(closes, 0);
    }
};

QTEST_MAIN(TestResultVideoOverlay)
#include "test_result_video_overlay.moc"
