// The sound service over real mpv players (null audio output, set by CTest),
// with a hand-driven clock for the throttle.

#include "core/work_pool.h"
#include "core/local_store.h"
#include "core/provider_container.h"
#include "core/sound_settings.h"
#include "shared/media/sound_service.h"
#include "source_assets_dir.h"

#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelvaro;

namespace {

// A clock that moves only when a test says so, which makes the throttle's limits exact. The time
// sits behind a shared pointer, so a function handed out earlier sees later changes.
struct ManualClock {
    std::shared_ptr<qint64> now = std::make_shared<qint64>(1'000'000);
    SoundService::Clock clock() const {
        // Copies the pointer into the function, which thereby keeps the time alive by itself and
        // does not refer back to this struct.
        auto n = now;
        return [n] { return *n; };
    }
    void advance(qint64 ms) const { *now += ms; }
};

using Op = QFuture<void> (SoundService::*)();

// Sums over all effects, so a test sees both that the expected player opened and that no other
// did. It calls player(), so tests about players not yet made ask playersStarted() first.
int totalOpens(const SoundService& service) {
    int n = 0;
    for (SoundEffect effect : enumValues<SoundEffect>()) n += service.player(effect).openCount();
    return n;
}

// Runs sox's "stat" on a file; its maximum amplitude.
double maxAmplitude(const QString& file) {
    QProcess sox;
    sox.start(QStringLiteral("sox"), {file, QStringLiteral("-n"), QStringLiteral("stat")});
    // A missing sox, a timeout and an unreadable report all give -1, which fails the caller's
    // check for a minimum peak.
    if (!sox.waitForFinished(10000)) return -1;
    // sox writes the "stat" report to standard error; standard output would be empty.
    const QString report = QString::fromUtf8(sox.readAllStandardError());
    const auto match = QRegularExpression(QStringLiteral("Maximum amplitude:\\s+([0-9.]+)")).match(report);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

}  // namespace

class TestSoundService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useCNumericLocale();
        // A failure here makes QtTest skip the remaining tests, so a run started without CTest's
        // setting does not play through the real sound device.
        QVERIFY2(qEnvironmentVariable("PELVARO_AUDIO_OUTPUT") == "null", "tests play into the null audio output");
    }

    void eachOperationPlaysItsOwnFile_data() {
        QTest::addColumn<int>("effect");
        QTest::addColumn<QString>("path");
        const std::pair<SoundEffect, const char*> rows[] = {
            {SoundEffect::move, "audio/move.mp3"},         {SoundEffect::capture, "audio/capture.mp3"},
            {SoundEffect::check, "audio/check.mp3"},       {SoundEffect::gameEnd, "audio/game_end.mp3"},
            {SoundEffect::win, "audio/win.mp3"},           {SoundEffect::lose, "audio/lose.mp3"},
            {SoundEffect::click, "audio/click.mp3"},
        };
        for (const auto& [effect, path] : rows) QTest::newRow(path) << int(effect) << QString(path);
    }
    void eachOperationPlaysItsOwnFile() {
        QFETCH(int, effect);
        QFETCH(QString, path);
        // Indexed by the numeric value of SoundEffect, so the order must match the enum. An effect
        // inserted in the middle needs its method at the same place here.
        const Op ops[] = {&SoundService::playMove, &SoundService::playCapture, &SoundService::playCheck,
                          &SoundService::playGameEnd, &SoundService::playWin, &SoundService::playLose,
                          &SoundService::playClick};
        ManualClock clock;
        SoundService service([] { return true; }, clock.clock());
        // Asked for before anything was played, so player() has to supply a working player by
        // itself; the spies need it before the play starts.
        const MpvPlayer& player = service.player(SoundEffect(effect));
        QVERIFY(player.isValid());
        QSignalSpy started(&player, &MpvPlayer::started);
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        // The future is finished on return although the sound has not begun: started comes later,
        // through the event loop that wait() runs.
        QVERIFY((service.*ops[effect])().isFinished());
        QCOMPARE(player.openCount(), 1);
        QVERIFY2(player.lastPath().endsWith("/" + path), qPrintable(player.lastPath()));
        QCOMPARE(totalOpens(service), 1);
        QVERIFY(started.wait(5000));
        QCOMPARE(errors.size(), 0);
    }

    // The players come with the first play, on a worker: a service nobody
    // plays through makes none; a play while every worker is busy returns
    // without waiting and sounds once, when they are up; they then belong
    // to the service's thread.
    void playersComeWithTheFirstPlayWithoutWaiting() {
        QThreadPool* pool = &workPool();
        QSemaphore hold;
        const int workers = pool->maxThreadCount();
        // One blocking task per worker thread fills the pool, so the work of making the players
        // has to queue until hold is released.
        for (int i = 0; i < workers; ++i) pool->start([&hold] { hold.acquire(); });
        ManualClock clock;
        SoundService idle([] { return true; }, clock.clock());
        SoundService early([] { return true; }, clock.clock());
        QVERIFY(early.playMove().isFinished());
        QVERIFY(early.playersStarted());
        QVERIFY(!early.playersReady());
        hold.release(workers);
        QTRY_VERIFY(early.playersReady());
        // Leaves time for a wrongly repeated play to show; the count must still be 1.
        QTest::qWait(50);
        QCOMPARE(totalOpens(early), 1);
        QCOMPARE(early.player(SoundEffect::move).openCount(), 1);
        // The players are made on a worker but must end up on this thread, since queued signals
        // and timers of a QObject are handled in the thread it belongs to.
        for (SoundEffect effect : enumValues<SoundEffect>())
            QCOMPARE(early.player(effect).thread(), QThread::currentThread());
        QVERIFY(!idle.playersStarted());
        // Disposing a service that was never played through must not make players just to release
        // them.
        idle.dispose();
        QVERIFY(!idle.playersStarted());
        pool->waitForDone();
    }

    // The first play sets the mark and a second one within 100 ms is dropped, whatever its effect:
    // 99 is too soon, 100 is enough. A clock set back by an hour gives a negative gap, which must
    // let the play through, or the sounds would stay silent until the clock caught up.
    void throttleIsSharedBetweenEffects_data() {
        QTest::addColumn<qint64>("gap");
        QTest::addColumn<int>("opens");
        QTest::newRow("same turn") << qint64(0) << 1;
        QTest::newRow("99 ms") << qint64(99) << 1;
        QTest::newRow("100 ms") << qint64(100) << 2;
        QTest::newRow("an hour back") << qint64(-3'600'000) << 2;
    }
    void throttleIsSharedBetweenEffects() {
        QFETCH(qint64, gap);
        QFETCH(int, opens);
        ManualClock clock;
        SoundService service([] { return true; }, clock.clock());
        service.playMove();
        clock.advance(gap);
        service.playCapture();
        QCOMPARE(totalOpens(service), opens);
        // The first sound plays in each row, so a total of 1 means that the capture was the one
        // dropped.
        QCOMPARE(service.player(SoundEffect::move).openCount(), 1);
    }

    // Both calls fall at the same clock time, so the throttle lets the first one win. The order
    // matters: game end first would silence the win sound.
    void mateInTheTwoPlayerGamePlaysOnlyTheWin() {
        ManualClock clock;
        SoundService service([] { return true; }, clock.clock());
        service.playWin();
        service.playGameEnd();
        QCOMPARE(service.player(SoundEffect::win).openCount(), 1);
        QCOMPARE(service.player(SoundEffect::gameEnd).openCount(), 0);
    }

    void switchOffPlaysNothingAndLeavesTheThrottle() {
        ManualClock clock;
        bool enabled = true;
        // Captured by reference, so the service sees each change of the switch; it has to ask on
        // every play and not once at the start.
        SoundService service([&] { return enabled; }, clock.clock());
        service.playMove();
        clock.advance(150);
        enabled = false;
        // Silent attempts fall 150, 170 and 190 ms after the real play, and the next real one at
        // 210. Had they set the mark, the gap would be 60 ms from the first or 20 ms from the
        // last, both under 100, and the check sound would be dropped.
        for (int i = 0; i < 3; ++i) {
            service.playCheck();
            clock.advance(20);
        }
        QCOMPARE(totalOpens(service), 1);
        // 60 ms after the silent attempts, 210 ms after the last real play.
        enabled = true;
        service.playCheck();
        QCOMPARE(service.player(SoundEffect::check).openCount(), 1);
    }

    void aFailedPlayStillCountsForTheThrottle() {
        QTemporaryDir empty;
        // An empty assets folder makes the move sound fail to open. The mark is set all the same:
        // the capture 50 ms later is dropped, and the one at 100 ms plays.
        qputenv("PELVARO_ASSETS_DIR", empty.path().toUtf8());
        ManualClock clock;
        SoundService service([] { return true; }, clock.clock());
        QSignalSpy errors(&service.player(SoundEffect::move), &MpvPlayer::errorOccurred);
        service.playMove();
        QVERIFY(errors.wait(2000));
        clock.advance(50);
        service.playCapture();
        QCOMPARE(service.player(SoundEffect::capture).openCount(), 0);
        qunsetenv("PELVARO_ASSETS_DIR");
        clock.advance(50);
        service.playCapture();
        QCOMPARE(service.player(SoundEffect::capture).openCount(), 1);
    }

    void replayWhileSoundingRestartsOnTheSamePlayer() {
        ManualClock clock;
        SoundService service([] { return true; }, clock.clock());
        const MpvPlayer& game = service.player(SoundEffect::gameEnd);  // 1.3 s long
        QSignalSpy started(&game, &MpvPlayer::started);
        QSignalSpy completed(&game, &MpvPlayer::completed);
        service.playGameEnd();
        QVERIFY(started.wait(5000));
        // Waits until the first play is past 100 ms, so the second call really interrupts a sound.
        QTRY_VERIFY_WITH_TIMEOUT(game.positionMs() > 100, 5000);
        QVERIFY(game.isPlaying());
        // Without this step the throttle would swallow the second call and nothing would restart.
        clock.advance(150);
        service.playGameEnd();
        QCOMPARE(game.openCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, 5000);
        QVERIFY(game.positionMs() < 300);
        // The replaced play ends quietly; only the second one completes.
        QVERIFY(completed.wait(5000));
        QTest::qWait(100);
        QCOMPARE(completed.size(), 1);
    }

    // open() does not wait for mpv, so what it replaced or stopped must still
    // end quietly: back-to-back opens complete once, a stop before the file
    // even loaded completes never.
    void opensAndStopsRightAwayEndQuietly() {
        const QString file = QStringLiteral(PELVARO_SOURCE_ASSETS_DIR "/audio/move.mp3");
        // Uses a player directly, since the service's throttle would drop calls this close
        // together.
        MpvPlayer player(MpvPlayer::Kind::audio, QStringLiteral("quick"));
        QSignalSpy completed(&player, &MpvPlayer::completed);
        QSignalSpy failed(&player, &MpvPlayer::errorOccurred);
        player.open(file);
        player.open(file);
        player.open(file);
        QVERIFY(completed.wait(5000));
        QTest::qWait(150);
        QCOMPARE(completed.size(), 1);
        // The stop overtakes the loading of the file, so neither a completion nor an error may
        // follow and the count stays at 1. The last open then shows that a stopped player can be
        // used again.
        player.open(file);
        player.stop();
        QVERIFY(!player.isPlaying());
        QTest::qWait(400);
        QCOMPARE(completed.size(), 1);
        QCOMPARE(failed.size(), 0);
        player.open(file);
        QVERIFY(completed.wait(5000));
    }

    void afterDisposeNoPlayerIsTouched() {
        ManualClock clock;
        SoundService service([] { return true; }, clock.clock());
        service.dispose();
        const Op ops[] = {&SoundService::playMove, &SoundService::playCapture, &SoundService::playCheck,
                          &SoundService::playGameEnd, &SoundService::playWin, &SoundService::playLose,
                          &SoundService::playClick};
        for (Op op : ops) {
            // Moves well past 100 ms, so that silence can only come from the disposal and not from
            // the throttle. The futures still have to be finished, or a caller waiting on one
            // would hang.
            clock.advance(500);
            QVERIFY((service.*op)().isFinished());
        }
        QCOMPARE(totalOpens(service), 0);
        for (SoundEffect effect : enumValues<SoundEffect>()) QVERIFY(service.player(effect).isReleased());
    }

    void providerReadsTheSwitchAndDisposesWithTheContainer() {
        // Held outside the block so the service can be inspected once the container is gone. It
        // must be disposed by the container, not by its own destructor, as this pointer keeps it
        // alive.
        std::shared_ptr<SoundService> service;
        {
            QTemporaryDir dir;
            // The store lies in a temporary folder, so toggling the switch does not touch real
            // settings. The folder is declared first and therefore outlives the container.
            ProviderContainer container({localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path()))});
            service = container.read(soundServiceProvider);
            QCOMPARE(container.read(soundServiceProvider), service);
            container.notifier(soundEnabledProvider).toggle();  // off
            service->playMove();
            QCOMPARE(totalOpens(*service), 0);
            container.notifier(soundEnabledProvider).toggle();  // on again
            // No clock is passed here, so real time runs. This play follows the silent one at once
            // and still sounds, because a play with the switch off does not set the throttle.
            service->playMove();
            QCOMPARE(totalOpens(*service), 1);
        }
        QVERIFY(service->isDisposed());
        QVERIFY(service->player(SoundEffect::move).isReleased());
    }

    // The effects and the win video leave real sound in mpv's PCM output.
    void effectsAndVideoAreAudible() {
        QTemporaryDir dir;
        // Set before the players below are made, so that they write files instead of using the
        // null output. The inner block destroys them before the settings are put back.
        qputenv("PELVARO_AUDIO_OUTPUT", "pcm");
        qputenv("PELVARO_AUDIO_PCM_DIR", dir.path().toUtf8());
        qputenv("PELVARO_MEDIA_SPEED", "4");
        {
            SoundService service([] { return true; });
            MpvPlayer video(MpvPlayer::Kind::video, QStringLiteral("video"));
            QSignalSpy videoDone(&video, &MpvPlayer::completed);
            video.open(QStringLiteral(PELVARO_SOURCE_ASSETS_DIR "/video/win.mp4"));
            for (SoundEffect effect : enumValues<SoundEffect>()) {
                service.play(effect);
                // The service runs on the real clock here, so 200 ms between plays keeps each
                // effect clear of the 100 ms throttle.
                QTest::qWait(200);
            }
            for (SoundEffect effect : enumValues<SoundEffect>())
                QTRY_VERIFY_WITH_TIMEOUT(!service.player(effect).isPlaying(), 5000);
            // wait() sees only signals sent after it is called, and the video may already have
            // ended during the loops above. The size check covers that case.
            QVERIFY(videoDone.wait(15000) || videoDone.size() == 1);
            service.dispose();
            video.release();
        }
        qputenv("PELVARO_AUDIO_OUTPUT", "null");
        qunsetenv("PELVARO_AUDIO_PCM_DIR");
        qunsetenv("PELVARO_MEDIA_SPEED");
        // Releases go on in the background, and a WAV file is complete only once its writer has
        // closed it, so sox must not read before none are pending.
        QTRY_COMPARE_WITH_TIMEOUT(pendingMpvReleases(), 0, 5000);
        QStringList names;
        for (SoundEffect effect : enumValues<SoundEffect>()) names << enumName(effect);
        names << QStringLiteral("video");
        for (const QString& name : names) {
            const double peak = maxAmplitude(dir.filePath(name + ".wav"));
            // Full scale is 1.0, so 0.05 asks for a peak above five percent; the -1 of a failed
            // measurement fails here too.
            QVERIFY2(peak > 0.05, qPrintable(QStringLiteral("%1: peak %2").arg(name).arg(peak)));
        }
    }
};

QTEST_MAIN(TestSoundService)
#include "test_sound_service.moc"
