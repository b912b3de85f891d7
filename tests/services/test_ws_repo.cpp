// ctest: run-serial (asserts waits between attempts)
// The WebSocket session against the development server: URL rules, welcome and
// heartbeat, time sync, the reconnect series, kicks and the stale back-off timer.
#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "devserver/dev_server.h"
#include "devserver/ws_module.h"
#include "services/api_interceptors.h"
#include "services/app_config_service.h"
#include "services/ws_repo.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

using namespace pelvaro;
using devserver::DevServer;

namespace {

// Answers inside the call. A test can replace the token before it connects, but it must hold a
// value, because Session::connectNow dereferences it unchecked.
class FixedToken : public AccessTokenSource {
public:
    std::optional<QString> token = QString("tok-ws");
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(token); }
};

// A development server and the client stack for one test. The repo holds a raw pointer to the
// connection and uses the server, token source and configuration, so it is declared after them and
// destroyed first.
struct Session {
    DevServer server;
    FixedToken tokens;
    AppConfigService config{nullptr, {}};
    std::unique_ptr<WsConnection> connection;
    std::unique_ptr<WsRepo> repo;
    QList<Json> messages;
    int liveCalls = 0;
    const QString key = "5c4b3a29-18f7e6d5-Kq2Wn8Rt4Vy6Zb1M";

    // unitMs scales the reconnect waits. With the sequence noted in reconnectSeries, 20 ms gives
    // waits of 20, 40, 80, 160, 320 and 600 ms, about 1.2 s for a whole failed series. Tests that
    // act during a wait pass a larger unit.
    explicit Session(int defaultPingMs = 30000, int unitMs = 20) {
        // Port 0 lets the system pick a free one, so parallel runs do not collide. Without a port
        // no test can run, hence the abort.
        if (!server.listen(0)) qFatal("no port");
        server.setServerKey(key);
        // The only token the server is told to accept; badTokenGetsAuthError relies on any other
        // being turned down.
        server.ws().allowToken("tok-ws");
        config.apply({{"ws_ping_interval_default_ms", defaultPingMs}, {"ws_ping_interval_game_ms", 40}});
        connection = std::make_unique<WsConnection>(server.wsUrl(), key);
        connection->setHandshakeTimeout(2000);
        repo = std::make_unique<WsRepo>(connection.get(), [this] { return &tokens; }, &config, [this] { ++liveCalls; });
        repo->setRetryTiming({unitMs, 30, 0});
        QObject::connect(repo.get(), &WsRepo::message, [this](const Json& m) { messages.append(m); });
    }
    // True when the callback came within 5 s and carried no error. The outer optional says that it
    // came, the inner one holds the error. Success means that the socket opened, not that the
    // server accepted the token: a forged one also gets true here.
    bool connectNow() {
        std::optional<std::optional<QString>> result;
        repo->connect(*tokens.token, [&](std::optional<QString> e) { result = e; });
        return QTest::qWaitFor([&] { return result.has_value(); }, 5000) && !result->has_value();
    }
    // Flattens each network_error message to "type|message" in order of arrival, so a whole
    // reconnect series can be compared as one list.
    QStringList networkErrors() const {
        QStringList out;
        for (const auto& m : messages)
            if (m.value("event", "") == "network_error")
                out << QString::fromStdString(m.value("type", "") + "|" + m.value("message", ""));
        return out;
    }
    // Counts what the server has received since its logs were last cleared, not what the client
    // believes it has sent.
    int pings() { return int(server.ws().receivedNamed("PING").size()); }
};

}  // namespace

// Things that must happen are polled for with a generous limit. Things that must not happen are
// checked by waiting a fixed time and comparing counts, so those waits have to stay longer than
// the interval or back-off they guard against.
class WsRepoTest : public QObject {
    Q_OBJECT
private slots:
    void urlRules_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("built");
        QTest::newRow("https becomes wss") << "https://h/ws" << "wss://h/ws";
        QTest::newRow("http becomes ws") << "http://h/ws" << "ws://h/ws";
        // The port is dropped but the scheme stays http: one rule is applied per address, and the
        // zero port is looked at before the scheme.
        QTest::newRow("zero port inside: only that rule") << "http://h:0/ws" << "http://h/ws";
        QTest::newRow("zero port at the end") << "wss://h:0" << "wss://h";
        QTest::newRow("ws stays") << "ws://127.0.0.1:8080/ws" << "ws://127.0.0.1:8080/ws";
    }
    // QTEST compares the result with the column of that name in the current row.
    void urlRules() {
        QFETCH(QString, configured);
        QTEST(buildWsUrl(configured), "built");
    }

    // The token and the secret contain "+", a space and "/", so the check covers their encoding as
    // well as the order. A "+" left to be read as a space would change the token.
    void queryKeepsItsOwnParametersFirst() {
        WsConnection connection("wss://h/ws?region=vn", "k e/y");
        const QUrl url = connection.urlForToken("a+b");
        const QUrlQuery query(url);
        QStringList keys;
        for (const auto& item : query.queryItems()) keys << item.first;
        QCOMPARE(keys, QStringList({"region", "token", "client_id", "secret_key"}));
        QCOMPARE(query.queryItemValue("token", QUrl::FullyDecoded), QString("a+b"));
        QCOMPARE(query.queryItemValue("secret_key", QUrl::FullyDecoded), QString("k e/y"));
        // The client id is not fixed, so only its form is checked: 13 digits, an underscore and
        // one to four more digits.
        QVERIFY(QRegularExpression("^\\d{13}_\\d{1,4}$").match(query.queryItemValue("client_id")).hasMatch());
    }

    void welcomeStartsTheHeartbeat() {
        Session s(120);
        // The test sends the welcome itself, so that the time before it can be observed.
        s.server.ws().setAutoWelcome(false);
        QVERIFY(s.connectNow());
        QCOMPARE(s.repo->status(), WsStatus::connected);
        // The first time_sync goes out on connecting alone; the welcome below brings the second.
        QTRY_COMPARE(s.server.ws().receivedNamed("time_sync").size(), 1);
        // More than three intervals of 120 ms, so a heartbeat started too early would show up in
        // the count.
        QTest::qWait(400);
        QCOMPARE(s.pings(), 0);  // no JSON pings before the welcome
        QCOMPARE(s.connection->protocolPingInterval(), 120);  // control-frame pings run meanwhile

        QElapsedTimer sinceWelcome;
        sinceWelcome.start();
        s.server.ws().sendToAll({{"event", "welcome"}});
        QTRY_COMPARE(s.server.ws().receivedNamed("time_sync").size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(s.pings() >= 3, 5000);
        // Never more pings than the interval allows: a late tick only lowers the
        // count, so this holds on a loaded machine too (5 % for coarse timers).
        const auto atMost = [](qint64 elapsedMs, int intervalMs) { return 1 + int(elapsedMs / (intervalMs * 0.95)); };
        // Example: after 300 ms the bound is 1 + int(300 / 114) = 3 pings, the 1 allowing for a
        // ping sent at the start.
        QVERIFY2(s.pings() <= atMost(sinceWelcome.elapsed(), 120), qPrintable(QString::number(s.pings())));
        const auto pings = s.server.ws().receivedNamed("PING");
        QCOMPARE(pings[0].message["pingIndex"].get<int>(), 1);
        QCOMPARE(s.messages.first()["event"].get<std::string>(), std::string("welcome"));
        QVERIFY(s.liveCalls >= 2);

        // The game profile pings faster; releasing it goes back.
        s.repo->acquirePingProfile("playing_online");
        QCOMPARE(s.repo->pingProfile(), WsPingProfile::onlineGame);
        QCOMPARE(s.repo->heartbeatIntervalMs(), 40);
        // The count so far is subtracted below, so the pings of the slower profile do not count
        // against the faster bound.
        const int before = s.pings();
        QElapsedTimer sinceFaster;
        sinceFaster.start();
        QTRY_VERIFY_WITH_TIMEOUT(s.pings() - before >= 4, 5000);
        QVERIFY2(s.pings() - before <= atMost(sinceFaster.elapsed(), 40), qPrintable(QString::number(s.pings() - before)));
        s.repo->releasePingProfile("playing_online");
        QCOMPARE(s.repo->pingProfile(), WsPingProfile::general);
        QCOMPARE(s.repo->heartbeatIntervalMs(), 120);
    }

    // A zero or negative interval from the server must not ping without pause.
    void unusableIntervalsKeepTheDefault_data() {
        QTest::addColumn<int>("configured");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -40;
    }
    // The interval reaches the repo through the configuration. An unusable one has to leave the
    // default of 30000 ms in force for both the JSON heartbeat and the control-frame pings.
    void unusableIntervalsKeepTheDefault() {
        QFETCH(int, configured);
        Session s(configured);
        QVERIFY(s.connectNow());
        QTRY_VERIFY(!s.server.ws().receivedNamed("time_sync").isEmpty());
        QTest::qWait(300);
        // One ping is tolerated, since a heartbeat may begin with one. An interval of zero taken
        // literally would give far more in 300 ms.
        QVERIFY2(s.pings() <= 1, qPrintable(QString::number(s.pings())));
        QCOMPARE(s.connection->protocolPingInterval(), 30000);
    }

    void pingIndexContinuesAcrossReconnect() {
        Session s(80);
        QVERIFY(s.connectNow());
        QTRY_VERIFY(s.pings() >= 2);
        // At least 2, because the server has already seen two pings. A counter that restarted at 1
        // would therefore fail the last check.
        const int last = s.repo->pingIndex();
        // Attached before the drop, so that the first recorded status is the one the drop causes.
        QSignalSpy statuses(s.repo.get(), &WsRepo::statusChanged);
        s.server.ws().dropAll();
        QTRY_VERIFY(!statuses.isEmpty());
        QCOMPARE(statuses.first().first().value<WsStatus>(), WsStatus::reconnecting);
        QTRY_COMPARE_WITH_TIMEOUT(s.repo->status(), WsStatus::connected, 3000);
        // Empties the log so that the first PING found below was sent over the new socket.
        s.server.ws().clearLogs();
        QTRY_VERIFY(s.pings() >= 1);
        QVERIFY(s.server.ws().receivedNamed("PING").first().message["pingIndex"].get<int>() > last);
    }

    void timeSyncSample() {
        Session s;
        // Watched from the start: the answer can come while connecting.
        QSignalSpy samples(s.repo.get(), &WsRepo::pingSample);
        QVERIFY(s.connectNow());
        QTRY_VERIFY(samples.size() >= 1);  // the server's own answer
        // The clock is frozen only after the server's own answer has been taken in. From here on
        // "now" is 2000, which makes the samples exact.
        s.repo->setClock([] { return qint64(2000); });
        samples.clear();
        // Round trip: 2000 - 1000 = 1000 ms. Offset: the server's 5500 against the midpoint of the
        // trip, 1000 + 500 = 1500, gives 4000.
        s.server.ws().sendToAll({{"event", "time_sync"}, {"clientTimestamp", 1000}, {"serverTimestamp", 5500}});
        QTRY_COMPARE(samples.size(), 1);
        const auto sample = samples.first().first().value<WsPingSample>();
        QCOMPARE(sample.rttMs, qint64(1000));
        QCOMPARE(sample.offsetMs, 4000.0);
        s.server.ws().sendToAll({{"event", "PONG"}});  // without clientTimestamp: nothing
        s.server.ws().sendToAll({{"event", "PONG"}, {"clientTimestamp", 1900}});
        QTRY_COMPARE(samples.size(), 2);
        QCOMPARE(samples.last().first().value<WsPingSample>().rttMs, qint64(100));
        // A PONG without a server time cannot give a new offset, so the sample repeats the 4000 of
        // the last time_sync. Its round trip is 2000 - 1900 = 100.
        QCOMPARE(samples.last().first().value<WsPingSample>().offsetMs, 4000.0);
    }

    // Timestamps no integer can hold, or whose difference from now overflows,
    // are ignored: no sample until a sound one.
    void outOfRangeTimestampsGiveNoSample() {
        Session s;
        QSignalSpy samples(s.repo.get(), &WsRepo::pingSample);
        QVERIFY(s.connectNow());
        QTRY_VERIFY(samples.size() >= 1);
        s.repo->setClock([] { return qint64(2000); });
        samples.clear();
        // Sent as raw text so that the numbers arrive exactly as written. 1e308,
        // 18446744073709551615 and -1e19 lie outside the signed 64-bit range. The two values near
        // -9.2e18 fit in it, but subtracting them from 2000 overflows.
        for (const char* frame : {R"({"event":"time_sync","clientTimestamp":1e308,"serverTimestamp":-1e308})",
                                  R"({"event":"time_sync","clientTimestamp":-9223372036854775807,"serverTimestamp":1})",
                                  R"({"event":"PONG","clientTimestamp":-9223372036854775808})",
                                  R"({"event":"PONG","clientTimestamp":18446744073709551615})",
                                  R"({"event":"PONG","clientTimestamp":-1e19})"})
            s.server.ws().sendTextToAll(QString::fromLatin1(frame));
        // Serves as an end marker: frames arrive in order, so once its sample is there the five
        // before it have been handled. A sample from one of those would have come first.
        s.server.ws().sendToAll({{"event", "PONG"}, {"clientTimestamp", 1900}});
        QTRY_VERIFY(!samples.isEmpty());
        QCOMPARE(samples.first().first().value<WsPingSample>().rttMs, qint64(100));
        QCOMPARE(samples.size(), 1);
    }

    // The size limit counts a text frame's bytes on the wire, not its
    // characters: a frame of CJK text under the limit in characters but over it
    // in bytes is dropped, one just under it in bytes passes. (The sender cuts
    // a frame past 512 KiB into fragments; Qt 6.4 closes the socket when a cut
    // falls inside a character, so the frame's head is sized to cut between two.)
    void oversizedFrameIsDropped_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("dropped");
        const int limit = int(kMaxServerJsonBytes);
        // The padding alone fills the limit, and the JSON around it pushes the frame over.
        QTest::newRow("ASCII past the limit") << "x" << limit << true;
        // The character takes three bytes in UTF-8, so half the limit in characters makes one and
        // a half times the limit in bytes. A check on the string's length would let it pass.
        QTest::newRow("CJK: half the limit in characters, 1.5 times it in bytes") << QStringLiteral("棋") << limit / 2 << true;
        // Three bytes for each character come to about 300 below the limit, which leaves room for
        // the 31 bytes of JSON around the padding.
        QTest::newRow("CJK just under the limit in bytes") << QStringLiteral("棋") << limit / 3 - 100 << false;
    }
    void oversizedFrameIsDropped() {
        QFETCH(QString, unit);
        QFETCH(int, count);
        QFETCH(bool, dropped);
        Session s;
        QVERIFY(s.connectNow());
        QStringList lines;
        const LogSink previous = setLogSink([&](const QString& line) { lines << line; });
        s.messages.clear();
        s.server.ws().sendTextToAll(R"({"event":"game:start","pad":")" + unit.repeated(count) + R"("})");
        // A small frame sent behind the large one. Its arrival shows that the large one has been
        // dealt with and that the session survived it.
        s.server.ws().sendToAll({{"event", "game:end"}});
        // Keeps only the names beginning with "game:", since the welcome or a time answer may land
        // in the same list.
        const auto events = [&] {
            QStringList out;
            for (const auto& m : std::as_const(s.messages))
                if (m.value("event", "").rfind("game:", 0) == 0) out << QString::fromStdString(m.value("event", ""));
            return out;
        };
        QTRY_VERIFY(events().contains("game:end"));
        setLogSink(previous);
        const QStringList expected = dropped ? QStringList{"game:end"} : QStringList{"game:start", "game:end"};
        QCOMPARE(events(), expected);
        // A drop leaves exactly one log line and a frame that passes leaves none.
        QCOMPARE(lines.filter("dropped a frame").size(), dropped ? 1 : 0);
    }

    // Frames that are no JSON object, or nested past the cap, pass on nothing
    // and leave the session as it was; half a surrogate pair escaped in a
    // name passes, as U+FFFD.
    void hostileFramesAreDropped() {
        Session s;
        QSignalSpy samples(s.repo.get(), &WsRepo::pingSample);
        QVERIFY(s.connectNow());
        // Waits for the server's first time answer, so that the start-up traffic is over before
        // the list is cleared and the frames are counted.
        QTRY_VERIFY(samples.size() >= 1);
        s.messages.clear();
        s.server.ws().sendTextToAll("{\"event\":" + QString(200000, '[') + QString(200000, ']') + "}");
        s.server.ws().sendTextToAll("[1, 2]");
        s.server.ws().sendTextToAll("not json");
        s.server.ws().sendToAll({{"event", "game:start"}});
        s.server.ws().sendTextToAll(R"({"event":"room:spectator:joined","username":"An\ud800"})");
        // Of the five frames only the last two come through. They also act as markers that the
        // three before them have been processed.
        QTRY_COMPARE(s.messages.size(), 2);
        QCOMPARE(s.messages.first().value("event", ""), std::string("game:start"));
        QCOMPARE(QString::fromStdString(s.messages.last().value("username", "")), QString("An\uFFFD"));
        QCOMPARE(s.repo->status(), WsStatus::connected);
    }

    void reconnectSeries_data() {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("recovers");
        // Six refusals use up all the attempts of a series.
        QTest::newRow("server gone for good") << 6 << false;
        QTest::newRow("server back after two refusals") << 2 << true;
    }
    void reconnectSeries() {
        QFETCH(int, refusals);
        QFETCH(bool, recovers);
        Session s;
        QVERIFY(s.connectNow());
        QTRY_VERIFY(s.repo->isConnected());
        // Set before the drop, or the first attempt could slip through before the refusals apply.
        s.server.ws().refuseHandshakes(refusals);
        s.server.ws().dropAll();
        if (recovers) {
            // Each attempt announces itself, the successful one included: two refused and the
            // third accepted make three messages.
            QTRY_COMPARE_WITH_TIMEOUT(s.networkErrors().size(), 3, 3000);
            QTRY_COMPARE_WITH_TIMEOUT(s.repo->status(), WsStatus::connected, 3000);
            // The counter starts afresh after a success, so a later loss gets the full six
            // attempts again.
            QCOMPARE(s.repo->reconnectAttempts(), 0);
            QCOMPARE(s.server.ws().openCount(), 1);
            return;
        }
        // Waits of 1, 2, 4, 8, 16 units, then 30 before giving up (units of 20 ms here).
        QTRY_COMPARE_WITH_TIMEOUT(s.networkErrors().size(), 7, 5000);
        // Six notices, one for each attempt, and then the final one make up the seven messages
        // waited for above.
        QStringList expected;
        for (int k = 1; k <= 6; ++k)
            expected << QString("connection_lost|Restoring the connection (attempt %1/6)...").arg(k);
        expected << "reconnect_failed|Lost the connection to the server after 6 attempts.";
        QCOMPARE(s.networkErrors(), expected);
        QCOMPARE(s.repo->status(), WsStatus::disconnected);
        const int handshakes = int(s.server.ws().handshakes().size());
        // The refusals are used up by now, so a further attempt would be accepted and would raise
        // the handshake count.
        QTest::qWait(300);
        QCOMPARE(int(s.server.ws().handshakes().size()), handshakes);  // nothing more on its own
    }

    void noReconnectAfter_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("status");
        for (const char* e : {"kicked", "disconnect", "banned", "force_disconnect"})
            QTest::newRow(e) << e << int(WsStatus::disconnected);
        QTest::newRow("auth_error") << "auth_error" << int(WsStatus::authError);
        // Not an event name of its own on the wire: the test body sends it as a
        // session:notification of that type.
        QTest::newRow("session terminated") << "session_terminated" << int(WsStatus::disconnected);
    }
    void noReconnectAfter() {
        QFETCH(QString, event);
        QFETCH(int, status);
        Session s;
        QVERIFY(s.connectNow());
        QTRY_VERIFY(s.repo->isConnected());
        QTest::qWait(50);
        if (event == "session_terminated")
            s.server.ws().sendToAll({{"event", "session:notification"}, {"type", "session_terminated"},
                                     {"message", "Signed in on another device"}});
        else
            s.server.ws().sendToAll({{"event", event.toStdString()}});
        QTRY_COMPARE(int(s.repo->status()), status);
        const int handshakes = int(s.server.ws().handshakes().size());
        // The server closes the socket only after the event has been handled. An ordinary close
        // like this would otherwise start the reconnect series.
        s.server.ws().closeAll(QWebSocketProtocol::CloseCodeNormal, "bye");
        QTRY_COMPARE(s.server.ws().openCount(), 0);
        // Ten times the first back-off of 20 ms, so a series started by the close would have shown
        // itself.
        QTest::qWait(200);
        QCOMPARE(int(s.server.ws().handshakes().size()), handshakes);
        // The close that follows must not overwrite the status the event has set, authError in
        // particular.
        QCOMPARE(int(s.repo->status()), status);
        QVERIFY(s.networkErrors().isEmpty());
        // The notification is passed on under a name of its own with a reason added. As the last
        // message in the list, it was also not followed by anything from the close.
        if (event == "session_terminated") {
            const Json& last = s.messages.last();
            QCOMPARE(last["event"].get<std::string>(), std::string("session_terminated"));
            QCOMPARE(last["reason"].get<std::string>(), std::string("new_device_login"));
        }
    }

    void badTokenGetsAuthError() {
        Session s;
        s.tokens.token = "forged";
        // Connecting still succeeds, because the verdict on the token arrives only after the
        // handshake.
        QVERIFY(s.connectNow());
        QTRY_COMPARE(s.repo->status(), WsStatus::authError);
        QTest::qWait(200);
        // One handshake in total: a rejected token is not tried again, since the same one would be
        // rejected again.
        QCOMPARE(int(s.server.ws().handshakes().size()), 1);
        QCOMPARE(s.repo->status(), WsStatus::authError);
    }

    void connectDuringBackOffSurvivesTheOldTimer() {
        // A unit of 300 ms leaves enough time to connect by hand while the first back-off is still
        // running.
        Session s(30000, 300);
        s.server.ws().setAutoWelcome(false);  // the connect alone must cancel the old wait
        QVERIFY(s.connectNow());
        QTRY_VERIFY(s.repo->isConnected());
        s.server.ws().refuseHandshakes(1);
        s.server.ws().dropAll();
        QTRY_COMPARE(s.networkErrors().size(), 1);
        QTRY_COMPARE(s.repo->status(), WsStatus::disconnected);  // attempt 1 refused, waiting 300 ms
        QVERIFY(s.connectNow());
        QCOMPARE(s.repo->status(), WsStatus::connected);
        const int handshakes = int(s.server.ws().handshakes().size());
        QTest::qWait(600);  // past the old wait
        QCOMPARE(s.repo->status(), WsStatus::connected);
        // Had the old timer fired, it would have opened another socket and announced a second
        // attempt. The handshakes, open sockets and error messages are all compared for that
        // reason.
        QCOMPARE(int(s.server.ws().handshakes().size()), handshakes);
        QCOMPARE(s.server.ws().openCount(), 1);
        QCOMPARE(s.networkErrors().size(), 1);
    }

    void disconnectDuringBackOffStopsTheSeries() {
        Session s(30000, 200);
        QVERIFY(s.connectNow());
        QTRY_VERIFY(s.repo->isConnected());
        // Enough refusals that the series cannot recover before the disconnect comes.
        s.server.ws().refuseHandshakes(5);
        s.server.ws().dropAll();
        // This status also appears between attempts, while the timer for the next one is pending.
        // That is the moment the disconnect has to hit.
        QTRY_COMPARE(s.repo->status(), WsStatus::disconnected);
        s.repo->disconnect();
        const int handshakes = int(s.server.ws().handshakes().size());
        // Longer than the pending wait of 200 ms, so a timer left running would show as a new
        // handshake.
        QTest::qWait(500);
        QCOMPARE(int(s.server.ws().handshakes().size()), handshakes);
        QVERIFY(!s.repo->isReconnecting());
    }

    void sendsOnlyWhileConnected() {
        Session s;
        // Sent without a socket, this is dropped and not kept for later: the server must see just
        // the one sent after connecting.
        s.repo->send({{"event", "engine:task"}});
        QVERIFY(s.connectNow());
        s.repo->send({{"event", "engine:task"}, {"fen", "x"}});
        QTRY_COMPARE(s.server.ws().receivedNamed("engine:task").size(), 1);
    }

    // A socket the server stopped answering while it stays open: only the
    // heartbeat notices. Two unanswered heartbeats raise "pong_timeout" and
    // start the reconnect series on a new socket.
    void aStalledSocketIsFoundByTheHeartbeat() {
        Session s(60);
        QVERIFY(s.connectNow());
        QTRY_VERIFY(s.pings() >= 2);
        // As long as the server answers, the count of missed replies stays at zero, so the later
        // time-out can come only from the stall.
        QCOMPARE(s.repo->missedPongs(), 0);
        QVERIFY(s.networkErrors().isEmpty());
        s.server.ws().stallUser("dev-user");
        QTRY_VERIFY_WITH_TIMEOUT(s.networkErrors().contains(QString::fromUtf8("pong_timeout|Mất tín hiệu từ máy chủ.")),
                                 2000);
        // The time-out leads into the same reconnect series as a lost socket, with its usual
        // notices.
        QVERIFY(s.networkErrors().filter("connection_lost").size() >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(s.repo->status(), WsStatus::connected, 3000);
        QTRY_COMPARE(s.server.ws().openCount(), 1);
        // The one client left is the new socket. The stall applied to the old one and must not
        // carry over.
        QVERIFY(!s.server.ws().isStalled(s.server.ws().clients().first()));
        // The new socket answers: no further time-out.
        const int errors = int(s.networkErrors().size());
        // More than six heartbeats of 60 ms, while two unanswered ones are enough for a time-out.
        QTest::qWait(400);
        QCOMPARE(int(s.networkErrors().size()), errors);
        QCOMPARE(s.repo->missedPongs(), 0);
    }

    void theTokenOfTheSocketIsKept() {
        Session s;
        QVERIFY(s.connectNow());
        QCOMPARE(s.repo->currentToken(), QString("tok-ws"));
    }
};

// Sockets and timers need the event loop only, so no window system has to be present.
QTEST_GUILESS_MAIN(WsRepoTest)
#include "test_ws_repo.moc"
