// The REST client against the development server over loopback: retries,
// statuses, headers, decoding and the records and reports each call leaves.
#include "core/app_analytics.h"
#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "services/api_interceptors.h"
#include "services/api_telemetry.h"
#include "services/network_log.h"
#include "services/network_providers.h"
#include "services/session_events.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace pelvaro;
using devserver::DevServer;
using devserver::Fault;

namespace {

// Drives the client against a real local server and judges a call from several sides: the outcome
// given to the callback, the requests the server recorded, the log records, the analytics events
// and the session events. Harness connects a client and its interceptors to recording objects, and
// its call() runs the event loop until the answer is in, so test bodies read as straight-line
// code. Faults are queued on the server for a path before the call that should meet them. Tests
// with a _data partner run once for each row. The last tests build their clients without the
// harness, to check the provider wiring and how long a client lives.
class FakeTokens : public AccessTokenSource {
public:
    // Without a value there is no stored token, and headers() then expects no Authorization
    // header.
    std::optional<QString> token;
    // Passing this as the timer's context drops a pending answer if the token source is destroyed
    // first.
    void getAccessToken(std::function<void(std::optional<QString>)> done) override {
        // Answer later, as the key store does.
        QTimer::singleShot(1, [this, done] { done(token); });
    }
};

// The interceptors reach these members through lambdas that capture this, so a harness has to stay
// where it was built. client is declared after the server, the tokens and the analytics and is
// therefore destroyed before them.
struct Harness {
    DevServer server;
    std::shared_ptr<RecordingNetworkLogger> log = std::make_shared<RecordingNetworkLogger>();
    // Held here as well as by analytics, so that the tests can read the events that passed through
    // it.
    std::shared_ptr<RecordingAnalyticsBackend> backend = std::make_shared<RecordingAnalyticsBackend>();
    AppAnalytics analytics{backend};
    FakeTokens tokens;
    std::shared_ptr<SessionEventService> sessionEvents = std::make_shared<SessionEventService>();
    // Read through a lambda and not copied into the client, which is why headers() can replace it
    // between two calls.
    QString traceId = "trace_1700000000000";
    QString serverKey = "0a1b2c3d-4e5f6a7b-ABCDEFGH12345678";
    std::unique_ptr<ApiClient> client;
    QList<int> retryDelays;  // as the client scheduled them

    // The receive time-out is the one setting a test may change: retries() lowers it to 250 ms so
    // that held replies fail quickly.
    explicit Harness(int receiveTimeoutMs = 3000) {
        // Port 0 lets the system choose a free one, so the URL can be read only after listen has
        // succeeded. Without a server no test could go on, hence qFatal.
        if (!server.listen(0)) qFatal("dev server cannot listen");
        ApiClientOptions options;
        options.baseUrl = server.httpUrl();
        options.connectTimeoutMs = 2000;
        options.receiveTimeoutMs = receiveTimeoutMs;
        client = std::make_unique<ApiClient>(options);
        auto telemetry = std::make_shared<ApiTelemetry>(
            log, [this] { return &analytics; }, [this] { return traceId; });
        installApiInterceptors(*client, {.tokens = [this] { return &tokens; },
                                         .serverKey = [this] { return serverKey; },
                                         .traceId = [this] { return traceId; },
                                         .telemetry = telemetry,
                                         .sessionEvents = sessionEvents,
                                         .retryTimer = [this](int ms, QObject* context, std::function<void()> fire) {
                                             // Notes the wait and then really waits, so a test
                                             // with two re-sends takes at least 300 + 600 ms. The
                                             // context object bounds the timer: if it goes, the
                                             // re-send is dropped.
                                             retryDelays << ms;
                                             QTimer::singleShot(ms, context, std::move(fire));
                                         }});
    }

    // Blocks the test but keeps the event loop running, which the network and the timers need. The
    // callback writes to a local variable, so this must not return before the callback has run;
    // after 10 seconds qFatal ends the program instead. via sends through another client while the
    // harness stays the same.
    ApiOutcome call(const ApiRequestPtr& request, ApiClient* via = nullptr) {
        std::optional<ApiOutcome> result;
        (via ? via : client.get())->send(request, [&](const ApiOutcome& o) { result = o; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000)) qFatal("call never finished");
        return *result;
    }
    // Leaving out the body sends none at all, which differs from passing an empty Json::object().
    ApiOutcome call(const QString& method, const QString& path, std::optional<Json> body = std::nullopt) {
        auto request = ApiClient::makeRequest(method, path);
        request->body = std::move(body);
        return call(request);
    }
};

// Picks the failure reports out by name, since the backend may hold other events too. The result
// is a copy in the order of recording.
std::vector<RecordingAnalyticsBackend::Event> reportsOf(const Harness& h) {
    std::vector<RecordingAnalyticsBackend::Event> out;
    for (const auto& e : h.backend->events)
        if (e.name == "api_request_failed") out.push_back(e);
    return out;
}
int countReports(const Harness& h) { return int(reportsOf(h).size()); }

}  // namespace

class ApiClientTest : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy keeps signal arguments as QVariants, which needs the type to be registered.
    // Otherwise retries() could not read the event back.
    void initTestCase() { qRegisterMetaType<pelvaro::SessionEvent>(); }

    void retries_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<bool>("succeeds");
        // Counts the requests that reached the server. A negative number is a floor: -3 means at
        // least three.
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("sessionEvents");
        QTest::addColumn<int>("exhaustedRecords");

        // Three sends are all that a GET gets, the first and two re-sends. Three held replies
        // therefore use them up, while two leave the third send to be answered by the route.
        const QStringList three = {"delay", "delay", "delay"};
        // Once the sends are used up there is one report for each attempt, three in all, but only
        // a single session event and a single exhausted record.
        QTest::newRow("GET timing out three times") << "GET" << "/api/users/history" << three << false << 3 << 3 << 1 << 1;
        QTest::newRow("GET timing out twice, then answered")
            << "GET" << "/api/users/history" << QStringList{"delay", "delay"} << true << 3 << 0 << 0 << 0;
        // The network stack may silently re-send once on a reused connection, so only a floor is fixed.
        QTest::newRow("GET dropped every time")
            << "GET" << "/api/users/history" << QStringList{"drop"} << false << -3 << 3 << 1 << 1;
        // An answer with 500 ends the re-sending after two requests. The only report is about that
        // 500, while the caller still gets the time-out of the first attempt.
        QTest::newRow("GET whose retry meets 500")
            << "GET" << "/api/users/history" << QStringList{"delay", "500"} << false << 2 << 1 << 0 << 0;
        // A POST that timed out may still have been carried out by the server, so sending it again
        // could do the work twice.
        QTest::newRow("POST timing out is never re-sent")
            << "POST" << "/api/users/history" << QStringList{"delay"} << false << 1 << 1 << 0 << 0;
        // Three faults are queued, yet only the first is met, because a single request goes out.
        QTest::newRow("health is never re-sent nor reported") << "GET" << "/health" << three << false << 1 << 0 << 0 << 0;
    }
    void retries() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QStringList, faults);
        Harness h(250);
        // The routes answer with success. Scripted faults are served before them, so a route is
        // reached only when the queue for its path has run out.
        h.server.route("GET", "/api/users/history", [](const auto&) {
            return devserver::HttpReply::json(200, {{"success", true}, {"data", {{"items", devserver::Json::array()}}}});
        });
        h.server.route("POST", "/api/users/history", [](const auto&) {
            return devserver::HttpReply::json(200, {{"success", true}});
        });
        for (const auto& fault : faults) {
            // Held far past the 250 ms time-out, so a loaded machine cannot
            // bring the reply in before the client gives up on it.
            if (fault == "delay") h.server.script(path, Fault::delayed(5000));
            // The count -1 keeps the fault in place for every request. A queue of fixed length
            // could run out if the network stack adds a send of its own.
            if (fault == "drop") h.server.script(path, Fault::dropped(), -1);
            if (fault == "500") h.server.script(path, Fault::withStatus(500, {{"message", "boom"}}));
        }
        // Has to exist before the call, because a spy sees only the signals emitted after it was
        // made.
        QSignalSpy events(h.sessionEvents.get(), &SessionEventService::sessionEvent);

        auto request = ApiClient::makeRequest(method, path);
        if (method == "POST") request->body = Json{{"x", 1}};
        const ApiOutcome outcome = h.call(request);

        QFETCH(bool, succeeds);
        QFETCH(int, sent);
        QFETCH(int, reports);
        // Inside this test the name stands for the row's expected count, not for the harness's
        // service, which is reached as h.sessionEvents.
        QFETCH(int, sessionEvents);
        QFETCH(int, exhaustedRecords);
        QCOMPARE(outcome.ok(), succeeds);
        const auto seen = h.server.requestsTo(path);
        if (sent < 0)
            QVERIFY(int(seen.size()) >= -sent);
        else
            QCOMPARE(int(seen.size()), sent);
        QCOMPARE(countReports(h), reports);
        QCOMPARE(int(events.size()), sessionEvents);
        QCOMPARE(int(h.log->named("network_retry_exhausted").size()), exhaustedRecords);
        if (!outcome.ok() && faults.first() == "delay")
            QCOMPARE(outcome.error().kind, ApiErrorKind::ReceiveTimeout);  // the first attempt's error
        // Only the rows that use up all sends get here. The event must carry a title key for the
        // user interface, not just a type.
        if (!events.isEmpty()) {
            const auto event = events.first().first().value<SessionEvent>();
            QCOMPARE(event.type, SessionEventType::networkError);
            QCOMPARE(event.titleKey.value_or(""), QString("error_network_title"));
        }
        for (const auto& e : reportsOf(h))
            QCOMPARE(QString::fromStdString(e.parameters["error_type"]), QString("terminal"));
        if (faults.endsWith("500")) {
            QCOMPARE(h.backend->events.front().parameters["status_code"].get<int>(), 500);
        }
        // Waits of 300 ms and then 600 ms before the re-sends.
        const int resent = sent < 0 ? 2 : sent - 1;
        QCOMPARE(h.retryDelays, QList<int>({300, 600}).mid(0, resent));
    }

    void statuses_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("errorType");
        QTest::newRow("200") << 200 << true << "";
        QTest::newRow("204") << 204 << true << "";
        // The redirect is handed to the caller and not followed: the server must see one request
        // only, so going on to /elsewhere would fail the count.
        QTest::newRow("302 counts as success") << 302 << true << "";
        QTest::newRow("400") << 400 << false << "terminal";
        // Has an error type of its own and leaves an additional log record, which the last check
        // in statuses() expects for this status alone.
        QTest::newRow("401 is reported, never refreshed") << 401 << false << "auth_401";
        QTest::newRow("503") << 503 << false << "terminal";
    }
    void statuses() {
        QFETCH(int, status);
        Harness h;
        h.server.route("GET", "/api/leaderboard/combined", [status](const auto&) {
            auto reply = devserver::HttpReply::json(status, {{"success", status < 400}, {"message", "m"}});
            // A 204 reply has no content by definition, so the client has to accept an empty body
            // as success instead of trying to decode it.
            if (status == 204) reply.body.clear();
            if (status == 302) reply.headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
            return reply;
        });
        QSignalSpy events(h.sessionEvents.get(), &SessionEventService::sessionEvent);
        const ApiOutcome outcome = h.call("GET", "/api/leaderboard/combined");
        QFETCH(bool, succeeds);
        QFETCH(QString, errorType);
        QCOMPARE(outcome.ok(), succeeds);
        QCOMPARE(int(h.server.requests().size()), 1);
        QCOMPARE(int(events.size()), 0);
        // A successful call has no error to inspect, so those rows end here after checking that
        // nothing was reported.
        if (outcome.ok()) {
            QCOMPARE(outcome.response().status, status);
            QCOMPARE(countReports(h), 0);
            return;
        }
        QCOMPARE(outcome.error().kind, ApiErrorKind::BadResponse);
        QCOMPARE(outcome.error().response->status, status);
        QCOMPARE(countReports(h), 1);
        const auto& report = h.backend->events.front().parameters;
        QCOMPARE(QString::fromStdString(report["error_type"]), errorType);
        QCOMPARE(report["status_code"].get<int>(), status);
        // Integer division keeps the first digit, so 503 gives 5xx.
        QCOMPARE(QString::fromStdString(report["status_family"]), QString("%1xx").arg(status / 100));
        QCOMPARE(int(h.log->named("api_auth_401_no_refresh").size()), status == 401 ? 1 : 0);
    }

    void headers_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("with a stored token") << "tok-123";
        QTest::newRow("without a token") << "";
    }
    void headers() {
        QFETCH(QString, token);
        Harness h;
        // An empty text in the row leaves the token unset, which is not the same as storing an
        // empty token.
        if (!token.isEmpty()) h.tokens.token = token;
        QVERIFY(h.call("GET", "/health").ok());
        h.traceId = "trace_42";  // a replaced trace id applies from the next call on
        // The outcome is left unchecked, because only the headers that were sent matter here.
        h.call("POST", "/api/auth/login", Json{{"country", "VN"}});

        const auto seen = h.server.requests();
        QCOMPARE(int(seen.size()), 2);
        // Key and token are expected on both requests, on /health as well as on the login.
        for (const auto& request : seen) {
            QCOMPARE(request.header("X-Server-Secret-Key"), h.serverKey.toUtf8());
            QCOMPARE(request.hasHeader("Authorization"), !token.isEmpty());
            if (!token.isEmpty()) QCOMPARE(request.header("Authorization"), ("Bearer " + token).toUtf8());
        }
        QCOMPARE(seen[0].header("X-Client-Trace-Id"), QByteArray("trace_1700000000000"));
        QCOMPARE(seen[1].header("X-Client-Trace-Id"), QByteArray("trace_42"));
    }

    // The second client has no interceptors installed, so it must send none of the headers they
    // add, even though a token is stored. It talks to the same server so that its request can be
    // examined, and the empty log shows that the harness's telemetry took no part.
    void imageHostSendsNoSecrets() {
        Harness h;
        h.tokens.token = "tok-123";
        ApiClientOptions options;
        options.baseUrl = h.server.httpUrl();
        options.defaultHeaders = {{"Accept", "application/json, text/plain, */*"}};
        ApiClient imageHost(options);
        h.server.route("POST", "/upload/avatar", [](const auto&) {
            return devserver::HttpReply::json(200, {{"url", "https://img/x.png"}});
        });
        MultipartForm form;
        form.fields = {{"userId", "u1"}};
        // The first byte is not ASCII. Its escape ends before the P, which is no hex digit, so the
        // array holds four bytes as the given length says.
        form.files = {{"avatar", "a.png", QByteArray("\x89PNG", 4), "image/png"}};
        auto request = ApiClient::makeRequest("POST", "/upload/avatar");
        request->form = form;
        QVERIFY(h.call(request, &imageHost).ok());
        const auto seen = h.server.requests().first();
        QVERIFY(!seen.hasHeader("X-Server-Secret-Key"));
        QVERIFY(!seen.hasHeader("X-Client-Trace-Id"));
        QVERIFY(!seen.hasHeader("Authorization"));
        QCOMPARE(seen.header("Accept"), QByteArray("application/json, text/plain, */*"));
        QVERIFY(seen.header("Content-Type").startsWith("multipart/form-data"));
        QVERIFY(seen.body.contains("name=\"avatar\"; filename=\"a.png\""));
        QVERIFY(h.log->records.empty());
    }

    // The routes send the received body back, so one check covers both directions: PATCH and
    // DELETE carry a body, and text outside ASCII survives the trip.
    void bodiesAndMethods() {
        Harness h;
        h.server.route("PATCH", "/api/users/profile", [](const devserver::RecordedRequest& r) {
            return devserver::HttpReply::json(200, {{"profile", r.json()}});
        });
        h.server.route("DELETE", "/api/friends/*", [](const devserver::RecordedRequest& r) {
            return devserver::HttpReply::json(200, {{"echo", r.json()}});
        });
        const auto patched = h.call("PATCH", "/api/users/profile", Json{{"displayName", "Tú"}});
        QVERIFY(patched.ok());
        QCOMPARE(patched.response().data["profile"]["displayName"].get<std::string>(), std::string("Tú"));
        const auto deleted = h.call("DELETE", "/api/friends/remove", Json{{"friendId", "f1"}});
        QVERIFY(deleted.ok());
        QCOMPARE(deleted.response().data["echo"]["friendId"].get<std::string>(), std::string("f1"));
        QCOMPARE(h.server.requests()[1].method, QString("DELETE"));
    }

    // Each script entry serves one call to /health, so every fault must stay paired with the call
    // that follows it. A left-over entry would be met by the next case.
    void undecodableBodies() {
        Harness h;
        h.server.script("/health", Fault::malformedJson());
        const auto malformed = h.call("GET", "/health");
        QVERIFY(!malformed.ok());
        QCOMPARE(malformed.error().kind, ApiErrorKind::Unknown);
        QVERIFY(malformed.error().message.startsWith("FormatException"));

        // Nothing but brackets is refused before the value can overflow the stack.
        Fault deep;
        // The status is a success, so a failed outcome can only come from decoding the body.
        deep.status = 200;
        deep.body = "{\"data\":" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}";
        h.server.script("/health", deep);
        const auto nested = h.call("GET", "/health");
        QVERIFY(!nested.ok());
        QVERIFY2(nested.error().message.startsWith("FormatException"), qPrintable(nested.error().message));

        // A body past the size limit is a format failure, not a parse on the UI thread.
        Fault huge;
        huge.status = 200;
        // The payload alone is as long as the limit, and the JSON around it adds 11 bytes, which
        // puts the body just past it.
        huge.body = "{\"data\":\"" + QByteArray(kMaxServerJsonBytes, 'x') + "\"}";
        h.server.script("/health", huge);
        const auto oversized = h.call("GET", "/health");
        QVERIFY(!oversized.ok());
        // The kind differs from the BadResponse of an error status: the reply arrived, but its
        // content could not be used.
        QCOMPARE(oversized.error().kind, ApiErrorKind::Unknown);
        QVERIFY2(oversized.error().message.startsWith("FormatException") &&
                     oversized.error().message.contains("larger than"),
                 qPrintable(oversized.error().message));

        // A caller that takes the body as bytes is not held to the JSON limit.
        auto bytes = ApiClient::makeRequest("GET", "/health");
        // Turns off the decoding, so the same body that was refused a moment ago now arrives with
        // its full size.
        bytes->plainBody = true;
        h.server.script("/health", huge);
        const auto whole = h.call(bytes);
        QVERIFY(whole.ok());
        QCOMPARE(whole.response().raw.size(), huge.body->size());

        // Half a surrogate pair escaped in a text reads as U+FFFD, as in a frame.
        Fault halfPair;
        halfPair.status = 200;
        // In a raw string the escape stays as six characters, so it is the JSON parser that meets
        // the lone surrogate and not the compiler.
        halfPair.body = R"({"name":"An\ud800"})";
        h.server.script("/health", halfPair);
        const auto repaired = h.call("GET", "/health");
        QVERIFY2(repaired.ok(), qPrintable(repaired.ok() ? QString() : repaired.error().message));
        QCOMPARE(QString::fromStdString(repaired.response().data["name"].get<std::string>()), QString("An\uFFFD"));

        h.server.script("/health", Fault::nonUtf8());
        const auto broken = h.call("GET", "/health");
        QVERIFY(!broken.ok());
        QVERIFY2(broken.error().message.contains("UTF-8"), qPrintable(broken.error().message));

        // A caller that takes the body as text gets the exact bytes to decode itself.
        h.server.script("/health", Fault::nonUtf8());
        auto plain = ApiClient::makeRequest("GET", "/health");
        plain->plainBody = true;
        const auto raw = h.call(plain);
        QVERIFY(raw.ok());
        // The bytes 0xff and 0xfe cannot occur in valid UTF-8. Finding them shows that the body
        // was neither decoded nor repaired.
        QVERIFY(raw.response().raw.contains("\xff\xfe"));
        // Logging such a body must not throw.
        QVERIFY(!h.log->records.back().meta.dump(-1, ' ', false, Json::error_handler_t::strict).empty());
    }

    // One refused call leaves two traces, a log record with structured values and an analytics
    // event with flat ones, and both are pinned here.
    void errorRecordAndReport() {
        Harness h;
        h.server.route("GET", "/api/users/*", [](const auto&) {
            return devserver::HttpReply::json(400, {{"code", 12}, {"error", "bad id"}});
        });
        auto request = ApiClient::makeRequest("GET", "/api/users/6f1c2a9b3d/history");
        request->query = {{"limit", "5"}, {"offset", "0"}};
        QVERIFY(!h.call(request).ok());
        const auto errors = h.log->named("api_error");
        QCOMPARE(int(errors.size()), 1);
        const auto& meta = errors[0].meta;
        QCOMPARE(errors[0].httpStatus.value_or(0), 400);
        // The id has ten characters. It becomes :id in the normalized route and :id10 in the
        // signature, which keeps the length and drops the leading slash.
        QCOMPARE(meta["normalized_route"].get<std::string>(), std::string("/api/users/:id/history"));
        QCOMPARE(meta["route_signature"].get<std::string>(), std::string("api/users/:id10/history"));
        // Counts the segments api, users, the id and history; the query does not add to it.
        QCOMPARE(meta["route_depth"].get<int>(), 4);
        QCOMPARE(meta["endpoint_group"].get<std::string>(), std::string("users"));
        // The server sent the number 12, and the record holds it as text.
        QCOMPARE(meta["api_code"].get<std::string>(), std::string("12"));
        QCOMPARE(meta["api_error"].get<std::string>(), std::string("bad id"));
        // Only the names of the query parameters are recorded, not their values 5 and 0.
        QCOMPARE(meta["query_keys"], Json::array({"limit", "offset"}));

        const auto& p = h.backend->events.at(0).parameters;
        QStringList keys;
        for (auto it = p.begin(); it != p.end(); ++it) keys << QString::fromStdString(it.key());
        // Compares the order as well as the set of keys. This works because Json keeps the order
        // of insertion; sorted keys would start with api_code. An added, missing or moved
        // parameter fails here.
        QCOMPARE(keys, QStringList({"route", "method", "status_code", "error_message", "error_type", "trace_id",
                                    "dio_type", "api_code", "api_error", "route_signature", "route_depth",
                                    "status_family", "query_keys", "endpoint_group"}));
        // In the event the list is joined into a single text, while the log record above keeps it
        // as an array.
        QCOMPARE(p["query_keys"].get<std::string>(), std::string("limit,offset"));
    }

    // A claim refused this way is still a failure for the caller and still goes to the log. Only
    // the analytics report is held back.
    void expectedClaimRefusalIsNotReported() {
        Harness h;
        h.server.route("POST", "/api/quests/daily/claim", [](const auto&) {
            return devserver::HttpReply::json(400, {{"success", false}, {"message", "already claimed"}});
        });
        QVERIFY(!h.call("POST", "/api/quests/daily/claim", Json::object()).ok());
        QCOMPARE(int(h.log->named("api_error").size()), 1);
        QCOMPARE(countReports(h), 0);
    }

    void loggedPayloadsAreMasked() {
        Harness h;
        // The login has to succeed for the reply's record to show 200, so the user must exist
        // beforehand.
        h.server.auth().addUser("an@example.com", "pw");
        QVERIFY(h.call("POST", "/api/auth/login", Json{{"email", "an@example.com"}, {"password", "pw"}}).ok());
        // A call leaves two records under this name: the first carries the masked payload, the
        // second the status of the reply. The address keeps its domain, while the password is
        // hidden completely.
        const auto calls = h.log->named("api_call");
        QCOMPARE(int(calls.size()), 2);
        QCOMPARE(calls[0].meta["payload"], Json({{"email", "***@example.com"}, {"password", "***"}}));
        QCOMPARE(calls[1].httpStatus.value_or(0), 200);
    }

    // The container's client: settings from the deployment entry, token from the
    // token store, records through the structured logger with the server key hidden.
    void containerClient() {
        DevServer server;
        QVERIFY(server.listen(0));
        const QString key = "9f8e7d6c-5b4a3921-Zq8Wm3Np5Rt7Vx9K";
        server.setServerKey(key);
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->serverKey = key;
        // Only the settings and the storage backend are replaced, so the client is built by the
        // container's own wiring. The memory backend keeps the test away from the system's key
        // store.
        ProviderContainer container({deploymentSettingsProvider.overrideWithValue(settings),
                                     secureStoreBackendProvider.overrideWithValue(std::make_shared<MemorySecureBackend>())});
        QStringList lines;
        const auto previous = setLogSink([&](const QString& line) { lines << line; });
        registerSecretValue(key);
        container.set(traceIdProvider, QString("trace_777"));
        bool stored = false;
        container.read(authTokenStoreProvider)->setTokens("tok-9", "ref-9", [&](StorageError) { stored = true; });
        // Storing finishes later through the callback. Without this wait the request could go out
        // before there is a token to send.
        QTRY_VERIFY(stored);
        std::optional<ApiOutcome> outcome;
        auto request = ApiClient::makeRequest("POST", "/api/auth/login");
        // The key is placed twice: once as a whole value and once inside a longer text, where
        // hiding a field by its name would not be enough.
        request->body = Json{{"country", "VN"}, {"secret_key", key.toStdString()}, {"note", ("k=" + key).toStdString()}};
        container.read(apiClientProvider)->send(request, [&](const ApiOutcome& o) { outcome = o; });
        QTRY_VERIFY(outcome.has_value());
        // The sink writes into the local lines, so the previous one goes back in place before the
        // checks on the outcome, which leave the test when they fail.
        setLogSink(previous);
        QVERIFY(outcome->ok());
        const auto seen = server.requests().first();
        QCOMPARE(seen.header("Authorization"), QByteArray("Bearer tok-9"));
        QCOMPARE(seen.header("X-Client-Trace-Id"), QByteArray("trace_777"));
        const QString all = lines.join('\n');
        // Shows first that the call was logged at all. The two checks below look for absence and
        // would also pass on an empty log.
        QVERIFY2(all.contains("\"api_call\"") && all.contains("trace_777"), qPrintable(all));
        QVERIFY2(!all.contains(key), qPrintable(all));
        QVERIFY(!all.contains("tok-9"));
    }

    // A client kept past its container (a reply under way while the container
    // goes) ends the request as cancelled and logs nothing through the gone
    // container.
    void containerClientOutlivesItsContainer() {
        DevServer server;
        QVERIFY(server.listen(0));
        Fault late = Fault::withStatus(500, {{"message", "boom"}});
        // Keeps the reply pending long enough for the block below to end and take the container
        // with it. The -1 in the next line applies the fault to re-sends too.
        late.delayMs = 200;
        server.script("/health", late, -1);
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        // Both are declared outside the block, so the client and the place its callback writes to
        // outlive the container.
        std::shared_ptr<ApiClient> client;
        std::optional<ApiOutcome> outcome;
        {
            ProviderContainer container({deploymentSettingsProvider.overrideWithValue(settings),
                                         secureStoreBackendProvider.overrideWithValue(std::make_shared<MemorySecureBackend>())});
            client = container.read(apiClientProvider);
            client->send(ApiClient::makeRequest("GET", "/health"), [&](const ApiOutcome& o) { outcome = o; });
        }
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(!outcome->ok());
    }

    // A callback holding its client, as a repository's does, is the client's
    // last holder: the client goes once the callback has run (a reply that
    // finished), or once it is shut down (a reply held back), and never from
    // inside its own network manager.
    void aCallbackNeverKeepsItsClient() {
        DevServer server;
        QVERIFY(server.listen(0));
        // A stalled request gets no reply, so in the second round only the shutdown can end it.
        server.script("/held", Fault::stalled(), -1);
        for (const bool held : {false, true}) {
            auto client = std::make_shared<ApiClient>(ApiClientOptions{server.httpUrl()});
            // Becomes null by itself when the client is deleted and does not keep it alive, so it
            // can be used to watch for the deletion.
            const QPointer<ApiClient> alive(client.get());
            std::optional<ApiOutcome> outcome;
            int calls = 0;
            // The callback holds a copy of the pointer to the client that holds the callback. This
            // circle opens only when the client lets go of the callback after running it.
            client->get(held ? "/held" : "/health", [client, &outcome, &calls](const ApiOutcome& o) {
                outcome = o;
                ++calls;
            });
            if (held) {
                // Waits until the server has the request, so that the shutdown meets one that is
                // really under way.
                QTRY_COMPARE(server.requestsTo("/held").size(), 1);
                alive->shutdown();
            }
            // Gives up the test's own reference, which leaves the one inside the callback. In the
            // answered round the reply has not been handled yet, because the event loop has not
            // run since the send.
            client.reset();
            QTRY_VERIFY(outcome.has_value());
            QTRY_VERIFY2(!alive, held ? "held back" : "answered");
            // The answer must come exactly once, also when the shutdown and the end of the client
            // follow closely on each other.
            QCOMPARE(calls, 1);
            QCOMPARE(outcome->ok(), !held);
            if (held) QVERIFY(outcome->error().kind == ApiErrorKind::Cancelled);
            // Needed for the last check of this test, which expects no request to /health: the one
            // from the first round would still be listed.
            server.clearRequestLog();
        }
        // A shut-down client sends nothing more.
        ApiClient closed(ApiClientOptions{server.httpUrl()});
        closed.shutdown();
        std::optional<ApiOutcome> late;
        closed.get("/health", [&](const ApiOutcome& o) { late = o; });
        // The callback has not run when get() returns. Even this refusal comes through the event
        // loop, so the caller is not called back in the middle of its own call.
        QVERIFY(!late);
        QTRY_VERIFY(late.has_value());
        QVERIFY(late->error().kind == ApiErrorKind::Cancelled);
        QVERIFY(server.requestsTo("/health").isEmpty());
    }
};

// Creates an application object without a user interface, which is enough for the event loop and
// needs no display.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "test_api_client.moc"
