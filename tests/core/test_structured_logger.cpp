/*
 * Checks what the logging code prints: records, channel lines, raw console lines, and the masking
 * of secrets in JSON, URLs and stored texts. The tests that print first build a CapturedLines,
 * which replaces the process-wide sink and clock, then log through the code under test and compare
 * the collected lines as text. Registered secrets, the channel level and Qt's message handler are
 * shared by the whole process too, so a test that changes one puts it back before its checks. The
 * masking tests are driven by tables and call the helpers directly, without a sink.
 */
#include <QtTest>

#include "core/log_fields.h"
#include "core/structured_logger.h"

using namespace pelvaro;

namespace {

// Captures every printed line while alive.
struct CapturedLines {
    QStringList lines;
    // The sink keeps a pointer to this object, so it must stay where it was built and be alive for
    // as long as anything logs. A copy would not receive lines; they would still go to the
    // original.
    CapturedLines() {
        setLogSink([this](const QString& line) { lines << line; });
        // A fixed time makes whole records comparable as text. The 89 ms come out padded as .089Z.
        setLogClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC); });
    }
    // The body of the destructor runs before lines is destroyed, so the sink that points here is
    // gone before its list is.
    ~CapturedLines() {
        setLogSink({});
        setLogClock({});
    }
};

Json j(const char* text) { return Json::parse(text); }

}  // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot with
// the same name minus the suffix, which then runs once for each row.
class StructuredLoggerTest : public QObject {
    Q_OBJECT
private slots:
    void recordHasMembersInOrderAndOptionalOnesOnlyWhenGiven() {
        CapturedLines out;
        StructuredLogger logger(QStringLiteral("Router"), [] { return QStringLiteral("trace_1"); });
        logger.log(QStringLiteral("screen_view"), LogLevel::info, {.route = QStringLiteral("/home")});
        // Designated initializers must follow the order in which the fields are declared, so
        // feature stands before route here. The record has its own order and prints route first.
        logger.log(QStringLiteral("api_error"), LogLevel::error,
                   {.feature = QStringLiteral("network"), .route = QStringLiteral("/api/x"), .httpStatus = 500,
                    .failureType = QStringLiteral("server"), .meta = {{"attempt", 2}}});
        // Below the level this logger prints, so three calls leave two lines.
        logger.log(QStringLiteral("hidden"), LogLevel::trace);
        QCOMPARE(out.lines.size(), 2);
        // With just a route given, feature still appears as null, while http_status, failure_type
        // and meta are left out altogether.
        QCOMPARE(out.lines[0], QStringLiteral(R"({"ts":"2026-03-04T05:06:07.089Z","level":"INFO","logger":"Router",)"
                                              R"("event":"screen_view","trace_id":"trace_1","route":"/home","feature":null})"));
        QCOMPARE(out.lines[1],
                 QStringLiteral(R"({"ts":"2026-03-04T05:06:07.089Z","level":"ERROR","logger":"Router","event":"api_error",)"
                                R"("trace_id":"trace_1","route":"/api/x","feature":"network","http_status":500,)"
                                R"("failure_type":"server","meta":{"attempt":2}})"));
    }

    void masking_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nested objects and lists")
            << R"({"data":{"profile":{"email":"ann@x.com"},"accessToken":"t","items":[{"refreshToken":"r"}]}})"
            << R"({"data":{"profile":{"email":"***@x.com"},"accessToken":"***","items":[{"refreshToken":"***"}]}})";
        // TOKEN holds an object and is replaced as a whole, without going into it. The address
        // under note stays, because masking goes by the key and not by how a value looks.
        QTest::newRow("any case, anywhere in the key")
            << R"({"userPassword":"p","X-Server-Secret-Key":"k","TOKEN":{"a":1},"note":"ann@x.com"})"
            << R"({"userPassword":"***","X-Server-Secret-Key":"***","TOKEN":"***","note":"ann@x.com"})";
        // The part before the first @ is replaced, so a@b@c gives ***@b@c. With nothing before the
        // @, or no @ at all, the whole text becomes ***. A number stays, and a list under such a
        // key has its texts masked one by one.
        QTest::newRow("email forms")
            << R"({"email":"@x","userEmail":"plain","contactEmail":"a@b@c","emailCount":3,"emails":["b@y.org"]})"
            << R"({"email":"***","userEmail":"***","contactEmail":"***@b@c","emailCount":3,"emails":["***@y.org"]})";
        // Objects are reached through nested lists, but a text that merely reads like a secret's
        // key is left alone.
        QTest::newRow("lists of lists") << R"([[{"password":"p"}],"token"])" << R"([[{"password":"***"}],"token"])";
        // Booleans stay, and so do the numbers under token_count and password_len. The numbers
        // under tokenExpiry and firebaseUid2 are hidden like texts, so for a number the rest of
        // the key decides.
        QTest::newRow("flags and counts under a secret's fragment")
            << R"({"hasLegacyGuestFirebaseUid":true,"firebaseUid":"g-1","sentFirebaseUid":false,"token_count":2,)"
               R"("password_len":0,"tokenExpiry":1700000000,"secret":false,"firebaseUid2":7})"
            << R"({"hasLegacyGuestFirebaseUid":true,"firebaseUid":"***","sentFirebaseUid":false,"token_count":2,)"
               R"("password_len":0,"tokenExpiry":"***","secret":false,"firebaseUid2":"***"})";
        QTest::newRow("order kept") << R"({"z":1,"a":{"secret":2,"b":3}})" << R"({"z":1,"a":{"secret":"***","b":3}})";
    }
    void masking() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const Json masked = maskSensitive(Json::parse(input.toStdString()));
        // Compared as dumped text and not as Json values, so that the order of the members counts
        // as well.
        QCOMPARE(QString::fromStdString(masked.dump()), expected);
    }

    void metaIsMaskedInTheRecordAndEmptyMetaLeftOut() {
        CapturedLines out;
        StructuredLogger logger(QStringLiteral("Auth"));
        logger.info(QStringLiteral("login"),
                    {.meta = j(R"({"body":{"data":{"accessToken":"abc123","user":{"email":"ann@x.com"}}}})")});
        logger.info(QStringLiteral("plain"), {.meta = Json::object()});
        QCOMPARE(out.lines.size(), 2);
        QVERIFY(!out.lines[0].contains(QLatin1String("abc123")));
        QVERIFY(out.lines[0].contains(QLatin1String(R"("meta":{"body":{"data":{"accessToken":"***","user":{"email":"***@x.com"}}}})")));
        // An empty object is treated like meta that was never given: the member is dropped, not
        // printed as {}.
        QVERIFY(!out.lines[1].contains(QLatin1String("meta")));
    }

    // A registered value is hidden by its text, whatever field or message it sits in. The three
    // calls cover a record, a channel line and a raw console line.
    void registeredSecretValuesNeverPrinted() {
        CapturedLines out;
        registerSecretValue(QStringLiteral("server-key-42"));
        StructuredLogger(QStringLiteral("Net")).info(QStringLiteral("api_call"), {.route = QStringLiteral("/x?k=server-key-42")});
        LogChannel(QStringLiteral("Bootstrap")).severe(QStringLiteral("boom server-key-42"));
        consolePrint(QStringLiteral("[WsRepo] url=wss://h/?secret_key=server-key-42"));
        // Comes before the checks because a failing QCOMPARE or QVERIFY returns from the slot at
        // once, which would leave the value registered for the tests after it.
        unregisterSecretValue(QStringLiteral("server-key-42"));
        QCOMPARE(out.lines.size(), 3);
        for (const QString& line : out.lines) QVERIFY2(!line.contains(QLatin1String("server-key-42")), qPrintable(line));
    }

    // A stored value's texts that sign in are hidden; "uid" counts as a word
    // of the key only, so a build or a guide stays readable.
    void storedTextsUnderUidKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("uid") << "uid" << true;
        QTest::newRow("UID") << "UID" << true;
        QTest::newRow("camel case") << "guestUid" << true;
        QTest::newRow("snake case") << "guest_uid" << true;
        QTest::newRow("leading word") << "uid_hash" << true;
        QTest::newRow("build") << "build" << false;
        QTest::newRow("guide") << "guide" << false;
        QTest::newRow("fluid") << "fluidLayout" << false;
        QTest::newRow("build number") << "buildNumber" << false;
    }
    void storedTextsUnderUidKeys() {
        QFETCH(QString, key);
        QFETCH(bool, hidden);
        // Building the key into the value gives the rows different texts, such as
        // stored-guestUid-value, so one row's registration can't hide another row's value.
        const QString value = QStringLiteral("stored-") + key + QStringLiteral("-value");
        registerStoredSecret(QStringLiteral(R"({"%1":"%2"})").arg(key, value));
        const QString line = redactSecretValues(QStringLiteral("line ") + value);
        unregisterSecretValue(value);
        // Works in both directions: the hidden rows need the value gone from the line, the others
        // need it intact, which catches masking that goes too far.
        QCOMPARE(!line.contains(value), hidden);
    }

    void consoleLinesTakeQtsHandler() {
        CapturedLines out;
        QStringList seen;
        // A message handler is a plain function pointer, so the lambda can't capture the list and
        // reaches it through this static pointer. It is cleared at the end, before seen goes out
        // of scope.
        static QStringList* seenHere = nullptr;
        seenHere = &seen;
        // Printed before the test's handler is put in front, so it reaches the sink but not seen.
        // That is why three sink lines stand against two seen ones.
        consolePrint(QStringLiteral("[Early] installs the handler"));
        // A handler put in front sees the app's lines as Qt messages of their category.
        const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context,
                                                                   const QString& message) {
            if (seenHere) *seenHere << QString::fromLatin1(context.category) + QStringLiteral(": ") + message;
        });
        // It never sees a registered secret.
        registerSecretValue(QStringLiteral("secret-77"));
        consolePrint(QStringLiteral("[Tag] line secret-77"));
        LogChannel(QStringLiteral("Boot")).warning(QStringLiteral("channel"));
        // Put back ahead of the checks, since an early return would leave the test's handler in
        // force.
        qInstallMessageHandler(before);
        unregisterSecretValue(QStringLiteral("secret-77"));
        seenHere = nullptr;
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], QStringLiteral("pelvaro.console: [Tag] line ***"));
        QVERIFY(seen[1].startsWith(QLatin1String("pelvaro.channel: [")));
        // Not lost when that handler keeps them: the sink still has every line.
        QCOMPARE(out.lines.size(), 3);
    }

    // Query parameters follow the same rules as JSON keys: token and secret_key are hidden whole,
    // email keeps its domain, client_id stays, and the order is kept.
    void maskedQueryAndUrl() {
        const QUrl url(QStringLiteral("wss://h.example/ws?token=abc&client_id=c1&secret_key=s&email=ann@x.com"));
        QCOMPARE(maskUrl(url), QStringLiteral("wss://h.example/ws?token=***&client_id=c1&secret_key=***&email=***@x.com"));
    }

    void channelFormat_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("tail");
        QTest::newRow("no error") << QString() << QString() << "] started";
        QTest::newRow("error without stack") << "e" << QString() << "] started\n → error: e\n → stack: null";
        QTest::newRow("both") << "e" << "#0 main" << "] started\n → error: e\n → stack: #0 main";
    }
    // A null QString in the table stands for an absent value and becomes nullopt. Without an error
    // both extra lines are missing; an error without a stack still prints the stack line, as null.
    void channelFormat() {
        QFETCH(QString, error);
        QFETCH(QString, stack);
        QFETCH(QString, tail);
        const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
        const QString line = LogChannel::format(time, ChannelLevel::severe, QStringLiteral("Bootstrap"),
                                                QStringLiteral("started"),
                                                error.isNull() ? std::nullopt : std::optional<QString>(error),
                                                stack.isNull() ? std::nullopt : std::optional<QString>(stack));
        QCOMPARE(line, QStringLiteral("[2026-01-02 03:04:05.006][SEVERE][Bootstrap") + tail);
    }

    void channelLevelFilters() {
        CapturedLines out;
        LogChannel channel(QStringLiteral("Boot"));
        // The level is static and so holds for all channels, including one built before the call.
        // It is set here so the test doesn't depend on what ran earlier.
        LogChannel::setLevel(ChannelLevel::info);
        channel.fine(QStringLiteral("dropped"));
        channel.warning(QStringLiteral("kept"));
        LogChannel::setLevel(ChannelLevel::all);
        channel.fine(QStringLiteral("kept too"));
        LogChannel::setLevel(ChannelLevel::info);
        QCOMPARE(out.lines.size(), 2);
        QVERIFY(out.lines[0].contains(QLatin1String("][WARNING][Boot] kept")));
    }

    void loggerFamilyFollowsTraceId() {
        CapturedLines out;
        ProviderContainer c({traceIdProvider.overrideWithValue(QStringLiteral("trace_100"))});
        const auto router = c.read(loggerProvider(QStringLiteral("Router")));
        QCOMPARE(router->name(), QStringLiteral("Router"));
        QCOMPARE(router->traceId(), QStringLiteral("trace_100"));
        // Compares addresses: while the trace id is unchanged, the same name gives back the same
        // logger object.
        QCOMPARE(c.read(loggerProvider(QStringLiteral("Router"))).get(), router.get());
        c.set(traceIdProvider, QStringLiteral("trace_200"));
        // The logger is read again after the change, as router was fetched under the old id.
        QCOMPARE(c.read(loggerProvider(QStringLiteral("Router")))->traceId(), QStringLiteral("trace_200"));
        ProviderContainer fresh;
        // Without an override a container supplies an id of its own, of which the test fixes just
        // the prefix.
        QVERIFY(fresh.read(traceIdProvider).startsWith(QLatin1String("trace_")));
    }
};

QTEST_GUILESS_MAIN(StructuredLoggerTest)
#include "test_structured_logger.moc"
