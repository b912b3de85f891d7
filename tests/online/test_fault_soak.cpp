// The whole-client fault soak: two client stacks built from the real classes
// (auth repository and silent sign-in, REST client, WsRepo, WsTransport,
// V2Controller, the online page model), headless, play full games against
// each other through the development server, in both rule sets, while the
// server injects faults on a seeded schedule: a socket drop in the middle of
// a move, frames 0.5-3 s late, a duplicated broadcast, two refused
// reconnects, a token invalidation (the silent sign-in) and a stalled socket
// that only the heartbeat finds. After every game both clients and the
// server must hold the same moves, final position, result and rating change,
// nothing may be left waiting, and sockets, timers and memory return to their
// level. Then the server goes away mid-session and comes back (forgetting
// every token), and the players' next online action works.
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
#include <QWebSocket>
#include <QtTest>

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

// The fault kinds, in the order the report prints them.
const QStringList kKinds = {"drop_mid_move",      "frame_delay",        "duplicate_broadcast",
                            "refused_reconnect",  "token_invalidation", "stalled_socket"};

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
        page->start();
    }
    void closePage() {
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

struct Tally {
    std::map<QString, int> injected, recovered;
    int games = 0, xiangqi = 0, hidden = 0, moves = 0, retriedMoves = 0, lost = 0, endedByLimit = 0;
    qint64 worstMs = 0;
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

        QStringList played;  // moves the drivers saw the server take, in order
        struct Open {
            QString kind;
            QElapsedTimer since;
        };
        std::optional<Open> open;
        int ply = 0;
        while (ply < plies) {
            if (!waitFor([&] { return bothStable() && server_->ws().framesWaiting() == 0; }, 30000)) {
                tally_.problems << QStringLiteral("game %1 (%2): no resumed game %3 after ply %4%5")
                                       .arg(index)
                                       .arg(rules)
                                       .arg(open ? "after " + open->kind : QString())
                                       .arg(ply)
                                       .arg(a_->state().phase == GamePhase::ended ? " (the game ended)" : "");
                return false;
            }
            if (open) {
                const qint64 ms = open->since.elapsed();
                ++tally_.recovered[open->kind];
                if (open->kind == "refused_reconnect") ++tally_.recovered[open->kind];
                if (ms > tally_.worstMs) {
                    tally_.worstMs = ms;
                    tally_.worstKind = open->kind;
                }
                open.reset();
            }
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
                open = Open{kind, {}};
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
            // The mover picks a legal move on its own board.
            BoardState& board = mover.page->board();
            std::vector<std::pair<BoardSquare, BoardSquare>> legal;
            for (const auto& [square, piece] : board.pieceEntries()) {
                if (!piece || piece->side != mover.mySide()) continue;
                for (const BoardSquare& to : board.legalTargetsFor(square)) legal.emplace_back(square, to);
            }
            if (legal.empty()) break;  // mated or stalemated: the server ends the game
            const auto [from, to] = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
            const int before = int(serverHistory(*server_, roomId).size());
            if (!mover.page->onBoardMove(from, to)) {
                tally_.problems << QStringLiteral("game %1: the page refused a legal move at ply %2").arg(index).arg(ply);
                return false;
            }
            // Taken by the server, or rolled back (then the mover plays again).
            if (!waitFor([&] {
                    return int(serverHistory(*server_, roomId).size()) > before ||
                           (!mover.page->pendingMoveUci() && a_->state().phase != GamePhase::playing);
                },
                         3000)) {
                if (int(serverHistory(*server_, roomId).size()) == before) {
                    ++tally_.retriedMoves;
                    continue;
                }
            }
            const QStringList history = serverHistory(*server_, roomId);
            if (int(history.size()) == before + 1) {
                played << history.last();
                ++ply;
            } else if (int(history.size()) != before) {
                tally_.problems << QStringLiteral("game %1: the server took %2 moves for one")
                                       .arg(index)
                                       .arg(history.size() - before);
                ++tally_.lost;
                return false;
            }
            if (a_->state().phase == GamePhase::ended || b_->state().phase == GamePhase::ended) break;
        }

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

        // Both clients and the server hold the same game.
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
        auto squaresOf = [](const QStringList& moves) {
            QStringList out;
            for (const auto& m : moves) out << m.left(4);
            return out;
        };
        if (squaresOf(serverMoves) != squaresOf(played)) differs("the server's moves are not the moves played");
        for (Client* c : {a_.get(), b_.get()}) {
            if (squaresOf(c->page->appliedMoves()) != squaresOf(serverMoves))
                differs(c->label + "'s moves differ from the server's");
            if (squaresOf(c->state().moveHistory) != squaresOf(serverMoves))
                differs(c->label + "'s controller moves differ from the server's");
            if (onlinepage::placementOf(c->page->board().fen()) !=
                onlinepage::placementOf(serverFen(*server_, roomId).isEmpty() ? c->page->board().fen()
                                                                              : serverFen(*server_, roomId)))
                differs(c->label + "'s final position differs from the server's");
            if (QString::fromStdString(record.value("result", std::string())) != c->state().result->result)
                differs(c->label + "'s result differs from the server's");
        }
        if (!(a_->state().result == b_->state().result)) differs("the clients' results differ");
        const int changeA = server_->auth().rating(a_->userId, gameType, 2) - ratingA;
        const int changeB = server_->auth().rating(b_->userId, gameType, 2) - ratingB;
        if (a_->state().result->eloChangeFor(*a_->state().myColor) != std::optional<int>(changeA))
            differs(a_->label + "'s rating change differs from the server's");
        if (b_->state().result->eloChangeFor(*b_->state().myColor) != std::optional<int>(changeB))
            differs(b_->label + "'s rating change differs from the server's");
        if (!same) ++tally_.lost;
        if (!schedule.empty()) differs(QStringLiteral("%1 faults were never injected").arg(schedule.size()));
        if (open) {
            // Injected at the last ply: the game's end is its recovery.
            ++tally_.recovered[open->kind];
            if (open->kind == "refused_reconnect") ++tally_.recovered[open->kind];
            tally_.worstMs = std::max(tally_.worstMs, open->since.elapsed());
        }
        tally_.moves += int(serverMoves.size());
        ++tally_.games;
        ++(gameType == 2 ? tally_.xiangqi : tally_.hidden);

        // Back home: nothing is left waiting.
        for (Client* c : {a_.get(), b_.get()}) c->page->goHomeAfterGame();
        if (!waitFor([&] { return a_->state().phase == GamePhase::idle && b_->state().phase == GamePhase::idle; },
                     10000))
            differs("a controller did not leave the room");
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
        qint64 memoryKb = 0, heapKb = 0;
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
        l.heapKb = heapInUseKb();
        return l;
    }

private slots:
    void initTestCase() {
        scale_ = envInt("PELVARO_SOAK_SCALE", 10);
        games_ = envInt("PELVARO_SOAK_GAMES", 2);
        seed_ = quint32(envInt("PELVARO_SOAK_SEED", 1));
        start_ = QDateTime::currentMSecsSinceEpoch();
        roomClock_ = std::make_shared<devserver::ScaledClock>(scale_, start_);
        // The client stacks log every frame: kept out of the report.
        if (!qEnvironmentVariableIsSet("PELVARO_SOAK_LOG")) previousSink_ = setLogSink([](const QString&) {});
        startServer(0);
        auto clock = [this] { return std::make_shared<ScaledOnlineClock>(scale_, start_); };
        a_ = std::make_unique<Client>("Red", "red@soak.test", port_, scale_, clock());
        b_ = std::make_unique<Client>("Guest", QString(), port_, scale_, clock());
        QVERIFY(a_->signIn());
        QVERIFY(b_->signIn());
        QVERIFY(a_->userId != b_->userId);
    }
    void cleanupTestCase() {
        a_.reset();
        b_.reset();
        server_.reset();
        if (previousSink_) setLogSink(previousSink_);
    }

    void gamesUnderFaults() {
        QElapsedTimer wall;
        wall.start();
        Level baseline;
        for (int i = 0; i < games_; ++i) {
            const bool ok = playGame(i);
            // The server's own logs are the test's, not the clients'.
            server_->ws().clearLogs();
            server_->clearRequestLog();
            if (!ok) {
                for (const auto& p : std::as_const(tally_.problems)) qWarning().noquote() << p;
                QFAIL(qPrintable(QStringLiteral("game %1 failed: %2").arg(i).arg(tally_.problems.join("; "))));
            }
            // The first game warms the caches; its level is the baseline.
            if (i == 0) baseline = level();
            if (qEnvironmentVariableIsSet("PELVARO_SOAK_VERBOSE"))
                QTextStream(stdout) << "game " << i << ": " << tally_.moves << " moves so far, heap "
                                    << heapInUseKb() / 1024 << " MiB, resident " << residentKb() / 1024
                                    << " MiB, worst " << tally_.worstMs << " ms ("
                                    << tally_.worstKind << ")\n";
        }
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
        out << "  lost: " << tally_.lost << "\n";
        out << "  worst fault to resumed game: " << tally_.worstMs << " ms (" << tally_.worstKind << "; "
            << QString::number(double(tally_.worstMs) * scale_ / 1000.0, 'f', 1) << " s of game time)\n";
        out << "  level after game 1 / at the end: server sockets " << baseline.serverSockets << "/"
            << end.serverSockets << ", client sockets " << baseline.clientSockets << "/" << end.clientSockets
            << ", client timers " << baseline.clientTimers << "/" << end.clientTimers << ", room timers "
            << baseline.roomTimers << "/" << end.roomTimers << ", socket timers " << baseline.repoTimers << "/"
            << end.repoTimers << ", heap in use " << baseline.heapKb / 1024 << "/" << end.heapKb / 1024
            << " MiB, resident " << baseline.memoryKb / 1024 << "/" << end.memoryKb / 1024 << " MiB\n";
        out.flush();

        QCOMPARE(tally_.lost, 0);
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
        for (Client* c : {a_.get(), b_.get()}) {
            c->page->goHomeAfterGame();
            QVERIFY(waitFor([&] { return c->state().phase == GamePhase::idle; }, 10000));
            c->closePage();
        }
        QTextStream(stdout) << "Server away and back: both players online again without a restart ("
                            << a_->renewal().signInCount() + b_->renewal().signInCount() - signInsBefore
                            << " silent sign-ins)\n";
    }
};

QTEST_MAIN(FaultSoakTest)
#include "test_fault_soak.moc"
