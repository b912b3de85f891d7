// The app's end when its window closes, in the middle of everything at
// once: an online game being played, an engine search and a sound. The
// shutdown saves the game first, then closes the WebSocket and stops the
// engine and the sounds, and is over well within the program's 1 s exit
// (the room's leave answer, up to 5 s, is not waited for).
// ctest: run-serial

#include "startup_fixture.h"
#include "account/current_user.h"
#include "app/startup/bootstrap.h"
#include "devserver/room_module.h"
#include "engine/builtin_engine_worker.h"
#include "online/v2_controller.h"
#include "rules/position.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "shared/media/sound_service.h"

#include <QElapsedTimer>

using namespace startuptest;

class PromptExitTest : public QObject {
    Q_OBJECT
private slots:
    void closingMidGameEndsInOrderAndInTime() {
        StartWorld w;
        w.server->rooms().setBotAfterMs(50);
        w.launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.location(), QString("/"), 10000);
        WsRepo& repo = *w.c().read(wsRepositoryProvider);
        QTRY_VERIFY_WITH_TIMEOUT(repo.isConnected() && w.server->ws().openCount() == 1, 8000);
        const auto user = w.c().read(currentUserProvider).user();
        QVERIFY(user);

        V2Controller& game = w.c().notifier(v2ControllerProvider);
        (void)game.initialize(user->id, "guest", "default_avatar.png", 1200);
        (void)game.findMatch(RoomConfig{});
        QTRY_COMPARE_WITH_TIMEOUT(game.state().phase, GamePhase::playing, 10000);
        const QString gameId = game.state().gameId.value_or(QString());
        QVERIFY(!gameId.isEmpty());
        // An analysis that would run for half a minute, and a sound.
        auto search = runBuiltInEngine(QString::fromLatin1(kStandardStartFen), 30000, std::nullopt, std::nullopt);
        QTRY_COMPARE(runningBuiltInSearches(), 1);
        (void)w.c().read(soundServiceProvider)->playMove();

        ConsoleCapture console;
        QElapsedTimer took;
        took.start();
        w.app->shutDown();
        const qint64 ms = took.elapsed();
        w.app.reset();
        QVERIFY2(ms < 700, qPrintable(QString("shutdown took %1 ms").arg(ms)));
        QCOMPARE(runningBuiltInSearches(), 0);
        QVERIFY(search.isFinished());
        // The server sees the socket go at once.
        QTRY_COMPARE_WITH_TIMEOUT(w.server->ws().openCount(), 0, 500);

        const QStringList order{
            "[AppLifecycle] App closing during active game → saving game state for resume",
            "[AppLifecycle] Game state saved: gameId=" + gameId,
            "[AppLifecycle] Session tracking stopped",
            "[AppLifecycle] Shutdown: WebSocket closed",
            "[AppLifecycle] Shutdown: engine searches stopped",
            "[AppLifecycle] Shutdown: sounds stopped",
            "[AppLifecycle] Shutdown: views, timers, engine program and players released",
        };
        int at = -1;
        for (const QString& line : order) {
            const int next = console.indexOf(line);
            QVERIFY2(next > at, qPrintable(line + "\n" + console.lines.join('\n')));
            at = next;
        }
    }
};

int main(int argc, char** argv) {
    PelvaroApplication application(argc, argv);
    PromptExitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_prompt_exit.moc"
