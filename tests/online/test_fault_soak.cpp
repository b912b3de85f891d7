// The whole-client fault soak: two client stacks built from the real classes
// (auth repository and silent sign-in, REST client, WsRepo, WsTransport,
// V2Controller, the online page model), headless, play full games against
// each other through the development server, in both rule sets, while the
// server injects faults on a seeded schedule: a socket drop in the middle of
// a move, frames 0.5-3 s late, a duplicated broadcast, two refused
// reconnects, a token invalidation (the silent sign-in) and a stalled socket
// that only the heartbeat finds. Each fault must show its effect (the
// server's and the clients' counts), and after every move the server must
// hold the move the driver chose and both clients the server's list. After
// every game the moves chosen, final position, result, rating change, side
// to move and clocks must agree, nothing may be left waiting, and sockets,
// timers and memory return to their level. Under `make soak` the server is
// then away for minutes of game time mid-game, its state kept, and both
// players finish that game. Last the server goes away mid-session and comes
// back (forgetting every token), and the players' next online action works.
//
// Time runs PELVARO_SOAK_SCALE times faster (default 10) on both sides: the
// clients' online clock, their reconnect waits and heartbeat, and the rooms'
// clock share one scale, so every limit keeps its meaning. The number of
// games is PELVARO_SOAK_GAMES (default 2: the smoke form `make test` runs;
// `make soak GAMES=50` runs more), the schedule's seed PELVARO_SOAK_SEED.
// ctest: run-serial
#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/silent_sign_in.h"
#include "account/user_storage.h"
#include "app/startup/pelvaro_application.h"
#include "core/app_localizations.h"
#include "core/local_store.h"
#include "core/structured_logger.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/room_clock.h"
#include "devserver/room_module.h"
#include "devserver/ws_module.h"
#include "online/online_clock.h"
#include "online/online_game_page_model.h"
#include "online/v2_controller.h"
#include "online/ws_transport.h"
#include "services/network_providers.h"
#include "services/secure_storage.h"
#include "services/session_renewal.h"
#include "services/session_state.h"
#include "services/ws_providers.h"

#include "await_answer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <cmath>
#include <map>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <random>

using namespace pelvaro;
using devserver::DevServer;
using devserver::RoomModule;

namespace {

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

qint64 residentKb() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * 4;
}

// Heap in use (every malloc arena and mapped block). The resident size grows
// in steps as arenas do and never shrinks; the heap in use is what a leak
// moves.
qint64 heapInUseKb() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024);
#else
    return residentKb();
#endif
}

// The resident size once the allocator has handed its free pages back.
qint64 trimmedResidentKb() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return residentKb();
}

// One "Rss…:" line of /proc/self/status, in KiB.
qint64 statusKb(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// What the allocator holds from the system, in use or not.
qint64 heapFootprintKb() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.arena + info.hblkhd) / 1024);
#else
    return 0;
#endif
}

// The clients' online clock at the soak's scale (see devserver::ScaledClock).
class ScaledOnlineClock : public SystemOnlineClock {
public:
    ScaledOnlineClock(double scale, qint64 startMs) : scale_(scale), startMs_(startMs) { elapsed_.start(); }
    qint64 nowMs() const override { return startMs_ + qint64(double(elapsed_.nsecsElapsed()) / 1e6 * scale_); }

protected:
    qint64 realDelayMs(qint64 delayMs) const override {
        return qint64(std::ceil(double(qMax<qint64>(0, delayMs)) / scale_));
    }

private:
    double scale_;
    qint64 startMs_;
    QElapsedTimer elapsed_;
};

QStringList serverHistory(DevServer& server, const QString& roomId) {
    QStringList moves;
    const Json snapshot = server.rooms().snapshotOf(roomId);
    if (!snapshot.is_object() || !snapshot.contains("game") || !snapshot["game"].is_object()) return moves;
    for (const auto& m : snapshot["game"]["moveHistoryUCI"]) moves << QString::fromStdString(m.get<std::string>());
    return moves;
}

QString serverFen(DevServer& server, const QString& roomId) {
    const Json snapshot = server.rooms().snapshotOf(roomId);
    if (!snapshot.is_object() || !snapshot.contains("game") || !snapshot["game"].is_object()) return {};
    return QString::fromStdString(snapshot["game"].value("currentFen", std::string()));
}

// How much resident anonymous memory outside the allocator's heap may grow
// from the end of the first game to the last. The heap itself has its own
// bound (the heap in use).
constexpr qint64 kOutsideHeapGrowthKb = 8 * 1024;
// The whole resident size, measured after each game with the allocator's free
// pages handed back, from game 10 (the first games grow the caches) to the
// last. A leak grows it a little every game: the median growth from one game
// to the next is bounded (48 KiB measured over 50 games; the development
// server in the same process keeps each game's record and histories), and
// the whole growth (4 MiB and 96 KiB a game).
constexpr int kResidentFromGame = 10;
constexpr qint64 kResidentMedianStepKb = 256;
constexpr qint64 kResidentGrowthKb = 4 * 1024;
constexpr qint64 kResidentGrowthPerGameKb = 96;

// The bounds of the clocks at a game's end come from what the client itself
// can see, not from how busy the machine is:
// - the running clock's last tick comes at most one tick (game time), plus
//   the longest its own event loop was held up between that tick and the
//   result, before the result (a tick due while the loop was busy runs after
//   the result that waited with it);
// - the running clock is off the server's own by what it did not charge: the
//   time from its last tick to the result, and the difference between the
//   lateness of the two frames it counted between (the figures' move and the
//   result, each against the server's timestamp, so the two clocks' offset
//   falls out);
// - each within kClockSlackTicks of the soak's real millisecond (reads of the
//   clock just before and after the controller's).
constexpr qint64 kClockSlackTicks = 3;

// The fault kinds, in the order the report prints them.
const QStringList kKinds = {"drop_mid_move",      "frame_delay",        "duplicate_broadcast",
                            "refused_reconnect",  "token_invalidation", "stalled_socket"};

// How long the test's one event loop goes between two turns of a 2 ms timer:
// the time a tick due meanwhile waited (the process not run, or busy).
struct LoopProbe {
    QElapsedTimer real;
    qint64 lastNs = 0;
    int scale = 10;
    // Game time since the probe last ran.
    qint64 sinceLastMs() const { return (real.nsecsElapsed() - lastNs) * scale / 1'000'000; }
};
LoopProbe& loopProbe() {
    static LoopProbe probe;
    return probe;
}

// What one client's clocks did since the server's last figures reached it
// (the last move broadcast, or a snapshot after it), in its own time: the
// game-end check compares the clock that ran with them.
struct ClockWatch {
    int moves = 0;
    std::optional<qint64> since;  // when the figures arrived
    TimeRemaining figure;         // the figures
    std::optional<TimeRemaining> last;
    qint64 lastChargeAt = 0;  // the last tick that charged the running clock
    qint64 widestGap = 0;     // between two charges: the tick, or more when the event loop was late
    std::optional<qint64> endAt;  // the result's arrival
    int recounts = 0;  // times counted afresh since the last move (a snapshot, a clock that stood)
    qint64 slackMs = 10;  // a millisecond of real time: the watch reads the clock just after the controller
    // The server's timestamps of the frames: each move broadcast's (by its
    // move, the latest when a move is played again), the one of the move the
    // figures came with, and the result's.
    QHash<QString, qint64> moveStamps;
    std::optional<qint64> figuresStamp, resultStamp;
    // The longest the event loop was held up since the last charge (game time).
    qint64 loopGap = 0, loopGapAtEnd = 0;

    void countFrom(const OnlineGameState& s, qint64 now, bool fromMove) {
        since = now;
        figure = s.timeRemaining.value_or(TimeRemaining{});
        figuresStamp.reset();
        if (fromMove && !s.moveHistory.isEmpty()) {
            const QString uci = s.moveHistory.last();
            if (moveStamps.contains(uci)) figuresStamp = moveStamps.value(uci);
            else if (moveStamps.contains(uci.left(4))) figuresStamp = moveStamps.value(uci.left(4));
        }
        lastChargeAt = now;
        widestGap = 0;
        loopGap = 0;
    }
    void noteLoopGap(qint64 gameMs) {
        if (!endAt) loopGap = std::max(loopGap, gameMs);
    }
    void see(const OnlineGameState& s, qint64 now) {
        if (endAt) return;
        if (s.result) {
            endAt = now;
            loopGapAtEnd = std::max(loopGap, loopProbe().sinceLastMs());
            return;
        }
        if (s.phase != GamePhase::playing) return;
        if (int(s.moveHistory.size()) != moves) {
            moves = int(s.moveHistory.size());
            recounts = 0;
            countFrom(s, now, true);
        } else if (s.timeRemaining && last && *s.timeRemaining != *last) {
            // A tick lowers the running clock by the time since the one
            // before; anything else is the server's figures again (a
            // snapshot), or a clock that stood (reconnecting) counting on.
            const qint64 white = last->whiteMs - s.timeRemaining->whiteMs;
            const qint64 black = last->blackMs - s.timeRemaining->blackMs;
            const qint64 charged = white > 0 && black == 0 ? white : black > 0 && white == 0 ? black : -1;
            if (!s.isReconnecting && charged >= 0 && std::abs(charged - (now - lastChargeAt)) <= slackMs) {
                widestGap = std::max(widestGap, now - lastChargeAt);
                lastChargeAt = now;
                loopGap = 0;
            } else {
                ++recounts;
                countFrom(s, now, false);
            }
        }
        last = s.timeRemaining;
    }
};

// One client stack: its own container, store, key store and clock.
struct Client {
    QString label;
    QString email;  // empty: a guest
    QString password;
    QTemporaryDir dir;
    std::shared_ptr<ScaledOnlineClock> clock;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<OnlineGamePageModel> page;
    QString userId;
    int scale = 10;
    ClockWatch clocks;
    ProviderSubscription clockWatching;
    QMetaObject::Connection frameWatching;

    Client(QString name, QString mail, quint16 port, int soakScale, std::shared_ptr<ScaledOnlineClock> onlineClock)
        : label(std::move(name)), email(std::move(mail)), password("secret1"), clock(std::move(onlineClock)),
          scale(soakScale) {
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        settings->wsUrl = QStringLiteral("ws://127.0.0.1:%1/ws").arg(port);
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<MemorySecureBackend>()),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
            onlineClockProvider.overrideWithValue(std::static_pointer_cast<OnlineClock>(clock))});
        c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        // The waits of the real classes, at the soak's scale.
        repo().setRetryTiming({1000 / scale, 30, std::max(1, 750 / scale)});
        repo().connection()->setHandshakeTimeout(10000 / scale);
        c->read(wsAutoConnectorProvider)->setConnectDelayMs(std::max(1, 50 / scale));
        installSilentSignIn(*c);
    }
    ~Client() {
        clockWatching.close();
        QObject::disconnect(frameWatching);
        page.reset();
        c.reset();
    }
    WsRepo& repo() { return *c->read(wsRepositoryProvider); }
    V2Controller& controller() { return c->notifier(v2ControllerProvider); }
    const OnlineGameState& state() { return controller().state(); }
    SessionRenewal& renewal() { return *c->read(sessionRenewalProvider); }

    // Signs in as the sign-in screens do, then opens the socket.
    bool signIn() {
        auto repoAuth = c->read(authRepositoryProvider);
        const auto result = testsupport::awaitAnswer<Result<LoginResult>>(
            [&](auto done) {
                if (email.isEmpty())
                    repoAuth->guestLogin(QStringLiteral("VN"), label, std::nullopt, done);
                else
                    repoAuth->login(email, password, QStringLiteral("VN"), done);
            },
            10000);
        if (!result || !result->isOk()) return false;
        storeLoginExtras(*c, result->value());
        c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(result->value().session));
        userId = result->value().session.id;
        c->set(loginConfirmedProvider, true);
        c->read(wsAutoConnectorProvider)->ensureConnected();
        return QTest::qWaitFor([&] { return repo().isConnected(); }, 10000);
    }

    void openPage(int gameType) {
        OnlineGameArgs a;
        a.odId = userId;
        a.username = label;
        a.elo = 1200;
        a.gameType = gameType;
        a.timeMode = 2;
        a.baseTimeMs = 600000;
        a.bonusTimeMs = 2000;
        a.moveTimeLimitMs = 60000;
        a.autoMatch = true;
        page = std::make_unique<OnlineGamePageModel>(*c, a);
        page->setNavigator([](const QString&, const QVariant&, bool) {});
        page->setConfirmer([](const PopupConfig&) {
            QPromise<PopupResult> p;
            p.start();
            p.addResult(PopupResult::yes);
            p.finish();
            return p.future();
        });
        // Before the page's own listener, so that a move's arrival is seen as the controller took it.
        clocks = ClockWatch{};
        clocks.slackMs = scale;
        clockWatching = c->listen(v2ControllerProvider, [this](const OnlineGameState& s) { clocks.see(s, clock->nowMs()); });
        // The frames as they reach the client, before the controller takes them.
        QObject::disconnect(frameWatching);
        frameWatching = QObject::connect(&repo(), &WsRepo::message, [this](const Json& m) {
            const std::string event = m.value("event", std::string());
            const auto stamp = m.find("timestamp");
            if (stamp == m.end() || !stamp->is_number_integer()) return;
            // The latest of a move played again; a duplicate carries the same stamp.
            if (event == "room:move:broadcast")
                clocks.moveStamps.insert(QString::fromStdString(m.value("uci", std::string())), stamp->get<qint64>());
            else if (event == "room:game:result" && !clocks.resultStamp) clocks.resultStamp = stamp->get<qint64>();
        });
        page->start();
    }
    void closePage() {
        clockWatching.close();
        QObject::disconnect(frameWatching);
        if (!page) return;
        page->dispose();
        page.reset();
    }
    Side mySide() { return state().myColor == std::optional<QString>("w") ? Side::red : Side::black; }
    bool myTurn() { return state().phase == GamePhase::playing && state().isMyTurn; }

    // The page plays, in step with the server, with nothing under way.
    bool stable(DevServer& server) {
        if (!page) return false;
        const OnlineGameState& s = state();
        if (s.phase != GamePhase::playing || s.isReconnecting || !s.roomId) return false;
        if (!repo().isConnected() || s.connectionState != TransportConnectionState::connected) return false;
        if (page->pendingMoveUci() || page->isResyncInFlight() || controller().isMoveInFlight()) return false;
        if (controller().isCountdownRunning()) return false;
        // A game in play runs its clock.
        if (!controller().isClockRunning()) return false;
        const QStringList history = serverHistory(server, *s.roomId);
        if (page->appliedMoves() != history || s.moveHistory != history) return false;
        return onlinepage::placementOf(page->board().fen()) == onlinepage::placementOf(serverFen(server, *s.roomId));
    }
    int openSockets() {
        int n = 0;
        for (QObject* child : repo().connection()->children())
            if (qobject_cast<QWebSocket*>(child)) ++n;
        return n;
    }
};

// The counts a fault's effect shows in, taken when it is injected.
struct Effects {
    devserver::WsModule::Effects ws;
    RoomModule::Effects rooms;
    int ignoredDuplicates = 0;  // "Ignoring duplicated move" lines of the clients
    int signIns = 0;            // the target's silent sign-ins
    QStringList tokens;         // the tokens of the target's open sockets
};

struct OpenFault {
    QString kind;
    QElapsedTimer since;
    Client* target = nullptr;
    Effects before;
};

// The side to move of a position text ("w" or "b").
QString sideOf(const QString& fen) { return fen.section(' ', 1, 1); }

struct Tally {
    std::map<QString, int> injected, recovered;
    int games = 0, xiangqi = 0, hidden = 0, moves = 0, retriedMoves = 0, lostMoves = 0, endedByLimit = 0;
    int recounts = 0;  // running clocks counted afresh after the last move (see ClockWatch)
    std::vector<qint64> residentKb;  // after each game, the allocator's free pages handed back
    qint64 worstMs = 0, worstClockMs = 0, worstStoodClockMs = 0, worstRanOffMs = 0, widestTickMs = 0, worstTailMs = 0, worstUnchargedMs = 0;
    qint64 worstLoopGapMs = 0;  // the event loop held up before a result
    // How close each clock bound came (negative: under it by that much).
    qint64 worstTailOverBoundMs = std::numeric_limits<qint64>::min();
    qint64 worstServerOverBoundMs = std::numeric_limits<qint64>::min();
    int comparedWithServer = 0;
    int leavesAgain = 0;  // leaves whose reply came after their limit, pressed again
    QString worstKind;
    QStringList problems;
};

}  // namespace

class FaultSoakTest : public QObject {
    Q_OBJECT

private:
    int scale_ = 10;
    int games_ = 2;
    quint32 seed_ = 1;
    qint64 start_ = 0;
    std::shared_ptr<devserver::ScaledClock> roomClock_;
    std::unique_ptr<DevServer> server_;
    quint16 port_ = 0;
    std::unique_ptr<Client> a_, b_;
    Tally tally_;
    LogSink previousSink_;
    int ignoredDuplicates_ = 0;
    int leaveTimeouts_ = 0;  // "room:leave" requests that ran out their 5 s (game time)
    QTimer probeTimer_;

    void startServer(quint16 port) {
        server_ = std::make_unique<DevServer>();
        server_->rooms().setClock(roomClock_);
        server_->rooms().setBotAfterMs(0);
        server_->rooms().setAnalysisEngine(false);
        server_->rooms().setAnalysisDelayMs(0);
        server_->rooms().setSeed(seed_);
        // The heartbeat and the rest of the tuning come with the sign-in reply.
        server_->auth().setClientConfig(Json{{"min_app_version", 0},
                                             {"ws_ping_interval_game_ms", 3000 / scale_},
                                             {"ws_ping_interval_default_ms", 30000 / scale_}});
        server_->auth().addUser("red@soak.test", "secret1", "Red");
        if (!server_->listen(port)) qFatal("the development server cannot listen on %d", int(port));
        port_ = server_->port();
    }

    bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
        return QTest::qWaitFor(condition, timeoutMs);
    }
    bool bothStable() { return a_->stable(*server_) && b_->stable(*server_); }
    Client& other(Client& c) { return &c == a_.get() ? *b_ : *a_; }

    // The mover plays a legal move of its own board, picked by the schedule's
    // generator: its text, empty when the page refused it, none when there is none.
    std::optional<QString> playRandomMove(Client& mover, std::mt19937& rng) {
        BoardState& board = mover.page->board();
        std::vector<std::pair<BoardSquare, BoardSquare>> legal;
        for (const auto& [square, piece] : board.pieceEntries()) {
            if (!piece || piece->side != mover.mySide()) continue;
            for (const BoardSquare& to : board.legalTargetsFor(square)) legal.emplace_back(square, to);
        }
        if (legal.empty()) return std::nullopt;
        const auto [from, to] = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
        if (!mover.page->onBoardMove(from, to)) return QString();
        return QString::fromStdString(squareToCoordinate(from) + squareToCoordinate(to));
    }

    Effects effectsOf(Client& target) {
        Effects e;
        e.ws = server_->ws().effects();
        e.rooms = server_->rooms().effects();
        e.ignoredDuplicates = ignoredDuplicates_;
        e.signIns = target.renewal().signInCount();
        e.tokens = server_->ws().tokensOfSockets(target.userId);
        return e;
    }
    // What is still to be seen of a fault's effect; empty once all of it was.
    QString unseenEffect(const OpenFault& fault) {
        const Effects now = effectsOf(*fault.target);
        const Effects& was = fault.before;
        const QString& kind = fault.kind;
        if (kind == "drop_mid_move" && now.rooms.droppedReplies == was.rooms.droppedReplies)
            return QStringLiteral("no move reply was dropped");
        if (kind == "frame_delay" && now.ws.lateFrames == was.ws.lateFrames) return QStringLiteral("no frame went late");
        if (kind == "duplicate_broadcast") {
            if (now.rooms.duplicatedBroadcasts == was.rooms.duplicatedBroadcasts)
                return QStringLiteral("no broadcast was sent twice");
            if (now.ignoredDuplicates == was.ignoredDuplicates) return QStringLiteral("no client ignored the duplicate");
        }
        if (kind == "refused_reconnect" && now.ws.refusedHandshakes - was.ws.refusedHandshakes != 2)
            return QStringLiteral("%1 handshakes refused, not 2").arg(now.ws.refusedHandshakes - was.ws.refusedHandshakes);
        if (kind == "token_invalidation") {
            if (now.ws.rejectedSockets == was.ws.rejectedSockets) return QStringLiteral("the token was never refused");
            if (now.signIns == was.signIns) return QStringLiteral("no renewal followed the refusal");
            for (const QString& token : now.tokens)
                if (was.tokens.contains(token)) return QStringLiteral("a socket still runs on the refused token");
        }
        return {};
    }
    // A fault is recovered once the game runs again and its effect was seen.
    bool settle(const OpenFault& fault, int index) {
        if (!waitFor([&] { return unseenEffect(fault).isEmpty(); }, 3000)) {
            tally_.problems << QStringLiteral("game %1: %2 had no effect seen: %3").arg(index).arg(fault.kind, unseenEffect(fault));
            return false;
        }
        const int count = fault.kind == "refused_reconnect" ? 2 : 1;
        tally_.recovered[fault.kind] += count;
        if (fault.since.elapsed() > tally_.worstMs) {
            tally_.worstMs = fault.since.elapsed();
            tally_.worstKind = fault.kind;
        }
        return true;
    }

    void inject(const QString& kind, Client& target, std::mt19937& rng) {
        const QString user = target.userId;
        if (qEnvironmentVariableIsSet("PELVARO_SOAK_LOG")) consolePrint("SOAK: inject " + kind + " on " + target.label);
        if (kind == "drop_mid_move") {
            server_->rooms().dropNextReply(RoomModule::Reply::move);
        } else if (kind == "frame_delay") {
            const int soakMs = std::uniform_int_distribution<int>(500, 3000)(rng);
            server_->ws().delayFramesTo(user, std::max(1, soakMs / scale_), 3);
        } else if (kind == "duplicate_broadcast") {
            server_->rooms().duplicateNextBroadcast(user);
        } else if (kind == "refused_reconnect") {
            server_->ws().refuseHandshakes(2);
            server_->ws().dropUser(user);
        } else if (kind == "token_invalidation") {
            server_->auth().invalidateTokensOf(user);
            server_->ws().rejectUser(user);
            // A list call at the same moment: it shares the one sign-in.
            auto history = ApiClient::makeRequest("GET", "/api/users/history");
            history->query = {{"limit", "5"}, {"offset", "0"}};
            QPointer<FaultSoakTest> self(this);
            target.c->read(apiClientProvider)->send(history, [self, label = target.label](const ApiOutcome& outcome) {
                if (self && !outcome.ok())
                    self->tally_.problems << label + ": the history call after the token invalidation failed: " +
                                                 outcome.error().message;
            });
        } else if (kind == "stalled_socket") {
            server_->ws().stallUser(user);
        }
        tally_.injected[kind] += kind == "refused_reconnect" ? 2 : 1;
    }

    // The clocks at a game's end against the server's (the bounds: see
    // kClockSlackTicks); the figures go to the tally, what is off is returned.
    QStringList clockFindings(Client& c, const QString& finalFen, const TimeRemaining& serverClocks) {
        QStringList off;
        // The clock that stood at the end is the server's own figure. The one
        // that ran counted down from the arrival of the server's last figures
        // (the last move, or a snapshot) and stopped on the result's.
        const TimeRemaining mine = c.state().timeRemaining.value_or(TimeRemaining{});
        const bool whiteRan = sideOf(finalFen) == QLatin1String("w");
        const qint64 stoodOff = std::abs(whiteRan ? mine.blackMs - serverClocks.blackMs : mine.whiteMs - serverClocks.whiteMs);
        const qint64 ranMine = whiteRan ? mine.whiteMs : mine.blackMs;
        const qint64 ranServer = whiteRan ? serverClocks.whiteMs : serverClocks.blackMs;
        tally_.worstStoodClockMs = std::max(tally_.worstStoodClockMs, stoodOff);
        tally_.worstClockMs = std::max(tally_.worstClockMs, std::abs(ranMine - ranServer));
        if (stoodOff > V2Controller::kClockTickMs)
            off << QStringLiteral("%1's clock that stood is %2 ms off the server's").arg(c.label).arg(stoodOff);
        const ClockWatch& w = c.clocks;
        if (!w.since || !w.endAt) return off << QStringLiteral("%1's clocks were not seen up to the result").arg(c.label);
        // A snapshot or a reconnect now and then; a clock that charges other
        // than the time passed recounts on every tick.
        tally_.recounts += w.recounts;
        if (w.recounts > 3)
            off << QStringLiteral("%1's running clock was counted afresh %2 times after the last move").arg(c.label).arg(w.recounts);
        const qint64 slack = kClockSlackTicks * w.slackMs;
        const qint64 held = *w.endAt - *w.since;
        const qint64 figure = whiteRan ? w.figure.whiteMs : w.figure.blackMs;
        // Charged: the time from the figures' arrival to the last tick.
        const qint64 ranOff = ranMine - std::max<qint64>(0, figure - (w.lastChargeAt - *w.since));
        // Not charged: the rest of the tick the result cut off, longer by
        // what held the event loop up meanwhile.
        const qint64 tail = *w.endAt - w.lastChargeAt;
        const qint64 tailBound = V2Controller::kClockTickMs + w.loopGapAtEnd + slack;
        tally_.worstRanOffMs = std::max(tally_.worstRanOffMs, std::abs(ranOff));
        tally_.widestTickMs = std::max(tally_.widestTickMs, std::max(V2Controller::kClockTickMs, w.widestGap));
        tally_.worstTailMs = std::max(tally_.worstTailMs, tail);
        tally_.worstLoopGapMs = std::max(tally_.worstLoopGapMs, w.loopGapAtEnd);
        tally_.worstTailOverBoundMs = std::max(tally_.worstTailOverBoundMs, tail - tailBound);
        if (std::abs(ranOff) > slack || tail > tailBound)
            off << QStringLiteral("%1's running clock %2 ms: the server's figures %3 ms arrived %4 ms before the result, "
                                  "the last tick charged %5 ms before it (bound %6 ms: tick %7 ms, the event loop held "
                                  "up %8 ms; the server's now %9 ms)")
                       .arg(c.label)
                       .arg(ranMine)
                       .arg(figure)
                       .arg(held)
                       .arg(tail)
                       .arg(tailBound)
                       .arg(V2Controller::kClockTickMs)
                       .arg(w.loopGapAtEnd)
                       .arg(ranServer);
        // Against the server's own: from figures a move brought, the two
        // frames' lateness tells what the client could not charge.
        if (w.recounts == 0 && w.figuresStamp && w.resultStamp) {
            const qint64 movesLate = *w.since - *w.figuresStamp;
            const qint64 resultLate = *w.endAt - *w.resultStamp;
            const qint64 bound = tail + std::abs(movesLate - resultLate) + slack;
            tally_.worstUnchargedMs = std::max(tally_.worstUnchargedMs, std::abs(movesLate - resultLate));
            tally_.worstServerOverBoundMs = std::max(tally_.worstServerOverBoundMs, std::abs(ranMine - ranServer) - bound);
            ++tally_.comparedWithServer;
            if (std::abs(ranMine - ranServer) > bound)
                off << QStringLiteral("%1's running clock %2 ms is %3 ms off the server's %4 ms (bound %5 ms: %6 ms not "
                                      "charged after the last tick, the move's frame %7 ms late, the result's %8 ms)")
                           .arg(c.label)
                           .arg(ranMine)
                           .arg(std::abs(ranMine - ranServer))
                           .arg(ranServer)
                           .arg(bound)
                           .arg(tail)
                           .arg(movesLate)
                           .arg(resultLate);
        }
        if (qEnvironmentVariableIsSet("PELVARO_SOAK_VERBOSE"))
            QTextStream(stdout) << "  " << c.label << ": ran " << ranMine << " ms, the server's " << ranServer
                                << " ms, figure " << figure << " ms " << held << " ms before the result, last charge "
                                << tail << " ms before it (bound " << tailBound << "), widest tick " << w.widestGap
                                << " ms, recounted " << w.recounts << "\n";
        return off;
    }

    void printClockFigures(QTextStream& out) {
        const auto over = [](qint64 v) {
            return v == std::numeric_limits<qint64>::min() ? QStringLiteral("none measured")
                                                           : QStringLiteral("%1 ms %2 it").arg(std::abs(v)).arg(v > 0 ? "over" : "under");
        };
        out << "  clocks at the end (game time): the one that stood off the server's at most " << tally_.worstStoodClockMs
            << " ms (bound " << V2Controller::kClockTickMs << "); the one that ran off the server's last figures less "
            << "the time to its last tick at most " << tally_.worstRanOffMs << " ms (bound " << kClockSlackTicks * scale_
            << "), its last tick at most " << tally_.worstTailMs << " ms before the result (bound: tick "
            << V2Controller::kClockTickMs << " ms + the event loop's hold-up + " << kClockSlackTicks * scale_
            << " ms; closest " << over(tally_.worstTailOverBoundMs) << "; widest tick seen " << tally_.widestTickMs
            << " ms); off the server's own at most " << tally_.worstClockMs << " ms (bound: the time not charged after "
            << "the last tick + the difference of the move's and the result's lateness, at most "
            << tally_.worstUnchargedMs << " ms, + " << kClockSlackTicks * scale_ << " ms; compared "
            << tally_.comparedWithServer << " times, closest " << over(tally_.worstServerOverBoundMs) << "); "
            << tally_.recounts << " times counted afresh after the last move (a snapshot, a clock that stood)\n";
    }

    // Home pressed after the game, until both controllers left the room. The
    // leave waits 5 s of game time for its reply, half a second here: on a
    // loaded machine a reply can come just after its limit, and the player,
    // still in the room, presses Home again; a second leave that fails is a
    // fault.
    bool goHome(const QList<Client*>& clients) {
        const int timeoutsBefore = leaveTimeouts_;
        for (Client* c : clients) c->page->goHomeAfterGame();
        const auto allIdle = [&] {
            return std::all_of(clients.begin(), clients.end(), [](Client* c) { return c->state().phase == GamePhase::idle; });
        };
        if (!waitFor(allIdle, 10000) && leaveTimeouts_ > timeoutsBefore) {
            tally_.leavesAgain += leaveTimeouts_ - timeoutsBefore;
            for (Client* c : clients)
                if (c->state().phase != GamePhase::idle) c->page->goHomeAfterGame();
        }
        return waitFor(allIdle, 10000);
    }

    // One full game; false when it could not be finished.
    bool playGame(int index) {
        std::mt19937 rng(seed_ * 7919u + quint32(index));
        const int gameType = index % 2 == 0 ? 2 : 3;
        const QString rules = gameType == 2 ? "xiangqi" : "hidden";
        const int ratingA = server_->auth().rating(a_->userId, gameType, 2);
        const int ratingB = server_->auth().rating(b_->userId, gameType, 2);
        a_->openPage(gameType);
        b_->openPage(gameType);
        if (!waitFor([&] { return bothStable() && a_->page->boardInitialized() && b_->page->boardInitialized(); },
                     20000)) {
            tally_.problems << QStringLiteral("game %1 (%2) did not start").arg(index).arg(rules);
            return false;
        }
        const QString roomId = *a_->state().roomId;
        const QString gameId = a_->state().gameId.value_or(QString());
        if (b_->state().roomId != a_->state().roomId) {
            tally_.problems << QStringLiteral("game %1: the clients are in different rooms").arg(index);
            return false;
        }

        // The schedule: every fault kind once, each before its own ply.
        const int plies = std::uniform_int_distribution<int>(int(kKinds.size()) + 4, int(kKinds.size()) + 14)(rng);
        std::vector<int> plyOrder;
        for (int p = 1; p < plies - 1; ++p) plyOrder.push_back(p);
        std::shuffle(plyOrder.begin(), plyOrder.end(), rng);
        std::map<int, QString> schedule;
        for (int k = 0; k < kKinds.size(); ++k) schedule[plyOrder[size_t(k)]] = kKinds[k];

        QStringList played;  // moves the drivers chose that the server took, in order
        std::optional<QString> chosen;  // the driver's move not yet seen taken or rolled back
        std::optional<OpenFault> open;
        int ply = 0;
        // What the server took since the last look: the driver's move, or
        // nothing when it was rolled back; anything else is a lost move.
        auto reconcile = [&]() -> bool {
            const QStringList history = serverHistory(*server_, roomId);
            const auto taken = history.mid(played.size());
            if (taken.isEmpty()) {
                if (chosen) ++tally_.retriedMoves;
            } else if (taken.size() == 1 && chosen && taken.first().left(4) == *chosen) {
                played << *chosen;
                ++ply;
            } else {
                tally_.problems << QStringLiteral("game %1: the server took %2 where the driver chose %3")
                                       .arg(index)
                                       .arg(taken.join(' '), chosen.value_or(QStringLiteral("nothing")));
                tally_.lostMoves += int(taken.size()) + (chosen ? 1 : 0);
                return false;
            }
            chosen.reset();
            return true;
        };
        while (true) {
            if (!waitFor([&] { return bothStable() && server_->ws().framesWaiting() == 0; }, 30000)) {
                if (a_->state().phase == GamePhase::ended && b_->state().phase == GamePhase::ended) break;
                tally_.problems << QStringLiteral("game %1 (%2): no resumed game %3 after ply %4")
                                       .arg(index)
                                       .arg(rules)
                                       .arg(open ? "after " + open->kind : QString())
                                       .arg(ply);
                return false;
            }
            if (!reconcile()) return false;
            if (open && !settle(*open, index)) return false;
            open.reset();
            if (ply >= plies) break;
            Client& mover = a_->myTurn() ? *a_ : *b_;
            if (!mover.myTurn()) {
                tally_.problems << QStringLiteral("game %1: nobody's turn at ply %2").arg(index).arg(ply);
                return false;
            }
            if (const auto it = schedule.find(ply); it != schedule.end()) {
                const QString kind = it->second;
                Client& target = kind == "drop_mid_move" || kind == "stalled_socket" ? mover
                                 : std::uniform_int_distribution<int>(0, 1)(rng) ? mover
                                                                                : other(mover);
                open = OpenFault{kind, {}, &target, effectsOf(target)};
                open->since.start();
                inject(kind, target, rng);
                schedule.erase(it);
                if (kind == "refused_reconnect" || kind == "token_invalidation") {
                    // The socket goes at once; the recovery is what is timed.
                    waitFor([&] { return !target.stable(*server_); }, 2000);
                    continue;
                }
                if (kind == "stalled_socket") {
                    // Nothing tells the client but its heartbeat.
                    if (!waitFor([&] { return !target.repo().isConnected(); }, 5000)) {
                        tally_.problems << QStringLiteral("game %1: the heartbeat did not find the stalled socket")
                                               .arg(index);
                        return false;
                    }
                    continue;
                }
            }
            const auto move = playRandomMove(mover, rng);
            if (!move) break;  // mated or stalemated: the server ends the game
            if (move->isEmpty()) {
                tally_.problems << QStringLiteral("game %1: the page refused a legal move at ply %2").arg(index).arg(ply);
                return false;
            }
            chosen = *move;
            // Taken by the server, or rolled back: the next look tells which.
            waitFor([&] {
                return serverHistory(*server_, roomId).size() > played.size() ||
                       (!mover.page->pendingMoveUci() && !mover.controller().isMoveInFlight());
            }, 3000);
            if (a_->state().phase == GamePhase::ended || b_->state().phase == GamePhase::ended) break;
        }
        if (!reconcile()) return false;
        // The side to move resigns (unless the game already ended).
        if (a_->state().phase == GamePhase::playing) {
            waitFor([&] { return bothStable(); }, 30000);
            Client& loser = a_->myTurn() ? *a_ : *b_;
            loser.page->confirmResign();
        }
        if (!waitFor([&] { return a_->state().phase == GamePhase::ended && b_->state().phase == GamePhase::ended &&
                                  a_->state().result && b_->state().result && !server_->rooms().gameRecord(gameId).is_null(); },
                     20000)) {
            tally_.problems << QStringLiteral("game %1 (%2) did not end on both clients").arg(index).arg(rules);
            return false;
        }

        // The server and both clients hold the moves the drivers chose.
        const Json record = server_->rooms().gameRecord(gameId);
        QStringList serverMoves;
        for (const auto& m : record["uci_moves"]) serverMoves << QString::fromStdString(m.get<std::string>());
        bool same = true;
        auto differs = [&](const QString& what) {
            tally_.problems << QStringLiteral("game %1 (%2): %3").arg(index).arg(rules, what);
            same = false;
        };
        // A hidden-piece move is recorded with the letters it revealed; the
        // drivers and the pages keep the squares.
        int lostHere = 0;
        auto holds = [&](const QString& who, const QStringList& moves) {
            qsizetype common = 0;
            while (common < moves.size() && common < played.size() && moves[common].left(4) == played[common]) ++common;
            const int off = int(played.size() - common + moves.size() - common);
            if (off > 0) differs(QStringLiteral("%1 is %2 moves off the %3 chosen").arg(who).arg(off).arg(played.size()));
            lostHere = std::max(lostHere, off);
        };
        holds("the server's record", serverMoves);
        const Json game = server_->rooms().snapshotOf(roomId).value("game", Json::object());
        const QString finalFen = QString::fromStdString(game.value("currentFen", std::string()));
        const TimeRemaining serverClocks = TimeRemaining::fromJson(game.value("timeRemaining", Json::object()));
        for (Client* c : {a_.get(), b_.get()}) {
            holds(c->label + "'s board", c->page->appliedMoves());
            holds(c->label + "'s controller", c->state().moveHistory);
            if (onlinepage::placementOf(c->page->board().fen()) != onlinepage::placementOf(finalFen))
                differs(c->label + "'s final position differs from the server's");
            if (QString::fromStdString(record.value("result", std::string())) != c->state().result->result)
                differs(c->label + "'s result differs from the server's");
            // Side to move and both clocks, within the clocks' tick.
            if (sideOf(c->page->board().fen()) != sideOf(finalFen))
                differs(QStringLiteral("%1's side to move differs from the server's (%2, %3)")
                            .arg(c->label, c->page->board().fen(), finalFen));
            for (const QString& finding : clockFindings(*c, finalFen, serverClocks)) differs(finding);
        }
        tally_.lostMoves += lostHere;
        if (!(a_->state().result == b_->state().result)) differs("the clients' results differ");
        const int changeA = server_->auth().rating(a_->userId, gameType, 2) - ratingA;
        const int changeB = server_->auth().rating(b_->userId, gameType, 2) - ratingB;
        if (a_->state().result->eloChangeFor(*a_->state().myColor) != std::optional<int>(changeA))
            differs(a_->label + "'s rating change differs from the server's");
        if (b_->state().result->eloChangeFor(*b_->state().myColor) != std::optional<int>(changeB))
            differs(b_->label + "'s rating change differs from the server's");
        if (!schedule.empty()) differs(QStringLiteral("%1 faults were never injected").arg(schedule.size()));
        // Injected at the last ply (a mate): the game's end is its recovery.
        if (open && !settle(*open, index)) same = false;
        tally_.moves += int(serverMoves.size());
        ++tally_.games;
        ++(gameType == 2 ? tally_.xiangqi : tally_.hidden);

        // Back home: nothing is left waiting.
        if (!goHome({a_.get(), b_.get()})) differs("a controller did not leave the room");
        // A request whose reply went with a lost or stalled socket ends at its
        // limit (WsTransport: the fallback value); longer is waiting for ever.
        auto pendingOf = [](Client* c) {
            return c->controller().transport() ? c->controller().transport()->pendingIds() : QStringList();
        };
        if (!pendingOf(a_.get()).isEmpty() || !pendingOf(b_.get()).isEmpty()) {
            ++tally_.endedByLimit;
            waitFor([&] { return pendingOf(a_.get()).isEmpty() && pendingOf(b_.get()).isEmpty(); },
                    int(std::max(WsTransport::kSnapshotLimitMs, WsTransport::kMoveLimitMs) / scale_) + 1000);
        }
        for (Client* c : {a_.get(), b_.get()}) {
            if (c->controller().isMoveInFlight() || c->controller().isCountdownRunning() ||
                c->controller().isFallbackArmed())
                differs(c->label + "'s controller is left waiting");
            if (c->controller().transport() && !c->controller().transport()->pendingIds().isEmpty())
                differs(c->label + "'s room client still waits for " +
                        c->controller().transport()->pendingIds().join(", "));
            if (c->renewal().isRenewing()) differs(c->label + "'s session renewal is still running");
            c->closePage();
        }
        return same;
    }

    struct Level {
        int serverSockets = 0, clientSockets = 0, clientTimers = 0, roomTimers = 0, repoTimers = 0;
        qint64 memoryKb = 0, trimmedKb = 0, heapKb = 0, anonKb = 0, fileKb = 0, footprintKb = 0;
    };
    Level level() {
        // Closed sockets have a second to go (WsConnection::finishSocket).
        QTest::qWait(1200);
        waitFor([&] { return server_->ws().openCount() == 2 && a_->openSockets() + b_->openSockets() == 2; }, 3000);
        Level l;
        l.serverSockets = server_->ws().openCount();
        if (qEnvironmentVariableIsSet("PELVARO_SOAK_VERBOSE"))
            for (QWebSocket* socket : server_->ws().clients())
                QTextStream(stdout) << "  server socket of " << server_->ws().userOf(socket).left(8)
                                    << (server_->ws().isStalled(socket) ? " (stalled)" : "") << " state "
                                    << int(socket->state()) << "\n";
        l.clientSockets = a_->openSockets() + b_->openSockets();
        l.clientTimers = a_->clock->pendingCount() + b_->clock->pendingCount();
        l.roomTimers = roomClock_->pendingCount();
        l.repoTimers = a_->repo().activeTimerCount() + b_->repo().activeTimerCount();
        l.memoryKb = residentKb();
#if defined(__GLIBC__)
        // What stays resident once the allocator hands its free pages back.
        malloc_trim(0);
#endif
        l.trimmedKb = residentKb();
        l.anonKb = statusKb("RssAnon:");
        l.fileKb = statusKb("RssFile:");
        l.footprintKb = heapFootprintKb();
        l.heapKb = heapInUseKb();
        return l;
    }

    struct Resident {
        bool measured = false;
        qint64 growthKb = 0, medianStepKb = 0, boundKb = 0;
    };
    // The resident size's growth from game kResidentFromGame to the last, and
    // the median of its changes from one game to the next.
    Resident residentGrowth() const {
        const std::vector<qint64>& kb = tally_.residentKb;
        Resident r;
        if (int(kb.size()) < kResidentFromGame + 2) return r;
        std::vector<qint64> steps;
        for (size_t i = kResidentFromGame; i < kb.size(); ++i) steps.push_back(kb[i] - kb[i - 1]);
        std::nth_element(steps.begin(), steps.begin() + qsizetype(steps.size() / 2), steps.end());
        r.measured = true;
        r.growthKb = kb.back() - kb[size_t(kResidentFromGame) - 1];
        r.medianStepKb = steps[steps.size() / 2];
        r.boundKb = kResidentGrowthKb + qint64(steps.size()) * kResidentGrowthPerGameKb;
        return r;
    }

private slots:
    void initTestCase() {
        // The program's allocator set-up (its application object makes it):
        // without it glibc keeps a freed block of each worker thread resident
        // and the memory measured is not the program's.
        tuneAllocator();
        scale_ = envInt("PELVARO_SOAK_SCALE", 10);
        games_ = envInt("PELVARO_SOAK_GAMES", 2);
        seed_ = quint32(envInt("PELVARO_SOAK_SEED", 1));
        start_ = QDateTime::currentMSecsSinceEpoch();
        roomClock_ = std::make_shared<devserver::ScaledClock>(scale_, start_);
        loopProbe().scale = scale_;
        loopProbe().real.start();
        probeTimer_.setTimerType(Qt::PreciseTimer);
        probeTimer_.setInterval(2);
        connect(&probeTimer_, &QTimer::timeout, this, [this] {
            const qint64 gap = loopProbe().sinceLastMs();
            loopProbe().lastNs = loopProbe().real.nsecsElapsed();
            for (Client* c : {a_.get(), b_.get()})
                if (c) c->clocks.noteLoopGap(gap);
        });
        probeTimer_.start();
        // The client stacks log every frame: kept out of the report, but read
        // for the duplicates they ignored.
        const bool logAll = qEnvironmentVariableIsSet("PELVARO_SOAK_LOG");
        previousSink_ = setLogSink([this, logAll](const QString& line) {
            if (line.contains(QLatin1String("[V2Controller] Ignoring duplicated move received"))) ++ignoredDuplicates_;
            if (line.contains(QLatin1String("[WsTransport] leaveRoom: timeout after"))) ++leaveTimeouts_;
            if (logAll) QTextStream(stdout) << line << '\n';
        });
        startServer(0);
        auto clock = [this] { return std::make_shared<ScaledOnlineClock>(scale_, start_); };
        a_ = std::make_unique<Client>("Red", "red@soak.test", port_, scale_, clock());
        b_ = std::make_unique<Client>("Guest", QString(), port_, scale_, clock());
        QVERIFY(a_->signIn());
        QVERIFY(b_->signIn());
        QVERIFY(a_->userId != b_->userId);
    }
    void cleanupTestCase() {
        probeTimer_.stop();
        a_.reset();
        b_.reset();
        server_.reset();
        setLogSink(previousSink_);
    }

    void gamesUnderFaults() {
        QElapsedTimer wall;
        wall.start();
        Level baseline;
        std::optional<int> failedGame;
        for (int i = 0; i < games_; ++i) {
            const bool ok = playGame(i);
            // The server's own logs are the test's, not the clients'.
            server_->ws().clearLogs();
            server_->clearRequestLog();
            if (!ok) {
                // The figures so far are printed below, as after a pass.
                failedGame = i;
                break;
            }
            // The first game warms the caches; its level is the baseline.
            if (i == 0) baseline = level();
            tally_.residentKb.push_back(trimmedResidentKb());
            if (qEnvironmentVariableIsSet("PELVARO_SOAK_VERBOSE"))
                QTextStream(stdout) << "game " << i << ": " << tally_.moves << " moves so far, heap "
                                    << heapInUseKb() / 1024 << " MiB (held " << heapFootprintKb() / 1024
                                    << "), anonymous " << statusKb("RssAnon:") / 1024 << " MiB, files "
                                    << statusKb("RssFile:") / 1024 << " MiB, resident " << tally_.residentKb.back()
                                    << " KiB, worst " << tally_.worstMs << " ms (" << tally_.worstKind << ")\n";
        }
        if (failedGame && tally_.games == 0) baseline = level();
        const Level end = level();
        const double seconds = double(wall.elapsed()) / 1000.0;
        QTextStream out(stdout);
        out << "\nFault soak: " << tally_.games << " games (" << tally_.xiangqi << " xiangqi, " << tally_.hidden
            << " hidden-piece), " << tally_.moves << " moves, time x" << scale_ << ", seed " << seed_ << ", "
            << QString::number(seconds, 'f', 1) << " s\n";
        out << QStringLiteral("  %1 %2 %3\n").arg("fault", -22).arg("injected", 9).arg("recovered", 10);
        int injected = 0, recovered = 0;
        for (const QString& kind : kKinds) {
            out << QStringLiteral("  %1 %2 %3\n").arg(kind, -22).arg(tally_.injected[kind], 9).arg(tally_.recovered[kind], 10);
            injected += tally_.injected[kind];
            recovered += tally_.recovered[kind];
        }
        out << QStringLiteral("  %1 %2 %3\n").arg("total", -22).arg(injected, 9).arg(recovered, 10);
        out << "  moves played again after a rollback: " << tally_.retriedMoves << "\n";
        out << "  games that ended with a request waiting for its limit: " << tally_.endedByLimit << "\n";
        out << "  leaves whose reply came after their 5 s (game time), pressed again: " << tally_.leavesAgain << "\n";
        out << "  lost moves: " << tally_.lostMoves << "\n";
        out << "  invalidated tokens refused: " << server_->auth().invalidatedTokenRefusals()
            << "\n";
        printClockFigures(out);
        out << "  the event loop held up at most " << tally_.worstLoopGapMs << " ms of game time ("
            << tally_.worstLoopGapMs / scale_ << " ms) before a result\n";
        out << "  worst fault to resumed game: " << tally_.worstMs << " ms (" << tally_.worstKind << "; "
            << QString::number(double(tally_.worstMs) * scale_ / 1000.0, 'f', 1) << " s of game time)\n";
        out << "  level after game 1 / at the end: server sockets " << baseline.serverSockets << "/"
            << end.serverSockets << ", client sockets " << baseline.clientSockets << "/" << end.clientSockets
            << ", client timers " << baseline.clientTimers << "/" << end.clientTimers << ", room timers "
            << baseline.roomTimers << "/" << end.roomTimers << ", socket timers " << baseline.repoTimers << "/"
            << end.repoTimers << ", heap in use " << baseline.heapKb / 1024 << "/" << end.heapKb / 1024
            << " MiB, resident " << baseline.memoryKb / 1024 << "/" << end.memoryKb / 1024
            << " MiB (with the allocator's free pages handed back " << baseline.trimmedKb / 1024 << "/"
            << end.trimmedKb / 1024 << " MiB: anonymous " << baseline.anonKb / 1024 << "/" << end.anonKb / 1024
            << ", files " << baseline.fileKb / 1024 << "/" << end.fileKb / 1024 << "; the allocator holds "
            << baseline.footprintKb / 1024 << "/" << end.footprintKb / 1024 << " MiB)\n";
        if (const Resident r = residentGrowth(); r.measured)
            out << "  resident after game " << kResidentFromGame << " / the last: "
                << tally_.residentKb[size_t(kResidentFromGame) - 1] / 1024 << "/" << tally_.residentKb.back() / 1024
                << " MiB, grown " << r.growthKb << " KiB (bound " << r.boundKb << "), median "
                << r.medianStepKb << " KiB a game (bound " << kResidentMedianStepKb << ")\n";
        out.flush();

        for (const QString& problem : std::as_const(tally_.problems)) out << "  problem: " << problem << "\n";
        out.flush();
        if (failedGame)
            QFAIL(qPrintable(QStringLiteral("game %1 failed: %2").arg(*failedGame).arg(tally_.problems.join("; "))));
        QCOMPARE(tally_.lostMoves, 0);
        QVERIFY2(tally_.problems.isEmpty(), qPrintable(tally_.problems.join("; ")));
        QCOMPARE(tally_.games, games_);
        for (const QString& kind : kKinds) {
            QVERIFY2(tally_.injected[kind] >= games_, qPrintable(kind));
            QCOMPARE(tally_.recovered[kind], tally_.injected[kind]);
        }
        QCOMPARE(end.serverSockets, 2);
        QCOMPARE(end.clientSockets, baseline.clientSockets);
        QCOMPARE(end.clientTimers, baseline.clientTimers);
        QCOMPARE(end.roomTimers, baseline.roomTimers);
        QCOMPARE(end.repoTimers, baseline.repoTimers);
        // The heap in use comes back to its level, give or take the buffers
        // of the moment; a leak grows with the games.
        const qint64 allowedKb = 8 * 1024 + qint64(games_) * 64;
        QVERIFY2(end.heapKb - baseline.heapKb < allowedKb,
                 qPrintable(QStringLiteral("heap in use grew by %1 KiB").arg(end.heapKb - baseline.heapKb)));
        const qint64 outsideGrowthKb = (end.anonKb - end.footprintKb) - (baseline.anonKb - baseline.footprintKb);
        const Resident resident = residentGrowth();
        if (resident.measured) {
            QVERIFY2(resident.medianStepKb <= kResidentMedianStepKb,
                     qPrintable(QStringLiteral("the resident size grew by a median %1 KiB a game after game %2 (bound %3 KiB)")
                                    .arg(resident.medianStepKb)
                                    .arg(kResidentFromGame)
                                    .arg(kResidentMedianStepKb)));
            QVERIFY2(resident.growthKb <= resident.boundKb,
                     qPrintable(QStringLiteral("the resident size grew by %1 KiB from game %2 to the last (bound %3 KiB)")
                                    .arg(resident.growthKb)
                                    .arg(kResidentFromGame)
                                    .arg(resident.boundKb)));
        }
        QVERIFY2(outsideGrowthKb < kOutsideHeapGrowthKb,
                 qPrintable(QStringLiteral("resident anonymous memory outside the allocator's heap grew by %1 KiB (bound %2 KiB)")
                                .arg(outsideGrowthKb)
                                .arg(kOutsideHeapGrowthKb)));
    }

    // The server away for minutes of game time in the middle of a game, its
    // state kept: both reconnect series run out meanwhile. Once it is back,
    // both players come back on their own and finish the game, every move
    // chosen held by the server and both clients, without a restart.
    void aLongOutageMidGame() {
        const int minutes = envInt("PELVARO_SOAK_OUTAGE_MINUTES", 0);
        if (minutes == 0) QSKIP("the long outage runs in `make soak` (PELVARO_SOAK_OUTAGE_MINUTES)");
        std::mt19937 rng(seed_ * 104729u);
        a_->openPage(2);
        b_->openPage(2);
        QVERIFY(waitFor([&] { return bothStable() && a_->page->boardInitialized() && b_->page->boardInitialized(); },
                        20000));
        const QString roomId = *a_->state().roomId;
        const QString gameId = a_->state().gameId.value_or(QString());
        QStringList chosen;
        auto play = [&](int plies) {
            for (int i = 0; i < plies; ++i) {
                if (!waitFor([&] { return bothStable(); }, 30000)) return false;
                Client& mover = a_->myTurn() ? *a_ : *b_;
                const auto move = playRandomMove(mover, rng);
                if (!move || move->isEmpty()) return false;
                chosen << *move;
                if (!waitFor([&] { return serverHistory(*server_, roomId).size() == chosen.size(); }, 10000)) return false;
            }
            return waitFor([&] { return bothStable(); }, 30000);
        };
        QVERIFY(play(4));

        const qint64 outageMs = qint64(minutes) * 60000 / scale_;
        QElapsedTimer away;
        away.start();
        server_->goDown();
        QVERIFY(waitFor([&] { return !a_->repo().isConnected() && !b_->repo().isConnected(); }, 5000));
        // Whether the reconnect series ran out ("reconnect_failed") while the server was away.
        auto ranOut = [](Client& c) {
            return !c.repo().isReconnecting() && c.repo().reconnectAttempts() >= WsRepo::kMaxReconnectAttempts;
        };
        const bool seriesEnded = waitFor([&] { return ranOut(*a_) && ranOut(*b_); }, int(outageMs));
        const qint64 seriesEndedMs = away.elapsed();
        QTest::qWait(int(std::max<qint64>(0, outageMs - away.elapsed())));
        QVERIFY(server_->comeBack());
        QElapsedTimer back;
        back.start();
        // After the series a further try comes at most every 30 s of game time.
        const int limitMs = int(30000 / scale_) + 10000;
        QVERIFY2(waitFor([&] { return bothStable(); }, limitMs),
                 qPrintable(QStringLiteral("the players were not back in the game %1 ms after the server (a connection "
                                           "series that ran out is tried again while signed in)")
                                .arg(limitMs)));
        const qint64 backMs = back.elapsed();
        QVERIFY(play(4));
        Client& loser = a_->myTurn() ? *a_ : *b_;
        loser.page->confirmResign();
        QVERIFY(waitFor([&] { return a_->state().phase == GamePhase::ended && b_->state().phase == GamePhase::ended &&
                                     !server_->rooms().gameRecord(gameId).is_null(); },
                        20000));
        // The clocks at the end, as after every game of the soak, with figures of their own.
        const Tally gamesTally = std::exchange(tally_, Tally{});
        const Json game = server_->rooms().snapshotOf(roomId).value("game", Json::object());
        const QString finalFen = QString::fromStdString(game.value("currentFen", std::string()));
        const TimeRemaining serverClocks = TimeRemaining::fromJson(game.value("timeRemaining", Json::object()));
        QStringList clockProblems;
        for (Client* c : {a_.get(), b_.get()}) clockProblems << clockFindings(*c, finalFen, serverClocks);
        {
            QTextStream out(stdout);
            out << "Long outage, after the game:\n";
            printClockFigures(out);
        }
        tally_ = gamesTally;
        // Held in a local: a range-for over a member of the temporary would read a destroyed value.
        const Json record = server_->rooms().gameRecord(gameId);
        QStringList recorded;
        for (const auto& m : record["uci_moves"])
            recorded << QString::fromStdString(m.get<std::string>()).left(4);
        QCOMPARE(recorded, chosen);
        for (Client* c : {a_.get(), b_.get()}) {
            QStringList board, controller;
            for (const auto& m : c->page->appliedMoves()) board << m.left(4);
            for (const auto& m : c->state().moveHistory) controller << m.left(4);
            QCOMPARE(board, chosen);
            QCOMPARE(controller, chosen);
        }
        QVERIFY(goHome({a_.get(), b_.get()}));
        for (Client* c : {a_.get(), b_.get()}) c->closePage();
        QTextStream(stdout) << "Long outage: the server away " << QString::number(double(outageMs) * scale_ / 60000.0, 'f', 1)
                            << " min of game time (" << outageMs / 1000 << " s) mid-game, "
                            << (seriesEnded ? QStringLiteral("both reconnect series ran out after %1 s of game time; ")
                                                  .arg(double(seriesEndedMs) * scale_ / 1000.0, 0, 'f', 1)
                                            : QStringLiteral("the reconnect series still ran at its end; "))
                            << "both players back in the game " << backMs << " ms after it ("
                            << QString::number(double(backMs) * scale_ / 1000.0, 'f', 1) << " s of game time), the game "
                            << "finished with " << chosen.size() << " moves, 0 lost, no restart\n";
        QVERIFY2(clockProblems.isEmpty(), qPrintable(clockProblems.join("; ")));
    }

    // The server goes away in the middle of the session and comes back,
    // knowing nothing of the sessions; the players' next online action (a
    // search, a list call) works without restarting either client.
    void theServerGoesAwayAndComesBack() {
        const QString redId = a_->userId;
        const QString guestId = b_->userId;
        server_.reset();
        QVERIFY(waitFor([&] { return !a_->repo().isConnected() && !b_->repo().isConnected(); }, 5000));
        // Away for a while: the reconnect series runs out meanwhile.
        QTest::qWait(2 * (1000 + 2000 + 4000 + 8000 + 16000 + 30000) / scale_ / 3);
        startServer(port_);
        // The e-mail account exists again (a new server); the guest is made again by its saved id.
        QVERIFY(server_->auth().userIdForEmail("red@soak.test") != redId);
        a_->userId = server_->auth().userIdForEmail("red@soak.test");
        const int signInsBefore = a_->renewal().signInCount() + b_->renewal().signInCount();

        // The next online action: both search again.
        a_->openPage(2);
        b_->openPage(2);
        QVERIFY2(waitFor([&] { return bothStable(); }, 30000), "the search after the server came back did not start a game");
        QVERIFY(a_->state().roomId == b_->state().roomId);
        QCOMPARE(b_->userId, guestId);
        QVERIFY(a_->renewal().signInCount() + b_->renewal().signInCount() >= signInsBefore + 2);
        // And a list call.
        const auto listed = testsupport::awaitAnswer<ApiOutcome>(
            [&](auto done) {
                auto r = ApiClient::makeRequest("GET", "/api/users/history");
                a_->c->read(apiClientProvider)->send(r, done);
            },
            10000);
        QVERIFY(listed && listed->ok());
        Client& loser = a_->myTurn() ? *a_ : *b_;
        loser.page->confirmResign();
        QVERIFY(waitFor([&] { return a_->state().phase == GamePhase::ended && b_->state().phase == GamePhase::ended; },
                        10000));
        QVERIFY(goHome({a_.get(), b_.get()}));
        for (Client* c : {a_.get(), b_.get()}) c->closePage();
        QTextStream(stdout) << "Server away and back: both players online again without a restart ("
                            << a_->renewal().signInCount() + b_->renewal().signInCount() - signInsBefore
                            << " silent sign-ins)\n";
    }
};

QTEST_MAIN(FaultSoakTest)
#include "test_fault_soak.moc"
