// One tick of the online game clock in a long game: the state with 300 moves
// and 500 chat messages copied with a new clock and delivered to one listener
// (target: under 5 µs).
#include <chrono>
#include <cstdio>

#include "core/local_store.h"
#include "core/structured_logger.h"
#include "online/online_clock.h"
#include "online/v2_controller.h"
#include "services/network_providers.h"
#include "services/secure_storage.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace pelvaro;

// Builds the long game through the controller's own handlers, one snapshot and then the chat
// messages, and calls _onClockTick by hand 20000 times; the figure is the wall time divided by
// that count. Both the set-up and the deliveries are checked, so a figure is printed only when
// each tick reached the listener. Exits with 0 under the target, otherwise 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setLogSink([](const QString&) {});
    QTemporaryDir dir;
    auto clock = std::make_shared<ManualOnlineClock>();
    ProviderContainer container({localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
                                 secureStoreBackendProvider.overrideWithValue(std::make_shared<MemorySecureBackend>()),
                                 onlineClockProvider.overrideWithValue(clock)});
    V2Controller& controller = container.notifier(v2ControllerProvider);
    (void)controller.initialize(QStringLiteral("me"), QStringLiteral("me"), QString(), 1500);

    RoomSnapshot snapshot;
    snapshot.roomId = QStringLiteral("r1");
    snapshot.status = RoomStatus::playing;
    RoomPlayer me, opponent;
    me.odId = QStringLiteral("me");
    opponent.odId = QStringLiteral("opp");
    snapshot.players = {me, opponent};
    snapshot.playerColors = QMap<QString, QString>{{"me", "w"}, {"opp", "b"}};
    RoomGame game;
    game.gameId = QStringLiteral("g1");
    game.currentFen = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
    game.timeRemaining = TimeRemaining{600000, 600000};
    // The same two moves alternate, b2e2 at even i and h9g7 at odd i; they are no playable game,
    // since only the length of the list matters here.
    for (int i = 0; i < 300; ++i) game.moveHistoryUCI << (i % 2 ? QStringLiteral("h9g7") : QStringLiteral("b2e2"));
    snapshot.game = game;
    controller._processSnapshot(snapshot);
    controller._stopClock();  // ticks by hand below
    for (int i = 0; i < 500; ++i) {
        RoomChatMessage message;
        message.userId = i % 2 ? QStringLiteral("opp") : QStringLiteral("me");
        message.message = QStringLiteral("message %1").arg(i);
        message.timestamp = i;
        controller._onChatMessage(message);
    }
    const OnlineGameState& start = controller.state();
    // A shorter list would make each copy cheaper, and the count below relies on White's time
    // running, so it must be my turn.
    if (start.moveHistory.size() != 300 || start.chatMessages.size() != 500 || !start.isMyTurn) {
        std::fprintf(stderr, "online_state: the game was not set up\n");
        return 1;
    }

    int delivered = 0;
    qint64 lastWhite = 0;
    auto subscription = container.listen(
        v2ControllerProvider, [&](const std::optional<OnlineGameState>& previous, const OnlineGameState& next) {
            // A call without a previous state is no change, so it stays out of the count compared
            // with rounds.
            if (previous) ++delivered;
            lastWhite = next.timeRemaining->whiteMs;
        });
    const int rounds = 20000;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        // One millisecond per tick gives each state a new time; all ticks together use 20 s of
        // White's 600 s, so time cannot run out midway.
        clock->advance(1);
        controller._onClockTick();
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    // White must end at 600000 - 20000 = 580000 ms; merged or skipped deliveries would make the
    // average look too low.
    if (delivered != rounds || lastWhite != 600000 - rounds) {
        std::fprintf(stderr, "online_state: %d of %d states delivered\n", delivered, rounds);
        return 1;
    }
    std::printf("moves %lld, chat messages %lld\n", qlonglong(controller.state().moveHistory.size()),
                qlonglong(controller.state().chatMessages.size()));
    std::printf("microseconds_per_delivery %.2f\n", us / rounds);
    // A total of 80 ms gives 80000 / 20000 = 4.00 and passes; exactly 5.0 fails.
    return us / rounds < 5.0 ? 0 : 1;
}
