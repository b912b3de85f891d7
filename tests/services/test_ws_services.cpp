// ctest: run-serial (reconnects are timed against the retry interval)
// What hangs off the WebSocket session: the topic router, the auto-connector and
// backend connection, the health check with time sync, and the session dialogs.
#include "devserver/dev_server.h"
#include "devserver/ws_module.h"
#include "await_answer.h"
#include "account/custom_auth_repo.h"  // defines the re-sync entry these tests override
#include "services/network_providers.h"
#include "services/server_state.h"
#include "services/session_dialogs.h"
#include "services/session_state.h"
#include "services/ws_providers.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace pelvaro;
using devserver::DevServer;
using devserver::Fault;

namespace {

// Qt Test cases run the session services against a development server in the same process. Each
// case that needs the network builds its own World, whose container swaps in the server's
// addresses, an in-memory token store and a profile sync that succeeds at once. A stored token
// plus a confirmed sign-in lets the auto-connector open the socket, and the tests then watch the
// status, the server's handshake count and the provider values. Results that depend on the event
// loop are polled with QTRY macros, while effects expected within the call are compared directly.
class OkProfileSync : public ProfileSync {
public:
    int calls = 0;
    void syncProfile(std::function<void(Result<Unit>)> done) override {
        ++calls;
        done(Result<Unit>::ok({}));
    }
};

// Keeps the answer callback instead of calling it, so a dialog stays open until the test answers
// it through pending.
class FakePresenter : public SessionDialogPresenter {
public:
    struct Shown {
        QString title, message;
    };
    QList<Shown> shown;
    // Holds the callback of the latest dialog only. It is empty until a dialog has been shown, and
    // calling it then would throw std::bad_function_call.
    std::function<void(bool)> pending;
    void showSessionDialog(const QString& t, const QString& m, std::function<void(bool)> done) override {
        shown.append({t, m});
        pending = std::move(done);
    }
};

// A container wired to a development server, with tokens in memory.
struct World {
    // Declared first so that it is destroyed last: the container and its socket go away while the
    // server still exists.
    DevServer server;
    // Shared with the container's override, so a test can read the call count of the very object
    // the services use.
    std::shared_ptr<OkProfileSync> sync = std::make_shared<OkProfileSync>();
    std::unique_ptr<ProviderContainer> c;

    // Port 0 lets the system pick a free port, which is why the addresses are read only after
    // listen. Without a server no case can run, hence qFatal rather than a test failure.
    World() {
        if (!server.listen(0)) qFatal("no port");
        server.ws().allowToken("tok-1");
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->wsUrl = server.wsUrl();
        // The overrides go in at construction, before any provider can be read with its default.
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<MemorySecureBackend>()),
            profileSyncProvider.overrideWithValue(sync)});
    }
    // False when the token store did not answer in time.
    [[nodiscard]] bool setToken(const std::optional<QString>& token) {
        // The one value fills both token arguments of setTokens; passing nullopt is how the tests
        // log out.
        auto store = c->read(authTokenStoreProvider);
        return testsupport::awaitAnswer<StorageError>(
                   [&](auto answer) { store->setTokens(token, token, answer); }, 3000)
            .has_value();
    }
    WsStatus status() { return c->read(wsRepositoryProvider)->status(); }
    // A running total that never goes down on a disconnect, so an unchanged value proves that no
    // new connection was made. The cast gives QCOMPARE the same type on both sides.
    int handshakes() { return int(server.ws().handshakes().size()); }
};

}  // namespace

class WsServicesTest : public QObject {
    Q_OBJECT
private slots:
    void routing_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("topic");
        const auto row = [](const char* e, EventTopic t) { QTest::newRow(*e ? e : "(empty)") << e << int(t); };
        // Together with the next row this shows that the first segment alone does not decide:
        // room:game:result stays with room, while room:move:broadcast goes to game.
        row("room:game:result", EventTopic::room);
        row("room:move:broadcast", EventTopic::game);
        row("room:move:response", EventTopic::game);
        row("room:join:response", EventTopic::room);
        row("game_result", EventTopic::game);
        row("game:share:friend", EventTopic::game);
        row("engine:task", EventTopic::engine);
        row("best_move", EventTopic::engine);
        row("engineResponse", EventTopic::engine);
        row("chat:private", EventTopic::chat);
        row("spectator:join", EventTopic::spectator);
        row("group:message:new", EventTopic::other);
        row("quest:x", EventTopic::system);
        row("session_terminated", EventTopic::system);
        row("error", EventTopic::system);
        // The bare name "error" is a system event, yet a longer name that ends in it is not.
        row("network_error", EventTopic::other);
        row("Welcome", EventTopic::other);
        row("", EventTopic::other);
    }
    void routing() {
        QFETCH(QString, event);
        QFETCH(int, topic);
        SystemEventRouter router;
        QSignalSpy routed(&router, &SystemEventRouter::routed);
        QSignalSpy engine(&router, &SystemEventRouter::engineEvent);
        // The empty row sends a message with no "event" key at all, rather than one with an empty
        // name.
        router.route(event.isEmpty() ? Json{{"x", 1}} : Json{{"event", event.toStdString()}, {"fen", "f"}});
        QCOMPARE(routed.size(), 1);
        QCOMPARE(int(routed.first().first().value<EventTopic>()), topic);
        // Engine messages go out on both signals, others on routed alone: best_move gives 1 and 1,
        // chat:private gives 1 and 0.
        QCOMPARE(engine.size(), topic == int(EventTopic::engine) ? 1 : 0);
        if (!engine.isEmpty())  // the whole message as sent
            QCOMPARE(engine.first().first().value<Json>()["fen"].get<std::string>(), std::string("f"));
    }

    void autoConnectorFollowsTokenLiveAndSignIn() {
        World w;
        QVERIFY(w.setToken(QString("tok-1")));
        // Connector and backend are read while sign-in is still unconfirmed, so the later change
        // of loginConfirmedProvider is what starts the connection.
        auto connector = w.c->read(wsAutoConnectorProvider);
        auto backend = w.c->read(backendConnectionProvider);
        QSignalSpy backendChanges(backend.get(), &BackendConnection::stateChanged);
        // A thing that must not happen cannot be polled for, so the test leaves time for a wrong
        // handshake to show up.
        QTest::qWait(250);
        QCOMPARE(w.handshakes(), 0);  // sign-in not confirmed yet

        w.c->set(loginConfirmedProvider, true);
        QTRY_COMPARE(w.status(), WsStatus::connected);
        QCOMPARE(w.handshakes(), 1);
        QTRY_COMPARE(backend->state(), BackendConnectionType::ws);

        connector->ensureConnected();
        QTest::qWait(150);
        QCOMPARE(w.handshakes(), 1);  // already connected: skipped

        w.c->set(serverLiveProvider, false);
        // Compared without polling: the client must be disconnected by the time set returns. The
        // server sees the socket close only through the event loop, so its count is polled.
        QCOMPARE(w.status(), WsStatus::disconnected);
        QTRY_COMPARE(w.server.ws().openCount(), 0);
        w.c->set(serverLiveProvider, true);
        QTRY_COMPARE(w.status(), WsStatus::connected);
        QCOMPARE(w.handshakes(), 2);
        // The single change is the move to ws after sign-in.
        QCOMPARE(backendChanges.size(), 1);  // drops and reconnects change nothing there

        QVERIFY(w.setToken(std::nullopt));  // logout
        QTRY_COMPARE(w.status(), WsStatus::disconnected);
        QTRY_COMPARE(backend->state(), BackendConnectionType::none);
        QTest::qWait(150);
        // Still the two from before, sign-in and the server's return; logout must not lead to a
        // third.
        QCOMPARE(w.handshakes(), 2);
    }

    // The server away longer than the reconnect series: the series keeps its
    // notices and gives up, then the app keeps trying and is back within one
    // interval of the server's return, or at once when the player needs it.
    void backOnlineAfterALongOutage_data() {
        // An empty act means the player does nothing and only the periodic try can bring the
        // connection back.
        QTest::addColumn<QString>("act");
        QTest::newRow("by the periodic try") << "";
        QTest::newRow("at once when a list fails") << "list";
        QTest::newRow("at once when a message is sent") << "message";
    }
    void backOnlineAfterALongOutage() {
        QFETCH(QString, act);
        const bool playerActs = !act.isEmpty();
        World w;
        QVERIFY(w.setToken(QString("tok-1")));
        auto repo = w.c->read(wsRepositoryProvider);
        repo->setRetryTiming({10, 30, 0});  // the series lasts about 0.9 s
        auto connector = w.c->read(wsAutoConnectorProvider);
        connector->setConnectDelayMs(1);
        // With a player's act the periodic try is put a minute away, so a return within the 2 s
        // limit below can only come from the act. Without one, 400 ms keeps the wait short.
        const int interval = playerActs ? 60'000 : 400;  // 30 s, scaled
        connector->setRetryIntervalMs(interval);
        QStringList notices;
        connect(repo.get(), &WsRepo::message, this, [&](const Json& m) {
            if (m.value("event", "") == "network_error") notices << QString::fromStdString(m.value("type", ""));
        });
        int connects = 0;
        // Counts entries into connecting, so tries that fail while the server is down are seen as
        // well.
        connect(repo.get(), &WsRepo::statusChanged, this, [&](WsStatus s) { connects += s == WsStatus::connecting; });
        w.c->set(loginConfirmedProvider, true);
        QTRY_COMPARE(w.status(), WsStatus::connected);

        w.server.goDown();
        QTRY_VERIFY_WITH_TIMEOUT(notices.contains("reconnect_failed"), 10000);
        // Six losses and one final failure make the seven notices that are counted again after the
        // return.
        QCOMPARE(notices, QStringList(6, "connection_lost") << "reconnect_failed");
        if (!playerActs) {  // still down: the tries go on, and fail
            // Taken after the series has given up, so two more connects must come from the
            // periodic tries. Rows with a player's act skip this, as their interval is far longer
            // than the 5 s wait.
            const int before = connects;
            QTRY_VERIFY_WITH_TIMEOUT(connects >= before + 2, 5000);
            QCOMPARE(w.status(), WsStatus::disconnected);
        }
        QVERIFY(w.server.comeBack());
        QElapsedTimer back;
        back.start();
        if (act == "list") w.c->read(sessionEventServiceProvider)->emitNetworkError();
        // Sent while disconnected. The test checks that sending brings the connection back, not
        // that the text arrives.
        if (act == "message") repo->send(Json{{"event", "chat:private"}, {"text", "hi"}});
        QTRY_COMPARE_WITH_TIMEOUT(w.status(), WsStatus::connected, 5000);
        if (playerActs) QVERIFY2(back.elapsed() < 2000, qPrintable(QString::number(back.elapsed())));
        else QVERIFY2(back.elapsed() <= interval + 1000, qPrintable(QString::number(back.elapsed())));
        // The first connection after sign-in is not counted as a return; only the one after the
        // outage is.
        QCOMPARE(w.c->read(connectionReturnsProvider), 1);
        QVERIFY(!connector->isRetrying());
        QCOMPARE(notices.size(), 7);  // no notice of its own

        // Signed out: nothing is tried any more.
        notices.clear();
        w.server.goDown();
        // Waiting for the loss makes sure the client has noticed the outage before the token is
        // removed. The list was cleared first, since the earlier notices would satisfy this wait
        // at once.
        QTRY_VERIFY_WITH_TIMEOUT(notices.contains("connection_lost"), 5000);
        QVERIFY(w.setToken(std::nullopt));
        QVERIFY(w.server.comeBack());
        QTRY_VERIFY(!connector->isRetrying());
        const int handshakes = w.handshakes();
        // Even a direct request must not reach the server without a token.
        connector->tryNow();
        QTest::qWait(3 * 100);
        QCOMPARE(w.handshakes(), handshakes);
    }

    // Only a plain 200 counts as live; another success code such as 204 does not.
    void health_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("live");
        QTest::newRow("200") << "200" << true;
        QTest::newRow("204") << "204" << false;
        QTest::newRow("302") << "302" << false;
        QTest::newRow("503") << "503" << false;
        QTest::newRow("timeout") << "timeout" << false;
        QTest::newRow("dropped") << "drop" << false;
    }
    void health() {
        QFETCH(QString, answer);
        QFETCH(bool, live);
        World w;
        // The reply is held back for 800 ms, well past the 300 passed to checkHealth below.
        if (answer == "timeout")
            w.server.script("/health", Fault::delayed(800));
        else if (answer == "drop")
            w.server.script("/health", Fault::dropped(), -1);
        else if (answer != "200")
            w.server.script("/health", Fault::withStatus(answer.toInt(), {{"status", "x"}}));
        auto sync = w.c->read(serverTimeSyncProvider);
        std::optional<bool> result;
        sync->checkHealth([&](bool v) { result = v; }, false, 300);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        QCOMPARE(*result, live);
        QCOMPARE(w.c->read(serverLiveProvider), live);
        // A lower bound, so a repeated request does not fail the test.
        QCOMPARE(int(w.server.requestsTo("/health").size()) >= 1, true);
        // A clock offset exists only after a live answer; a failed check leaves it unset.
        QCOMPARE(w.c->read(serverTimeOffsetProvider).has_value(), live);
    }

    // The timestamp is in seconds: 1700000000 becomes 1700000000000 ms, and less the fixed local
    // clock of 1699999999000 that leaves an offset of 1000 ms. A clock that stands still also
    // makes the round trip 0.
    void offsetFromSecondsTimestamp() {
        World w;
        w.server.route("GET", "/health", [](const auto&) {
            return devserver::HttpReply::json(200, {{"timestamp", 1700000000}});
        });
        ServerHealthChecker checker(w.c->read(apiClientProvider).get(), [] { return qint64(1699999999000); });
        std::optional<HealthCheckResult> result;
        // A missing result is turned into one that is not live, so the wait ends and the check on
        // live reports the failure.
        checker.fetch([&](std::optional<HealthCheckResult> r) { result = r.value_or(HealthCheckResult{false, -1, {}}); });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->live);
        QCOMPARE(result->offsetMs.value_or(0), 1000.0);
        QCOMPARE(result->rttMs, qint64(0));
    }

    // The test never confirms sign-in itself. Starting from a server marked as down, one good
    // health check must run the profile sync once, set the flag and so let the connector connect.
    void serverBackConfirmsSignInAndConnects() {
        World w;
        QVERIFY(w.setToken(QString("tok-1")));
        w.c->set(serverLiveProvider, false);
        w.c->read(wsAutoConnectorProvider);
        auto sync = w.c->read(serverTimeSyncProvider);
        std::optional<bool> result;
        sync->checkHealth([&](bool v) { result = v; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(*result);
        QCOMPARE(w.sync->calls, 1);
        QVERIFY(w.c->read(loginConfirmedProvider));
        QTRY_COMPARE(w.status(), WsStatus::connected);
    }

    // Arguments are offset, round trip and force. The forced 30 at 80 replaces the better 10 at 50
    // and makes 80 the new mark, so 40 at 80 is refused as equal and 45 at 79 is taken.
    void clockSampleKeepsTheSmallestRoundTrip() {
        World w;
        auto sync = w.c->read(serverTimeSyncProvider);
        sync->onOffsetSample(10, 50, false);
        sync->onOffsetSample(20, 50, false);  // equal rtt: not taken
        QCOMPARE(*w.c->read(serverTimeOffsetProvider), 10.0);
        sync->onOffsetSample(30, 80, true);  // forced: always
        QCOMPARE(*w.c->read(serverTimeOffsetProvider), 30.0);
        QCOMPARE(*w.c->read(serverRttProvider), qint64(80));
        emit w.c->read(wsRepositoryProvider)->pingSample({40, 80});  // equal again
        QCOMPARE(*w.c->read(serverTimeOffsetProvider), 30.0);
        emit w.c->read(wsRepositoryProvider)->pingSample({45, 79});
        QCOMPARE(*w.c->read(serverTimeOffsetProvider), 45.0);
    }

    // The first two rows differ only in the message, so its text picks the title. The last repeats
    // the first message and differs only in location.
    void sessionDialogs_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("title");  // "" = no dialog
        QTest::newRow("signed in elsewhere") << "You signed in on another device" << "/home" << "session_invalidated_title";
        QTest::newRow("other termination") << "Ended by admin" << "/home" << "session_terminated_title";
        QTest::newRow("on the splash screen") << "You signed in on another device" << "/splash" << "";
    }
    void sessionDialogs() {
        QFETCH(QString, message);
        QFETCH(QString, location);
        QFETCH(QString, title);
        World w;
        QVERIFY(w.setToken(QString("tok-1")));
        w.c->set(loginConfirmedProvider, true);
        w.c->read(wsAutoConnectorProvider);
        // Both listeners are in place before the test waits for the connection, so the server's
        // notes cannot come too early for them.
        listenSessionTerminatedAtStartup(*w.c);
        listenSystemEventsAtStartup(*w.c);
        FakePresenter presenter;
        QStringList went;
        int dismissed = 0;
        // The callbacks refer to locals declared above, which therefore outlive the listener.
        SessionEventListener listener(*w.c->read(sessionEventServiceProvider), &presenter,
                                      {[&] { return location; }, [&] { ++dismissed; },
                                       [&](const QString& to) { went << to; }});
        listener.setSettleDelayMs(1);
        QTRY_COMPARE(w.status(), WsStatus::connected);

        const Json note{{"event", "session:notification"}, {"type", "session_terminated"},
                        {"message", message.toStdString()}};
        w.server.ws().sendToAll(note);
        w.server.ws().sendToAll(note);  // a second one right after: still one dialog
        QTRY_COMPARE(w.status(), WsStatus::disconnected);
        // Checked before the split on title: the session is closed and the token dropped on the
        // splash screen too, where no dialog appears.
        QTRY_VERIFY(!w.c->read(authTokenStoreProvider)->hasCachedAccessToken());
        QTest::qWait(100);
        if (title.isEmpty()) {
            QVERIFY(presenter.shown.isEmpty());
            return;
        }
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].title, title);
        // The message key follows from the title key: session_terminated_title gives
        // session_terminated_message. The copy is needed because replace changes the string in
        // place.
        QCOMPARE(presenter.shown[0].message, QString(title).replace("_title", "_message"));
        // Accepting must dismiss once, lead to the splash screen and clear the showing flag.
        presenter.pending(true);
        QTRY_COMPARE(went, QStringList({"/splash"}));
        QCOMPARE(dismissed, 1);
        QVERIFY(!listener.dialogShowing());
    }

    // Uses a bare event service with no server. A network error opens no dialog, a termination
    // does, and answering false closes it without navigating.
    void networkErrorsAndDismissalShowNoWayOut() {
        FakePresenter presenter;
        QStringList went;
        SessionEventService events;
        SessionEventListener listener(events, &presenter, {[] { return QString("/home"); }, [] {},
                                                           [&](const QString& to) { went << to; }});
        events.emitNetworkError();
        QVERIFY(presenter.shown.isEmpty());
        events.emitSessionTerminated();
        QCOMPARE(presenter.shown.size(), 1);
        presenter.pending(false);
        QTest::qWait(150);
        QVERIFY(went.isEmpty());
        QVERIFY(!listener.dialogShowing());
    }
};

// Runs on QCoreApplication, so no display is needed; the dialogs exist only in FakePresenter.
QTEST_GUILESS_MAIN(WsServicesTest)
#include "test_ws_services.moc"
